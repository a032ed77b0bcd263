// The standard shader's bind-and-draw operations over a headless device:
// what Bind hands the shared context, the compute section that
// SelectVariant and EndVariants open and close (commands 53 and 54), the
// commits before a draw or a dispatch, the shared context's per-stage and
// per-target commits, and a whole pass driven through the operations with
// the recorded words compared exactly.

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/gfx/shaders/ViewParameters.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vexa;
using Words = std::vector<std::uint32_t>;

std::uint32_t F(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}
std::uint32_t Loc(std::uint32_t nOffset, std::uint32_t nCount)
{
    return PackConstantLocation(1, nOffset, nCount);
}
constexpr std::uint64_t Bit(std::int32_t nRow)
{
    return std::uint64_t{1} << nRow;
}

void ClearDirty(ShaderParameterBlock* pBlock)
{
    pBlock->m_nDirtyMask = 0;
    ClearParameterDirtyRanges(pBlock, ~std::uint64_t{0});
}

// Binds rows of a block for one stage at the given locations, as a program
// that reads them would.
void BindRows(ShaderParameterBlock* pBlock, std::uint32_t nStage, const std::map<std::string, std::uint32_t>& rows)
{
    ProgramRegisterTable table;
    table.m_nIdentity = 1;
    table.m_nCapacity = 64;
    EXPECT_TRUE(AppendProgramRegisterRecords(&table, *pBlock, nStage, [&](std::string_view name) {
        const auto it = rows.find(std::string(name));
        return it == rows.end() ? 0u : it->second;
    }));
    BindParameterLocations(pBlock, nStage, &table, 0, false);
}

// The shader's own parameter row.
constexpr ShaderParameterDescriptor kOwnRows[1] = {{"vTint", 3, kParameterTypeFloat4, 0, 0}}; // vertex and pixel
constexpr ShaderParameterNameTable kOwnTable{nullptr, 0, 1, kOwnRows};

// Variants 0, 1 and 3 of the test archive have a compute program, 2 has none.
constexpr bool kComputeVariant[4] = {true, true, false, true};
constexpr std::uint32_t kVariants = 4;

// A standard shader with one own row whose compute variants dispatch
// (variant + 1, 2, 3) groups; it records the compute-section variants it
// was told about.
class CTestShader final : public CStandardShader {
public:
    bool GetDispatchSize(std::uint32_t* pX, std::uint32_t* pY, std::uint32_t* pZ) override
    {
        if (m_nSelectedVariant < 0) return false;
        *pX = static_cast<std::uint32_t>(m_nSelectedVariant) + 1;
        *pY = 2;
        *pZ = 3;
        return true;
    }
    bool PrepareCompute(ShaderComputeTarget*, std::uint32_t, std::uint32_t) override { return m_bPrepares; }
    void OnComputeSectionVariant(std::int32_t nVariant) override { m_sectionVariants.push_back(nVariant); }
    void OnComputeVariantSelected(ShaderComputeTarget* pTarget, std::int32_t nVariant) override
    {
        m_pSelectedTarget = pTarget;
        m_nComputeSelected = nVariant;
    }

    bool m_bPrepares = true;
    std::vector<std::int32_t> m_sectionVariants;
    ShaderComputeTarget* m_pSelectedTarget = nullptr;
    std::int32_t m_nComputeSelected = -1;
};

class StandardInterfaceTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pSegments = m_pDevice->GetSegments();
        ASSERT_NE(m_pSegments, nullptr);
        m_pContext = ShaderSharedContext::Acquire(m_pDevice, &m_blockAllocator);
        ASSERT_NE(m_pContext, nullptr);
        m_pArchive = LoadArchive();
        ASSERT_NE(m_pArchive, nullptr);
        m_pOptionBlock = CreateShaderParameterBlock(&m_blockAllocator, &kOwnTable, 0);
        ASSERT_NE(m_pOptionBlock, nullptr);
        SetUpShader(m_shader.emplace());
        for (std::uint32_t i = 0; i < kSharedBlockCount; ++i) ClearDirty(m_pContext->GetBlock(i));
        m_pFrom = Cursor();
    }
    void TearDown() override
    {
        // The stand-in programs are the fixture's, not the shader's.
        for (ShaderStageProgram*& pSlot : m_apProgramSlots) pSlot = nullptr;
        m_shader.reset();
        if (m_pOptionBlock) ReleaseShaderParameterBlock(m_pOptionBlock);
        if (m_pArchive) m_pArchive->Release();
        while (ShaderSharedContext* pContext = ShaderSharedContext::Current()) ReleaseLocked(pContext);
        EXPECT_EQ(m_blockAllocator.GetLiveBlocks(), 0);
        if (m_pSegments) m_pSegments->EndFrame();
        gfxtest::DeviceTest::TearDown();
    }

    ShaderArchive* LoadArchive()
    {
        datawriters::CShaderArchiveWriter w;
        w.m_nEntriesPerCombination = kVariants;
        w.m_blocks.push_back({0, {}});
        for (bool bCompute : kComputeVariant) {
            datawriters::ArchiveEntry entry{0, 0, 0};
            entry.m_nCompute = bCompute ? 0 : -1;
            w.m_entries.push_back(entry);
        }
        w.m_programs[datawriters::kVertex].push_back(datawriters::ArchiveTestProgram(datawriters::kVertex, 0));
        w.m_programs[datawriters::kPixel].push_back(datawriters::ArchiveTestProgram(datawriters::kPixel, 0));
        w.m_programs[datawriters::kCompute].push_back(datawriters::ArchiveTestProgram(datawriters::kCompute, 0));
        const std::vector<std::uint8_t> bytes = w.Build();
        CMemoryInputStream stream;
        stream.Open(bytes.data(), 0, bytes.size());
        return ReadShaderArchive(&stream, &m_blockAllocator);
    }
    // What the set-up gives a shader: device, shared context, archive and
    // option block (each with its reference), the first entry list.
    void SetUpShader(CTestShader& shader)
    {
        shader.m_pDevice = m_pDevice;
        AddRefLocked(m_pDevice);
        shader.m_pSharedContext = m_pContext;
        AddRefLocked(m_pContext);
        shader.m_pArchive = m_pArchive;
        m_pArchive->AddRef();
        shader.m_pOptionBlock = m_pOptionBlock;
        shader.m_pProgramEntries = m_pArchive->EntryAddress(0);
        // Every program of the archive as created: stand-in objects without
        // a description, so that binding them records no program command.
        // The pixel program reads the shader's own row vTint at (0, 1),
        // its slot after the shared rows; the others read nothing.
        for (std::uint32_t nStage = 0; nStage < kProgramStageCount; ++nStage) {
            m_apProgramSlots[nStage] = nStage == kArchivePixel ? &m_pixelProgram : &m_program;
            shader.m_apStagePrograms[nStage] = &m_apProgramSlots[nStage];
        }
        shader.m_nStateFlags &= ~kShaderStateRebuildPrograms;
        ProgramRegisterTable& pixel = m_pixelProgram.m_bindings;
        pixel.m_nIdentity = 2;
        pixel.m_nCapacity = 64;
        pixel.m_records.assign(m_pContext->CountSharedParameters(kParameterStagePixel, shader), {});
        const auto vTint = [](std::string_view name) { return name == "vTint" ? Loc(0, 1) : 0u; };
        EXPECT_TRUE(AppendProgramRegisterRecords(&pixel, *m_pOptionBlock, kParameterStagePixel, vTint));
    }

    std::uint32_t* Cursor() const { return m_pSegments->GetCursor()->m_pNext; }
    // The words recorded since the last look.
    Words Recorded()
    {
        Words words(m_pFrom, Cursor());
        m_pFrom = Cursor();
        return words;
    }

    testsupport::CCountingAllocator m_blockAllocator;
    CGraphicsDevice* m_pDevice = nullptr;
    CDisplayListSegments* m_pSegments = nullptr;
    ShaderSharedContext* m_pContext = nullptr;
    ShaderArchive* m_pArchive = nullptr;
    ShaderParameterBlock* m_pOptionBlock = nullptr;
    std::optional<CTestShader> m_shader;
    ShaderStageProgram m_program;
    ShaderStageProgram m_pixelProgram;
    ShaderStageProgram* m_apProgramSlots[kProgramStageCount] = {};
    std::uint32_t* m_pFrom = nullptr;
};

const Words kOpen = {kCmdBeginVariantPass};
const Words kClose = {kCmdEndVariantPass};

// ---- Compute sections -------------------------------------------------------------------

TEST_F(StandardInterfaceTest, ComputeSectionsOpenOnceForARunOfComputeVariantsAndAlternate)
{
    struct Step {
        const char* what;
        std::int32_t nSelect; // -1: EndVariants
        Words words;
        bool bOpenAfter;
    };
    const Step steps[] = {
        {"first compute variant opens", 0, kOpen, true},
        {"second compute variant stays in the section", 1, {}, true},
        {"a variant without compute closes", 2, kClose, false},
        {"again without compute: nothing", 2, {}, false},
        {"EndVariants after a variant without compute", -1, {}, false},
        {"a compute variant opens again", 3, kOpen, true},
        {"EndVariants after a compute variant closes", -1, kClose, false},
    };
    for (const Step& s : steps) {
        if (s.nSelect >= 0)
            EXPECT_TRUE(m_shader->SelectVariant(s.nSelect)) << s.what;
        else
            m_shader->EndVariants();
        EXPECT_EQ(Recorded(), s.words) << s.what;
        EXPECT_EQ(m_pDevice->IsComputeSectionOpen(), s.bOpenAfter) << s.what;
    }
    EXPECT_EQ(m_shader->m_sectionVariants, std::vector<std::int32_t>{1})
        << "only the variant selected inside an open section is reported";
}

TEST_F(StandardInterfaceTest, AFailedSelectionLeavesTheVariantAndTheSectionAlone)
{
    struct Case {
        const char* what;
        std::int32_t nBefore; // the variant selected first
        std::int32_t nSelect;
    };
    const Case cases[] = {
        {"past the entries, section open", 0, 4},
        {"past the entries, section closed", 2, 99},
        {"a negative variant, section open", 1, -1},
        {"a negative variant, section closed", 2, -7},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_shader->SelectVariant(c.nBefore)) << c.what;
        const bool bOpen = m_pDevice->IsComputeSectionOpen();
        Recorded();
        EXPECT_FALSE(m_shader->SelectVariant(c.nSelect)) << c.what;
        EXPECT_EQ(m_shader->m_nSelectedVariant, c.nBefore) << c.what;
        EXPECT_EQ(m_pDevice->IsComputeSectionOpen(), bOpen) << c.what;
        EXPECT_TRUE(Recorded().empty()) << c.what;
    }
    m_shader->EndVariants();
}

TEST_F(StandardInterfaceTest, EndBindingClosesTheSectionAndResetsOnlyTheFirstVariant)
{
    ASSERT_TRUE(m_shader->SelectVariant(3));
    Recorded();
    m_shader->EndBinding();
    EXPECT_EQ(Recorded(), kClose);
    EXPECT_EQ(m_shader->m_nSelectedVariant, 3) << "variant 3 is not reset";

    // Binding entry 0 binds its compute program.
    ASSERT_TRUE(m_shader->BindFirstVariant());
    EXPECT_EQ(m_shader->m_nSelectedVariant, 0);
    EXPECT_EQ(Recorded(), kOpen) << "variant 0 has a compute program";
    m_shader->EndBinding();
    EXPECT_EQ(m_shader->m_nSelectedVariant, -1);
    EXPECT_EQ(Recorded(), kClose);
}

TEST_F(StandardInterfaceTest, ASectionCommandWithoutRoomLeavesTheSectionAsItWas)
{
    std::uint32_t anWords[1];
    ParameterCommandCursor full{anWords, anWords, false};
    AttachDeviceCommandCursor(m_pDevice, &full);
    EXPECT_FALSE(m_pDevice->RecordComputeSection(true));
    EXPECT_FALSE(m_pDevice->IsComputeSectionOpen());
    EXPECT_TRUE(m_pDevice->RecordComputeSection(false)) << "already closed: nothing to record";
    AttachDeviceCommandCursor(m_pDevice, nullptr);
}

TEST_F(StandardInterfaceTest, ANewDisplayModeForgetsTheOpenSection)
{
    ASSERT_TRUE(m_shader->SelectVariant(0));
    ASSERT_TRUE(m_pDevice->IsComputeSectionOpen());
    m_pSegments->EndFrame();
    ASSERT_TRUE(InitializeGraphicsDevice(m_pDevice, &m_mode, nullptr));
    m_pSegments = m_pDevice->GetSegments();
    ASSERT_NE(m_pSegments, nullptr);
    EXPECT_FALSE(m_pDevice->IsComputeSectionOpen()) << "the new executor has no section open";
    m_pFrom = Cursor();
    ASSERT_TRUE(m_shader->SelectVariant(1));
    EXPECT_EQ(Recorded(), kOpen) << "the next compute variant opens one on it";
    m_shader->EndVariants();
}

// ---- Binding ----------------------------------------------------------------------------

TEST_F(StandardInterfaceTest, BindHandsTheContextTheLightingRecordsChoices)
{
    int provider = 0;
    struct Case {
        const char* what;
        std::uint32_t nExcluded, nFogMode, nFogVariant, nShadowFlags;
        bool bProvider;
        bool bShadowBit;
    };
    const Case cases[] = {
        {"defaults", 0, 0, 1, 0, true, false},
        {"excluded point lights, fog mode 2", 2, 2, 1, 0, false, false},
        {"shadow flags without a provider", 1, 2, 0, 4, false, false},
        {"shadow flags with a provider", 3, 3, 0, 1, true, true},
    };
    for (const Case& c : cases) {
        std::uint32_t* const w = m_shader->m_lightingOptions.m_anWords;
        w[5] = c.nExcluded;
        w[6] = c.nFogMode;
        w[7] = c.nFogVariant;
        w[8] = c.nShadowFlags;
        m_pContext->GetViewParameters()->m_pShadowTextureProvider = c.bProvider ? &provider : nullptr;
        m_shader->m_nStateFlags &= ~kShaderStateBindShadowTextures;
        m_pContext->SetCurrentShader(nullptr);

        EXPECT_TRUE(m_shader->Bind()) << c.what;
        EXPECT_EQ(m_pContext->GetCurrentShader(), &*m_shader) << c.what;
        EXPECT_EQ(m_pContext->GetBlock(kShaderBlockOption), m_pOptionBlock) << c.what;
        EXPECT_EQ(m_pContext->GetExcludedLightKind(), c.nExcluded) << c.what;
        EXPECT_EQ(m_pContext->GetFogMode(), c.nFogMode) << c.what;
        EXPECT_EQ(m_pContext->GetFogFormulaVariant(), c.nFogVariant) << c.what;
        EXPECT_EQ((m_shader->m_nStateFlags & kShaderStateBindShadowTextures) != 0, c.bShadowBit) << c.what;
    }
    m_pContext->GetViewParameters()->m_pShadowTextureProvider = nullptr;
}

TEST_F(StandardInterfaceTest, BindRecomputesTheFogConstantsOnlyWhenTheFogPairChanges)
{
    FogRecord& fog = m_pContext->GetViewParameters()->m_fog;
    fog.m_nType = 1;
    fog.m_fStart = 10.0f;
    fog.m_fEnd = 20.0f;
    ShaderParameterBlock* const pLighting = m_pContext->GetBlock(kSharedBlockLighting);
    m_shader->m_lightingOptions.m_anWords[6] = 1;
    m_shader->m_lightingOptions.m_anWords[7] = 1;
    ASSERT_TRUE(m_shader->Bind());
    EXPECT_TRUE(pLighting->m_nDirtyMask & Bit(kRow_fog)) << "a new pair: fog from the view's record";
    const std::uint32_t anFog[4] = {pLighting->Entry(kRow_fog).m_anInline[0], pLighting->Entry(kRow_fog).m_anInline[1],
                                    pLighting->Entry(kRow_fog).m_anInline[2], pLighting->Entry(kRow_fog).m_anInline[3]};

    ClearDirty(pLighting);
    fog.m_fEnd = 40.0f;
    ASSERT_TRUE(m_shader->Bind());
    EXPECT_FALSE(pLighting->m_nDirtyMask & Bit(kRow_fog)) << "the same pair: the constants stay";
    EXPECT_EQ(pLighting->Entry(kRow_fog).m_anInline[1], anFog[1]);
}

TEST_F(StandardInterfaceTest, AFailedBindLeavesTheContextWithoutAnOptionBlock)
{
    struct Case {
        const char* what;
        bool bCompute;
        bool bArchive;
        bool bPrepares;
        bool bResult;
        bool bCurrent; // the shader is current afterwards
    };
    const Case cases[] = {
        {"Bind", false, true, true, true, true},
        {"Bind without a program entry", false, false, true, false, true},
        {"BindCompute", true, true, true, true, true},
        {"BindCompute without a program entry", true, false, true, false, true},
        {"BindCompute refused by PrepareCompute", true, true, false, false, false},
    };
    int target = 0;
    auto* const pTarget = reinterpret_cast<ShaderComputeTarget*>(&target);
    for (const Case& c : cases) {
        m_pContext->SetCurrentShader(nullptr);
        m_shader->m_pArchive = c.bArchive ? m_pArchive : nullptr;
        m_shader->m_bPrepares = c.bPrepares;
        const bool bResult = c.bCompute ? m_shader->BindCompute(pTarget, 1, 2) : m_shader->Bind();
        EXPECT_EQ(bResult, c.bResult) << c.what;
        EXPECT_EQ(m_pContext->GetCurrentShader() == &*m_shader, c.bCurrent) << c.what;
        EXPECT_EQ(m_pContext->GetBlock(kShaderBlockOption), c.bResult ? m_pOptionBlock : nullptr) << c.what;
        EXPECT_TRUE(Recorded().empty()) << c.what;
    }
    m_shader->m_pArchive = m_pArchive;
}

TEST_F(StandardInterfaceTest, TheBaseShaderRefusesComputeBindingOnAnyTarget)
{
    CStandardShader base;
    base.m_pSharedContext = m_pContext;
    AddRefLocked(m_pContext);
    int target = 0;
    for (ShaderComputeTarget* pTarget :
         {reinterpret_cast<ShaderComputeTarget*>(&target), static_cast<ShaderComputeTarget*>(nullptr)}) {
        EXPECT_FALSE(base.BindCompute(pTarget, 0, 0));
        EXPECT_EQ(m_pContext->GetCurrentShader(), nullptr) << "refused before becoming current";
    }
}

TEST_F(StandardInterfaceTest, ComputeVariantsOnATargetAreReportedAndRecordNothing)
{
    int target = 0;
    auto* const pTarget = reinterpret_cast<ShaderComputeTarget*>(&target);
    EXPECT_TRUE(m_shader->SelectComputeVariant(pTarget, 1));
    EXPECT_EQ(m_shader->m_nSelectedVariant, 1);
    EXPECT_EQ(m_shader->m_pSelectedTarget, pTarget);
    EXPECT_EQ(m_shader->m_nComputeSelected, 1);

    EXPECT_FALSE(m_shader->SelectComputeVariant(pTarget, 9)) << "no such entry";
    EXPECT_FALSE(m_shader->SelectComputeVariant(pTarget, -1));
    EXPECT_EQ(m_shader->m_nSelectedVariant, 1) << "a failed selection keeps the variant";
    EXPECT_EQ(m_shader->m_nComputeSelected, 1) << "and reports nothing";
    m_shader->ResetComputeVariant();
    EXPECT_EQ(m_shader->m_nSelectedVariant, -1);
    EXPECT_TRUE(Recorded().empty()) << "the target path records no display-list command";
    EXPECT_FALSE(m_pDevice->IsComputeSectionOpen());
}

// ---- Commits ----------------------------------------------------------------------------

TEST_F(StandardInterfaceTest, CommitPacksTheLightsOnlyWhenLightRowsChanged)
{
    ShaderParameterBlock* const pLighting = m_pContext->GetBlock(kSharedBlockLighting);
    ShaderParameterBlock* const pBuffers = m_pContext->GetBlock(kSharedBlockLightBuffers);
    m_shader->m_lightingOptions.m_anWords[1] = 2; // two directional lights at most
    DirectionalLightRecord lights[3] = {};
    ViewParameterBlock* const pView = m_pContext->GetViewParameters();
    pView->m_anLightCounts[0] = 3;
    pView->m_pDirectionalLights = lights;
    ASSERT_TRUE(m_shader->Bind());
    struct Case {
        const char* what;
        std::uint64_t nLighting, nBuffers;
        bool bPacked;
    };
    const Case cases[] = {
        {"nothing changed", 0, 0, false},
        {"ambient only (row 0)", Bit(kRow_ambLit), 0, false},
        {"a light direction", Bit(kRow_litDir), 0, true},
        {"the occlusion row", Bit(kRow_litOcc), 0, true},
        {"the directional light buffer", 0, Bit(kRow_DirLit), true},
        {"the main light buffer (row 4)", 0, Bit(kRow_MainLit), false},
    };
    for (const Case& c : cases) {
        m_pContext->SetPackedLightCounts(0xFFFFFFFFu);
        pLighting->m_nDirtyMask = c.nLighting;
        pBuffers->m_nDirtyMask = c.nBuffers;
        m_shader->CommitParameters();
        EXPECT_EQ(m_pContext->GetPackedLightCounts() != 0xFFFFFFFFu, c.bPacked) << c.what;
        EXPECT_EQ(pLighting->m_nDirtyMask, 0u) << c.what;
        EXPECT_EQ(pBuffers->m_nDirtyMask, c.nBuffers & ~std::uint64_t{0xf})
            << c.what << ": the light-count rows are cleared, the main light is not";
    }
    EXPECT_EQ(m_pContext->GetPackedLightCounts() & 0xFF, 0xFFu) << "the last case packed nothing";
    pLighting->m_nDirtyMask = Bit(kRow_litCol);
    m_shader->CommitParameters();
    EXPECT_EQ(m_pContext->GetPackedLightCounts() & 0xFF, 2u) << "three lights cut to the record's limit";
    pView->m_anLightCounts[0] = 0;
    pView->m_pDirectionalLights = nullptr;
}

TEST_F(StandardInterfaceTest, ARaisedWorkingBlockIsRefreshedBeforeCountingAndCommitting)
{
    m_shader->m_nStateFlags |= kShaderStateWorkingChanged;
    EXPECT_EQ(m_shader->GetVariantCount(), kVariants);
    EXPECT_FALSE(m_shader->m_nStateFlags & kShaderStateWorkingChanged);
    m_shader->m_nStateFlags |= kShaderStateWorkingChanged;
    EXPECT_EQ(m_shader->GetComputeVariantCount(), kVariants);
    EXPECT_TRUE(m_shader->m_nStateFlags & kShaderStateWorkingChanged) << "the compute count refreshes nothing";
    m_shader->CommitParameters();
    EXPECT_FALSE(m_shader->m_nStateFlags & kShaderStateWorkingChanged);
    m_shader->m_nStateFlags |= kShaderStateWorkingChanged;
    m_shader->CommitComputeParameters(nullptr);
    EXPECT_FALSE(m_shader->m_nStateFlags & kShaderStateWorkingChanged);
}

// Rows of three blocks bound for the vertex and the pixel stage, dirty: the
// pixel and the vertex commits each send their stage's rows only, and every
// dirty mask is clear afterwards.
TEST_F(StandardInterfaceTest, PixelAndVertexCommitsSendTheirStagesRowsOnly)
{
    ShaderParameterBlock* const pMaterial = m_pContext->GetBlock(kSharedBlockMaterial);
    ShaderParameterBlock* const pCamera = m_pContext->GetBlock(kSharedBlockCamera);
    BindRows(pMaterial, kParameterStageVertex, {{"cDiff", Loc(0, 1)}});
    BindRows(pMaterial, kParameterStagePixel, {{"cDiff", Loc(16, 1)}});
    BindRows(pCamera, kParameterStagePixel, {{"vEye", Loc(32, 1)}});
    BindRows(m_pOptionBlock, kParameterStageVertex, {{"vTint", Loc(48, 1)}});
    BindRows(m_pOptionBlock, kParameterStagePixel, {{"vTint", Loc(64, 1)}});
    m_pContext->SetCurrentShader(&*m_shader);

    // Values that differ each round, so that the setters mark the rows.
    const auto Dirty = [&](float s) {
        for (std::uint32_t i = 0; i < kSharedBlockCount; ++i) ClearDirty(m_pContext->GetBlock(i));
        ClearDirty(m_pOptionBlock);
        SetVectorConstant(pMaterial, kRow_cDiff, s, s, s, 1.0f);
        SetVectorConstant(pMaterial, kRow_cSpec, s, 7, 7, 7); // read by no program
        SetVectorConstant(pCamera, kRow_vEye, 1, 2, 3, s);
        SetVectorConstant(m_pOptionBlock, 0, 4, 3, 2, s);
    };
    const auto ExpectClean = [&](const char* what) {
        for (std::uint32_t i = 0; i < kContextBlockSlotCount; ++i)
            if (ShaderParameterBlock* pBlock = m_pContext->GetBlock(i)) {
                EXPECT_EQ(pBlock->m_nDirtyMask, 0u) << what << " block " << i;
            }
    };

    Dirty(0.5f);
    m_pContext->CommitPixelConstants();
    const Words pixel = {
        57 | 4u << 16, Loc(16, 1), F(0.5f), F(0.5f), F(0.5f), F(1.0f),
        57 | 4u << 16, Loc(32, 1), F(1.0f), F(2.0f), F(3.0f), F(0.5f),
        57 | 4u << 16, Loc(64, 1), F(4.0f), F(3.0f), F(2.0f), F(0.5f),
    };
    EXPECT_EQ(Recorded(), pixel);
    ExpectClean("pixel");

    Dirty(0.25f);
    m_pContext->CommitVertexConstants();
    const Words vertex = {
        56 | 4u << 16, Loc(0, 1),  F(0.25f), F(0.25f), F(0.25f), F(1.0f),
        56 | 4u << 16, Loc(48, 1), F(4.0f),  F(3.0f),  F(2.0f),  F(0.25f),
    };
    EXPECT_EQ(Recorded(), vertex);
    ExpectClean("vertex");

    m_pContext->CommitPixelConstants();
    m_pContext->CommitVertexConstants();
    EXPECT_TRUE(Recorded().empty()) << "nothing dirty, nothing sent";
    m_pContext->SetCurrentShader(nullptr);
}

TEST_F(StandardInterfaceTest, TheVertexCommitRecomputesTheObjectMatricesTheGeneralBlockReads)
{
    ShaderParameterBlock* const pTransform = m_pContext->GetBlock(kSharedBlockTransform);
    ShaderParameterBlock* const pGeneral = m_pContext->GetBlock(kSharedBlockGeneral);
    m_shader->m_nSystemConstantMask = Bit(kRow_mL2P);
    m_pContext->SetCurrentShader(&*m_shader);
    ProgramRegisterTable table;
    table.m_nIdentity = 1;
    table.m_nCapacity = 64;
    ASSERT_TRUE(AppendProgramRegisterRecords(&table, *pGeneral, kParameterStageVertex, [](std::string_view name) {
        return name == "mL2P" ? Loc(0, 1) : 0u;
    }));
    BindParameterLocationsListed(m_pContext->GetGeneralBlock(), kParameterStageVertex, &table, 0, false);
    for (std::uint32_t i = 0; i < kSharedBlockCount; ++i) ClearDirty(m_pContext->GetBlock(i));
    ClearDirty(m_pOptionBlock);

    const float palette[12] = {2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3};
    SetVectorConstantArray(pTransform, kRow_mL2W, 0, 3, palette);
    m_pContext->CommitPixelConstants();
    EXPECT_TRUE(Recorded().empty()) << "the pixel commit leaves the matrices alone";
    EXPECT_FLOAT_EQ(m_pContext->Data().m_amL2P[0], 1.0f);

    SetVectorConstantArray(pTransform, kRow_mL2W, 0, 3, palette);
    m_pContext->CommitVertexConstants();
    const float l2p[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1};
    Words expected = {56 | 16u << 16, Loc(0, 1)};
    for (float f : l2p) expected.push_back(F(f));
    EXPECT_EQ(Recorded(), expected);
    m_pContext->SetCurrentShader(nullptr);
}

TEST_F(StandardInterfaceTest, TheTargetCommitDeliversRowsWithoutRecordingAndComputesPendingScatter)
{
    ShaderParameterBlock* const pMaterial = m_pContext->GetBlock(kSharedBlockMaterial);
    BindRows(pMaterial, kParameterStagePixel, {{"cDiff", Loc(16, 1)}});
    int target = 0;
    auto* const pTarget = reinterpret_cast<ShaderComputeTarget*>(&target);
    struct Case {
        std::uint32_t nFogMode;
        bool bStillPending;
    };
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{4, false}, Case{7, false}}) {
        ClearDirty(pMaterial);
        SetVectorConstant(pMaterial, kRow_cDiff, 0.25f, 0.5f, 0.75f, static_cast<float>(c.nFogMode));
        m_pContext->SetFogMode(c.nFogMode);
        m_pContext->SetScatterPending(true);
        m_shader->CommitComputeParameters(pTarget);
        EXPECT_TRUE(Recorded().empty()) << c.nFogMode;
        EXPECT_EQ(pMaterial->m_nDirtyMask, 0u) << c.nFogMode;
        EXPECT_EQ(pMaterial->Entry(kRow_cDiff).m_nDirtyCount, 0u) << "delivered: no range left";
        EXPECT_EQ(m_pContext->IsScatterPending(), c.bStillPending) << c.nFogMode;
    }
    m_pContext->CommitPixelConstants();
    EXPECT_TRUE(Recorded().empty()) << "the rows went to the target already";
}

// ---- A pass -------------------------------------------------------------------------------

// The display-list protocol of a pass: Bind; per variant SelectVariant,
// CommitParameters, a dispatch when a compute program is bound (else the
// draw, which this pass leaves out), ResetVariant; EndVariants; Unbind.
void RunPass(CShader& shader, ShaderSharedContext& context, CGraphicsDevice* pDevice)
{
    if (!shader.Bind()) return;
    const std::uint32_t n = shader.GetVariantCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!shader.SelectVariant(static_cast<std::int32_t>(i))) continue;
        shader.CommitParameters();
        std::uint32_t x = 0, y = 0, z = 0;
        if (context.m_apCurrentPrograms[kParameterStageCompute] && shader.GetDispatchSize(&x, &y, &z))
            RecordComputeDispatch(pDevice, x, y, z);
        shader.ResetVariant();
    }
    shader.EndVariants();
    shader.Unbind();
}

TEST_F(StandardInterfaceTest, APassRecordsSectionsConstantsAndDispatchesInOrder)
{
    BindRows(m_pOptionBlock, kParameterStagePixel, {{"vTint", Loc(0, 1)}});
    ClearDirty(m_pOptionBlock);
    SetVectorConstant(m_pOptionBlock, 0, 1, 2, 3, 4);
    RunPass(*m_shader, *m_pContext, m_pDevice);
    const Words expected = {
        kCmdBeginVariantPass,                                         // variant 0 opens the section
        57 | 4u << 16, Loc(0, 1), F(1.0f), F(2.0f), F(3.0f), F(4.0f), // the own row, once
        kCmdDispatch, 1, 2, 3,
        kCmdDispatch, 2, 2, 3,                                        // variant 1 in the same section
        kCmdEndVariantPass,                                           // variant 2 draws
        kCmdBeginVariantPass, kCmdDispatch, 4, 2, 3,                  // variant 3
        kCmdEndVariantPass,                                           // EndVariants
    };
    EXPECT_EQ(Recorded(), expected);
    EXPECT_EQ(m_shader->m_sectionVariants, std::vector<std::int32_t>{1});
    EXPECT_EQ(m_shader->m_nSelectedVariant, -1);
    EXPECT_EQ(m_pContext->GetCurrentShader(), &*m_shader) << "current until another shader binds";

    // The same pass again: the row is clean, the sections repeat.
    RunPass(*m_shader, *m_pContext, m_pDevice);
    const Words again = {kCmdBeginVariantPass, kCmdDispatch, 1, 2, 3, kCmdDispatch, 2, 2, 3,
                         kCmdEndVariantPass,   kCmdBeginVariantPass, kCmdDispatch, 4, 2, 3, kCmdEndVariantPass};
    EXPECT_EQ(Recorded(), again);
    m_pContext->SetCurrentShader(nullptr);
}

} // namespace
