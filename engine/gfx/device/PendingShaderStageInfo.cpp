#include "engine/gfx/device/PendingShaderStageInfo.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/PendingGpuCreation.h"

#include <map>
#include <mutex>

namespace vexa {

namespace {

std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

// Keyed by the GPU shader's unique id, which no later object reuses.
std::map<std::uint64_t, ShaderStageBindings>& Table()
{
    static std::map<std::uint64_t, ShaderStageBindings> table;
    return table;
}

std::uint64_t KeyOf(const CShaderStageObject* pShader)
{
    return pShader && pShader->m_shader ? pShader->m_shader->UniqueId() : 0;
}

} // namespace

const ShaderStageBindings* FindShaderStageBindings(const CShaderStageObject* pShader)
{
    const std::uint64_t nKey = KeyOf(pShader);
    if (!nKey) return nullptr;
    const std::lock_guard lock(TableLock());
    const auto it = Table().find(nKey);
    // Entries are never erased, so the address stays valid.
    return it == Table().end() ? nullptr : &it->second;
}

void SetShaderStageBindings(const CShaderStageObject* pShader, const ShaderStageBindings& bindings)
{
    const std::uint64_t nKey = KeyOf(pShader);
    if (!nKey) return;
    const std::lock_guard lock(TableLock());
    Table()[nKey] = bindings;
}

const void* GetStageInputSignature(const CShaderStageObject* pShader)
{
    return pShader;
}

host::gpu::GpuRef<host::gpu::CGpuInputLayout> GetStageInputLayout(CGraphicsDevice* pDevice,
                                                                  CShaderStageObject* pVertexShader,
                                                                  const CVertexDeclarationObject* pDeclaration,
                                                                  const std::uint8_t* pnLayoutClassFlags)
{
    host::gpu::GpuRef<host::gpu::CGpuInputLayout> layout;
    if (!pDevice || !pDevice->GetGpu() || !pVertexShader || !pVertexShader->m_shader || !pDeclaration) return layout;
    static const char* const kUsageNames[3] = {"POSITION", "COLOR", "TEXCOORD"};
    host::gpu::InputElementDesc elements[8];
    const std::uint32_t nCount = pDeclaration->m_nElementCount < 8 ? pDeclaration->m_nElementCount : 8;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const VertexDeclarationElement& element = pDeclaration->m_aElements[i];
        host::gpu::InputElementDesc& desc = elements[i];
        desc.semanticName = element.m_nUsage < 3 ? kUsageNames[element.m_nUsage] : "TEXCOORD";
        desc.semanticIndex = element.m_nUsageIndex;
        desc.format = element.m_nType == 2    ? host::gpu::Format::R32G32_Float
                      : element.m_nType == 3  ? host::gpu::Format::R32G32B32_Float
                      : element.m_nType == 13 ? host::gpu::Format::R8G8B8A8_Unorm
                                              : host::gpu::Format::R32G32B32A32_Float;
        desc.inputSlot = element.m_nStream;
        desc.alignedByteOffset = element.m_nOffset;
        const bool bPerInstance = element.m_nStream < 32 && pnLayoutClassFlags && !pnLayoutClassFlags[element.m_nStream];
        desc.perInstance = bPerInstance;
        desc.instanceStepRate = bPerInstance ? 1 : 0;
    }
    if (pDevice->Report(pDevice->GetGpu()->CreateInputLayout(elements, nCount, pVertexShader->m_shader.Get(), &layout)))
        layout.Reset();
    return layout;
}

} // namespace vexa
