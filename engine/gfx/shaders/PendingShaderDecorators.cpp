#include "engine/gfx/shaders/PendingShaderDecorators.h"

namespace vexa {

bool InitShaderBase(CShader&)
{
    return true;
}

void ReleaseShaderBase(CShader& shader)
{
    if (shader.m_pUserConstantBlock && shader.m_pUserConstantAllocator)
        shader.m_pUserConstantAllocator->Free(shader.m_pUserConstantBlock);
    shader.m_pUserConstantBlock = nullptr;
    shader.m_nUserConstantBlockSize = 0;
    shader.m_pUserConstantAllocator = nullptr;
    if (shader.m_pSharedResource) shader.m_pSharedResource->Release();
    shader.m_pSharedResource = nullptr;
}

void DeclareBoolShaderParameter(CShader& shader, std::string_view name)
{
    for (const std::string& declared : shader.m_declaredBools)
        if (declared == name) return;
    shader.m_declaredBools.emplace_back(name);
}

std::int32_t FindShaderParameterIndex(const CShader& shader, std::string_view name)
{
    if (!shader.m_pParameterTable) return -1;
    const std::vector<std::string>& names = shader.m_pParameterTable->m_names;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return static_cast<std::int32_t>(k);
    return -1;
}

void ApplyStandardMaterialDefaults(CShader& shader)
{
    shader.m_bMaterialDefaultsApplied = true;
}

void BindPatternMapParameters(CShader& shader)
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
