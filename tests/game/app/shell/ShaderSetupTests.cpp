#include "game/app/shell/ShaderSetup.h"

#include "engine/framework/FrameworkContext.h"
#include "tests/support/CountedResource.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/RendererStub.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using CCountedObject = testsupport::CCountedResource;

void SetSlot(vexa::CDecoratedShader& shader, std::uint32_t nSlot, std::uint16_t nValid, float a, float b, float c, float d)
{
    vexa::SShaderConstantSlot& slot = shader.m_constants.m_aSlots[nSlot];
    slot.m_nValid = nValid;
    const float values[4] = {a, b, c, d};
    std::memcpy(slot.m_afValue, values, sizeof(values));
}

TEST(ShaderSetup, ScaleSlotsAreWrittenOnlyWhereTheyAreNotAlreadyOne)
{
    struct Case {
        const char* name;
        std::uint16_t nValid;
        float first[4];
        bool bFirstDirty;
    };
    const Case cases[] = {
        {"never written", 0, {0, 0, 0, 0}, true},
        {"ones but not yet valid", 0, {1, 1, 1, 1}, true},
        {"already ones", 1, {1, 1, 1, 1}, false},
        {"one component off", 1, {1, 1, 0.5f, 1}, true},
        {"a NaN component", 1, {1, kNaN, 1, 1}, true},
    };
    for (const Case& c : cases) {
        vexa::CDecoratedShader shader;
        shader.m_nConstantBase = 7;
        SetSlot(shader, 7, c.nValid, c.first[0], c.first[1], c.first[2], c.first[3]);
        SetSlot(shader, 8, 1, 1, 1, 1, 1);
        ASSERT_TRUE(ResetScaleConstants(shader)) << c.name;
        EXPECT_EQ(shader.m_constants.IsDirty(7), c.bFirstDirty) << c.name;
        EXPECT_FALSE(shader.m_constants.IsDirty(8)) << c.name << ": the second slot was already one";
        for (float v : shader.m_constants.m_aSlots[7].m_afValue)
            EXPECT_EQ(v, 1.0f) << c.name;
        EXPECT_EQ(shader.m_constants.m_aSlots[7].m_nValid, 1) << c.name;
        // The second call finds both slots at one and marks nothing.
        shader.m_constants.m_nDirtyMask = 0;
        ASSERT_TRUE(ResetScaleConstants(shader));
        EXPECT_EQ(shader.m_constants.m_nDirtyMask, 0u) << c.name;
    }
    // Scale slots that do not fit in the table are refused untouched.
    vexa::CDecoratedShader last;
    last.m_nConstantBase = 63;
    EXPECT_FALSE(ResetScaleConstants(last));
    EXPECT_EQ(last.m_constants.m_nDirtyMask, 0u);
    EXPECT_EQ(last.m_constants.m_aSlots[63].m_nValid, 0);
}

TEST(ShaderSetup, UnitScaleShaderStartsAtSlot21WithTwoUnitSlots)
{
    vexa::CDecoratedShader shader;
    ASSERT_TRUE(InitUnitScaleShader(shader));
    EXPECT_EQ(shader.m_nConstantBase, 21u);
    EXPECT_EQ(shader.m_constants.m_nDirtyMask, (std::uint64_t{1} << 21) | (std::uint64_t{1} << 22));
    EXPECT_EQ(shader.m_constants.m_aSlots[22].m_afValue[3], 1.0f);
    // A fresh shader record: one reference, bits 0x3c0 set and 0x2407 clear.
    EXPECT_EQ(shader.GetRefCount(), 1);
    EXPECT_EQ(shader.m_nStateFlags & 0x3c0u, 0x3c0u);
    EXPECT_EQ(shader.m_nStateFlags & 0x2407u, 0u);
}

TEST(ShaderSetup, MultiAmbientSpecularFeatureParameters)
{
    struct Case {
        const char* name;
        vexa::SShaderFeature feature;
        std::uint32_t nMaps, nGroups;
        bool bBranch;
    };
    // The fields start at (7, 7, true) so that untouched ones show.
    const Case cases[] = {
        {"count 5, no branch", {"MultiAmbientSpecularMap", {{"Count", 5}, {"Branch", 0}}}, 5, 2, false},
        {"count 4 fills one group", {"MultiAmbientSpecularMap", {{"Count", 4}}}, 4, 1, true},
        {"count 0", {"MultiAmbientSpecularMap", {{"Count", 0}, {"Branch", 2}}}, 0, 0, true},
        {"branch only", {"MultiAmbientSpecularMap", {{"Branch", 0}}}, 7, 7, false},
        {"name compared exactly", {"multiAmbientSpecularMap", {{"Count", 9}}}, 7, 7, true},
        {"another feature", {"AmbientMap", {{"Count", 9}, {"Branch", 0}}}, 7, 7, true},
    };
    for (const Case& c : cases) {
        vexa::SShaderProgram program;
        program.m_features = {{"Other", {{"Count", 3}}}, c.feature};
        vexa::CMultiAmbientSpecularShader shader;
        shader.m_pProgram = &program;
        shader.m_nMapCount = 7;
        shader.m_nGroupCount = 7;
        shader.m_bBranch = true;
        ReadMultiAmbientSpecularFeature(shader);
        EXPECT_EQ(shader.m_nMapCount, c.nMaps) << c.name;
        EXPECT_EQ(shader.m_nGroupCount, c.nGroups) << c.name;
        EXPECT_EQ(shader.m_bBranch, c.bBranch) << c.name;
    }
    vexa::CMultiAmbientSpecularShader noProgram;
    ReadMultiAmbientSpecularFeature(noProgram);
    EXPECT_EQ(noProgram.m_nMapCount, 0u);
}

TEST(ShaderSetup, MultiAmbientSpecularShaderBindsItsFeatureBlockAtBasePlusTwo)
{
    vexa::SShaderProgram program;
    program.m_features = {{"MultiAmbientSpecularMap", {{"Count", 6}, {"Branch", 1}}}};
    vexa::CMultiAmbientSpecularShader shader;
    shader.m_pProgram = &program;
    ASSERT_TRUE(InitMultiAmbientSpecularShader(shader));
    EXPECT_EQ(shader.m_nConstantBase, 21u);
    EXPECT_EQ(shader.m_nGroupCount, 2u);
    EXPECT_TRUE(shader.m_bBranch);
    EXPECT_EQ(vexa::FindAttachedParameterData(program, 23), shader.m_afFeatureConstants);
    EXPECT_EQ(vexa::FindAttachedParameterData(program, 21), nullptr);
}

TEST(ShaderSetup, TextureSlotZeroKeepsMipAndWidthOfItsView)
{
    vexa::CVEXAPhysicallyBasedEffectShader shader;
    vexa::STextureView view{10, 256};
    ASSERT_TRUE(SetTextureSlotWithOwner(shader, 0, &view, nullptr, 0.0f));
    EXPECT_EQ(shader.m_textures.m_fHighestMip, 9.0f);
    EXPECT_EQ(shader.m_textures.m_fReciprocalWidth, 1.0f / 256.0f);
    // The same view again: the values are not read again.
    view = {3, 64};
    ASSERT_TRUE(SetTextureSlotWithOwner(shader, 0, &view, nullptr, 0.0f));
    EXPECT_EQ(shader.m_textures.m_fHighestMip, 9.0f);
    EXPECT_EQ(shader.m_textures.m_fReciprocalWidth, 1.0f / 256.0f);
    // Another slot never touches them.
    vexa::STextureView other{2, 8};
    ASSERT_TRUE(SetTextureSlotWithOwner(shader, 4, &other, nullptr, 0.0f));
    EXPECT_EQ(shader.m_textures.m_fHighestMip, 9.0f);
    // No view: both 0.
    ASSERT_TRUE(SetTextureSlotWithOwner(shader, 0, nullptr, nullptr, 0.0f));
    EXPECT_EQ(shader.m_textures.m_fHighestMip, 0.0f);
    EXPECT_EQ(shader.m_textures.m_fReciprocalWidth, 0.0f);
    EXPECT_EQ(shader.m_textures.m_apViews[4], &other);
}

TEST(ShaderSetup, TextureSlotValueMarksTheTableDirtyOnlyWhenItsBitsChange)
{
    struct Case {
        const char* name;
        float fHeld, fNew;
        bool bDirty;
    };
    const Case cases[] = {
        {"same value", 0.5f, 0.5f, false},
        {"new value", 0.5f, 0.25f, true},
        {"zero to negative zero", 0.0f, -0.0f, true},
        {"NaN stays a change", kNaN, kNaN, true},
    };
    for (const Case& c : cases) {
        vexa::CVEXAPhysicallyBasedEffectShaderB shader;
        shader.m_textures.m_afValues[2] = c.fHeld;
        ASSERT_TRUE(SetTextureSlotWithOwnerB(shader, 2, nullptr, nullptr, c.fNew)) << c.name;
        EXPECT_EQ(shader.m_textures.m_nDirty != 0, c.bDirty) << c.name;
    }
}

TEST(ShaderSetup, TextureSlotOwnersAreCountedAndOutOfRangeSlotsRefused)
{
    CCountedObject first, second;
    vexa::CVEXAPhysicallyBasedEffectShader shader;
    ASSERT_TRUE(SetTextureSlotWithOwner(shader, 8, nullptr, &first, 1.0f));
    EXPECT_EQ(first.GetRefCount(), 2);
    ASSERT_TRUE(SetTextureSlotWithOwner(shader, 8, nullptr, &first, 1.0f));
    EXPECT_EQ(first.GetRefCount(), 2) << "the same owner again keeps one reference";
    ASSERT_TRUE(SetTextureSlotWithOwner(shader, 8, nullptr, &second, 1.0f));
    EXPECT_EQ(first.GetRefCount(), 1);
    EXPECT_EQ(second.GetRefCount(), 2);
    // The table's reference can be the last one.
    second.Release();
    ASSERT_TRUE(SetTextureSlotWithOwner(shader, 8, nullptr, nullptr, 1.0f));
    EXPECT_EQ(second.m_nDestroyed, 1);

    vexa::STextureView view{4, 16};
    shader.m_textures.m_nDirty = 0;
    EXPECT_FALSE(SetTextureSlotWithOwner(shader, 9, &view, &first, 2.0f));
    EXPECT_EQ(first.GetRefCount(), 1);
    EXPECT_EQ(shader.m_textures.m_nDirty, 0);
}

// An effect shader that records the system resources its release clears.
class CRecordingEffectShader final : public vexa::CVEXAPhysicallyBasedEffectShader {
public:
    void SetSystemResource(std::uint32_t nSlot, const vexa::STextureView* pView, vexa::CResource* pOwner) override
    {
        m_nLastSlot = nSlot;
        m_bLastCleared = !pView && !pOwner;
    }
    std::uint32_t m_nLastSlot = 0;
    bool m_bLastCleared = false;
};

TEST(ShaderSetup, EffectShaderReleaseClearsSlotsZeroToSevenAndTheHeldObject)
{
    CCountedObject owners[9];
    CCountedObject held;
    testsupport::CCountingAllocator allocator;
    pelk::CFrameworkContext context(nullptr);
    context.SetAllocators(&allocator, nullptr, nullptr, nullptr);
    vexa::STextureView view{5, 32};
    {
        CRecordingEffectShader shader;
        for (std::uint32_t k = 0; k < 9; ++k)
            ASSERT_TRUE(SetTextureSlotWithOwner(shader, k, &view, &owners[k], 2.0f));
        shader.m_pHeldObject = &held;
        AttachUserConstantBlock(&context, shader);
        ASSERT_EQ(allocator.GetLiveBlocks(), 1);
        held.Release();

        ReleaseEffectShaderResources(shader);
        EXPECT_EQ(shader.m_nLastSlot, 26u);
        EXPECT_TRUE(shader.m_bLastCleared);
        for (std::uint32_t k = 0; k < 8; ++k) {
            EXPECT_EQ(shader.m_textures.m_apOwners[k], nullptr) << k;
            EXPECT_EQ(shader.m_textures.m_apViews[k], nullptr) << k;
            EXPECT_EQ(shader.m_textures.m_afValues[k], 0.0f) << k;
            EXPECT_EQ(owners[k].GetRefCount(), 1) << k;
        }
        EXPECT_EQ(shader.m_textures.m_apOwners[8], &owners[8]) << "slot 8 is not the release's";
        EXPECT_EQ(shader.m_textures.m_fHighestMip, 0.0f);
        EXPECT_EQ(shader.m_pHeldObject, nullptr);
        EXPECT_EQ(held.m_nDestroyed, 1);
        EXPECT_EQ(allocator.GetLiveBlocks(), 0) << "the base release gives the user block back";
        SetTextureSlotWithOwner(shader, 8, nullptr, nullptr, 0.0f);
    }

    CCountedObject a, b;
    vexa::CVEXAPhysicallyBasedEffectShaderB second;
    second.m_apHeldObjects[0] = &a;
    second.m_apHeldObjects[2] = &b;
    a.AddRef();
    b.AddRef();
    ReleaseEffectShader2Resources(second);
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1);
    for (vexa::CResource* pHeld : second.m_apHeldObjects)
        EXPECT_EQ(pHeld, nullptr);
}

TEST(ShaderSetup, UserConstantBlocks)
{
    testsupport::CCountingAllocator allocator;
    pelk::CFrameworkContext context(nullptr);
    context.SetAllocators(&allocator, nullptr, nullptr, nullptr);

    vexa::CDecoratedShader plain;
    AttachUserConstantBlock(&context, plain);
    ASSERT_NE(plain.m_pUserConstantBlock, nullptr);
    EXPECT_EQ(plain.m_nUserConstantBlockSize, 16u);
    const unsigned char zero[16] = {};
    EXPECT_EQ(std::memcmp(plain.m_pUserConstantBlock, zero, 16), 0);
    EXPECT_TRUE(plain.m_bMaterialDefaultsApplied);
    // A second attach replaces the block without leaking the first.
    AttachUserConstantBlock(&context, plain);
    EXPECT_EQ(allocator.GetLiveBlocks(), 1);
    vexa::ReleaseShaderBase(plain);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);

    // No block to be had: no block, the material set-up all the same.
    struct Case { const char* name; pelk::CFrameworkContext* pContext; int nFailAfter; };
    pelk::CFrameworkContext noAllocator(nullptr);
    const Case failures[] = {{"allocation refused", &context, 0}, {"no allocator", &noAllocator, -1},
                             {"no context", nullptr, -1}};
    for (const Case& c : failures) {
        allocator.FailAfter(c.nFailAfter);
        vexa::CDecoratedShader shader;
        AttachUserConstantBlock(c.pContext, shader);
        EXPECT_EQ(shader.m_pUserConstantBlock, nullptr) << c.name;
        EXPECT_EQ(shader.m_nUserConstantBlockSize, 0u) << c.name;
        EXPECT_TRUE(shader.m_bMaterialDefaultsApplied) << c.name;
        AttachSaturationFadeBlock(c.pContext, shader);
        EXPECT_EQ(shader.m_pUserConstantBlock, nullptr) << c.name;
        EXPECT_EQ(shader.m_declaredBools.size(), 1u) << c.name;
    }
    allocator.FailAfter(-1);
}

TEST(ShaderSetup, SaturationFadeBlockHoldsTheIndexOfVSatFade)
{
    testsupport::CCountingAllocator allocator;
    pelk::CFrameworkContext context(nullptr);
    context.SetAllocators(&allocator, nullptr, nullptr, nullptr);
    const vexa::SShaderParameterTable withFade{{"vColour", "bSatFade", "vSatFade"}};
    const vexa::SShaderParameterTable withoutFade{{"vColour"}};
    struct Case { const char* name; const vexa::SShaderParameterTable* pTable; std::int32_t nIndex; };
    const Case cases[] = {{"in the table", &withFade, 2}, {"not in the table", &withoutFade, -1},
                          {"no table", nullptr, -1}};
    for (const Case& c : cases) {
        vexa::CDecoratedShader shader;
        shader.m_pParameterTable = c.pTable;
        AttachSaturationFadeBlock(&context, shader);
        ASSERT_NE(shader.m_pUserConstantBlock, nullptr) << c.name;
        EXPECT_EQ(shader.m_nUserConstantBlockSize, 16u) << c.name;
        std::int32_t words[4];
        std::memcpy(words, shader.m_pUserConstantBlock, sizeof(words));
        EXPECT_EQ(words[0], 0) << c.name;
        EXPECT_EQ(words[1], c.nIndex) << c.name;
        EXPECT_EQ(words[2], 0) << c.name;
        ASSERT_EQ(shader.m_declaredBools.size(), 1u) << c.name;
        EXPECT_EQ(shader.m_declaredBools[0], "bSatFade") << c.name;
        EXPECT_TRUE(shader.m_bMaterialDefaultsApplied) << c.name;
        vexa::ReleaseShaderBase(shader);
    }
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

class CSharingRenderer final : public testsupport::CRendererStub {
public:
    vexa::CResource* GetSharedResource() override { return m_pShared; }
    vexa::CResource* m_pShared = nullptr;
};

TEST(ShaderSetup, RendererSharedResourceIsKeptWithOneReference)
{
    CCountedObject first, second;
    CSharingRenderer renderer;
    vexa::CDecoratedShader shader;
    renderer.m_pShared = &first;
    AttachRendererSharedResource(&renderer, shader);
    EXPECT_TRUE(shader.m_bPatternMapBound);
    EXPECT_EQ(shader.m_pSharedResource, &first);
    EXPECT_EQ(first.GetRefCount(), 2);
    // A renderer without one leaves the shader's as it is.
    renderer.m_pShared = nullptr;
    AttachRendererSharedResource(&renderer, shader);
    AttachRendererSharedResource(nullptr, shader);
    EXPECT_EQ(shader.m_pSharedResource, &first);
    // A new one replaces it; the old one's last reference destroys it.
    first.Release();
    renderer.m_pShared = &second;
    AttachRendererSharedResource(&renderer, shader);
    EXPECT_EQ(first.m_nDestroyed, 1);
    EXPECT_EQ(second.GetRefCount(), 2);
    vexa::ReleaseShaderBase(shader);
    EXPECT_EQ(second.GetRefCount(), 1);
}

TEST(ShaderSetup, DecoratedShaderCreationLeavesThePrototypeCountAsItWas)
{
    testsupport::CCountingAllocator allocator;
    vexa::CStandardShader prototype;
    vexa::CShader* pMade = CreateDecoratedShader(&prototype, nullptr, &allocator, nullptr);
    EXPECT_EQ(prototype.GetRefCount(), 1) << "the creator releases the reference the call added";
    EXPECT_EQ(pMade, nullptr) << "the decorator stand-in makes no shader";
    EXPECT_EQ(CreateDecoratedShader(nullptr, nullptr, &allocator, nullptr), nullptr);
}

// A default object that counts its initialisations.
class CDefaultObject final : public vexa::CStandardShader {
public:
    bool Initialize() override
    {
        ++m_nInitialized;
        return true;
    }
    int m_nInitialized = 0;
    int m_nDestroyed = 0;

protected:
    void Destroy() override { ++m_nDestroyed; }
};

TEST(ShaderSetup, GlobalDefaultObjectsAreInitialisedAndCounted)
{
    struct Case {
        const char* name;
        void (*set)(vexa::CShader*);
        vexa::CShader* (*get)();
    };
    const Case cases[] = {{"A", SetGlobalDefaultObjectA, GetGlobalDefaultObjectA},
                          {"B", SetGlobalDefaultObjectB, GetGlobalDefaultObjectB}};
    for (const Case& c : cases) {
        CDefaultObject first, second;
        c.set(&first);
        EXPECT_EQ(c.get(), &first) << c.name;
        EXPECT_EQ(first.m_nInitialized, 1) << c.name;
        EXPECT_EQ(first.GetRefCount(), 2) << c.name;
        first.Release();
        c.set(&second);
        EXPECT_EQ(first.m_nDestroyed, 1) << c.name << ": the global held the last reference";
        EXPECT_EQ(second.GetRefCount(), 2) << c.name;
        c.set(nullptr);
        EXPECT_EQ(c.get(), nullptr) << c.name;
        EXPECT_EQ(second.GetRefCount(), 1) << c.name;
    }
    EXPECT_EQ(GetGlobalDefaultObjectA(), nullptr);
}

} // namespace
