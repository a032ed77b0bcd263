#include "ScriptObjectWorld.h"
#include "TestParamObject.h"

#include "engine/framework/FunctionCurves.h"
#include "engine/framework/TaskGraph.h"
#include "engine/script/CurveParamFunctions.h"
#include "engine/script/FrameControlFunctions.h"
#include "tests/support/FCurveText.h"
#include "tests/support/InMemoryTaskGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace scripttest {
namespace {

using namespace pelk::base;
using testsupport::CCurveText;

// Parameters of the test object.
enum : std::int32_t {
    kS8 = 0x100,
    kU8 = 0x101,
    kI32 = 0x104,
    kF32 = 0x108,
    kF64 = 0x109,
    kVec = 0x10a,
    kRot = 0x10b,    // float x 6: a quaternion fits at index 0, 1 and 2
    kRotD = 0x10c,   // double x 4
    kInts = 0x10d,   // int32 x 4
};

// Curves by name: constant ones (no keys: the default) and one that rises
// from 0 at x = 0 to 10 at x = 10.
enum : std::int32_t {
    kC180 = 0x5001,
    kCHalf = 0x5002,
    kC2p5 = 0x5003,
    kCm2p5 = 0x5004,
    kC99p9 = 0x5005,
    kC2 = 0x5006,
    kC20 = 0x5007,
    kC90 = 0x5008,
    kC300 = 0x5009,
    kCRising = 0x500a,
    kMissing = 0x5fff,
    kNotACurve = 0x5ffe,  // an object of another type
};

class CurveParams : public ScriptObjectWorld {
protected:
    CurveParams()
    {
        obj.Add(kS8, pelk::kValueInt8, 2);
        obj.Add(kU8, pelk::kValueUInt8, 2);
        obj.Add(kI32, pelk::kValueInt32, 3);
        obj.Add(kF32, pelk::kValueFloat, 3);
        obj.Add(kF64, pelk::kValueDouble, 2);
        obj.Add(kVec, pelk::kValueFloat4, 2);
        obj.Add(kRot, pelk::kValueFloat, 6);
        obj.Add(kRotD, pelk::kValueDouble, 4);
        obj.Add(kInts, pelk::kValueInt32, 4);
        obj.Seal();
        objects = h.ObjectArray({&obj.record});
        const std::pair<std::int32_t, double> constants[] = {{kC180, 180}, {kCHalf, 0.5}, {kC2p5, 2.5},
                                                              {kCm2p5, -2.5}, {kC99p9, 99.9}, {kC2, 2},
                                                              {kC20, 20},    {kC90, 90},    {kC300, 300}};
        for (const auto& [nName, dValue] : constants)
            NameCurve(nName, CCurveText().Header(0, dValue, -1000, 1000));
        NameCurve(kCRising, CCurveText().Header(2, 0, -100, 100).Key(0, 0, 2).Key(10, 10, 0));
        MakeNamed(kNotACurve);
    }

    void NameCurve(std::int32_t nName, const CCurveText& text)
    {
        const std::string& bytes = text.Bytes();
        const pelk::CreationParameter parameter{
            pelk::MakeValueFlags(pelk::kValueUInt8, static_cast<std::uint32_t>(bytes.size())), pelk::kByteCodeHash,
            "ByteCode", "", bytes.data()};
        pelk::ObjectRecord* const pCurve = Create(pelk::GetFCurveObjectTypeInfo(), {parameter});
        ASSERT_NE(pCurve, nullptr);
        ASSERT_NE(pCurve->m_pInstance, nullptr);
        // The slot takes over the creation reference.
        ASSERT_NE(pelk::CreateObjectSlot(&m_owner, nullptr, &m_context, pCurve, nullptr,
                                         static_cast<std::uint32_t>(nName)),
                  nullptr);
    }

    // Calls with the address (objects, 0, name) followed by the rest.
    bool Call(ScriptHostCallback fn, std::int32_t nName, const HostValues& rest)
    {
        HostValues args{I(objects), I(0), I(nName)};
        args.insert(args.end(), rest.begin(), rest.end());
        return h.Call(fn, args);
    }

    // The quaternion stored at index n of the float rotation parameter.
    std::vector<float> Quaternion(std::uint32_t n = 0) const
    {
        return {obj.Get<float>(kRot, n), obj.Get<float>(kRot, n + 1), obj.Get<float>(kRot, n + 2),
                obj.Get<float>(kRot, n + 3)};
    }

    TestParamObject obj;
    std::int32_t objects = 0;
};

void ExpectQuaternion(const std::vector<float>& q, const std::vector<float>& expected, const char* what,
                      float tolerance = 2e-6f)
{
    // q and -q are the same rotation.
    const float sign = q[0] * expected[0] + q[1] * expected[1] + q[2] * expected[2] + q[3] * expected[3] < 0 ? -1.0f
                                                                                                              : 1.0f;
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(q[k] * sign, expected[k], tolerance) << what << " lane " << k;
}

TEST_F(CurveParams, CalcFCurveScalesByTheUnitSelectorOrGivesTheDefault)
{
    struct Case {
        const char* what;
        std::int32_t name;
        float x;
        std::int32_t selector;
        float result;
    };
    const Case cases[] = {
        {"degrees to radians", kC180, 0, -1, 3.1415927f},
        {"selector far below 0", kC180, 0, -100, 3.1415927f},
        {"selector 0", kCHalf, 0, 0, 0.5f},
        {"selector 1", kCHalf, 0, 1, 50.0f},
        {"selector 2", kCHalf, 0, 2, 50000.0f},
        {"selector 7 keeps the value", kCHalf, 0, 7, 0.5f},
        {"a rising curve at x", kCRising, 2.5f, 0, 2.5f},
        {"a name not in the database", kMissing, 0, 0, -7.0f},
        {"an object that is no curve", kNotACurve, 0, 0, -7.0f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.Call(CalcFCurve, {I(c.name), D(c.x), I(c.selector), D(-7.0f)})) << c.what;
        ASSERT_EQ(h.results.size(), 1u) << c.what;
        EXPECT_EQ(h.results[0], D(c.result)) << c.what;
    }
    EXPECT_FALSE(h.Call(CalcFCurve, {I(kCHalf), I(0), I(0), D(0)})) << "an integer x";
    EXPECT_FALSE(h.Call(CalcFCurve, {I(kCHalf), D(0), I(0)})) << "no default";
}

TEST_F(CurveParams, CalcFCurveIRoundsHalfUp)
{
    struct Case {
        const char* what;
        std::int32_t name;
        std::int32_t x, selector, result;
    };
    const Case cases[] = {
        {"2.5", kC2p5, 0, 0, 3},
        {"-2.5", kCm2p5, 0, 0, -2},
        {"99.9", kC99p9, 0, 0, 100},
        {"0.5 x 100", kCHalf, 0, 1, 50},
        {"a rising curve at an integer x", kCRising, 4, 0, 4},
        {"missing", kMissing, 0, 0, 17},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(h.Call(CalcFCurveI, {I(c.name), I(c.x), I(c.selector), I(17)})) << c.what;
        EXPECT_EQ(h.results, (HostValues{I(c.result)})) << c.what;
    }
    EXPECT_FALSE(h.Call(CalcFCurveI, {I(kC2p5), D(0), I(0), I(0)})) << "a decimal x";
}

TEST_F(CurveParams, PlainGroupsConvertToTheElementTypeAndSkipMissingCurves)
{
    struct Case {
        const char* what;
        std::int32_t name;
        HostValues groups;
        std::vector<double> after;  // elements 0 and 1
    };
    const Case cases[] = {
        {"int32 truncates 99.9", kI32, {I(0), I(kC99p9), D(0), I(0)}, {99, 0}},
        {"int32 truncates toward zero", kI32, {I(1), I(kCm2p5), D(0), I(0)}, {0, -2}},
        {"int8 keeps the low bits of 300", kS8, {I(0), I(kC300), D(0), I(0)}, {44, 0}},
        {"uint8 keeps the low bits of 300", kU8, {I(1), I(kC300), D(0), I(0)}, {0, 44}},
        {"float of the selector", kF32, {I(0), I(kC180), D(0), I(-1)}, {3.1415927f, 0}},
        {"double keeps the double", kF64, {I(1), I(kC99p9), D(0), I(0)}, {0, 99.9}},
        {"a missing curve skips its group only", kI32,
         {I(0), I(kMissing), D(0), I(0), I(1), I(kC20), D(0), I(0)}, {0, 20}},
        {"an index past the parameter ends the loop", kI32,
         {I(5), I(kC20), D(0), I(0), I(1), I(kC20), D(0), I(0)}, {0, 0}},
        {"a group of the wrong kind ends the loop; earlier groups stay", kI32,
         {I(0), I(kC2), D(0), I(0), I(1), D(1), D(0), I(0)}, {2, 0}},
        {"an incomplete group is not read", kI32, {I(0), I(kC2), D(0)}, {0, 0}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t n = 0; n < 2; ++n) {
            obj.Set<std::int8_t>(kS8, n, 0);
            obj.Set<std::uint8_t>(kU8, n, 0);
            obj.Set<std::int32_t>(kI32, n, 0);
            obj.Set<float>(kF32, n, 0);
            obj.Set<double>(kF64, n, 0);
        }
        ASSERT_TRUE(Call(SetObjectParamWithFCurve, c.name, c.groups)) << c.what;
        EXPECT_TRUE(h.results.empty()) << c.what;
        for (std::uint32_t n = 0; n < 2; ++n) {
            double v = 0;
            switch (c.name) {
            case kS8: v = obj.Get<std::int8_t>(kS8, n); break;
            case kU8: v = obj.Get<std::uint8_t>(kU8, n); break;
            case kI32: v = obj.Get<std::int32_t>(kI32, n); break;
            case kF32: v = obj.Get<float>(kF32, n); break;
            default: v = obj.Get<double>(kF64, n); break;
            }
            EXPECT_EQ(v, c.after[n]) << c.what << " element " << n;
        }
    }
}

TEST_F(CurveParams, ClampedAndInterpolatedGroups)
{
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::int32_t name;
        HostValues rest;
        double before, after;  // element 0
    };
    const Case cases[] = {
        {"integer minimum raises 2 to 5", SetObjectParamClampWithFCurve, kI32,
         {I(1), I(0), I(kC2), D(0), I(0), I(5), I(9)}, 0, 5},
        {"flags 2 lower 20 to the maximum", SetObjectParamClampWithFCurve, kF32,
         {I(2), I(0), I(kC20), D(0), I(0), D(-1), D(12.5f)}, 0, 12.5},
        {"flags 0 clamp nothing", SetObjectParamClampWithFCurve, kI32,
         {I(0), I(0), I(kC20), D(0), I(0), I(0), I(9)}, 0, 20},
        {"a boolean minimum stores the value unclamped", SetObjectParamClampWithFCurve, kI32,
         {I(1), I(0), I(kC2), D(0), I(0), B(true), B(false)}, 0, 2},
        {"bounds of different kinds end the loop", SetObjectParamClampWithFCurve, kI32,
         {I(1), I(0), I(kC2), D(0), I(0), I(5), D(9)}, 0, 0},
        {"a missing first curve leaves the second group six later", SetObjectParamClampWithFCurve, kI32,
         {I(3), I(1), I(kMissing), D(0), I(0), I(5), I(9), I(0), I(kC20), D(0), I(0), I(5), I(9)}, 0, 9},
        {"float moved a quarter of the way", SetObjectParamInterpolateWithFCurve, kF32,
         {D(0.25f), I(0), I(kC20), D(0), I(0)}, 10, 12.5},
        {"int32 moved halfway, truncated", SetObjectParamInterpolateWithFCurve, kI32,
         {D(0.5f), I(0), I(kC2p5), D(0), I(0)}, 0, 1},
        {"clamped to 15, then halfway from 10", SetObjectParamClampInterpolateWithFCurve, kF32,
         {I(2), D(0.5f), I(0), I(kC20), D(0), I(0), D(0), D(15)}, 10, 12.5},
        {"a missing curve leaves the element", SetObjectParamClampInterpolateWithFCurve, kF32,
         {I(2), D(0.5f), I(0), I(kMissing), D(0), I(0), D(0), D(15)}, 10, 10},
        {"no factor: nothing", SetObjectParamInterpolateWithFCurve, kF32, {I(0), I(kC20), D(0), I(0)}, 10, 10},
    };
    for (const Case& c : cases) {
        obj.Set<std::int32_t>(kI32, 0, static_cast<std::int32_t>(c.before));
        obj.Set<float>(kF32, 0, static_cast<float>(c.before));
        ASSERT_TRUE(Call(c.fn, c.name, c.rest)) << c.what;
        const double v = c.name == kI32 ? obj.Get<std::int32_t>(kI32, 0) : obj.Get<float>(kF32, 0);
        EXPECT_EQ(v, c.after) << c.what;
    }
}

TEST_F(CurveParams, Vector4NeedsAllFourCurvesAndAVectorParameter)
{
    struct Case {
        const char* what;
        std::int32_t name;
        HostValues group;
        std::vector<float> after;  // vector 1
    };
    const std::vector<float> untouched = {7, 7, 7, 7};
    const Case cases[] = {
        {"four curves, no selector", kVec, {I(1), I(kC2), I(kCRising), I(kC20), I(kC90), D(4)}, {2, 4, 20, 90}},
        {"one curve missing", kVec, {I(1), I(kC2), I(kC20), I(kMissing), I(kC90), D(4)}, untouched},
        {"not a vector parameter", kF32, {I(1), I(kC2), I(kC2), I(kC2), I(kC2), D(0)}, untouched},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k)
            obj.Set<float>(kVec, 4 + k, 7);
        obj.Set<float>(kF32, 1, 7);
        ASSERT_TRUE(Call(SetObjectParamVector4WithFCurve, c.name, c.group)) << c.what;
        const std::vector<float> vector = {obj.Get<float>(kVec, 4), obj.Get<float>(kVec, 5),
                                           obj.Get<float>(kVec, 6), obj.Get<float>(kVec, 7)};
        EXPECT_EQ(vector, c.after) << c.what;
        EXPECT_EQ(obj.Get<float>(kF32, 1), 7.0f) << c.what;
    }
}

TEST_F(CurveParams, RotationFromThreeAngleCurves)
{
    const float h45 = std::sqrt(0.5f);
    struct Case {
        const char* what;
        std::int32_t index;
        std::int32_t a, b, c;
        bool flip;
        std::vector<float> q;
    };
    const Case cases[] = {
        {"three missing curves: identity", 0, kMissing, kMissing, kMissing, false, {0, 0, 0, 1}},
        {"three missing curves, flipped: -pi about y", 0, kMissing, kMissing, kMissing, true, {0, -1, 0, 0}},
        {"c turns about z", 2, kMissing, kMissing, kC90, false, {0, 0, h45, h45}},
        {"b turns about x, negated", 0, kMissing, kC90, kMissing, false, {-h45, 0, 0, h45}},
        {"b flipped is not negated", 0, kC180, kC90, kMissing, true, {h45, 0, 0, h45}},
        {"a turns about y", 1, kC90, kMissing, kMissing, false, {0, h45, 0, h45}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t k = 0; k < 6; ++k)
            obj.Set<float>(kRot, k, 9);
        ASSERT_TRUE(Call(SetObjectRotationParamWithFCurve, kRot,
                         {I(c.index), I(c.a), I(c.b), I(c.c), D(0), B(c.flip)}))
            << c.what;
        ExpectQuaternion(Quaternion(static_cast<std::uint32_t>(c.index)), c.q, c.what);
    }
    // Doubles take the same values widened.
    ASSERT_TRUE(Call(SetObjectRotationParamWithFCurve, kRotD, {I(0), I(kMissing), I(kMissing), I(kC90), D(0), B(false)}));
    const double stored = obj.Get<double>(kRotD, 2);
    EXPECT_NEAR(stored, h45, 2e-6);
    EXPECT_EQ(stored, static_cast<double>(static_cast<float>(stored))) << "a float widened";
}

TEST_F(CurveParams, RotationRefusesWhatCannotHoldAQuaternion)
{
    struct Case {
        const char* what;
        std::int32_t name;
        std::int32_t index;
    };
    const Case cases[] = {
        {"four elements past the end", kRot, 3},
        {"negative index", kRot, -1},
        {"integer elements", kInts, 0},
        {"unknown parameter", 0x7777, 0},
    };
    for (const Case& c : cases) {
        for (std::uint32_t k = 0; k < 6; ++k)
            obj.Set<float>(kRot, k, 9);
        for (std::uint32_t k = 0; k < 4; ++k)
            obj.Set<std::int32_t>(kInts, k, 9);
        ASSERT_TRUE(Call(SetObjectRotationParamWithFCurve, c.name,
                         {I(c.index), I(kC90), I(kC90), I(kC90), D(0), B(false)}))
            << c.what;
        ASSERT_TRUE(Call(SetObjectRotationParamInterpolateWithFCurve, c.name,
                         {I(c.index), D(0.5f), I(kC90), I(kC90), I(kC90), D(0), B(false)}))
            << c.what;
        for (std::uint32_t k = 0; k < 6; ++k)
            EXPECT_EQ(obj.Get<float>(kRot, k), 9.0f) << c.what;
        for (std::uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(obj.Get<std::int32_t>(kInts, k), 9) << c.what;
    }
}

TEST_F(CurveParams, RotationInterpolationSlerpsFromTheStoredQuaternion)
{
    const float s = std::sin(0.3926991f), co = std::cos(0.3926991f);  // 22.5 degrees
    obj.Set<float>(kRot, 0, 0);
    obj.Set<float>(kRot, 1, 0);
    obj.Set<float>(kRot, 2, 0);
    obj.Set<float>(kRot, 3, 1);
    ASSERT_TRUE(Call(SetObjectRotationParamInterpolateWithFCurve, kRot,
                     {I(0), D(0.5f), I(kMissing), I(kMissing), I(kC90), D(0), B(false)}));
    // The engine's slerp is good to a few parts in 1e5.
    ExpectQuaternion(Quaternion(), {0, 0, s, co}, "halfway to a quarter turn about z", 3e-5f);
    for (std::uint32_t k = 0; k < 4; ++k)
        obj.Set<double>(kRotD, k, k == 3 ? 1.0 : 0.0);
    ASSERT_TRUE(Call(SetObjectRotationParamInterpolateWithFCurve, kRotD,
                     {I(0), D(1.0f), I(kMissing), I(kMissing), I(kC90), D(0), B(false)}));
    EXPECT_NEAR(obj.Get<double>(kRotD, 2), std::sqrt(0.5), 2e-6);
    // Registered with nine letters, it needs its ten arguments.
    EXPECT_FALSE(Call(SetObjectRotationParamInterpolateWithFCurve, kRot,
                      {I(0), D(0.5f), I(kMissing), I(kMissing), I(kC90), D(0)}));
    EXPECT_FALSE(Call(SetObjectRotationParamWithFCurve, kRot, {I(0), I(kMissing), I(kMissing), I(kC90), D(0)}));
}

// A script binds the functions by their names and evaluates a rising curve
// into a parameter at two positions, then asks for its value.
TEST_F(CurveParams, AScriptFollowsACurveIntoAParameter)
{
    obj.Set<float>(kF32, 1, 0);
    CScriptImageBuilder builder;
    const std::uint16_t set = builder.Global("pelk::base::SetObjectParamWithFCurve", ScriptSlot::HostFunction());
    const std::uint16_t get = builder.Global("pelk::base::CalcFCurve", ScriptSlot::HostFunction());
    const std::uint16_t rotate = builder.Global("pelk::base::SetObjectRotationParamWithFCurve", ScriptSlot::HostFunction());
    auto& code = builder.Code();
    code.Op(op::Mark).PushInts({objects, 0, kF32, 0, kCRising}).PushDec(3.0f).PushInts({0}).Op(op::HostCall, set);
    code.Op(op::Mark).PushInts({objects, 0, kF32, 1, kCRising}).PushDec(7.5f).PushInts({1}).Op(op::HostCall, set);
    code.Op(op::Mark).PushInts({kCRising}).PushDec(12.0f).PushInts({0}).PushDec(-1.0f).Op(op::HostCall, get);
    code.Op(op::Mark).PushInts({objects, 0, kRot, 0, kMissing, kMissing, kC90}).PushDec(0.0f).Op(op::PushFalse);
    code.Op(op::HostCall, rotate).Op(op::Yield);
    ScriptTestVm vm;
    const Instance instance = vm.Start(builder);
    ASSERT_TRUE(BindAndRun(instance, h.context,
                           {
                               {"pelk::base::SetObjectParamWithFCurve", SetObjectParamWithFCurve},
                               {"pelk::base::CalcFCurve", CalcFCurve},
                               {"pelk::base::SetObjectRotationParamWithFCurve", SetObjectRotationParamWithFCurve},
                           }));
    EXPECT_EQ(obj.Get<float>(kF32, 0), 3.0f);
    EXPECT_EQ(obj.Get<float>(kF32, 1), 750.0f);
    const auto& values = instance.Thread().GetRegisters().values;
    ASSERT_EQ(values.Count(), 1u);
    EXPECT_EQ(values[0].kind, kStackDecimal);
    EXPECT_EQ(values[0].payload, std::bit_cast<std::uint32_t>(10.0f)) << "past the last key";
    ExpectQuaternion(Quaternion(), {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}, "a quarter turn about z");
}

// A scheduler runs a graph whose one node runs a script every frame: the
// script writes the rising curve at the frame number into a parameter and,
// in frame 3, names the next task graph. The scheduler then switches to
// that graph, which stops the run two frames later.
TEST_F(CurveParams, ScriptsInATaskGraphFollowACurveAndSwitchGraphs)
{
    constexpr std::int32_t kNextGraph = 0x6b01;
    CTaskGraphStandInType graphType;
    testsupport::CInMemoryTaskGraph first(m_context), next(m_context);
    next.GetRecord()->m_pTypeInfo = &graphType;
    pelk::AddObjectReference(next.GetRecord());  // the name's own
    pelk::ObjectSlot* const pSlot =
        pelk::CreateObjectSlot(&m_owner, nullptr, &m_context, next.GetRecord(), nullptr, kNextGraph);
    ASSERT_NE(pSlot, nullptr);

    std::vector<float> seen;
    std::atomic<int> nextFrames{0};
    pelk::TaskGraphNode* const pEntry = first.AddNode({});
    pelk::TaskGraphNode* const pScript = first.AddNode([&](pelk::TaskGraphNodeTask* pTask) {
        const std::int32_t nFrame = static_cast<std::int32_t>(seen.size()) + 1;
        CScriptImageBuilder builder;
        const std::uint16_t set = builder.Global("pelk::base::SetObjectParamWithFCurve", ScriptSlot::HostFunction());
        const std::uint16_t graph = builder.Global("pelk::base::SetNextTaskGraph", ScriptSlot::HostFunction());
        auto& code = builder.Code();
        code.Op(op::Mark).PushInts({objects, 0, kF32, 0, kCRising}).PushDec(static_cast<float>(nFrame));
        code.PushInts({0}).Op(op::HostCall, set);
        if (nFrame == 3)
            code.Op(op::Mark).PushInts({kNextGraph}).Op(op::HostCall, graph);
        code.Op(op::Yield);
        ScriptTestVm vm;
        const Instance instance = vm.Start(builder);
        h.context.CurrentTask = pTask;
        EXPECT_TRUE(BindAndRun(instance, h.context,
                               {{"pelk::base::SetObjectParamWithFCurve", SetObjectParamWithFCurve},
                                {"pelk::base::SetNextTaskGraph", SetNextTaskGraph}}));
        h.context.CurrentTask = nullptr;
        seen.push_back(obj.Get<float>(kF32, 0));
    });
    first.Link(pEntry, pScript);
    first.Link(pScript, pEntry);
    first.SetEntry(pEntry);
    pelk::TaskGraphNode* const pNextEntry = next.AddNode({});
    pelk::TaskGraphNode* const pCounter = next.AddNode([&](pelk::TaskGraphNodeTask*) {
        if (++nextFrames == 2)
            m_context.StateWord().fetch_or(pelk::kContextStateStopRequested);
    });
    next.Link(pNextEntry, pCounter);
    next.Link(pCounter, pNextEntry);
    next.SetEntry(pNextEntry);

    pelk::TaskGraphRunner runner;
    pelk::SchedulerParameters params;
    params.m_nWorkerCount = 2;
    ASSERT_TRUE(pelk::StartTaskGraphRunner(&runner, &m_context, first.GetRecord(), params));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((runner.m_nStateWord.load() & pelk::kRunnerRunning) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(runner.m_nStateWord.load() & pelk::kRunnerRunning, 0u) << "the run stopped";
    pelk::StopTaskGraphRunner(&runner);
    m_context.StateWord().fetch_and(~pelk::kContextStateStopRequested);

    EXPECT_EQ(seen, (std::vector<float>{1, 2, 3})) << "the parameter followed the curve, then the graph changed";
    EXPECT_EQ(nextFrames.load(), 3) << "the next graph ran until the stop";
    EXPECT_EQ(first.GetRecord()->m_nReferenceWord.load(), 0x00010001u);
    // The name goes; its slot stays on the graph record, which is no heap
    // object to be detached, so it is taken off by hand.
    pelk::DestroyObjectSlotLocked(pSlot, nullptr, &m_context);
    pelk::UnlinkSlotFromObject(&m_context, pSlot);
    EXPECT_EQ(next.GetRecord()->m_nReferenceWord.load(), 0x00010001u) << "every reference given back";
}

} // namespace
} // namespace scripttest
