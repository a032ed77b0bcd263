#pragma once
// Texture creation: the GPU resources and views behind the engine's texture
// objects (2D textures and arrays, unordered-access textures, cube textures
// and cube arrays, volume textures), duplicates that share the GPU objects,
// and the format capability queries.
//
// Formats come from the device's DescribeFormatHook (resource, shader view,
// shader view sRGB, target view, target view sRGB, unordered-access format);
// every 2D resource is made through the device's CreateTexture2DHook. A code
// whose format for a step is none gives null at that step without a GPU
// call. The sRGB shader view is made only when the device makes both view
// sets up front, or when the caller asks for view set 1.
//
// Every creator returns its object with one reference, or null after
// reporting the failing GPU result to the device's error sink and releasing
// what it made. Plain textures count on the static-texture counter, dynamic
// and unordered-access ones on the dynamic-texture counter; duplicates are
// not counted. Creation takes no lock and may run on any thread.

#include "engine/gfx/device/GpuResources.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace vexa {

class CGraphicsDevice;

// Constructs a device object in a block of the device allocator (tag 5)
// and gives it its first reference; null when allocation fails.
void* AllocateDeviceBlock(CGraphicsDevice* pDevice, std::size_t nBytes);
template <class T, class... TArgs>
T* NewDeviceObject(CGraphicsDevice* pDevice, TArgs&&... args)
{
    void* const pBlock = AllocateDeviceBlock(pDevice, sizeof(T));
    if (!pBlock) return nullptr;
    T* const pObject = new (pBlock) T(pDevice, std::forward<TArgs>(args)...);
    pObject->AddRef();
    return pObject;
}
// An array of n default-constructed elements from the device allocator
// (null for n 0 or when allocation fails), and its return.
template <class T>
T* NewDeviceArray(CGraphicsDevice* pDevice, std::uint32_t nCount)
{
    if (nCount == 0) return nullptr;
    void* const pBlock = AllocateDeviceBlock(pDevice, sizeof(T) * nCount);
    if (!pBlock) return nullptr;
    T* const p = static_cast<T*>(pBlock);
    for (std::uint32_t i = 0; i < nCount; ++i) new (p + i) T();
    return p;
}

// The six formats of a code through the device's hook: resource, shader
// view, shader view sRGB, target view, target view sRGB, unordered access.
struct TextureFormatSet {
    host::gpu::Format m_eResource = host::gpu::Format::Unknown;
    host::gpu::Format m_eShaderView[2] = {host::gpu::Format::Unknown, host::gpu::Format::Unknown};
    host::gpu::Format m_eTargetView[2] = {host::gpu::Format::Unknown, host::gpu::Format::Unknown};
    host::gpu::Format m_eUnordered = host::gpu::Format::Unknown;
};
TextureFormatSet DescribeTextureFormat(CGraphicsDevice* pDevice, std::uint32_t nFormat);

// The stencil-plane read format of a code (none for codes without stencil).
host::gpu::Format GetStencilViewFormat(std::uint32_t nFormat);

// ---- Resources -----------------------------------------------------------------
// Null without a GPU call when the resource format is none or the
// multisample index is above 2. pInitialData: one entry per subresource.
host::gpu::GpuRef<host::gpu::CGpuTexture> CreateTexture2DResource(
    CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nMips,
    host::gpu::Format eResource, std::uint32_t nFormat, std::uint32_t nMultisampleIndex, std::uint32_t nBindFlags,
    host::gpu::Usage eUsage, std::uint32_t nCpuAccess, const host::gpu::SubresourceData* pInitialData,
    std::uint32_t nArraySize, std::uint32_t nMiscFlags);
host::gpu::GpuRef<host::gpu::CGpuTexture> CreateTexture2DForFormat(
    CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nMips, std::uint32_t nFormat,
    std::uint32_t nMultisampleIndex, std::uint32_t nBindFlags, host::gpu::Usage eUsage, std::uint32_t nCpuAccess,
    const host::gpu::SubresourceData* pInitialData, std::uint32_t nArraySize, std::uint32_t nMiscFlags);
host::gpu::GpuRef<host::gpu::CGpuTexture> CreateVolumeResource(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                                               std::uint32_t nHeight, std::uint32_t nDepth,
                                                               std::uint32_t nMips, std::uint32_t nFormat,
                                                               const host::gpu::SubresourceData* pInitialData,
                                                               bool bUnorderedAccess, host::gpu::Usage eUsage);

// ---- Views -------------------------------------------------------------------------
// TEXTURE2D (TEXTURE2DMS when multisampled); with bArray TEXTURE2DARRAY over
// every slice (TEXTURE2DMSARRAY).
host::gpu::GpuRef<host::gpu::CGpuView> Create2DShaderView(CGraphicsDevice* pDevice, host::gpu::CGpuTexture* pTexture,
                                                          host::gpu::Format eView, std::uint32_t nMostDetailedMip,
                                                          std::uint32_t nMips, bool bArray);
host::gpu::GpuRef<host::gpu::CGpuView> Create2DShaderViewForFormat(CGraphicsDevice* pDevice,
                                                                   host::gpu::CGpuTexture* pTexture,
                                                                   std::uint32_t nFormat, std::uint32_t nViewSet,
                                                                   std::uint32_t nMips, bool bArray);
// TEXTURECUBE, or TEXTURECUBEARRAY over every cube with bArray.
host::gpu::GpuRef<host::gpu::CGpuView> CreateCubeShaderView(CGraphicsDevice* pDevice, host::gpu::CGpuTexture* pTexture,
                                                            std::uint32_t nFormat, std::uint32_t nViewSet,
                                                            std::uint32_t nMips, bool bArray);
host::gpu::GpuRef<host::gpu::CGpuView> CreateVolumeShaderView(CGraphicsDevice* pDevice,
                                                              host::gpu::CGpuTexture* pTexture, std::uint32_t nFormat,
                                                              std::uint32_t nViewSet, std::uint32_t nMips);
// The same view over mips first..last; null for views of other dimensions.
host::gpu::GpuRef<host::gpu::CGpuView> CreateMipRangeView(CGraphicsDevice* pDevice, const host::gpu::CGpuView* pView,
                                                          std::uint32_t nFirstMip, std::uint32_t nLastMip);
// A render-target or depth-stencil view (by the code) of one mip over a
// slice range; null for mips above 0 of a multisampled texture.
host::gpu::GpuRef<host::gpu::CGpuView> Create2DTargetView(CGraphicsDevice* pDevice, host::gpu::CGpuTexture* pTexture,
                                                          host::gpu::Format eView, std::uint32_t nFormat,
                                                          std::uint32_t nMip, std::uint32_t nFirstSlice,
                                                          std::uint32_t nSliceCount);
// Face 0-5: slice cube x 6 + face; face 6: all six faces of the cube.
host::gpu::GpuRef<host::gpu::CGpuView> CreateCubeFaceTargetView(CGraphicsDevice* pDevice,
                                                                host::gpu::CGpuTexture* pTexture,
                                                                std::uint32_t nFormat, std::uint32_t nViewSet,
                                                                std::uint32_t nCube, std::uint32_t nFace,
                                                                std::uint32_t nMip);
// TEXTURE2D, or TEXTURE2DARRAY over nArraySize slices when not 0.
host::gpu::GpuRef<host::gpu::CGpuView> Create2DUnorderedView(CGraphicsDevice* pDevice, host::gpu::CGpuTexture* pTexture,
                                                             host::gpu::Format eView, std::uint32_t nMip,
                                                             std::uint32_t nArraySize);
host::gpu::GpuRef<host::gpu::CGpuView> CreateVolumeUnorderedView(CGraphicsDevice* pDevice,
                                                                 host::gpu::CGpuTexture* pTexture,
                                                                 std::uint32_t nFormat, std::uint32_t nMip,
                                                                 std::uint32_t nDepth);

// ---- Textures ----------------------------------------------------------------------
// nDynamic 1: CPU-writable (usage DYNAMIC).
TextureObject* CreateTexture(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                             std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nDynamic);
TextureObject* CreateTextureArray(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                  std::uint32_t nArraySize, std::uint32_t nMips, std::uint32_t nFormat,
                                  std::uint32_t nDynamic);
// With an unordered-access view of every mip.
TextureObject* CreateUnorderedAccessTexture(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                            std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nDynamic);
CubeTextureObject* CreateCubeTexture(CGraphicsDevice* pDevice, std::uint32_t nEdge, std::uint32_t nMips,
                                     std::uint32_t nFormat, std::uint32_t nDynamic);
CubeTextureObject* CreateCubeTextureArray(CGraphicsDevice* pDevice, std::uint32_t nEdge, std::uint32_t nCubeCount,
                                          std::uint32_t nMips, std::uint32_t nFormat, std::uint32_t nDynamic);
VolumeTextureObject* CreateTexture3D(CGraphicsDevice* pDevice, std::uint32_t nWidth, std::uint32_t nHeight,
                                     std::uint32_t nDepth, std::uint32_t nMips, std::uint32_t nFormat,
                                     std::uint32_t nDynamic);
VolumeTextureObject* CreateUnorderedAccessTexture3D(CGraphicsDevice* pDevice, std::uint32_t nWidth,
                                                    std::uint32_t nHeight, std::uint32_t nDepth, std::uint32_t nMips,
                                                    std::uint32_t nFormat, std::uint32_t nDynamic);

// ---- Duplicates ----------------------------------------------------------------------
// A new object sharing the GPU objects (one more reference on each), with
// its own copies of the surfaces; uncounted.
TextureObject* DuplicateTextureObject(TextureObject* pTexture);
CubeTextureObject* DuplicateCubeTextureObject(CubeTextureObject* pTexture);
// A new table of the same slots over the same description array.
TextureSlotTable* DuplicateTextureSlotTable(TextureSlotTable* pTable);

// ---- Queries -------------------------------------------------------------------------
// Kinds 0 and 3 need 2D support, 1 and 4 cube support, 2 volume support of
// the code's linear shader view format.
bool IsTextureFormatSupported(CGraphicsDevice* pDevice, std::uint32_t nKind, std::uint32_t nFormat);
// Kinds 1, 2 and 4 take multisample index 0 only; the target view format of
// the set must exist and have a quality level at the sample count.
bool IsRenderFormatSupported(CGraphicsDevice* pDevice, std::uint32_t nKind, std::uint32_t nFormat,
                             std::uint32_t nMultisampleIndex, std::uint32_t nViewSet);

} // namespace vexa
