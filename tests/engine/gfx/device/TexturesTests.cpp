// Texture and render-target creation over the headless back-end: the views
// of each view set, depth targets with their copy and stencil views, per-mip,
// per-slice and per-face surfaces, stand-alone surfaces, duplicates, the
// memory counters, the format queries, and failures at every GPU step.
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/Textures.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/TextureFormats.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <functional>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::Format;
using host::gpu::ViewDimension;
using host::gpu::ViewKind;

class TexturesTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        for (std::uint32_t i = 0; i < kMemoryCounterCount; ++i)
            m_anBefore[i] = m_pDevice->GetMemory(EMemoryCounter(i));
    }
    std::int64_t Delta(EMemoryCounter e) const { return m_pDevice->GetMemory(e) - m_anBefore[e]; }

    CGraphicsDevice* m_pDevice = nullptr;
    std::int64_t m_anBefore[kMemoryCounterCount] = {};
};

Format ViewFormat(const host::gpu::GpuRef<host::gpu::CGpuView>& view)
{
    return view ? view->Desc().format : Format::Unknown;
}

TEST_F(TexturesTest, PlainTexturesGetTheSrgbViewOnlyWhenTheDeviceMakesBothSets)
{
    struct Case {
        std::uint8_t m_nViewSetFlags;
        Format m_eSrgb;
    };
    const Case cases[] = {{1, Format::R8G8B8A8_Unorm_Srgb}, {0, Format::Unknown}};
    for (const Case& c : cases) {
        m_settings.m_nViewSetFlags = c.m_nViewSetFlags;
        while (CGraphicsDevice* const pOld = GetGraphicsDevice()) ReleaseLocked(pOld);
        CGraphicsDevice* const pDevice = CreateInitialised();
        ASSERT_NE(pDevice, nullptr);
        TextureObject* const pTexture = CreateTexture(pDevice, 16, 8, 3, 0, 0);
        ASSERT_NE(pTexture, nullptr);
        const TextureDescription& d = pTexture->m_description;
        EXPECT_EQ(d.m_resource->Desc().format, Format::R8G8B8A8_Typeless);
        EXPECT_EQ(d.m_resource->Desc().usage, host::gpu::Usage::Default);
        EXPECT_EQ(ViewFormat(d.m_views[0]), Format::R8G8B8A8_Unorm);
        EXPECT_EQ(d.m_views[0]->Desc().mipLevels, 3u);
        EXPECT_EQ(ViewFormat(d.m_views[1]), c.m_eSrgb);
        EXPECT_EQ(d.Kind(), kTextureKind2D);
        pTexture->Release();
    }
}

TEST_F(TexturesTest, TextureKindsCountTheirMemoryOnTheirCounters)
{
    TextureObject* const pArray = CreateTextureArray(m_pDevice, 8, 8, 3, 1, 2, 0); // R32F
    TextureObject* const pDynamic = CreateTexture(m_pDevice, 4, 4, 1, 0, 1);
    TextureObject* const pUnordered = CreateUnorderedAccessTexture(m_pDevice, 8, 8, 4, 2, 0);
    CubeTextureObject* const pCubes = CreateCubeTextureArray(m_pDevice, 4, 2, 1, 0, 0);
    VolumeTextureObject* const pVolume = CreateUnorderedAccessTexture3D(m_pDevice, 8, 8, 8, 3, 2, 0);
    ASSERT_TRUE(pArray && pDynamic && pUnordered && pCubes && pVolume);
    EXPECT_EQ(pArray->m_description.m_views[0]->Desc().dimension, ViewDimension::Texture2DArray);
    EXPECT_EQ(pArray->m_description.m_views[0]->Desc().arraySize, 3u);
    EXPECT_EQ(pDynamic->m_description.m_resource->Desc().usage, host::gpu::Usage::Dynamic);
    EXPECT_EQ(pCubes->m_description.m_views[0]->Desc().dimension, ViewDimension::TextureCubeArray);
    EXPECT_EQ(pCubes->m_description.m_resource->Desc().arraySize, 12u);
    // Unordered views of every mip: the volume's depth halves with the mip.
    ASSERT_NE(pUnordered->m_pMipViews, nullptr);
    for (std::uint32_t nMip = 0; nMip < 4; ++nMip)
        EXPECT_EQ(pUnordered->m_pMipViews[nMip]->Desc().mipSlice, nMip) << nMip;
    ASSERT_NE(pVolume->m_pMipViews, nullptr);
    const std::uint32_t anDepths[3] = {8, 4, 2};
    for (std::uint32_t nMip = 0; nMip < 3; ++nMip) EXPECT_EQ(pVolume->m_pMipViews[nMip]->Desc().wSize, anDepths[nMip]);

    const std::int64_t nStatic = 8 * 8 * 3 * 4 + 4 * 4 * 6 * 2 * 4;
    const std::int64_t nDynamic = 4 * 4 * 4 + (64 + 16 + 4 + 1) * 4 + (512 + 64 + 8) * 4;
    EXPECT_EQ(Delta(kMemoryStaticTextures), nStatic);
    EXPECT_EQ(Delta(kMemoryDynamicTextures), nDynamic);
    for (CTextureObjectBase* p : {static_cast<CTextureObjectBase*>(pArray), static_cast<CTextureObjectBase*>(pDynamic),
                                  static_cast<CTextureObjectBase*>(pUnordered), static_cast<CTextureObjectBase*>(pCubes),
                                  static_cast<CTextureObjectBase*>(pVolume)})
        p->Release();
    EXPECT_EQ(Delta(kMemoryStaticTextures), 0);
    EXPECT_EQ(Delta(kMemoryDynamicTextures), 0);
}

TEST_F(TexturesTest, EveryTwoDimensionalTexturePassesTheCreationHook)
{
    static int s_nCalls;
    s_nCalls = 0;
    m_pDevice->m_pfnCreateTexture2D = [](host::gpu::GpuRef<host::gpu::CGpuTexture>* pOut,
                                         const Texture2DCreation* pCreation, std::uint64_t nUser) {
        EXPECT_EQ(nUser, 77u);
        ++s_nCalls;
        return pCreation->m_pDevice->CreateTexture(pCreation->m_desc, pCreation->m_pInitialData, pOut);
    };
    m_pDevice->m_nCreateTexture2DUser = 77;
    TextureObject* const pTexture = CreateTexture(m_pDevice, 4, 4, 1, 0, 0);
    CubeTextureObject* const pCube = CreateCubeTexture(m_pDevice, 4, 1, 0, 0);
    TextureObject* const pDepth = CreateRenderTarget(m_pDevice, 4, 4, 1, 5, 0, 0); // main texture and its copy
    VolumeTextureObject* const pVolume = CreateTexture3D(m_pDevice, 4, 4, 4, 1, 0, 0);
    EXPECT_EQ(s_nCalls, 4);
    pTexture->Release();
    pCube->Release();
    pDepth->Release();
    pVolume->Release();
}

TEST_F(TexturesTest, DepthRenderTargetReadsThroughACopyAndHasStencilViewsPerMip)
{
    for (const std::uint32_t nMultisampleIndex : {0u, 2u}) {
        const std::uint32_t nMips = nMultisampleIndex ? 1 : 3;
        TextureObject* const pTarget = CreateRenderTarget(m_pDevice, 32, 16, nMips, 5, nMultisampleIndex, 0);
        ASSERT_NE(pTarget, nullptr) << nMultisampleIndex;
        const TextureDescription& d = pTarget->m_description;
        ASSERT_EQ(pTarget->m_nSurfaceCount, nMips);
        const RenderTargetSurface& first = pTarget->m_pSurfaces[0];
        // The shader views sit on a single-sampled copy, not on the target.
        ASSERT_TRUE(first.m_copyTexture);
        EXPECT_EQ(d.m_resource.Get(), first.m_copyTexture.Get());
        EXPECT_NE(d.m_resource.Get(), first.m_texture.Get());
        EXPECT_EQ(d.m_resource->Desc().sampleCount, 1u);
        EXPECT_EQ(first.m_texture->Desc().sampleCount, nMultisampleIndex ? 4u : 1u);
        EXPECT_EQ(ViewFormat(d.m_views[0]), Format::R24_Unorm_X8_Typeless);
        for (std::uint32_t nMip = 0; nMip < nMips; ++nMip) {
            const RenderTargetSurface& s = pTarget->m_pSurfaces[nMip];
            EXPECT_EQ(s.m_targetView->Kind(), ViewKind::DepthStencil);
            EXPECT_EQ(ViewFormat(s.m_targetView), Format::D24_Unorm_S8_Uint);
            EXPECT_EQ(s.m_targetView->Desc().mipSlice, nMip);
            EXPECT_EQ(ViewFormat(s.m_stencilView), Format::X24_Typeless_G8_Uint);
            EXPECT_EQ(s.m_stencilView->Resource(), first.m_copyTexture.Get());
            EXPECT_EQ(s.m_stencilView->Desc().mostDetailedMip, nMip);
            EXPECT_EQ(s.m_nWidth, 32u >> nMip);
            EXPECT_FALSE(s.m_shaderView) << "depth surfaces have no view of their own";
        }
        pTarget->Release();
    }
    EXPECT_EQ(Delta(kMemoryDynamicTextures), 0);
}

TEST_F(TexturesTest, OptionHookAnsweringZeroKeepsTheDepthViewsOnTheTarget)
{
    m_pDevice->m_pfnRenderTargetOption = [](std::uint8_t* pnOut, const RenderTargetRequest* pRequest,
                                            std::uint64_t) {
        EXPECT_EQ(pRequest->m_nKind, kTextureKind2DArray);
        EXPECT_EQ(pRequest->m_nArraySize, 2u);
        EXPECT_EQ(pRequest->m_nAlwaysOne, 1u);
        *pnOut = 0;
        return 0u;
    };
    TextureObject* const pTarget = CreateRenderTargetArray(m_pDevice, 8, 8, 2, 1, 19, 0, 0, false);
    ASSERT_NE(pTarget, nullptr);
    EXPECT_FALSE(pTarget->m_pSurfaces[0].m_copyTexture);
    EXPECT_EQ(pTarget->m_description.m_resource.Get(), pTarget->m_pSurfaces[0].m_texture.Get());
    EXPECT_EQ(pTarget->m_pSurfaces[0].m_targetView->Desc().dimension, ViewDimension::Texture2DArray);
    EXPECT_EQ(pTarget->m_pSurfaces[0].m_nSliceCount, 2u);
    pTarget->Release();
}

TEST_F(TexturesTest, OnlyASingleMipNonArrayColourTargetHasItsOwnView)
{
    struct Case {
        std::uint32_t m_nMips, m_nArraySize, m_nViewSet;
        Format m_eOwnView;
    };
    const Case cases[] = {
        {1, 0, 0, Format::B8G8R8A8_Unorm},
        {1, 0, 1, Format::B8G8R8A8_Unorm_Srgb},
        {2, 0, 0, Format::Unknown},
        {1, 2, 0, Format::Unknown},
    };
    for (const Case& c : cases) {
        TextureObject* const pTarget =
            c.m_nArraySize ? CreateRenderTargetArray(m_pDevice, 8, 8, c.m_nArraySize, c.m_nMips, 1, 0, c.m_nViewSet, false)
                           : CreateRenderTarget(m_pDevice, 8, 8, c.m_nMips, 1, 0, c.m_nViewSet);
        ASSERT_NE(pTarget, nullptr);
        const RenderTargetSurface& s = pTarget->m_pSurfaces[0];
        EXPECT_EQ(ViewFormat(s.m_shaderView), c.m_eOwnView) << c.m_nMips << " " << c.m_nArraySize;
        EXPECT_EQ(ViewFormat(s.m_targetView), c.m_nViewSet ? Format::B8G8R8A8_Unorm_Srgb : Format::B8G8R8A8_Unorm);
        EXPECT_EQ(s.m_nViewSet, c.m_nViewSet);
        pTarget->Release();
    }
}

TEST_F(TexturesTest, PerSliceSurfacesFollowThePerMipOnes)
{
    const std::uint32_t nMips = 2, nSlices = 3;
    TextureObject* const pTarget = CreateRenderTargetArray(m_pDevice, 16, 16, nSlices, nMips, 0, 0, 0, true);
    ASSERT_NE(pTarget, nullptr);
    ASSERT_EQ(pTarget->m_nSurfaceCount, nMips * (nSlices + 1));
    EXPECT_TRUE(pTarget->m_bPerSliceSurfaces);
    for (std::uint32_t nMip = 0; nMip < nMips; ++nMip) {
        EXPECT_EQ(pTarget->m_pSurfaces[nMip].m_nSliceCount, nSlices);
        EXPECT_EQ(pTarget->m_pSurfaces[nMip].m_targetView->Desc().arraySize, nSlices);
    }
    for (std::uint32_t j = 0; j < nSlices; ++j) {
        for (std::uint32_t l = 0; l < nMips; ++l) {
            const RenderTargetSurface& s = pTarget->m_pSurfaces[nMips + l + j * nMips];
            EXPECT_EQ(s.m_nIndex, static_cast<std::int32_t>(l + j * nMips));
            EXPECT_EQ(s.m_nFirstSlice, j);
            EXPECT_EQ(s.m_nSliceCount, 1u);
            EXPECT_EQ(s.m_targetView->Desc().firstArraySlice, j);
            EXPECT_EQ(s.m_targetView->Desc().arraySize, 1u);
            EXPECT_EQ(s.m_targetView->Desc().mipSlice, l);
            EXPECT_EQ(s.m_nWidth, 16u >> l);
        }
    }
    pTarget->Release();
}

TEST_F(TexturesTest, MultisampledTargetsHaveNoTargetViewAboveMipZero)
{
    TextureObject* const pTarget = CreateRenderTarget(m_pDevice, 8, 8, 1, 0, 2, 0);
    ASSERT_NE(pTarget, nullptr);
    host::gpu::CGpuTexture* const pTexture = pTarget->m_pSurfaces[0].m_texture.Get();
    EXPECT_EQ(pTarget->m_pSurfaces[0].m_targetView->Desc().dimension, ViewDimension::Texture2DMS);
    const std::uint32_t nCreations = LastFaultingDevice()->CreationCount();
    EXPECT_FALSE(Create2DTargetView(m_pDevice, pTexture, Format::R8G8B8A8_Unorm, 0, 1, 0, 1));
    EXPECT_FALSE(CreateCubeFaceTargetView(m_pDevice, pTexture, 0, 0, 0, 6, 1));
    EXPECT_EQ(LastFaultingDevice()->CreationCount(), nCreations) << "no GPU call for them";
    EXPECT_TRUE(Create2DTargetView(m_pDevice, pTexture, Format::R8G8B8A8_Unorm, 0, 0, 0, 1));
    pTarget->Release();
}

TEST_F(TexturesTest, CubeTargetHasSixFaceSurfacesPerMipAndOneOverAllFaces)
{
    CubeTextureObject* const pCube = CreateCubeRenderTarget(m_pDevice, 16, 2, 0, 0, 0);
    ASSERT_NE(pCube, nullptr);
    ASSERT_EQ(pCube->m_nSurfaceCount, 14u);
    for (std::uint32_t nFace = 0; nFace < 6; ++nFace) {
        for (std::uint32_t nMip = 0; nMip < 2; ++nMip) {
            const RenderTargetSurface& s = pCube->m_pSurfaces[nFace * 2 + nMip];
            EXPECT_EQ(s.m_nIndex, static_cast<std::int32_t>(nFace * 2 + nMip));
            EXPECT_EQ(s.m_nSliceCount, 1u);
            EXPECT_EQ(s.m_nWidth, 16u >> nMip);
            EXPECT_EQ(s.m_targetView->Desc().firstArraySlice, nFace);
            EXPECT_EQ(s.m_targetView->Desc().arraySize, 1u);
            EXPECT_EQ(s.m_targetView->Desc().mipSlice, nMip);
        }
    }
    for (std::uint32_t nMip = 0; nMip < 2; ++nMip) {
        const RenderTargetSurface& s = pCube->m_pSurfaces[12 + nMip];
        EXPECT_EQ(s.m_nIndex, static_cast<std::int32_t>(nMip));
        EXPECT_EQ(s.m_nSliceCount, 6u);
        EXPECT_EQ(s.m_targetView->Desc().firstArraySlice, 0u);
        EXPECT_EQ(s.m_targetView->Desc().arraySize, 6u);
    }
    EXPECT_EQ(pCube->m_description.m_views[0]->Desc().dimension, ViewDimension::TextureCube);
    EXPECT_EQ(Delta(kMemoryDynamicTextures), (16 * 16 + 8 * 8) * 6 * 4);
    pCube->Release();

    // The second cube of an array addresses slices 6-11.
    CubeTextureObject* const pCubes = CreateCubeRenderTargetArray(m_pDevice, 4, 2, 1, 0, 0, 0);
    ASSERT_NE(pCubes, nullptr);
    ASSERT_EQ(pCubes->m_nSurfaceCount, 14u);
    EXPECT_EQ(pCubes->m_pSurfaces[6].m_targetView->Desc().firstArraySlice, 6u);
    EXPECT_EQ(pCubes->m_pSurfaces[13].m_targetView->Desc().firstArraySlice, 6u);
    EXPECT_EQ(pCubes->m_pSurfaces[13].m_nIndex, 6);
    pCubes->Release();
    EXPECT_EQ(Delta(kMemoryDynamicTextures), 0);
}

TEST_F(TexturesTest, DuplicatesShareTheGpuObjectsAndAreNotCounted)
{
    TextureObject* const pTarget = CreateRenderTargetArray(m_pDevice, 8, 8, 2, 1, 5, 0, 0, true);
    CubeTextureObject* const pCube = CreateCubeRenderTarget(m_pDevice, 8, 1, 0, 0, 0);
    ASSERT_TRUE(pTarget && pCube);
    pTarget->m_pSurfaces[0].m_anViewports[3][1] = 42;
    const std::int64_t nDynamic = Delta(kMemoryDynamicTextures);
    TextureObject* const pCopy = DuplicateTextureObject(pTarget);
    CubeTextureObject* const pCubeCopy = DuplicateCubeTextureObject(pCube);
    ASSERT_TRUE(pCopy && pCubeCopy);
    EXPECT_TRUE(pCopy->m_bUncounted);
    EXPECT_TRUE(pCubeCopy->m_bUncounted);
    EXPECT_EQ(Delta(kMemoryDynamicTextures), nDynamic);
    EXPECT_EQ(pCopy->m_description.m_resource.Get(), pTarget->m_description.m_resource.Get());
    ASSERT_EQ(pCopy->m_nSurfaceCount, pTarget->m_nSurfaceCount);
    EXPECT_NE(pCopy->m_pSurfaces, pTarget->m_pSurfaces);
    EXPECT_EQ(pCopy->m_pSurfaces[0].m_anViewports[3][1], 42);
    EXPECT_EQ(pCopy->m_pSurfaces[2].m_nFirstSlice, 1u);
    // The copy keeps what it shares alive after the source goes.
    host::gpu::CGpuView* const pStencil = pCopy->m_pSurfaces[0].m_stencilView.Get();
    pTarget->Release();
    pCube->Release();
    EXPECT_EQ(pCopy->m_pSurfaces[0].m_stencilView.Get(), pStencil);
    EXPECT_EQ(ViewFormat(pCopy->m_pSurfaces[0].m_stencilView), Format::X24_Typeless_G8_Uint);
    EXPECT_EQ(Delta(kMemoryDynamicTextures), 0);
    pCopy->Release();
    pCubeCopy->Release();
    EXPECT_EQ(Delta(kMemoryDynamicTextures), 0);
}

TEST_F(TexturesTest, SurfaceSizeCountsSlicesAndSamples)
{
    struct Case {
        std::uint32_t m_nFormat, m_nWidth, m_nHeight, m_nSlices, m_nMultisampleIndex;
        std::uint64_t m_nSize;
    };
    const Case cases[] = {
        {0, 1280, 720, 1, 2, std::uint64_t{32} * 4 * 720 * 1280 / 8},
        {0, 16, 8, 3, 0, 16 * 8 * 3 * 4},
        {6, 16, 16, 1, 1, 16 * 16 * 2 / 2},
        {125, 16, 16, 1, 0, 0},
    };
    for (const Case& c : cases) {
        RenderTargetSurface surface(m_pDevice);
        surface.m_nFormat = c.m_nFormat;
        surface.m_nWidth = c.m_nWidth;
        surface.m_nHeight = c.m_nHeight;
        surface.m_nSliceCount = c.m_nSlices;
        surface.m_nMultisampleIndex = c.m_nMultisampleIndex;
        EXPECT_EQ(surface.Size(), c.m_nSize) << c.m_nFormat;
    }
}

TEST_F(TexturesTest, StandAloneSurfacesCountAndFreeThemselves)
{
    RenderTargetSurface* const pDepth = CreateRenderSurface(m_pDevice, 64, 32, 79, 0, 0);
    ASSERT_NE(pDepth, nullptr);
    EXPECT_EQ(pDepth->m_nOwnedByTexture, 0u);
    EXPECT_EQ(pDepth->m_targetView->Kind(), ViewKind::DepthStencil);
    EXPECT_EQ(ViewFormat(pDepth->m_targetView), Format::D32_Float);
    EXPECT_EQ(pDepth->m_texture->Desc().bindFlags, std::uint32_t{host::gpu::kBindDepthStencil});
    EXPECT_EQ(Delta(kMemoryDynamicTextures), 64 * 32 * 4);
    std::int32_t(*pViewport)[4] = GetSurfaceViewport(pDepth);
    EXPECT_EQ(pViewport[0][2], 64);
    EXPECT_EQ(pViewport[0][3], 32);
    EXPECT_EQ(pViewport[1][2], 0);
    pDepth->Release();
    EXPECT_EQ(Delta(kMemoryDynamicTextures), 0);
    // A format without a resource format makes nothing.
    EXPECT_EQ(CreateRenderSurface(m_pDevice, 8, 8, 31, 0, 0), nullptr);
}

TEST_F(TexturesTest, SurfacesMatchOnSizeSlicesAndSamples)
{
    RenderTargetSurface a(m_pDevice), b(m_pDevice), depth(m_pDevice);
    for (RenderTargetSurface* p : {&a, &b, &depth}) {
        p->m_nWidth = 64;
        p->m_nHeight = 32;
    }
    RenderTargetSurface* colours[2] = {&a, &b};
    EXPECT_TRUE(SurfacesMatch(colours, 2, &depth));
    EXPECT_TRUE(SurfacesMatch(colours, 0, &depth));
    EXPECT_TRUE(SurfacesMatch(colours, -3, nullptr));
    b.m_nHeight = 16;
    EXPECT_FALSE(SurfacesMatch(colours, 2, nullptr));
    EXPECT_TRUE(SurfacesMatch(colours, 1, &depth));
    depth.m_nMultisampleIndex = 2;
    EXPECT_FALSE(SurfacesMatch(colours, 1, &depth));
    depth.m_nMultisampleIndex = 0;
    depth.m_nSliceCount = 2;
    EXPECT_FALSE(SurfacesMatch(colours, 1, &depth));
}

TEST_F(TexturesTest, FormatQueriesFollowKindSamplesAndFormats)
{
    struct Case {
        std::uint32_t m_nKind, m_nFormat, m_nMultisampleIndex, m_nViewSet;
        bool m_bTexture, m_bRender;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true, true},      {0, 0, 2, 1, true, true},    {3, 1, 0, 0, true, true},
        {1, 0, 1, 0, true, false},     {4, 0, 0, 0, true, true},    {2, 4, 0, 0, true, true},
        {2, 4, 2, 0, true, false},     {5, 0, 0, 0, false, false},  {0, 31, 0, 0, false, false},
        {0, 2, 0, 1, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTextureFormatSupported(m_pDevice, c.m_nKind, c.m_nFormat), c.m_bTexture)
            << c.m_nKind << " " << c.m_nFormat;
        EXPECT_EQ(IsRenderFormatSupported(m_pDevice, c.m_nKind, c.m_nFormat, c.m_nMultisampleIndex, c.m_nViewSet),
                  c.m_bRender)
            << c.m_nKind << " " << c.m_nFormat << " " << c.m_nMultisampleIndex;
    }
}

TEST_F(TexturesTest, OutOfRangeCountsMakeNothing)
{
    const std::uint32_t nCreations = LastFaultingDevice()->CreationCount();
    EXPECT_EQ(CreateTexture(m_pDevice, 8, 8, 0, 0, 0), nullptr);
    EXPECT_EQ(CreateTexture(m_pDevice, 8, 8, 32, 0, 0), nullptr);
    EXPECT_EQ(CreateTextureArray(m_pDevice, 8, 8, 2049, 1, 0, 0), nullptr);
    EXPECT_EQ(CreateCubeTextureArray(m_pDevice, 8, 0x2AAAAAABu, 1, 0, 0), nullptr) << "six faces a cube overflow";
    EXPECT_EQ(CreateCubeRenderTargetArray(m_pDevice, 8, 342, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(CreateRenderTargetArray(m_pDevice, 8, 8, 4096, 1, 0, 0, 0, true), nullptr);
    EXPECT_EQ(LastFaultingDevice()->CreationCount(), nCreations);
    EXPECT_TRUE(m_sink.m_codes.empty());
}

// Each GPU creation of a creator fails in turn: the creator gives null,
// reports the result, and leaves no object and no memory behind.
TEST_F(TexturesTest, FailureAtEveryStepReleasesWhatWasMade)
{
    struct Case {
        const char* m_pszName;
        std::function<bool(CGraphicsDevice*)> m_create;
    };
    const auto made = [](CGpuObjectBase* p) {
        if (p) p->Release();
        return p != nullptr;
    };
    const Case cases[] = {
        {"unordered target array per slice",
         [&](CGraphicsDevice* p) { return made(CreateUnorderedAccessRenderTargetArray(p, 8, 8, 2, 2, 2, 0, 0, true)); }},
        {"depth target", [&](CGraphicsDevice* p) { return made(CreateRenderTarget(p, 8, 8, 2, 5, 0, 0)); }},
        {"cube target", [&](CGraphicsDevice* p) { return made(CreateCubeRenderTarget(p, 8, 2, 0, 0, 1)); }},
        {"unordered texture", [&](CGraphicsDevice* p) { return made(CreateUnorderedAccessTexture(p, 8, 8, 3, 2, 0)); }},
        {"unordered volume", [&](CGraphicsDevice* p) { return made(CreateUnorderedAccessTexture3D(p, 8, 8, 8, 3, 2, 0)); }},
        {"cube texture", [&](CGraphicsDevice* p) { return made(CreateCubeTextureArray(p, 8, 2, 2, 0, 0)); }},
        {"render surface", [&](CGraphicsDevice* p) { return made(CreateRenderSurface(p, 8, 8, 5, 0, 0)); }},
    };
    CFaultingGpuDevice* const pGpu = LastFaultingDevice();
    for (const Case& c : cases) {
        const std::uint32_t nStart = pGpu->CreationCount();
        ASSERT_TRUE(c.m_create(m_pDevice)) << c.m_pszName;
        const std::uint32_t nSteps = pGpu->CreationCount() - nStart;
        const std::uint64_t nLive = pGpu->LiveObjectCount();
        for (std::uint32_t n = 1; n <= nSteps; ++n) {
            m_sink.m_codes.clear();
            pGpu->FailCreation(n);
            EXPECT_FALSE(c.m_create(m_pDevice)) << c.m_pszName << " step " << n;
            pGpu->FailCreation(0);
            EXPECT_EQ(m_sink.m_codes.size(), 1u) << c.m_pszName << " step " << n;
            EXPECT_EQ(pGpu->LiveObjectCount(), nLive) << c.m_pszName << " step " << n;
            EXPECT_EQ(Delta(kMemoryDynamicTextures), 0) << c.m_pszName << " step " << n;
            EXPECT_EQ(Delta(kMemoryStaticTextures), 0) << c.m_pszName << " step " << n;
        }
    }
}

} // namespace
} // namespace gfxtest
