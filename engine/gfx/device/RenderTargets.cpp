#include "engine/gfx/device/RenderTargets.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/TextureFormats.h"
#include "engine/gfx/device/Textures.h"

#include <algorithm>

namespace vexa {

using host::gpu::CGpuTexture;
using host::gpu::CGpuView;
using host::gpu::Format;
using host::gpu::GpuRef;

namespace {

constexpr std::uint32_t kMaxMips = 31;
// Slices a target array may have (cubes: six each).
constexpr std::uint32_t kMaxSlices = 2048;

std::uint32_t TargetBinding(std::uint32_t nFormat)
{
    return IsDepthTextureFormat(nFormat) ? host::gpu::kBindDepthStencil : host::gpu::kBindRenderTarget;
}

// The target view format of a view set; a set without one (the depth
// formats have no sRGB reading) takes the linear format.
Format TargetFormatOfSet(const TextureFormatSet& formats, std::uint32_t nViewSet)
{
    const Format eFormat = formats.m_eTargetView[nViewSet == 1 ? 1 : 0];
    return eFormat != Format::Unknown ? eFormat : formats.m_eTargetView[0];
}

struct SSurfaceFill {
    GpuRef<CGpuTexture> m_texture;
    GpuRef<CGpuView> m_targetView;
    GpuRef<CGpuTexture> m_copyTexture;
    GpuRef<CGpuView> m_stencilView;
    std::uint32_t m_nWidth = 0, m_nHeight = 0, m_nFormat = 0, m_nMultisampleIndex = 0, m_nViewSet = 0;
    std::int32_t m_nIndex = 0;
    std::uint16_t m_nOwned = 0;
    std::uint32_t m_nFirstSlice = 0, m_nSliceCount = 1;
};

// Fills a surface; its first scissor and viewport cover it.
void FillSurface(RenderTargetSurface* pSurface, SSurfaceFill fill)
{
    pSurface->m_texture = std::move(fill.m_texture);
    pSurface->m_targetView = std::move(fill.m_targetView);
    pSurface->m_copyTexture = std::move(fill.m_copyTexture);
    pSurface->m_stencilView = std::move(fill.m_stencilView);
    pSurface->m_nViewSet = static_cast<std::uint8_t>(fill.m_nViewSet == 1 ? 1 : 0);
    pSurface->m_nSecondByte = 0;
    pSurface->m_nViewSetWord = pSurface->m_nViewSet;
    pSurface->m_nOwnedByTexture = fill.m_nOwned;
    pSurface->m_nIndex = fill.m_nIndex;
    pSurface->m_nFormat = fill.m_nFormat;
    pSurface->m_nMultisampleIndex = fill.m_nMultisampleIndex;
    pSurface->m_nWidth = fill.m_nWidth;
    pSurface->m_nHeight = fill.m_nHeight;
    pSurface->m_nFirstSlice = fill.m_nFirstSlice;
    pSurface->m_nSliceCount = std::max(fill.m_nSliceCount, 1u);
    const std::int32_t w = static_cast<std::int32_t>(fill.m_nWidth);
    const std::int32_t h = static_cast<std::int32_t>(fill.m_nHeight);
    pSurface->m_anScissors[0][2] = pSurface->m_anViewports[0][2] = w;
    pSurface->m_anScissors[0][3] = pSurface->m_anViewports[0][3] = h;
}

// A surface array of a texture: every surface constructed, owned, with one
// reference; the texture destroys them.
RenderTargetSurface* NewSurfaceArray(CGraphicsDevice* pDevice, std::uint32_t nCount)
{
    void* const pBlock = AllocateDeviceBlock(pDevice, sizeof(RenderTargetSurface) * nCount);
    if (!pBlock) return nullptr;
    RenderTargetSurface* const pSurfaces = static_cast<RenderTargetSurface*>(pBlock);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        new (pSurfaces + i) RenderTargetSurface(pDevice);
        pSurfaces[i].AddRef();
        pSurfaces[i].m_nOwnedByTexture = 1;
    }
    return pSurfaces;
}

// A failed step after construction: the object goes without touching the
// memory counters.
template <class T>
std::nullptr_t Abandon(T* pObject)
{
    pObject->m_bUncounted = true;
    pObject->Release();
    return nullptr;
}

TextureObject* CreateRenderTargetCommon(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                        std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                        std::uint32_t nViewSet, bool bUnorderedAccess, std::uint32_t nArraySize,
                                        bool bPerSlice, RenderTargetOptionHook pfnOption, std::uint64_t nOptionUser)
{
    if (!pDevice || nMips == 0 || nMips > kMaxMips || nArraySize > kMaxSlices) return nullptr;
    RenderTargetRequest request;
    request.m_nKind = nArraySize ? kTextureKind2DArray : kTextureKind2D;
    request.m_nWidth = nWidth;
    request.m_nHeight = nHeight;
    request.m_nArraySize = std::max(nArraySize, 1u);
    request.m_nMips = nMips;
    request.m_nFormat = nFormat;
    request.m_nMultisampleIndex = nMultisampleIndex;
    request.m_nViewSet = nViewSet;
    request.m_nUnorderedAccess = bUnorderedAccess ? 1 : 0;
    std::uint8_t nSeparateCopy = 0;
    if (pfnOption) pfnOption(&nSeparateCopy, &request, nOptionUser);
    const TextureFormatSet formats = DescribeTextureFormat(pDevice, nFormat);

    GpuRef<CGpuTexture> main = CreateRenderTargetResource(pDevice, nWidth, nHeight, nMips, formats.m_eResource, nFormat,
                                                          nMultisampleIndex, bUnorderedAccess, nArraySize);
    if (!main) return nullptr;
    GpuRef<CGpuTexture> copy;
    if (IsDepthTextureFormat(nFormat) && nSeparateCopy == 1) {
        copy = CreateTexture2DResource(
            pDevice, nWidth, nHeight, nMips, formats.m_eResource, nFormat, 0,
            host::gpu::kBindShaderResource | (bUnorderedAccess ? host::gpu::kBindUnorderedAccess : 0u),
            host::gpu::Usage::Default, 0, nullptr, nArraySize, 0);
        if (!copy) return nullptr;
    }
    CGpuTexture* const pShaderTexture = copy ? copy.Get() : main.Get();
    const bool bArray = nArraySize != 0;

    GpuRef<CGpuView> views[2];
    if (!(pDevice->CreatesBothViewSets() == false && nViewSet == 1) &&
        formats.m_eShaderView[0] != Format::Unknown) {
        views[0] = Create2DShaderView(pDevice, pShaderTexture, formats.m_eShaderView[0], 0, nMips, bArray);
        if (!views[0]) return nullptr;
    }
    if ((pDevice->CreatesBothViewSets() || nViewSet == 1) && formats.m_eShaderView[1] != Format::Unknown) {
        views[1] = Create2DShaderView(pDevice, pShaderTexture, formats.m_eShaderView[1], 0, nMips, bArray);
        if (!views[1]) return nullptr;
    }
    const Format eStencil = GetStencilViewFormat(nFormat);
    GpuRef<CGpuView> unordered;
    if (bUnorderedAccess) {
        unordered = Create2DUnorderedView(pDevice, pShaderTexture, formats.m_eUnordered, 0, nArraySize);
        if (!unordered) return nullptr;
    }

    const std::uint32_t nSlices = std::max(nArraySize, 1u);
    const bool bSliceSurfaces = bPerSlice && bArray;
    const std::uint32_t nSurfaces = nMips * (bSliceSurfaces ? nSlices + 1 : 1);
    TextureObject* const pObject =
        NewDeviceObject<TextureObject>(pDevice, copy ? copy : main, views[0], views[1], unordered, nWidth, nHeight,
                                       nFormat, nMips, nViewSet == 1 ? 1u : 0u, false, nArraySize);
    if (!pObject) return nullptr;
    if (!pObject->m_pMapRecords) return Abandon(pObject);
    pObject->m_pSurfaces = NewSurfaceArray(pDevice, nSurfaces);
    if (!pObject->m_pSurfaces) return Abandon(pObject);
    pObject->m_nSurfaceCount = nSurfaces;
    pObject->m_bPerSliceSurfaces = bSliceSurfaces;

    const Format eTarget = TargetFormatOfSet(formats, nViewSet);
    // One surface of mip nMip over nSliceCount slices from nFirstSlice.
    const auto fillSurface = [&](std::uint32_t nPosition, std::uint32_t nMip, std::uint32_t nFirstSlice,
                                 std::uint32_t nSliceCount, std::int32_t nIndex, bool bStencil) {
        SSurfaceFill fill;
        if (bStencil) {
            fill.m_stencilView = Create2DShaderView(pDevice, pShaderTexture, eStencil, nMip, 1, bArray);
            if (!fill.m_stencilView) return false;
        }
        // A multisampled texture has target views for mip 0 only.
        if (nMultisampleIndex == 0 || nMip == 0) {
            fill.m_targetView =
                Create2DTargetView(pDevice, main.Get(), eTarget, nFormat, nMip, nFirstSlice, nSliceCount);
            if (!fill.m_targetView) return false;
        }
        fill.m_texture = main;
        fill.m_copyTexture = copy;
        fill.m_nWidth = CGpuTexture::Mip(nWidth, nMip);
        fill.m_nHeight = CGpuTexture::Mip(nHeight, nMip);
        fill.m_nFormat = nFormat;
        fill.m_nMultisampleIndex = nMultisampleIndex;
        fill.m_nViewSet = nViewSet;
        fill.m_nIndex = nIndex;
        fill.m_nOwned = 1;
        fill.m_nFirstSlice = nFirstSlice;
        fill.m_nSliceCount = nSliceCount;
        FillSurface(&pObject->m_pSurfaces[nPosition], std::move(fill));
        return true;
    };
    for (std::uint32_t nMip = 0; nMip < nMips; ++nMip)
        if (!fillSurface(nMip, nMip, 0, nSlices, static_cast<std::int32_t>(nMip), eStencil != Format::Unknown))
            return Abandon(pObject);
    if (nMips == 1 && !bArray && !IsDepthTextureFormat(nFormat)) {
        RenderTargetSurface& surface = pObject->m_pSurfaces[0];
        surface.m_shaderView = pObject->m_description.m_views[nViewSet == 1 ? 1 : 0];
    }
    // Per-slice surfaces after the per-mip ones: slice j, mip l at l + j x mips.
    for (std::uint32_t nSlice = 0; bSliceSurfaces && nSlice < nSlices; ++nSlice)
        for (std::uint32_t nMip = 0; nMip < nMips; ++nMip)
            if (!fillSurface(nMips + nMip + nSlice * nMips, nMip, nSlice, 1,
                             static_cast<std::int32_t>(nMip + nSlice * nMips), false))
                return Abandon(pObject);
    if (bUnorderedAccess) {
        pObject->m_pMipViews = NewDeviceArray<GpuRef<CGpuView>>(pDevice, nMips);
        if (!pObject->m_pMipViews) return Abandon(pObject);
        for (std::uint32_t nMip = 0; nMip < nMips; ++nMip) {
            pObject->m_pMipViews[nMip] =
                nMip == 0 ? unordered
                          : Create2DUnorderedView(pDevice, pShaderTexture, formats.m_eUnordered, nMip, nArraySize);
            if (!pObject->m_pMipViews[nMip]) return Abandon(pObject);
        }
    }
    pDevice->AddMemory(kMemoryDynamicTextures, static_cast<std::int64_t>(GetTextureObjectSize(pObject)));
    return pObject;
}

CubeTextureObject* CreateCubeRenderTargetCommon(CGraphicsDevice* pDevice, std::uint32_t nEdge,
                                                std::uint32_t nCubeCount, std::uint32_t nMips, std::uint32_t nFormat,
                                                std::uint32_t nMultisampleIndex, std::uint32_t nViewSet)
{
    if (!pDevice || nMips == 0 || nMips > kMaxMips || nCubeCount > kMaxSlices / 6) return nullptr;
    GpuRef<CGpuTexture> texture =
        CreateCubeRenderTargetResource(pDevice, nEdge, nCubeCount, nMips, nFormat, nMultisampleIndex);
    if (!texture) return nullptr;
    const TextureFormatSet formats = DescribeTextureFormat(pDevice, nFormat);
    const bool bArray = nCubeCount > 0;
    GpuRef<CGpuView> views[2];
    if (!(pDevice->CreatesBothViewSets() == false && nViewSet == 1) &&
        formats.m_eShaderView[0] != Format::Unknown) {
        views[0] = CreateCubeShaderView(pDevice, texture.Get(), nFormat, 0, nMips, bArray);
        if (!views[0]) return nullptr;
    }
    if (pDevice->CreatesBothViewSets() || nViewSet == 1) {
        if (formats.m_eShaderView[1] != Format::Unknown)
            views[1] = CreateCubeShaderView(pDevice, texture.Get(), nFormat, 1, nMips, bArray);
        if (!views[1] && nViewSet == 1) return nullptr; // the view set asked for must exist
    }
    const std::uint32_t nCubes = std::max(nCubeCount, 1u);
    const std::uint32_t nSurfaces = nMips * nCubes * 7;
    CubeTextureObject* const pObject =
        NewDeviceObject<CubeTextureObject>(pDevice, texture, std::move(views[0]), std::move(views[1]), nEdge, nFormat,
                                           nMips, nViewSet == 1 ? 1u : 0u, false, nCubeCount);
    if (!pObject) return nullptr;
    if (!pObject->m_pMapRecords) return Abandon(pObject);
    pObject->m_pSurfaces = NewSurfaceArray(pDevice, nSurfaces);
    if (!pObject->m_pSurfaces) return Abandon(pObject);
    pObject->m_nSurfaceCount = nSurfaces;

    const auto fillFace = [&](std::uint32_t nPosition, std::uint32_t nCube, std::uint32_t nFace, std::uint32_t nMip,
                              std::int32_t nIndex) {
        SSurfaceFill fill;
        if (nMultisampleIndex == 0 || nMip == 0) {
            fill.m_targetView = CreateCubeFaceTargetView(pDevice, texture.Get(), nFormat, nViewSet, nCube, nFace, nMip);
            if (!fill.m_targetView) return false;
        }
        fill.m_texture = texture;
        fill.m_nWidth = fill.m_nHeight = CGpuTexture::Mip(nEdge, nMip);
        fill.m_nFormat = nFormat;
        fill.m_nMultisampleIndex = nMultisampleIndex;
        fill.m_nViewSet = nViewSet;
        fill.m_nIndex = nIndex;
        fill.m_nOwned = 1;
        fill.m_nSliceCount = nFace == 6 ? 6 : 1;
        FillSurface(&pObject->m_pSurfaces[nPosition], std::move(fill));
        return true;
    };
    std::uint32_t nPosition = 0;
    for (std::uint32_t nCube = 0; nCube < nCubes; ++nCube)
        for (std::uint32_t nFace = 0; nFace < 6; ++nFace)
            for (std::uint32_t nMip = 0; nMip < nMips; ++nMip, ++nPosition)
                if (!fillFace(nPosition, nCube, nFace, nMip, static_cast<std::int32_t>(nPosition)))
                    return Abandon(pObject);
    for (std::uint32_t nCube = 0; nCube < nCubes; ++nCube)
        for (std::uint32_t nMip = 0; nMip < nMips; ++nMip, ++nPosition)
            if (!fillFace(nPosition, nCube, 6, nMip, static_cast<std::int32_t>(nCube * nMips * 6 + nMip)))
                return Abandon(pObject);
    pDevice->AddMemory(kMemoryDynamicTextures, static_cast<std::int64_t>(GetCubeTextureObjectSize(pObject)));
    return pObject;
}

} // namespace

RenderTargetSurface::~RenderTargetSurface()
{
    m_texture.Reset();
    m_copyTexture.Reset();
    m_targetView.Reset();
    m_extraView.Reset();
    m_stencilView.Reset();
    m_shaderView.Reset();
}

std::uint64_t RenderTargetSurface::Size() const
{
    const std::uint64_t nSlices = std::uint64_t{std::max(m_nSliceCount, 1u)} << m_nMultisampleIndex;
    return GetTextureFormatBits(m_nFormat) * nSlices * m_nHeight * m_nWidth / 8;
}

void RenderTargetSurface::HandBack()
{
    GetDevice()->DestroyRenderTargetSurface(this);
}

// ---- Resources -----------------------------------------------------------------

GpuRef<CGpuTexture> CreateCubeRenderTargetResource(CGraphicsDevice* pDevice, std::uint32_t nEdge,
                                                   std::uint32_t nCubeCount, std::uint32_t nMips,
                                                   std::uint32_t nFormat, std::uint32_t nMultisampleIndex)
{
    return CreateTexture2DForFormat(pDevice, nEdge, nEdge, nMips, nFormat, nMultisampleIndex,
                                    host::gpu::kBindShaderResource | TargetBinding(nFormat), host::gpu::Usage::Default,
                                    0, nullptr, std::max(nCubeCount, 1u) * 6, host::gpu::kMiscTextureCube);
}

GpuRef<CGpuTexture> CreateRenderTargetResource(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                               std::uint32_t nMips, Format eResource, std::uint32_t nFormat,
                                               std::uint32_t nMultisampleIndex, bool bUnorderedAccess,
                                               std::uint32_t nArraySize)
{
    const std::uint32_t nBind = TargetBinding(nFormat) | host::gpu::kBindShaderResource |
                                (bUnorderedAccess ? host::gpu::kBindUnorderedAccess : 0u);
    return CreateTexture2DResource(pDevice, nWidth, nHeight, nMips, eResource, nFormat, nMultisampleIndex, nBind,
                                   host::gpu::Usage::Default, 0, nullptr, nArraySize, 0);
}

GpuRef<CGpuTexture> CreateSurfaceResource(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                          std::uint32_t nFormat, std::uint32_t nMultisampleIndex)
{
    return CreateTexture2DForFormat(pDevice, nWidth, nHeight, 1, nFormat, nMultisampleIndex, TargetBinding(nFormat),
                                    host::gpu::Usage::Default, 0, nullptr, 1, 0);
}

// ---- Render targets ------------------------------------------------------------

TextureObject* CreateRenderTarget(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                  std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                  std::uint32_t nViewSet)
{
    if (!pDevice) return nullptr;
    return CreateRenderTargetCommon(pDevice, nWidth, nHeight, nMips, nFormat, nMultisampleIndex, nViewSet, false, 0,
                                    false, pDevice->m_pfnRenderTargetOption, pDevice->m_nRenderTargetOptionUser);
}

TextureObject* CreateRenderTargetArray(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                       std::uint32_t nArraySize, std::uint32_t nMips, std::uint32_t nFormat,
                                       std::uint32_t nMultisampleIndex, std::uint32_t nViewSet, bool bPerSlice)
{
    if (!pDevice) return nullptr;
    return CreateRenderTargetCommon(pDevice, nWidth, nHeight, nMips, nFormat, nMultisampleIndex, nViewSet, false,
                                    nArraySize, bPerSlice, pDevice->m_pfnRenderTargetOption,
                                    pDevice->m_nRenderTargetOptionUser);
}

TextureObject* CreateUnorderedAccessRenderTarget(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                                 std::uint32_t nHeight, std::uint32_t nMips, std::uint32_t nFormat,
                                                 std::uint32_t nMultisampleIndex, std::uint32_t nViewSet)
{
    if (!pDevice) return nullptr;
    return CreateRenderTargetCommon(pDevice, nWidth, nHeight, nMips, nFormat, nMultisampleIndex, nViewSet, true, 0,
                                    false, pDevice->m_pfnRenderTargetOption, pDevice->m_nRenderTargetOptionUser);
}

TextureObject* CreateUnorderedAccessRenderTargetArray(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                                      std::uint32_t nHeight, std::uint32_t nArraySize,
                                                      std::uint32_t nMips, std::uint32_t nFormat,
                                                      std::uint32_t nMultisampleIndex, std::uint32_t nViewSet,
                                                      bool bPerSlice)
{
    if (!pDevice) return nullptr;
    return CreateRenderTargetCommon(pDevice, nWidth, nHeight, nMips, nFormat, nMultisampleIndex, nViewSet, true,
                                    nArraySize, bPerSlice, pDevice->m_pfnRenderTargetOption,
                                    pDevice->m_nRenderTargetOptionUser);
}

CubeTextureObject* CreateCubeRenderTarget(CGraphicsDevice* pDevice, std::uint32_t nEdge, std::uint32_t nMips,
                                          std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                          std::uint32_t nViewSet)
{
    return CreateCubeRenderTargetCommon(pDevice, nEdge, 0, nMips, nFormat, nMultisampleIndex, nViewSet);
}

CubeTextureObject* CreateCubeRenderTargetArray(CGraphicsDevice* pDevice, std::uint32_t nEdge,
                                               std::uint32_t nCubeCount, std::uint32_t nMips, std::uint32_t nFormat,
                                               std::uint32_t nMultisampleIndex, std::uint32_t nViewSet)
{
    return CreateCubeRenderTargetCommon(pDevice, nEdge, nCubeCount, nMips, nFormat, nMultisampleIndex, nViewSet);
}

// ---- Stand-alone surfaces ------------------------------------------------------

RenderTargetSurface* CreateSurfaceForView(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                          std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                          std::uint32_t nViewSet, CGpuTexture* pTexture, CGpuView* pTargetView)
{
    if (!pDevice) return nullptr;
    RenderTargetSurface* const pSurface = NewDeviceObject<RenderTargetSurface>(pDevice);
    if (!pSurface) return nullptr;
    SSurfaceFill fill;
    fill.m_texture = GpuRef<CGpuTexture>::Share(pTexture);
    fill.m_targetView = GpuRef<CGpuView>::Share(pTargetView);
    fill.m_nWidth = nWidth;
    fill.m_nHeight = nHeight;
    fill.m_nFormat = nFormat;
    fill.m_nMultisampleIndex = nMultisampleIndex;
    fill.m_nViewSet = nViewSet;
    FillSurface(pSurface, std::move(fill));
    pDevice->AddMemory(kMemoryDynamicTextures, static_cast<std::int64_t>(pSurface->Size()));
    return pSurface;
}

RenderTargetSurface* CreateSurfaceForTexture(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                             std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                             std::uint32_t nViewSet, CGpuTexture* pTexture)
{
    if (!pDevice || !pTexture) return nullptr;
    const Format eTarget = TargetFormatOfSet(DescribeTextureFormat(pDevice, nFormat), nViewSet);
    const GpuRef<CGpuView> view = Create2DTargetView(pDevice, pTexture, eTarget, nFormat, 0, 0, 1);
    if (!view) return nullptr;
    return CreateSurfaceForView(pDevice, nWidth, nHeight, nFormat, nMultisampleIndex, nViewSet, pTexture, view.Get());
}

RenderTargetSurface* CreateRenderSurface(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                         std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                         std::uint32_t nViewSet)
{
    if (!pDevice) return nullptr;
    const GpuRef<CGpuTexture> texture = CreateSurfaceResource(pDevice, nWidth, nHeight, nFormat, nMultisampleIndex);
    if (!texture) return nullptr;
    return CreateSurfaceForTexture(pDevice, nWidth, nHeight, nFormat, nMultisampleIndex, nViewSet, texture.Get());
}

std::int32_t (*GetSurfaceViewport(RenderTargetSurface* pSurface))[4]
{
    return pSurface ? pSurface->m_anViewports : nullptr;
}

bool SurfacesMatch(RenderTargetSurface* const* ppColour, std::int32_t nCount, const RenderTargetSurface* pDepth)
{
    if (nCount < 1 || !ppColour || !ppColour[0]) return true;
    const RenderTargetSurface& first = *ppColour[0];
    const auto matches = [&](const RenderTargetSurface* pSurface) {
        return pSurface->m_nWidth == first.m_nWidth && pSurface->m_nHeight == first.m_nHeight &&
               pSurface->m_nSliceCount == first.m_nSliceCount &&
               pSurface->m_nMultisampleIndex == first.m_nMultisampleIndex;
    };
    for (std::int32_t i = 1; i < nCount; ++i)
        if (ppColour[i] && !matches(ppColour[i])) return false;
    return !pDepth || matches(pDepth);
}

} // namespace vexa
