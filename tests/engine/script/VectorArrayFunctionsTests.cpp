#include "HostCallHarness.h"
#include "HostCallRig.h"

#include "TestParamObject.h"

#include "engine/framework/ParameterValues.h"
#include "engine/script/VectorArrayFunctions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using Floats = std::vector<float>;

const float kAllBits = std::bit_cast<float>(0xFFFFFFFFu);

// The lanes of an array as bit patterns, so that NaN lanes compare exactly.
std::vector<std::uint32_t> BitsOf(const Floats& values)
{
    std::vector<std::uint32_t> out;
    for (float f : values)
        out.push_back(Bits(f));
    return out;
}

// n copies of one vector.
Floats Repeat(const Floats& v, int n)
{
    Floats out;
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), v.begin(), v.end());
    return out;
}

// ---- Creating arrays -------------------------------------------------------------------

struct CreateRow {
    const char* name;
    ScriptHostCallback fn;
    Floats every;  // the constant of every element; empty for the SRT triple
};

const CreateRow kCreateRows[] = {
    {"RefVectorZero", m::RefVectorZero, {0, 0, 0, 0}},  {"RefVectorOne", m::RefVectorOne, {1, 1, 1, 1}},
    {"RefVectorUnitX", m::RefVectorUnitX, {1, 0, 0, 0}}, {"RefVectorUnitY", m::RefVectorUnitY, {0, 1, 0, 0}},
    {"RefVectorUnitZ", m::RefVectorUnitZ, {0, 0, 1, 0}}, {"RefVectorUnitW", m::RefVectorUnitW, {0, 0, 0, 1}},
    {"RefVectorUnitSRT", m::RefVectorUnitSRT, {}},
};

TEST(VectorArrays, ConstantArraysAreCreatedFilledAndTheirHandlePushed)
{
    for (const CreateRow& row : kCreateRows) {
        SCOPED_TRACE(row.name);
        HostCallRig rig;
        ASSERT_TRUE(rig.Call(row.fn, {4}));
        ASSERT_EQ(rig.ResultCount(), 1u);
        ASSERT_EQ(rig.Result(0).kind, kStackInteger);
        const std::int32_t h = rig.IntegerResult(0);
        const ScriptArrayHeader* const p = ResolveArrayHandle(rig.context, h);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->descriptor, MakeArrayDescriptor(kElementVector, 4));
        const Floats expected = row.every.empty()
                                    ? Floats{1, 1, 1, kAllBits, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, kAllBits}
                                    : Repeat(row.every, 4);
        EXPECT_EQ(BitsOf(rig.Read(h)), BitsOf(expected));
    }
}

TEST(VectorArrays, CreationCountsAndFullArena)
{
    // Counts of 0 or less make an empty array and still push its handle.
    for (std::int32_t n : {0, -3}) {
        HostCallRig rig;
        ASSERT_TRUE(rig.Call(m::RefVectorOne, {n}));
        ASSERT_EQ(rig.ResultCount(), 1u);
        const ScriptArrayHeader* const p = ResolveArrayHandle(rig.context, rig.IntegerResult(0));
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(GetArrayElementCount(p->descriptor), 0u);
    }
    // A count beyond the descriptor's 24 bits, or one the arena cannot
    // hold, fails the call instead of filling the run's first array.
    for (ScriptHostCallback fn : {m::RefVectorZero, m::RefVectorUnitSRT, m::Vector4Array}) {
        HostCallRig rig;
        EXPECT_FALSE(rig.Call(fn, {0x1000000}));
        EXPECT_FALSE(rig.Call(fn, {100000}));
        EXPECT_EQ(rig.context.LastArray, nullptr);
    }
    // The arguments must be integers.
    HostCallRig rig;
    EXPECT_FALSE(rig.Call(m::RefVectorZero, {2.0f}));
}

TEST(VectorArrays, Vector4ArrayTakesUpToFourValues)
{
    struct Case {
        std::vector<RigArg> args;
        Floats element;
        int count;
    } const cases[] = {
        {{3, 1, 2.5f}, {1, 2.5f, 0, 0}, 3},
        {{2}, {0, 0, 0, 0}, 2},
        {{1, 1.5f, -2, 3.0f, 4, 9.0f, 10}, {1.5f, -2, 3, 4}, 1},  // values past four are ignored
        {{2, RigArg::Boolean(true), 7}, {0, 7, 0, 0}, 2},          // another kind leaves its component 0
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        ASSERT_TRUE(rig.Call(m::Vector4Array, c.args));
        ASSERT_EQ(rig.ResultCount(), 1u);
        EXPECT_EQ(rig.Read(rig.IntegerResult(0)), Repeat(c.element, c.count));
    }
}

// ---- Fills -----------------------------------------------------------------------------

TEST(VectorArrays, ConstantFillsWriteTheirRangeOnly)
{
    const struct {
        ScriptHostCallback fn;
        Floats value;
    } rows[] = {{m::VectorZero, {0, 0, 0, 0}},  {m::VectorUnitX, {1, 0, 0, 0}},    {m::VectorUnitY, {0, 1, 0, 0}},
                {m::VectorUnitZ, {0, 0, 1, 0}}, {m::VectorUnitW, {0, 0, 0, 1}}, {m::VectorZeroHomo, {0, 0, 0, 1}}};
    for (const auto& row : rows) {
        HostCallRig rig;
        const std::int32_t d = rig.Vectors(Repeat({9, 9, 9, 9}, 4));
        ASSERT_TRUE(rig.Call(row.fn, {2, d, 1}));
        EXPECT_EQ(rig.ResultCount(), 0u);
        Floats expected = Repeat({9, 9, 9, 9}, 1);
        for (const Floats& part : {Repeat(row.value, 2), Repeat({9, 9, 9, 9}, 1)})
            expected.insert(expected.end(), part.begin(), part.end());
        EXPECT_EQ(rig.Read(d), expected);
        // A range past the array's end fails before anything is written.
        EXPECT_FALSE(rig.Call(row.fn, {2, d, 3}));
        EXPECT_EQ(rig.Read(d), expected);
    }
}

TEST(VectorArrays, PatternFillsRepeatThePattern)
{
    HostCallRig rig;
    const std::int32_t d = rig.Vectors(Repeat({9, 9, 9, 9}, 7));
    const std::int32_t p = rig.Vectors({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
    ASSERT_TRUE(rig.Call(m::Vector4ArrayFill, {2, 3, d, 1, p, 0}));
    Floats expected = {9, 9, 9, 9, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    EXPECT_EQ(rig.Read(d), expected);
    // Seven vectors do not hold two repetitions from element 2; the
    // pattern does not hold four vectors; m must be an integer.
    EXPECT_FALSE(rig.Call(m::Vector4ArrayFill, {2, 3, d, 2, p, 0}));
    EXPECT_FALSE(rig.Call(m::Vector4ArrayFill, {1, 4, d, 0, p, 0}));
    EXPECT_FALSE(rig.Call(m::Vector4ArrayFill, {1, 2.0f, d, 0, p, 0}));
    EXPECT_EQ(rig.Read(d), expected);
    // No repetitions, or an empty pattern, write nothing.
    ASSERT_TRUE(rig.Call(m::Vector4ArrayFill, {0, 3, d, 0, p, 0}));
    ASSERT_TRUE(rig.Call(m::Vector4ArrayFill, {3, 0, d, 0, p, 0}));
    EXPECT_EQ(rig.Read(d), expected);
}

TEST(VectorArrays, DecimalPatternFill)
{
    HostCallRig rig;
    const std::int32_t d = rig.Vectors(Repeat({9, 9, 9, 9}, 4));
    // Two vectors of pattern, repeated twice; an integer leaves its float 0.
    ASSERT_TRUE(rig.Call(m::Vector4ArrayFillWithDecimal,
                         {2, 2, d, 0, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6, 7.0f, 8.0f}));
    const Floats pattern = {1, 2, 3, 4, 5, 0, 7, 8};
    EXPECT_EQ(rig.Read(d), Repeat(pattern, 2));
    // With the four named arguments only, the pattern is zeros.
    ASSERT_TRUE(rig.Call(m::Vector4ArrayFillWithDecimal, {1, 3, d, 1}));
    EXPECT_EQ(rig.Read(d), (Floats{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A pattern of more than four vectors would reach past the 16 floats.
    EXPECT_FALSE(rig.Call(m::Vector4ArrayFillWithDecimal, {1, 5, d, 0}));
}

// ---- Copies ----------------------------------------------------------------------------

TEST(VectorArrays, CopiesWithStridesAndOverlap)
{
    const Floats source = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    struct Case {
        const char* name;
        std::vector<int> strides;  // appended after the operands
        int n;
        Floats expected;  // the six-vector destination, zero before
    } const cases[] = {
        {"plain", {}, 3, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"spread", {2, 1}, 3, {1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0, 0, 0, 3, 3, 3, 3, 0, 0, 0, 0}},
        {"broadcast", {1, 0}, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"gather", {1, 2}, 2, {1, 1, 1, 1, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostCallRig rig;
        const std::int32_t d = rig.Vectors(Floats(24, 0.0f));
        const std::int32_t s = rig.Vectors(source);
        std::vector<RigArg> args = {c.n, d, 0, s, 0};
        for (int k : c.strides)
            args.push_back(k);
        ASSERT_TRUE(rig.Call(m::VectorCopy, args));
        EXPECT_EQ(rig.Read(d), c.expected);
    }
    // Overlapping ranges take the values from before the copy, with and
    // without strides.
    HostCallRig rig;
    const std::int32_t a = rig.Vectors(source);
    ASSERT_TRUE(rig.Call(m::VectorCopy, {3, a, 1, a, 0}));
    EXPECT_EQ(rig.Read(a), (Floats{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
    const std::int32_t b = rig.Vectors({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5});
    ASSERT_TRUE(rig.Call(m::VectorCopy, {2, b, 2, b, 0, 1, 2}));
    const Floats copied = {1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 3, 3, 3, 3, 5, 5, 5, 5};
    EXPECT_EQ(rig.Read(b), copied);
    // A stride walking past the end fails before anything is written.
    EXPECT_FALSE(rig.Call(m::VectorCopy, {3, b, 0, a, 0, 3, 1}));
    EXPECT_EQ(rig.Read(b), copied);
}

TEST(VectorArrays, CopyXYZKeepsTheDestinationW)
{
    HostCallRig rig;
    const std::int32_t d = rig.Vectors({0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9});
    const std::int32_t s = rig.Vectors({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(rig.Call(m::VectorCopyXYZ, {2, d, 0, s, 0, 2, 1}));
    EXPECT_EQ(rig.Read(d), (Floats{1, 2, 3, 7, 0, 0, 0, 8, 5, 6, 7, 9}));
}

TEST(VectorArrays, SwapExchangesElements)
{
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({1, 2, 3, 4, 5, 6, 7, 8});
    const std::int32_t b = rig.Vectors({-1, -2, -3, -4, -5, -6, -7, -8, 9, 9, 9, 9});
    ASSERT_TRUE(rig.Call(m::VectorSwap, {2, a, 0, b, 1}));
    EXPECT_EQ(rig.Read(a), (Floats{-5, -6, -7, -8, 9, 9, 9, 9}));
    EXPECT_EQ(rig.Read(b), (Floats{-1, -2, -3, -4, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(rig.Call(m::VectorSwap, {3, a, 0, b, 0}));
}

// ---- Components ------------------------------------------------------------------------

TEST(VectorArrays, GetElementsPushesComponentMajor)
{
    struct Case {
        int n;
        std::int32_t mask;
        Floats pushed;
    } const cases[] = {
        {2, 5, {1, 5, 3, 7}},          // x0, x1, z0, z1
        {2, 8 | 16, {4, 8}},           // bits above the four components are ignored
        {2, 16, {}},
        {1, 15, {1, 2, 3, 4}},
        {0, 15, {}},
        {-1, 15, {}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t s = rig.Vectors({1, 2, 3, 4, 5, 6, 7, 8});
        ASSERT_TRUE(rig.Call(m::VectorGetElements, {c.n, s, 0, c.mask}));
        ASSERT_EQ(rig.ResultCount(), c.pushed.size()) << c.mask;
        for (std::size_t k = 0; k < c.pushed.size(); ++k) {
            EXPECT_EQ(rig.Result(static_cast<std::uint32_t>(k)).kind, kStackDecimal);
            EXPECT_EQ(rig.DecimalResult(static_cast<std::uint32_t>(k)), c.pushed[k]) << k;
        }
    }
    HostCallRig rig;
    const std::int32_t s = rig.Vectors({1, 2, 3, 4});
    EXPECT_FALSE(rig.Call(m::VectorGetElements, {1, s, 0, 5.0f}));
    EXPECT_FALSE(rig.Call(m::VectorGetElements, {2, s, 0, 1}));
    // More values than one call can report fails before pushing any.
    HostCallRig big(1u << 20);
    const std::int32_t many = big.Vectors(Floats(4 * 16384, 1.0f));
    EXPECT_FALSE(big.Call(m::VectorGetElements, {16384, many, 0, 15}));
    EXPECT_EQ(big.ResultCount(), 0u);
}

TEST(VectorArrays, SetElementsTakesThePassedValuesInOrder)
{
    struct Case {
        std::vector<RigArg> values;
        std::int32_t mask;
        Floats expected;
    } const cases[] = {
        // mask 2: arguments 4, 5, 6 are the y of vectors 0, 1, 2
        {{10.0f, 11.0f, 12.0f}, 2, {0, 10, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0}},
        // x then w; a missing value leaves its component unchanged
        {{1.0f, 2.0f, 3.0f, 4.0f}, 9, {1, 0, 0, 4, 2, 0, 0, 0, 3, 0, 0, 0}},
        // a value of another kind keeps its place but writes nothing
        {{1.0f, 2, 3.0f}, 1, {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}},
        {{1.0f}, 0, Floats(12, 0.0f)},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t d = rig.Vectors(Floats(12, 0.0f));
        std::vector<RigArg> args = {3, d, 0, c.mask};
        args.insert(args.end(), c.values.begin(), c.values.end());
        ASSERT_TRUE(rig.Call(m::VectorSetElements, args));
        EXPECT_EQ(rig.ResultCount(), 0u);
        EXPECT_EQ(rig.Read(d), c.expected) << c.mask;
    }
}

TEST(VectorArrays, VectorsSplitIntoFloatsAndMatricesIntoRows)
{
    HostCallRig rig;
    const std::int32_t fx = rig.Floats({0, 0, 0});
    const std::int32_t fy = rig.Floats({0, 0, 0});
    const std::int32_t fz = rig.Floats({0, 0, 0});
    const std::int32_t v = rig.Vectors({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(rig.Call(m::VectorToFloatXYZ, {2, fx, 1, fy, 0, fz, 1, v, 0}));
    EXPECT_EQ(rig.Read(fx), (Floats{0, 1, 5}));
    EXPECT_EQ(rig.Read(fy), (Floats{2, 6, 0}));
    EXPECT_EQ(rig.Read(fz), (Floats{0, 3, 7}));
    EXPECT_FALSE(rig.Call(m::VectorToFloatXYZ, {2, fx, 2, fy, 0, fz, 0, v, 0}));

    // The identity, then a matrix whose w column is not the identity's:
    // rows 0-2 get w = 0, row 3 w = 1.
    Floats matrices = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 16; ++k)
        matrices.push_back(static_cast<float>(k + 1));
    const std::int32_t mm = rig.Vectors(matrices);
    std::int32_t rows[4];
    for (std::int32_t& r : rows)
        r = rig.Vectors(Floats(8, -1.0f));
    ASSERT_TRUE(rig.Call(m::Vector3DFromMatrix, {2, rows[0], 0, rows[1], 0, rows[2], 0, rows[3], 0, mm, 0}));
    EXPECT_EQ(rig.Read(rows[0]), (Floats{1, 0, 0, 0, 1, 2, 3, 0}));
    EXPECT_EQ(rig.Read(rows[1]), (Floats{0, 1, 0, 0, 5, 6, 7, 0}));
    EXPECT_EQ(rig.Read(rows[2]), (Floats{0, 0, 1, 0, 9, 10, 11, 0}));
    EXPECT_EQ(rig.Read(rows[3]), (Floats{0, 0, 0, 1, 13, 14, 15, 1}));
    // Matrices are checked whole: from vector 4 only one matrix remains.
    EXPECT_FALSE(rig.Call(m::Vector3DFromMatrix, {2, rows[0], 0, rows[1], 0, rows[2], 0, rows[3], 0, mm, 4}));
    ASSERT_TRUE(rig.Call(m::Vector3DFromMatrix, {1, rows[0], 0, rows[1], 0, rows[2], 0, rows[3], 0, mm, 4}));
    EXPECT_EQ(rig.Read(rows[3]), (Floats{13, 14, 15, 1, 13, 14, 15, 1}));
}


// ---- Lists -----------------------------------------------------------------------------

// One list entry: an integer, a boolean, or a decimal (of the wrong kind).
struct Entry {
    enum Kind { Int, Bool, Dec } kind;
    std::int32_t value;
};
Entry N(std::int32_t v) { return {Entry::Int, v}; }
Entry T(bool b) { return {Entry::Bool, b ? 1 : 0}; }

// Adds a ScriptCountedArray {Count, Elements} global; returns its slot.
std::uint16_t AddList(testsupport::CScriptImageBuilder& b, std::int32_t nCount, const std::vector<Entry>& entries)
{
    const std::uint16_t n = static_cast<std::uint16_t>(entries.size());
    const std::uint16_t slot = b.Global("list", ScriptSlot::Structure(static_cast<std::uint16_t>(2 + n)));
    b.Slot(ScriptSlot::Integer(nCount));
    b.Slot(ScriptSlot::Array(n));
    for (const Entry& e : entries) {
        switch (e.kind) {
        case Entry::Int: b.Slot(ScriptSlot::Integer(e.value)); break;
        case Entry::Bool: b.Slot(ScriptSlot::Boolean(e.value != 0)); break;
        case Entry::Dec: b.Slot(ScriptSlot::Decimal(static_cast<float>(e.value))); break;
        }
    }
    return slot;
}

// Vector k of an array is (k + 1, k + 1, k + 1, k + 1) times the scale.
Floats Numbered(int n, float scale)
{
    Floats out;
    for (int k = 0; k < n; ++k)
        for (int l = 0; l < 4; ++l)
            out.push_back(static_cast<float>(k + 1) * scale);
    return out;
}

TEST(VectorLists, IndexListsCopyBlocks)
{
    struct Case {
        const char* name;
        ScriptHostCallback fn;
        int m;
        std::int32_t count0;
        std::vector<Entry> list0;
        std::int32_t count1;
        std::vector<Entry> list1;  // empty for the one-list function
        bool ok;
        std::vector<int> blocks;  // the destination's four vectors: source vector number + 1, 0 unchanged
    } const cases[] = {
        {"two lists", m::VectorCopyWith2IndexArray, 1, 2, {N(2), N(0)}, 2, {N(0), N(1)}, true, {2, 0, 1, 0}},
        {"one list, blocks of 2", m::VectorCopyWithIndexArray, 2, 2, {N(2), N(0)}, 0, {}, true, {5, 6, 1, 2}},
        {"count below the entries", m::VectorCopyWithIndexArray, 1, 1, {N(3), N(3)}, 0, {}, true, {4, 0, 0, 0}},
        {"loop over the first list", m::VectorCopyWith2IndexArray, 1, 1, {N(3), N(0)}, 0, {N(1), N(2)}, true,
         {0, 0, 0, 2}},
        {"count past the entries", m::VectorCopyWithIndexArray, 1, 3, {N(0), N(1)}, 0, {}, false, {}},
        {"block outside the source", m::VectorCopyWithIndexArray, 2, 2, {N(0), N(3)}, 0, {}, false, {}},
        {"negative block", m::VectorCopyWith2IndexArray, 1, 2, {N(0), N(-1)}, 2, {N(0), N(0)}, false, {}},
        {"entry of another kind", m::VectorCopyWithIndexArray, 1, 2, {N(0), T(true)}, 0, {}, false, {}},
        {"second list shorter", m::VectorCopyWith2IndexArray, 1, 2, {N(0), N(1)}, 1, {N(0)}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostCallRig rig;
        // The first list's structure is global 1; the second follows its
        // Count, Elements and entries.
        const auto second = static_cast<std::uint16_t>(1 + 3 + c.list0.size());
        rig.globals = [&](testsupport::CScriptImageBuilder& b) {
            EXPECT_EQ(AddList(b, c.count0, c.list0), 1);
            if (c.fn == m::VectorCopyWith2IndexArray) {
                EXPECT_EQ(AddList(b, c.count1, c.list1), second);
            }
        };
        const std::int32_t d = rig.Vectors(Floats(16, 0.0f));
        const std::int32_t s = rig.Vectors(Numbered(6, 1.0f));
        std::vector<RigArg> args = {c.m, d, 0, s, 0, RigArg::Reference(1)};
        if (c.fn == m::VectorCopyWith2IndexArray)
            args.push_back(RigArg::Reference(second));
        ASSERT_EQ(rig.Call(c.fn, args), c.ok);
        Floats expected(16, 0.0f);
        for (std::size_t k = 0; k < c.blocks.size(); ++k)
            for (int l = 0; l < 4; ++l)
                expected[4 * k + l] = static_cast<float>(c.blocks[k]);
        // A refused call writes nothing.
        EXPECT_EQ(rig.Read(d), expected);
    }
}

TEST(VectorLists, ReferencesThatAreNoCountedArrayFail)
{
    HostCallRig rig;
    rig.globals = [](testsupport::CScriptImageBuilder& b) { b.Global("plain", ScriptSlot::Integer(3)); };
    const std::int32_t d = rig.Vectors(Floats(8, 0.0f));
    const std::int32_t s = rig.Vectors(Numbered(2, 1.0f));
    EXPECT_FALSE(rig.Call(m::VectorCopyWithIndexArray, {1, d, 0, s, 0, RigArg::Reference(1)}));
    EXPECT_FALSE(rig.Call(m::VectorCopyWithIndexArray, {1, d, 0, s, 0, 1}));
    EXPECT_FALSE(rig.Call(m::VectorCopyWithIndexArray, {1, d, 0, s, 0}));
    EXPECT_EQ(rig.Read(d), Floats(8, 0.0f));
}

TEST(VectorLists, BooleanSelection)
{
    struct Case {
        const char* name;
        int m;
        std::vector<Entry> list;
        std::vector<RigArg> strides;  // a's stride (argument 6), then b's (argument 9) if any
        bool ok;
        Floats expected;  // of the four-vector destination
    } const cases[] = {
        {"blocks of two", 2, {T(true), T(false)}, {1}, true, {1, 1, 1, 1, 2, 2, 2, 2, -3, -3, -3, -3, -4, -4, -4, -4}},
        {"strides", 1, {T(false), T(true)}, {2, 3}, true, {-1, -1, -1, -1, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"b's stride walks past b", 1, {T(true), T(false)}, {1, 9}, false, Floats(16, 0.0f)},
        {"entry of another kind", 1, {T(true), N(1)}, {1}, false, Floats(16, 0.0f)},
        {"stride of another kind", 1, {T(true)}, {2.0f}, false, Floats(16, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostCallRig rig;
        rig.globals = [&](testsupport::CScriptImageBuilder& b) {
            AddList(b, static_cast<std::int32_t>(c.list.size()), c.list);
        };
        const std::int32_t d = rig.Vectors(Floats(16, 0.0f));
        const std::int32_t a = rig.Vectors(Numbered(4, 1.0f));
        const std::int32_t bv = rig.Vectors(Numbered(4, -1.0f));
        std::vector<RigArg> args = {c.m, d, 0, RigArg::Reference(1), a, 0, c.strides[0], bv, 0};
        for (std::size_t k = 1; k < c.strides.size(); ++k)
            args.push_back(c.strides[k]);
        ASSERT_EQ(rig.Call(m::VectorSelectWithBooleanArray, args), c.ok);
        EXPECT_EQ(rig.Read(d), c.expected);
    }
    // The list must be at argument 3, where it is read.
    HostCallRig rig;
    rig.globals = [](testsupport::CScriptImageBuilder& b) { AddList(b, 1, {T(true)}); };
    const std::int32_t d = rig.Vectors(Floats(4, 0.0f));
    EXPECT_FALSE(rig.Call(m::VectorSelectWithBooleanArray, {1, d, RigArg::Reference(1), 0, d, 0, 1, d, 0}));
}

// ---- Views of object parameters -------------------------------------------------------

constexpr std::uint32_t kVectorParam = 0x1000u;
constexpr std::uint32_t kMatrixParam = 0x2000u;
constexpr std::uint32_t kFloatParam = 0x3000u;

std::int32_t ObjectArray(HostCallRig& rig, pelk::ObjectRecord* pObject)
{
    ScriptArrayHeader* const p =
        CreateScriptArray(rig.context, {nullptr, MakeArrayDescriptor(kElementObject, 1)}, true);
    std::memcpy(p->data, &pObject, sizeof pObject);
    return GetArrayHandle(rig.context, p);
}

TEST(VectorViews, ObjectParameterViews)
{
    TestParamObject obj;
    obj.Add(kVectorParam, pelk::kValueFloat4, 3);
    obj.Add(kMatrixParam, pelk::kValueMatrix44, 5);
    obj.Add(kFloatParam, pelk::kValueFloat, 4);
    obj.Seal();
    struct Case {
        std::uint32_t hash;
        std::int32_t most;
        std::int32_t first;
        bool flag;
        std::int32_t count;  // -1: 0 pushed, no view
        int firstVector;     // the view's first vector, counted in the parameter's vectors
    } const cases[] = {
        {kMatrixParam, 100, 2, false, 12, 8}, {kMatrixParam, 100, 7, false, 0, 20},
        {kMatrixParam, 5, 0, true, 5, 0},     {kMatrixParam, -1, 4, false, 4, 16},
        {kVectorParam, 2, 1, false, 2, 1},    {kVectorParam, 9, -1, false, 0, 3},
        {kFloatParam, 4, 0, false, -1, 0},    {0x4000u, 4, 0, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hash);
        SCOPED_TRACE(c.first);
        HostCallRig rig;
        const std::int32_t h = ObjectArray(rig, &obj.record);
        ASSERT_TRUE(rig.Call(m::Vector4ArrayWithObjectParameter,
                             {c.most, h, 0, static_cast<std::int32_t>(c.hash), c.first, RigArg::Boolean(c.flag)}));
        ASSERT_EQ(rig.ResultCount(), 1u);
        if (c.count < 0) {
            EXPECT_EQ(rig.IntegerResult(0), 0);
            continue;
        }
        const ScriptArrayHeader* const p = ResolveArrayHandle(rig.context, rig.IntegerResult(0));
        ASSERT_NE(p, nullptr);
        std::uint32_t expected = MakeArrayDescriptor(kElementVector, static_cast<std::uint32_t>(c.count));
        if (c.flag)
            expected |= kArrayViewFlag;
        EXPECT_EQ(p->descriptor, expected);
        if (c.count == 0)
            continue;
        // The view lies over the parameter's own data from its first vector.
        const std::uint32_t nFloat = 4u * static_cast<std::uint32_t>(c.firstVector);
        obj.Set<float>(c.hash, nFloat, 0.0f);
        ASSERT_TRUE(rig.Call(m::VectorUnitX, {1, rig.IntegerResult(0), 0}));
        EXPECT_EQ(obj.Get<float>(c.hash, nFloat), 1.0f);
        obj.Set<float>(c.hash, nFloat, 0.0f);
    }
}

TEST(VectorViews, WritesThroughTheViewChangeTheParameter)
{
    TestParamObject obj;
    obj.Add(kMatrixParam, pelk::kValueMatrix44, 3);
    obj.Seal();
    HostCallRig rig;
    const std::int32_t h = ObjectArray(rig, &obj.record);
    ASSERT_TRUE(rig.Call(m::Vector4ArrayWithObjectParameter,
                         {100, h, 0, static_cast<std::int32_t>(kMatrixParam), 1, RigArg::Boolean(false)}));
    const std::int32_t view = rig.IntegerResult(0);
    // The view starts at matrix 1: its vector 1 is row 1 of that matrix.
    ASSERT_TRUE(rig.Call(m::VectorUnitZ, {1, view, 1}));
    EXPECT_EQ(obj.Get<float>(kMatrixParam, 16 + 4 + 2), 1.0f);
    EXPECT_EQ(obj.Get<float>(kMatrixParam, 16 + 4 + 0), 0.0f);
    // The view's bounds are the parameter's: matrix 2 is its last.
    EXPECT_FALSE(rig.Call(m::VectorUnitZ, {1, view, 8}));
    // A bad object array or index fails the call; an empty element pushes 0.
    EXPECT_FALSE(rig.Call(m::Vector4ArrayWithObjectParameter,
                          {1, h, 1, static_cast<std::int32_t>(kMatrixParam), 0, RigArg::Boolean(false)}));
    EXPECT_FALSE(rig.Call(m::Vector4ArrayWithObjectParameter,
                          {1, h, 0, static_cast<std::int32_t>(kMatrixParam), 0, 1}));
    const std::int32_t empty = ObjectArray(rig, nullptr);
    ASSERT_TRUE(rig.Call(m::Vector4ArrayWithObjectParameter,
                         {1, empty, 0, static_cast<std::int32_t>(kMatrixParam), 0, RigArg::Boolean(false)}));
    EXPECT_EQ(rig.IntegerResult(0), 0);
}

// ---- A script using several functions --------------------------------------------------

TEST(VectorArrayScript, CreatedArrayIsFilledCopiedAndReadBack)
{
    ScriptTestVm vm;
    HostCallRig arena;
    CScriptImageBuilder b;
    const std::uint16_t make = b.Global("pelk::math::Vector4Array", ScriptSlot::HostFunction());
    const std::uint16_t srt = b.Global("pelk::math::RefVectorUnitSRT", ScriptSlot::HostFunction());
    const std::uint16_t copy = b.Global("pelk::math::VectorCopyXYZ", ScriptSlot::HostFunction());
    const std::uint16_t get = b.Global("pelk::math::VectorGetElements", ScriptSlot::HostFunction());
    const std::uint16_t h = b.Global("h", ScriptSlot::Integer(0));
    const std::uint16_t t = b.Global("t", ScriptSlot::Integer(0));
    auto& code = b.Code();
    // h = Vector4Array(2, 5, 6.5, 7, 8); t = RefVectorUnitSRT(3)
    code.Op(op::Mark).Op(op::Mark).PushInt(2).PushInt(5).PushDec(6.5f).PushInt(7).PushInt(8);
    code.Op(op::HostCall, make).Op(op::PushVarRef, h).Op(op::Assign);
    code.Op(op::Mark).Op(op::Mark).PushInt(3).Op(op::HostCall, srt).Op(op::PushVarRef, t).Op(op::Assign);
    // the x, y, z of h[0] over t[1], keeping t's w = 1
    code.Op(op::Mark).PushInt(1).Op(op::LoadVar, t).PushInt(1).Op(op::LoadVar, h).PushInt(0).Op(op::HostCall, copy);
    // push the y and w of t[0..2]
    code.Op(op::Mark).PushInt(3).Op(op::LoadVar, t).PushInt(0).PushInt(10).Op(op::HostCall, get);
    code.Op(op::Yield);
    Instance i = vm.Start(b);
    ASSERT_TRUE(BindAndRun(i, arena.context,
                           {{"pelk::math::Vector4Array", m::Vector4Array},
                            {"pelk::math::RefVectorUnitSRT", m::RefVectorUnitSRT},
                            {"pelk::math::VectorCopyXYZ", m::VectorCopyXYZ},
                            {"pelk::math::VectorGetElements", m::VectorGetElements}}));
    ASSERT_EQ(Values(i).Count(), 6u);
    const std::uint32_t expected[] = {Bits(1), Bits(6.5f), Bits(0), Bits(kAllBits), Bits(1), Bits(1)};
    for (std::uint32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(Values(i)[k].kind, kStackDecimal);
        EXPECT_EQ(Values(i)[k].payload, expected[k]) << k;
    }
    EXPECT_EQ(arena.Read(static_cast<std::int32_t>(Global(i, h).payload)), (Floats{5, 6.5f, 7, 8, 5, 6.5f, 7, 8}));
}

} // namespace
} // namespace scripttest
