#include "engine/gfx/shaders/PendingShaderBase.h"

#include <cstring>

namespace vexa {

bool SShaderConstantTable::StoreIfChanged(std::uint32_t nSlot, const float (&afValue)[4])
{
    if (nSlot >= kSlotCount) return false;
    SShaderConstantSlot& slot = m_aSlots[nSlot];
    bool bSame = slot.m_nValid == 1;
    for (int k = 0; k < 4 && bSame; ++k)
        bSame = slot.m_afValue[k] == afValue[k];
    if (bSame) return false;
    std::memcpy(slot.m_afValue, afValue, sizeof(slot.m_afValue));
    slot.m_nValid = 1;
    MarkDirty(nSlot);
    return true;
}

bool SShaderConstantTable::StoreIntIfChanged(std::uint32_t nSlot, std::int32_t nValue)
{
    if (nSlot >= kSlotCount) return false;
    SShaderConstantSlot& slot = m_aSlots[nSlot];
    std::int32_t nHeld = 0;
    std::memcpy(&nHeld, &slot.m_afValue[0], sizeof(nHeld));
    if (slot.m_nValid == 1 && nHeld == nValue) return false;
    std::memcpy(&slot.m_afValue[0], &nValue, sizeof(nValue));
    slot.m_nValid = 1;
    MarkDirty(nSlot);
    return true;
}

void AttachParameterDataKind4(SShaderProgram& program, std::uint32_t nSlot, const void* pBlock)
{
    for (SShaderProgram::SAttachedBlock& attached : program.m_attachedBlocks) {
        if (attached.m_nSlot == nSlot) {
            attached.m_pBlock = pBlock;
            return;
        }
    }
    program.m_attachedBlocks.push_back({nSlot, pBlock});
}

const void* FindAttachedParameterData(const SShaderProgram& program, std::uint32_t nSlot)
{
    for (const SShaderProgram::SAttachedBlock& attached : program.m_attachedBlocks)
        if (attached.m_nSlot == nSlot) return attached.m_pBlock;
    return nullptr;
}

CShader::CShader()
{
    SetInitialRefCount(1);
    m_nStateFlags = (m_nStateFlags & ~0x2407u) | 0x3c0u;
}

void CShader::SetTextureSlot(std::uint32_t, const STextureView*, CResource*) {}

bool CShader::Initialize()
{
    return true;
}

bool CShader::MatchParameterSet(const std::uint32_t*, const std::uint32_t*) const
{
    return true;
}

bool AttachParameterDataKind2(CShader& shader, std::uint32_t nEntry, const void* pData, std::uint32_t nSize)
{
    if (nEntry >= CShader::kParameterEntryCount) return false;
    shader.m_aParameterEntries[nEntry] = {2, pData, nSize};
    return true;
}

} // namespace vexa
