// Option selectors, program entries, program objects and the shared
// context's stage binders, over the headless device with small archives:
// which records the selectors copy, which programs an entry list creates
// and when, the command words the binders record, and the pinned binding.

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

using namespace vexa;
using datawriters::ArchiveEntry;
using datawriters::ArchiveTestProgram;
using datawriters::CShaderArchiveWriter;
using testsupport::CCountingAllocator;
namespace dw = datawriters;

constexpr std::uint32_t kSelectorRecordSizes[6] = {48, 4, 16, 8, 40, 4};

std::vector<std::uint8_t> Filled(std::size_t nBytes, std::uint8_t nValue)
{
    return std::vector<std::uint8_t>(nBytes, nValue);
}

std::vector<std::uint8_t> Word(std::uint32_t nWord)
{
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &nWord, 4);
    return bytes;
}

// Two records in every option table (record i of selector s filled with
// 0x10 * (s + 1) + i), one entry a combination.
CShaderArchiveWriter SelectorArchive()
{
    CShaderArchiveWriter w;
    for (std::uint32_t s = 0; s < 6; ++s)
        for (std::uint8_t i = 0; i < 2; ++i)
            w.m_optionRecords[s].push_back(
                Filled(kSelectorRecordSizes[s], static_cast<std::uint8_t>(0x10 * (s + 1) + i)));
    w.m_blocks.push_back({0, {}});
    w.m_entries.assign(64, ArchiveEntry{0, 0, 0});
    w.m_programs[dw::kVertex].push_back(ArchiveTestProgram(dw::kVertex, 0));
    w.m_programs[dw::kPixel].push_back(ArchiveTestProgram(dw::kPixel, 0));
    return w;
}

// Three packed options (0x10, 0x11, 0x20), two entries each:
//   packed 0: {v0 p0 c0}, {v1 p0}
//   packed 1: {v0 p1},    {v1 p1 h0 d0 g0 c0}
//   packed 2: {v0 p0},    {v0 p0}
CShaderArchiveWriter ProgramArchive()
{
    CShaderArchiveWriter w;
    w.m_nEntriesPerCombination = 2;
    w.m_optionRecords[1] = {Word(0x10), Word(0x11), Word(0x20)};
    w.m_blocks.push_back({0, {}});
    ArchiveEntry e0c{0, 0, 0};
    e0c.m_nCompute = 0;
    ArchiveEntry eAll{1, 1, 0};
    eAll.m_nHull = eAll.m_nDomain = eAll.m_nGeometry = eAll.m_nCompute = 0;
    w.m_entries = {e0c, {1, 0, 0}, {0, 1, 0}, eAll, {0, 0, 0}, {0, 0, 0}};
    for (std::uint32_t m : {0u, 1u}) {
        w.m_programs[dw::kVertex].push_back(ArchiveTestProgram(dw::kVertex, m));
        w.m_programs[dw::kPixel].push_back(ArchiveTestProgram(dw::kPixel, m));
    }
    for (dw::EArchiveWriterStage s : {dw::kHull, dw::kDomain, dw::kGeometry, dw::kCompute})
        w.m_programs[s].push_back(ArchiveTestProgram(s, 0));
    return w;
}

// A recorded stage command: the command word and the program's address.
std::vector<std::uint32_t> StageCommand(std::uint32_t nCommand, const void* pProgram)
{
    const auto n = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pProgram));
    return {nCommand, static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n >> 32)};
}

std::vector<std::uint32_t> Join(std::initializer_list<std::vector<std::uint32_t>> parts)
{
    std::vector<std::uint32_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A binding the test owns.
class TestPinnedBinding final : public PinnedProgramBinding {
public:
    TestPinnedBinding() { AddRef(); }
    bool m_bDestroyed = false;

protected:
    void Destroy() override { m_bDestroyed = true; }
};

class ProgramSelectionTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_words.assign(1 << 14, 0);
        m_cursor = ParameterCommandCursor::Over(m_words);
        AttachDeviceCommandCursor(m_pDevice, &m_cursor);
        m_pContext = ShaderSharedContext::Acquire(m_pDevice, &m_contextAllocator);
        ASSERT_NE(m_pContext, nullptr);
    }
    void TearDown() override
    {
        if (m_pShader) m_pShader->Release();
        EXPECT_EQ(m_shaderAllocator.GetLiveBlocks(), 0) << "program objects left behind";
        while (ShaderSharedContext* pContext = ShaderSharedContext::Current()) ReleaseLocked(pContext);
        EXPECT_EQ(m_contextAllocator.GetLiveBlocks(), 0);
        EXPECT_EQ(m_tailAllocator.GetLiveBlocks(), 0);
        AttachDeviceCommandCursor(m_pDevice, nullptr);
        DeviceTest::TearDown();
    }

    // A standard shader over the archive (tail mode: each program is made
    // when first asked for), set up as the shader set-up leaves it.
    CStandardShader* NewShader(const CShaderArchiveWriter& writer)
    {
        const std::vector<std::uint8_t> bytes = CShaderArchiveWriter(writer).Build();
        CMemoryInputStream stream;
        stream.Open(bytes.data(), 0, bytes.size());
        ShaderArchive* const pArchive = LoadShaderArchive(&stream, &m_contextAllocator, &m_tailAllocator);
        EXPECT_NE(pArchive, nullptr);
        if (!pArchive) return nullptr;
        void* const pMemory = m_shaderAllocator.Allocate(sizeof(CStandardShader), nullptr);
        m_pShader = new (pMemory) CStandardShader();
        m_pShader->m_pAllocator = &m_shaderAllocator;
        m_pShader->m_pArchive = pArchive;
        AddRefLocked(m_pDevice);
        m_pShader->m_pDevice = m_pDevice;
        m_pContext->AddRef();
        m_pShader->m_pSharedContext = m_pContext;
        for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
            m_slots[s].assign(pArchive->StageCount(s), nullptr);
            m_pShader->m_apStagePrograms[s] = m_slots[s].data();
        }
        m_pShader->m_nStateFlags |= kShaderStateReselect | kShaderStateRebuildPrograms;
        UpdateShaderProgramSelection(m_pShader);
        return m_pShader;
    }
    ShaderStageProgram* Slot(std::uint32_t nStage, std::uint32_t nIndex) { return m_slots[nStage][nIndex]; }
    std::uint32_t FilledSlots() const
    {
        std::uint32_t n = 0;
        for (const auto& stage : m_slots)
            for (const ShaderStageProgram* p : stage) n += p != nullptr;
        return n;
    }
    // The words recorded since the last call.
    std::vector<std::uint32_t> Recorded()
    {
        std::vector<std::uint32_t> words(m_words.data() + m_nTaken, m_cursor.m_pNext);
        m_nTaken = static_cast<std::size_t>(m_cursor.m_pNext - m_words.data());
        return words;
    }

    CCountingAllocator m_contextAllocator;
    CCountingAllocator m_tailAllocator;
    CCountingAllocator m_shaderAllocator;
    CGraphicsDevice* m_pDevice = nullptr;
    ShaderSharedContext* m_pContext = nullptr;
    CStandardShader* m_pShader = nullptr;
    std::vector<ShaderStageProgram*> m_slots[kProgramStageCount];
    std::vector<std::uint32_t> m_words;
    ParameterCommandCursor m_cursor;
    std::size_t m_nTaken = 0;
};

// ---- Option selectors ---------------------------------------------------------------

TEST_F(ProgramSelectionTest, EachIndexSelectorCopiesItsOwnTablesRecord)
{
    CStandardShader* const pShader = NewShader(SelectorArchive());
    ASSERT_NE(pShader, nullptr);
    struct Case {
        const char* what;
        std::uint32_t selector;
        bool (CShader::*select)(std::uint32_t);
        const void* record;
    };
    const Case cases[] = {
        {"lighting", 0, &CShader::SetLightingOptionsIndex, &pShader->m_lightingOptions},
        {"packed", 1, &CShader::SetPackedOptionsIndex, &pShader->m_nPackedOptions},
        {"skinning", 2, &CShader::SetSkinningOptionsIndex, &pShader->m_skinningOptions},
        {"material source", 3, &CShader::SetMaterialSourceOptionsIndex, &pShader->m_materialSourceOptions},
        {"texture", 4, &CShader::SetTextureOptionsIndex, &pShader->m_textureOptions},
        {"code", 5, &CShader::SetCodeOptionsIndex, &pShader->m_codeOptions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pShader->m_nStateFlags &= ~(kShaderStateRebuildPrograms | kShaderStateReselect);
        EXPECT_TRUE((pShader->*c.select)(1));
        EXPECT_EQ(pShader->m_anSelectorIndices[c.selector], 1u);
        EXPECT_EQ(pShader->m_nStateFlags & (kShaderStateRebuildPrograms | kShaderStateReselect),
                  kShaderStateRebuildPrograms | kShaderStateReselect);
        const std::vector<std::uint8_t> want =
            Filled(kSelectorRecordSizes[c.selector], static_cast<std::uint8_t>(0x10 * (c.selector + 1) + 1));
        EXPECT_EQ(std::memcmp(c.record, want.data(), want.size()), 0) << "record 1 of its own table";

        // An index past the table is refused and changes nothing.
        pShader->m_nStateFlags &= ~(kShaderStateRebuildPrograms | kShaderStateReselect);
        EXPECT_FALSE((pShader->*c.select)(2));
        EXPECT_EQ(pShader->m_anSelectorIndices[c.selector], 1u);
        EXPECT_EQ(pShader->m_nStateFlags & (kShaderStateRebuildPrograms | kShaderStateReselect), 0u);
        EXPECT_EQ(std::memcmp(c.record, want.data(), want.size()), 0);
    }
    // The other selectors kept their own index.
    EXPECT_EQ(pShader->m_anSelectorIndices[6], 0u);
}

TEST_F(ProgramSelectionTest, DescriptionSelectorsTakeTheNearestRecordAndAnswerExactness)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    struct Case {
        const char* what;
        std::uint32_t description;
        bool exact;
        std::uint32_t index;
        bool reselect; // the selector index changed
    };
    const Case cases[] = {
        {"an exact match", 0x11, true, 1, true},
        {"the current index again", 0x11, true, 1, false},
        {"bits the table ignores", 0x13, true, 1, false},
        {"a near match", 0x30, false, 2, true},
        {"the current near match again", 0x30, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pShader->m_nStateFlags &= ~kShaderStateReselect;
        EXPECT_EQ(pShader->SelectPackedOptions(c.description), c.exact);
        EXPECT_EQ(pShader->m_anSelectorIndices[1], c.index);
        EXPECT_EQ(pShader->m_nPackedOptions, (c.index == 1 ? 0x11u : 0x20u));
        EXPECT_EQ((pShader->m_nStateFlags & kShaderStateReselect) != 0, c.reselect);
    }
    // A table without records: nothing found, nothing changed.
    pShader->m_nStateFlags &= ~kShaderStateReselect;
    EXPECT_FALSE(pShader->SelectSkinningOptions(ShaderOption3{}));
    EXPECT_FALSE(pShader->SelectLightingOptions(ShaderOption1{}));
    EXPECT_EQ(pShader->m_nStateFlags & kShaderStateReselect, 0u);
}

// ---- Program objects ----------------------------------------------------------------

TEST_F(ProgramSelectionTest, ProgramsAreCreatedForTheCurrentEntryListOnly)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    EXPECT_TRUE(CStandardShader::CreateProgramObjects(*pShader));
    EXPECT_EQ(pShader->m_nStateFlags & kShaderStateRebuildPrograms, 0u);
    // Packed 0: vertex 0 and 1, pixel 0, compute 0.
    EXPECT_NE(Slot(kArchiveVertex, 0), nullptr);
    EXPECT_NE(Slot(kArchiveVertex, 1), nullptr);
    EXPECT_NE(Slot(kArchivePixel, 0), nullptr);
    EXPECT_EQ(Slot(kArchivePixel, 1), nullptr);
    EXPECT_NE(Slot(kArchiveCompute, 0), nullptr);
    EXPECT_EQ(Slot(kArchiveHull, 0), nullptr);
    EXPECT_EQ(FilledSlots(), 4u);
    for (std::uint32_t s : {kArchiveVertex, kArchivePixel, kArchiveCompute}) {
        const ShaderStageProgram* const p = Slot(s, 0);
        EXPECT_EQ(p->m_bindings.m_nCapacity, CStandardShader::CountStageParameters(*pShader, s));
        EXPECT_EQ(p->m_bindings.m_nIdentity, ProgramHandle(p));
        EXPECT_EQ(p->m_bindings.RecordCount(), p->m_bindings.m_nCapacity) << "every slot laid out";
    }

    // Another combination adds its programs and keeps the others.
    ShaderStageProgram* const pKept = Slot(kArchiveVertex, 0);
    ASSERT_TRUE(pShader->SetPackedOptionsIndex(1));
    EXPECT_TRUE(CStandardShader::CreateProgramObjects(*pShader));
    EXPECT_EQ(Slot(kArchiveVertex, 0), pKept);
    EXPECT_EQ(FilledSlots(), 8u);

    // ReleasePrograms returns every program's memory and empties the slots.
    pShader->ReleasePrograms();
    EXPECT_EQ(FilledSlots(), 0u);
    EXPECT_EQ(m_shaderAllocator.GetLiveBlocks(), 1) << "only the shader itself";
}

TEST_F(ProgramSelectionTest, CreationStopsAtTheFirstFailureAndALaterCallCompletes)
{
    // Entry 0 of the first combination names vertex 0, pixel 0 and compute
    // 0; the allocator refuses the third program.
    for (const bool bByApply : {false, true}) {
        SCOPED_TRACE(bByApply ? "completed by applying the entry" : "completed by a later creation");
        CStandardShader* const pShader = NewShader(ProgramArchive());
        ASSERT_NE(pShader, nullptr);
        m_pContext->SetCurrentShader(pShader);
        m_shaderAllocator.FailAfter(2);
        EXPECT_FALSE(CStandardShader::CreateProgramObjects(*pShader));
        EXPECT_EQ(FilledSlots(), 2u) << "the programs made before the failure stay";
        EXPECT_EQ(pShader->m_nStateFlags & kShaderStateRebuildPrograms, 0u);
        // The entry is not bound without its compute program, even though
        // the creation is no longer asked for.
        Recorded();
        EXPECT_FALSE(CStandardShader::ApplyProgramEntry(*pShader, 0));
        EXPECT_TRUE(Recorded().empty());

        ShaderStageProgram* const pFirst = Slot(kArchiveVertex, 0);
        m_shaderAllocator.FailAfter(-1);
        if (bByApply) {
            EXPECT_TRUE(CStandardShader::ApplyProgramEntry(*pShader, 0));
            EXPECT_EQ(m_pContext->m_apCurrentPrograms[kArchiveCompute], Slot(kArchiveCompute, 0));
        } else {
            EXPECT_TRUE(CStandardShader::CreateProgramObjects(*pShader));
        }
        EXPECT_EQ(Slot(kArchiveVertex, 0), pFirst) << "filled slots are skipped";
        EXPECT_EQ(FilledSlots(), 4u);
        m_pContext->SetCurrentShader(nullptr);
        pShader->Release();
        m_pShader = nullptr;
        for (auto& stage : m_slots) stage.clear();
    }
}

TEST_F(ProgramSelectionTest, ApplyingAnEntryFailsWithoutItsPrograms)
{
    struct Case {
        const char* what;
        bool device;
        bool pixelArray;
    };
    for (const Case c :
         {Case{"no device to make programs", false, true}, Case{"no pixel program array", true, false}}) {
        SCOPED_TRACE(c.what);
        CStandardShader* const pShader = NewShader(ProgramArchive());
        ASSERT_NE(pShader, nullptr);
        if (!c.device) {
            ReleaseLocked(pShader->m_pDevice);
            pShader->m_pDevice = nullptr;
        }
        if (!c.pixelArray) pShader->m_apStagePrograms[kArchivePixel] = nullptr;
        Recorded();
        EXPECT_FALSE(CStandardShader::ApplyProgramEntry(*pShader, 0));
        EXPECT_FALSE(CStandardShader::BindComputeProgramOfEntry(*pShader, nullptr, 0));
        EXPECT_TRUE(Recorded().empty()) << "nothing bound";
        pShader->Release();
        m_pShader = nullptr;
        for (auto& stage : m_slots) stage.clear();
    }
}

TEST_F(ProgramSelectionTest, AnOverrunningBindingFails)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    ASSERT_TRUE(CStandardShader::CreateProgramObjects(*pShader));
    ShaderStageProgram* const pProgram = Slot(kArchivePixel, 0);
    const std::uint32_t nCapacity = pProgram->m_bindings.m_nCapacity;
    const ShaderParameterBlock& material = *m_pContext->GetBlock(kSharedBlockMaterial);
    const std::uint32_t nRows = material.m_anStageParameterCounts[kArchivePixel];
    ASSERT_GT(nRows, 0u);
    const std::vector<ProgramRegisterRecord> before = pProgram->m_bindings.m_records;
    EXPECT_FALSE(BindProgramParameterRows(pProgram, kArchivePixel, material, nCapacity - nRows + 1, ~0ull));
    EXPECT_EQ(pProgram->m_bindings.m_records.size(), before.size()) << "unchanged";
    EXPECT_TRUE(BindProgramParameterRows(pProgram, kArchivePixel, material, nCapacity - nRows, ~0ull));
    EXPECT_FALSE(BindProgramParameterRows(pProgram, kArchivePixel, material, nCapacity + 1, ~0ull));
}

TEST_F(ProgramSelectionTest, SlotCountsFollowTheBlocksAndTheShadersGeneralMask)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    const ShaderParameterBlock& general = *m_pContext->GetBlock(kSharedBlockGeneral);
    const ShaderParameterNameTable& names = SharedBlockDescriptors(kSharedBlockGeneral);
    // Rows texBlend (pixel only), mL2P (vertex only), nStageNum (both).
    const std::uint64_t nMask = (1ull << kRow_texBlend) | (1ull << kRow_mL2P) | (1ull << kRow_nStageNum);
    ASSERT_NE(FindParameterDescriptor(&names, kRow_texBlend), nullptr);
    for (std::uint32_t s = 0; s < kParameterStageCount; ++s) {
        SCOPED_TRACE(s);
        pShader->m_nSystemConstantMask = 0;
        std::uint32_t nShared = 0;
        for (std::uint32_t b = kSharedBlockTransform; b <= kSharedBlockCamera; ++b)
            nShared += m_pContext->GetBlock(b)->m_anStageParameterCounts[s];
        EXPECT_EQ(m_pContext->CountSharedParameters(s, *pShader), nShared);
        const std::uint32_t nGeneral = s == kParameterStageVertex ? 2u : s == kParameterStagePixel ? 2u : 0u;
        pShader->m_nSystemConstantMask = nMask;
        EXPECT_EQ(m_pContext->CountSharedParameters(s, *pShader), nShared + nGeneral);
        EXPECT_EQ(CountStageRows(general, s, nMask), nGeneral);
        // The shader's own blocks add their rows of the stage.
        ShaderParameterBlock* const pOwn =
            CreateShaderParameterBlock(&m_contextAllocator, &SharedBlockDescriptors(kSharedBlockCamera), 0);
        ASSERT_TRUE(pShader->AddParameterBlock(pOwn));
        ReleaseShaderParameterBlock(pOwn);
        EXPECT_EQ(CStandardShader::CountStageParameters(*pShader, s),
                  nShared + nGeneral + pOwn->m_anStageParameterCounts[s]);
        ReleaseShaderParameterBlock(pShader->m_apParameterBlocks[0]);
        pShader->m_apParameterBlocks[0] = nullptr;
    }
    EXPECT_EQ(m_pContext->CountSharedParameters(kParameterStageCount, *pShader), 0u);
}

// ---- Stage binding ------------------------------------------------------------------

TEST_F(ProgramSelectionTest, AnEntryBindsItsProgramsInStageOrderAndRecordsOnlyChanges)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    ASSERT_TRUE(pShader->SetPackedOptionsIndex(1));
    m_pContext->SetCurrentShader(pShader);
    Recorded();
    ASSERT_TRUE(CStandardShader::ApplyProgramEntry(*pShader, 1));
    const auto desc = [this](std::uint32_t s) { return Slot(s, 0)->m_pDescription; };
    EXPECT_EQ(Recorded(),
              Join({StageCommand(13, Slot(kArchiveVertex, 1)->m_pDescription),
                    StageCommand(16, desc(kArchiveHull)), StageCommand(17, desc(kArchiveDomain)),
                    StageCommand(15, desc(kArchiveGeometry)), StageCommand(18, desc(kArchiveCompute)),
                    StageCommand(14, Slot(kArchivePixel, 1)->m_pDescription)}));
    EXPECT_EQ(m_pDevice->GetRecordedStageProgram(kArchiveHull), desc(kArchiveHull));

    // The same entry again: nothing. Entry 0 keeps pixel 1 and drops the
    // other stages: vertex changes, and the cached hull, domain, geometry
    // and compute programs are unbound with handle 0.
    ASSERT_TRUE(CStandardShader::ApplyProgramEntry(*pShader, 1));
    EXPECT_TRUE(Recorded().empty());
    ASSERT_TRUE(CStandardShader::ApplyProgramEntry(*pShader, 0));
    EXPECT_EQ(Recorded(),
              Join({StageCommand(13, desc(kArchiveVertex)), StageCommand(16, nullptr),
                    StageCommand(17, nullptr), StageCommand(15, nullptr), StageCommand(18, nullptr)}));
    // Compute index -1 with no compute program cached records nothing.
    ASSERT_TRUE(CStandardShader::ApplyProgramEntry(*pShader, 0));
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(m_pContext->m_apCurrentPrograms[kArchiveCompute], nullptr);
}

TEST_F(ProgramSelectionTest, ABoundPixelProgramUploadsTheMaterialRowItReads)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    m_pContext->SetCurrentShader(pShader);
    ShaderParameterBlock* const pMaterial = m_pContext->GetBlock(kSharedBlockMaterial);
    ASSERT_TRUE(CStandardShader::ApplyProgramEntry(*pShader, 0));
    const ShaderParameterEntry& cDiff = pMaterial->Entry(kRow_cDiff);
    EXPECT_NE(cDiff.m_anArrayLocation[kParameterStagePixel], 0u) << "the pixel program reads cDiff";
    EXPECT_EQ(cDiff.m_anArrayLocation[kParameterStageVertex], 0u) << "the vertex program does not";
    EXPECT_EQ(pMaterial->Entry(kRow_cAmb).m_anArrayLocation[kParameterStagePixel], 0u);

    Recorded();
    SetVectorConstant(pMaterial, kRow_cDiff, 0.25f, 0.5f, 0.75f, 1.0f);
    m_pContext->CommitConstants();
    const std::vector<std::uint32_t> words = Recorded();
    ASSERT_FALSE(words.empty());
    const float afWant[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::vector<std::uint32_t> want = {(kCommandSetVertexConstant + 1) | 4u << 16,
                                       cDiff.m_anArrayLocation[kParameterStagePixel],
                                       0,
                                       0,
                                       0,
                                       0};
    std::memcpy(&want[2], afWant, sizeof afWant);
    EXPECT_EQ(words, want) << "one pixel-stage constant: cDiff";

    // A second bind of the same programs records nothing.
    ASSERT_TRUE(CStandardShader::ApplyProgramEntry(*pShader, 0));
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(ProgramSelectionTest, AForcedStageResolvesAgainButRecordsOnlyAChangedHandle)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    m_pContext->SetCurrentShader(pShader);
    ASSERT_TRUE(CStandardShader::CreateProgramObjects(*pShader));
    ShaderStageProgram* const pPixel = Slot(kArchivePixel, 0);
    ShaderParameterBlock* const pMaterial = m_pContext->GetBlock(kSharedBlockMaterial);
    Recorded();
    m_pContext->SetPixelProgram(pPixel);
    m_pContext->SetPixelProgram(pPixel);
    EXPECT_EQ(Recorded(), StageCommand(14, pPixel->m_pDescription)) << "command 14 once";

    ClearParameterDirtyRanges(pMaterial, ~0ull);
    pMaterial->m_nDirtyMask = 0;
    m_pContext->SetPixelProgram(pPixel);
    EXPECT_EQ(pMaterial->m_nDirtyMask, 0u) << "unchanged and not forced: no resolution";

    m_pContext->m_abStageForceRebind[kArchivePixel] = true; // a pass starts
    m_pContext->SetPixelProgram(pPixel);
    EXPECT_TRUE(pMaterial->m_nDirtyMask & (1ull << kRow_cDiff)) << "resolved again, whole row dirty";
    EXPECT_FALSE(m_pContext->m_abStageForceRebind[kArchivePixel]);
    EXPECT_TRUE(Recorded().empty()) << "the device already has the program";

    // The frame end forgets the device's programs: the next bind records.
    ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0));
    ASSERT_TRUE(m_pDevice->RecordEndFrame(0));
    m_cursor = ParameterCommandCursor::Over(m_words);
    m_nTaken = 0;
    m_pContext->SetPixelProgram(pPixel);
    EXPECT_EQ(Recorded(), StageCommand(14, pPixel->m_pDescription));
}

TEST_F(ProgramSelectionTest, BindingNoneAgainReleasesOnlyTheShadersRows)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    ShaderParameterBlock* const pOwn =
        CreateShaderParameterBlock(&m_contextAllocator, &SharedBlockDescriptors(kSharedBlockCamera), 0);
    ASSERT_TRUE(pShader->AddParameterBlock(pOwn));
    ReleaseShaderParameterBlock(pOwn);
    m_pContext->SetCurrentShader(pShader);
    m_pContext->SetHullProgram(nullptr); // takes the force byte
    ShaderParameterEntry& shared = m_pContext->GetBlock(kSharedBlockCamera)->Entry(kRow_vEye);
    ShaderParameterEntry& own = pOwn->Entry(kRow_vEye);
    shared.m_anArrayLocation[kParameterStageHull] = 0x10;
    own.m_anArrayLocation[kParameterStageHull] = 0x20;
    Recorded();
    m_pContext->SetHullProgram(nullptr);
    EXPECT_EQ(shared.m_anArrayLocation[kParameterStageHull], 0x10u) << "shared rows untouched";
    EXPECT_EQ(own.m_anArrayLocation[kParameterStageHull], 0u) << "the shader's rows resolved with none";
    EXPECT_TRUE(Recorded().empty());
    m_pContext->SetCurrentShader(nullptr);
}

TEST_F(ProgramSelectionTest, AProgramThatCannotBeRecordedIsNotTakenAsRecorded)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    ASSERT_TRUE(CStandardShader::CreateProgramObjects(*pShader));
    ShaderStageProgram* const pVertex = Slot(kArchiveVertex, 0);
    std::uint32_t anSmall[2] = {};
    ParameterCommandCursor full = ParameterCommandCursor::Over(anSmall);
    AttachDeviceCommandCursor(m_pDevice, &full);
    m_pContext->SetVertexProgram(pVertex);
    EXPECT_EQ(full.m_pNext, anSmall) << "no room for three words";
    EXPECT_EQ(m_pDevice->GetRecordedStageProgram(kArchiveVertex), nullptr);

    AttachDeviceCommandCursor(m_pDevice, &m_cursor);
    Recorded();
    m_pContext->SetVertexProgram(pVertex);
    EXPECT_EQ(Recorded(), StageCommand(13, pVertex->m_pDescription)) << "recorded once there is room";
    EXPECT_EQ(m_pDevice->GetRecordedStageProgram(kArchiveVertex), pVertex->m_pDescription);
}

TEST_F(ProgramSelectionTest, TheComputeTargetBinderRecordsNothing)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    m_pContext->SetCurrentShader(pShader);
    Recorded();
    int target = 0;
    ASSERT_TRUE(CStandardShader::BindComputeProgramOfEntry(
        *pShader, reinterpret_cast<ShaderComputeTarget*>(&target), 0));
    EXPECT_EQ(m_pContext->m_apCurrentPrograms[kArchiveCompute], Slot(kArchiveCompute, 0));
    EXPECT_EQ(m_pDevice->GetRecordedStageProgram(kArchiveCompute), nullptr);
    EXPECT_TRUE(Recorded().empty());
    ASSERT_TRUE(CStandardShader::BindComputeProgramOfEntry(*pShader, nullptr, 1));
    EXPECT_EQ(m_pContext->m_apCurrentPrograms[kArchiveCompute], nullptr);
    EXPECT_TRUE(Recorded().empty());
}

// ---- Pinned binding -----------------------------------------------------------------

TEST_F(ProgramSelectionTest, APinnedBindingMustFitTheCurrentShader)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    pShader->m_nSystemConstantMask = 1ull << kRow_nStageNum;
    std::int16_t anCounts[kParameterStageCount];
    for (std::uint32_t s = 0; s < kParameterStageCount; ++s)
        anCounts[s] = static_cast<std::int16_t>(CStandardShader::CountStageParameters(*pShader, s));

    TestPinnedBinding fits;
    fits.m_nKey = pShader->m_nSystemConstantMask;
    for (std::uint32_t s = 0; s < kParameterStageCount; ++s)
        fits.m_map.m_anCounts[s] = static_cast<std::uint16_t>(anCounts[s]);
    fits.m_map.m_anCounts[kArchivePixel] = 0xFFFF; // -1: any pixel count
    TestPinnedBinding otherKey;
    otherKey.m_nKey = 0;
    otherKey.m_map = fits.m_map;
    TestPinnedBinding otherCount;
    otherCount.m_nKey = fits.m_nKey;
    otherCount.m_map = fits.m_map;
    otherCount.m_map.m_anCounts[kArchiveVertex] = static_cast<std::uint16_t>(anCounts[kArchiveVertex] + 1);

    EXPECT_FALSE(m_pContext->SetPinnedProgramBinding(&fits)) << "no current shader";
    m_pContext->SetCurrentShader(pShader);
    struct Case {
        const char* what;
        PinnedProgramBinding* binding;
        bool result;
        PinnedProgramBinding* held;
    };
    const Case cases[] = {
        {"a pixel count of -1 accepts any", &fits, true, &fits},
        {"the same binding", &fits, true, &fits},
        {"another key", &otherKey, false, &fits},
        {"another vertex count", &otherCount, false, &fits},
        {"none", nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_pContext->SetPinnedProgramBinding(c.binding), c.result);
        EXPECT_EQ(m_pContext->GetPinnedProgramBinding(), c.held);
        EXPECT_EQ(fits.GetRefCount(), c.held == &fits ? 2 : 1);
        EXPECT_EQ(otherKey.GetRefCount(), 1);
        EXPECT_EQ(otherCount.GetRefCount(), 1);
    }
}

TEST_F(ProgramSelectionTest, UnderAPinnedBindingTheBinderOnlySwitchesPrograms)
{
    CStandardShader* const pShader = NewShader(ProgramArchive());
    ASSERT_NE(pShader, nullptr);
    m_pContext->SetCurrentShader(pShader);
    ASSERT_TRUE(CStandardShader::CreateProgramObjects(*pShader));
    TestPinnedBinding pinned;
    for (std::uint32_t s = 0; s < kParameterStageCount; ++s) pinned.m_map.m_anCounts[s] = 0xFFFF;
    pinned.m_map.m_anCounts[kArchivePixel] =
        static_cast<std::uint16_t>(CStandardShader::CountStageParameters(*pShader, kArchivePixel));
    ASSERT_TRUE(m_pContext->SetPinnedProgramBinding(&pinned));

    ShaderParameterBlock* const pMaterial = m_pContext->GetBlock(kSharedBlockMaterial);
    pMaterial->Entry(kRow_cDiff).m_anArrayLocation[kParameterStagePixel] = 0x1234;
    Recorded();
    m_pContext->SetPixelProgram(Slot(kArchivePixel, 0));
    EXPECT_EQ(pMaterial->Entry(kRow_cDiff).m_anArrayLocation[kParameterStagePixel], 0x1234u)
        << "the pinned layout stays";
    EXPECT_EQ(Recorded(), StageCommand(14, Slot(kArchivePixel, 0)->m_pDescription));
    EXPECT_EQ(m_pContext->m_apCurrentPrograms[kArchivePixel], Slot(kArchivePixel, 0));
    ASSERT_TRUE(m_pContext->SetPinnedProgramBinding(nullptr));
    EXPECT_FALSE(pinned.m_bDestroyed) << "the test holds its own reference";
}

} // namespace
