// The standard-shader variant base: its held shadow-map object and the
// family's current object at Bind, the references it keeps, the archive
// versions it accepts, its parameter-set match, the clip flag its variant
// count takes from the device and the commit without light packing.

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/shaders/PendingShadowMapObject.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderVariantBase.h"
#include "engine/gfx/shaders/ViewParameters.h"
#include "tests/engine/gfx/shaders/SharedContextTestSupport.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

using namespace vexa;
using datawriters::EShaderArchiveForm;

class ShaderVariantBaseTest : public gfxtest::SharedContextFixture {
protected:
    void SetUp() override
    {
        gfxtest::SharedContextFixture::SetUp();
        for (ShadowMapObject& object : m_objects) {
            object.m_pConstantBlock = CreateShaderParameterBlock(
                &m_contextAllocator, &SharedBlockDescriptors(kSharedBlockCamera), 0);
            ASSERT_NE(object.m_pConstantBlock, nullptr);
            object.m_ppFamilyCurrent = &m_pFamilyCurrent;
        }
        m_objects[0].m_nTargetFormatClass = 3;
        m_objects[1].m_nTargetFormatClass = 5;
    }
    void TearDown() override
    {
        if (m_pShader) m_pShader->Release();
        for (ShadowMapObject& object : m_objects) {
            EXPECT_EQ(object.GetRefCount(), 1u) << "the shader left a reference behind";
            EXPECT_EQ(object.m_pConstantBlock->m_nRefCount, 1u) << "a block reference left behind";
            ReleaseShaderParameterBlock(object.m_pConstantBlock);
        }
        if (m_pArchive) ReleaseLocked(m_pArchive);
        gfxtest::SharedContextFixture::TearDown();
    }

    // A variant holding object 0, its block in parameter slot 0.
    CShaderVariantBase* NewShader()
    {
        void* pMemory = m_contextAllocator.Allocate(sizeof(CShaderVariantBase), nullptr);
        m_pShader = ConstructShaderVariantBase(pMemory);
        m_pShader->m_pAllocator = &m_contextAllocator;
        m_pShader->m_pWorkingBlock = reinterpret_cast<std::uint8_t*>(m_anWorkingBlock);
        m_pShader->m_nParameterSetSize = sizeof(m_anWorkingBlock);
        SetShaderFeatureChain(*m_pShader, &m_objects[0]);
        EXPECT_TRUE(m_pShader->AddParameterBlock(m_objects[0].m_pConstantBlock));
        return m_pShader;
    }
    ShaderArchive* LoadArchive(EShaderArchiveForm form)
    {
        // Two dimension-2 options over two entries a combination, one
        // binding block, one vertex and one pixel program.
        datawriters::CShaderArchiveWriter w;
        w.m_form = form;
        w.m_nEntriesPerCombination = 2;
        w.m_optionRecords[1] = {{0x10, 0, 0, 0}, {0x11, 0, 0, 0}};
        w.m_blocks.push_back({1, {{3, 5, 2, 7, "cDiff"}}});
        w.m_entries = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        if (form == EShaderArchiveForm::kS2V1000)
            for (datawriters::ArchiveEntry& entry : w.m_entries) entry.m_nCompute = 0;
        w.m_programs[datawriters::kVertex].push_back(
            datawriters::ArchiveTestProgram(datawriters::kVertex, 0));
        w.m_programs[datawriters::kPixel].push_back(datawriters::ArchiveTestProgram(datawriters::kPixel, 0));
        const std::vector<std::uint8_t> bytes = w.Build();
        if (m_pArchive) ReleaseLocked(m_pArchive);
        m_pArchive = gfxtest::ReadArchiveBytes(bytes, &m_contextAllocator);
        EXPECT_NE(m_pArchive, nullptr);
        return m_pArchive;
    }

    // The archive as the set-up leaves a shader: its first entry list
    // selected and every program created (here one stand-in program in
    // each stage's slot 0, without a description). None: no archive, no
    // entry list.
    void GiveArchive(CShaderVariantBase* pShader, ShaderArchive* pArchive)
    {
        pShader->m_pArchive = pArchive;
        pShader->m_pProgramEntries = pArchive ? pArchive->EntryAddress(0) : nullptr;
        for (std::uint32_t s = 0; s < kProgramStageCount; ++s) {
            m_apProgramSlots[s] = &m_program;
            pShader->m_apStagePrograms[s] = &m_apProgramSlots[s];
        }
        pShader->m_nStateFlags &= ~kShaderStateRebuildPrograms;
    }

    ShaderStageProgram m_program;
    ShaderStageProgram* m_apProgramSlots[kProgramStageCount] = {};
    ShadowMapObject m_objects[2];
    ShadowMapObject* m_pFamilyCurrent = nullptr;
    CShaderVariantBase* m_pShader = nullptr;
    std::uint32_t m_anWorkingBlock[4] = {};
    ShaderArchive* m_pArchive = nullptr;
};

TEST_F(ShaderVariantBaseTest, ConstructionMarksDecodingAndHoldsOneReference)
{
    CShaderVariantBase* const pShader = NewShader();
    EXPECT_TRUE(pShader->m_nStateFlags & kShaderStateDecodeTextureSlots);
    EXPECT_EQ(pShader->GetHeldObject(), &m_objects[0]);
    EXPECT_EQ(m_objects[0].GetRefCount(), 2u);
    EXPECT_TRUE(pShader->QueryCapabilityC());
    EXPECT_EQ(ConstructShaderVariantBase(nullptr), nullptr);
}

TEST_F(ShaderVariantBaseTest, BindLendsTheContextTheCurrentObjectsBlock)
{
    struct Case {
        const char* what;
        int current; // -1: the family has none
        bool archive;
        bool result;
        ShaderParameterBlock* contextBlock;
        std::uint32_t formatClass;
        bool detached;
    };
    CShaderVariantBase* const pShader = NewShader();
    ShaderParameterBlock* const pHeld = m_objects[0].m_pConstantBlock;
    ShaderParameterBlock* const pOther = m_objects[1].m_pConstantBlock;
    const Case cases[] = {
        {"no current object", -1, true, false, nullptr, 0, false},
        {"the held object", 0, true, true, pHeld, 3, false},
        {"another object", 1, true, true, pOther, 5, true},
        {"the held object again", 0, true, true, pHeld, 3, true},
        {"no program entry", 0, false, false, pHeld, 3, false},
    };
    GiveArchive(pShader, LoadArchive(EShaderArchiveForm::kS2V3000));
    ShaderParameterBlock* const pOption =
        CreateShaderParameterBlock(&m_contextAllocator, &SharedBlockDescriptors(kSharedBlockCamera), 0);
    pShader->m_pOptionBlock = pOption;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pFamilyCurrent = c.current < 0 ? nullptr : &m_objects[c.current];
        GiveArchive(pShader, c.archive ? m_pArchive : nullptr);
        // The vertex stage runs the entry's program with a location
        // resolved: only a detach (which unbinds every stage) resolves it
        // again when the same program is bound.
        m_pContext->m_apCurrentPrograms[0] = &m_program;
        m_pContext->m_abStageForceRebind[0] = false;
        ShaderParameterEntry& mW2P = Block(kSharedBlockTransform)->Entry(kRow_mW2P);
        mW2P.m_anArrayLocation[kParameterStageVertex] = 0x1234;
        EXPECT_EQ(pShader->Bind(), c.result);
        if (c.current < 0) {
            EXPECT_EQ(m_pContext->GetCurrentShader(), nullptr);
            continue;
        }
        EXPECT_EQ(m_pContext->GetCurrentShader(), pShader);
        EXPECT_EQ(m_pContext->GetBlock(kShaderBlockFirstParameter), c.contextBlock);
        EXPECT_EQ(pShader->m_apParameterBlocks[0], pHeld) << "the shader keeps the held object's block";
        EXPECT_EQ(ReadWorkingWord(*pShader, 1), c.formatClass);
        EXPECT_EQ(mW2P.m_anArrayLocation[kParameterStageVertex] == 0, c.detached);
        if (c.result) {
            EXPECT_EQ(m_pContext->m_apCurrentPrograms[0], &m_program) << "entry 0 bound";
        }
        EXPECT_EQ(m_pContext->GetBlock(kShaderBlockOption), c.result ? pOption : nullptr);
    }
    m_pContext->SetCurrentShader(nullptr);
    pShader->m_pOptionBlock = nullptr;
    ReleaseShaderParameterBlock(pOption);
    pShader->m_pArchive = nullptr;
}

TEST_F(ShaderVariantBaseTest, WorkingWordsRaiseTheChangedBitOnlyOnAChange)
{
    CShaderVariantBase* const pShader = NewShader();
    pShader->m_nStateFlags &= ~kShaderStateWorkingChanged;
    pShader->SetWorkingWord(1, 0);
    EXPECT_FALSE(pShader->m_nStateFlags & kShaderStateWorkingChanged);
    pShader->SetWorkingWord(1, 7);
    EXPECT_TRUE(pShader->m_nStateFlags & kShaderStateWorkingChanged);
    EXPECT_EQ(ReadWorkingWord(*pShader, 1), 7u);
}

TEST_F(ShaderVariantBaseTest, ReplacingTheObjectMovesTheBlockAndTheReference)
{
    CShaderVariantBase* const pShader = NewShader();
    m_pFamilyCurrent = &m_objects[0];
    GiveArchive(pShader, LoadArchive(EShaderArchiveForm::kS2V3000));
    ASSERT_TRUE(pShader->Bind());

    SetShaderShadowObject(*pShader, &m_objects[1]);
    EXPECT_EQ(pShader->GetHeldObject(), &m_objects[1]);
    EXPECT_EQ(pShader->m_apParameterBlocks[0], m_objects[1].m_pConstantBlock);
    EXPECT_EQ(m_objects[0].GetRefCount(), 1u);
    EXPECT_EQ(m_objects[1].GetRefCount(), 2u);
    EXPECT_EQ(m_objects[0].m_pConstantBlock->m_nRefCount, 1u);
    EXPECT_EQ(m_objects[1].m_pConstantBlock->m_nRefCount, 2u);
    EXPECT_EQ(m_pContext->GetCurrentShader(), nullptr) << "a current shader is detached";

    // The same object again: nothing.
    SetShaderShadowObject(*pShader, &m_objects[1]);
    EXPECT_EQ(m_objects[1].GetRefCount(), 2u);

    // None empties slot 0.
    SetShaderShadowObject(*pShader, nullptr);
    EXPECT_EQ(pShader->GetHeldObject(), nullptr);
    EXPECT_EQ(pShader->m_apParameterBlocks[0], nullptr);
    EXPECT_EQ(m_objects[1].GetRefCount(), 1u);
    EXPECT_FALSE(pShader->Bind()) << "no object, no family";
    pShader->m_pArchive = nullptr;
}

TEST_F(ShaderVariantBaseTest, DeletingTheShaderDropsItsObjectReference)
{
    void* pMemory = m_contextAllocator.Allocate(sizeof(ShadowMapObject), nullptr);
    auto* pOwned = new (pMemory) ShadowMapObject();
    pOwned->m_pAllocator = &m_contextAllocator;
    CShaderVariantBase* const pShader = NewShader();
    SetShaderShadowObject(*pShader, pOwned);
    pOwned->Release(); // the creator's reference: the shader's keeps it alive
    EXPECT_EQ(pOwned->GetRefCount(), 1u);
    const std::int64_t nLive = m_contextAllocator.GetLiveBlocks();
    pShader->Release();
    m_pShader = nullptr;
    EXPECT_EQ(m_contextAllocator.GetLiveBlocks(), nLive - 2) << "the shader and the object are freed";
}

TEST_F(ShaderVariantBaseTest, ASecondFeatureChainReleasesTheFirstInsteadOfLeakingIt)
{
    CShaderVariantBase* const pShader = NewShader();
#ifdef NDEBUG
    SetShaderFeatureChain(*pShader, &m_objects[1]);
    EXPECT_EQ(m_objects[0].GetRefCount(), 1u);
    EXPECT_EQ(m_objects[1].GetRefCount(), 2u);
    SetShaderFeatureChain(*pShader, &m_objects[0]);
#else
    EXPECT_DEATH(SetShaderFeatureChain(*pShader, &m_objects[1]), "set once");
#endif
    EXPECT_EQ(pShader->GetHeldObject(), &m_objects[0]);
}

TEST_F(ShaderVariantBaseTest, InitializeAcceptsArchivesFromVersion2000On)
{
    struct Case {
        std::uint32_t version;
        bool accepted;
    };
    for (const Case& c : {Case{kArchiveVersion1000, false}, Case{kArchiveVersion2000, true},
                          Case{kArchiveVersion3000, true}, Case{kArchiveVersion7110, true}, Case{0, false}})
        EXPECT_EQ(IsResourceVersionAbove1000(c.version), c.accepted) << std::hex << c.version;

    // Loading rewrites every archive's version to "3000".
    CShaderVariantBase* const pShader = NewShader();
    EXPECT_FALSE(pShader->Initialize()) << "no archive";
    pShader->m_pArchive = LoadArchive(EShaderArchiveForm::kS2V2000);
    EXPECT_TRUE(pShader->Initialize());
    pShader->m_pArchive = nullptr;
}

const std::uint8_t* Bytes(const std::uint32_t (&anWords)[4])
{
    return reinterpret_cast<const std::uint8_t*>(anWords);
}

TEST(ShaderVariantBase, ParameterSetsMatchOnTheirFlagFormatAndSamplingWords)
{
    struct Case {
        std::uint32_t set[4], working[4];
        bool match;
    };
    const Case cases[] = {
        {{0, 5, 1, 0}, {0, 5, 9, 0}, true},  {{1, 5, 1, 0}, {1, 5, 9, 0}, false},
        {{1, 5, 9, 0}, {2, 5, 9, 0}, true},  {{0, 5, 1, 0}, {1, 5, 1, 0}, false},
        {{0, 5, 1, 0}, {0, 6, 1, 0}, false}, {{1, 5, 2, 7}, {1, 5, 2, 8}, true},
    };
    CShaderVariantBase shader;
    for (const Case& c : cases)
        EXPECT_EQ(shader.ParameterSetMatches(Bytes(c.set), Bytes(c.working)), c.match)
            << c.set[0] << c.set[1] << c.set[2] << " / " << c.working[0] << c.working[1] << c.working[2];
    EXPECT_FALSE(shader.ParameterSetMatches(nullptr, Bytes(cases[0].working)));
}

TEST_F(ShaderVariantBaseTest, ShadowMatricesGoToTheTransformRowsWithTheirClipSpaceForms)
{
    SharedContextDataArea& d = m_pContext->Data();
    SMatrix44 worldToClip{};
    for (int i = 0; i < 4; ++i) worldToClip.At(i, i) = 2.0f;
    worldToClip.At(3, 2) = 1.0f;
    std::memcpy(d.m_amW2P, worldToClip.m_afElement, 64);
    SMatrix44 shadow[2] = {};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i) shadow[k].At(i, i) = 1.0f + static_cast<float>(k);
    shadow[1].At(3, 0) = 4.0f;
    ClearAllDirty();
    WriteShadowMatrices(*m_pContext, shadow, 2);

    SMatrix44 clipToWorld;
    ASSERT_TRUE(InvertMatrix(clipToWorld, worldToClip));
    for (int k = 0; k < 2; ++k) {
        const SMatrix44 want = TransformVectorByMatrix(clipToWorld, shadow[k]);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(d.m_amW2S[16 * k + i], shadow[k].m_afElement[i]);
            EXPECT_FLOAT_EQ(d.m_amP2S[16 * k + i], want.m_afElement[i]);
        }
    }
    ShaderParameterBlock* const pTransform = Block(kSharedBlockTransform);
    for (std::int32_t nRow : {kRow_mW2S, kRow_mP2S}) {
        EXPECT_TRUE(pTransform->m_nDirtyMask & (std::uint64_t{1} << nRow));
        EXPECT_EQ(pTransform->Entry(static_cast<std::uint32_t>(nRow)).m_nDirtyCount, 2u);
    }

    ShadowMapObject object;
    object.m_fLightSize = 2.5f;
    EXPECT_FLOAT_EQ(GetLightSizeConstant(object), 2.5f * 0.003f);
}

} // namespace

// ---- Variants and commits ------------------------------------------------------------

// Three parameter sets of three words (clip flag, format class, sampling
// mode), one entry each.
constexpr std::uint32_t kVariantSets[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}};

class ShaderVariantCommitTest : public ShaderVariantBaseTest {
protected:
    void SetUp() override
    {
        ShaderVariantBaseTest::SetUp();
        datawriters::CShaderArchiveWriter w;
        w.m_nEntriesPerCombination = 1;
        w.m_nOption7Count = 3;
        w.m_option7Block.resize(sizeof kVariantSets);
        std::memcpy(w.m_option7Block.data(), kVariantSets, sizeof kVariantSets);
        w.m_blocks.push_back({0, {}});
        w.m_entries = {{-1, -1, 0}, {-1, -1, 0}, {-1, -1, 0}};
        std::vector<std::uint8_t> bytes = w.Build();
        datawriters::PatchArchiveWord(&bytes, kHeaderOption7BlockSize, sizeof kVariantSets[0]);
        m_pArchive = gfxtest::ReadArchiveBytes(bytes, &m_contextAllocator);
        ASSERT_NE(m_pArchive, nullptr);

        m_pSet = CreateTextureSlotTable(m_pDevice, nullptr, 2);
        ASSERT_NE(m_pSet, nullptr);
        for (std::uint32_t i = 0; i < 2; ++i) {
            m_textures[i].SetFlags(0, i == 0 ? 2 : 5, 1, 0);
            m_pSet->Slots()[i] = &m_textures[i];
        }
    }
    void TearDown() override
    {
        if (m_pSet) m_pSet->Release();
        ShaderVariantBaseTest::TearDown();
    }

    // A variant as the set-up leaves it: the archive, set 0 selected and in
    // the working block, a clean state.
    CShaderVariantBase* NewSetUpShader()
    {
        CShaderVariantBase* const pShader = NewShader();
        pShader->m_pArchive = m_pArchive;
        m_pArchive->AddRef();
        pShader->m_pSelectedBlock = reinterpret_cast<std::uint8_t*>(m_anSelected);
        pShader->m_nParameterSetSize = sizeof m_anSelected;
        std::memset(m_anSelected, 0, sizeof m_anSelected);
        std::memset(m_anWorkingBlock, 0, sizeof m_anWorkingBlock);
        pShader->m_nStateFlags &= ~(kShaderStateWorkingChanged | kShaderStateRebuildPrograms);
        return pShader;
    }

    TextureSlotTable* m_pSet = nullptr;
    TextureDescription m_textures[2];
    std::uint32_t m_anSelected[3] = {};
};

TEST_F(ShaderVariantCommitTest, VariantCountFollowsTheClipStatesAndClearsTargetZerosFlagOnce)
{
    struct Case {
        const char* what;
        bool alphaTest, target0;
        std::uint32_t word0;
        std::vector<std::uint32_t> recorded;
    };
    const std::vector<std::uint32_t> clear0 = {CommandWord(kCmdSetBlendEnable, 0, 0)};
    const Case cases[] = {
        {"neither", false, false, 0, {}},
        {"alpha test", true, false, 1, {}},
        {"target 0's flag", false, true, 1, clear0},
        {"both", true, true, 1, clear0},
    };
    CShaderVariantBase* const pShader = NewSetUpShader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pDevice->SetAlphaTest(c.alphaTest);
        m_pDevice->SetBlendEnable(0, c.target0);
        pShader->m_nStateFlags &= ~kShaderStateWorkingChanged;
        Recorded();
        EXPECT_EQ(pShader->GetVariantCount(), 1u) << "the archive's entries per combination";
        EXPECT_EQ(Recorded(), c.recorded);
        EXPECT_FALSE(m_pDevice->GetRenderTargetFlag(0));
        EXPECT_EQ(ReadWorkingWord(*pShader, 0), c.word0);
    }
    // Target 0's flag was cleared by the first count: a second records
    // nothing and the clip flag falls back to the alpha test alone.
    m_pDevice->SetAlphaTest(false);
    m_pDevice->SetBlendEnable(0, true);
    pShader->GetVariantCount();
    Recorded();
    pShader->GetVariantCount();
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(ReadWorkingWord(*pShader, 0), 0u);
}

TEST_F(ShaderVariantCommitTest, CommitTakesTheFirstTexturesSamplingModeAndCommitsSlotsOnlyForClippedSets)
{
    struct Case {
        const char* what;
        std::uint32_t clip;         // working word 0 before the commit
        std::uint16_t slotCount;    // of the material list
        std::uint16_t firstTexture; // record 0's texture index
        bool set;                   // the shader holds the texture set
        std::uint32_t samplingWord; // working word 2 afterwards
        std::uint32_t selectedSet;
        bool slotsCommitted;
    };
    const Case cases[] = {
        {"clipped, kind 2 texture", 1, 1, 0, true, 2, 2, true},
        {"clipped, kind 5 texture: no set has it", 1, 1, 1, true, 0, 0, false},
        {"clipped, no slot in the list", 1, 0, 0, true, 0, 1, true},
        {"clipped, index past the set", 1, 1, 2, true, 0, 1, true},
        {"clipped, no texture set", 1, 1, 0, false, 0, 1, true},
        {"unclipped: set 0 whatever the sampling", 0, 1, 0, true, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShaderVariantBase* const pShader = NewSetUpShader();
        if (c.set) {
            m_pSet->AddRef();
            pShader->m_pTextureSet = m_pSet;
        }
        pShader->m_materialTextures.m_nSlotCount = c.slotCount;
        pShader->m_materialTextures.m_aRecords[0].m_nTextureIndex = c.firstTexture;
        pShader->SetWorkingWord(0, c.clip);
        pShader->m_nStateFlags |= kShaderStateCollectSlots;
        pShader->CommitParameters();
        EXPECT_EQ(pShader->m_anSelectorIndices[6], c.selectedSet);
        EXPECT_EQ(m_anSelected[0], kVariantSets[c.selectedSet][0]);
        EXPECT_EQ(m_anSelected[2], kVariantSets[c.selectedSet][2]);
        // A request no set has is dropped: the working block is the
        // selected set again.
        EXPECT_EQ(ReadWorkingWord(*pShader, 2), c.samplingWord);
        EXPECT_EQ(pShader->m_nStateFlags & kShaderStateWorkingChanged, 0u);
        EXPECT_EQ((pShader->m_nStateFlags & kShaderStateCollectSlots) == 0, c.slotsCommitted);
        pShader->Release();
        m_pShader = nullptr;
    }
}

TEST_F(ShaderVariantCommitTest, CommitUploadsTheSharedConstantsButPacksNoLights)
{
    // A view with one directional light, its direction and colour read by
    // the pixel programs: the standard commit would write them.
    DirectionalLightRecord light = {{0.6f, 0.0f, 0.8f, 0.0f}, {0.25f, 0.5f, 0.75f, 1.0f}};
    ViewParameterBlock view;
    view.m_anLightCounts[0] = 1;
    view.m_pDirectionalLights = &light;
    m_pContext->SetViewParameters(&view);
    m_pContext->ApplyViewParameterBlock();
    BindRow(kRow_litDir, kParameterStagePixel, PackConstantLocation(1, 0, 4), 4);
    BindRow(kRow_litCol, kParameterStagePixel, PackConstantLocation(1, 4, 4), 4);
    Block(kSharedBlockMaterial)->m_nDirtyMask |= 1;

    CShaderVariantBase* const pShader = NewSetUpShader();
    m_pFamilyCurrent = &m_objects[0];
    Recorded();
    pShader->CommitParameters();
    const std::vector<std::uint32_t> words = Recorded();
    for (std::uint32_t i = 0; i < kSharedBlockLightBuffers; ++i)
        EXPECT_EQ(Block(i)->m_nDirtyMask, 0u) << "block " << i << " committed";
    EXPECT_NE(Block(kSharedBlockLightBuffers)->m_nDirtyMask, 0u)
        << "the lights wait for a shader that packs them";
    for (const float f : {0.6f, 0.8f, 0.75f})
        EXPECT_EQ(std::find(words.begin(), words.end(), gfxtest::F(f)), words.end()) << f << " was packed";
    m_pContext->SetViewParameters(nullptr);
}

TEST_F(ShaderVariantBaseTest, CommitReappliesTheSelectedEntryOnlyWhenProgramsAreToBeRebuilt)
{
    CShaderVariantBase* const pShader = NewShader();
    GiveArchive(pShader, LoadArchive(EShaderArchiveForm::kS2V3000));
    pShader->m_nSelectedVariant = 1;
    for (const bool bRebuild : {false, true}) {
        SCOPED_TRACE(bRebuild ? "rebuild asked" : "programs in place");
        m_pContext->SetCurrentShader(pShader);
        m_pContext->m_apCurrentPrograms[kParameterStageVertex] = nullptr;
        m_pContext->m_apCurrentPrograms[kParameterStagePixel] = nullptr;
        if (bRebuild) pShader->m_nStateFlags |= kShaderStateRebuildPrograms;
        pShader->CommitParameters();
        EXPECT_EQ(m_pContext->m_apCurrentPrograms[kParameterStageVertex], bRebuild ? &m_program : nullptr);
        EXPECT_EQ(m_pContext->m_apCurrentPrograms[kParameterStagePixel], bRebuild ? &m_program : nullptr);
        EXPECT_EQ(pShader->m_nStateFlags & kShaderStateRebuildPrograms, 0u);
    }
    m_pContext->SetCurrentShader(nullptr);
    pShader->m_pArchive = nullptr;
}
