// The shared shader context: its lifetime under the reference lock, its six
// blocks and their defaults, the current shader's blocks, and the commit of
// dirty rows as constant commands compared word for word.

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace vexa;

std::uint32_t F(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

std::uint32_t Loc(std::uint32_t nOffset, std::uint32_t nCount)
{
    return PackConstantLocation(1, nOffset, nCount);
}

std::uint64_t Bit(std::int32_t nRow)
{
    return std::uint64_t{1} << nRow;
}

// A program register table of one stage from name -> location.
ProgramRegisterTable Table(const ShaderParameterBlock& block, std::uint32_t nStage,
                           const std::map<std::string, std::uint32_t>& locations)
{
    ProgramRegisterTable table;
    table.m_nIdentity = 1;
    table.m_nCapacity = 64;
    EXPECT_TRUE(AppendProgramRegisterRecords(&table, block, nStage, [&](std::string_view name) {
        const auto it = locations.find(std::string(name));
        return it == locations.end() ? 0u : it->second;
    }));
    return table;
}

void ClearDirty(ShaderParameterBlock* pBlock)
{
    pBlock->m_nDirtyMask = 0;
    ClearParameterDirtyRanges(pBlock, ~std::uint64_t{0});
}

class SharedContextTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = Create();
        ASSERT_NE(m_pDevice, nullptr);
        m_words.assign(4096, 0);
        m_cursor = ParameterCommandCursor::Over(m_words);
        AttachDeviceCommandCursor(m_pDevice, &m_cursor);
    }
    void TearDown() override
    {
        while (ShaderSharedContext* pContext = ShaderSharedContext::Current()) ReleaseLocked(pContext);
        for (CShader* pShader : m_shaders) pShader->Release();
        EXPECT_EQ(m_contextAllocator.GetLiveBlocks(), 0) << "the context or a shader left memory behind";
        AttachDeviceCommandCursor(m_pDevice, nullptr);
        gfxtest::DeviceTest::TearDown();
    }

    ShaderSharedContext* AcquireContext()
    {
        ShaderSharedContext* const pContext = ShaderSharedContext::Acquire(m_pDevice, &m_contextAllocator);
        EXPECT_NE(pContext, nullptr);
        return pContext;
    }

    // A shader whose memory comes from the counting allocator.
    CShader* NewShader()
    {
        void* pMemory = m_contextAllocator.Allocate(sizeof(CStandardShader), nullptr);
        auto* pShader = new (pMemory) CStandardShader();
        pShader->m_pAllocator = &m_contextAllocator;
        m_shaders.push_back(pShader);
        return pShader;
    }

    // The words recorded since the last call.
    std::vector<std::uint32_t> Recorded()
    {
        std::vector<std::uint32_t> words(m_words.data() + m_nTaken, m_cursor.m_pNext);
        m_nTaken = static_cast<std::size_t>(m_cursor.m_pNext - m_words.data());
        return words;
    }

    testsupport::CCountingAllocator m_contextAllocator;
    CGraphicsDevice* m_pDevice = nullptr;
    std::vector<std::uint32_t> m_words;
    ParameterCommandCursor m_cursor;
    std::size_t m_nTaken = 0;
    std::vector<CShader*> m_shaders;
};

TEST_F(SharedContextTest, AcquireCountsOneSharedObjectAndTheLastReleaseDestroysIt)
{
    const std::int32_t nDeviceRefs = m_pDevice->GetRefCount();
    ShaderSharedContext* const pFirst = AcquireContext();
    EXPECT_EQ(pFirst->GetRefCount(), 1);
    EXPECT_EQ(m_pDevice->GetRefCount(), nDeviceRefs + 1);
    EXPECT_EQ(ShaderSharedContext::Acquire(nullptr, nullptr), pFirst);
    EXPECT_EQ(pFirst->GetRefCount(), 2);
    EXPECT_EQ(ShaderSharedContext::Current(), pFirst);

    ReleaseLocked(pFirst);
    EXPECT_EQ(ShaderSharedContext::Current(), pFirst);
    ReleaseLocked(pFirst);
    EXPECT_EQ(ShaderSharedContext::Current(), nullptr);
    EXPECT_EQ(m_contextAllocator.GetLiveBlocks(), 0);
    EXPECT_EQ(m_pDevice->GetRefCount(), nDeviceRefs);

    ShaderSharedContext* const pSecond = AcquireContext();
    EXPECT_EQ(pSecond->GetRefCount(), 1);
    EXPECT_EQ(ShaderSharedContext::Current(), pSecond);
}

TEST_F(SharedContextTest, AFailedAllocationPublishesNothingAndHoldsNoDevice)
{
    const std::int32_t nDeviceRefs = m_pDevice->GetRefCount();
    m_contextAllocator.FailAfter(0);
    EXPECT_EQ(ShaderSharedContext::Acquire(m_pDevice, &m_contextAllocator), nullptr);
    EXPECT_EQ(ShaderSharedContext::Current(), nullptr);
    EXPECT_EQ(m_pDevice->GetRefCount(), nDeviceRefs);
    m_contextAllocator.FailAfter(-1);
    EXPECT_NE(AcquireContext(), nullptr);
}

TEST_F(SharedContextTest, TheSixBlocksCarryTheirRowsStagesAndTypes)
{
    constexpr std::uint8_t V = 1, P = 2, H = 4, D = 8, G = 16, C = 32;
    struct Row {
        std::uint32_t block;
        std::int32_t row;
        const char* name;
        std::uint8_t stages;
        std::int8_t type;
        std::uint16_t count;
    };
    const Row rows[] = {
        {kSharedBlockTransform, kRow_mL2W, "mL2W", V, 4, 1536},
        {kSharedBlockTransform, kRow_mW2P, "mW2P", V | P | H | D | G, 7, 0},
        {kSharedBlockTransform, kRow_mW2S, "mW2S", V | P | D, 7, 4},
        {kSharedBlockTransform, kRow_mP2S, "mP2S", V | P, 7, 4},
        {kSharedBlockTransform, kRow_mL2WPrev, "mL2WPrev", V, 4, 1536},
        {kSharedBlockMaterial, kRow_vMatSrc, "vMatSrc", V | P, 4, 0},
        {kSharedBlockMaterial, kRow_bSpec, "bSpec", V | P, 6, 0},
        {kSharedBlockLighting, kRow_ambLit, "ambLit", V | P | C, 4, 0},
        {kSharedBlockLighting, kRow_fog, "fog", V | P | G | C, 4, 0},
        {kSharedBlockLighting, kRow_litDir, "litDir", V | P | G | C, 4, 24},
        {kSharedBlockLighting, kRow_litCol, "litCol", V | P | C, 4, 32},
        {kSharedBlockLighting, kRow_litOcc, "litOcc", P | C, 4, 6},
        {kSharedBlockCamera, kRow_vEye, "vEye", V | P | H | D | G | C, 4, 0},
        {kSharedBlockCamera, kRow_vCamD, "vCamD", V | P, 4, 0},
        {kSharedBlockGeneral, kRow_mL2P, "mL2P", V, 7, 0},
        {kSharedBlockGeneral, kRow_texBlend, "texBlend", P, 4, 21},
        {kSharedBlockGeneral, kRow_nSSLoop, "nSSLoop", P, 5, 0},
        {kSharedBlockGeneral, kRow_Scat, "Scat", V | P | G | C, 4, 4},
        {kSharedBlockGeneral, kRow_vTimer, "vTimer", 0, 4, 0},
        {kSharedBlockGeneral, kRow_mWV, "mWV", V | P | C, 4, 3},
        {kSharedBlockGeneral, kRow_fogParam2For3PL, "fogParam2For3PL", P, 4, 0},
        {kSharedBlockLightBuffers, kRow_SpotLit, "SpotLit", 0, 4, 48},
        {kSharedBlockLightBuffers, kRow_MainLit, "MainLit", 0, 4, 6},
    };
    for (const Row& r : rows) {
        const ShaderParameterDescriptor* pDesc =
            FindParameterDescriptor(&SharedBlockDescriptors(r.block), r.row);
        ASSERT_NE(pDesc, nullptr) << r.name;
        EXPECT_STREQ(pDesc->m_pszName, r.name);
        EXPECT_EQ(pDesc->m_nStageMask, r.stages) << r.name;
        EXPECT_EQ(pDesc->m_nValueType, r.type) << r.name;
        EXPECT_EQ(pDesc->m_nElementCount, r.count) << r.name;
    }

    // The general block's 44 rows, in order: shaders address them by index.
    const char* const general[] = {"mL2P",
                                   "mL2WT",
                                   "bSkin",
                                   "nBLoop",
                                   "wmask",
                                   "nStageNum",
                                   "texIdx",
                                   "texBlend",
                                   "vSpMap",
                                   "vSAMap",
                                   "bSM",
                                   "bMatIdx",
                                   "bNN",
                                   "vCtrl",
                                   "txTrs01",
                                   "txTrs23",
                                   "txTrs45",
                                   "txTrs67",
                                   "vDithAlp",
                                   "nDirLit",
                                   "nPtLit",
                                   "nSpotLit",
                                   "nHemiLit",
                                   "nSSLoop",
                                   "jitter",
                                   "Scat",
                                   "sdplane",
                                   "scSM",
                                   "scSM2",
                                   "vLPlane",
                                   "vTimer",
                                   "vS2VZ",
                                   "vSMDF",
                                   "vSMOf",
                                   "vCbW2S",
                                   "mWV",
                                   "vATest",
                                   "vS2LZ",
                                   "fLSize",
                                   "scSMD",
                                   "scSM2D",
                                   "nSFilter",
                                   "fogParam1For3PL",
                                   "fogParam2For3PL"};
    ASSERT_EQ(std::size(general), static_cast<std::size_t>(kGeneralRowCount));
    for (std::int32_t i = 0; i < kGeneralRowCount; ++i)
        EXPECT_EQ(FindNameInTableChain(&SharedBlockDescriptors(kSharedBlockGeneral), general[i]), i)
            << general[i];
}

TEST_F(SharedContextTest, CreationStoresTheDefaultsThroughTheSetters)
{
    ShaderSharedContext* const pContext = AcquireContext();
    ShaderParameterBlock* const pMaterial = pContext->GetBlock(kSharedBlockMaterial);
    ShaderParameterBlock* const pGeneral = pContext->GetBlock(kSharedBlockGeneral);
    struct Value {
        ShaderParameterBlock* block;
        std::int32_t row;
        float v[4];
    };
    const Value values[] = {
        {pGeneral, kRow_vTimer, {0, 0, 3600, 0}}, {pGeneral, kRow_jitter, {1, 1, 1, 1}},
        {pMaterial, kRow_vDiffSrc, {0, 0, 1, 1}}, {pMaterial, kRow_cDiff, {1, 1, 1, 1}},
        {pMaterial, kRow_cAmb, {1, 1, 1, 1}},     {pMaterial, kRow_cSpec, {0, 0, 0, 1}},
        {pMaterial, kRow_cEmis, {0, 0, 0, 1}},
    };
    for (const Value& value : values) {
        const ShaderParameterEntry& entry = value.block->Entry(static_cast<std::uint32_t>(value.row));
        EXPECT_EQ(entry.m_nDataKind, kParameterDataInline) << value.row;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(entry.m_anInline[k], F(value.v[k])) << value.row << " " << k;
        // A value that differs from the cleared one is pending upload.
        EXPECT_NE(value.block->m_nDirtyMask & Bit(value.row), 0u) << value.row;
    }
    EXPECT_EQ(pGeneral->Entry(kRow_nBLoop).m_nDataKind, kParameterDataInline);
    EXPECT_EQ(pMaterial->Entry(kRow_bSpec).m_nDataKind, kParameterDataInline);
    EXPECT_EQ(pGeneral->Entry(kRow_bSkin).m_nDataKind, kParameterDataInline);
    EXPECT_EQ(pGeneral->Entry(kRow_bSM).m_nDataKind, kParameterDataInline);

    // Attached data and the element counts it holds.
    struct Attached {
        std::uint32_t block;
        std::int32_t row;
        std::uint16_t kind;
        std::uint16_t capacity;
    };
    const Attached attached[] = {
        {kSharedBlockTransform, kRow_mL2W, kParameterDataExternal2, 1536},
        {kSharedBlockTransform, kRow_mW2S, kParameterDataExternal2, 4},
        {kSharedBlockTransform, kRow_mP2S, kParameterDataExternal4, 4},
        {kSharedBlockTransform, kRow_mL2WPrev, kParameterDataNone, 1536},
        {kSharedBlockGeneral, kRow_texIdx, kParameterDataExternal2, 2},
        {kSharedBlockGeneral, kRow_texBlend, kParameterDataExternal2, 21},
        {kSharedBlockGeneral, kRow_wmask, kParameterDataExternal2, 2},
        {kSharedBlockGeneral, kRow_mL2WT, kParameterDataExternal4, 4},
        {kSharedBlockGeneral, kRow_mWV, kParameterDataExternal4, 4},
        {kSharedBlockGeneral, kRow_vCtrl, kParameterDataNone, 1},
        {kSharedBlockLighting, kRow_litDir, kParameterDataDirect, 24},
        {kSharedBlockLighting, kRow_litOcc, kParameterDataDirect, 6},
    };
    for (const Attached& a : attached) {
        const ShaderParameterEntry& entry =
            pContext->GetBlock(a.block)->Entry(static_cast<std::uint32_t>(a.row));
        EXPECT_EQ(entry.m_nDataKind, a.kind) << a.block << "/" << a.row;
        EXPECT_EQ(entry.m_nCapacity, a.capacity) << a.block << "/" << a.row;
    }

    const SharedContextDataArea& data = pContext->Data();
    for (const float* pMatrix :
         {data.m_amL2P, data.m_amL2WT, data.m_amW2P, data.m_amWV, data.m_amW2S + 48, data.m_amP2S + 48})
        for (int i = 0; i < 16; ++i) EXPECT_EQ(pMatrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(data.m_avStoredDiffuse[3], 1.0f);
    EXPECT_EQ(data.m_amL2W[0], 0.0f);
    EXPECT_EQ(pContext->GetDefaultSoftShadowLoopCount(), 32u);
    EXPECT_EQ(pContext->GetFogMode(), 0u);
    EXPECT_EQ(pContext->GetFogFormulaVariant(), 1u);
    EXPECT_EQ(pContext->GetBlock(kShaderBlockOption), nullptr);
}

TEST_F(SharedContextTest, TheDefaultCameraLooksDownPositiveZWithAQuarterPiPerspective)
{
    ShaderSharedContext* const pContext = AcquireContext();
    const S_CAMERA& camera = pContext->GetDefaultCamera();
    EXPECT_EQ(pContext->GetViewParameters()->m_pCamera, &camera);
    const float c = 1.0f / std::tan(0.7853982f / 2.0f);
    const float fDepth = 1.0f / (0.01f - 1.0f);
    const float view[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const float viewProjection[16] = {-c, 0, 0, 0, 0, c, 0, 0, 0, 0, -fDepth, 1, 0, 0, 0.01f * fDepth, 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(camera.m_view.m_afElement[i], view[i]) << i;
        EXPECT_FLOAT_EQ(camera.m_rolledView.m_afElement[i], view[i]) << i;
        EXPECT_FLOAT_EQ(camera.m_viewProjection.m_afElement[i], viewProjection[i]) << i;
    }
    EXPECT_FLOAT_EQ(camera.m_projection.At(2, 3), -1.0f);
    EXPECT_FLOAT_EQ(camera.m_fNear, 0.01f);
    EXPECT_FLOAT_EQ(camera.m_fFar, 1.0f);
}

TEST_F(SharedContextTest, SetCurrentShaderTakesAndInvalidatesTheShaderBlocksOnce)
{
    ShaderSharedContext* const pContext = AcquireContext();
    ShaderParameterBlock* const pOption =
        CreateShaderParameterBlock(&m_contextAllocator, &SharedBlockDescriptors(kSharedBlockCamera), 0);
    ShaderParameterBlock* const pExtra =
        CreateShaderParameterBlock(&m_contextAllocator, &SharedBlockDescriptors(kSharedBlockMaterial), 0);
    ASSERT_TRUE(pOption && pExtra);
    SetVectorConstant(pOption, kRow_vEye, 1, 2, 3, 4);
    SetVectorConstant(pExtra, kRow_cDiff, 0.5f, 0.5f, 0.5f, 1);
    ClearDirty(pOption);
    ClearDirty(pExtra);

    CShader* const pShader = NewShader();
    pShader->m_pOptionBlock = pOption;
    ASSERT_TRUE(pShader->AddParameterBlock(pExtra));
    pContext->SetCurrentShader(pShader);
    EXPECT_EQ(pContext->GetCurrentShader(), pShader);
    EXPECT_EQ(pContext->GetBlock(kShaderBlockOption), pOption);
    EXPECT_EQ(pContext->GetBlock(kShaderBlockFirstParameter), pExtra);
    EXPECT_EQ(pContext->GetBlock(kShaderBlockFirstParameter + 1), nullptr);
    // Invalidation: every row holding a value (here all, inline) is sent
    // whole again.
    EXPECT_EQ(pOption->m_nDirtyMask, Bit(kRow_vEye) | Bit(kRow_vCamD));
    EXPECT_EQ(pExtra->m_nDirtyMask, Bit(kRow_bSpec + 1) - 1);

    // The current shader again: no block is invalidated.
    ClearDirty(pOption);
    ClearDirty(pExtra);
    pContext->SetCurrentShader(pShader);
    EXPECT_EQ(pOption->m_nDirtyMask, 0u);
    EXPECT_EQ(pExtra->m_nDirtyMask, 0u);

    pContext->SetCurrentShader(nullptr);
    EXPECT_EQ(pContext->GetCurrentShader(), nullptr);
    for (std::uint32_t i = kShaderBlockOption; i < kContextBlockSlotCount; ++i)
        EXPECT_EQ(pContext->GetBlock(i), nullptr) << i;
    ReleaseShaderParameterBlock(pOption);
    ReleaseShaderParameterBlock(pExtra);
}

TEST_F(SharedContextTest, LightBufferRowsAreDirtiedOnlyWhenThePackedLightCountsChange)
{
    struct Case {
        const char* what;
        std::uint32_t availability;
        std::uint32_t view[4];
        std::uint32_t extra[4];
        std::uint32_t limits[4];
        bool dirty;
    };
    const Case cases[] = {
        {"no lighting record, lights present", 0, {2, 1, 0, 0}, {0, 0, 0, 0}, {4, 4, 4, 4}, false},
        {"lighting record, no lights",
         kShaderAvailableLighting,
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {4, 4, 4, 4},
         false},
        {"lights within the limits",
         kShaderAvailableLighting,
         {2, 0, 0, 0},
         {0, 0, 0, 0},
         {4, 4, 4, 4},
         true},
        {"extra lights count too", kShaderAvailableLighting, {0, 0, 0, 0}, {0, 0, 0, 1}, {4, 4, 4, 4}, true},
        {"limits of 0 keep the counts at 0",
         kShaderAvailableLighting,
         {3, 3, 3, 3},
         {1, 1, 1, 1},
         {0, 0, 0, 0},
         false},
    };
    ShaderSharedContext* const pContext = AcquireContext();
    ShaderParameterBlock* const pBuffers = pContext->GetBlock(kSharedBlockLightBuffers);
    ViewParameterBlock view;
    pContext->SetViewParameters(&view);
    for (const Case& c : cases) {
        pContext->SetCurrentShader(nullptr);
        ClearDirty(pBuffers);
        CShader* const pShader = NewShader();
        pShader->m_nAvailabilityFlags = c.availability;
        for (int k = 0; k < 4; ++k) {
            view.m_anLightCounts[k] = c.view[k];
            pContext->m_anExtraLightCounts[k] = c.extra[k];
            pShader->m_lightingOptions.m_anWords[1 + k] = c.limits[k];
        }
        pContext->SetCurrentShader(pShader);
        EXPECT_EQ((pBuffers->m_nDirtyMask & Bit(kRow_DirLit)) != 0, c.dirty) << c.what;
        if (c.dirty) {
            EXPECT_EQ(pBuffers->Entry(kRow_DirLit).m_nDirtyCount, 16u) << c.what;
        }
    }
}

TEST_F(SharedContextTest, DestroyingTheCurrentShaderLeavesTheContextWithoutOne)
{
    ShaderSharedContext* const pContext = AcquireContext();
    CShader* const pShader = NewShader();
    m_shaders.clear();
    pContext->SetCurrentShader(pShader);
    pShader->Release();
    EXPECT_EQ(pContext->GetCurrentShader(), nullptr);
}

TEST_F(SharedContextTest, CommitUploadsDirtyBoundRowsOnceAsConstantCommands)
{
    ShaderSharedContext* const pContext = AcquireContext();
    ShaderParameterBlock* const pMaterial = pContext->GetBlock(kSharedBlockMaterial);
    ShaderParameterBlock* const pCamera = pContext->GetBlock(kSharedBlockCamera);
    for (std::uint32_t i = 0; i < kSharedBlockCount; ++i) ClearDirty(pContext->GetBlock(i));
    const ProgramRegisterTable material =
        Table(*pMaterial, kParameterStageVertex, {{"cDiff", Loc(0, 1)}, {"cSpec", Loc(16, 1)}});
    const ProgramRegisterTable camera = Table(*pCamera, kParameterStagePixel, {{"vEye", Loc(32, 1)}});
    BindParameterLocations(pMaterial, kParameterStageVertex, &material, 0, false);
    BindParameterLocations(pCamera, kParameterStagePixel, &camera, 0, false);
    ClearDirty(pMaterial);
    ClearDirty(pCamera);

    SetVectorConstant(pMaterial, kRow_cDiff, 0.25f, 0.5f, 0.75f, 1.0f);
    SetVectorConstant(pMaterial, kRow_vMatSrc, 9, 9, 9, 9); // dirty but read by no program
    SetVectorConstant(pCamera, kRow_vEye, 1, 2, 3, 1);
    pContext->CommitConstants();
    const std::vector<std::uint32_t> expected = {
        56 | 4u << 16, Loc(0, 1),  F(0.25f), F(0.5f), F(0.75f), F(1.0f),
        57 | 4u << 16, Loc(32, 1), F(1.0f),  F(2.0f), F(3.0f),  F(1.0f),
    };
    EXPECT_EQ(Recorded(), expected);
    EXPECT_EQ(pMaterial->m_nDirtyMask, 0u);

    // Nothing changed: nothing is sent again.
    SetVectorConstant(pMaterial, kRow_cDiff, 0.25f, 0.5f, 0.75f, 1.0f);
    pContext->CommitConstants();
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(SharedContextTest, ObjectMatricesFollowThePaletteWhenTheGeneralRowsAreRead)
{
    ShaderSharedContext* const pContext = AcquireContext();
    ShaderParameterBlock* const pTransform = pContext->GetBlock(kSharedBlockTransform);
    ShaderParameterBlock* const pGeneral = pContext->GetBlock(kSharedBlockGeneral);
    CShader* const pShader = NewShader();
    pShader->m_nSystemConstantMask = (std::uint64_t{1} << kGeneralRowCount) - 1;
    pContext->SetCurrentShader(pShader);
    EXPECT_EQ(pContext->GetGeneralBlock()->m_nListedCount, static_cast<std::uint32_t>(kGeneralRowCount));
    const ProgramRegisterTable table =
        Table(*pGeneral, kParameterStageVertex, {{"mL2P", Loc(0, 1)}, {"mL2WT", Loc(64, 3)}});
    BindParameterLocationsListed(pContext->GetGeneralBlock(), kParameterStageVertex, &table, 0, false);
    ASSERT_EQ(pGeneral->m_nActiveMask, Bit(kRow_mL2P) | Bit(kRow_mL2WT));
    for (std::uint32_t i = 0; i < kSharedBlockCount; ++i) ClearDirty(pContext->GetBlock(i));

    // Palette vectors are the columns of M: a scale by 2, 4, 8 and a
    // translation (1, 2, 3) in the fourth components.
    const float palette[12] = {2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3};
    SetVectorConstantArray(pTransform, kRow_mL2W, 0, 3, palette);
    pContext->UpdateObjectMatrices();
    const float* pL2P = pContext->Data().m_amL2P;
    const float l2p[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(pL2P[i], l2p[i]) << i;
    const float* pL2WT = pContext->Data().m_amL2WT;
    const float l2wt[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(pL2WT[i], l2wt[i]) << i;
    EXPECT_EQ(pGeneral->m_nDirtyMask, Bit(kRow_mL2P) | Bit(kRow_mL2WT));
    EXPECT_EQ(pGeneral->Entry(kRow_mL2WT).m_nFirstDirty, 0u);
    EXPECT_EQ(pGeneral->Entry(kRow_mL2WT).m_nDirtyCount, 3u);

    // The commit runs the update itself and sends both rows.
    pContext->CommitConstants();
    std::vector<std::uint32_t> expected = {56 | 16u << 16, Loc(0, 1)};
    for (float f : l2p) expected.push_back(F(f));
    expected.insert(expected.end(), {62 | 16u << 16, Loc(64, 3), 3u << 16});
    for (int i = 0; i < 12; ++i) expected.push_back(F(l2wt[i]));
    std::vector<std::uint32_t> recorded = Recorded();
    // The transform rows are read by no program: only the general rows go.
    EXPECT_EQ(recorded, expected);

    // Without the general rows bound nothing is recomputed.
    pContext->SetCurrentShader(nullptr);
    ClearDirty(pGeneral);
    SetVectorConstantArray(pTransform, kRow_mL2W, 0, 3, palette);
    pContext->UpdateObjectMatrices();
    EXPECT_EQ(pGeneral->m_nDirtyMask, 0u);
}

TEST_F(SharedContextTest, PendingScatterWaitsForAScatteringFogMode)
{
    ShaderSharedContext* const pContext = AcquireContext();
    struct Case {
        std::uint32_t mode;
        bool stillPending;
    };
    for (const Case& c : {Case{0, true}, Case{3, true}, Case{4, false}, Case{7, false}}) {
        pContext->SetFogMode(c.mode);
        pContext->SetScatterPending(true);
        pContext->CommitConstants();
        EXPECT_EQ(pContext->IsScatterPending(), c.stillPending) << c.mode;
    }
}

TEST(SharedContextHelpers, MarkConstantRowRangeWidensOnlyRowsWithData)
{
    std::vector<std::uint64_t> memory(
        ShaderParameterBlockSize(&SharedBlockDescriptors(kSharedBlockGeneral)) / 8 + 2);
    auto* pBlock = reinterpret_cast<ShaderParameterBlock*>(memory.data());
    ASSERT_TRUE(InitShaderParameterBlock(pBlock, &SharedBlockDescriptors(kSharedBlockGeneral)));
    float data[8 * 4] = {};
    ASSERT_TRUE(AttachParameterDataKind2(pBlock, kRow_texBlend, data, sizeof data));
    struct Case {
        const char* what;
        std::uint16_t first, count; // the range before
        std::uint32_t reqFirst, reqCount;
        std::uint16_t wantFirst, wantCount;
    };
    const Case cases[] = {
        {"[2,5) + [0,4)", 2, 3, 0, 4, 0, 5},
        {"[0,2) + [4,6)", 0, 2, 4, 2, 0, 6},
        {"inside", 1, 6, 2, 2, 1, 6},
        {"empty + [3,5)", 0, 0, 3, 2, 3, 2},
    };
    for (const Case& c : cases) {
        pBlock->m_nDirtyMask = 0;
        pBlock->Entry(kRow_texBlend).m_nFirstDirty = c.first;
        pBlock->Entry(kRow_texBlend).m_nDirtyCount = c.count;
        MarkConstantRowRange(pBlock, kRow_texBlend, c.reqFirst, c.reqCount);
        EXPECT_EQ(pBlock->m_nDirtyMask, Bit(kRow_texBlend)) << c.what;
        EXPECT_EQ(pBlock->Entry(kRow_texBlend).m_nFirstDirty, c.wantFirst) << c.what;
        EXPECT_EQ(pBlock->Entry(kRow_texBlend).m_nDirtyCount, c.wantCount) << c.what;
    }
    // A row without data (and a row past the block) is left alone.
    pBlock->m_nDirtyMask = 0;
    MarkConstantRowRange(pBlock, kRow_vLPlane, 0, 4);
    MarkConstantRowRange(pBlock, 200, 0, 4);
    MarkConstantRowRange(pBlock, -1, 0, 4);
    EXPECT_EQ(pBlock->m_nDirtyMask, 0u);
    EXPECT_EQ(pBlock->Entry(kRow_vLPlane).m_nDirtyCount, 0u);
}

TEST(SharedContextHelpers, InvertMatrix3x3InvertsTheRotationPartAndLeavesSingularInputAlone)
{
    // A rotation about z by 90 degrees scaled by 2, with a translation that
    // the inverse drops.
    const float m[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    float out[16];
    std::fill(std::begin(out), std::end(out), 9.0f);
    EXPECT_EQ(InvertMatrix3x3(out, m), out);
    const float want[16] = {0, -0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], want[i]) << i;

    const float singular[16] = {1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::fill(std::begin(out), std::end(out), 9.0f);
    InvertMatrix3x3(out, singular);
    for (float f : out) EXPECT_EQ(f, 9.0f);
}

TEST(SharedContextHelpers, MakeLookToMatrixBuildsARightHandedViewAndToleratesZeroVectors)
{
    // Eye at (1, 2, 3) with +z as the direction: the axes stay, and the
    // view moves the eye to the origin.
    const SMatrix44 view = MakeLookToMatrix({1, 2, 3, 1}, {0, 0, 1, 0}, {0, 1, 0, 0});
    const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view.m_afElement[i], want[i]) << i;

    const SMatrix44 degenerate = MakeLookToMatrix({1, 1, 1, 1}, {0, 0, 0, 0}, {0, 1, 0, 0});
    for (float f : degenerate.m_afElement) EXPECT_FALSE(std::isnan(f));
    EXPECT_EQ(degenerate.At(3, 3), 1.0f);
}

} // namespace

namespace {

using namespace vexa;

TEST_F(SharedContextTest, TextureBlendTableSpreadsEachSlotsModesOverThreeVectors)
{
    ShaderSharedContext* const pContext = AcquireContext();
    ShaderParameterBlock* const pGeneral = pContext->GetBlock(kSharedBlockGeneral);
    struct Case {
        std::uint16_t a, b;
        float want[12];
    };
    // A = the coefficients of the first mode, B of the second:
    // (A0, B0, B1, A1), (A2, B2, B3, A3), (A4, A4, A4, B4).
    const Case cases[] = {
        {0, 1, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},      {3, 4, {0, 0, 0, 1, 1, 0, 0, -1, 0, 0, 0, 1}},
        {4, 3, {0, 0, 1, 0, 0, 1, -1, 0, 1, 1, 1, 0}},     {2, 5, {1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
        {6, 0xFFFF, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, // unknown modes add nothing
    };
    MaterialTextureList list{};
    list.m_nSlotCount = 1 + std::size(cases);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        list.m_aRecords[i + 1].m_anBlendModes[0] = cases[i].a;
        list.m_aRecords[i + 1].m_anBlendModes[1] = cases[i].b;
    }
    std::fill(std::begin(pContext->Data().m_avTexBlend), std::end(pContext->Data().m_avTexBlend), 7.0f);
    ClearDirty(pGeneral);
    pContext->SetTextureBlendTable(list);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(pContext->Data().m_avTexBlend[12 * i + k], cases[i].want[k])
                << "slot " << i + 1 << " " << k;
        EXPECT_EQ(pContext->GetBlendMode(static_cast<std::uint32_t>(i + 1), 0), cases[i].a);
        EXPECT_EQ(pContext->GetBlendMode(static_cast<std::uint32_t>(i + 1), 1), cases[i].b);
    }
    EXPECT_EQ(pContext->Data().m_avTexBlend[12 * std::size(cases)], 7.0f) << "past the slots stays";
    EXPECT_NE(pGeneral->m_nDirtyMask & Bit(kRow_texBlend), 0u);
    EXPECT_EQ(pGeneral->Entry(kRow_texBlend).m_nFirstDirty, 0u);
    EXPECT_EQ(pGeneral->Entry(kRow_texBlend).m_nDirtyCount, 3u * std::size(cases));

    // Slot counts of 0 and 1 copy nothing but keep the pending range; more
    // than 8 slots are cut at 8.
    list.m_nSlotCount = 1;
    pContext->SetTextureBlendTable(list);
    EXPECT_EQ(pGeneral->Entry(kRow_texBlend).m_nDirtyCount, 3u * std::size(cases));
    EXPECT_EQ(pContext->Data().m_avTexBlend[1], 1.0f) << "slot 1 kept";
    list.m_nSlotCount = 16;
    ClearDirty(pGeneral);
    pContext->SetTextureBlendTable(list);
    EXPECT_EQ(pGeneral->Entry(kRow_texBlend).m_nDirtyCount, 21u);
}

} // namespace

namespace {

using namespace vexa;

TEST_F(SharedContextTest, AShaderHoldsAtMostFourParameterBlocksAndReleasesThemWhenDeleted)
{
    ShaderParameterBlock* apBlocks[5];
    for (ShaderParameterBlock*& pBlock : apBlocks) {
        pBlock =
            CreateShaderParameterBlock(&m_contextAllocator, &SharedBlockDescriptors(kSharedBlockCamera), 0);
        ASSERT_NE(pBlock, nullptr);
    }
    CShader* const pShader = NewShader();
    m_shaders.clear();
    EXPECT_FALSE(pShader->AddParameterBlock(nullptr));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(pShader->AddParameterBlock(apBlocks[i])) << i;
        EXPECT_EQ(apBlocks[i]->m_nRefCount, 2u) << i;
        EXPECT_EQ(pShader->m_apParameterBlocks[i], apBlocks[i]) << i;
    }
    EXPECT_FALSE(pShader->AddParameterBlock(apBlocks[4]));
    EXPECT_EQ(apBlocks[4]->m_nRefCount, 1u);

    pShader->Release();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(apBlocks[i]->m_nRefCount, 1u) << i;
    for (ShaderParameterBlock* pBlock : apBlocks) ReleaseShaderParameterBlock(pBlock);
}

} // namespace
