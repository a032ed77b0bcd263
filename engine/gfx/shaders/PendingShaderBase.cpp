#include "engine/gfx/shaders/PendingShaderBase.h"

#include "engine/gfx/device/ShaderArchive.h"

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

void CShader::BindTextureDirect(std::uint32_t nSlot, const STextureView* pView)
{
    for (SDirectTexture& bound : m_directTextures) {
        if (bound.m_nSlot == nSlot) {
            bound.m_pView = pView;
            return;
        }
    }
    m_directTextures.push_back({nSlot, pView});
}

const STextureView* CShader::FindDirectTexture(std::uint32_t nSlot) const
{
    for (const SDirectTexture& bound : m_directTextures)
        if (bound.m_nSlot == nSlot) return bound.m_pView;
    return nullptr;
}

bool CShader::Bind()
{
    return true;
}

void CShader::CommitParameters() {}

void CShader::SetParameter(std::uint32_t nId, std::uint32_t nType, std::uint32_t nCount, const float* pValues,
                           const char*)
{
    SWrittenParameter written;
    written.m_nId = nId;
    written.m_nType = nType;
    const std::uint32_t nFloats = nType == 4 ? 4 : 1;
    if (pValues && nCount > 0) std::memcpy(written.m_afValue, pValues, nFloats * sizeof(float));
    for (SWrittenParameter& held : m_writtenParameters) {
        if (held.m_nId == nId) {
            held = written;
            return;
        }
    }
    m_writtenParameters.push_back(written);
}

void CShader::DeleteThis()
{
    IMemoryAllocator* pAllocator = m_pBlockAllocator;
    void* pBlock = this;
    this->~CShader();
    if (pAllocator) pAllocator->Free(pBlock);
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

bool AttachParameterDataKind3(CShader& shader, std::uint32_t nEntry, const ParameterCopyBlock* pBlock)
{
    if (nEntry >= CShader::kParameterEntryCount) return false;
    SParameterEntryBinding& entry = shader.m_aParameterEntries[nEntry];
    if (!pBlock) {
        entry.m_nKind = 0;
        entry.m_pData = nullptr;
        entry.m_nSize = 0;
        shader.m_nParameterDirtyMask &= ~(std::uint64_t{1} << nEntry);
        return true;
    }
    const std::uint32_t nCopy = pBlock->m_nCurrentCopy < ParameterCopyBlock::kCopies ? pBlock->m_nCurrentCopy : 0;
    entry.m_nKind = 3;
    entry.m_pData = pBlock->m_afCopies[nCopy];
    entry.m_nSize = pBlock->m_nCopyBytes;
    return true;
}

bool SetParameterEntryValue(CShader& shader, std::uint32_t nEntry, const float* pValues, std::uint32_t nCount)
{
    if (nEntry >= CShader::kParameterEntryCount || nCount > 4) return false;
    SParameterEntryBinding& entry = shader.m_aParameterEntries[nEntry];
    if (std::memcmp(entry.m_afValue, pValues, nCount * sizeof(float)) == 0) return true;
    std::memcpy(entry.m_afValue, pValues, nCount * sizeof(float));
    shader.m_nParameterDirtyMask |= std::uint64_t{1} << nEntry;
    return true;
}

void CShader::EnumerateParameters(ShaderParameterSink& sink)
{
    if (!m_pArchive || !m_pBindingBlock) return;
    const std::uint32_t nRecords = m_pArchive->BlockRecordCount(m_pBindingBlock);
    for (std::uint32_t r = 0; r < nRecords; ++r) {
        const ShaderBindingRecord record = m_pArchive->BlockRecord(m_pBindingBlock, r);
        const char* const pszName = m_pArchive->RecordName(record);
        if (record.m_nFirstRegister != 0)
            sink.Add({record.m_nFirstRegister, record.m_nSlotCode, record.m_nValue, pszName});
        if (record.m_nSecondRegister != 0 && record.m_nSecondRegister != record.m_nFirstRegister)
            sink.Add({record.m_nSecondRegister, record.m_nSlotCode, record.m_nValue, pszName});
    }
}

} // namespace vexa
