#pragma once
// The rules both back-ends check before they act, in one place: what a
// description, a view, a map, a copy, an update and a resolve may ask for.
// Each check returns Result::Ok or Result::InvalidArg, and fills in what the
// call means once its defaults are applied (a whole-resource view, a
// whole-subresource box).
#include "host/gpu/GpuDevice.h"

namespace host::gpu {

Usage ResourceUsage(const CGpuResource* resource);
std::uint32_t ResourceBindFlags(const CGpuResource* resource);
std::uint32_t ResourceCpuAccess(const CGpuResource* resource);
std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth);

Result CheckBufferDesc(const BufferDesc& desc, const SubresourceData* initialData);
// Also turns mipLevels 0 into the full chain. sampleCountSupported answers
// for the back-end whether a sample count (1, 2, 4, ...) can be made.
Result CheckTextureDesc(TextureDesc* desc, const SubresourceData* initialData,
                        bool (*sampleCountSupported)(void* context, Format format, std::uint32_t samples),
                        void* context);
// Fills *out with the view a create call makes (the default view when desc is
// null) after checking it against the resource.
Result ResolveViewDesc(ViewKind kind, CGpuResource* resource, const ViewDesc* desc, ViewDesc* out);
// First and count of the mips and array slices (or 3D depth slices) a view covers.
struct ViewRange {
    std::uint32_t firstMip = 0;
    std::uint32_t mipCount = 1;
    std::uint32_t firstSlice = 0;
    std::uint32_t sliceCount = 1;
};
ViewRange TextureViewRange(const CGpuTexture* texture, const ViewDesc& view);

Result CheckMap(CGpuResource* resource, std::uint32_t subresource, MapType type);
Result CheckCopyResource(CGpuResource* destination, CGpuResource* source);
// Fills *region with the source box the copy reads (the whole subresource
// when box is null).
Result CheckCopyRegion(CGpuResource* destination, std::uint32_t destinationSubresource, std::uint32_t x,
                       std::uint32_t y, std::uint32_t z, CGpuResource* source, std::uint32_t sourceSubresource,
                       const Box* box, Box* region);
Result CheckUpdate(CGpuResource* destination, std::uint32_t subresource, const Box* box, const void* data,
                   Box* region);
Result CheckResolve(CGpuResource* destination, std::uint32_t destinationSubresource, CGpuResource* source,
                    std::uint32_t sourceSubresource, Format format);
Result CheckClearView(CGpuView* view, ViewKind expected);
// The formats a swap chain's buffers may have.
bool IsSwapChainFormat(Format format);

// Size of a subresource's box in the layer's packed layout (blocks for
// compressed formats).
struct SubresourceLayout {
    std::uint32_t width = 0, height = 0, depth = 0;  // texels of the mip
    std::uint32_t rowPitch = 0;                      // bytes per row of texels (of blocks)
    std::uint32_t rowCount = 0;                      // rows (of blocks)
    std::uint64_t depthPitch = 0;                    // bytes per depth slice
    std::uint64_t size = 0;                          // bytes of the whole subresource
};
SubresourceLayout LayoutOf(const CGpuTexture* texture, std::uint32_t subresource);

}  // namespace host::gpu
