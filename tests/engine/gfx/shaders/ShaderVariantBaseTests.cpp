// The standard-shader variant base: its held shadow-map object and the
// family's current object at Bind, the references it keeps, the archive
// versions it accepts and its parameter-set match.

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/shaders/PendingShadowMapObject.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderVariantBase.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tests/engine/gfx/shaders/SharedContextTestSupport.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <new>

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
        m_pShader = new (pMemory) CShaderVariantBase();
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
        m_pArchive = gfxtest::LoadFixtureArchive(bytes, &m_contextAllocator);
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
