#include "engine/gfx/device/PendingGpuCreation.h"

#include "engine/gfx/device/GraphicsDevice.h"

#include <new>
#include <utility>

namespace vexa {

using host::gpu::GpuRef;

namespace {

// Constructs an object in a block of the device allocator and gives it its
// first reference.
template <class T, class... TArgs>
T* NewObject(CGraphicsDevice* pDevice, std::size_t nBytes, TArgs&&... args)
{
    void* const pBlock = pDevice->AllocateBlock(nBytes);
    if (!pBlock) return nullptr;
    T* const pObject = new (pBlock) T(pDevice, std::forward<TArgs>(args)...);
    pObject->AddRef();
    return pObject;
}

} // namespace

void CShaderStageObject::HandBack()
{
    GetDevice()->DestroyShaderStage(this);
}

void CVertexDeclarationObject::HandBack()
{
    GetDevice()->DestroyVertexDeclaration(this);
}

CShaderStageObject* CreateShaderStage(CGraphicsDevice* pDevice, host::gpu::ShaderStage eStage,
                                      std::span<const std::uint8_t> code)
{
    GpuRef<host::gpu::CGpuShader> shader;
    if (pDevice->Report(pDevice->GetGpu()->CreateShader(eStage, code, nullptr, &shader))) return nullptr;
    CShaderStageObject* const pObject = NewObject<CShaderStageObject>(pDevice, sizeof(CShaderStageObject));
    if (!pObject) return nullptr;
    pObject->m_shader = std::move(shader);
    pObject->m_nBytecodeSize = static_cast<std::uint32_t>(code.size());
    pDevice->AddMemory(kMemoryShaderBytecode, pObject->m_nBytecodeSize);
    return pObject;
}

CVertexDeclarationObject* CreateVertexDeclarationObject(CGraphicsDevice* pDevice,
                                                        const VertexDeclarationElement* pElements, std::uint32_t nCount)
{
    if (nCount > 8) return nullptr;
    void* const pBlock = pDevice->AllocateBlock(sizeof(CVertexDeclarationObject));
    if (!pBlock) return nullptr;
    CVertexDeclarationObject* const pObject = new (pBlock) CVertexDeclarationObject(pDevice);
    AddRefLocked(pObject);
    for (std::uint32_t i = 0; i < nCount; ++i) pObject->m_aElements[i] = pElements[i];
    pObject->m_nElementCount = nCount;
    pDevice->LinkVertexDeclaration(pObject);
    return pObject;
}

} // namespace vexa
