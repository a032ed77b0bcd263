// Parameter binding and upload: locations from program register tables
// and stage register maps, dirty ranges across rebinding, the register
// overlap checks, and the constant commands 56-67 compared word for word.

#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tools/datawriters/DxbcWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vexa;

constexpr std::uint8_t kAll = 0x3F;
constexpr std::uint8_t kV = 1u << kParameterStageVertex;
constexpr std::uint8_t kP = 1u << kParameterStagePixel;

const ShaderParameterDescriptor kDescriptors[] = {
    {"cColor", kV | kP, kParameterTypeFloat4, 0, 0},  // 0
    {"cScale", kAll, kParameterTypeFloat3, 0, 0},     // 1
    {"cWeights", kV | kP, kParameterTypeFloat, 8, 0}, // 2
    {"cBones", kV, kParameterTypeFloat4, 8, 0},       // 3
    {"cWorld", kV, kParameterTypeMatrix, 0, 0},       // 4
    {"cFlags", kP, kParameterTypeInt, 3, 0},          // 5
    {"cMats", kV, kParameterTypeMatrix, 4, 0},        // 6
};
const ShaderParameterNameTable kTable{nullptr, 0, 7, kDescriptors};

constexpr std::uint64_t kEveryEntry = 0x7F;

std::uint32_t F(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

std::uint32_t Loc(std::uint32_t nOffset, std::uint32_t nCount)
{
    return PackConstantLocation(1, nOffset, nCount);
}

std::uint32_t Reg(std::uint32_t nOffset)
{
    return PackConstantLocation(1, nOffset, 1);
}

// The words an upload writes into a roomy cursor.
template <typename Upload> std::vector<std::uint32_t> Recorded(Upload upload)
{
    std::vector<std::uint32_t> words(1024);
    ParameterCommandCursor cursor = ParameterCommandCursor::Over(words);
    EXPECT_TRUE(upload(&cursor));
    words.resize(static_cast<std::size_t>(cursor.m_pNext - words.data()));
    return words;
}

class ParameterBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_memory.resize(ListedShaderParameterBlockSize(&kTable) / 8 + 2);
        m_pListed = reinterpret_cast<ListedShaderParameterBlock*>(m_memory.data());
        ASSERT_TRUE(InitListedShaderParameterBlock(m_pListed, &kTable));
        m_pBlock = &m_pListed->m_block;
        for (std::uint32_t i = 0; i < std::size(m_weights); ++i) m_weights[i] = 10.0f + static_cast<float>(i);
        for (std::uint32_t i = 0; i < std::size(m_bones); ++i) m_bones[i] = 100.0f + static_cast<float>(i);
        for (std::uint32_t i = 0; i < std::size(m_mats); ++i) m_mats[i] = 1000.0f + static_cast<float>(i);
        for (std::uint32_t i = 0; i < std::size(m_world); ++i) m_world[i] = static_cast<float>(i);
        ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 2, m_weights, sizeof(m_weights)));
        ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 3, m_bones, sizeof(m_bones)));
        ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 4, m_world, sizeof(m_world)));
        ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 6, m_mats, sizeof(m_mats)));
    }

    // A program table of one stage from name -> location.
    static ProgramRegisterTable Table(std::uint64_t nIdentity, const ShaderParameterBlock& block,
                                      std::uint32_t nStage,
                                      const std::map<std::string, std::uint32_t>& locations)
    {
        ProgramRegisterTable table;
        table.m_nIdentity = nIdentity;
        table.m_nCapacity = 64;
        EXPECT_TRUE(AppendProgramRegisterRecords(&table, block, nStage, [&](std::string_view name) {
            const auto it = locations.find(std::string(name));
            return it == locations.end() ? 0u : it->second;
        }));
        return table;
    }

    void Clean()
    {
        m_pBlock->m_nDirtyMask = 0;
        ClearParameterDirtyRanges(m_pBlock, kEveryEntry);
    }

    std::vector<std::uint32_t> Flush(std::uint64_t nMask)
    {
        return Recorded(
            [&](ParameterCommandCursor* pCursor) { return FlushParameterBlock(m_pBlock, pCursor, nMask); });
    }

    std::uint64_t Range(std::uint32_t i) const
    {
        return std::uint64_t{m_pBlock->Entry(i).m_nFirstDirty} << 16 | m_pBlock->Entry(i).m_nDirtyCount;
    }

    std::vector<std::uint64_t> m_memory;
    ListedShaderParameterBlock* m_pListed = nullptr;
    ShaderParameterBlock* m_pBlock = nullptr;
    float m_weights[8] = {};
    float m_bones[32] = {};
    float m_world[16] = {};
    float m_mats[64] = {};
};

constexpr std::uint64_t R(std::uint32_t nFirst, std::uint32_t nCount)
{
    return std::uint64_t{nFirst} << 16 | nCount;
}

const std::map<std::string, std::uint32_t> kVertexLocations = {
    {"cColor", Loc(0, 1)},   {"cScale", Loc(16, 1)},  {"cWeights", Loc(32, 8)},
    {"cBones", Loc(160, 8)}, {"cWorld", Loc(288, 1)}, {"cMats", Loc(352, 4)},
};

TEST_F(ParameterBindingTest, RegisterTableRecordsFollowTheStageParameters)
{
    ProgramRegisterTable table =
        Table(7, *m_pBlock, kParameterStagePixel,
              {{"cColor", Loc(0, 1)}, {"cWeights", Loc(32, 8)}, {"cFlags", Loc(160, 3)}});
    ASSERT_EQ(table.RecordCount(), 4u); // cColor, cScale, cWeights, cFlags
    struct Case {
        std::uint32_t array, reg, count;
    };
    const Case cases[] = {
        {Loc(0, 1), Reg(0), 1}, {0, 0, 0}, {Loc(32, 8), Reg(32), 8}, {Loc(160, 3), Reg(160), 3}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.m_records[i].m_nArrayLocation, cases[i].array) << i;
        EXPECT_EQ(table.m_records[i].m_nRegisterLocation, cases[i].reg) << i;
        EXPECT_EQ(table.m_records[i].m_nElementCount, cases[i].count) << i;
    }
    // A second block's records follow; one that does not fit changes nothing.
    table.m_nCapacity = 7;
    EXPECT_FALSE(AppendProgramRegisterRecords(&table, *m_pBlock, kParameterStagePixel,
                                              [](std::string_view) { return 0u; }));
    EXPECT_EQ(table.RecordCount(), 4u);
    table.m_nCapacity = 8;
    EXPECT_TRUE(AppendProgramRegisterRecords(&table, *m_pBlock, kParameterStagePixel,
                                             [](std::string_view) { return Loc(16, 2); }));
    EXPECT_EQ(table.RecordCount(), 8u);
}

TEST_F(ParameterBindingTest, FirstBindMarksDataDirtyAndRebindKeepsCleanEntriesClean)
{
    const ProgramRegisterTable table = Table(0x1234, *m_pBlock, kParameterStageVertex, kVertexLocations);
    BindVertexParameterLocations(m_pBlock, &table, 0, false);
    EXPECT_EQ(m_pBlock->m_anBoundProgramTables[kParameterStageVertex], 0x1234u);
    EXPECT_EQ(m_pBlock->m_nActiveMask, 0b1011111u);
    EXPECT_EQ(m_pBlock->m_nDirtyMask, 0b1011111u); // cFlags (pixel only) untouched

    struct Case {
        std::uint32_t index;
        std::uint32_t array, reg;
        std::uint16_t bound;
        std::uint64_t range;
    };
    const Case cases[] = {
        {0, Loc(0, 1), Reg(0), 0, R(0, 0)},
        {2, Loc(32, 8), Reg(32), 8, R(0, 8)},
        {3, Loc(160, 8), Reg(160), 8, R(0, 8)},
        {4, Loc(288, 1), Reg(288), 0, R(0, 0)}, // a single matrix uses no element count
        {6, Loc(352, 4), Reg(352), 4, R(0, 4)},
    };
    for (const Case& c : cases) {
        const ShaderParameterEntry& e = m_pBlock->Entry(c.index);
        EXPECT_EQ(e.m_anArrayLocation[kParameterStageVertex], c.array) << c.index;
        EXPECT_EQ(e.m_anRegisterLocation[kParameterStageVertex], c.reg) << c.index;
        EXPECT_EQ(e.m_anBoundCount[kParameterStageVertex], c.bound) << c.index;
        EXPECT_EQ(Range(c.index), c.range) << c.index;
    }

    Clean();
    BindVertexParameterLocations(m_pBlock, &table, 0, false);
    EXPECT_EQ(m_pBlock->m_nDirtyMask, 0u);
    EXPECT_EQ(Range(3), R(0, 0));

    BindVertexParameterLocations(m_pBlock, &table, 0, true);
    EXPECT_EQ(m_pBlock->m_nDirtyMask, 0b1011111u);
    EXPECT_EQ(Range(2), R(0, 8));
    EXPECT_EQ(Range(6), R(0, 4));
    std::vector<std::uint32_t> expected = {62 | 4 << 16, Loc(32, 8), 8u << 16};
    for (const float f : m_weights) expected.push_back(F(f));
    EXPECT_EQ(Flush(0b100), expected);
}

TEST_F(ParameterBindingTest, ProgramUsingMoreElementsDirtiesOnlyTheNewOnes)
{
    struct Case {
        std::uint32_t capacityBytes;
        std::uint32_t pendingFirst, pendingCount;
        std::uint64_t range;
    };
    const Case cases[] = {
        {32, 0, 0, R(4, 2)}, // elements 4 and 5
        {20, 0, 0, R(4, 1)}, // clipped by a capacity of 5
        {32, 1, 1, R(1, 5)}, // joined to the pending range
        {16, 0, 0, R(4, 0)}, // nothing new fits: stays clean
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 2, m_weights, c.capacityBytes));
        const ProgramRegisterTable four =
            Table(1, *m_pBlock, kParameterStageVertex, {{"cWeights", Loc(32, 4)}});
        const ProgramRegisterTable six =
            Table(2, *m_pBlock, kParameterStageVertex, {{"cWeights", Loc(32, 6)}});
        BindVertexParameterLocations(m_pBlock, &four, 0, true);
        Clean();
        m_pBlock->Entry(2).m_nFirstDirty = static_cast<std::uint16_t>(c.pendingFirst);
        m_pBlock->Entry(2).m_nDirtyCount = static_cast<std::uint16_t>(c.pendingCount);
        BindVertexParameterLocations(m_pBlock, &six, 0, false);
        EXPECT_EQ(Range(2), c.range) << c.capacityBytes;
        EXPECT_EQ(m_pBlock->m_nDirtyMask != 0, (c.range & 0xFFFF) != 0) << c.capacityBytes;
        EXPECT_EQ(m_pBlock->Entry(2).m_anBoundCount[kParameterStageVertex], 6u);
    }
}

TEST_F(ParameterBindingTest, UnboundStagesLoseTheirLocations)
{
    const ProgramRegisterTable vertex = Table(1, *m_pBlock, kParameterStageVertex, kVertexLocations);
    const ProgramRegisterTable pixel = Table(2, *m_pBlock, kParameterStagePixel, {{"cColor", Loc(0, 1)}});
    const ProgramRegisterTable hull = Table(3, *m_pBlock, kParameterStageHull, {{"cScale", Loc(0, 1)}});
    BindVertexParameterLocations(m_pBlock, &vertex, 0, false);
    BindPixelParameterLocations(m_pBlock, &pixel, 0, false);
    BindHullParameterLocations(m_pBlock, &hull, 0, false);
    EXPECT_EQ(m_pBlock->Entry(1).m_nStageFlags, ParameterStageFlag(kParameterStageHull));

    // A vertex program without cColor or cScale: cColor stays active through
    // the pixel stage, cScale through its hull flag.
    const ProgramRegisterTable other = Table(4, *m_pBlock, kParameterStageVertex, {{"cBones", Loc(0, 8)}});
    BindVertexParameterLocations(m_pBlock, &other, 0, false);
    EXPECT_EQ(m_pBlock->Entry(0).m_anRegisterLocation[kParameterStageVertex], 0u);
    EXPECT_EQ(m_pBlock->Entry(2).m_anBoundCount[kParameterStageVertex], 0u);
    EXPECT_EQ(m_pBlock->m_nActiveMask, 0b0001011u);

    BindHullParameterLocations(m_pBlock, nullptr, 0, false);
    EXPECT_EQ(m_pBlock->Entry(1).m_nStageFlags, 0u);
    EXPECT_EQ(m_pBlock->m_anBoundProgramTables[kParameterStageHull], 0u);
    EXPECT_EQ(m_pBlock->m_nActiveMask, 0b0001001u);

    // A table without records past the base unbinds the stage too.
    BindVertexParameterLocations(m_pBlock, &other, 6, false);
    EXPECT_EQ(m_pBlock->m_nActiveMask, 0b0000001u);
    EXPECT_EQ(m_pBlock->m_anBoundProgramTables[kParameterStageVertex], 4u);
}

TEST_F(ParameterBindingTest, EachStageSendsItsOwnCommandNumbers)
{
    // cScale bound in every stage, each at its own offset.
    const ProgramRegisterTable tables[kParameterStageCount] = {
        Table(1, *m_pBlock, 0, {{"cScale", Loc(0, 1)}}),  Table(2, *m_pBlock, 1, {{"cScale", Loc(16, 1)}}),
        Table(3, *m_pBlock, 2, {{"cScale", Loc(32, 1)}}), Table(4, *m_pBlock, 3, {{"cScale", Loc(48, 1)}}),
        Table(5, *m_pBlock, 4, {{"cScale", Loc(64, 1)}}), Table(6, *m_pBlock, 5, {{"cScale", Loc(80, 1)}}),
    };
    for (std::uint32_t s = 0; s < kParameterStageCount; ++s)
        BindParameterLocations(m_pBlock, s, &tables[s], 0, false);
    SetVector3Constant(m_pBlock, 1, 1.0f, 2.0f, 3.0f);

    // A float3 in the array form is three words.
    const std::uint32_t x = F(1.0f), y = F(2.0f), z = F(3.0f);
    const std::vector<std::uint32_t> expected = {
        56 | 3 << 16, Loc(0, 1),  x, y, z, // vertex
        57 | 3 << 16, Loc(16, 1), x, y, z, // pixel
        59 | 3 << 16, Loc(32, 1), x, y, z, // hull
        60 | 3 << 16, Loc(48, 1), x, y, z, // domain
        58 | 3 << 16, Loc(64, 1), x, y, z, // geometry
        61 | 3 << 16, Loc(80, 1), x, y, z, // compute
    };
    EXPECT_EQ(Flush(0b10), expected);
    EXPECT_EQ(Range(1), R(0, 0));
}

TEST_F(ParameterBindingTest, RegisterFormSendsWholeRegisters)
{
    // Stage register map: vertex records 0-6, pixel records 7-10, hull 11.
    const StageRegisterMapRecord records[] = {
        {0, 0, 0},        {Reg(0), 1, 0},   {Reg(16), 1, 0},  {Reg(32), 8, 0},
        {Reg(160), 8, 0}, {Reg(288), 1, 0}, {Reg(352), 4, 0},                   // vertex, from start index 1
        {Reg(0), 1, 0},   {0, 0, 0},        {Reg(16), 8, 0},  {Reg(144), 3, 0}, // pixel
        {Reg(48), 1, 0},                                                        // hull
    };
    StageRegisterMap map;
    map.m_anCounts[kParameterStageVertex] = 7;
    map.m_anCounts[kParameterStagePixel] = 4;
    map.m_anCounts[kParameterStageHull] = 1;
    map.m_anCounts[kParameterStageDomain] = kStageRegisterMapSkip;
    map.m_records = records;
    const std::uint32_t starts[kParameterStageCount] = {1, 0, 0, 0, 0, 0};
    const bool force[kParameterStageCount] = {};
    BindRegisterMap(m_pBlock, map, starts, force);

    const ShaderParameterEntry& scale = m_pBlock->Entry(1);
    EXPECT_EQ(scale.m_anRegisterLocation[kParameterStageVertex], Reg(16));
    EXPECT_EQ(scale.m_anRegisterLocation[kParameterStagePixel], 0u);
    EXPECT_EQ(scale.m_anRegisterLocation[kParameterStageHull], Reg(48));
    EXPECT_EQ(scale.m_anRegisterLocation[kParameterStageDomain], 0u); // skipped stage
    // A zero record binds nothing; geometry and compute read past their
    // (empty) groups and stay unbound.
    EXPECT_EQ(scale.m_nStageFlags, ParameterStageFlag(kParameterStageHull));
    EXPECT_EQ(m_pBlock->Entry(5).m_anRegisterLocation[kParameterStagePixel], Reg(144));
    EXPECT_EQ(m_pBlock->Entry(5).m_anBoundCount[kParameterStagePixel], 3u);
    EXPECT_EQ(m_pBlock->m_nActiveMask, 0x7Fu);

    // A float3 single value: four words ending in 0, in vertex and hull.
    SetVector3Constant(m_pBlock, 1, 1.0f, 2.0f, 3.0f);
    const std::vector<std::uint32_t> scaleWords = {
        56 | 4 << 16, Reg(16), F(1.0f), F(2.0f), F(3.0f), 0,
        59 | 4 << 16, Reg(48), F(1.0f), F(2.0f), F(3.0f), 0,
    };
    EXPECT_EQ(Flush(0b10), scaleWords);

    // A float array with bound count 8 and dirty range (2, 3): one register
    // per element, the float repeated, at the registers of elements 2-4.
    // The pixel stage has it at Reg(16) with 8 elements as well.
    Clean();
    const float three[3] = {-1.0f, -2.0f, -3.0f};
    SetFloatConstantArray(m_pBlock, 2, 2, 3, three);
    EXPECT_EQ(Range(2), R(0, 5)); // an empty range still counts from element 0
    m_pBlock->Entry(2).m_nFirstDirty = 2;
    m_pBlock->Entry(2).m_nDirtyCount = 3;
    std::vector<std::uint32_t> weightWords;
    for (const std::uint32_t nBase : {Reg(32), Reg(16)}) {
        for (std::uint32_t j = 2; j <= 4; ++j) {
            const std::uint32_t v = F(three[j - 2]);
            weightWords.insert(weightWords.end(),
                               {(nBase == Reg(32) ? 56u : 57u) | 4 << 16, nBase + 16 * j, v, v, v, v});
        }
    }
    EXPECT_EQ(Flush(0b100), weightWords);
    EXPECT_EQ(Range(2), R(0, 0));

    // Force flags re-dirty every stage's data from element 0.
    Clean();
    const bool forceAll[kParameterStageCount] = {true, true, true, true, true, true};
    BindRegisterMap(m_pBlock, map, starts, forceAll);
    EXPECT_EQ(Range(2), R(0, 8));
    EXPECT_EQ(Range(6), R(0, 4));
    Clean();
    BindRegisterMap(m_pBlock, map, starts, force);
    EXPECT_EQ(m_pBlock->m_nDirtyMask, 0u);
}

TEST_F(ParameterBindingTest, ArrayCommandsCarryTheirElementsWordForWord)
{
    const ProgramRegisterTable vertex =
        Table(1, *m_pBlock, kParameterStageVertex,
              {{"cBones", Loc(160, 6)}, {"cWorld", Loc(288, 1)}, {"cMats", Loc(352, 4)}});
    const ProgramRegisterTable pixel = Table(2, *m_pBlock, kParameterStagePixel, {{"cFlags", Loc(160, 3)}});
    BindVertexParameterLocations(m_pBlock, &vertex, 0, false);
    BindPixelParameterLocations(m_pBlock, &pixel, 0, false);
    const std::uint32_t flags[3] = {7, 8, 9};
    SetConstantArrayRange(m_pBlock, 5, 0, 3, flags);
    Clean();

    // cBones bound 6 with dirty (0, 3): the array form sends elements 0-2.
    SetVectorConstantArray(m_pBlock, 3, 0, 3, m_bones);
    std::vector<std::uint32_t> expected = {62 | 16 << 16, Loc(160, 6), 3u << 16};
    for (std::uint32_t i = 0; i < 12; ++i) expected.push_back(F(m_bones[i]));
    EXPECT_EQ(Flush(0b1000), expected);

    // A single matrix: 16 words from its data.
    SetMatrixConstant(m_pBlock, 4, m_world); // unchanged: nothing to mark
    expected = {56 | 16 << 16, Loc(288, 1)};
    for (const float f : m_world) expected.push_back(F(f));
    EXPECT_EQ(Flush(0b10000), expected);

    // Inline integers: the array command reads the inline area.
    m_pBlock->Entry(5).m_nDirtyCount = 2;
    EXPECT_EQ(Flush(0b100000), (std::vector<std::uint32_t>{63 | 4 << 16, Loc(160, 3), 2u << 16, 7, 8}));

    // A matrix array bound 4 with dirty (1, 1): elements 0-1 from the start.
    m_pBlock->Entry(6).m_nFirstDirty = 1;
    m_pBlock->Entry(6).m_nDirtyCount = 1;
    expected = {62 | 64 << 16, Loc(352, 4), 2u << 16};
    for (std::uint32_t i = 0; i < 32; ++i) expected.push_back(F(m_mats[i]));
    EXPECT_EQ(Flush(0b1000000), expected);
}

TEST_F(ParameterBindingTest, RegisterFormArraysStartAtTheFirstDirtyElement)
{
    const StageRegisterMapRecord records[] = {
        {Reg(0), 1, 0},   {Reg(16), 1, 0}, {Reg(32), 8, 0}, {Reg(160), 8, 0}, {Reg(288), 1, 0},
        {Reg(352), 4, 0}, {Reg(0), 1, 0},  {Reg(16), 1, 0}, {Reg(32), 8, 0},  {Reg(160), 3, 0},
    };
    StageRegisterMap map;
    map.m_anCounts[kParameterStageVertex] = 6;
    map.m_anCounts[kParameterStagePixel] = 4;
    map.m_records = records;
    const std::uint32_t starts[kParameterStageCount] = {};
    const bool force[kParameterStageCount] = {};
    BindRegisterMap(m_pBlock, map, starts, force);
    Clean();

    struct Case {
        std::uint32_t index, first, count;
        std::vector<std::uint32_t> head;
        std::uint32_t firstWord, words;
        const float* data;
    };
    const Case cases[] = {
        // float4 array: one command at R + 16f.
        {3, 2, 2, {62 | 16 << 16, Reg(160) + 32, 2u << 16}, 8, 8, m_bones},
        // matrix array: at R + 64f.
        {6, 1, 3, {62 | 64 << 16, Reg(352) + 64, 3u << 16}, 16, 48, m_mats},
        // past the bound count: clipped to the 4 elements in use.
        {6, 3, 5, {62 | 64 << 16, Reg(352) + 192, 1u << 16}, 48, 16, m_mats},
    };
    for (const Case& c : cases) {
        m_pBlock->Entry(c.index).m_nFirstDirty = static_cast<std::uint16_t>(c.first);
        m_pBlock->Entry(c.index).m_nDirtyCount = static_cast<std::uint16_t>(c.count);
        std::vector<std::uint32_t> expected = c.head;
        for (std::uint32_t i = 0; i < c.words; ++i) expected.push_back(F(c.data[c.firstWord + i]));
        EXPECT_EQ(Flush(std::uint64_t{1} << c.index), expected) << c.index << " " << c.first;
    }

    // Inline integers in the register form: one array command from element f.
    const std::uint32_t flags[3] = {7, 8, 9};
    SetConstantArrayRange(m_pBlock, 5, 0, 3, flags);
    m_pBlock->Entry(5).m_nFirstDirty = 1;
    EXPECT_EQ(Flush(0b100000), (std::vector<std::uint32_t>{63 | 4 << 16, Reg(160) + 16, 2u << 16, 8, 9}));

    // A dirty range that starts past the bound count sends nothing.
    m_pBlock->Entry(6).m_nFirstDirty = 5;
    m_pBlock->Entry(6).m_nDirtyCount = 1;
    EXPECT_TRUE(Flush(0b1000000).empty());
}

TEST_F(ParameterBindingTest, StageWithoutArrayLocationIsNeverSentInArrayForm)
{
    const ProgramRegisterTable vertex = Table(1, *m_pBlock, kParameterStageVertex, {{"cScale", Loc(16, 1)}});
    BindVertexParameterLocations(m_pBlock, &vertex, 0, false);
    SetVectorConstant(m_pBlock, 0, 1.0f, 1.0f, 1.0f, 1.0f);
    SetVector3Constant(m_pBlock, 1, 4.0f, 5.0f, 6.0f);
    // cColor is dirty but has no vertex location; cWeights is dirty with
    // data but no location either.
    EXPECT_EQ(
        Recorded([&](ParameterCommandCursor* p) { return FlushVertexParameters(m_pBlock, p, kEveryEntry); }),
        (std::vector<std::uint32_t>{56 | 3 << 16, Loc(16, 1), F(4.0f), F(5.0f), F(6.0f)}));
    EXPECT_EQ(Range(2), R(0, 0));

    // The pixel stage has nothing bound at all.
    EXPECT_TRUE(Recorded([&](ParameterCommandCursor* p) {
                    return FlushPixelParameters(m_pBlock, p, kEveryEntry);
                }).empty());
}

TEST_F(ParameterBindingTest, FullCursorKeepsTheUnsentDirtyRanges)
{
    const ProgramRegisterTable vertex = Table(1, *m_pBlock, kParameterStageVertex, kVertexLocations);
    BindVertexParameterLocations(m_pBlock, &vertex, 0, false);
    // cColor (6 words) fits, cScale (5 words) does not.
    std::vector<std::uint32_t> words(8, 0xDEADBEEF);
    ParameterCommandCursor cursor = ParameterCommandCursor::Over(words);
    EXPECT_FALSE(FlushParameterBlock(m_pBlock, &cursor, kEveryEntry));
    EXPECT_TRUE(cursor.m_bOverflowed);
    EXPECT_EQ(cursor.m_pNext, words.data() + 6);
    EXPECT_EQ(words[6], 0xDEADBEEF);
    EXPECT_EQ(Range(2), R(0, 8)); // not reached: still to send

    std::vector<std::uint32_t> more(1024);
    cursor = ParameterCommandCursor::Over(more);
    EXPECT_TRUE(FlushParameterBlock(m_pBlock, &cursor, kEveryEntry & ~std::uint64_t{1}));
    EXPECT_EQ(Range(2), R(0, 0));
    EXPECT_EQ(more[0], 56u | 3 << 16); // cScale comes first this time
}

TEST_F(ParameterBindingTest, OverlapCheckReturnsTheLaterParameter)
{
    // marked: bit r set when register r stays marked in the bitset.
    struct Case {
        const char* what;
        std::map<std::string, std::uint32_t> locations;
        std::int32_t result;
        std::uint32_t marked;
    };
    const Case cases[] = {
        {"apart", {{"cColor", Loc(0, 1)}, {"cScale", Loc(16, 1)}, {"cWeights", Loc(32, 8)}}, -1, 0x3FF},
        {"array over an earlier single", {{"cColor", Loc(0, 1)}, {"cWeights", Loc(0, 4)}}, 2, 0x1},
        {"array over two earlier singles",
         {{"cColor", Loc(48, 1)}, {"cScale", Loc(16, 1)}, {"cWeights", Loc(32, 8)}},
         2,
         0xA},
        {"matrix takes four registers", {{"cWorld", Loc(0, 1)}, {"cMats", Loc(48, 2)}}, 6, 0xF},
        {"matrix array after a matrix", {{"cWorld", Loc(0, 1)}, {"cMats", Loc(64, 4)}}, -1, 0xFFFFF},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(InitShaderParameterBlock(m_pBlock, &kTable));
        ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 2, m_weights, sizeof(m_weights)));
        ASSERT_TRUE(AttachParameterDataKind4(m_pBlock, 6, m_mats, sizeof(m_mats)));
        const ProgramRegisterTable table = Table(1, *m_pBlock, kParameterStageVertex, c.locations);
        RegisterBitSet bits;
        EXPECT_EQ(CheckVertexRegisterOverlap(m_pBlock, table, 0, &bits), c.result) << c.what;
        for (std::uint32_t r = 0; r < 24; ++r) {
            EXPECT_EQ(TestBitRange(bits, r * 16, 1), ((c.marked >> r) & 1) != 0)
                << c.what << " register " << r;
        }
    }

    // A parameter found without a register location conflicts at once.
    ASSERT_TRUE(InitShaderParameterBlock(m_pBlock, &kTable));
    ProgramRegisterTable table = Table(1, *m_pBlock, kParameterStagePixel, {{"cScale", Loc(0, 1)}});
    table.m_records[1].m_nRegisterLocation = 0;
    RegisterBitSet bits;
    EXPECT_EQ(CheckPixelRegisterOverlap(m_pBlock, table, 0, &bits), 1);
}

TEST_F(ParameterBindingTest, OverlapCheckGrowsABoundEntryIntoFreeRegistersOnly)
{
    const ProgramRegisterTable four =
        Table(1, *m_pBlock, kParameterStageVertex, {{"cWeights", Loc(32, 4)}, {"cBones", Loc(112, 2)}});
    RegisterBitSet bits;
    ASSERT_EQ(CheckVertexRegisterOverlap(m_pBlock, four, 0, &bits), -1);
    EXPECT_EQ(m_pBlock->Entry(2).m_anBoundCount[kParameterStageVertex], 4u);

    // Growing cWeights to 6 reaches register 7, where cBones starts.
    const ProgramRegisterTable six =
        Table(2, *m_pBlock, kParameterStageVertex, {{"cWeights", Loc(32, 6)}, {"cBones", Loc(112, 2)}});
    RegisterBitSet fresh;
    EXPECT_EQ(CheckVertexRegisterOverlap(m_pBlock, six, 0, &fresh), 2);

    // Growing to 5 stays clear of it; a moved location conflicts.
    const ProgramRegisterTable five =
        Table(3, *m_pBlock, kParameterStageVertex, {{"cWeights", Loc(32, 5)}, {"cBones", Loc(112, 2)}});
    RegisterBitSet again;
    EXPECT_EQ(CheckVertexRegisterOverlap(m_pBlock, five, 0, &again), -1);
    EXPECT_EQ(m_pBlock->Entry(2).m_anBoundCount[kParameterStageVertex], 5u);
    const ProgramRegisterTable moved = Table(4, *m_pBlock, kParameterStageVertex, {{"cWeights", Loc(48, 5)}});
    RegisterBitSet last;
    EXPECT_EQ(CheckVertexRegisterOverlap(m_pBlock, moved, 0, &last), 2);
}

TEST_F(ParameterBindingTest, ListedBlocksWalkOnlyTheirList)
{
    SetListedParameterMask(m_pListed,
                           0b0101010u | std::uint64_t{1} << 40); // entries 1, 3, 5 (40 is past the block)
    EXPECT_EQ(m_pListed->m_nListedMask, 0b0101010u);
    ASSERT_EQ(m_pListed->m_nListedCount, 3u);
    EXPECT_EQ(m_pListed->m_anListed[0], 1u);
    EXPECT_EQ(m_pListed->m_anListed[2], 5u);
    EXPECT_EQ(m_pBlock->Entry(1).m_anCompactIndex[kParameterStageVertex], 0);
    EXPECT_EQ(m_pBlock->Entry(3).m_anCompactIndex[kParameterStageVertex], 1);
    EXPECT_EQ(m_pBlock->Entry(5).m_anCompactIndex[kParameterStagePixel], 1);
    EXPECT_EQ(m_pBlock->m_anStageParameterCounts[kParameterStageVertex], 2u);
    EXPECT_EQ(m_pBlock->m_anStageParameterCounts[kParameterStagePixel], 2u);
    EXPECT_EQ(m_pBlock->m_anStageParameterCounts[kParameterStageHull], 1u);

    // Records in list order: cScale, cBones.
    ProgramRegisterTable table;
    table.m_nIdentity = 9;
    table.m_records = {{Loc(0, 1), Reg(0), 1}, {Loc(16, 2), Reg(16), 2}};
    BindVertexParameterLocationsListed(m_pListed, &table, 0, false);
    EXPECT_EQ(m_pBlock->Entry(3).m_anArrayLocation[kParameterStageVertex], Loc(16, 2));
    EXPECT_EQ(m_pBlock->Entry(0).m_anArrayLocation[kParameterStageVertex], 0u);
    EXPECT_EQ(m_pBlock->m_nActiveMask, 0b0001010u);

    // The upload walks the list; cColor, dirty but unlisted, is not sent.
    SetVectorConstant(m_pBlock, 0, 1.0f, 2.0f, 3.0f, 4.0f);
    SetVector3Constant(m_pBlock, 1, 1.0f, 2.0f, 3.0f);
    const std::vector<std::uint32_t> words = Recorded(
        [&](ParameterCommandCursor* p) { return FlushParameterBlockListed(m_pListed, p, kEveryEntry); });
    std::vector<std::uint32_t> expected = {56 | 3 << 16, Loc(0, 1),     F(1.0f),    F(2.0f),
                                           F(3.0f),      62 | 16 << 16, Loc(16, 2), 2u << 16};
    for (std::uint32_t i = 0; i < 8; ++i) expected.push_back(F(m_bones[i]));
    EXPECT_EQ(words, expected);

    // Entries newly listed lose their old register locations.
    m_pBlock->Entry(0).m_anRegisterLocation[kParameterStagePixel] = Reg(64);
    m_pBlock->Entry(1).m_anRegisterLocation[kParameterStagePixel] = Reg(80);
    SetListedParameterMask(m_pListed, 0b0000011u);
    EXPECT_EQ(m_pBlock->Entry(0).m_anRegisterLocation[kParameterStagePixel], 0u);
    EXPECT_EQ(m_pBlock->Entry(1).m_anRegisterLocation[kParameterStagePixel], Reg(80));

    ClearParameterDirtyRangesListed(m_pListed, kEveryEntry);
}

TEST_F(ParameterBindingTest, ListedOverlapChecksSeeOnlyListedEntries)
{
    SetListedParameterMask(m_pListed, 0b101); // cColor, cWeights
    // cScale is not listed: its registers are no obstacle.
    m_pBlock->Entry(1).m_anRegisterLocation[kParameterStageVertex] = Reg(32);
    ProgramRegisterTable table;
    table.m_nIdentity = 1;
    table.m_records = {{Loc(0, 1), Reg(0), 1}, {Loc(32, 8), Reg(32), 8}};
    RegisterBitSet bits;
    EXPECT_EQ(CheckVertexRegisterOverlapListed(m_pListed, table, 0, &bits), -1);
    EXPECT_TRUE(TestBitRange(bits, 9 * 16, 1));
    EXPECT_EQ(m_pBlock->Entry(2).m_anBoundCount[kParameterStageVertex], 8u);

    // In the pixel stage the array reaches over the colour listed before it.
    table.m_records = {{Loc(16, 1), Reg(16), 1}, {Loc(0, 4), Reg(0), 4}};
    RegisterBitSet pixel;
    EXPECT_EQ(CheckPixelRegisterOverlapListed(m_pListed, table, 0, &pixel), 2);
    EXPECT_TRUE(TestBitRange(pixel, 16, 1));
    EXPECT_FALSE(TestBitRange(pixel, 0, 1));
}

TEST(RegisterBitSet, RangesSpillAcrossWordsAndStopAtTheEnd)
{
    RegisterBitSet bits;
    SetBitRange(&bits, 62 * 16, 4); // registers 62-65
    EXPECT_EQ(bits.m_anWords[0], std::uint64_t{3} << 62);
    EXPECT_EQ(bits.m_anWords[1], 3u);
    struct Case {
        std::uint32_t location, count;
        bool set;
    };
    const Case cases[] = {
        {0, 62, false},
        {61 * 16, 2, true},
        {66 * 16, 10, false},
        {65 * 16, 1, true},
        {PackConstantLocation(3, 64 * 16, 9), 1, true}, // only the offset bits count
        {4095 * 16, 1, false},
        {4095 * 16, 2, true}, // past the set
    };
    for (const Case& c : cases) EXPECT_EQ(TestBitRange(bits, c.location, c.count), c.set) << c.location;
    SetBitRange(&bits, 4095 * 16, 4); // the part past the end is dropped
    EXPECT_EQ(bits.m_anWords[63], std::uint64_t{1} << 63);
}

// The upload through a device: into a cursor attached to it, else into its
// open segment; nothing without a device or before its segments exist.
class DeviceParameterUploadTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        MakeBlock();
    }
    // A fresh block whose cScale is bound to the vertex stage (and dirty).
    void MakeBlock()
    {
        m_memory.assign(ListedShaderParameterBlockSize(&kTable) / 8 + 2, 0);
        m_pListed = reinterpret_cast<ListedShaderParameterBlock*>(m_memory.data());
        ASSERT_TRUE(InitListedShaderParameterBlock(m_pListed, &kTable));
        m_pBlock = &m_pListed->m_block;
        ProgramRegisterTable vertex;
        vertex.m_nIdentity = 1;
        vertex.m_nCapacity = 64;
        ASSERT_TRUE(AppendProgramRegisterRecords(&vertex, *m_pBlock, kParameterStageVertex, [](std::string_view name) {
            return name == "cScale" ? Loc(16, 1) : 0u;
        }));
        BindVertexParameterLocations(m_pBlock, &vertex, 0, false);
    }
    std::vector<std::uint64_t> m_memory;
    ListedShaderParameterBlock* m_pListed = nullptr;
    ShaderParameterBlock* m_pBlock = nullptr;
};

TEST_F(DeviceParameterUploadTest, TheUploadGoesToTheDeviceCursor)
{
    EXPECT_FALSE(FlushParameterBlock(m_pBlock, static_cast<CGraphicsDevice*>(nullptr), kEveryEntry));
    EXPECT_EQ(GetDeviceCommandCursor(nullptr), nullptr);
    CGraphicsDevice* const pDevice = Create();
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(GetDeviceCommandCursor(pDevice), nullptr); // no segments before initialisation
    EXPECT_FALSE(FlushParameterBlock(m_pBlock, pDevice, 0b10));

    std::vector<std::uint32_t> words(16);
    ParameterCommandCursor cursor = ParameterCommandCursor::Over(words);
    AttachDeviceCommandCursor(pDevice, &cursor);
    EXPECT_TRUE(FlushParameterBlock(m_pBlock, pDevice, 0b10));
    EXPECT_EQ(cursor.m_pNext, words.data() + 5);
    EXPECT_TRUE(FlushParameterBlockListed(m_pListed, pDevice, 0b10)); // nothing listed
    AttachDeviceCommandCursor(pDevice, nullptr);

    m_mode.m_nWidth = m_mode.m_nRequestedWidth = 320;
    m_mode.m_nHeight = m_mode.m_nRequestedHeight = 180;
    ASSERT_TRUE(InitializeGraphicsDevice(pDevice, &m_mode, nullptr));
    ParameterCommandCursor* const pOpen = GetDeviceCommandCursor(pDevice);
    ASSERT_EQ(pOpen, pDevice->GetSegments()->GetCursor());
    std::uint32_t* const pBefore = pOpen->m_pNext;
    MakeBlock();
    EXPECT_TRUE(FlushParameterBlock(m_pBlock, pDevice, 0b10));
    EXPECT_EQ(pOpen->m_pNext, pBefore + 5);
    EXPECT_EQ(std::vector<std::uint32_t>(pBefore, pBefore + 2), std::vector<std::uint32_t>(words.begin(), words.begin() + 2));
    pDevice->GetSegments()->EndFrame();
}

// The registers of a real pixel program: its cbuffer at slot 2 holds the
// colour and a float4[3]; a name the program lacks gets no record location.
class ParameterProgramTest : public gfxtest::DeviceTest {};

TEST_F(ParameterProgramTest, ProgramRecordsComeFromItsNamedConstants)
{
    using namespace testsupport;
    using namespace datawriters;
    CGraphicsDevice* pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    CDxbcWriter w(host::gpu::ShaderStage::Pixel, 5, 0);
    w.Input({"SV_Position", 0, 1, 3, 0, 0xF, 0}).Output({"SV_Target", 0, 64, 3, 0, 0xF, 0});
    w.Program().DclOutput(0).Op(kOpMov, {Dst(kOperandOutput, 0), ImmF(1, 0, 0, 1)}).Ret();
    const DxbcConstantBuffer material{
        "Material", 64, {{"cDiff", 0, 16, 1, 3, 1, 4, 0}, {"cArr", 16, 48, 1, 3, 1, 4, 3}}};
    w.ConstantBuffer(material);
    w.BoundResource({material.name, material.type, 2});
    PixelShaderObject* const pShader = CreatePixelShader(pDevice, w.Build());
    ASSERT_NE(pShader, nullptr);

    const ShaderParameterDescriptor descriptors[] = {
        {"cDiff", kP, kParameterTypeFloat4, 0, 0},
        {"cMissing", kP, kParameterTypeFloat, 0, 0},
        {"cArr", kP, kParameterTypeFloat4, 3, 0},
    };
    const ShaderParameterNameTable names{nullptr, 0, 3, descriptors};
    std::vector<std::uint64_t> memory(ShaderParameterBlockSize(&names) / 8 + 2);
    auto* pBlock = reinterpret_cast<ShaderParameterBlock*>(memory.data());
    ASSERT_TRUE(InitShaderParameterBlock(pBlock, &names));
    float arr[12] = {};
    ASSERT_TRUE(AttachParameterDataKind4(pBlock, 2, arr, sizeof(arr)));

    ProgramRegisterTable table;
    table.m_nIdentity = 1;
    table.m_nCapacity = 8;
    ASSERT_TRUE(AppendProgramRegisterRecords(&table, *pBlock, kParameterStagePixel, *pShader));
    ASSERT_EQ(table.RecordCount(), 3u);
    EXPECT_EQ(table.m_records[0].m_nArrayLocation, 0x20010000u);
    EXPECT_EQ(table.m_records[1].m_nArrayLocation, 0u);
    EXPECT_EQ(table.m_records[2].m_nArrayLocation, 0x20030010u);
    EXPECT_EQ(table.m_records[2].m_nRegisterLocation, 0x20010010u);
    EXPECT_EQ(table.m_records[2].m_nElementCount, 3u);

    BindPixelParameterLocations(pBlock, &table, 0, false);
    SetVectorConstant(pBlock, 0, 1.0f, 0.5f, 0.0f, 1.0f);
    const std::vector<std::uint32_t> words = Recorded([&](ParameterCommandCursor* p) {
        return FlushParameterBlock(pBlock, p, pBlock->m_nDirtyMask & pBlock->m_nActiveMask);
    });
    std::vector<std::uint32_t> expected = {57 | 4 << 16, 0x20010000u,   F(1.0f),     F(0.5f), F(0.0f),
                                           F(1.0f),      63 | 16 << 16, 0x20030010u, 3u << 16};
    expected.resize(expected.size() + 12, 0);
    EXPECT_EQ(words, expected);
    pShader->Release();
}

// Without an allocator of its own a block comes from the engine context's.
TEST_F(ParameterProgramTest, BlockWithoutAllocatorUsesTheEngineContexts)
{
    ShaderParameterBlock* pBlock = CreateShaderParameterBlock(nullptr, &kTable, 0);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->m_pAllocator, m_pContext->GetAllocator());
    EXPECT_EQ(pBlock->m_nEntryCount, 7u);
    ReleaseShaderParameterBlock(pBlock);
}

} // namespace
