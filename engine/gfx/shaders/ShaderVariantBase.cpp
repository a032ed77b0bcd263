#include "engine/gfx/shaders/ShaderVariantBase.h"

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"

#include <cassert>
#include <cstring>
#include <new>

namespace vexa {

namespace {

ShaderParameterBlock* BlockOf(const ShadowMapObject* pObject)
{
    return pObject ? pObject->m_pConstantBlock : nullptr;
}

// Puts a block into a parameter-block slot, the slot holding one reference
// of it (the shader drops them when deleted).
void ReplaceSlot(ShaderParameterBlock*& pSlot, ShaderParameterBlock* pBlock)
{
    if (pSlot == pBlock) return;
    if (pBlock) ++pBlock->m_nRefCount;
    ReleaseShaderParameterBlock(pSlot);
    pSlot = pBlock;
}

} // namespace

CShaderVariantBase::CShaderVariantBase()
{
    m_nStateFlags |= kShaderStateDecodeTextureSlots;
}

void CShaderVariantBase::SetWorkingWord(std::uint32_t nWord, std::uint32_t nValue)
{
    UpdateWorkingWord(*this, nWord, nValue);
}

void CShaderVariantBase::DetachFromContext()
{
    ShaderSharedContext* const pContext = ShaderSharedContext::Current();
    if (!pContext || pContext->GetCurrentShader() != this) return;
    pContext->SetCurrentShader(nullptr);
    pContext->UnbindStagePrograms();
}

bool CShaderVariantBase::Bind()
{
    ShadowMapObject* const pHeld = m_pHeldObject;
    ShadowMapObject* const pCurrent = pHeld && pHeld->m_ppFamilyCurrent ? *pHeld->m_ppFamilyCurrent : nullptr;
    if (!pCurrent) return false;
    ShaderSharedContext* const pContext = ShaderSharedContext::Current();
    if (!pContext) return false;
    SetWorkingWord(1, pCurrent->m_nTargetFormatClass);

    // The context takes the current object's block for this bind; the
    // shader's slot goes back to the held object's block afterwards.
    ShaderParameterBlock** ppSwapped = nullptr;
    if (pCurrent == pHeld) {
        // Still current from a bind that lent another object's block: the
        // context must take the shader's own blocks again.
        if (pContext->GetCurrentShader() == this) {
            for (std::uint32_t i = 0; i < kParameterBlockSlots; ++i)
                if (pContext->GetBlock(kShaderBlockFirstParameter + i) != m_apParameterBlocks[i]) {
                    DetachFromContext();
                    break;
                }
        }
    } else {
        DetachFromContext();
        for (ShaderParameterBlock*& pSlot : m_apParameterBlocks)
            if (pSlot && pSlot == BlockOf(pHeld)) {
                ppSwapped = &pSlot;
                pSlot = BlockOf(pCurrent);
                break;
            }
    }
    pContext->SetCurrentShader(this);
    if (ppSwapped) *ppSwapped = BlockOf(pHeld);

    if (!ApplyProgramEntry(*this, 0)) {
        pContext->SetBlock(kShaderBlockOption, nullptr);
        return false;
    }
    return true;
}

bool IsResourceVersionAbove1000(std::uint32_t nVersionWord)
{
    return nVersionWord > kArchiveVersion1000;
}

bool CShaderVariantBase::Initialize()
{
    return m_pArchive && IsResourceVersionAbove1000(m_pArchive->ReadWord(kHeaderVersion));
}

bool DescTripleEquals(const std::uint8_t* pSetBytes, const std::uint8_t* pWorkingBytes)
{
    if (!pSetBytes || !pWorkingBytes) return false;
    std::uint32_t pSet[3];
    std::uint32_t pWorking[3];
    std::memcpy(pSet, pSetBytes, sizeof(pSet));
    std::memcpy(pWorking, pWorkingBytes, sizeof(pWorking));
    if ((pSet[0] == 0) != (pWorking[0] == 0)) return false;
    if (pSet[1] != pWorking[1]) return false;
    return pSet[0] == 0 || pSet[2] == pWorking[2];
}

bool CShaderVariantBase::ParameterSetMatches(const std::uint8_t* pSetBytes, const std::uint8_t* pWorkingBytes)
{
    return DescTripleEquals(pSetBytes, pWorkingBytes);
}

CShaderVariantBase* ConstructShaderVariantBase(void* pMemory)
{
    return pMemory ? new (pMemory) CShaderVariantBase() : nullptr;
}

void CShaderVariantBase::DeleteThis()
{
    ShadowMapObject* const pHeld = m_pHeldObject;
    m_pHeldObject = nullptr;
    CStandardShader::DeleteThis();
    if (pHeld) pHeld->Release();
}

void SetShaderFeatureChain(CShaderVariantBase& shader, ShadowMapObject* pObject)
{
    // Meant for a fresh shader; a second call must not leak the first
    // object.
    assert(!shader.m_pHeldObject && "the shadow-map object is set once, on a fresh shader");
    if (pObject) pObject->AddRef();
    if (shader.m_pHeldObject) shader.m_pHeldObject->Release();
    shader.m_pHeldObject = pObject;
}

void SetShaderShadowObject(CShaderVariantBase& shader, ShadowMapObject* pObject)
{
    ShadowMapObject* const pPrevious = shader.m_pHeldObject;
    if (pObject == pPrevious) return;
    if (pObject) pObject->AddRef();
    shader.m_pHeldObject = pObject;
    if (!pObject) {
        ReplaceSlot(shader.m_apParameterBlocks[0], nullptr);
    } else if (BlockOf(pPrevious)) {
        for (ShaderParameterBlock*& pSlot : shader.m_apParameterBlocks)
            if (pSlot == BlockOf(pPrevious)) {
                ReplaceSlot(pSlot, BlockOf(pObject));
                shader.DetachFromContext();
                break;
            }
    }
    if (pPrevious) pPrevious->Release();
}

// ---- Variants and commits ----------------------------------------------------------------

namespace {

// Working words of the variant base: 0 is set while the device asks for
// clipped (alpha-tested) output, 2 holds the first material texture's
// sampling mode.
constexpr std::uint32_t kWordClipMode = 0;
constexpr std::uint32_t kWordSamplingMode = 2;

// The texture of record 0 of the material list, when the list has a slot
// and the texture set holds that texture.
const TextureDescription* FirstMaterialTexture(const CShader& shader)
{
    const MaterialTextureList& list = shader.m_materialTextures;
    const TextureSlotTable* const pSet = shader.m_pTextureSet;
    if (list.m_nSlotCount == 0 || !pSet || pSet->m_nSlotCount <= 0) return nullptr;
    const std::uint32_t nIndex = list.m_aRecords[0].m_nTextureIndex;
    if (nIndex >= static_cast<std::uint32_t>(pSet->m_nSlotCount)) return nullptr;
    return const_cast<TextureSlotTable*>(pSet)->Slots()[nIndex];
}

// Word 0 of the selected parameter set; 0 without one.
std::uint32_t ReadSelectedWord0(const CShader& shader)
{
    std::uint32_t nWord = 0;
    if (shader.m_pSelectedBlock && shader.m_nParameterSetSize >= sizeof(nWord))
        std::memcpy(&nWord, shader.m_pSelectedBlock, sizeof(nWord));
    return nWord;
}

} // namespace

std::uint32_t CShaderVariantBase::GetVariantCount()
{
    if (CGraphicsDevice* const pDevice = DeviceOf(*this, ContextOf(*this))) {
        const bool bTarget0 = pDevice->GetRenderTargetFlag(0);
        SetWorkingWord(kWordClipMode, (pDevice->IsAlphaTestRecorded() || bTarget0) ? 1u : 0u);
        // Depth and shadow output is never blended: target 0's flag is
        // cleared once, the clip variant standing in for it.
        if (bTarget0) SetRenderTargetFlag(pDevice, 0, 0);
    }
    return CStandardShader::GetVariantCount();
}

void CShaderVariantBase::CommitParameters()
{
    if (const TextureDescription* const pTexture = FirstMaterialTexture(*this))
        SetWorkingWord(kWordSamplingMode, pTexture->Kind());
    if (m_nStateFlags & kShaderStateWorkingChanged) RefreshShaderParameterSet(*this);
    if (ReadSelectedWord0(*this) != 0) CommitTextureSlots(*this);
    if (m_nStateFlags & kShaderStateRebuildPrograms)
        ApplyProgramEntry(*this, static_cast<std::uint32_t>(m_nSelectedVariant < 0 ? 0 : m_nSelectedVariant));
    if (ShaderSharedContext* const pContext = ContextOf(*this)) pContext->CommitConstants();
}

bool CShaderVariantBase::QueryCapabilityC()
{
    return true;
}

} // namespace vexa
