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

GpuRef<host::gpu::CGpuBuffer> MakeBuffer(CGraphicsDevice* pDevice, std::uint32_t nBytes, std::uint32_t nBind,
                                         bool bDynamic, const void* pData)
{
    host::gpu::BufferDesc desc;
    desc.byteWidth = nBytes;
    desc.usage = bDynamic ? host::gpu::Usage::Dynamic : host::gpu::Usage::Default;
    desc.bindFlags = nBind;
    desc.cpuAccessFlags = bDynamic ? std::uint32_t{host::gpu::kCpuAccessWrite} : 0u;
    host::gpu::SubresourceData initial{pData, nBytes, nBytes};
    GpuRef<host::gpu::CGpuBuffer> buffer;
    if (pDevice->Report(pDevice->GetGpu()->CreateBuffer(desc, pData ? &initial : nullptr, &buffer))) return nullptr;
    return buffer;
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

VertexBufferObject* CreateVertexBufferObject(CGraphicsDevice* pDevice, std::uint32_t nBytes, bool bDynamic,
                                             const void* pData)
{
    GpuRef<host::gpu::CGpuBuffer> buffer = MakeBuffer(pDevice, nBytes, host::gpu::kBindVertexBuffer, bDynamic, pData);
    if (!buffer) return nullptr;
    VertexBufferObject* const pObject =
        NewObject<VertexBufferObject>(pDevice, sizeof(VertexBufferObject), std::move(buffer), nBytes, bDynamic, false);
    if (pObject) pDevice->AddMemory(bDynamic ? kMemoryDynamicBuffers : kMemoryStaticBuffers, nBytes);
    return pObject;
}

IndexBufferObject* CreateIndexBufferObject(CGraphicsDevice* pDevice, std::uint32_t nBytes, std::uint32_t nIndexType,
                                           bool bDynamic, const void* pData)
{
    GpuRef<host::gpu::CGpuBuffer> buffer = MakeBuffer(pDevice, nBytes, host::gpu::kBindIndexBuffer, bDynamic, pData);
    if (!buffer) return nullptr;
    IndexBufferObject* const pObject =
        NewObject<IndexBufferObject>(pDevice, sizeof(IndexBufferObject), std::move(buffer), nIndexType, nBytes, bDynamic);
    if (pObject)
        pDevice->AddMemory(bDynamic ? kMemoryDynamicBuffers : kMemoryStaticBuffers,
                           static_cast<std::int64_t>(pObject->WholeSize()));
    return pObject;
}

ConstantBufferObject* CreateConstantBufferObject(CGraphicsDevice* pDevice, std::uint32_t nBytes)
{
    GpuRef<host::gpu::CGpuBuffer> buffer =
        MakeBuffer(pDevice, (nBytes + 15) & ~15u, host::gpu::kBindConstantBuffer, true, nullptr);
    if (!buffer) return nullptr;
    ConstantBufferObject* const pObject = NewObject<ConstantBufferObject>(
        pDevice, ConstantBufferObject::BlockSize(nBytes), std::move(buffer), std::uint64_t{nBytes});
    if (pObject) pDevice->AddMemory(kMemoryDynamicBuffers, nBytes);
    return pObject;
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
