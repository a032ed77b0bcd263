#pragma once
// How each format of the layer becomes a Vulkan format: the format of an
// image or buffer view, the swizzle a shader view needs to read it as the
// format promises, and the aspect a view of a depth image reads.
//   A8_UNORM      -> R8_UNORM, shader views swizzled (0, 0, 0, R); never a target
//   B8G8R8X8      -> B8G8R8A8, shader views read alpha as 1
//   B5G6R5        -> R5G6B5_UNORM_PACK16
//   B5G5R5A1      -> A1R5G5B5_UNORM_PACK16
//   R10G10B10A2   -> A2B10G10R10_UNORM_PACK32
//   R24_UNORM_X8, R32_FLOAT_X8X24 -> the depth aspect of the depth image
//   X24_G8, X32_G8X24 -> the stencil aspect, read in .g (swizzle G <- R)
//   typeless      -> a mutable-format image of a representative member, with
//                    the family's view formats listed
#include "host/gpu/GpuTypes.h"

#include <vulkan/vulkan.h>

#include <vector>

namespace host::gpu {

struct VulkanViewFormat {
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkComponentMapping swizzle = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                                  VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY};
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
};

// The Vulkan format of a view of this format (shader-view swizzle and aspect
// included); VK_FORMAT_UNDEFINED for a format without one.
VulkanViewFormat VulkanFormatOf(Format format);

// The format an image of this texture is made in: depth families bound as
// depth (and the depth-stencil families always) become depth images.
Format ImageFormatOf(Format resourceFormat, std::uint32_t bindFlags);
// The Vulkan formats every view of a typeless family may use (the mutable
// image's format list); empty when the format is not typeless.
std::vector<VkFormat> FamilyViewFormats(Format resourceFormat, std::uint32_t bindFlags);
// The aspects of an image of a Vulkan format.
VkImageAspectFlags AspectsOf(VkFormat format);

}  // namespace host::gpu
