#include "engine/gfx/shaders/ShaderVariantBase.h"

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"

#include <cassert>
#include <cstring>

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

bool CShaderVariantBase::ParameterSetMatches(const std::uint8_t* pSetBytes, const std::uint8_t* pWorkingBytes)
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

} // namespace vexa
