// Parameter blocks: name-table chains, entry initialisation, lookups,
// setters with change detection and attached data.

#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace vexa;

constexpr std::uint8_t kV = 1u << kParameterStageVertex;
constexpr std::uint8_t kP = 1u << kParameterStagePixel;
constexpr std::uint8_t kH = 1u << kParameterStageHull;

// Block indexes 0-3.
const ShaderParameterDescriptor kLow[] = {
    {"cFloat", kV | kP, kParameterTypeFloat, 0, 0},
    {"cVec3", kV, kParameterTypeFloat3, 0, 0},
    {"cArr4", kV | kP, kParameterTypeFloat4, 8, 0},
    {"cMat", kV, kParameterTypeMatrix, 0, 0},
};
// Block indexes 4-6; "cVec3" again, to show that the head wins.
const ShaderParameterDescriptor kHigh[] = {
    {"cInts", kP, kParameterTypeInt, 3, 0},
    {"cFloatArr", kV | kH, kParameterTypeFloat, 16, 0},
    {"cVec3", kV, kParameterTypeFloat3, 0, 0},
};
const ShaderParameterNameTable kLowNode{nullptr, 0, 4, kLow};
const ShaderParameterNameTable kHead{&kLowNode, 4, 3, kHigh};

class ParameterBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_memory.resize(ShaderParameterBlockSize(&kHead) / 16 + 1);
        m_pBlock = reinterpret_cast<ShaderParameterBlock*>(m_memory.data());
        ASSERT_TRUE(InitShaderParameterBlock(m_pBlock, &kHead));
    }
    ShaderParameterEntry& Entry(std::uint32_t i) { return m_pBlock->Entry(i); }
    bool Dirty(std::uint32_t i) const { return (m_pBlock->m_nDirtyMask >> i) & 1; }
    std::uint64_t Range(std::uint32_t i)
    {
        return std::uint64_t{Entry(i).m_nFirstDirty} << 16 | Entry(i).m_nDirtyCount;
    }

    struct alignas(16) Chunk {
        std::uint8_t m_bytes[16];
    };
    std::vector<Chunk> m_memory;
    ShaderParameterBlock* m_pBlock = nullptr;
};

constexpr std::uint64_t R(std::uint32_t nFirst, std::uint32_t nCount)
{
    return std::uint64_t{nFirst} << 16 | nCount;
}

TEST_F(ParameterBlockTest, ChainOfTwoNodesGivesSevenEntriesNumberedByStage)
{
    EXPECT_EQ(m_pBlock->m_nEntryCount, 7u);
    EXPECT_EQ(m_pBlock->m_nRefCount, 1u);
    EXPECT_EQ(m_pBlock->m_pAllocator, nullptr);
    EXPECT_EQ(m_pBlock->m_nDirtyMask, 0u);
    EXPECT_EQ(m_pBlock->m_nActiveMask, 0u);

    // Compact indexes rise with the block index: the later node is numbered
    // first.
    struct Case {
        std::uint32_t index;
        std::int16_t type;
        std::uint16_t kind;
        std::uint16_t capacity;
        std::int16_t vertex, pixel, hull;
    };
    const Case cases[] = {
        {0, kParameterTypeFloat, kParameterDataInline, 0, 0, 0, -1},
        {1, kParameterTypeFloat3, kParameterDataInline, 0, 1, -1, -1},
        {2, kParameterTypeFloat4, kParameterDataNone, 8, 2, 1, -1},
        {3, kParameterTypeMatrix, kParameterDataNone, 0, 3, -1, -1},
        {4, kParameterTypeInt, kParameterDataInline, 3, -1, 2, -1},
        {5, kParameterTypeFloat, kParameterDataNone, 16, 4, -1, 0},
        {6, kParameterTypeFloat3, kParameterDataInline, 0, 5, -1, -1},
    };
    for (const Case& c : cases) {
        const ShaderParameterEntry& e = Entry(c.index);
        EXPECT_EQ(e.m_nValueType, c.type) << c.index;
        EXPECT_EQ(e.m_nDataKind, c.kind) << c.index;
        EXPECT_EQ(e.m_nCapacity, c.capacity) << c.index;
        EXPECT_EQ(e.m_anCompactIndex[kParameterStageVertex], c.vertex) << c.index;
        EXPECT_EQ(e.m_anCompactIndex[kParameterStagePixel], c.pixel) << c.index;
        EXPECT_EQ(e.m_anCompactIndex[kParameterStageHull], c.hull) << c.index;
        EXPECT_EQ(e.m_anCompactIndex[kParameterStageCompute], -1) << c.index;
    }
    EXPECT_EQ(m_pBlock->m_anStageParameterCounts[kParameterStageVertex], 6u);
    EXPECT_EQ(m_pBlock->m_anStageParameterCounts[kParameterStagePixel], 3u);
    EXPECT_EQ(m_pBlock->m_anStageParameterCounts[kParameterStageHull], 1u);
    EXPECT_EQ(m_pBlock->m_anStageParameterCounts[kParameterStageGeometry], 0u);
}

TEST(ParameterBlockChain, MalformedOrOverlongChainsAreRefused)
{
    const ShaderParameterDescriptor one[] = {{"a", kV, kParameterTypeFloat, 0, 0}};
    const ShaderParameterDescriptor two[] = {{"a", kV, kParameterTypeFloat, 0, 0},
                                             {"b", kV, kParameterTypeFloat, 0, 0}};
    const ShaderParameterNameTable low{nullptr, 0, 2, two};
    const ShaderParameterNameTable sameBase{&low, 0, 1, one};    // base not above the next node's
    const ShaderParameterNameTable overlapping{&low, 1, 1, one}; // the next node's names reach index 1
    const ShaderParameterNameTable tooLong{nullptr, 64, 1, one}; // 65 entries
    const ShaderParameterNameTable noNames{nullptr, 0, 2, nullptr};
    const ShaderParameterNameTable* const bad[] = {nullptr, &sameBase, &overlapping, &tooLong, &noNames};

    testsupport::CCountingAllocator allocator;
    alignas(16) std::uint8_t memory[sizeof(ShaderParameterBlock) + 3 * sizeof(ShaderParameterEntry)] = {};
    for (const ShaderParameterNameTable* pHead : bad) {
        EXPECT_FALSE(InitShaderParameterBlock(reinterpret_cast<ShaderParameterBlock*>(memory), pHead));
        EXPECT_EQ(CreateShaderParameterBlock(&allocator, pHead, 0), nullptr);
    }
    EXPECT_EQ(allocator.GetRequests(), 0);

    // The largest block the masks can hold is accepted.
    const ShaderParameterNameTable full{&low, 63, 1, one};
    ShaderParameterBlock* pBlock = CreateShaderParameterBlock(&allocator, &full, 0);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->m_nEntryCount, 64u);
    EXPECT_EQ(pBlock->Entry(63).m_anCompactIndex[kParameterStageVertex], 2);
    ReleaseShaderParameterBlock(pBlock);
}

TEST(ParameterBlockChain, CreatedBlockLivesInItsAllocatorUntilTheLastRelease)
{
    testsupport::CCountingAllocator allocator;
    ShaderParameterBlock* pBlock = CreateShaderParameterBlock(&allocator, &kHead, 100);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->m_pAllocator, &allocator);
    EXPECT_EQ(pBlock->m_nEntryCount, 7u);
    EXPECT_EQ(allocator.GetLiveBlocks(), 1);
    ++pBlock->m_nRefCount;
    ReleaseShaderParameterBlock(pBlock);
    EXPECT_EQ(allocator.GetLiveBlocks(), 1);
    ReleaseShaderParameterBlock(pBlock);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);

    allocator.FailAfter(0);
    EXPECT_EQ(CreateShaderParameterBlock(&allocator, &kHead, 0), nullptr);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

TEST(ParameterBlockChain, ListedInitClearsThePrefix)
{
    std::vector<std::uint64_t> memory(ListedShaderParameterBlockSize(&kHead) / 8 + 2, ~std::uint64_t{0});
    auto* pListed = reinterpret_cast<ListedShaderParameterBlock*>(memory.data());
    ASSERT_TRUE(InitListedShaderParameterBlock(pListed, &kHead));
    EXPECT_EQ(pListed->m_nListedMask, 0u);
    EXPECT_EQ(pListed->m_nListedCount, 0u);
    EXPECT_EQ(pListed->m_block.m_nEntryCount, 7u);
}

TEST_F(ParameterBlockTest, LookupsSearchTheChainFromTheHead)
{
    struct Case {
        const char* name;
        std::int32_t index;
        std::int32_t packed;
    };
    const Case cases[] = {
        {"cFloat", 0, 0},
        {"cMat", 3, 3 | 3 << 8},
        {"cFloatArr", 5, 5 | 1 << 8}, // position 1 of the head node
        {"cVec3", 6, 6 | 2 << 8},     // the head's copy comes first
        {"cvec3", -1, -1},
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindNameInTableChain(&kHead, c.name), c.index) << c.name;
        EXPECT_EQ(FindNameInTableChainPacked(&kHead, c.name), c.packed) << c.name;
    }
    EXPECT_EQ(FindNameInTableChain(nullptr, "cFloat"), -1);
}

TEST_F(ParameterBlockTest, HintedLookupTriesTheHintsThenSearches)
{
    struct Case {
        std::uint32_t hint;
        const char* name;
        std::int32_t packed;
    };
    const Case cases[] = {
        {5 | 1 << 8, "cFloatArr", 5 | 1 << 8}, // exact hint
        {2 | 1 << 8, "cFloatArr", 5 | 1 << 8}, // stale block index, right node position
        {1 | 3 << 8, "cMat", 3 | 3 << 8},      // position 3 exists only in the low node
        {63 | 40 << 8, "cInts", 4},            // stale hint: the full search
        {0, "cMissing", -1},
        {2, "cArr4", 2 | 2 << 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNameInTableChainWithHint(m_pBlock, c.hint, c.name), c.packed) << c.name;
}

TEST_F(ParameterBlockTest, SingleFloatSetterComparesBeforeStoring)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Step {
        float value;
        bool dirty;
    };
    const Step steps[] = {
        {0.0f, false},                                              // the initial inline zero
        {1.5f, true},  {1.5f, false}, {-0.0f, true}, {0.0f, false}, // -0 and +0 compare equal
        {kNaN, true},  {kNaN, true},                                // a NaN never equals itself
        {2.0f, true},
    };
    for (const Step& s : steps) {
        m_pBlock->m_nDirtyMask = 0;
        SetFloatConstant(m_pBlock, 0, s.value);
        EXPECT_EQ(Dirty(0), s.dirty) << s.value;
    }
    EXPECT_EQ(std::bit_cast<float>(Entry(0).m_anInline[0]), 2.0f);
}

TEST_F(ParameterBlockTest, VectorAndIntSettersStoreTheirComponents)
{
    SetVector3Constant(m_pBlock, 1, 1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(Dirty(1));
    EXPECT_EQ(std::bit_cast<float>(Entry(1).m_anInline[2]), 3.0f);
    m_pBlock->m_nDirtyMask = 0;
    SetVector3Constant(m_pBlock, 1, 1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(Dirty(1));
    SetVector3Constant(m_pBlock, 1, 1.0f, 2.0f, 4.0f); // only z differs
    EXPECT_TRUE(Dirty(1));

    m_pBlock->m_nDirtyMask = 0;
    SetVectorConstant(m_pBlock, 6, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(std::bit_cast<float>(Entry(6).m_anInline[3]), 4.0f);
    SetVector2Constant(m_pBlock, 6, 1.0f, 2.0f); // the first two equal: no change
    EXPECT_EQ(m_pBlock->m_nDirtyMask, std::uint64_t{1} << 6);

    m_pBlock->m_nDirtyMask = 0;
    SetIntConstant(m_pBlock, 4, 0);
    EXPECT_FALSE(Dirty(4));
    SetIntConstant(m_pBlock, 4, 7);
    EXPECT_TRUE(Dirty(4));
    EXPECT_EQ(Entry(4).m_anInline[0], 7u);

    const float value[4] = {9.0f, 8.0f, 7.0f, 6.0f};
    SetShaderParameterValue(m_pBlock, 6, kParameterTypeFloat3, value);
    EXPECT_EQ(std::bit_cast<float>(Entry(6).m_anInline[2]), 7.0f);
    EXPECT_EQ(std::bit_cast<float>(Entry(6).m_anInline[3]), 4.0f); // w untouched by a float3
    m_pBlock->m_nDirtyMask = 0;
    SetShaderParameterValue(m_pBlock, 6, kParameterTypeNone, value);
    SetShaderParameterValue(m_pBlock, 6, 9, value);
    EXPECT_EQ(m_pBlock->m_nDirtyMask, 0u);
}

TEST_F(ParameterBlockTest, SettersIgnoreIndexesOutsideTheBlock)
{
    float matrix[16] = {};
    const std::uint32_t ints[2] = {1, 2};
    const std::vector<std::uint8_t> before(reinterpret_cast<std::uint8_t*>(m_pBlock),
                                           reinterpret_cast<std::uint8_t*>(m_pBlock) +
                                               ShaderParameterBlockSize(&kHead));
    for (const std::int32_t nIndex : {-1, 7, 255, std::numeric_limits<std::int32_t>::min()}) {
        SetFloatConstant(m_pBlock, nIndex, 1.0f);
        SetVectorConstant(m_pBlock, nIndex, 1.0f, 2.0f, 3.0f, 4.0f);
        SetIntConstant(m_pBlock, nIndex, 3);
        SetMatrixConstant(m_pBlock, nIndex, matrix);
        SetFloatConstantArray(m_pBlock, nIndex, 0, 1, matrix);
        SetConstantArrayRange(m_pBlock, nIndex, 0, 2, ints);
        EXPECT_FALSE(AttachParameterDataKind4(m_pBlock, nIndex, matrix, sizeof(matrix)));
        EXPECT_FALSE(AttachParameterDataBlock(m_pBlock, nIndex, nullptr));
    }
    const std::vector<std::uint8_t> after(reinterpret_cast<std::uint8_t*>(m_pBlock),
                                          reinterpret_cast<std::uint8_t*>(m_pBlock) +
                                              ShaderParameterBlockSize(&kHead));
    EXPECT_EQ(before, after);
}

TEST_F(ParameterBlockTest, ArrayWritesWidenTheDirtyRangeAndStayInsideTheData)
{
    float data[16] = {};
    ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 5, data, sizeof(data)));
    const float three[3] = {5.0f, 6.0f, 7.0f};

    struct Step {
        std::uint32_t first, count;
        std::uint64_t range;
    };
    const Step steps[] = {
        {5, 3, R(0, 8)}, // an empty range (0, 0) still counts its first element
        {10, 2, R(0, 12)},
        {14, 3, R(0, 16)}, // clipped at the capacity of 16
        {16, 1, R(0, 16)}, // wholly outside: nothing
    };
    for (const Step& s : steps) {
        SetFloatConstantArray(m_pBlock, 5, s.first, s.count, three);
        EXPECT_EQ(Range(5), s.range) << s.first;
    }
    EXPECT_TRUE(Dirty(5));
    EXPECT_EQ(data[5], 5.0f);
    EXPECT_EQ(data[7], 7.0f);
    EXPECT_EQ(data[15], 6.0f);

    Entry(5).m_nFirstDirty = 6;
    Entry(5).m_nDirtyCount = 2;
    SetFloatConstantArray(m_pBlock, 5, 2, 1, three);
    EXPECT_EQ(Range(5), R(2, 6));

    // An array without data takes no writes.
    m_pBlock->m_nDirtyMask = 0;
    SetVectorConstantArray(m_pBlock, 2, 0, 1, data);
    EXPECT_EQ(m_pBlock->m_nDirtyMask, 0u);

    // Every element size lands at first x size.
    float wide[4 * 16] = {};
    ASSERT_TRUE(AttachParameterDataKind2(m_pBlock, 2, wide, sizeof(wide)));
    const float v[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    WriteShaderConstantArray(m_pBlock, 2, kParameterTypeFloat4, 1, v);
    SetVectorConstantArray(m_pBlock, 2, 3, 1, v);
    EXPECT_EQ(wide[3], 4.0f);
    EXPECT_EQ(wide[12], 1.0f);
    EXPECT_EQ(Range(2), R(0, 4));
}

TEST_F(ParameterBlockTest, InlineIntegerArraysMarkOnlyChanges)
{
    const std::uint32_t zeros[3] = {};
    const std::uint32_t values[2] = {4, 5};
    SetConstantArrayRange(m_pBlock, 4, 0, 3, zeros);
    EXPECT_FALSE(Dirty(4));
    EXPECT_EQ(Range(4), R(0, 0));
    SetConstantArrayRange(m_pBlock, 4, 1, 2, values);
    EXPECT_TRUE(Dirty(4));
    EXPECT_EQ(Range(4), R(0, 3));
    EXPECT_EQ(Entry(4).m_anInline[1], 4u);
    EXPECT_EQ(Entry(4).m_anInline[2], 5u);
    m_pBlock->m_nDirtyMask = 0;
    WriteShaderConstantArray(m_pBlock, 4, kParameterTypeInt, 2, zeros);
    EXPECT_TRUE(Dirty(4));
    EXPECT_EQ(Entry(4).m_anInline[1], 0u);
    EXPECT_EQ(Entry(4).m_anInline[2], 5u);
}

TEST_F(ParameterBlockTest, AttachmentSetsCapacityAndClipsTheDirtyRange)
{
    float data[12] = {};
    Entry(2).m_nFirstDirty = 2;
    Entry(2).m_nDirtyCount = 5;
    ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 2, data, 48)); // three float4
    EXPECT_EQ(Entry(2).m_nDataKind, kParameterDataExternal4);
    EXPECT_EQ(Entry(2).m_pData, data);
    EXPECT_EQ(Entry(2).m_nDataSize, 48u);
    EXPECT_EQ(Entry(2).m_nCapacity, 3u);
    EXPECT_EQ(Range(2), R(2, 1));

    Entry(2).m_nFirstDirty = 5;
    Entry(2).m_nDirtyCount = 1;
    ASSERT_TRUE(AttachParameterDataKind2(m_pBlock, 2, data, 32)); // two float4: the range lies past them
    EXPECT_EQ(Entry(2).m_nDataKind, kParameterDataExternal2);
    EXPECT_EQ(Range(2), R(2, 0));

    // Detaching restores the declared capacity and drops the dirty bit.
    m_pBlock->m_nDirtyMask = ~std::uint64_t{0};
    ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 2, nullptr, 48));
    EXPECT_EQ(Entry(2).m_nDataKind, kParameterDataNone);
    EXPECT_EQ(Entry(2).m_pData, nullptr);
    EXPECT_EQ(Entry(2).m_nCapacity, 8u);
    EXPECT_FALSE(Dirty(2));
    ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 2, data, 0));
    EXPECT_EQ(Entry(2).m_pData, nullptr);
}

TEST_F(ParameterBlockTest, InlineEntriesRefuseAttachment)
{
    float data[16] = {};
    struct Case {
        std::int32_t index;
        bool accepted;
    };
    const Case cases[] = {
        {0, false}, // single float
        {1, false}, // single float3
        {4, false}, // three integers live inline
        {3, true},  // a single matrix takes external data
        {5, true},
    };
    for (const Case& c : cases) {
        const ShaderParameterEntry before = Entry(static_cast<std::uint32_t>(c.index));
        EXPECT_EQ(AttachParameterDataKind4(m_pBlock, c.index, data, sizeof(data)), c.accepted) << c.index;
        if (!c.accepted) {
            EXPECT_EQ(Entry(static_cast<std::uint32_t>(c.index)).m_pData, before.m_pData);
            EXPECT_EQ(Entry(static_cast<std::uint32_t>(c.index)).m_nDataKind, before.m_nDataKind);
            EXPECT_FALSE(AttachParameterDataBlock(m_pBlock, c.index, nullptr)) << c.index;
        }
    }
    // The single matrix keeps its capacity of 0.
    EXPECT_EQ(Entry(3).m_pData, data);
    EXPECT_EQ(Entry(3).m_nCapacity, 0u);
}

TEST_F(ParameterBlockTest, MatrixSetterComparesAllSixteenFloats)
{
    float stored[16] = {};
    ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 3, stored, sizeof(stored)));
    float matrix[16] = {};
    SetMatrixConstant(m_pBlock, 3, matrix);
    EXPECT_FALSE(Dirty(3));
    matrix[15] = 1.0f;
    SetMatrixConstant(m_pBlock, 3, matrix);
    EXPECT_TRUE(Dirty(3));
    EXPECT_EQ(stored[15], 1.0f);
    EXPECT_EQ(Entry(3).m_nDataKind, kParameterDataExternal4);
    m_pBlock->m_nDirtyMask = 0;
    matrix[7] = std::numeric_limits<float>::quiet_NaN();
    SetMatrixConstant(m_pBlock, 3, matrix);
    m_pBlock->m_nDirtyMask = 0;
    SetMatrixConstant(m_pBlock, 3, matrix);
    EXPECT_TRUE(Dirty(3));

    // Without data the setter has nowhere to write.
    ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 3, nullptr, 0));
    m_pBlock->m_nDirtyMask = 0;
    SetMatrixConstant(m_pBlock, 3, matrix);
    EXPECT_EQ(m_pBlock->m_nDirtyMask, 0u);
}

TEST(ParameterFloats, SixteenFloatsCompareOrdered)
{
    float a[16] = {};
    float b[16] = {};
    EXPECT_TRUE(AreFloatParametersEqual(a, b));
    b[3] = -0.0f;
    EXPECT_TRUE(AreFloatParametersEqual(a, b));
    b[15] = 1e-30f;
    EXPECT_FALSE(AreFloatParametersEqual(a, b));
    b[15] = 0.0f;
    a[8] = b[8] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(AreFloatParametersEqual(a, b));
}

TEST_F(ParameterBlockTest, DataBlockAttachesTheCurrentChunk)
{
    struct alignas(16) {
        ParameterDataBlockHeader header;
        float chunks[3][16];
    } dataBlock = {{64, 0, 2, 0}, {}};
    Entry(2).m_nFirstDirty = 1;
    Entry(2).m_nDirtyCount = 7;
    ASSERT_TRUE(AttachParameterDataBlock(m_pBlock, 2, &dataBlock.header));
    EXPECT_EQ(Entry(2).m_nDataKind, kParameterDataBlock);
    EXPECT_EQ(Entry(2).m_pData, dataBlock.chunks[2]);
    EXPECT_EQ(Entry(2).m_nDataSize, static_cast<std::uint32_t>(-(16 + 2 * 64))); // back to the header
    EXPECT_EQ(Entry(2).m_nCapacity, 4u);                                         // 64-byte chunks of float4
    EXPECT_EQ(Range(2), R(1, 3));

    ASSERT_TRUE(AttachParameterDataBlock(m_pBlock, 3, &dataBlock.header)); // single matrix: capacity stays 0
    EXPECT_EQ(Entry(3).m_nCapacity, 0u);
    ASSERT_TRUE(AttachParameterDataBlock(m_pBlock, 2, nullptr));
    EXPECT_EQ(Entry(2).m_nDataKind, kParameterDataNone);
    EXPECT_EQ(Entry(2).m_nCapacity, 8u);
}

TEST_F(ParameterBlockTest, MarkAllDirtyCoversTheBoundRangeOfEntriesWithData)
{
    float data[32] = {};
    ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 2, data, 128)); // capacity 8
    ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 5, data, 16));  // capacity 4
    Entry(2).m_anBoundCount[kParameterStageVertex] = 3;
    Entry(2).m_anBoundCount[kParameterStagePixel] = 6;
    Entry(5).m_anBoundCount[kParameterStageVertex] = 10;
    Entry(5).m_nFirstDirty = 3;
    MarkAllParameterDataDirty(m_pBlock);
    // Entry 3 (matrix, no data) stays clean; the inline ones are dirty.
    EXPECT_EQ(m_pBlock->m_nDirtyMask, 0b1110111u);
    EXPECT_EQ(Range(2), R(0, 6));
    EXPECT_EQ(Range(5), R(0, 4));
    EXPECT_EQ(Range(0), R(0, 0));
}

} // namespace
