#include "HostCallHarness.h"
#include "TestParamObject.h"

#include "engine/script/ObjectParamFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace scripttest {
namespace {

using namespace pelk::base;

enum : std::int32_t {
    kS8 = 0x100,
    kU8 = 0x101,
    kS16 = 0x102,
    kU16 = 0x103,
    kI32 = 0x104,
    kU32 = 0x105,
    kI64 = 0x106,
    kF32 = 0x108,
    kF64 = 0x109,
    kVec = 0x10a,
    kMat = 0x10b,
    kNone = 0x10c,   // an int32 parameter of no elements
    kSource = 0x10d, // int32 x4
    kResult = 0x10e, // int32 x3
    kBytes = 0x10f,  // uint8 x6: 1.5 int32 elements
    kUnknown = 0x7777,
};

class ObjectParams : public ::testing::Test {
protected:
    ObjectParams()
    {
        obj.Add(kS8, pelk::kValueInt8, 3);
        obj.Add(kU8, pelk::kValueUInt8, 3);
        obj.Add(kS16, pelk::kValueInt16, 2);
        obj.Add(kU16, pelk::kValueUInt16, 2);
        obj.Add(kI32, pelk::kValueInt32, 3);
        obj.Add(kU32, pelk::kValueUInt32, 2);
        obj.Add(kI64, pelk::kValueInt64, 1);
        obj.Add(kF32, pelk::kValueFloat, 3);
        obj.Add(kF64, pelk::kValueDouble, 2);
        obj.Add(kVec, pelk::kValueFloat4, 2);
        obj.Add(kMat, pelk::kValueMatrix44, 2);
        obj.Add(kNone, pelk::kValueInt32, 0);
        obj.Add(kSource, pelk::kValueInt32, 4);
        obj.Add(kResult, pelk::kValueInt32, 3);
        obj.Add(kBytes, pelk::kValueUInt8, 6);
        obj.Seal();
        // Few parameters: the look-up compares linearly.
        small.Add(0x20, pelk::kValueInt32, 1);
        small.Add(0x10, pelk::kValueFloat, 1);
        small.Seal();
        objects = h.ObjectArray({&obj.record, &small.record, nullptr});
    }

    // Calls with the address (objects, element, name) followed by the rest.
    bool Call(ScriptHostCallback fn, std::int32_t nName, const HostValues& rest, std::int32_t nElement = 0)
    {
        HostValues args{I(objects), I(nElement), I(nName)};
        args.insert(args.end(), rest.begin(), rest.end());
        return h.Call(fn, args);
    }

    HostCallHarness h;
    TestParamObject obj;
    TestParamObject small;
    std::int32_t objects = 0;
};

TEST_F(ObjectParams, ReadingPushesOneValuePerIndexInTheElementType)
{
    obj.Set<std::uint8_t>(kS8, 0, 0xff);
    obj.Set<std::uint8_t>(kU8, 0, 0xff);
    obj.Set<std::int16_t>(kS16, 1, -300);
    obj.Set<std::uint16_t>(kU16, 0, 0xfffe);
    obj.Set<std::int32_t>(kI32, 0, 7);
    obj.Set<std::int32_t>(kI32, 1, 8);
    obj.Set<std::uint32_t>(kU32, 0, 0xfffffffeu);
    obj.Set<float>(kF32, 2, 1.25f);
    obj.Set<double>(kF64, 0, 0.1);
    obj.Set<float>(kVec, 0, 3.0f);
    obj.Set<std::int64_t>(kI64, 0, 5);
    small.Set<std::int32_t>(0x20, 0, 99);
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::int32_t name;
        HostValues indexes;
        HostValues pushed;
        std::int32_t element = 0;
    };
    const Case cases[] = {
        {"address only", GetObjectParam, kI32, {}, {}},
        {"signed 8-bit 0xff", GetObjectParam, kS8, {I(0)}, {I(-1)}},
        {"unsigned 8-bit 0xff", GetObjectParam, kU8, {I(0)}, {I(255)}},
        {"bool of signed 8-bit", GetObjectParamBool, kS8, {I(0), I(1)}, {B(true), B(false)}},
        {"bool of unsigned 8-bit", GetObjectParamBool, kU8, {I(0)}, {I(255)}},
        {"signed and unsigned 16-bit", GetObjectParam, kS16, {I(1)}, {I(-300)}},
        {"unsigned 16-bit", GetObjectParam, kU16, {I(0)}, {I(65534)}},
        {"unsigned 32-bit as signed", GetObjectParam, kU32, {I(0)}, {I(-2)}},
        {"indexes 0, 5, 1 on 3 elements", GetObjectParam, kI32, {I(0), I(5), I(1)}, {I(7)}},
        {"several indexes in order", GetObjectParam, kI32, {I(1), I(0), I(1)}, {I(8), I(7), I(8)}},
        {"negative index", GetObjectParam, kI32, {I(-1)}, {}},
        {"index that is no integer", GetObjectParam, kI32, {D(0.0f)}, {}},
        {"float", GetObjectParam, kF32, {I(2)}, {D(1.25f)}},
        {"double rounded to float", GetObjectParam, kF64, {I(0)}, {D(0.1f)}},
        {"vector pushes nothing", GetObjectParam, kVec, {I(0), I(1)}, {}},
        {"64-bit pushes nothing", GetObjectParam, kI64, {I(0)}, {}},
        {"object with few parameters", GetObjectParam, 0x20, {I(0)}, {I(99)}, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Call(c.fn, c.name, c.indexes, c.element)) << c.what;
        EXPECT_EQ(h.results, c.pushed) << c.what;
    }
}

TEST_F(ObjectParams, SizeAndTypeInformation)
{
    struct Case {
        ScriptHostCallback fn;
        std::int32_t name;
        HostValues pushed;
    };
    const Case cases[] = {
        {GetObjectParamArraySize, kF32, {I(3)}},
        {GetObjectParamArraySize, kNone, {I(0)}},
        // Count, components, value type, script kind and the count again
        // (registered as a boolean, pushed as the integer).
        {GetObjectParamTypeInfo, kF32, {I(3), I(1), I(8), I(3), I(3)}},
        {GetObjectParamTypeInfo, kMat, {I(2), I(16), I(11), I(0), I(2)}},
        {GetObjectParamTypeInfo, kS8, {I(3), I(1), I(0), I(2), I(3)}},
        {GetObjectParamTypeInfo, kNone, {I(0), I(1), I(4), I(2), I(0)}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Call(c.fn, c.name, {}));
        EXPECT_EQ(h.results, c.pushed) << c.name;
    }
}

// Every function refuses an address that names no parameter: nothing is
// pushed and nothing written.
TEST_F(ObjectParams, BadAddressesDoNothing)
{
    TestParamObject bare;  // no table, no data block
    TestParamObject noData;
    noData.Add(kI32, pelk::kValueInt32, 1);
    noData.Seal();
    noData.record.m_pInstance = nullptr;
    const std::int32_t others = h.ObjectArray({&bare.record, &noData.record});
    ScriptArrayHeader* const floats = h.NewArray(kElementFloat, 4);
    struct Case {
        const char* what;
        std::int32_t handle;
        std::int32_t element;
        std::int32_t name;
    };
    const Case cases[] = {
        {"handle 0", 0, 0, kI32},
        {"handle inside an array", objects + 8, 0, kI32},
        {"float array", h.Handle(floats), 0, kI32},
        {"element past the array", objects, 3, kI32},
        {"negative element", objects, -1, kI32},
        {"null element", objects, 2, kI32},
        {"name hash 0", objects, 0, 0},
        {"unknown name", objects, 0, kUnknown},
        {"no elements", objects, 0, kNone},
        {"no property table", others, 0, kI32},
        {"no data block", others, 1, kI32},
    };
    obj.Set<std::int32_t>(kI32, 0, 5);
    for (const Case& c : cases) {
        const ScriptHostCallback readers[] = {GetObjectParam, GetObjectParamBool};
        for (const ScriptHostCallback fn : readers) {
            ASSERT_TRUE(h.Call(fn, {I(c.handle), I(c.element), I(c.name), I(0)})) << c.what;
            EXPECT_TRUE(h.results.empty()) << c.what;
        }
        ASSERT_TRUE(h.Call(SetObjectParam, {I(c.handle), I(c.element), I(c.name), I(0), I(9)})) << c.what;
        ASSERT_TRUE(h.Call(IncObjectParam, {I(c.handle), I(c.element), I(c.name), I(0)})) << c.what;
        EXPECT_EQ(obj.Get<std::int32_t>(kI32, 0), 5) << c.what;
    }
    // The size and type queries accept a parameter of no elements but
    // nothing that fails the address checks.
    ASSERT_TRUE(h.Call(GetObjectParamArraySize, {I(objects), I(0), I(kUnknown)}));
    EXPECT_TRUE(h.results.empty());
    ASSERT_TRUE(h.Call(GetObjectParamTypeInfo, {I(others), I(0), I(kI32)}));
    EXPECT_TRUE(h.results.empty());
}

TEST_F(ObjectParams, WritesConvertTheScriptValueToTheElementType)
{
    struct Case {
        const char* what;
        std::int32_t name;
        HostValue value;
        std::int64_t stored;  // read back in the element's own type
    };
    const Case cases[] = {
        {"decimal -2.9 into 32-bit", kI32, D(-2.9f), -2},
        {"300 into 8-bit", kU8, I(300), 44},
        {"-1 into unsigned 8-bit", kU8, I(-1), 255},
        {"decimal 300.7 into signed 8-bit", kS8, D(300.7f), 44},
        {"70000 into 16-bit", kU16, I(70000), 70000 - 65536},
        {"true into 32-bit", kI32, B(true), 1},
        {"decimal -1.5 into unsigned 32-bit", kU32, D(-1.5f), 0xffffffff},
        {"decimal out of range into 32-bit", kI32, D(3.0e9f), std::numeric_limits<std::int32_t>::min()},
        {"integer into float", kF32, I(-7), -7},
        {"true into double", kF64, B(true), 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Call(SetObjectParam, c.name, {I(1), c.value})) << c.what;
        EXPECT_TRUE(h.results.empty());
        std::int64_t got = 0;
        switch (c.name) {
        case kS8: got = obj.Get<std::int8_t>(c.name, 1); break;
        case kU8: got = obj.Get<std::uint8_t>(c.name, 1); break;
        case kU16: got = obj.Get<std::uint16_t>(c.name, 1); break;
        case kI32: got = obj.Get<std::int32_t>(c.name, 1); break;
        case kU32: got = obj.Get<std::uint32_t>(c.name, 1); break;
        case kF32: got = static_cast<std::int64_t>(obj.Get<float>(c.name, 1)); break;
        case kF64: got = static_cast<std::int64_t>(obj.Get<double>(c.name, 1)); break;
        }
        EXPECT_EQ(got, c.stored) << c.what;
    }
    ASSERT_TRUE(Call(SetObjectParam, kF64, {I(1), D(0.1f)}));
    EXPECT_EQ(obj.Get<double>(kF64, 1), static_cast<double>(0.1f));
    // Vectors and 64-bit integers are never written by value.
    ASSERT_TRUE(Call(SetObjectParam, kVec, {I(0), I(5)}));
    EXPECT_EQ(obj.Get<float>(kVec, 0), 0.0f);
    ASSERT_TRUE(Call(SetObjectParam, kI64, {I(0), I(5)}));
    EXPECT_EQ(obj.Get<std::int64_t>(kI64, 0), 0);
}

TEST_F(ObjectParams, AGroupLoopEndsAtTheFirstBadGroupKeepingEarlierWrites)
{
    // (0, 1), (2, 3), (7, 4) out of range, (1, 5) not reached.
    ASSERT_TRUE(Call(SetObjectParam, kI32, {I(0), I(1), I(2), I(3), I(7), I(4), I(1), I(5)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 0), 1);
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 2), 3);
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 1), 0);
    // A trailing incomplete group is ignored.
    ASSERT_TRUE(Call(SetObjectParam, kI32, {I(1), I(6), I(2)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 1), 6);
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 2), 3);
}

TEST_F(ObjectParams, ClampedWrites)
{
    struct Case {
        const char* what;
        std::int32_t name;
        std::int32_t flags;
        HostValues group;  // value, minimum, maximum
        double stored;
    };
    const Case cases[] = {
        {"both bounds, minimum above maximum", kI32, 3, {I(7), I(10), I(5)}, 5},
        {"both bounds, low value", kI32, 3, {I(-50), I(10), I(5)}, 5},
        {"raise only", kI32, 1, {I(-50), I(-10), I(-20)}, -10},
        {"lower only", kI32, 2, {I(50), I(-10), I(20)}, 20},
        {"other bits ignored", kI32, 4, {I(50), I(0), I(1)}, 50},
        {"decimal with decimal bounds", kF32, 3, {D(2.5f), D(0.0f), D(1.0f)}, 1.0},
        {"decimal into an integer", kI32, 1, {D(-3.7f), D(-2.5f), D(9.0f)}, -2},
        {"boolean ignores its bounds", kI32, 3, {B(true), I(5), I(9)}, 1},
    };
    for (const Case& c : cases) {
        HostValues rest{I(c.flags), I(1)};
        rest.insert(rest.end(), c.group.begin(), c.group.end());
        ASSERT_TRUE(Call(SetObjectParamClamp, c.name, rest)) << c.what;
        const double got = c.name == kF32 ? obj.Get<float>(c.name, 1) : obj.Get<std::int32_t>(c.name, 1);
        EXPECT_EQ(got, c.stored) << c.what;
    }
    // Bounds of another kind than the value refuse the group and end the
    // loop, rather than clamping with stale bounds.
    obj.Set<std::int32_t>(kI32, 0, 0);
    obj.Set<std::int32_t>(kI32, 2, 0);
    ASSERT_TRUE(Call(SetObjectParamClamp, kI32,
                     {I(3), I(0), I(50), D(0.0f), D(9.0f), I(2), I(50), I(0), I(9)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 0), 0);
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 2), 0);
}

TEST_F(ObjectParams, InterpolatedWrites)
{
    struct Case {
        const char* what;
        std::int32_t name;
        double current;
        float t;
        HostValue target;
        double stored;
    };
    const Case cases[] = {
        {"integer halfway 10 to 15", kI32, 10, 0.5f, I(15), 12},
        {"integer towards a lower target", kI32, 10, 0.5f, I(5), 7},
        {"t 0 keeps", kI32, 10, 0.0f, I(15), 10},
        {"t 1 gives the target", kI32, 10, 1.0f, I(15), 15},
        {"t beyond 1 overshoots", kI32, 10, 2.0f, I(15), 20},
        {"decimal target into float", kF32, 1.0, 0.25f, D(3.0f), 1.5},
        {"integer target into float is whole", kF32, 1.0, 0.25f, I(4), 1.0},
        {"decimal target into double is float-rounded", kF64, 0.0, 1.0f, D(0.1f), static_cast<float>(0.1)},
        {"boolean target below 0.5 leaves", kI32, 10, 0.4f, B(true), 10},
        {"boolean target at 0.5 writes", kI32, 10, 0.5f, B(true), 1},
        {"unsigned 8-bit", kU8, 200, 0.5f, I(255), 227},
    };
    for (const Case& c : cases) {
        switch (c.name) {
        case kI32: obj.Set<std::int32_t>(c.name, 0, static_cast<std::int32_t>(c.current)); break;
        case kU8: obj.Set<std::uint8_t>(c.name, 0, static_cast<std::uint8_t>(c.current)); break;
        case kF32: obj.Set<float>(c.name, 0, static_cast<float>(c.current)); break;
        case kF64: obj.Set<double>(c.name, 0, c.current); break;
        }
        ASSERT_TRUE(Call(SetObjectParamInterpolate, c.name, {D(c.t), I(0), c.target})) << c.what;
        double got = 0;
        switch (c.name) {
        case kI32: got = obj.Get<std::int32_t>(c.name, 0); break;
        case kU8: got = obj.Get<std::uint8_t>(c.name, 0); break;
        case kF32: got = obj.Get<float>(c.name, 0); break;
        case kF64: got = obj.Get<double>(c.name, 0); break;
        }
        EXPECT_EQ(got, c.stored) << c.what;
    }
    // The factor must be a decimal: an integer factor writes nothing.
    obj.Set<std::int32_t>(kI32, 0, 10);
    ASSERT_TRUE(Call(SetObjectParamInterpolate, kI32, {I(1), I(0), I(15)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 0), 10);
}

TEST_F(ObjectParams, ClampThenInterpolate)
{
    obj.Set<std::int32_t>(kI32, 0, 10);
    obj.Set<std::int32_t>(kI32, 1, 0);
    // Target 100 clamped to 20, then halfway from 10: 15; the second group
    // (1, 3 clamped up to 8) gives 4.
    ASSERT_TRUE(Call(SetObjectParamClampInterpolate, kI32,
                     {I(3), D(0.5f), I(0), I(100), I(0), I(20), I(1), I(3), I(8), I(20)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 0), 15);
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 1), 4);
    obj.Set<float>(kF32, 0, 0.0f);
    ASSERT_TRUE(Call(SetObjectParamClampInterpolate, kF32, {I(2), D(0.5f), I(0), D(9.0f), D(0.0f), D(1.0f)}));
    EXPECT_EQ(obj.Get<float>(kF32, 0), 0.5f);
}

TEST_F(ObjectParams, SteppingAndAdding)
{
    obj.Set<std::int32_t>(kI32, 1, std::numeric_limits<std::int32_t>::max());
    ASSERT_TRUE(Call(IncObjectParam, kI32, {I(1), I(99)}));  // further arguments ignored
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 1), std::numeric_limits<std::int32_t>::min());
    ASSERT_TRUE(Call(DecObjectParam, kI32, {I(1)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 1), std::numeric_limits<std::int32_t>::max());
    ASSERT_TRUE(Call(IncObjectParam, kF32, {I(2)}));
    ASSERT_TRUE(Call(IncObjectParam, kF32, {I(2)}));
    EXPECT_EQ(obj.Get<float>(kF32, 2), 2.0f);
    obj.Set<std::uint32_t>(kU32, 0, 4);
    ASSERT_TRUE(Call(IncObjectParam, kU32, {I(0)}));  // unsigned: nothing
    EXPECT_EQ(obj.Get<std::uint32_t>(kU32, 0), 4u);
    ASSERT_TRUE(Call(IncObjectParam, kI32, {I(3)}));  // outside the elements: nothing
    EXPECT_TRUE(h.results.empty());

    obj.Set<std::int32_t>(kI32, 0, 1);
    obj.Set<std::int32_t>(kI32, 2, 1);
    // (0, +5), (2, decimal) ends the loop.
    ASSERT_TRUE(Call(AddObjectParam, kI32, {I(0), I(5), I(2), D(1.0f)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 0), 6);
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 2), 1);
    obj.Set<float>(kF32, 0, 1.0f);
    ASSERT_TRUE(Call(AddObjectParam, kF32, {I(0), D(0.5f), I(0), I(1)}));
    EXPECT_EQ(obj.Get<float>(kF32, 0), 1.5f);
}

TEST_F(ObjectParams, VectorsAndMatricesCopyThroughVectorArrays)
{
    ScriptArrayHeader* const vectors = h.NewArray(kElementVector, 8);
    auto* const v = static_cast<float*>(vectors->data);
    for (int k = 0; k < 32; ++k)
        v[k] = static_cast<float>(k);
    const std::int32_t hv = h.Handle(vectors);
    // Parameter element 1 from vector 2; element 0 from vector 0.
    ASSERT_TRUE(Call(SetObjectParamVector4Array, kVec, {I(1), I(hv), I(2), I(0), I(hv), I(0)}));
    EXPECT_EQ(obj.Get<float>(kVec, 4), 8.0f);
    EXPECT_EQ(obj.Get<float>(kVec, 7), 11.0f);
    EXPECT_EQ(obj.Get<float>(kVec, 3), 3.0f);
    // A matrix index counts whole matrices: matrix 1 is vectors 4 to 7.
    ASSERT_TRUE(Call(SetObjectParamVector4Array, kMat, {I(0), I(hv), I(1)}));
    EXPECT_EQ(obj.Get<float>(kMat, 0), 16.0f);
    EXPECT_EQ(obj.Get<float>(kMat, 15), 31.0f);
    // Back out: parameter vector 1 into vector 7.
    ASSERT_TRUE(Call(GetObjectParamVector4Array, kVec, {I(1), I(hv), I(7)}));
    EXPECT_EQ(v[28], 8.0f);
    EXPECT_EQ(v[31], 11.0f);
    // A copy that would pass the end of the vector array ends the loop:
    // matrix 2 would need vectors 8 to 11 of 8.
    obj.Set<float>(kMat, 16, -1.0f);
    ASSERT_TRUE(Call(SetObjectParamVector4Array, kMat, {I(1), I(hv), I(2), I(1), I(hv), I(0)}));
    EXPECT_EQ(obj.Get<float>(kMat, 16), -1.0f);
    ASSERT_TRUE(Call(GetObjectParamVector4Array, kVec, {I(0), I(0), I(0)}));  // no array: nothing
    EXPECT_EQ(v[0], 0.0f);
    // Other types copy nothing.
    ASSERT_TRUE(Call(GetObjectParamVector4Array, kI32, {I(0), I(hv), I(0)}));
    EXPECT_EQ(v[0], 0.0f);
}

TEST_F(ObjectParams, ContainsCheckFillsTheResultParameter)
{
    for (std::uint32_t i = 0; i < 4; ++i)
        obj.Set<std::int32_t>(kSource, i, static_cast<std::int32_t>(10 * i));
    // Six arguments: every result element takes the second value.
    ASSERT_TRUE(Call(SetObjectParamContainsCheckResult, kSource, {I(kResult), I(1), I(2)}));
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(obj.Get<std::int32_t>(kResult, i), 2);
    // Candidates 20 and 0 (a decimal counts as 0); only three result
    // elements exist, so source element 3 is not written anywhere.
    obj.Set<std::int32_t>(kBytes, 0, 0x55555555);
    ASSERT_TRUE(Call(SetObjectParamContainsCheckResult, kSource, {I(kResult), I(7), I(-7), I(20), D(5.0f)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kResult, 0), 7);
    EXPECT_EQ(obj.Get<std::int32_t>(kResult, 1), -7);
    EXPECT_EQ(obj.Get<std::int32_t>(kResult, 2), 7);
    // A result of six bytes takes one 32-bit element, not six.
    obj.Set<std::uint8_t>(kBytes, 4, 0xaa);
    ASSERT_TRUE(Call(SetObjectParamContainsCheckResult, kSource, {I(kBytes), I(1), I(2)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kBytes, 0), 2);
    EXPECT_EQ(obj.Get<std::uint8_t>(kBytes, 4), 0xaa);
    // An unknown result name does nothing.
    ASSERT_TRUE(Call(SetObjectParamContainsCheckResult, kSource, {I(kUnknown), I(1), I(9)}));
    EXPECT_EQ(obj.Get<std::int32_t>(kResult, 0), 7);
}

// A script calls the functions by their qualified names.
TEST_F(ObjectParams, AScriptWritesAndReadsParametersByName)
{
    CScriptImageBuilder b;
    const std::uint16_t set = b.Global("pelk::base::SetObjectParamClamp", ScriptSlot::HostFunction());
    const std::uint16_t inc = b.Global("pelk::base::IncObjectParam", ScriptSlot::HostFunction());
    const std::uint16_t get = b.Global("pelk::base::GetObjectParam", ScriptSlot::HostFunction());
    auto& code = b.Code();
    code.Op(op::Mark).PushInts({objects, 0, kI32, 3, 0, 40, 0, 25}).Op(op::HostCall, set);
    code.Op(op::Mark).PushInts({objects, 0, kI32, 0}).Op(op::HostCall, inc);
    code.Op(op::Mark).PushInts({objects, 0, kI32, 0}).Op(op::HostCall, get).Op(op::Yield);
    ScriptTestVm vm;
    const Instance instance = vm.Start(b);
    ASSERT_TRUE(BindAndRun(instance, h.context, {
        {"pelk::base::SetObjectParamClamp", SetObjectParamClamp},
        {"pelk::base::IncObjectParam", IncObjectParam},
        {"pelk::base::GetObjectParam", GetObjectParam},
    }));
    const auto& values = instance.Thread().GetRegisters().values;
    ASSERT_EQ(values.Count(), 1u);
    EXPECT_EQ(values[0].kind, kStackInteger);
    EXPECT_EQ(values[0].payload, 26u);
    EXPECT_EQ(obj.Get<std::int32_t>(kI32, 0), 26);
}

} // namespace
} // namespace scripttest
