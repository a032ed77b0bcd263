#include "engine/gfx/device/Textures.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/TextureFormats.h"

#include <algorithm>

namespace vexa {

using host::gpu::CGpuTexture;
using host::gpu::CGpuView;
using host::gpu::Format;
using host::gpu::GpuRef;
using host::gpu::ViewDimension;

namespace {

constexpr std::uint32_t kSampleCounts[3] = {1, 2, 4};
// Mip counts a description can hold (5 bits).
constexpr std::uint32_t kMaxMips = 31;
// Slices a texture array may have; cube counts are held to it too, so that
// six faces a cube never overflow a count.
constexpr std::uint32_t kMaxSlices = 2048;

GpuRef<CGpuView> MakeView(CGraphicsDevice* pDevice, host::gpu::ViewKind eKind, CGpuTexture* pTexture,
                          const host::gpu::ViewDesc& desc)
{
    if (!pTexture || desc.format == Format::Unknown) return nullptr;
    GpuRef<CGpuView> view;
    if (pDevice->Report(pDevice->GetGpu()->CreateView(eKind, pTexture, &desc, &view))) return nullptr;
    return view;
}

bool IsMultisampled(const CGpuTexture* pTexture)
{
    return pTexture->Desc().sampleCount > 1;
}

// An object whose construction could not get its map records goes back
// without touching the memory counters.
template <class T>
T* KeepIfComplete(T* pObject)
{
    if (pObject && !pObject->m_pMapRecords) {
        pObject->m_bUncounted = true;
        pObject->Release();
        return nullptr;
    }
    return pObject;
}

// The shader views of view sets 0 and 1 through a maker; the sRGB view only
// when the device makes both sets or set 1 is asked for. A view set whose
// format is none is left null; a failing GPU call fails.
template <class TMake>
bool MakeViewSets(CGraphicsDevice* pDevice, const TextureFormatSet& formats, std::uint32_t nViewSet, bool bLinear,
                  GpuRef<CGpuView> views[2], TMake make)
{
    if (bLinear && formats.m_eShaderView[0] != Format::Unknown) {
        views[0] = make(formats.m_eShaderView[0]);
        if (!views[0]) return false;
    }
    if ((pDevice->CreatesBothViewSets() || nViewSet == 1) && formats.m_eShaderView[1] != Format::Unknown) {
        views[1] = make(formats.m_eShaderView[1]);
        if (!views[1]) return false;
    }
    return true;
}

TextureObject* CreateTextureCommon(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                   std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nDynamic,
                                   bool bUnorderedAccess, std::uint32_t nArraySize)
{
    if (!pDevice || nMips == 0 || nMips > kMaxMips || nArraySize > kMaxSlices) return nullptr;
    const TextureFormatSet formats = DescribeTextureFormat(pDevice, nFormat);
    const bool bDynamic = nDynamic == 1;
    GpuRef<CGpuTexture> texture = CreateTexture2DResource(
        pDevice, nWidth, nHeight, nMips, formats.m_eResource, nFormat, 0,
        host::gpu::kBindShaderResource | (bUnorderedAccess ? host::gpu::kBindUnorderedAccess : 0u),
        bDynamic ? host::gpu::Usage::Dynamic : host::gpu::Usage::Default,
        bDynamic ? std::uint32_t{host::gpu::kCpuAccessWrite} : 0u, nullptr, nArraySize, 0);
    if (!texture) return nullptr;
    const bool bArray = nArraySize != 0;
    GpuRef<CGpuView> views[2];
    if (!MakeViewSets(pDevice, formats, 0, true, views, [&](Format eView) {
            return Create2DShaderView(pDevice, texture.Get(), eView, 0, nMips, bArray);
        }))
        return nullptr;
    if (!views[0]) return nullptr; // a texture without its linear view cannot be sampled
    GpuRef<CGpuView> unordered;
    if (bUnorderedAccess) {
        unordered = Create2DUnorderedView(pDevice, texture.Get(), formats.m_eUnordered, 0, nArraySize);
        if (!unordered) return nullptr;
    }
    TextureObject* const pObject = KeepIfComplete(NewDeviceObject<TextureObject>(
        pDevice, texture, std::move(views[0]), std::move(views[1]), unordered, nWidth, nHeight, nFormat, nMips, 0u,
        bDynamic, nArraySize));
    if (!pObject) return nullptr;
    if (bUnorderedAccess) {
        pObject->m_pMipViews = NewDeviceArray<GpuRef<CGpuView>>(pDevice, nMips);
        bool bComplete = pObject->m_pMipViews != nullptr;
        for (std::uint32_t nMip = 0; bComplete && nMip < nMips; ++nMip) {
            pObject->m_pMipViews[nMip] =
                nMip == 0 ? unordered
                          : Create2DUnorderedView(pDevice, texture.Get(), formats.m_eUnordered, nMip, nArraySize);
            bComplete = static_cast<bool>(pObject->m_pMipViews[nMip]);
        }
        if (!bComplete) {
            pObject->m_bUncounted = true;
            pObject->Release();
            return nullptr;
        }
    }
    pDevice->AddMemory(bDynamic || bUnorderedAccess ? kMemoryDynamicTextures : kMemoryStaticTextures,
                       static_cast<std::int64_t>(GetTextureObjectSize(pObject)));
    return pObject;
}

CubeTextureObject* CreateCubeTextureCommon(CGraphicsDevice* pDevice, std::uint32_t nEdge, std::uint32_t nCubeCount,
                                           std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nDynamic)
{
    if (!pDevice || nMips == 0 || nMips > kMaxMips || nCubeCount > kMaxSlices / 6) return nullptr;
    GpuRef<CGpuTexture> texture = CreateTexture2DForFormat(
        pDevice, nEdge, nEdge, nMips, nFormat, 0, host::gpu::kBindShaderResource, host::gpu::Usage::Default, 0,
        nullptr, std::max(nCubeCount, 1u) * 6, host::gpu::kMiscTextureCube);
    if (!texture) return nullptr;
    GpuRef<CGpuView> views[2];
    views[0] = CreateCubeShaderView(pDevice, texture.Get(), nFormat, 0, nMips, nCubeCount > 0);
    if (!views[0]) return nullptr;
    if (pDevice->CreatesBothViewSets() && GetShaderViewFormat(nFormat, 1) != Format::Unknown) {
        views[1] = CreateCubeShaderView(pDevice, texture.Get(), nFormat, 1, nMips, nCubeCount > 0);
        if (!views[1]) return nullptr;
    }
    const bool bDynamic = nDynamic == 1;
    CubeTextureObject* const pObject = KeepIfComplete(NewDeviceObject<CubeTextureObject>(
        pDevice, std::move(texture), std::move(views[0]), std::move(views[1]), nEdge, nFormat, nMips, 0u, bDynamic,
        nCubeCount));
    if (!pObject) return nullptr;
    pDevice->AddMemory(bDynamic ? kMemoryDynamicTextures : kMemoryStaticTextures,
                       static_cast<std::int64_t>(GetCubeTextureObjectSize(pObject)));
    return pObject;
}

VolumeTextureObject* CreateVolumeCommon(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                        std::uint32_t nDepth, std::uint32_t nMips, std::uint32_t nFormat,
                                        std::uint32_t nDynamic, bool bUnorderedAccess)
{
    if (!pDevice || nMips == 0 || nMips > kMaxMips) return nullptr;
    GpuRef<CGpuTexture> texture = CreateVolumeResource(pDevice, nWidth, nHeight, nDepth, nMips, nFormat, nullptr,
                                                       bUnorderedAccess, host::gpu::Usage::Default);
    if (!texture) return nullptr;
    GpuRef<CGpuView> views[2];
    views[0] = CreateVolumeShaderView(pDevice, texture.Get(), nFormat, 0, nMips);
    if (!views[0]) return nullptr;
    if (pDevice->CreatesBothViewSets() && GetShaderViewFormat(nFormat, 1) != Format::Unknown) {
        views[1] = CreateVolumeShaderView(pDevice, texture.Get(), nFormat, 1, nMips);
        if (!views[1]) return nullptr;
    }
    // The per-mip unordered views are made before the object, which counts
    // its memory off again on every release.
    GpuRef<CGpuView>* pMipViews = nullptr;
    if (bUnorderedAccess) {
        pMipViews = NewDeviceArray<GpuRef<CGpuView>>(pDevice, nMips);
        bool bComplete = pMipViews != nullptr;
        for (std::uint32_t nMip = 0; bComplete && nMip < nMips; ++nMip) {
            pMipViews[nMip] = CreateVolumeUnorderedView(pDevice, texture.Get(), nFormat, nMip,
                                                        CGpuTexture::Mip(nDepth, nMip));
            bComplete = static_cast<bool>(pMipViews[nMip]);
        }
        if (!bComplete) {
            if (pMipViews) {
                for (std::uint32_t i = 0; i < nMips; ++i) pMipViews[i].~GpuRef();
                pDevice->FreeBlock(pMipViews);
            }
            return nullptr;
        }
    }
    const bool bDynamic = nDynamic == 1;
    VolumeTextureObject* const pObject =
        NewDeviceObject<VolumeTextureObject>(pDevice, std::move(texture), std::move(views[0]), std::move(views[1]),
                                             nWidth, nHeight, nDepth, nFormat, nMips, 0u, bDynamic);
    if (!pObject) {
        for (std::uint32_t i = 0; pMipViews && i < nMips; ++i) pMipViews[i].~GpuRef();
        pDevice->FreeBlock(pMipViews);
        return nullptr;
    }
    pObject->m_pMipViews = pMipViews; // the object frees them
    pDevice->AddMemory(bDynamic || bUnorderedAccess ? kMemoryDynamicTextures : kMemoryStaticTextures,
                       static_cast<std::int64_t>(GetVolumeTextureSize(&pObject->m_description)));
    if (!pObject->m_pMapRecords) {
        pObject->Release(); // takes its memory off again
        return nullptr;
    }
    if (bUnorderedAccess) pObject->m_description.m_unorderedView = pMipViews[0];
    return pObject;
}

// Copies a surface array, adding a reference on every GPU object the
// copies share; null when allocation fails.
RenderTargetSurface* DuplicateSurfaces(CGraphicsDevice* pDevice, const RenderTargetSurface* pSource,
                                       std::uint32_t nCount)
{
    if (!pSource || nCount == 0) return nullptr;
    void* const pBlock = AllocateDeviceBlock(pDevice, sizeof(RenderTargetSurface) * nCount);
    if (!pBlock) return nullptr;
    RenderTargetSurface* const pSurfaces = static_cast<RenderTargetSurface*>(pBlock);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        RenderTargetSurface* const pCopy = new (pSurfaces + i) RenderTargetSurface(pDevice);
        const RenderTargetSurface& source = pSource[i];
        pCopy->AddRef();
        pCopy->m_texture = source.m_texture;
        pCopy->m_copyTexture = source.m_copyTexture;
        pCopy->m_targetView = source.m_targetView;
        pCopy->m_extraView = source.m_extraView;
        pCopy->m_stencilView = source.m_stencilView;
        pCopy->m_shaderView = source.m_shaderView;
        pCopy->m_nViewSet = source.m_nViewSet;
        pCopy->m_nSecondByte = source.m_nSecondByte;
        pCopy->m_nOwnedByTexture = source.m_nOwnedByTexture;
        pCopy->m_nIndex = source.m_nIndex;
        pCopy->m_nFormat = source.m_nFormat;
        pCopy->m_nMultisampleIndex = source.m_nMultisampleIndex;
        pCopy->m_nWidth = source.m_nWidth;
        pCopy->m_nHeight = source.m_nHeight;
        pCopy->m_nFirstSlice = source.m_nFirstSlice;
        pCopy->m_nSliceCount = source.m_nSliceCount;
        pCopy->m_nViewSetWord = source.m_nViewSetWord;
        std::copy(&source.m_anScissors[0][0], &source.m_anScissors[0][0] + 64, &pCopy->m_anScissors[0][0]);
        std::copy(&source.m_anViewports[0][0], &source.m_anViewports[0][0] + 64, &pCopy->m_anViewports[0][0]);
    }
    return pSurfaces;
}

void CopySharedDescription(const TextureDescription& source, TextureDescription* pCopy)
{
    pCopy->m_extraView = source.m_extraView;
    pCopy->m_nExtraViewFormat = source.m_nExtraViewFormat;
    pCopy->m_pDataBlocks = source.m_pDataBlocks;
    pCopy->m_anSamplerWords[0] = source.m_anSamplerWords[0];
    pCopy->m_anSamplerWords[1] = source.m_anSamplerWords[1];
    pCopy->m_nSamplerExtra = source.m_nSamplerExtra;
    pCopy->m_nFlags = source.m_nFlags;
}

} // namespace

void* AllocateDeviceBlock(CGraphicsDevice* pDevice, std::size_t nBytes)
{
    return pDevice->AllocateBlock(nBytes);
}

TextureFormatSet DescribeTextureFormat(CGraphicsDevice* pDevice, std::uint32_t nFormat)
{
    std::uint32_t anFormats[6] = {};
    pDevice->m_pfnDescribeFormat(anFormats, &nFormat, pDevice->m_nDescribeFormatUser);
    TextureFormatSet formats;
    formats.m_eResource = static_cast<Format>(anFormats[0]);
    formats.m_eShaderView[0] = static_cast<Format>(anFormats[1]);
    formats.m_eShaderView[1] = static_cast<Format>(anFormats[2]);
    formats.m_eTargetView[0] = static_cast<Format>(anFormats[3]);
    formats.m_eTargetView[1] = static_cast<Format>(anFormats[4]);
    formats.m_eUnordered = static_cast<Format>(anFormats[5]);
    return formats;
}

Format GetStencilViewFormat(std::uint32_t nFormat)
{
    switch (nFormat) {
    case 5:
    case 19: return Format::X24_Typeless_G8_Uint;
    case 108:
    case 109: return Format::X32_Typeless_G8X24_Uint;
    default: return Format::Unknown;
    }
}

// ---- Resources ---------------------------------------------------------------------

GpuRef<CGpuTexture> CreateTexture2DResource(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                            std::uint32_t nMips, Format eResource, std::uint32_t nFormat,
                                            std::uint32_t nMultisampleIndex, std::uint32_t nBindFlags,
                                            host::gpu::Usage eUsage, std::uint32_t nCpuAccess,
                                            const host::gpu::SubresourceData* pInitialData, std::uint32_t nArraySize,
                                            std::uint32_t nMiscFlags)
{
    (void)nFormat;
    if (eResource == Format::Unknown || nMultisampleIndex > 2) return nullptr;
    Texture2DCreation creation{pDevice->GetGpu(), {}, pInitialData};
    host::gpu::TextureDesc& desc = creation.m_desc;
    desc.width = nWidth;
    desc.height = nHeight;
    desc.mipLevels = nMips;
    desc.arraySize = std::max(nArraySize, 1u);
    desc.format = eResource;
    desc.sampleCount = kSampleCounts[nMultisampleIndex];
    desc.sampleQuality = nMultisampleIndex ? pDevice->GetMultisampleQuality(nMultisampleIndex) : 0;
    desc.usage = eUsage;
    desc.bindFlags = nBindFlags;
    desc.cpuAccessFlags = nCpuAccess;
    desc.miscFlags = nMiscFlags;
    GpuRef<CGpuTexture> texture;
    if (pDevice->Report(pDevice->m_pfnCreateTexture2D(&texture, &creation, pDevice->m_nCreateTexture2DUser)))
        return nullptr;
    return texture;
}

GpuRef<CGpuTexture> CreateTexture2DForFormat(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                             std::uint32_t nMips, std::uint32_t nFormat,
                                             std::uint32_t nMultisampleIndex, std::uint32_t nBindFlags,
                                             host::gpu::Usage eUsage, std::uint32_t nCpuAccess,
                                             const host::gpu::SubresourceData* pInitialData,
                                             std::uint32_t nArraySize, std::uint32_t nMiscFlags)
{
    return CreateTexture2DResource(pDevice, nWidth, nHeight, nMips, DescribeTextureFormat(pDevice, nFormat).m_eResource,
                                   nFormat, nMultisampleIndex, nBindFlags, eUsage, nCpuAccess, pInitialData,
                                   nArraySize, nMiscFlags);
}

GpuRef<CGpuTexture> CreateVolumeResource(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                         std::uint32_t nDepth, std::uint32_t nMips, std::uint32_t nFormat,
                                         const host::gpu::SubresourceData* pInitialData, bool bUnorderedAccess,
                                         host::gpu::Usage eUsage)
{
    host::gpu::TextureDesc desc;
    desc.dimension = host::gpu::ResourceDimension::Texture3D;
    desc.format = DescribeTextureFormat(pDevice, nFormat).m_eResource;
    if (desc.format == Format::Unknown) return nullptr;
    desc.width = nWidth;
    desc.height = nHeight;
    desc.depth = nDepth;
    desc.mipLevels = nMips;
    desc.usage = eUsage;
    desc.bindFlags = host::gpu::kBindShaderResource | (bUnorderedAccess ? host::gpu::kBindUnorderedAccess : 0u);
    GpuRef<CGpuTexture> texture;
    if (pDevice->Report(pDevice->GetGpu()->CreateTexture(desc, pInitialData, &texture))) return nullptr;
    return texture;
}

// ---- Views ---------------------------------------------------------------------------

GpuRef<CGpuView> Create2DShaderView(CGraphicsDevice* pDevice, CGpuTexture* pTexture, Format eView,
                                    std::uint32_t nMostDetailedMip, std::uint32_t nMips, bool bArray)
{
    if (!pTexture) return nullptr;
    const bool bMultisampled = IsMultisampled(pTexture);
    host::gpu::ViewDesc desc;
    desc.format = eView;
    desc.mostDetailedMip = nMostDetailedMip;
    desc.mipLevels = nMips;
    if (bArray) {
        desc.dimension = bMultisampled ? ViewDimension::Texture2DMSArray : ViewDimension::Texture2DArray;
        desc.arraySize = pTexture->Desc().arraySize;
    } else {
        desc.dimension = bMultisampled ? ViewDimension::Texture2DMS : ViewDimension::Texture2D;
    }
    return MakeView(pDevice, host::gpu::ViewKind::ShaderResource, pTexture, desc);
}

GpuRef<CGpuView> Create2DShaderViewForFormat(CGraphicsDevice* pDevice, CGpuTexture* pTexture, std::uint32_t nFormat,
                                             std::uint32_t nViewSet, std::uint32_t nMips, bool bArray)
{
    return Create2DShaderView(pDevice, pTexture, DescribeTextureFormat(pDevice, nFormat).m_eShaderView[nViewSet & 1],
                              0, nMips, bArray);
}

GpuRef<CGpuView> CreateCubeShaderView(CGraphicsDevice* pDevice, CGpuTexture* pTexture, std::uint32_t nFormat,
                                      std::uint32_t nViewSet, std::uint32_t nMips, bool bArray)
{
    if (!pTexture) return nullptr;
    host::gpu::ViewDesc desc;
    desc.format = DescribeTextureFormat(pDevice, nFormat).m_eShaderView[nViewSet & 1];
    desc.mipLevels = nMips;
    if (bArray) {
        desc.dimension = ViewDimension::TextureCubeArray;
        desc.arraySize = pTexture->Desc().arraySize / 6;
    } else {
        desc.dimension = ViewDimension::TextureCube;
    }
    return MakeView(pDevice, host::gpu::ViewKind::ShaderResource, pTexture, desc);
}

GpuRef<CGpuView> CreateVolumeShaderView(CGraphicsDevice* pDevice, CGpuTexture* pTexture, std::uint32_t nFormat,
                                        std::uint32_t nViewSet, std::uint32_t nMips)
{
    host::gpu::ViewDesc desc;
    desc.format = DescribeTextureFormat(pDevice, nFormat).m_eShaderView[nViewSet & 1];
    desc.dimension = ViewDimension::Texture3D;
    desc.mipLevels = nMips;
    return MakeView(pDevice, host::gpu::ViewKind::ShaderResource, pTexture, desc);
}

GpuRef<CGpuView> CreateMipRangeView(CGraphicsDevice* pDevice, const CGpuView* pView, std::uint32_t nFirstMip,
                                    std::uint32_t nLastMip)
{
    if (!pView || nLastMip < nFirstMip) return nullptr;
    host::gpu::ViewDesc desc = pView->Desc();
    switch (desc.dimension) {
    case ViewDimension::Texture1D:
    case ViewDimension::Texture1DArray:
    case ViewDimension::Texture2D:
    case ViewDimension::Texture2DArray:
    case ViewDimension::Texture3D:
    case ViewDimension::TextureCube:
    case ViewDimension::TextureCubeArray: break;
    default: return nullptr;
    }
    desc.mostDetailedMip = nFirstMip;
    desc.mipLevels = nLastMip - nFirstMip + 1;
    GpuRef<CGpuView> view;
    if (pDevice->Report(
            pDevice->GetGpu()->CreateView(host::gpu::ViewKind::ShaderResource, pView->Resource(), &desc, &view)))
        return nullptr;
    return view;
}

GpuRef<CGpuView> Create2DTargetView(CGraphicsDevice* pDevice, CGpuTexture* pTexture, Format eView,
                                    std::uint32_t nFormat, std::uint32_t nMip, std::uint32_t nFirstSlice,
                                    std::uint32_t nSliceCount)
{
    if (!pTexture) return nullptr;
    const bool bMultisampled = IsMultisampled(pTexture);
    if (bMultisampled && nMip != 0) return nullptr;
    host::gpu::ViewDesc desc;
    desc.format = eView;
    desc.mipSlice = nMip;
    if (nSliceCount > 1) {
        desc.dimension = bMultisampled ? ViewDimension::Texture2DMSArray : ViewDimension::Texture2DArray;
        desc.firstArraySlice = nFirstSlice;
        desc.arraySize = nSliceCount;
    } else if (nFirstSlice != 0) {
        // One slice past the first of an array: an array view of that slice.
        desc.dimension = bMultisampled ? ViewDimension::Texture2DMSArray : ViewDimension::Texture2DArray;
        desc.firstArraySlice = nFirstSlice;
        desc.arraySize = 1;
    } else {
        desc.dimension = bMultisampled ? ViewDimension::Texture2DMS : ViewDimension::Texture2D;
    }
    return MakeView(pDevice,
                    IsDepthTextureFormat(nFormat) ? host::gpu::ViewKind::DepthStencil : host::gpu::ViewKind::RenderTarget,
                    pTexture, desc);
}

GpuRef<CGpuView> CreateCubeFaceTargetView(CGraphicsDevice* pDevice, CGpuTexture* pTexture, std::uint32_t nFormat,
                                          std::uint32_t nViewSet, std::uint32_t nCube, std::uint32_t nFace,
                                          std::uint32_t nMip)
{
    if (!pTexture || nFace > 6) return nullptr;
    const bool bMultisampled = IsMultisampled(pTexture);
    if (bMultisampled && nMip != 0) return nullptr;
    host::gpu::ViewDesc desc;
    desc.format = DescribeTextureFormat(pDevice, nFormat).m_eTargetView[nViewSet & 1];
    desc.dimension = bMultisampled ? ViewDimension::Texture2DMSArray : ViewDimension::Texture2DArray;
    desc.mipSlice = nMip;
    desc.firstArraySlice = nFace == 6 ? nCube * 6 : nCube * 6 + nFace;
    desc.arraySize = nFace == 6 ? 6 : 1;
    return MakeView(pDevice,
                    IsDepthTextureFormat(nFormat) ? host::gpu::ViewKind::DepthStencil : host::gpu::ViewKind::RenderTarget,
                    pTexture, desc);
}

GpuRef<CGpuView> Create2DUnorderedView(CGraphicsDevice* pDevice, CGpuTexture* pTexture, Format eView,
                                       std::uint32_t nMip, std::uint32_t nArraySize)
{
    host::gpu::ViewDesc desc;
    desc.format = eView;
    desc.mipSlice = nMip;
    if (nArraySize != 0) {
        desc.dimension = ViewDimension::Texture2DArray;
        desc.arraySize = nArraySize;
    } else {
        desc.dimension = ViewDimension::Texture2D;
    }
    return MakeView(pDevice, host::gpu::ViewKind::UnorderedAccess, pTexture, desc);
}

GpuRef<CGpuView> CreateVolumeUnorderedView(CGraphicsDevice* pDevice, CGpuTexture* pTexture, std::uint32_t nFormat,
                                           std::uint32_t nMip, std::uint32_t nDepth)
{
    host::gpu::ViewDesc desc;
    desc.format = DescribeTextureFormat(pDevice, nFormat).m_eShaderView[0];
    desc.dimension = ViewDimension::Texture3D;
    desc.mipSlice = nMip;
    desc.firstWSlice = 0;
    desc.wSize = nDepth;
    return MakeView(pDevice, host::gpu::ViewKind::UnorderedAccess, pTexture, desc);
}

// ---- Textures ------------------------------------------------------------------------

TextureObject* CreateTexture(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                             std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nDynamic)
{
    return CreateTextureCommon(pDevice, nWidth, nHeight, nMips, nFormat, nDynamic, false, 0);
}

TextureObject* CreateTextureArray(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                  std::uint32_t nArraySize, std::uint32_t nMips, std::uint32_t nFormat,
                                  std::uint32_t nDynamic)
{
    return CreateTextureCommon(pDevice, nWidth, nHeight, nMips, nFormat, nDynamic, false, nArraySize);
}

TextureObject* CreateUnorderedAccessTexture(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                            std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nDynamic)
{
    return CreateTextureCommon(pDevice, nWidth, nHeight, nMips, nFormat, nDynamic, true, 0);
}

CubeTextureObject* CreateCubeTexture(CGraphicsDevice* pDevice, std::uint32_t nEdge, std::uint32_t nMips,
                                     std::uint32_t nFormat, std::uint32_t nDynamic)
{
    return CreateCubeTextureCommon(pDevice, nEdge, 0, nMips, nFormat, nDynamic);
}

CubeTextureObject* CreateCubeTextureArray(CGraphicsDevice* pDevice, std::uint32_t nEdge, std::uint32_t nCubeCount,
                                          std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nDynamic)
{
    return CreateCubeTextureCommon(pDevice, nEdge, nCubeCount, nMips, nFormat, nDynamic);
}

VolumeTextureObject* CreateTexture3D(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                     std::uint32_t nDepth, std::uint32_t nMips, std::uint32_t nFormat,
                                     std::uint32_t nDynamic)
{
    return CreateVolumeCommon(pDevice, nWidth, nHeight, nDepth, nMips, nFormat, nDynamic, false);
}

VolumeTextureObject* CreateUnorderedAccessTexture3D(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                                    std::uint32_t nHeight, std::uint32_t nDepth, std::uint32_t nMips,
                                                    std::uint32_t nFormat, std::uint32_t nDynamic)
{
    return CreateVolumeCommon(pDevice, nWidth, nHeight, nDepth, nMips, nFormat, nDynamic, true);
}

// ---- Duplicates ------------------------------------------------------------------------

TextureObject* DuplicateTextureObject(TextureObject* pTexture)
{
    if (!pTexture) return nullptr;
    CGraphicsDevice* const pDevice = pTexture->GetDevice();
    const TextureDescription& source = pTexture->m_description;
    const std::uint32_t nMips = source.MipCount();
    const std::uint32_t nArraySize = source.Kind() == kTextureKind2DArray ? source.m_nDepthOrArraySize : 0;
    TextureObject* const pCopy = NewDeviceObject<TextureObject>(
        pDevice, source.m_resource, source.m_views[0], source.m_views[1], source.m_unorderedView, source.m_nWidth,
        source.m_nHeight, source.FormatCode(), nMips, source.ActiveViewSet(), pTexture->m_bDynamic, nArraySize);
    if (!pCopy) return nullptr;
    pCopy->m_bUncounted = true;
    CopySharedDescription(source, &pCopy->m_description);
    bool bComplete = pCopy->m_pMapRecords != nullptr;
    if (bComplete && pTexture->m_pMipViews) {
        pCopy->m_pMipViews = NewDeviceArray<GpuRef<CGpuView>>(pDevice, nMips);
        bComplete = pCopy->m_pMipViews != nullptr;
        for (std::uint32_t i = 0; bComplete && i < nMips; ++i) pCopy->m_pMipViews[i] = pTexture->m_pMipViews[i];
    }
    if (bComplete && pTexture->m_pSurfaces) {
        pCopy->m_pSurfaces = DuplicateSurfaces(pDevice, pTexture->m_pSurfaces, pTexture->m_nSurfaceCount);
        bComplete = pCopy->m_pSurfaces != nullptr;
        if (bComplete) pCopy->m_nSurfaceCount = pTexture->m_nSurfaceCount;
    }
    pCopy->m_bPerSliceSurfaces = pTexture->m_bPerSliceSurfaces;
    if (!bComplete) {
        pCopy->Release();
        return nullptr;
    }
    return pCopy;
}

CubeTextureObject* DuplicateCubeTextureObject(CubeTextureObject* pTexture)
{
    if (!pTexture) return nullptr;
    CGraphicsDevice* const pDevice = pTexture->GetDevice();
    const TextureDescription& source = pTexture->m_description;
    const std::uint32_t nCubeCount = source.Kind() == kTextureKindCubeArray ? source.m_nDepthOrArraySize : 0;
    CubeTextureObject* const pCopy = NewDeviceObject<CubeTextureObject>(
        pDevice, source.m_resource, source.m_views[0], source.m_views[1], source.m_nWidth, source.FormatCode(),
        source.MipCount(), source.ActiveViewSet(), pTexture->m_bDynamic, nCubeCount);
    if (!pCopy) return nullptr;
    pCopy->m_bUncounted = true;
    CopySharedDescription(source, &pCopy->m_description);
    pCopy->m_description.m_unorderedView = source.m_unorderedView;
    bool bComplete = pCopy->m_pMapRecords != nullptr;
    if (bComplete && pTexture->m_pSurfaces) {
        pCopy->m_pSurfaces = DuplicateSurfaces(pDevice, pTexture->m_pSurfaces, pTexture->m_nSurfaceCount);
        bComplete = pCopy->m_pSurfaces != nullptr;
        if (bComplete) pCopy->m_nSurfaceCount = pTexture->m_nSurfaceCount;
    }
    if (!bComplete) {
        pCopy->Release();
        return nullptr;
    }
    return pCopy;
}

TextureSlotTable* DuplicateTextureSlotTable(TextureSlotTable* pTable)
{
    return CopyTextureObjectHeader(pTable);
}

// ---- Queries ---------------------------------------------------------------------------

bool IsTextureFormatSupported(CGraphicsDevice* pDevice, std::uint32_t nKind, std::uint32_t nFormat)
{
    std::uint32_t nNeeded;
    switch (nKind) {
    case kTextureKind2D:
    case kTextureKind2DArray: nNeeded = host::gpu::kSupportTexture2D; break;
    case kTextureKindCube:
    case kTextureKindCubeArray: nNeeded = host::gpu::kSupportTextureCube; break;
    case kTextureKindVolume: nNeeded = host::gpu::kSupportTexture3D; break;
    default: return false;
    }
    const Format eView = DescribeTextureFormat(pDevice, nFormat).m_eShaderView[0];
    if (eView == Format::Unknown) return false;
    std::uint32_t nSupport = 0;
    if (host::gpu::Failed(pDevice->GetGpu()->CheckFormatSupport(eView, &nSupport))) return false;
    return (nSupport & nNeeded) != 0;
}

bool IsRenderFormatSupported(CGraphicsDevice* pDevice, std::uint32_t nKind, std::uint32_t nFormat,
                             std::uint32_t nMultisampleIndex, std::uint32_t nViewSet)
{
    if (nKind > kTextureKindCubeArray || nMultisampleIndex > 2) return false;
    const bool bSingleSampleOnly =
        nKind == kTextureKindCube || nKind == kTextureKindVolume || nKind == kTextureKindCubeArray;
    if (bSingleSampleOnly && nMultisampleIndex != 0) return false;
    if (!IsTextureFormatSupported(pDevice, nKind, nFormat)) return false;
    const Format eTarget = DescribeTextureFormat(pDevice, nFormat).m_eTargetView[nViewSet & 1];
    if (eTarget == Format::Unknown) return false;
    std::uint32_t nLevels = 0;
    if (host::gpu::Failed(
            pDevice->GetGpu()->CheckMultisampleQualityLevels(eTarget, kSampleCounts[nMultisampleIndex], &nLevels)))
        return false;
    return nLevels >= 1;
}

} // namespace vexa
