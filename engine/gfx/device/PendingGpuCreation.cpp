#include "engine/gfx/device/PendingGpuCreation.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/TextureFormats.h"

#include <new>
#include <utility>

namespace vexa {

using host::gpu::GpuRef;

namespace {

constexpr std::uint32_t kSampleCounts[3] = {1, 2, 4};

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

GpuRef<host::gpu::CGpuView> MakeShaderView(CGraphicsDevice* pDevice, host::gpu::CGpuTexture* pTexture,
                                           host::gpu::Format eFormat, host::gpu::ViewDimension eDimension,
                                           std::uint32_t nArraySize)
{
    if (eFormat == host::gpu::Format::Unknown) return nullptr;
    host::gpu::ViewDesc desc;
    desc.format = eFormat;
    desc.dimension = eDimension;
    desc.mipLevels = ~0u;
    desc.arraySize = nArraySize;
    GpuRef<host::gpu::CGpuView> view;
    if (pDevice->Report(pDevice->GetGpu()->CreateView(host::gpu::ViewKind::ShaderResource, pTexture, &desc, &view)))
        return nullptr;
    return view;
}

GpuRef<host::gpu::CGpuTexture> MakeTexture(CGraphicsDevice* pDevice, const host::gpu::TextureDesc& desc)
{
    GpuRef<host::gpu::CGpuTexture> texture;
    const Texture2DCreation creation{pDevice->GetGpu(), desc, nullptr};
    const host::gpu::Result r =
        desc.dimension == host::gpu::ResourceDimension::Texture2D
            ? pDevice->m_pfnCreateTexture2D(&texture, &creation, pDevice->m_nCreateTexture2DUser)
            : pDevice->GetGpu()->CreateTexture(desc, nullptr, &texture);
    if (pDevice->Report(r)) return nullptr;
    return texture;
}

// Fills a surface of one view; its first scissor and viewport cover it.
void FillSurface(RenderTargetSurface* pSurface, GpuRef<host::gpu::CGpuTexture> texture,
                 GpuRef<host::gpu::CGpuView> targetView, std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                 std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nViewSet)
{
    pSurface->m_texture = std::move(texture);
    pSurface->m_targetView = std::move(targetView);
    pSurface->m_nViewSet = static_cast<std::uint8_t>(nViewSet ? 1 : 0);
    pSurface->m_nFormat = nFormat;
    pSurface->m_nMultisampleIndex = nMultisampleIndex;
    pSurface->m_nWidth = nWidth;
    pSurface->m_nHeight = nHeight;
    const std::int32_t w = static_cast<std::int32_t>(nWidth);
    const std::int32_t h = static_cast<std::int32_t>(nHeight);
    pSurface->m_anScissors[0][2] = pSurface->m_anViewports[0][2] = w;
    pSurface->m_anScissors[0][3] = pSurface->m_anViewports[0][3] = h;
}

// A stand-alone surface (not part of a texture), counted as a dynamic texture.
RenderTargetSurface* NewStandAloneSurface(CGraphicsDevice* pDevice, GpuRef<host::gpu::CGpuTexture> texture,
                                          GpuRef<host::gpu::CGpuView> targetView, std::uint32_t nFormat,
                                          std::uint32_t nMultisampleIndex, std::uint32_t nWidth,
                                          std::uint32_t nHeight, std::uint32_t nViewSet)
{
    RenderTargetSurface* const pSurface = NewObject<RenderTargetSurface>(pDevice, sizeof(RenderTargetSurface));
    if (!pSurface) return nullptr;
    FillSurface(pSurface, std::move(texture), std::move(targetView), nFormat, nMultisampleIndex, nWidth, nHeight,
                nViewSet);
    pDevice->AddMemory(kMemoryDynamicTextures, static_cast<std::int64_t>(pSurface->Size()));
    return pSurface;
}

GpuRef<host::gpu::CGpuView> MakeTargetView(CGraphicsDevice* pDevice, host::gpu::CGpuTexture* pTexture,
                                           std::uint32_t nFormat, std::uint32_t nViewSet)
{
    const bool bDepth = IsDepthTextureFormat(nFormat);
    host::gpu::ViewDesc desc;
    desc.format = GetTargetViewFormat(nFormat, bDepth ? 0 : nViewSet);
    if (desc.format == host::gpu::Format::Unknown) desc.format = GetTargetViewFormat(nFormat, 0);
    desc.dimension = pTexture->Desc().sampleCount > 1 ? host::gpu::ViewDimension::Texture2DMS
                                                      : host::gpu::ViewDimension::Texture2D;
    GpuRef<host::gpu::CGpuView> view;
    if (pDevice->Report(pDevice->GetGpu()->CreateView(
            bDepth ? host::gpu::ViewKind::DepthStencil : host::gpu::ViewKind::RenderTarget, pTexture, &desc, &view)))
        return nullptr;
    return view;
}

// A single-mip 2D texture for a target or depth surface.
GpuRef<host::gpu::CGpuTexture> MakeTargetTexture(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                                 std::uint32_t nFormat, std::uint32_t nMultisampleIndex)
{
    const STextureFormatInfo& info = GetTextureFormatInfo(nFormat);
    if (info.m_eResource == host::gpu::Format::Unknown || nMultisampleIndex > 2) return nullptr;
    host::gpu::TextureDesc desc;
    desc.width = nWidth;
    desc.height = nHeight;
    desc.format = info.m_eResource;
    desc.sampleCount = kSampleCounts[nMultisampleIndex];
    desc.sampleQuality = nMultisampleIndex ? pDevice->GetMultisampleQuality(nMultisampleIndex) : 0;
    desc.bindFlags = IsDepthTextureFormat(nFormat) ? host::gpu::kBindDepthStencil | host::gpu::kBindShaderResource
                                                   : host::gpu::kBindRenderTarget | host::gpu::kBindShaderResource;
    return MakeTexture(pDevice, desc);
}

} // namespace

std::uint64_t RenderTargetSurface::Size() const
{
    return std::uint64_t{m_nWidth} * m_nHeight * GetTextureFormatBits(m_nFormat) / 8 << m_nMultisampleIndex;
}

void RenderTargetSurface::HandBack()
{
    GetDevice()->DestroyRenderTargetSurface(this);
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

TextureObject* CreateTextureObject(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                   std::uint32_t nFormat, std::uint32_t nMips, std::uint32_t nArraySize, bool bDynamic)
{
    const STextureFormatInfo& info = GetTextureFormatInfo(nFormat);
    if (info.m_eResource == host::gpu::Format::Unknown || nMips == 0 || nMips > 31) return nullptr;
    host::gpu::TextureDesc desc;
    desc.width = nWidth;
    desc.height = nHeight;
    desc.mipLevels = bDynamic ? 1 : nMips;
    desc.arraySize = nArraySize ? nArraySize : 1;
    desc.format = info.m_eResource;
    desc.usage = bDynamic ? host::gpu::Usage::Dynamic : host::gpu::Usage::Default;
    desc.bindFlags = host::gpu::kBindShaderResource;
    desc.cpuAccessFlags = bDynamic ? std::uint32_t{host::gpu::kCpuAccessWrite} : 0u;
    GpuRef<host::gpu::CGpuTexture> texture = MakeTexture(pDevice, desc);
    if (!texture) return nullptr;
    const host::gpu::ViewDimension eDimension =
        nArraySize ? host::gpu::ViewDimension::Texture2DArray : host::gpu::ViewDimension::Texture2D;
    GpuRef<host::gpu::CGpuView> view0 = MakeShaderView(pDevice, texture.Get(), info.m_eShaderView, eDimension, desc.arraySize);
    if (!view0) return nullptr;
    GpuRef<host::gpu::CGpuView> view1;
    if (pDevice->CreatesBothViewSets() && info.m_eShaderViewSrgb != host::gpu::Format::Unknown) {
        view1 = MakeShaderView(pDevice, texture.Get(), info.m_eShaderViewSrgb, eDimension, desc.arraySize);
        if (!view1) return nullptr;
    }
    TextureObject* const pObject =
        NewObject<TextureObject>(pDevice, sizeof(TextureObject), std::move(texture), std::move(view0), std::move(view1),
                                 GpuRef<host::gpu::CGpuView>(), nWidth, nHeight, nFormat, desc.mipLevels, 0u, bDynamic,
                                 nArraySize);
    if (!pObject) return nullptr;
    if (!pObject->m_pMapRecords) {
        pObject->m_bUncounted = true;
        pObject->Release();
        return nullptr;
    }
    pDevice->AddMemory(bDynamic ? kMemoryDynamicTextures : kMemoryStaticTextures,
                       static_cast<std::int64_t>(GetTextureObjectSize(pObject)));
    return pObject;
}

CubeTextureObject* CreateCubeTextureObject(CGraphicsDevice* pDevice, std::uint32_t nEdge, std::uint32_t nFormat,
                                           std::uint32_t nMips, std::uint32_t nCubeCount)
{
    const STextureFormatInfo& info = GetTextureFormatInfo(nFormat);
    if (info.m_eResource == host::gpu::Format::Unknown || nMips == 0 || nMips > 31) return nullptr;
    host::gpu::TextureDesc desc;
    desc.width = desc.height = nEdge;
    desc.mipLevels = nMips;
    desc.arraySize = 6 * (nCubeCount ? nCubeCount : 1);
    desc.format = info.m_eResource;
    desc.bindFlags = host::gpu::kBindShaderResource;
    desc.miscFlags = host::gpu::kMiscTextureCube;
    GpuRef<host::gpu::CGpuTexture> texture = MakeTexture(pDevice, desc);
    if (!texture) return nullptr;
    const host::gpu::ViewDimension eDimension =
        nCubeCount ? host::gpu::ViewDimension::TextureCubeArray : host::gpu::ViewDimension::TextureCube;
    GpuRef<host::gpu::CGpuView> view0 =
        MakeShaderView(pDevice, texture.Get(), info.m_eShaderView, eDimension, nCubeCount ? nCubeCount : 1);
    if (!view0) return nullptr;
    CubeTextureObject* const pObject =
        NewObject<CubeTextureObject>(pDevice, sizeof(CubeTextureObject), std::move(texture), std::move(view0),
                                     GpuRef<host::gpu::CGpuView>(), nEdge, nFormat, nMips, 0u, false, nCubeCount);
    if (!pObject) return nullptr;
    if (!pObject->m_pMapRecords) {
        pObject->m_bUncounted = true;
        pObject->Release();
        return nullptr;
    }
    pDevice->AddMemory(kMemoryStaticTextures, static_cast<std::int64_t>(GetCubeTextureObjectSize(pObject)));
    return pObject;
}

VolumeTextureObject* CreateVolumeTextureObject(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                               std::uint32_t nDepth, std::uint32_t nFormat, std::uint32_t nMips)
{
    const STextureFormatInfo& info = GetTextureFormatInfo(nFormat);
    if (info.m_eResource == host::gpu::Format::Unknown || nMips == 0 || nMips > 31) return nullptr;
    host::gpu::TextureDesc desc;
    desc.dimension = host::gpu::ResourceDimension::Texture3D;
    desc.width = nWidth;
    desc.height = nHeight;
    desc.depth = nDepth;
    desc.mipLevels = nMips;
    desc.format = info.m_eResource;
    desc.bindFlags = host::gpu::kBindShaderResource;
    GpuRef<host::gpu::CGpuTexture> texture = MakeTexture(pDevice, desc);
    if (!texture) return nullptr;
    GpuRef<host::gpu::CGpuView> view0 =
        MakeShaderView(pDevice, texture.Get(), info.m_eShaderView, host::gpu::ViewDimension::Texture3D, 1);
    if (!view0) return nullptr;
    VolumeTextureObject* const pObject =
        NewObject<VolumeTextureObject>(pDevice, sizeof(VolumeTextureObject), std::move(texture), std::move(view0),
                                       GpuRef<host::gpu::CGpuView>(), nWidth, nHeight, nDepth, nFormat, nMips, 0u, false);
    if (!pObject) return nullptr;
    pDevice->AddMemory(kMemoryStaticTextures, static_cast<std::int64_t>(GetVolumeTextureSize(&pObject->m_description)));
    return pObject;
}

TextureDescriptionArray* CreateTextureDescriptionArray(CGraphicsDevice* pDevice, std::int32_t nCount,
                                                       std::size_t nExtraBytes)
{
    if (nCount < 0) return nullptr;
    TextureDescriptionArray* const pArray = NewObject<TextureDescriptionArray>(
        pDevice, TextureDescriptionArray::BlockSize(nCount, nExtraBytes), nCount);
    if (pArray) pDevice->LinkDescriptionArray(pArray);
    return pArray;
}

TextureSlotTable* CreateTextureSlotTable(CGraphicsDevice* pDevice, TextureDescriptionArray* pArray, std::int32_t nSlots)
{
    if (nSlots < 0) return nullptr;
    return NewObject<TextureSlotTable>(pDevice, TextureSlotTable::BlockSize(nSlots), pArray, nSlots);
}

TextureObject* CreateRenderTarget(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                  std::uint32_t nFormat, std::uint32_t nMultisampleIndex, std::uint32_t nViewSet)
{
    GpuRef<host::gpu::CGpuTexture> texture = MakeTargetTexture(pDevice, nWidth, nHeight, nFormat, nMultisampleIndex);
    if (!texture) return nullptr;
    GpuRef<host::gpu::CGpuView> targetView = MakeTargetView(pDevice, texture.Get(), nFormat, nViewSet);
    if (!targetView) return nullptr;
    GpuRef<host::gpu::CGpuView> view0;
    if (!IsDepthTextureFormat(nFormat)) {
        view0 = MakeShaderView(pDevice, texture.Get(), GetShaderViewFormat(nFormat, 0),
                               nMultisampleIndex ? host::gpu::ViewDimension::Texture2DMS
                                                 : host::gpu::ViewDimension::Texture2D,
                               1);
        if (!view0) return nullptr;
    }
    void* const pSurfaceBlock = pDevice->AllocateBlock(sizeof(RenderTargetSurface));
    if (!pSurfaceBlock) return nullptr;
    RenderTargetSurface* const pSurface = new (pSurfaceBlock) RenderTargetSurface(pDevice);
    pSurface->AddRef();
    FillSurface(pSurface, texture, std::move(targetView), nFormat, nMultisampleIndex, nWidth, nHeight, nViewSet);
    pSurface->m_shaderView = view0;
    pSurface->m_nOwnedByTexture = 1;
    TextureObject* const pObject =
        NewObject<TextureObject>(pDevice, sizeof(TextureObject), std::move(texture), std::move(view0),
                                 GpuRef<host::gpu::CGpuView>(), GpuRef<host::gpu::CGpuView>(), nWidth, nHeight, nFormat,
                                 1u, nViewSet, false, 0u);
    if (!pObject) {
        pSurface->~RenderTargetSurface();
        pDevice->FreeBlock(pSurfaceBlock);
        return nullptr;
    }
    pObject->m_pSurfaces = pSurface;
    pObject->m_nSurfaceCount = 1;
    pDevice->AddMemory(kMemoryDynamicTextures, static_cast<std::int64_t>(GetTextureObjectSize(pObject)));
    return pObject;
}

RenderTargetSurface* CreateDepthSurface(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                        std::uint32_t nFormat, std::uint32_t nMultisampleIndex)
{
    if (!IsDepthTextureFormat(nFormat)) return nullptr;
    GpuRef<host::gpu::CGpuTexture> texture = MakeTargetTexture(pDevice, nWidth, nHeight, nFormat, nMultisampleIndex);
    if (!texture) return nullptr;
    GpuRef<host::gpu::CGpuView> targetView = MakeTargetView(pDevice, texture.Get(), nFormat, 0);
    if (!targetView) return nullptr;
    return NewStandAloneSurface(pDevice, std::move(texture), std::move(targetView), nFormat, nMultisampleIndex, nWidth,
                                nHeight, 0);
}

RenderTargetSurface* WrapSwapChainBuffer(CGraphicsDevice* pDevice, host::gpu::CGpuTexture* pBuffer, std::uint32_t nWidth,
                                         std::uint32_t nHeight, std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                         std::uint32_t nSrgb)
{
    host::gpu::ViewDesc desc;
    desc.format = pBuffer->Desc().format;
    desc.dimension = pBuffer->Desc().sampleCount > 1 ? host::gpu::ViewDimension::Texture2DMS
                                                     : host::gpu::ViewDimension::Texture2D;
    GpuRef<host::gpu::CGpuView> targetView;
    if (pDevice->Report(pDevice->GetGpu()->CreateView(host::gpu::ViewKind::RenderTarget, pBuffer, &desc, &targetView)))
        return nullptr;
    return NewStandAloneSurface(pDevice, GpuRef<host::gpu::CGpuTexture>::Share(pBuffer), std::move(targetView), nFormat,
                                nMultisampleIndex, nWidth, nHeight, nSrgb);
}

} // namespace vexa
