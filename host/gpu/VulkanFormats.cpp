// The Vulkan side of the format table.
#include "host/gpu/VulkanFormats.h"

#include "host/gpu/GpuFormats.h"

#include <algorithm>

namespace host::gpu {
namespace {

constexpr VkComponentSwizzle kId = VK_COMPONENT_SWIZZLE_IDENTITY;

// The representative member of a typeless family: the format its image is
// made in.
Format Representative(Format typeless)
{
    switch (typeless) {
    case Format::R32G32B32A32_Typeless: return Format::R32G32B32A32_Uint;
    case Format::R32G32B32_Typeless: return Format::R32G32B32_Uint;
    case Format::R16G16B16A16_Typeless: return Format::R16G16B16A16_Uint;
    case Format::R32G32_Typeless: return Format::R32G32_Uint;
    case Format::R32G8X24_Typeless: return Format::D32_Float_S8X24_Uint;
    case Format::R10G10B10A2_Typeless: return Format::R10G10B10A2_Uint;
    case Format::R8G8B8A8_Typeless: return Format::R8G8B8A8_Unorm;
    case Format::R16G16_Typeless: return Format::R16G16_Uint;
    case Format::R32_Typeless: return Format::R32_Uint;
    case Format::R24G8_Typeless: return Format::D24_Unorm_S8_Uint;
    case Format::R8G8_Typeless: return Format::R8G8_Unorm;
    case Format::R16_Typeless: return Format::R16_Uint;
    case Format::R8_Typeless: return Format::R8_Unorm;
    case Format::BC1_Typeless: return Format::BC1_Unorm;
    case Format::BC2_Typeless: return Format::BC2_Unorm;
    case Format::BC3_Typeless: return Format::BC3_Unorm;
    case Format::BC4_Typeless: return Format::BC4_Unorm;
    case Format::BC5_Typeless: return Format::BC5_Unorm;
    case Format::B8G8R8A8_Typeless: return Format::B8G8R8A8_Unorm;
    case Format::B8G8R8X8_Typeless: return Format::B8G8R8X8_Unorm;
    case Format::BC6H_Typeless: return Format::BC6H_UF16;
    case Format::BC7_Typeless: return Format::BC7_Unorm;
    default: return typeless;
    }
}

VkFormat Plain(Format format)
{
    switch (format) {
    case Format::R32G32B32A32_Float: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case Format::R32G32B32A32_Uint: return VK_FORMAT_R32G32B32A32_UINT;
    case Format::R32G32B32A32_Sint: return VK_FORMAT_R32G32B32A32_SINT;
    case Format::R32G32B32_Float: return VK_FORMAT_R32G32B32_SFLOAT;
    case Format::R32G32B32_Uint: return VK_FORMAT_R32G32B32_UINT;
    case Format::R32G32B32_Sint: return VK_FORMAT_R32G32B32_SINT;
    case Format::R16G16B16A16_Float: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case Format::R16G16B16A16_Unorm: return VK_FORMAT_R16G16B16A16_UNORM;
    case Format::R16G16B16A16_Uint: return VK_FORMAT_R16G16B16A16_UINT;
    case Format::R16G16B16A16_Snorm: return VK_FORMAT_R16G16B16A16_SNORM;
    case Format::R16G16B16A16_Sint: return VK_FORMAT_R16G16B16A16_SINT;
    case Format::R32G32_Float: return VK_FORMAT_R32G32_SFLOAT;
    case Format::R32G32_Uint: return VK_FORMAT_R32G32_UINT;
    case Format::R32G32_Sint: return VK_FORMAT_R32G32_SINT;
    case Format::D32_Float_S8X24_Uint: return VK_FORMAT_D32_SFLOAT_S8_UINT;
    case Format::R10G10B10A2_Unorm: return VK_FORMAT_A2B10G10R10_UNORM_PACK32;
    case Format::R10G10B10A2_Uint: return VK_FORMAT_A2B10G10R10_UINT_PACK32;
    case Format::R11G11B10_Float: return VK_FORMAT_B10G11R11_UFLOAT_PACK32;
    case Format::R8G8B8A8_Unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case Format::R8G8B8A8_Unorm_Srgb: return VK_FORMAT_R8G8B8A8_SRGB;
    case Format::R8G8B8A8_Uint: return VK_FORMAT_R8G8B8A8_UINT;
    case Format::R8G8B8A8_Snorm: return VK_FORMAT_R8G8B8A8_SNORM;
    case Format::R8G8B8A8_Sint: return VK_FORMAT_R8G8B8A8_SINT;
    case Format::R16G16_Float: return VK_FORMAT_R16G16_SFLOAT;
    case Format::R16G16_Unorm: return VK_FORMAT_R16G16_UNORM;
    case Format::R16G16_Uint: return VK_FORMAT_R16G16_UINT;
    case Format::R16G16_Snorm: return VK_FORMAT_R16G16_SNORM;
    case Format::R16G16_Sint: return VK_FORMAT_R16G16_SINT;
    case Format::D32_Float: return VK_FORMAT_D32_SFLOAT;
    case Format::R32_Float: return VK_FORMAT_R32_SFLOAT;
    case Format::R32_Uint: return VK_FORMAT_R32_UINT;
    case Format::R32_Sint: return VK_FORMAT_R32_SINT;
    case Format::D24_Unorm_S8_Uint: return VK_FORMAT_D24_UNORM_S8_UINT;
    case Format::R8G8_Unorm: return VK_FORMAT_R8G8_UNORM;
    case Format::R8G8_Uint: return VK_FORMAT_R8G8_UINT;
    case Format::R8G8_Snorm: return VK_FORMAT_R8G8_SNORM;
    case Format::R8G8_Sint: return VK_FORMAT_R8G8_SINT;
    case Format::R16_Float: return VK_FORMAT_R16_SFLOAT;
    case Format::D16_Unorm: return VK_FORMAT_D16_UNORM;
    case Format::R16_Unorm: return VK_FORMAT_R16_UNORM;
    case Format::R16_Uint: return VK_FORMAT_R16_UINT;
    case Format::R16_Snorm: return VK_FORMAT_R16_SNORM;
    case Format::R16_Sint: return VK_FORMAT_R16_SINT;
    case Format::R8_Unorm: return VK_FORMAT_R8_UNORM;
    case Format::R8_Uint: return VK_FORMAT_R8_UINT;
    case Format::R8_Snorm: return VK_FORMAT_R8_SNORM;
    case Format::R8_Sint: return VK_FORMAT_R8_SINT;
    case Format::A8_Unorm: return VK_FORMAT_R8_UNORM;
    case Format::BC1_Unorm: return VK_FORMAT_BC1_RGBA_UNORM_BLOCK;
    case Format::BC1_Unorm_Srgb: return VK_FORMAT_BC1_RGBA_SRGB_BLOCK;
    case Format::BC2_Unorm: return VK_FORMAT_BC2_UNORM_BLOCK;
    case Format::BC2_Unorm_Srgb: return VK_FORMAT_BC2_SRGB_BLOCK;
    case Format::BC3_Unorm: return VK_FORMAT_BC3_UNORM_BLOCK;
    case Format::BC3_Unorm_Srgb: return VK_FORMAT_BC3_SRGB_BLOCK;
    case Format::BC4_Unorm: return VK_FORMAT_BC4_UNORM_BLOCK;
    case Format::BC4_Snorm: return VK_FORMAT_BC4_SNORM_BLOCK;
    case Format::BC5_Unorm: return VK_FORMAT_BC5_UNORM_BLOCK;
    case Format::BC5_Snorm: return VK_FORMAT_BC5_SNORM_BLOCK;
    case Format::B5G6R5_Unorm: return VK_FORMAT_R5G6B5_UNORM_PACK16;
    case Format::B5G5R5A1_Unorm: return VK_FORMAT_A1R5G5B5_UNORM_PACK16;
    case Format::B8G8R8A8_Unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case Format::B8G8R8X8_Unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case Format::B8G8R8A8_Unorm_Srgb: return VK_FORMAT_B8G8R8A8_SRGB;
    case Format::B8G8R8X8_Unorm_Srgb: return VK_FORMAT_B8G8R8A8_SRGB;
    case Format::BC6H_UF16: return VK_FORMAT_BC6H_UFLOAT_BLOCK;
    case Format::BC6H_SF16: return VK_FORMAT_BC6H_SFLOAT_BLOCK;
    case Format::BC7_Unorm: return VK_FORMAT_BC7_UNORM_BLOCK;
    case Format::BC7_Unorm_Srgb: return VK_FORMAT_BC7_SRGB_BLOCK;
    default: return VK_FORMAT_UNDEFINED;
    }
}

}  // namespace

VulkanViewFormat VulkanFormatOf(Format format)
{
    VulkanViewFormat v;
    switch (format) {
    case Format::A8_Unorm:
        v.format = VK_FORMAT_R8_UNORM;
        v.swizzle = {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO,
                     VK_COMPONENT_SWIZZLE_R};
        return v;
    case Format::B8G8R8X8_Unorm:
    case Format::B8G8R8X8_Unorm_Srgb:
        v.format = Plain(format);
        v.swizzle = {kId, kId, kId, VK_COMPONENT_SWIZZLE_ONE};
        return v;
    case Format::R24_Unorm_X8_Typeless:
        v.format = VK_FORMAT_D24_UNORM_S8_UINT;
        v.aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
        return v;
    case Format::X24_Typeless_G8_Uint:
        v.format = VK_FORMAT_D24_UNORM_S8_UINT;
        v.aspect = VK_IMAGE_ASPECT_STENCIL_BIT;
        v.swizzle = {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_ZERO,
                     VK_COMPONENT_SWIZZLE_ONE};
        return v;
    case Format::R32_Float_X8X24_Typeless:
        v.format = VK_FORMAT_D32_SFLOAT_S8_UINT;
        v.aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
        return v;
    case Format::X32_Typeless_G8X24_Uint:
        v.format = VK_FORMAT_D32_SFLOAT_S8_UINT;
        v.aspect = VK_IMAGE_ASPECT_STENCIL_BIT;
        v.swizzle = {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_ZERO,
                     VK_COMPONENT_SWIZZLE_ONE};
        return v;
    default:
        break;
    }
    const Format member = IsTypeless(format) ? Representative(format) : format;
    if (member == Format::B8G8R8X8_Unorm) return VulkanFormatOf(member);
    v.format = Plain(member);
    v.aspect = AspectsOf(v.format);
    return v;
}

Format ImageFormatOf(Format resourceFormat, std::uint32_t bindFlags)
{
    if (bindFlags & kBindDepthStencil) {
        if (resourceFormat == Format::R32_Typeless) return Format::D32_Float;
        if (resourceFormat == Format::R16_Typeless) return Format::D16_Unorm;
    }
    return IsTypeless(resourceFormat) ? Representative(resourceFormat) : resourceFormat;
}

std::vector<VkFormat> FamilyViewFormats(Format resourceFormat, std::uint32_t bindFlags)
{
    std::vector<VkFormat> formats;
    if (!IsTypeless(resourceFormat)) return formats;
    const VkFormat image = Plain(ImageFormatOf(resourceFormat, bindFlags));
    if (AspectsOf(image) != VK_IMAGE_ASPECT_COLOR_BIT) return formats;   // depth images take no other format
    std::size_t count = 0;
    const FormatInfo* rows = AllFormats(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i].family != resourceFormat || (rows[i].flags & kFormatTypeless)) continue;
        const VkFormat f = VulkanFormatOf(rows[i].format).format;
        if (f != VK_FORMAT_UNDEFINED && std::find(formats.begin(), formats.end(), f) == formats.end()) {
            formats.push_back(f);
        }
    }
    return formats;
}

VkImageAspectFlags AspectsOf(VkFormat format)
{
    switch (format) {
    case VK_FORMAT_D16_UNORM:
    case VK_FORMAT_D32_SFLOAT:
        return VK_IMAGE_ASPECT_DEPTH_BIT;
    case VK_FORMAT_D24_UNORM_S8_UINT:
    case VK_FORMAT_D32_SFLOAT_S8_UINT:
        return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    default:
        return VK_IMAGE_ASPECT_COLOR_BIT;
    }
}

}  // namespace host::gpu
