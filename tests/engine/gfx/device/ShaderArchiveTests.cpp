// Shader archives: the four stored header forms normalised to "_S2V" "3000",
// refusals of malformed archives (each freeing everything), and programs in
// tail, table and open-file mode over the headless back-end.

#include "engine/gfx/device/ShaderArchive.h"

#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tools/datawriters/ShaderArchiveWriter.h"
#include "tools/demodata/DemoShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testsupport;
using namespace datawriters;
using vexa::ShaderArchive;

constexpr std::uint32_t kMinusOne = 0xFFFFFFFFu;

// A small archive: two dimension-2 options, P = 2 (so 4 entries), two
// binding blocks with names (block 0 shared by entries 0 and 2), and one
// vertex and two pixel programs.
CShaderArchiveWriter SmallArchive(EShaderArchiveForm form)
{
    CShaderArchiveWriter w;
    w.m_form = form;
    w.m_nEntriesPerCombination = 2;
    w.m_optionRecords[1] = {{0x10, 0, 0, 0}, {0x11, 0, 0, 0}};
    w.m_blocks.push_back({1, {{3, 5, 2, 7, "cDiff"}, {4, 0, 0, 0, "sBase"}}});
    w.m_blocks.push_back({0, {{1, 1, 66, 0, "cSpec"}}});
    w.m_entries = {{0, 0, 0}, {0, 1, 1}, {-1, 1, 0}, {0, -1, 1}};
    // "1000" has no compute stage: whatever its entries hold there reads -1.
    if (form == EShaderArchiveForm::kS2V1000)
        for (ArchiveEntry& entry : w.m_entries) entry.m_nCompute = 0;
    w.m_programs[kVertex].push_back(ArchiveTestProgram(kVertex, 0));
    w.m_programs[kPixel].push_back(ArchiveTestProgram(kPixel, 0));
    w.m_programs[kPixel].push_back(ArchiveTestProgram(kPixel, 1));
    w.m_anSpareOffsets[0] = 300;
    w.m_anSpareOffsets[2] = 400;
    w.m_anWords232[0] = 0x1234;
    return w;
}

ShaderArchive* Read(const std::vector<std::uint8_t>& bytes, vexa::IMemoryAllocator* pAllocator)
{
    vexa::CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    return vexa::ReadShaderArchive(&stream, pAllocator);
}

std::string Word(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(ShaderArchiveRead, EveryHeaderFormIsNormalisedToTheLatestLayout)
{
    struct Case {
        EShaderArchiveForm form;
        std::uint32_t shift;
    };
    const Case cases[] = {
        {EShaderArchiveForm::kS2V1000, 36},
        {EShaderArchiveForm::kS2V2000, 24},
        {EShaderArchiveForm::kS2V3000, 0},
        {EShaderArchiveForm::kLHSP7110, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        CShaderArchiveWriter w = SmallArchive(c.form);
        const std::vector<std::uint8_t> bytes = w.Build();
        CCountingAllocator allocator;
        ShaderArchive* const pArchive = Read(bytes, &allocator);
        ASSERT_NE(pArchive, nullptr);
        EXPECT_EQ(pArchive->GetRefCount(), 1);
        const bool bLhsp = c.form == EShaderArchiveForm::kLHSP7110;
        const bool bOlder = c.shift != 0;

        EXPECT_EQ(Word(pArchive->ReadWord(vexa::kHeaderMagic)), "_S2V");
        EXPECT_EQ(Word(pArchive->ReadWord(vexa::kHeaderVersion)), "3000");
        EXPECT_EQ(pArchive->ReadWord(vexa::kHeaderTotalSize), bytes.size() + c.shift);
        EXPECT_EQ(pArchive->BodyEnd(), w.m_nBodyEnd + c.shift);
        EXPECT_EQ(pArchive->ReadWord(vexa::kHeaderOptionTables + 4), ArchiveWord(bytes, 124) + c.shift);
        EXPECT_EQ(pArchive->ReadWord(vexa::kHeaderOptionTables), 0u) << "a zero offset stays zero";
        EXPECT_EQ(pArchive->ReadWord(vexa::kHeaderVertexTable), w.m_anStageTables[kVertex] + c.shift);
        EXPECT_EQ(pArchive->ReadWord(116), 300 + c.shift);
        EXPECT_EQ(pArchive->ReadWord(160), 0u);
        EXPECT_EQ(pArchive->ReadWord(164), 400 + c.shift);
        EXPECT_EQ(pArchive->ReadWord(vexa::kHeaderEntryTable),
                  bLhsp ? pArchive->BodyEnd() : w.m_nEntryTable + c.shift);
        EXPECT_EQ(pArchive->ReadWord(vexa::kHeaderResetWords), bOlder ? kMinusOne : 0x1234u);
        EXPECT_EQ(pArchive->ReadWord(vexa::kHeaderResetWords + 16), bOlder ? kMinusOne : 0u);

        ASSERT_EQ(pArchive->EntryCount(), 4u);
        for (std::uint32_t i = 0; i < 4; ++i) {
            const vexa::ShaderProgramEntry entry = pArchive->ReadEntry(i);
            EXPECT_EQ(entry.m_nVertex, w.m_entries[i].m_nVertex);
            EXPECT_EQ(entry.m_nPixel, w.m_entries[i].m_nPixel);
            EXPECT_EQ(entry.m_nBindingBlock, w.m_blockOffsets[w.m_entries[i].m_nBlock] + c.shift);
            // "LHSP" entries gain four stages of none.
            EXPECT_EQ(entry.m_nCompute, -1);
            if (bLhsp) {
                EXPECT_EQ(entry.m_nHull & entry.m_nDomain & entry.m_nGeometry, -1);
            }
        }
        // The shared block's names were shifted once, not once per entry.
        const std::uint8_t* const pBlock = pArchive->Image() + pArchive->ReadEntry(0).m_nBindingBlock;
        ASSERT_EQ(pArchive->BlockRecordCount(pBlock), 2);
        EXPECT_EQ(pArchive->BlockExtraSlotCount(pBlock), 1);
        const vexa::ShaderBindingRecord record = pArchive->BlockRecord(pBlock, 0);
        EXPECT_EQ(record.m_nNameOffset, w.m_nameOffsets[0][0] + c.shift);
        EXPECT_STREQ(pArchive->RecordName(record), "cDiff");
        EXPECT_STREQ(pArchive->RecordName(pArchive->BlockRecord(pBlock, 1)), "sBase");
        EXPECT_EQ(record.m_nSecondRegister, 5);
        EXPECT_EQ(record.m_nValue, 7);

        pArchive->Release();
        EXPECT_EQ(allocator.GetLiveBlocks(), 0);
    }
}

TEST(ShaderArchiveRead, OlderBlockOffsetsShiftByTheMissingHeaderBytes)
{
    // A "2000" file whose block lies at 1000 reads it at 1024.
    CShaderArchiveWriter w = SmallArchive(EShaderArchiveForm::kS2V2000);
    w.Build();
    w.m_option7Block.assign(1000 - w.m_blockOffsets[0], 0);
    const std::vector<std::uint8_t> bytes = w.Build();
    ASSERT_EQ(w.m_blockOffsets[0], 1000u);
    CCountingAllocator allocator;
    ShaderArchive* const pArchive = Read(bytes, &allocator);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_EQ(pArchive->ReadEntry(0).m_nBindingBlock, 1024u);
    EXPECT_EQ(pArchive->ReadEntry(2).m_nBindingBlock, 1024u);
    pArchive->Release();
}

TEST(ShaderArchiveRead, LaterStageTableOffsetsOfOlderHeadersAreKeptAsStored)
{
    // Only the listed fields move: the hull, domain and geometry table
    // offsets that a "2000" header holds keep their file values. In memory
    // they then point the missing 24 header bytes early; here that lands on
    // the vertex table, whose record is a valid pair of the tail, so the
    // archive still loads.
    CShaderArchiveWriter w = SmallArchive(EShaderArchiveForm::kS2V2000);
    w.m_programs[kGeometry].push_back(ArchiveTestProgram(kGeometry, 0));
    const std::vector<std::uint8_t> bytes = w.Build();
    ASSERT_EQ(w.m_anStageTables[kGeometry] - 24, w.m_anStageTables[kVertex]);
    CCountingAllocator allocator;
    ShaderArchive* const pArchive = Read(bytes, &allocator);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_EQ(pArchive->ReadWord(vexa::kHeaderGeometryTable), w.m_anStageTables[kGeometry]);
    EXPECT_EQ(pArchive->ReadWord(vexa::kHeaderVertexTable), w.m_anStageTables[kVertex] + 24);
    pArchive->Release();
}

TEST(ShaderArchiveRead, MalformedArchivesAreRefusedAndFreed)
{
    using Patch = std::function<void(std::vector<std::uint8_t>&, const CShaderArchiveWriter&)>;
    struct Case {
        const char* label;
        EShaderArchiveForm form;
        Patch patch;
    };
    const auto word = [](std::size_t at, std::uint32_t v) {
        return [at, v](std::vector<std::uint8_t>& b, const CShaderArchiveWriter&) { PatchArchiveWord(&b, at, v); };
    };
    const EShaderArchiveForm k3000 = EShaderArchiveForm::kS2V3000;
    const Case cases[] = {
        {"version 4000", k3000, word(4, 0x30303034)},
        {"LHSP 7111", EShaderArchiveForm::kLHSP7110, word(4, 0x31313137)},
        {"_S2V with 7110", k3000, word(4, 0x30313137)},
        {"unknown magic", k3000, word(0, 0x5632535E)},
        {"total size one more", k3000,
         [](auto& b, auto&) { PatchArchiveWord(&b, 8, ArchiveWord(b, 8) + 1); }},
        {"total size one less", EShaderArchiveForm::kS2V1000,
         [](auto& b, auto&) { PatchArchiveWord(&b, 8, ArchiveWord(b, 8) - 1); }},
        {"sizes that match only after wrapping", k3000,
         [](auto& b, auto&) {
             PatchArchiveWord(&b, 180, ArchiveWord(b, 180) + 0xFFFFFF00u);
             PatchArchiveWord(&b, 8, ArchiveWord(b, 8) + 0xFFFFFF00u);
         }},
        {"body end at the header", k3000,
         [](auto& b, auto&) {
             PatchArchiveWord(&b, 8, 256 + ArchiveWord(b, 180));
             PatchArchiveWord(&b, 176, 256);
         }},
        {"header cut at 183 bytes", k3000, [](auto& b, auto&) { b.resize(183); }},
        {"2000 header cut at 200 bytes", EShaderArchiveForm::kS2V2000, [](auto& b, auto&) { b.resize(200); }},
        {"body cut short", k3000, [](auto& b, const CShaderArchiveWriter& w) { b.resize(w.m_nBodyEnd - 1); }},
        {"target word 1 with feature bit 35", k3000,
         [](auto& b, auto&) {
             b[14] = 1;
             b[64 + 4] = 0x08;
         }},
        // Beyond the stored-format checks: nothing may point out of the block.
        {"entry table past the body", k3000,
         [](auto& b, const CShaderArchiveWriter& w) { PatchArchiveWord(&b, 148, w.m_nBodyEnd - 8); }},
        {"entry count that no body holds", k3000, word(72, 0x10000)},
        {"option table past the body", k3000,
         [](auto& b, const CShaderArchiveWriter& w) { PatchArchiveWord(&b, 124, w.m_nBodyEnd - 4); }},
        {"stage table past the body", k3000, word(108, 5000)},
        {"program past the tail", k3000,
         [](auto& b, const CShaderArchiveWriter& w) {
             PatchArchiveWord(&b, w.m_anStageTables[kPixel] + 12, w.m_nTailSize);
         }},
        {"pixel index beyond the pixel programs", k3000,
         [](auto& b, const CShaderArchiveWriter& w) { b[w.m_nEntryTable + 16 + 2] = 2; }},
        {"compute index without compute programs", k3000,
         [](auto& b, const CShaderArchiveWriter& w) { b[w.m_nEntryTable + 14] = b[w.m_nEntryTable + 15] = 0; }},
        {"block past the body", k3000,
         [](auto& b, const CShaderArchiveWriter& w) { PatchArchiveWord(&b, w.m_nEntryTable + 4, w.m_nBodyEnd); }},
        {"block records past the body", k3000,
         [](auto& b, const CShaderArchiveWriter& w) { b[w.m_blockOffsets[1]] = 200; }},
        {"older block past the body", EShaderArchiveForm::kS2V1000,
         [](auto& b, const CShaderArchiveWriter& w) {
             PatchArchiveWord(&b, w.m_nEntryTable + 4, 0xFFFFFFF0u);
         }},
        {"name past the body", k3000,
         [](auto& b, const CShaderArchiveWriter& w) {
             PatchArchiveWord(&b, w.m_blockOffsets[1] + 4 + 8, w.m_nBodyEnd);
         }},
        {"name without its terminator", k3000,
         [](auto& b, const CShaderArchiveWriter& w) { b[w.m_nBodyEnd - 1] = 'x'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CShaderArchiveWriter w = SmallArchive(c.form);
        std::vector<std::uint8_t> bytes = w.Build();
        c.patch(bytes, w);
        CCountingAllocator allocator;
        EXPECT_EQ(Read(bytes, &allocator), nullptr);
        EXPECT_EQ(allocator.GetLiveBlocks(), 0);
    }
}

// Walks everything a loaded archive lets its users reach: the option tables,
// entries, their blocks, records and names.
void TouchEverything(const ShaderArchive* pArchive)
{
    bool bExact = false;
    vexa::MatchOptionDimension1(pArchive, {}, &bExact);
    vexa::MatchOptionDimension2(pArchive, 0, &bExact);
    vexa::MatchOptionDimension3(pArchive, {}, &bExact);
    vexa::MatchOptionDimension4(pArchive, {}, &bExact);
    vexa::MatchOptionDimension5(pArchive, {}, &bExact);
    vexa::MatchOptionDimension6(pArchive, {}, &bExact);
    std::size_t nBytes = 0;
    for (std::uint32_t i = 0; i < pArchive->EntryCount(); ++i) {
        const vexa::ShaderProgramEntry entry = pArchive->ReadEntry(i);
        const std::uint8_t* const pBlock = pArchive->Image() + entry.m_nBindingBlock;
        for (std::uint32_t r = 0; r < pArchive->BlockRecordCount(pBlock); ++r)
            nBytes += std::strlen(pArchive->RecordName(pArchive->BlockRecord(pBlock, r)));
        for (std::uint32_t s = 0; s < vexa::kArchiveStageCount; ++s)
            EXPECT_LT(entry.StageIndex(s), static_cast<std::int32_t>(pArchive->StageCount(s)));
    }
    EXPECT_LT(nBytes, pArchive->BodyEnd());
}

TEST(ShaderArchiveRead, DamagedOrCutArchivesNeverReadOutsideTheirBlock)
{
    // Every byte of header and body of each form set to a few hostile
    // values, and every cut: refused, or loaded with everything in bounds
    // (the sanitizer sees any stray read).
    for (EShaderArchiveForm form : {EShaderArchiveForm::kS2V1000, EShaderArchiveForm::kS2V2000,
                                    EShaderArchiveForm::kS2V3000, EShaderArchiveForm::kLHSP7110}) {
        CShaderArchiveWriter w = SmallArchive(form);
        const std::vector<std::uint8_t> bytes = w.Build();
        CCountingAllocator allocator;
        for (std::size_t at = 0; at < w.m_nBodyEnd; ++at) {
            for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                std::vector<std::uint8_t> damaged = bytes;
                damaged[at] = value;
                if (ShaderArchive* const pArchive = Read(damaged, &allocator)) {
                    TouchEverything(pArchive);
                    pArchive->Release();
                }
            }
        }
        for (std::size_t size = 0; size < w.m_nBodyEnd; ++size) {
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_EQ(Read(cut, &allocator), nullptr) << size;
        }
        EXPECT_EQ(allocator.GetLiveBlocks(), 0);
    }
}

TEST(ShaderArchiveRead, NoStreamOrAllocatorIsRefused)
{
    const std::vector<std::uint8_t> bytes = SmallArchive(EShaderArchiveForm::kS2V3000).Build();
    CCountingAllocator allocator;
    EXPECT_EQ(Read(bytes, nullptr), nullptr);
    EXPECT_EQ(vexa::ReadShaderArchive(nullptr, &allocator), nullptr);
}

TEST(ShaderArchiveRead, TargetWordAloneOrFeatureBitAloneIsAccepted)
{
    struct Case {
        std::uint8_t target;
        std::uint8_t featureByte4;
    };
    for (const Case c : {Case{1, 0x04}, Case{0, 0x08}, Case{2, 0x08}}) {
        CShaderArchiveWriter w = SmallArchive(EShaderArchiveForm::kS2V3000);
        std::vector<std::uint8_t> bytes = w.Build();
        bytes[14] = c.target;
        bytes[68] = c.featureByte4;
        CCountingAllocator allocator;
        ShaderArchive* const pArchive = Read(bytes, &allocator);
        EXPECT_NE(pArchive, nullptr) << int(c.target) << " " << int(c.featureByte4);
        if (pArchive) pArchive->Release();
    }
}

TEST(ShaderArchiveRead, FailedAllocationFailsTheRead)
{
    const std::vector<std::uint8_t> bytes = SmallArchive(EShaderArchiveForm::kLHSP7110).Build();
    CCountingAllocator allocator;
    allocator.FailAfter(0);
    EXPECT_EQ(Read(bytes, &allocator), nullptr);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

class ShaderArchivePrograms : public gfxtest::DeviceTest {
protected:
    ShaderArchive* Load(const std::vector<std::uint8_t>& bytes, bool bPrograms)
    {
        vexa::CMemoryInputStream stream;
        stream.Open(bytes.data(), 0, bytes.size());
        return bPrograms ? vexa::LoadShaderArchiveAndPrograms(m_pDevice, &stream, &m_archiveAllocator, &m_tailAllocator)
                         : vexa::LoadShaderArchive(&stream, &m_archiveAllocator, &m_tailAllocator);
    }
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_nBuiltIn = m_pDevice->GetMemory(vexa::kMemoryShaderBytecode);
    }
    void TearDown() override
    {
        EXPECT_EQ(m_archiveAllocator.GetLiveBlocks(), 0);
        EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 0);
        DeviceTest::TearDown();
    }
    // Shader bytes beyond the device's own built-in shaders.
    std::int64_t ShaderMemory() const { return m_pDevice->GetMemory(vexa::kMemoryShaderBytecode) - m_nBuiltIn; }

    vexa::CGraphicsDevice* m_pDevice = nullptr;
    std::int64_t m_nBuiltIn = 0;
    CCountingAllocator m_archiveAllocator;
    CCountingAllocator m_tailAllocator;
};

// Every stage has programs (two vertex programs of different sizes).
CShaderArchiveWriter AllStages()
{
    CShaderArchiveWriter w = SmallArchive(EShaderArchiveForm::kS2V3000);
    w.m_programs[kVertex].push_back(ArchiveTestProgram(kVertex, 3));
    for (EArchiveWriterStage s : {kHull, kDomain, kGeometry, kCompute})
        w.m_programs[s].push_back(ArchiveTestProgram(s, 0));
    return w;
}

TEST_F(ShaderArchivePrograms, TailModeCreatesEachProgramOnAccess)
{
    CShaderArchiveWriter w = AllStages();
    const std::vector<std::uint8_t> bytes = w.Build();
    ShaderArchive* const pArchive = Load(bytes, false);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_FALSE(pArchive->IsTableMode());
    EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 1);

    using Getter = vexa::ArchiveProgram* (*)(ShaderArchive*, vexa::CGraphicsDevice*, std::int32_t);
    const Getter getters[6] = {vexa::GetArchiveVertexProgram, vexa::GetArchivePixelProgram,
                               vexa::GetArchiveHullProgram,   vexa::GetArchiveDomainProgram,
                               vexa::GetArchiveGeometryProgram, vexa::GetArchiveComputeProgram};
    for (std::uint32_t s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        vexa::ArchiveProgram* const pProgram = getters[s](pArchive, m_pDevice, 0);
        ASSERT_NE(pProgram, nullptr) << "a program given to the wrong stage's creator is refused";
        EXPECT_EQ(pProgram->BytecodeSize(), w.m_programs[s][0].size());
        EXPECT_EQ(pProgram->GetRefCount(), 1);
        pProgram->Release();
        EXPECT_EQ(getters[s](pArchive, m_pDevice, static_cast<std::int32_t>(w.m_programs[s].size())), nullptr);
        EXPECT_EQ(getters[s](pArchive, m_pDevice, -1), nullptr);
    }
    vexa::ArchiveProgram* const pSecond = vexa::GetArchiveVertexProgram(pArchive, m_pDevice, 1);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->BytecodeSize(), w.m_programs[kVertex][1].size());
    pSecond->Release();

    vexa::ReleaseShaderArchivePrograms(pArchive);
    EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 0);
    EXPECT_EQ(vexa::GetArchiveVertexProgram(pArchive, m_pDevice, 0), nullptr) << "no program bytes left";
    pArchive->Release();
}

TEST_F(ShaderArchivePrograms, TailReadFailuresFreeBothBlocks)
{
    std::vector<std::uint8_t> bytes = AllStages().Build();
    bytes.pop_back();
    EXPECT_EQ(Load(bytes, false), nullptr) << "a short tail";
    bytes.push_back(0);
    m_tailAllocator.FailAfter(0);
    EXPECT_EQ(Load(bytes, false), nullptr) << "no tail block";
}

TEST_F(ShaderArchivePrograms, TableModeCreatesEveryProgramAndFreesTheTail)
{
    CShaderArchiveWriter w = AllStages();
    ShaderArchive* const pArchive = Load(w.Build(), true);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_TRUE(pArchive->IsTableMode());
    EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 0) << "the tail is freed once the programs exist";
    std::int64_t nBytecode = 0;
    for (const auto& stage : w.m_programs)
        for (const auto& program : stage) nBytecode += static_cast<std::int64_t>(program.size());
    EXPECT_EQ(ShaderMemory(), nBytecode);

    vexa::ArchiveProgram* const pFirst = vexa::GetArchiveVertexProgram(pArchive, m_pDevice, 1);
    vexa::ArchiveProgram* const pAgain = vexa::GetArchiveVertexProgram(pArchive, m_pDevice, 1);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst, pAgain) << "table mode hands out the one object";
    EXPECT_EQ(pFirst->GetRefCount(), 3);
    EXPECT_EQ(pFirst->BytecodeSize(), w.m_programs[kVertex][1].size());
    EXPECT_EQ(vexa::GetArchiveComputeProgram(pArchive, m_pDevice, 1), nullptr);
    pFirst->Release();
    pAgain->Release();

    pArchive->Release();
    EXPECT_EQ(ShaderMemory(), 0) << "the last release releases every program";
}

TEST_F(ShaderArchivePrograms, StagesWithoutProgramsStillGetATable)
{
    CShaderArchiveWriter w = SmallArchive(EShaderArchiveForm::kS2V3000);
    w.m_programs[kVertex].clear();
    for (ArchiveEntry& entry : w.m_entries) entry.m_nVertex = entry.m_nCompute = -1;
    ShaderArchive* const pArchive = Load(w.Build(), true);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_TRUE(pArchive->IsTableMode());
    EXPECT_EQ(vexa::GetArchiveVertexProgram(pArchive, m_pDevice, 0), nullptr);
    vexa::ArchiveProgram* const pPixel = vexa::GetArchivePixelProgram(pArchive, m_pDevice, 1);
    ASSERT_NE(pPixel, nullptr);
    pPixel->Release();
    pArchive->Release();
}

TEST_F(ShaderArchivePrograms, OneFailedProgramFailsTheWholeLoad)
{
    struct Case {
        const char* label;
        std::function<void(CShaderArchiveWriter&)> change;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"a pixel program in a vertex slot",
         [](CShaderArchiveWriter& w) { w.m_programs[kVertex][1] = ArchiveTestProgram(kPixel, 0); }, [] {}},
        {"bytes that are no program",
         [](CShaderArchiveWriter& w) { w.m_programs[kCompute][0].assign(40, 0xAB); }, [] {}},
        {"no table block", [](CShaderArchiveWriter&) {}, [this] { m_archiveAllocator.FailAfter(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CShaderArchiveWriter w = AllStages();
        c.change(w);
        const std::vector<std::uint8_t> bytes = w.Build();
        c.fault();
        EXPECT_EQ(Load(bytes, true), nullptr);
        m_archiveAllocator.FailAfter(-1);
        EXPECT_EQ(ShaderMemory(), 0) << "programs already made are released";
        EXPECT_EQ(m_archiveAllocator.GetLiveBlocks(), 0);
        EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 0);
    }
}

TEST_F(ShaderArchivePrograms, OpenFileModeReadsEachProgramFromTheFile)
{
    // Older headers too: the tail starts in the file where the stored body
    // ends, 24 bytes before the loaded body end of a "2000" archive.
    for (EShaderArchiveForm form : {EShaderArchiveForm::kS2V3000, EShaderArchiveForm::kS2V2000}) {
        CShaderArchiveWriter w = SmallArchive(form);
        w.m_programs[kVertex].push_back(ArchiveTestProgram(kVertex, 5));
        const std::vector<std::uint8_t> bytes = w.Build();
        CTempFolder folder;
        const std::string path = (folder.Path() / "archive.bin").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));

        vexa::FileServiceConfig config;
        config.m_nFlags = vexa::kFileServiceDeviceMask | vexa::kFileServiceHostPaths;
        config.m_nHandleCount = 4;
        config.m_nExtraMounts = 1;
        std::vector<std::byte> memory(config.GetRequiredSize());
        vexa::FileService* pService = nullptr;
        ASSERT_EQ(vexa::FileService::Create(&pService, &config, memory.data(), memory.size()), vexa::kFileOk);
        vexa::FileHandle nFile = 0;
        ASSERT_EQ(pService->Open(path.c_str(), vexa::kFileAccessRead | vexa::kFileModeHostPath, 2, &nFile, nullptr,
                                 false),
                  vexa::kFileOk);

        ShaderArchive* const pArchive = Read(bytes, &m_archiveAllocator);
        ASSERT_NE(pArchive, nullptr);
        ASSERT_TRUE(vexa::AttachShaderArchiveFile(pArchive, pService, nFile, &m_tailAllocator));
        EXPECT_FALSE(vexa::AttachShaderArchiveFile(pArchive, pService, nFile, &m_tailAllocator)) << "once only";
        for (std::int32_t i : {1, 0}) {
            vexa::ArchiveProgram* const pProgram = vexa::GetArchiveVertexProgram(pArchive, m_pDevice, i);
            ASSERT_NE(pProgram, nullptr) << i;
            EXPECT_EQ(pProgram->BytecodeSize(), w.m_programs[kVertex][i].size());
            pProgram->Release();
        }
        vexa::ArchiveProgram* const pPixel = vexa::GetArchivePixelProgram(pArchive, m_pDevice, 1);
        ASSERT_NE(pPixel, nullptr);
        pPixel->Release();

        pArchive->Release();
        EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 0) << "the read buffer goes with the archive";
        EXPECT_EQ(pService->GetState(nFile, nullptr), 0) << "the file was closed";
        EXPECT_EQ(vexa::FileService::Destroy(pService), static_cast<void*>(memory.data()));
    }
}

TEST(ShaderArchiveCount, EntriesPerCombinationTimesEveryValueCountOfAtLeastOne)
{
    struct Case {
        std::uint32_t perCombination;
        std::uint32_t counts[7];
        std::uint64_t entries;
    };
    const Case cases[] = {
        {2, {3, 2, 1, 1, 1, 1, 4}, 48},
        {1, {0, 0, 0, 0, 0, 0, 0}, 1},
        {0, {5, 5, 0, 0, 0, 0, 0}, 0},
        {3, {0, 2, 0, 7, 0, 0, 1}, 42},
    };
    for (const Case& c : cases) {
        std::uint8_t header[256] = {};
        std::memcpy(header + 60, &c.perCombination, 4);
        std::memcpy(header + 72, c.counts, sizeof(c.counts));
        EXPECT_EQ(vexa::CountShaderProgramEntries(header), c.entries);
    }
}


// The demo data's archive: stored as "_S2V" "3000", one entry for the
// all-zero options whose vertex and pixel programs load in table mode, the
// pixel program reading the colour parameter from slot 0, offset 0.
TEST_F(ShaderArchivePrograms, DemoArchiveHoldsOneEntryWithAConstantColourProgram)
{
    const std::vector<std::uint8_t> bytes = demodata::BuildDemoShaderArchive();
    ASSERT_GE(bytes.size(), 256u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 8), "_S2V3000");
    ShaderArchive* const pArchive = Load(bytes, true);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_TRUE(pArchive->IsTableMode());
    EXPECT_EQ(pArchive->EntryCount(), 1u);
    const std::uint32_t anOptions[vexa::kOptionDimensionCount] = {};
    EXPECT_EQ(vexa::ComputeProgramEntryIndex(pArchive, anOptions, 0), 0u);
    const vexa::ShaderProgramEntry entry = pArchive->ReadEntry(0);
    EXPECT_EQ(entry.m_nVertex, 0);
    EXPECT_EQ(entry.m_nPixel, 0);
    for (std::uint32_t s : {2u, 3u, 4u, 5u}) EXPECT_EQ(entry.StageIndex(s), -1) << s;
    EXPECT_EQ(pArchive->BlockRecordCount(pArchive->Image() + entry.m_nBindingBlock), 0u);

    vexa::ArchiveProgram* const pPixel = vexa::GetArchivePixelProgram(pArchive, m_pDevice, entry.m_nPixel);
    ASSERT_NE(pPixel, nullptr);
    const vexa::ShaderParameterDescriptor descriptors[] = {
        {demodata::kDemoColourParameter, 1u << vexa::kParameterStagePixel, vexa::kParameterTypeFloat4, 0, 0}};
    const vexa::ShaderParameterNameTable names{nullptr, 0, 1, descriptors};
    std::vector<std::uint64_t> memory(vexa::ShaderParameterBlockSize(&names) / 8 + 2);
    auto* const pBlock = reinterpret_cast<vexa::ShaderParameterBlock*>(memory.data());
    ASSERT_TRUE(vexa::InitShaderParameterBlock(pBlock, &names));
    vexa::ProgramRegisterTable registers;
    registers.m_nCapacity = 1;
    ASSERT_TRUE(vexa::AppendProgramRegisterRecords(&registers, *pBlock, vexa::kParameterStagePixel, *pPixel));
    ASSERT_EQ(registers.RecordCount(), 1u);
    EXPECT_EQ(registers.m_records[0].m_nArrayLocation, vexa::PackConstantLocation(0, 0, 1));
    pPixel->Release();
    pArchive->Release();
}

} // namespace
