#include "game/app/shell/ShaderSetup.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/RendererInterface.h"
#include "engine/platform/context/EngineContext.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::uint32_t kAppShaderConstantBase = 21;
constexpr std::uint32_t kUserConstantBlockSize = 16;
constexpr vexa::SAllocationTag kUserConstantTag{vexa::kTagFramework, 0, 0};

// Replaces a held reference: the new object gains one, the old loses one
// (destroyed at zero).
void ReplaceReference(vexa::CResource*& pHeld, vexa::CResource* pNew)
{
    if (pNew) pNew->AddRef();
    if (pHeld) pHeld->Release();
    pHeld = pNew;
}

bool SetEffectTextureSlot(vexa::SEffectTextureTable& table, std::uint32_t nSlot, const vexa::STextureView* pView,
                          vexa::CResource* pOwner, float fValue)
{
    if (nSlot >= vexa::SEffectTextureTable::kSlotCount) return false;
    if (nSlot == 0 && pView != table.m_apViews[0]) {
        table.m_fHighestMip = pView ? static_cast<float>(pView->m_nMipCount) - 1.0f : 0.0f;
        table.m_fReciprocalWidth = pView ? 1.0f / static_cast<float>(pView->m_nWidth) : 0.0f;
    }
    table.m_apViews[nSlot] = pView;
    ReplaceReference(table.m_apOwners[nSlot], pOwner);
    // Bitwise: a NaN value always counts as a change.
    if (std::bit_cast<std::uint32_t>(table.m_afValues[nSlot]) != std::bit_cast<std::uint32_t>(fValue) ||
        fValue != fValue)
        table.m_nDirty = 1;
    table.m_afValues[nSlot] = fValue;
    return true;
}

void* AllocateUserConstantBlock(pelk::CFrameworkContext* pContext, vexa::CDecoratedShader& shader)
{
    vexa::IMemoryAllocator* pAllocator = pContext ? pContext->GetAllocatorA() : nullptr;
    if (!pAllocator) return nullptr;
    void* pBlock = pAllocator->Allocate(kUserConstantBlockSize, &kUserConstantTag);
    if (!pBlock) return nullptr;
    std::memset(pBlock, 0, kUserConstantBlockSize);
    // A block attached before goes back to its allocator rather than leak.
    if (shader.m_pUserConstantBlock && shader.m_pUserConstantAllocator)
        shader.m_pUserConstantAllocator->Free(shader.m_pUserConstantBlock);
    shader.m_pUserConstantBlock = pBlock;
    shader.m_nUserConstantBlockSize = kUserConstantBlockSize;
    shader.m_pUserConstantAllocator = pAllocator;
    return pBlock;
}

void SetGlobalDefault(vexa::CShader*& pHeld, vexa::CShader* pObject)
{
    if (pObject) {
        pObject->Initialize();
        pObject->AddRef();
    }
    if (pHeld) pHeld->Release();
    pHeld = pObject;
}

vexa::CShader* g_pGlobalDefaultA = nullptr;
vexa::CShader* g_pGlobalDefaultB = nullptr;

} // namespace

bool ResetScaleConstants(vexa::CDecoratedShader& shader)
{
    const std::uint32_t k = shader.m_nConstantBase;
    if (k + 1 >= vexa::SShaderConstantTable::kSlotCount) return false;
    const float afOne[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    shader.m_constants.StoreIfChanged(k, afOne);
    shader.m_constants.StoreIfChanged(k + 1, afOne);
    return true;
}

bool InitUnitScaleShader(vexa::CDecoratedShader& shader)
{
    if (!vexa::InitShaderBase(shader)) return false;
    shader.m_nConstantBase = kAppShaderConstantBase;
    ResetScaleConstants(shader);
    return true;
}

void ReadMultiAmbientSpecularFeature(vexa::CMultiAmbientSpecularShader& shader)
{
    if (!shader.m_pProgram) return;
    for (const vexa::SShaderFeature& feature : shader.m_pProgram->m_features) {
        if (feature.m_name != "MultiAmbientSpecularMap") continue;
        for (const vexa::SShaderFeatureParameter& parameter : feature.m_parameters) {
            if (parameter.m_name == "Count") {
                shader.m_nMapCount = parameter.m_nValue;
                shader.m_nGroupCount = (parameter.m_nValue + 3) / 4;
            } else if (parameter.m_name == "Branch") {
                shader.m_bBranch = parameter.m_nValue != 0;
            }
        }
        return;
    }
}

bool InitMultiAmbientSpecularShader(vexa::CMultiAmbientSpecularShader& shader)
{
    if (!vexa::InitShaderBase(shader)) return false;
    shader.m_nConstantBase = kAppShaderConstantBase;
    ReadMultiAmbientSpecularFeature(shader);
    if (shader.m_pProgram)
        vexa::AttachParameterDataKind4(*shader.m_pProgram, shader.m_nConstantBase + 2, shader.m_afFeatureConstants);
    return true;
}

bool SetTextureSlotWithOwner(vexa::CVEXAPhysicallyBasedEffectShader& shader, std::uint32_t nSlot,
                             const vexa::STextureView* pView, vexa::CResource* pOwner, float fValue)
{
    return SetEffectTextureSlot(shader.m_textures, nSlot, pView, pOwner, fValue);
}

bool SetTextureSlotWithOwnerB(vexa::CVEXAPhysicallyBasedEffectShaderB& shader, std::uint32_t nSlot,
                              const vexa::STextureView* pView, vexa::CResource* pOwner, float fValue)
{
    return SetEffectTextureSlot(shader.m_textures, nSlot, pView, pOwner, fValue);
}

void ReleaseEffectShaderResources(vexa::CVEXAPhysicallyBasedEffectShader& shader)
{
    // The shader's own system resource of type 26 goes first.
    shader.SetSystemResource(26, nullptr, nullptr);
    for (std::uint32_t nSlot = 0; nSlot < 8; ++nSlot)
        SetEffectTextureSlot(shader.m_textures, nSlot, nullptr, nullptr, 0.0f);
    ReplaceReference(shader.m_pHeldObject, nullptr);
    vexa::ReleaseShaderBase(shader);
}

void ReleaseEffectShader2Resources(vexa::CVEXAPhysicallyBasedEffectShaderB& shader)
{
    for (vexa::CResource*& pHeld : shader.m_apHeldObjects)
        ReplaceReference(pHeld, nullptr);
    vexa::ReleaseShaderBase(shader);
}

void AttachUserConstantBlock(pelk::CFrameworkContext* pContext, vexa::CDecoratedShader& shader)
{
    AllocateUserConstantBlock(pContext, shader);
    vexa::ApplyStandardMaterialDefaults(shader);
}

void AttachSaturationFadeBlock(pelk::CFrameworkContext* pContext, vexa::CDecoratedShader& shader)
{
    vexa::DeclareBoolShaderParameter(shader, "bSatFade");
    if (void* pBlock = AllocateUserConstantBlock(pContext, shader)) {
        const std::int32_t anWords[2] = {0, vexa::FindShaderParameterIndex(shader, "vSatFade")};
        std::memcpy(pBlock, anWords, sizeof(anWords));
    }
    vexa::ApplyStandardMaterialDefaults(shader);
}

void AttachRendererSharedResource(pelk::IRenderer* pRenderer, vexa::CDecoratedShader& shader)
{
    vexa::BindPatternMapParameters(shader);
    vexa::CResource* pShared = pRenderer ? pRenderer->GetSharedResource() : nullptr;
    if (pShared) ReplaceReference(shader.m_pSharedResource, pShared);
}

vexa::CShader* CreateDecoratedShader(vexa::CShader* pPrototype, vexa::CGraphicsDevice* pDevice,
                                     vexa::IMemoryAllocator* pAllocator, vexa::CShader* pShader)
{
    if (!pAllocator) {
        const vexa::EngineContext* pEngine = vexa::GetEngineContext();
        pAllocator = pEngine ? pEngine->GetAllocator() : nullptr;
    }
    if (!pPrototype || !pAllocator) return nullptr;
    // The creator takes this reference over and releases it in every case.
    pPrototype->AddRef();
    return vexa::CreateShaderThroughDecorator(pDevice, pPrototype, 0, nullptr, pAllocator, 1, 0, pShader);
}

void SetGlobalDefaultObjectA(vexa::CShader* pObject)
{
    SetGlobalDefault(g_pGlobalDefaultA, pObject);
}

void SetGlobalDefaultObjectB(vexa::CShader* pObject)
{
    SetGlobalDefault(g_pGlobalDefaultB, pObject);
}

vexa::CShader* GetGlobalDefaultObjectA()
{
    return g_pGlobalDefaultA;
}

vexa::CShader* GetGlobalDefaultObjectB()
{
    return g_pGlobalDefaultB;
}
