#include "engine/gfx/device/GpuBuffers.h"

#include "engine/gfx/device/GraphicsDevice.h"

#include <cstring>
#include <new>
#include <utility>

namespace vexa {

using host::gpu::Format;
using host::gpu::GpuRef;
using host::gpu::Result;
using host::gpu::Usage;

namespace {

struct SBufferElementRow {
    Format m_eFormat;
    std::uint32_t m_nSize;
};

constexpr SBufferElementRow kBufferElementRows[kBufferFormatRowCount] = {
    {Format::R32G32B32A32_Float, 16}, {Format::R32G32B32A32_Uint, 16}, {Format::R32G32B32A32_Sint, 16},
    {Format::R32G32B32_Float, 12},    {Format::R32G32B32_Uint, 12},    {Format::R32G32B32_Sint, 12},
    {Format::R16G16B16A16_Float, 8},  {Format::R16G16B16A16_Unorm, 8}, {Format::R16G16B16A16_Uint, 8},
    {Format::R16G16B16A16_Snorm, 8},  {Format::R16G16B16A16_Sint, 8},  {Format::R32G32_Float, 8},
    {Format::R32G32_Uint, 8},         {Format::R32G32_Sint, 8},        {Format::R8G8B8A8_Unorm, 4},
    {Format::R8G8B8A8_Uint, 4},       {Format::R8G8B8A8_Snorm, 4},     {Format::R8G8B8A8_Sint, 4},
    {Format::R16G16_Float, 4},        {Format::R16G16_Unorm, 4},       {Format::R16G16_Uint, 4},
    {Format::R16G16_Snorm, 4},        {Format::R16G16_Sint, 4},        {Format::R32_Float, 4},
    {Format::R32_Uint, 4},            {Format::R32_Sint, 4},           {Format::R8G8_Unorm, 2},
    {Format::R8G8_Uint, 2},           {Format::R8G8_Snorm, 2},         {Format::R8G8_Sint, 2},
    {Format::R16_Float, 2},           {Format::R16_Unorm, 2},          {Format::R16_Uint, 2},
    {Format::R16_Snorm, 2},           {Format::R16_Sint, 2},           {Format::R8_Unorm, 1},
    {Format::R8_Uint, 1},             {Format::R8_Snorm, 1},           {Format::R8_Sint, 1},
};

constexpr std::uint32_t kUsageIndexCount = 4;
constexpr std::uint32_t kCpuAccessOfUsage[kUsageIndexCount] = {
    0, 0, host::gpu::kCpuAccessWrite, host::gpu::kCpuAccessRead | host::gpu::kCpuAccessWrite};

// What differs between typed, raw and structured buffers: misc flags and
// stride of the buffer, format, element count and flags of the views.
struct SShaderBufferShape {
    std::uint32_t m_nMiscFlags = 0;
    std::uint32_t m_nStride = 0;
    Format m_eViewFormat = Format::Unknown;
    std::uint32_t m_nElementCount = 0;
    bool m_bRaw = false;
};

GpuRef<host::gpu::CGpuView> CreateBufferView(CGraphicsDevice* pDevice, host::gpu::ViewKind eKind,
                                             host::gpu::CGpuBuffer* pBuffer, const SShaderBufferShape& shape)
{
    host::gpu::ViewDesc desc;
    desc.format = shape.m_eViewFormat;
    desc.firstElement = 0;
    desc.elementCount = shape.m_nElementCount;
    const bool bRawShaderView = shape.m_bRaw && eKind == host::gpu::ViewKind::ShaderResource;
    desc.dimension = bRawShaderView ? host::gpu::ViewDimension::BufferEx : host::gpu::ViewDimension::Buffer;
    desc.flags = shape.m_bRaw ? std::uint32_t{host::gpu::kViewRawBuffer} : 0u;
    GpuRef<host::gpu::CGpuView> view;
    if (pDevice->Report(pDevice->GetGpu()->CreateView(eKind, pBuffer, &desc, &view))) return nullptr;
    return view;
}

// The common path of the three shader buffer creators.
TypedBufferObject* CreateShaderBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                      std::uint32_t nUsage, std::uint32_t nBindFlags, const SShaderBufferShape& shape)
{
    if (!pDevice || nUsage >= kUsageIndexCount) return nullptr;
    host::gpu::BufferDesc desc;
    desc.byteWidth = nSize;
    desc.usage = static_cast<Usage>(nUsage);
    desc.cpuAccessFlags = kCpuAccessOfUsage[nUsage];
    desc.bindFlags = nBindFlags;
    desc.miscFlags = shape.m_nMiscFlags;
    desc.structureStride = shape.m_nStride;
    const host::gpu::SubresourceData initial{pData, 0, 0};
    GpuRef<host::gpu::CGpuBuffer> buffer;
    if (pDevice->Report(pDevice->GetGpu()->CreateBuffer(desc, pData ? &initial : nullptr, &buffer))) return nullptr;

    GpuRef<host::gpu::CGpuView> shaderView, unorderedView;
    if (nBindFlags & host::gpu::kBindShaderResource) {
        shaderView = CreateBufferView(pDevice, host::gpu::ViewKind::ShaderResource, buffer.Get(), shape);
        if (!shaderView) return nullptr;
    }
    if (nBindFlags & host::gpu::kBindUnorderedAccess) {
        unorderedView = CreateBufferView(pDevice, host::gpu::ViewKind::UnorderedAccess, buffer.Get(), shape);
        if (!unorderedView) return nullptr;
    }

    void* const pBlock = pDevice->AllocateBlock(sizeof(TypedBufferObject));
    if (!pBlock) return nullptr;
    host::gpu::CGpuBuffer* const pGpuBuffer = buffer.Get();
    TypedBufferObject* const pObject = new (pBlock) TypedBufferObject(
        pDevice, nSize, desc.usage, std::move(buffer), std::move(shaderView), std::move(unorderedView), false);
    pObject->AddRef();
    pDevice->AddMemory(desc.usage == Usage::Immutable ? kMemoryStaticBuffers : kMemoryDynamicBuffers, nSize);

    if (nBindFlags & host::gpu::kBindVertexBuffer) {
        pObject->m_pVertexBuffer = WrapVertexBuffer(pDevice, pGpuBuffer, nSize, desc.usage == Usage::Dynamic, true);
        if (!pObject->m_pVertexBuffer) {
            pObject->Release();
            return nullptr;
        }
    }
    return pObject;
}

GpuRef<host::gpu::CGpuBuffer> CreatePlainBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                                std::uint32_t nBindFlags, bool bDynamic)
{
    host::gpu::BufferDesc desc;
    desc.byteWidth = nSize;
    desc.usage = bDynamic ? Usage::Dynamic : Usage::Default;
    desc.cpuAccessFlags = bDynamic ? std::uint32_t{host::gpu::kCpuAccessWrite} : 0u;
    desc.bindFlags = nBindFlags;
    const host::gpu::SubresourceData initial{pData, 0, 0};
    GpuRef<host::gpu::CGpuBuffer> buffer;
    if (pDevice->Report(pDevice->GetGpu()->CreateBuffer(desc, pData ? &initial : nullptr, &buffer))) return nullptr;
    return buffer;
}

VertexBufferObject* CreateVertexBufferWithBinding(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                                  std::uint32_t nDynamic, std::uint32_t nBindFlags)
{
    if (!pDevice || nDynamic > 1) return nullptr;
    const GpuRef<host::gpu::CGpuBuffer> buffer = CreatePlainBuffer(pDevice, pData, nSize, nBindFlags, nDynamic == 1);
    if (!buffer) return nullptr;
    return WrapVertexBuffer(pDevice, buffer.Get(), nSize, nDynamic == 1, false);
}

// Maps a buffer directly with a map type, under the context lock.
void* MapDirect(CGraphicsDevice* pDevice, host::gpu::CGpuBuffer* pBuffer, host::gpu::MapType eType)
{
    host::gpu::MappedSubresource mapped;
    Result r;
    {
        const CGraphicsDevice::ContextGuard guard(pDevice);
        r = pDevice->GetImmediateContext()->Map(pBuffer, 0, eType, 0, &mapped);
    }
    if (pDevice->Report(r)) return nullptr;
    return mapped.data;
}

} // namespace

// ---- TypedBufferObject -----------------------------------------------------------------

TypedBufferObject::TypedBufferObject(CGraphicsDevice* pDevice, std::uint64_t nSize, Usage eUsage,
                                     GpuRef<host::gpu::CGpuBuffer> buffer, GpuRef<host::gpu::CGpuView> shaderView,
                                     GpuRef<host::gpu::CGpuView> unorderedView, bool bUncounted)
    : CGpuObjectBase(pDevice), m_nSize(nSize), m_buffer(std::move(buffer)), m_shaderView(std::move(shaderView)),
      m_unorderedView(std::move(unorderedView)), m_eUsage(eUsage), m_bUncounted(bUncounted)
{
}

TypedBufferObject::~TypedBufferObject()
{
    m_buffer.Reset();
    m_shaderView.Reset();
    m_unorderedView.Reset();
    m_staging.Reset();
    if (m_pVertexBuffer) std::exchange(m_pVertexBuffer, nullptr)->Release();
}

void TypedBufferObject::HandBack()
{
    GetDevice()->DestroyTypedBuffer(this);
}

// ---- Element formats ---------------------------------------------------------------------

Format GetBufferElementFormat(std::uint32_t nRow)
{
    return nRow < kBufferFormatRowCount ? kBufferElementRows[nRow].m_eFormat : Format::Unknown;
}

std::uint32_t GetBufferElementSize(std::uint32_t nRow)
{
    return nRow < kBufferFormatRowCount ? kBufferElementRows[nRow].m_nSize : 0;
}

// ---- Typed, raw and structured buffers -----------------------------------------------------

TypedBufferObject* CreateTypedBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                     std::uint32_t nFormatRow, std::uint32_t nUsage, std::uint32_t nBindFlags,
                                     std::uint8_t nIndirectArgs)
{
    if (nFormatRow >= kBufferFormatRowCount) return nullptr;
    SShaderBufferShape shape;
    shape.m_nMiscFlags = nIndirectArgs ? std::uint32_t{host::gpu::kMiscDrawIndirectArgs} : 0u;
    shape.m_eViewFormat = kBufferElementRows[nFormatRow].m_eFormat;
    shape.m_nElementCount = nSize / kBufferElementRows[nFormatRow].m_nSize;
    return CreateShaderBuffer(pDevice, pData, nSize, nUsage, nBindFlags, shape);
}

TypedBufferObject* CreateRawBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                   std::uint32_t nUsage, std::uint32_t nBindFlags, std::uint8_t nIndirectArgs)
{
    SShaderBufferShape shape;
    shape.m_nMiscFlags = host::gpu::kMiscAllowRawViews | (nIndirectArgs ? host::gpu::kMiscDrawIndirectArgs : 0u);
    shape.m_eViewFormat = Format::R32_Typeless;
    shape.m_nElementCount = nSize / 4;
    shape.m_bRaw = true;
    return CreateShaderBuffer(pDevice, pData, nSize, nUsage, nBindFlags, shape);
}

TypedBufferObject* CreateStructuredBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                          std::uint32_t nStride, std::uint32_t nUsage, std::uint32_t nBindFlags)
{
    SShaderBufferShape shape;
    shape.m_nMiscFlags = host::gpu::kMiscBufferStructured;
    shape.m_nStride = nStride;
    // A stride of 0 has no elements; the GPU layer refuses the buffer.
    shape.m_nElementCount = nStride ? nSize / nStride : 0;
    return CreateShaderBuffer(pDevice, pData, nSize, nUsage, nBindFlags, shape);
}

std::uint32_t GetTypedBufferSize(const TypedBufferObject* pBuffer, std::uint32_t* pnSize)
{
    const std::uint32_t nSize = pBuffer ? static_cast<std::uint32_t>(pBuffer->m_nSize) : 0;
    if (pnSize) *pnSize = nSize;
    return nSize;
}

std::uint64_t MapGpuBufferRange(TypedBufferObject* pBuffer, void** ppData, std::uint32_t nMode,
                                std::uint32_t nOffset, std::uint32_t nSize)
{
    if (ppData) *ppData = nullptr;
    if (!pBuffer || !ppData || !pBuffer->m_buffer || nMode > kMapDiscard) return 0;
    // A second map before the commit would lose the first staging copy and
    // the range its commit copies back: it is refused.
    if (pBuffer->m_nMapSize != 0) return 0;
    std::uint64_t nMapSize = nSize;
    if (nMapSize == 0) {
        if (nOffset != 0) return 0;
        nMapSize = pBuffer->m_nSize;
    }
    if (nMapSize == 0 || nOffset + nMapSize > pBuffer->m_nSize) return 0;

    CGraphicsDevice* const pDevice = pBuffer->GetDevice();
    const bool bWhole = nOffset == 0 && nMapSize == pBuffer->m_nSize;
    const bool bDiscard = bWhole && nMode == kMapDiscard;
    void* pData = nullptr;
    if (pBuffer->m_eUsage == Usage::Dynamic && bDiscard) {
        pData = MapDirect(pDevice, pBuffer->m_buffer.Get(), host::gpu::MapType::WriteDiscard);
    } else if (pBuffer->m_eUsage == Usage::Staging && bWhole) {
        pData = MapDirect(pDevice, pBuffer->m_buffer.Get(), MapTypeOfMode(nMode));
    } else {
        // Mode 3 discards what it maps, whole or in part, and the commit
        // copies back only the range: the old contents need not come in.
        std::uint8_t* const pBase = static_cast<std::uint8_t*>(MapBufferThroughStaging(
            pDevice, pBuffer->m_buffer.Get(), nMode, nMode == kMapDiscard, &pBuffer->m_staging));
        if (pBase) pData = pBase + nOffset;
    }
    if (!pData) return 0;
    *ppData = pData;
    pBuffer->m_nMapMode = nMode;
    pBuffer->m_nMapOffset = nOffset;
    pBuffer->m_nMapSize = nMapSize;
    return nMapSize;
}

std::uint64_t MapGpuBuffer(TypedBufferObject* pBuffer, void** ppData, std::uint32_t nMode)
{
    return MapGpuBufferRange(pBuffer, ppData, nMode, 0, 0);
}

void CommitGpuBufferWrite(TypedBufferObject* pBuffer)
{
    if (!pBuffer || pBuffer->m_nMapSize == 0) return;
    EndBufferMapping(pBuffer->GetDevice(), pBuffer->m_buffer.Get(), &pBuffer->m_staging, pBuffer->m_nMapMode,
                     pBuffer->m_nMapOffset, pBuffer->m_nMapSize);
    pBuffer->m_nMapOffset = 0;
    pBuffer->m_nMapSize = 0;
}

// ---- Constant, vertex and index buffers ----------------------------------------------------

ConstantBufferObject* CreateConstantBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize)
{
    if (!pDevice) return nullptr;
    const std::uint64_t nRounded = (std::uint64_t{nSize} + 15) & ~std::uint64_t{15};
    if (nRounded > 0xFFFFFFFFu) return nullptr;
    // The block has room for the rounded size after the object, so that the
    // shadow, holding the initial data padded with zeros, serves as the
    // buffer's initial contents: the GPU buffer takes the rounded size, and
    // reading that much from the caller's data would run past its end.
    void* const pBlock = pDevice->AllocateBlock(ConstantBufferObject::BlockSize(nRounded));
    if (!pBlock) return nullptr;
    std::uint8_t* const pShadow = static_cast<std::uint8_t*>(pBlock) + sizeof(ConstantBufferObject);
    std::memset(pShadow, 0, static_cast<std::size_t>(nRounded));
    if (pData) std::memcpy(pShadow, pData, nSize);
    GpuRef<host::gpu::CGpuBuffer> buffer = CreatePlainBuffer(pDevice, pData ? pShadow : nullptr,
                                                             static_cast<std::uint32_t>(nRounded),
                                                             host::gpu::kBindConstantBuffer, true);
    if (!buffer) {
        pDevice->FreeBlock(pBlock);
        return nullptr;
    }
    ConstantBufferObject* const pObject = new (pBlock) ConstantBufferObject(pDevice, std::move(buffer), nSize);
    pObject->AddRef();
    pDevice->AddMemory(kMemoryDynamicBuffers, nSize);
    return pObject;
}

ConstantBufferObject* CreateConstantBufferOne(CGraphicsDevice* pDevice, std::uint32_t nSize)
{
    return CreateConstantBuffer(pDevice, nullptr, nSize);
}

ConstantBufferObject* CreateEmptyConstantBuffer(CGraphicsDevice* pDevice, std::uint32_t nSize, std::uint32_t)
{
    return CreateConstantBuffer(pDevice, nullptr, nSize);
}

VertexBufferObject* CreateVertexBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                       std::uint32_t nDynamic)
{
    return CreateVertexBufferWithBinding(pDevice, pData, nSize, nDynamic, host::gpu::kBindVertexBuffer);
}

VertexBufferObject* CreateStreamOutputVertexBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                                   std::uint32_t nDynamic)
{
    return CreateVertexBufferWithBinding(pDevice, pData, nSize, nDynamic,
                                         host::gpu::kBindVertexBuffer | host::gpu::kBindStreamOutput);
}

VertexBufferObject* WrapVertexBuffer(CGraphicsDevice* pDevice, host::gpu::CGpuBuffer* pBuffer, std::uint64_t nSize,
                                     bool bDynamic, bool bUncounted)
{
    if (!pDevice || !pBuffer) return nullptr;
    void* const pBlock = pDevice->AllocateBlock(sizeof(VertexBufferObject));
    if (!pBlock) return nullptr;
    VertexBufferObject* const pObject = new (pBlock) VertexBufferObject(
        pDevice, GpuRef<host::gpu::CGpuBuffer>::Share(pBuffer), nSize, bDynamic, bUncounted);
    pObject->AddRef();
    if (!bUncounted)
        pDevice->AddMemory(bDynamic ? kMemoryDynamicBuffers : kMemoryStaticBuffers, static_cast<std::int64_t>(nSize));
    return pObject;
}

IndexBufferObject* CreateIndexBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                     std::uint32_t nFormatCode, std::uint32_t nDynamic)
{
    if (!pDevice || nDynamic > 1 || (nFormatCode != 1 && nFormatCode != 2)) return nullptr;
    void* const pBlock = pDevice->AllocateBlock(sizeof(IndexBufferObject));
    if (!pBlock) return nullptr;
    GpuRef<host::gpu::CGpuBuffer> buffer =
        CreatePlainBuffer(pDevice, pData, nSize, host::gpu::kBindIndexBuffer, nDynamic == 1);
    if (!buffer) {
        pDevice->FreeBlock(pBlock);
        return nullptr;
    }
    IndexBufferObject* const pObject =
        new (pBlock) IndexBufferObject(pDevice, std::move(buffer), nFormatCode, nSize, nDynamic == 1);
    pObject->AddRef();
    // Counted as whole indices, as the destroy routine takes them off: a
    // size that is no multiple of the index size would otherwise leave bytes
    // on the counter for good.
    pDevice->AddMemory(nDynamic ? kMemoryDynamicBuffers : kMemoryStaticBuffers,
                       static_cast<std::int64_t>(pObject->WholeSize()));
    return pObject;
}

} // namespace vexa
