#pragma once
// Render targets: 2D targets and target arrays (with per-mip surfaces and,
// on request, per-slice surfaces), cube render targets (one surface per face
// and mip, plus one over all six faces per mip), stand-alone surfaces for
// swap-chain buffers and plain depth buffers, and the surface tests the
// render-target set stack uses.
//
// A surface is one render-target or depth-stencil view of one mip, slice
// range or cube face, with its own viewport and scissor tables. Surfaces in
// a texture's surface array belong to the texture (owned mark 1): their last
// release only puts their count back to 1, and the texture destroys them
// with itself. Stand-alone surfaces count their own size on the
// dynamic-texture counter and are freed on their own.
//
// Depth formats get depth-stencil views where other formats get
// render-target views. A depth render target of kind 0 or 3 whose option
// hook answers 1 (the default does) also gets a single-sampled copy texture
// that carries the shader views; codes 5, 19, 108 and 109 get stencil views
// of every mip. Multisampled targets only have a target view for mip 0.
//
// Every creator returns its object with one reference, or null after
// reporting the failing GPU result to the device's error sink and releasing
// what it made. Creation takes no lock.

#include "engine/gfx/device/GpuResources.h"

#include <cstdint>

namespace vexa {

class CGraphicsDevice;

class RenderTargetSurface final : public CGpuObjectBase {
public:
    explicit RenderTargetSurface(CGraphicsDevice* pDevice) : CGpuObjectBase(pDevice) {}
    ~RenderTargetSurface() override;

    host::gpu::GpuRef<host::gpu::CGpuTexture> m_texture;
    host::gpu::GpuRef<host::gpu::CGpuTexture> m_copyTexture; // shader-readable copy of a depth target
    host::gpu::GpuRef<host::gpu::CGpuView> m_targetView;     // render-target or depth-stencil view
    host::gpu::GpuRef<host::gpu::CGpuView> m_extraView;      // carried over by duplication
    host::gpu::GpuRef<host::gpu::CGpuView> m_stencilView;    // the stencil plane, for shaders
    // Single-mip, non-array colour targets only: a shader view of the target.
    host::gpu::GpuRef<host::gpu::CGpuView> m_shaderView;
    std::uint8_t m_nViewSet = 0;       // 0 linear, 1 sRGB
    std::uint8_t m_nSecondByte = 0;
    std::uint16_t m_nOwnedByTexture = 0; // 1: part of a texture's surface array
    std::int32_t m_nIndex = 0;         // mip level, or position in the texture's surface array
    std::uint32_t m_nFormat = 0;
    std::uint32_t m_nMultisampleIndex = 0;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
    std::uint32_t m_nFirstSlice = 0;
    std::uint32_t m_nSliceCount = 1;
    std::int32_t m_nViewSetWord = 0;   // the view set again, as a word
    std::int32_t m_anScissors[16][4] = {};
    std::int32_t m_anViewports[16][4] = {};

    // Bits per pixel x (slices << multisample index) x height x width / 8.
    std::uint64_t Size() const;

    // Surfaces in a texture's array count their references, but the texture
    // frees them: a last release there puts the count back to 1.
    void RestoreOwnedCount() { SetInitialRefCount(1); }

private:
    void HandBack() override;
};

// ---- Resources -----------------------------------------------------------------
// A cube render-target resource: shader-readable plus depth-stencil or
// render-target binding, max(cube count, 1) x 6 slices.
host::gpu::GpuRef<host::gpu::CGpuTexture> CreateCubeRenderTargetResource(CGraphicsDevice* pDevice, std::uint32_t nEdge,
                                                                         std::uint32_t nCubeCount, std::uint32_t nMips,
                                                                         std::uint32_t nFormat,
                                                                         std::uint32_t nMultisampleIndex);
// A render-target resource of a resource format (nArraySize 0: one slice).
host::gpu::GpuRef<host::gpu::CGpuTexture> CreateRenderTargetResource(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                                                     std::uint32_t nHeight, std::uint32_t nMips,
                                                                     host::gpu::Format eResource, std::uint32_t nFormat,
                                                                     std::uint32_t nMultisampleIndex,
                                                                     bool bUnorderedAccess, std::uint32_t nArraySize);
// One mip, one slice, bound as a target only.
host::gpu::GpuRef<host::gpu::CGpuTexture> CreateSurfaceResource(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                                                std::uint32_t nHeight, std::uint32_t nFormat,
                                                                std::uint32_t nMultisampleIndex);

// ---- Render targets ------------------------------------------------------------
TextureObject* CreateRenderTarget(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                  std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                  std::uint32_t nViewSet);
TextureObject* CreateRenderTargetArray(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                       std::uint32_t nArraySize, std::uint32_t nMips, std::uint32_t nFormat,
                                       std::uint32_t nMultisampleIndex, std::uint32_t nViewSet, bool bPerSlice);
TextureObject* CreateUnorderedAccessRenderTarget(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                                 std::uint32_t nHeight, std::uint32_t nMips, std::uint32_t nFormat,
                                                 std::uint32_t nMultisampleIndex, std::uint32_t nViewSet);
TextureObject* CreateUnorderedAccessRenderTargetArray(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                                      std::uint32_t nHeight, std::uint32_t nArraySize,
                                                      std::uint32_t nMips, std::uint32_t nFormat,
                                                      std::uint32_t nMultisampleIndex, std::uint32_t nViewSet,
                                                      bool bPerSlice);
// Surfaces: for each cube, face 0-5 and mip one face surface (index = its
// position), then for each cube and mip one surface over all six faces
// (index cube x mips x 6 + mip).
CubeTextureObject* CreateCubeRenderTarget(CGraphicsDevice* pDevice, std::uint32_t nEdge, std::uint32_t nMips,
                                          std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                          std::uint32_t nViewSet);
CubeTextureObject* CreateCubeRenderTargetArray(CGraphicsDevice* pDevice, std::uint32_t nEdge,
                                               std::uint32_t nCubeCount, std::uint32_t nMips, std::uint32_t nFormat,
                                               std::uint32_t nMultisampleIndex, std::uint32_t nViewSet);

// ---- Stand-alone surfaces --------------------------------------------------------
// Index 0, first slice 0, one slice; takes a reference on the texture and
// the view; counts its size on the dynamic-texture counter.
RenderTargetSurface* CreateSurfaceForView(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                          std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                          std::uint32_t nViewSet, host::gpu::CGpuTexture* pTexture,
                                          host::gpu::CGpuView* pTargetView);
// Makes the mip-0 target view of the view set's target format (swap-chain
// buffers).
RenderTargetSurface* CreateSurfaceForTexture(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                             std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                             std::uint32_t nViewSet, host::gpu::CGpuTexture* pTexture);
// A surface over a texture of its own (plain depth buffers).
RenderTargetSurface* CreateRenderSurface(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                         std::uint32_t nFormat, std::uint32_t nMultisampleIndex,
                                         std::uint32_t nViewSet);

// The surface's viewport table (16 rectangles x, y, width, height; entry 0
// covers the whole surface).
std::int32_t (*GetSurfaceViewport(RenderTargetSurface* pSurface))[4];
// True when every further colour surface and the depth surface (when given)
// have the first colour surface's width, height, slice count and multisample
// index; a count below 1 matches.
bool SurfacesMatch(RenderTargetSurface* const* ppColour, std::int32_t nCount, const RenderTargetSurface* pDepth);

} // namespace vexa
