#pragma once
// pending: GPU buffer, texture and render-target creation. The real
// creators fill in every creation option (stream output, unordered access,
// typeless views through the format hook, per-slice and per-face surfaces,
// duplicates);
// until they exist these make the objects the device and its tests need with
// the plain options, counting them on the device's memory counters as the
// real creators do.

#include "engine/gfx/device/GpuResources.h"

#include <cstdint>

namespace vexa {

class CGraphicsDevice;

// One render-target or depth-stencil view of a texture mip or of a
// swap-chain buffer, with its own viewport and scissor tables.
class RenderTargetSurface final : public CGpuObjectBase {
public:
    explicit RenderTargetSurface(CGraphicsDevice* pDevice) : CGpuObjectBase(pDevice) {}

    host::gpu::GpuRef<host::gpu::CGpuTexture> m_texture;
    host::gpu::GpuRef<host::gpu::CGpuView> m_targetView;
    host::gpu::GpuRef<host::gpu::CGpuView> m_shaderView;
    std::uint8_t m_nViewSet = 0;
    std::uint16_t m_nOwnedByTexture = 0; // 1: part of a texture's surface array
    std::int32_t m_nIndex = 0;
    std::uint32_t m_nFormat = 0;
    std::uint32_t m_nMultisampleIndex = 0;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
    std::int32_t m_anScissors[16][4] = {};
    std::int32_t m_anViewports[16][4] = {};

    // Bytes the surface's own texture takes (swap-chain and depth surfaces).
    std::uint64_t Size() const;

    // Surfaces in a texture's array count their references, but the texture
    // frees them: a last release there puts the count back to 1.
    void RestoreOwnedCount() { SetInitialRefCount(1); }

private:
    void HandBack() override;
};

// Each returns the object with one reference, or null (the GPU failure
// reported to the error sink).
VertexBufferObject* CreateVertexBufferObject(CGraphicsDevice* pDevice, std::uint32_t nBytes, bool bDynamic,
                                             const void* pData);
IndexBufferObject* CreateIndexBufferObject(CGraphicsDevice* pDevice, std::uint32_t nBytes,
                                           std::uint32_t nIndexType, bool bDynamic, const void* pData);
ConstantBufferObject* CreateConstantBufferObject(CGraphicsDevice* pDevice, std::uint32_t nBytes);
// A 2D texture (nArraySize 0: plain), sampled, both view sets when the
// device makes them up front; bDynamic: CPU-writable with one mip.
TextureObject* CreateTextureObject(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                   std::uint32_t nFormat, std::uint32_t nMips, std::uint32_t nArraySize,
                                   bool bDynamic);
CubeTextureObject* CreateCubeTextureObject(CGraphicsDevice* pDevice, std::uint32_t nEdge, std::uint32_t nFormat,
                                           std::uint32_t nMips, std::uint32_t nCubeCount);
VolumeTextureObject* CreateVolumeTextureObject(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                               std::uint32_t nHeight, std::uint32_t nDepth,
                                               std::uint32_t nFormat, std::uint32_t nMips);
TextureDescriptionArray* CreateTextureDescriptionArray(CGraphicsDevice* pDevice, std::int32_t nCount,
                                                       std::size_t nExtraBytes);
TextureSlotTable* CreateTextureSlotTable(CGraphicsDevice* pDevice, TextureDescriptionArray* pArray,
                                         std::int32_t nSlots);
// A render target of one mip: a texture with one surface (a depth-stencil
// view for depth formats), counted as a dynamic texture.
TextureObject* CreateRenderTarget(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                  std::uint32_t nFormat, std::uint32_t nMultisampleIndex, std::uint32_t nViewSet);
// A stand-alone depth surface, and the surface of a swap-chain buffer.
RenderTargetSurface* CreateDepthSurface(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                        std::uint32_t nFormat, std::uint32_t nMultisampleIndex);
RenderTargetSurface* WrapSwapChainBuffer(CGraphicsDevice* pDevice, host::gpu::CGpuTexture* pBuffer,
                                         std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nFormat,
                                         std::uint32_t nMultisampleIndex, std::uint32_t nSrgb);

} // namespace vexa
