#include "HostCallRig.h"

#include "engine/script/VectorMeasureFunctions.h"
#include "engine/script/VectorOperationFunctions.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using Floats = std::vector<float>;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// A pushed result as the test expects it: a decimal or a boolean.
struct Pushed {
    bool boolean;
    float value;
};
Pushed Dec(float x) { return {false, x}; }
Pushed Yes() { return {true, 1.0f}; }
Pushed No() { return {true, 0.0f}; }

void ExpectResults(const HostCallRig& rig, const std::vector<Pushed>& expected, const char* what)
{
    ASSERT_EQ(rig.ResultCount(), expected.size()) << what;
    for (std::uint32_t k = 0; k < expected.size(); ++k) {
        if (expected[k].boolean)
            EXPECT_EQ(rig.IntegerResult(k) != 0, expected[k].value != 0.0f) << what << ", result " << k;
        else
            EXPECT_FLOAT_EQ(rig.DecimalResult(k), expected[k].value) << what << ", result " << k;
    }
}

TEST(VectorMeasures, ResultsPerElement)
{
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::int32_t n;
        std::vector<Floats> sources;  // one vector array per operand
        std::vector<Pushed> expected;
    };
    const Case cases[] = {
        {"length ignores w", m::LengthOf, 2, {{1, 2, 2, 4, 3, 0, 4, 9}}, {Dec(3), Dec(5)}},
        {"quaternion length uses w", m::LengthOfQuaternion, 1, {{1, 2, 2, 4}}, {Dec(5)}},
        {"length from a to b", m::LengthVecToVec, 1, {{1, 1, 1, 7}, {4, 5, 1, 0}}, {Dec(5)}},
        {"distance from a line, then t", m::LengthBetween, 1, {{0, 0, 0, 0}, {2, 0, 0, 0}, {1, 3, 0, 0}},
         {Dec(3), Dec(0.5f)}},
        {"both results of element 0 before element 1", m::LengthBetween, 2,
         {{0, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 4, 0, 0}, {1, 3, 0, 0, 0, 8, 5, 0}},
         {Dec(3), Dec(0.5f), Dec(5), Dec(2)}},
        {"equal all: NaN is never equal", m::VectorIsAllEqual, 1, {{1, 2, 3, kNaN}, {1, 2, 3, kNaN}}, {No()}},
        {"equal any", m::VectorIsAnyEqual, 1, {{1, 2, 3, kNaN}, {1, 2, 3, kNaN}}, {Yes()}},
        {"less all compares w", m::VectorIsAllLess, 1, {{0, 0, 0, 0}, {1, 1, 1, 0}}, {No()}},
        {"less any", m::VectorIsAnyLess, 1, {{0, 0, 0, 0}, {1, 1, 1, 0}}, {Yes()}},
        {"less-equal all", m::VectorIsAllLessEqual, 2, {{0, 0, 0, 0, 0, 0, 0, kNaN}, {1, 1, 1, 0, 1, 1, 1, 1}},
         {Yes(), No()}},
        {"less-equal any: NaN pairs never hold", m::VectorIsAnyLessEqual, 2,
         {{2, 2, 2, kNaN, 2, 2, 2, 0}, {1, 1, 1, 0, 1, 1, 1, 0}}, {No(), Yes()}},
        {"NaN all", m::VectorIsAllNaN, 2, {{kNaN, -kNaN, kNaN, kNaN, kNaN, 0, kNaN, kNaN}}, {Yes(), No()}},
        {"NaN any", m::VectorIsAnyNaN, 2, {{0, 0, -kNaN, 0, 0, kInfinity, 0, 0}}, {Yes(), No()}},
        {"infinity all", m::VectorIsAllInfinity, 2,
         {{kInfinity, -kInfinity, kInfinity, -kInfinity, kInfinity, kInfinity, kNaN, kInfinity}}, {Yes(), No()}},
        {"infinity any", m::VectorIsAnyInfinity, 2, {{0, -kInfinity, 0, 0, 0, kNaN, 0, 0}}, {Yes(), No()}},
        {"numeric all", m::VectorIsAllNumeric, 2, {{0, -kInfinity, 0, 0, 1, -2, 3e38f, -0.0f}}, {No(), Yes()}},
        {"numeric any", m::VectorIsAnyNumeric, 2, {{0, -kInfinity, 0, 0, kNaN, kInfinity, -kInfinity, kNaN}},
         {Yes(), No()}},
        {"count 0 pushes nothing", m::LengthBetween, 0, {{0, 0, 0, 0}, {2, 0, 0, 0}, {1, 3, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        std::vector<RigArg> args = {c.n};
        for (const Floats& s : c.sources) {
            args.emplace_back(rig.Vectors(s));
            args.emplace_back(0);
        }
        ASSERT_TRUE(rig.Call(c.fn, args)) << c.what;
        ExpectResults(rig, c.expected, c.what);
    }
}

TEST(VectorMeasures, LengthOfArrayWritesFloatsAndPushesNothing)
{
    HostCallRig rig;
    const std::int32_t f = rig.Floats({-1, -1, -1, -1});
    const std::int32_t s = rig.Vectors({3, 4, 0, 100, 0, 0, -2, 5});
    ASSERT_TRUE(rig.Call(m::LengthOfArray, {2, f, 1, s, 0}));
    EXPECT_EQ(rig.ResultCount(), 0u);
    EXPECT_EQ(rig.Read(f), (Floats{-1, 5, 2, -1}));
}

TEST(VectorMeasures, DotSwitchesToFourLanesStridesAndWritesAnArray)
{
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({1, 2, 3, 4, 2, 0, 0, 1, 0, 0, 1, 3});
    const std::int32_t b = rig.Vectors({1, 1, 1, 1, 10, 10, 10, 10});
    ASSERT_TRUE(rig.Call(m::VectorDot, {1, a, 0, b, 0}));
    ExpectResults(rig, {Dec(6)}, "flag absent");
    ASSERT_TRUE(rig.Call(m::VectorDot, {1, a, 0, b, 0, 0}));
    ExpectResults(rig, {Dec(6)}, "flag 0");
    ASSERT_TRUE(rig.Call(m::VectorDot, {1, a, 0, b, 0, 1}));
    ExpectResults(rig, {Dec(10)}, "flag 1");
    // a stride 2 (elements 0 and 2), b stride 0 (element 0 each time).
    ASSERT_TRUE(rig.Call(m::VectorDot, {2, a, 0, b, 0, 1, 2, 0}));
    ExpectResults(rig, {Dec(10), Dec(4)}, "strides");
    // Ten arguments: the dots also land in the float array, which has no stride.
    const std::int32_t f = rig.Floats({-1, -1, -1});
    ASSERT_TRUE(rig.Call(m::VectorDot, {2, a, 1, b, 0, 0, 1, 1, f, 1}));
    ExpectResults(rig, {Dec(2), Dec(10)}, "array form");
    EXPECT_EQ(rig.Read(f), (Floats{-1, 2, 10}));
    // Nine arguments: no array is written.
    ASSERT_TRUE(rig.Call(m::VectorDot, {1, a, 0, b, 0, 0, 1, 1, f}));
    EXPECT_EQ(rig.Read(f), (Floats{-1, 2, 10}));
}

TEST(VectorMeasures, LinePlaneIntersection)
{
    HostCallRig rig;
    const std::int32_t d = rig.Vectors({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    // The plane y = 1 against three lines: a hit at the middle, a parallel
    // line, and a hit beyond the segment's end (t is not limited).
    const std::int32_t plane = rig.Vectors({0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1});
    const std::int32_t p = rig.Vectors({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    const std::int32_t q = rig.Vectors({0, 2, 0, 0, 5, 0, 0, 0, 1, 0.5f, 2, 0});
    ASSERT_TRUE(rig.Call(m::VectorIntersectPlaneLine, {3, d, 0, plane, 0, p, 0, q, 0}));
    ExpectResults(rig, {Yes(), Dec(0.5f), No(), Dec(0), Yes(), Dec(2)}, "three lines");
    EXPECT_EQ(rig.Read(d), (Floats{0, 1, 0, 1, 9, 9, 9, 9, 1, 1, 4, 1}));
    // The parallel band holds both bounds: c = 1.1920929e-05 is still parallel.
    const std::int32_t nearly = rig.Vectors({0, 1.1920929e-05f, 0, 0});
    ASSERT_TRUE(rig.Call(m::VectorIntersectPlaneLine, {1, d, 0, plane, 0, p, 0, nearly, 0}));
    ExpectResults(rig, {No(), Dec(1.1920929e-05f)}, "band edge");
}

TEST(VectorMeasures, BadCallsFail)
{
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({1, 2, 3, 4, 5, 6, 7, 8});
    const std::int32_t f = rig.Floats({0, 0});
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
    };
    const Case cases[] = {
        {"negative count", m::LengthOf, {-1, a, 0}},
        {"negative count, two results each", m::LengthBetween, {-2, a, 0, a, 0, a, 0}},
        {"count past the end", m::VectorIsAllEqual, {3, a, 0, a, 0}},
        {"handle of no array", m::LengthOfQuaternion, {1, a + 4, 0}},
        {"decimal w flag", m::VectorDot, {1, a, 0, a, 0, 1.0f}},
        {"dot array too short", m::VectorDot, {2, a, 0, a, 0, 0, 1, 1, f, 1}},
        {"float array past its end", m::LengthOfArray, {2, f, 1, a, 0}},
        {"destination missing", m::VectorIntersectPlaneLine, {1, a, 0, a, 0, a, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(rig.Call(c.fn, c.args)) << c.what;
        EXPECT_EQ(rig.Read(f), (Floats{0, 0})) << c.what;
    }
}

// A script program calls the functions by their names, each result landing
// on the machine's value stack in call order.
TEST(VectorMeasures, ScriptCallsFunctionsByName)
{
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({1, 2, 2, 4});
    const std::int32_t b = rig.Vectors({2, 4, 4, 0});
    const std::int32_t d = rig.Vectors({0, 0, 0, 0});

    testsupport::CScriptImageBuilder builder;
    const std::uint16_t basic = builder.Global("pelk::math::VectorBasicOperation", testsupport::ScriptSlot::HostFunction());
    const std::uint16_t length = builder.Global("pelk::math::LengthOf", testsupport::ScriptSlot::HostFunction());
    const std::uint16_t dot = builder.Global("pelk::math::VectorDot", testsupport::ScriptSlot::HostFunction());
    auto& code = builder.Code();
    // d = a + b, then the length of d and the four-lane dot of d and a.
    code.Op(op::Mark).PushInt(1).PushInt(d).PushInt(0).PushInt(a).PushInt(0).PushInt(b).PushInt(0).PushInt(0);
    code.Op(op::HostCall, basic);
    code.Op(op::Mark).PushInt(1).PushInt(d).PushInt(0).Op(op::HostCall, length);
    code.Op(op::Mark).PushInt(1).PushInt(d).PushInt(0).PushInt(a).PushInt(0).PushInt(1).Op(op::HostCall, dot);
    code.Op(op::Yield);

    ScriptTestVm vm;
    Instance instance = vm.Start(builder);
    instance.Thread().SetUserContext(&rig.context);
    const std::pair<const char*, ScriptHostCallback> bindings[] = {
        {"pelk::math::VectorBasicOperation", m::VectorBasicOperation},
        {"pelk::math::LengthOf", m::LengthOf},
        {"pelk::math::VectorDot", m::VectorDot},
    };
    for (const auto& [name, callback] : bindings) {
        ScriptHostBinding binding;
        binding.name = name;
        binding.callback = callback;
        ASSERT_TRUE(instance.Thread().BindHostFunction(binding)) << name;
    }
    ASSERT_TRUE(instance.Thread().Run());
    EXPECT_EQ(rig.Read(d), (Floats{3, 6, 6, 4}));
    ASSERT_EQ(Values(instance).Count(), 2u);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(Values(instance)[0].payload), 9.0f);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(Values(instance)[1].payload), 3.0f + 12.0f + 12.0f + 16.0f);
}

} // namespace
} // namespace scripttest
