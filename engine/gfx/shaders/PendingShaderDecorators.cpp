#include "engine/gfx/shaders/PendingShaderDecorators.h"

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

bool InitShaderBase(CDecoratedShader&)
{
    return true;
}

void ReleaseShaderBase(CDecoratedShader& shader)
{
    if (shader.m_pUserConstantBlock && shader.m_pUserConstantAllocator)
        shader.m_pUserConstantAllocator->Free(shader.m_pUserConstantBlock);
    shader.m_pUserConstantBlock = nullptr;
    shader.m_nUserConstantBlockSize = 0;
    shader.m_pUserConstantAllocator = nullptr;
    if (shader.m_pSharedResource) shader.m_pSharedResource->Release();
    shader.m_pSharedResource = nullptr;
}

void DeclareBoolShaderParameter(CDecoratedShader& shader, std::string_view name)
{
    for (const std::string& declared : shader.m_declaredBools)
        if (declared == name) return;
    shader.m_declaredBools.emplace_back(name);
}

std::int32_t FindShaderParameterIndex(const CDecoratedShader& shader, std::string_view name)
{
    if (!shader.m_pParameterTable) return -1;
    const std::vector<std::string>& names = shader.m_pParameterTable->m_names;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return static_cast<std::int32_t>(k);
    return -1;
}

void ApplyStandardMaterialDefaults(CDecoratedShader& shader)
{
    shader.m_bMaterialDefaultsApplied = true;
}

void BindPatternMapParameters(CDecoratedShader& shader)
{
    shader.m_bPatternMapBound = true;
}

CShader* CreateShaderThroughDecorator(CGraphicsDevice*, CShader* pPrototype, std::uint32_t, const void*,
                                      IMemoryAllocator*, std::uint32_t, std::uint32_t, CShader*)
{
    if (pPrototype) pPrototype->Release();
    return nullptr;
}

bool UpdateEffectShaderBaseConstants(CVEXAPhysicallyBasedEffectShader&)
{
    return true;
}

} // namespace vexa
