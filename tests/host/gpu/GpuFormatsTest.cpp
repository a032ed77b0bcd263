// The format table: texel encodings, families, and the Vulkan formats and
// swizzles of every view format the engine's texture formats use.
#include "host/gpu/GpuFormats.h"
#include "host/gpu/VulkanGpu.h"
#include "tests/host/gpu/GpuTestDevices.h"

#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <array>
#include <cstring>

using namespace host::gpu;

namespace {

std::uint64_t Texel(Format format, float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    std::uint8_t bytes[16] = {};
    EXPECT_TRUE(EncodeColor(format, color, bytes));
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, 8);
    return value;
}

TEST(GpuFormatEncoding, WritesTheBitsOfEachLayout)
{
    struct Case {
        Format format;
        float color[4];
        std::uint64_t bits;
    };
    const Case cases[] = {
        {Format::R8G8B8A8_Unorm, {1, 0, 0.5f, 1}, 0xff8000ffu},
        {Format::R8G8B8A8_Unorm_Srgb, {0.5f, 0.5f, 0.5f, 0.5f}, 0x80bcbcbcu},   // alpha stays linear
        {Format::B8G8R8A8_Unorm, {1, 0, 0, 1}, 0xffff0000u},
        {Format::B5G6R5_Unorm, {1, 0, 0, 1}, 0xf800u},
        {Format::B5G6R5_Unorm, {0, 1, 0, 1}, 0x07e0u},
        {Format::B5G5R5A1_Unorm, {0, 0, 1, 1}, 0x801fu},
        {Format::R10G10B10A2_Unorm, {1, 0, 0, 1}, 0xc00003ffu},
        {Format::R11G11B10_Float, {1, 1, 1, 0}, 0x781e03c0u},
        {Format::R16_Float, {1, 0, 0, 0}, 0x3c00u},
        {Format::R16G16_Float, {-2, 0.5f, 0, 0}, 0x3800c000u},
        {Format::R16_Unorm, {0.5f, 0, 0, 0}, 0x8000u},
        {Format::R8_Snorm, {-1, 0, 0, 0}, 0x81u},
        {Format::R8G8_Uint, {300, 7, 0, 0}, 0x07ffu},   // clamped to the channel
        {Format::A8_Unorm, {1, 1, 1, 0.5f}, 0x80u},     // the one channel is alpha
        {Format::R32_Float, {0.25f, 0, 0, 0}, 0x3e800000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Texel(c.format, c.color[0], c.color[1], c.color[2], c.color[3]), c.bits)
            << FindFormat(c.format)->name;
    }
}

TEST(GpuFormatEncoding, ReadsBackWhatItWrote)
{
    const Format formats[] = {Format::R16G16B16A16_Float, Format::R8G8B8A8_Unorm_Srgb, Format::B5G6R5_Unorm,
                              Format::R11G11B10_Float, Format::R10G10B10A2_Unorm};
    const float color[4] = {0.25f, 0.5f, 1.0f, 1.0f};
    for (Format f : formats) {
        std::uint8_t bytes[16] = {};
        float back[4];
        ASSERT_TRUE(EncodeColor(f, color, bytes));
        ASSERT_TRUE(DecodeColor(f, bytes, back));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], color[i], 1.0 / 31) << FindFormat(f)->name << " " << i;
    }
    // Formats without alpha read it as 1.
    std::uint8_t bytes[4] = {0x10, 0x20, 0x30, 0x00};
    float back[4];
    ASSERT_TRUE(DecodeColor(Format::B8G8R8X8_Unorm, bytes, back));
    EXPECT_EQ(back[3], 1.0f);
}

TEST(GpuFormatEncoding, DepthStencilTexelsKeepTheOtherPlaneUnlessCleared)
{
    std::uint8_t texel[8] = {};
    ASSERT_TRUE(EncodeDepthStencil(Format::D24_Unorm_S8_Uint, 0.25f, 7, kClearDepth | kClearStencil, texel));
    std::uint32_t word;
    std::memcpy(&word, texel, 4);
    EXPECT_EQ(word, (7u << 24) | 4194304u);
    ASSERT_TRUE(EncodeDepthStencil(Format::D24_Unorm_S8_Uint, 1.0f, 9, kClearDepth, texel));
    std::memcpy(&word, texel, 4);
    EXPECT_EQ(word, (7u << 24) | 0xffffffu);
    float depth;
    std::uint8_t stencil;
    ASSERT_TRUE(DecodeDepthStencil(Format::X24_Typeless_G8_Uint, texel, &depth, &stencil));
    EXPECT_EQ(stencil, 7);
    EXPECT_FALSE(EncodeColor(Format::D24_Unorm_S8_Uint, std::array<float, 4>{}.data(), texel));
}

TEST(GpuFormatFamilies, ViewsStayInTheirTypelessFamily)
{
    struct Case {
        Format resource, view;
        bool allowed;
    };
    const Case cases[] = {
        {Format::R8G8B8A8_Typeless, Format::R8G8B8A8_Unorm_Srgb, true},
        {Format::R8G8B8A8_Typeless, Format::R8G8B8A8_Uint, true},
        {Format::R8G8B8A8_Typeless, Format::B8G8R8A8_Unorm, false},
        {Format::R8G8B8A8_Unorm, Format::R8G8B8A8_Unorm_Srgb, false},   // only a typeless resource changes format
        {Format::R8G8B8A8_Unorm, Format::R8G8B8A8_Unorm, true},
        {Format::R24G8_Typeless, Format::R24_Unorm_X8_Typeless, true},
        {Format::R24G8_Typeless, Format::X24_Typeless_G8_Uint, true},
        {Format::R24G8_Typeless, Format::R32_Float, false},
        {Format::R32_Typeless, Format::D32_Float, true},
        {Format::BC1_Typeless, Format::BC1_Unorm_Srgb, true},
        {Format::R8G8B8A8_Typeless, Format::R8G8B8A8_Typeless, false},   // a view has a real format
        {Format::R8G8B8A8_Typeless, static_cast<Format>(66), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsViewFormatCompatible(c.resource, c.view), c.allowed)
            << static_cast<int>(c.resource) << " / " << static_cast<int>(c.view);
    }
    EXPECT_EQ(FindFormat(static_cast<Format>(66)), nullptr);
    EXPECT_EQ(FindFormat(static_cast<Format>(100)), nullptr);
}

// Every view format of the engine's texture format table: its Vulkan
// format and swizzle, and what lavapipe can do with it.
struct ViewFormatRow {
    Format format;
    VkFormat vk;
    VkComponentSwizzle swizzle[4];
    bool renderable;
};

constexpr VkComponentSwizzle I = VK_COMPONENT_SWIZZLE_IDENTITY;

const ViewFormatRow kViewFormats[] = {
    {Format::R8G8B8A8_Unorm, VK_FORMAT_R8G8B8A8_UNORM, {I, I, I, I}, true},
    {Format::R8G8B8A8_Unorm_Srgb, VK_FORMAT_R8G8B8A8_SRGB, {I, I, I, I}, true},
    {Format::B8G8R8A8_Unorm, VK_FORMAT_B8G8R8A8_UNORM, {I, I, I, I}, true},
    {Format::B8G8R8A8_Unorm_Srgb, VK_FORMAT_B8G8R8A8_SRGB, {I, I, I, I}, true},
    {Format::B8G8R8X8_Unorm, VK_FORMAT_B8G8R8A8_UNORM, {I, I, I, VK_COMPONENT_SWIZZLE_ONE}, true},
    {Format::B8G8R8X8_Unorm_Srgb, VK_FORMAT_B8G8R8A8_SRGB, {I, I, I, VK_COMPONENT_SWIZZLE_ONE}, true},
    {Format::R32_Float, VK_FORMAT_R32_SFLOAT, {I, I, I, I}, true},
    {Format::R16G16B16A16_Float, VK_FORMAT_R16G16B16A16_SFLOAT, {I, I, I, I}, true},
    {Format::R32G32B32A32_Float, VK_FORMAT_R32G32B32A32_SFLOAT, {I, I, I, I}, true},
    {Format::D24_Unorm_S8_Uint, VK_FORMAT_D24_UNORM_S8_UINT, {I, I, I, I}, false},
    {Format::D16_Unorm, VK_FORMAT_D16_UNORM, {I, I, I, I}, false},
    {Format::D32_Float, VK_FORMAT_D32_SFLOAT, {I, I, I, I}, false},
    {Format::D32_Float_S8X24_Uint, VK_FORMAT_D32_SFLOAT_S8_UINT, {I, I, I, I}, false},
    {Format::BC1_Unorm, VK_FORMAT_BC1_RGBA_UNORM_BLOCK, {I, I, I, I}, false},
    {Format::BC1_Unorm_Srgb, VK_FORMAT_BC1_RGBA_SRGB_BLOCK, {I, I, I, I}, false},
    {Format::BC2_Unorm, VK_FORMAT_BC2_UNORM_BLOCK, {I, I, I, I}, false},
    {Format::BC2_Unorm_Srgb, VK_FORMAT_BC2_SRGB_BLOCK, {I, I, I, I}, false},
    {Format::BC3_Unorm, VK_FORMAT_BC3_UNORM_BLOCK, {I, I, I, I}, false},
    {Format::BC3_Unorm_Srgb, VK_FORMAT_BC3_SRGB_BLOCK, {I, I, I, I}, false},
    {Format::BC4_Unorm, VK_FORMAT_BC4_UNORM_BLOCK, {I, I, I, I}, false},
    {Format::BC5_Unorm, VK_FORMAT_BC5_UNORM_BLOCK, {I, I, I, I}, false},
    {Format::BC6H_UF16, VK_FORMAT_BC6H_UFLOAT_BLOCK, {I, I, I, I}, false},
    {Format::BC7_Unorm, VK_FORMAT_BC7_UNORM_BLOCK, {I, I, I, I}, false},
    {Format::BC7_Unorm_Srgb, VK_FORMAT_BC7_SRGB_BLOCK, {I, I, I, I}, false},
    {Format::A8_Unorm, VK_FORMAT_R8_UNORM,
     {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_R}, false},
    {Format::B5G6R5_Unorm, VK_FORMAT_R5G6B5_UNORM_PACK16, {I, I, I, I}, true},
    {Format::B5G5R5A1_Unorm, VK_FORMAT_A1R5G5B5_UNORM_PACK16, {I, I, I, I}, true},
    {Format::R16G16_Unorm, VK_FORMAT_R16G16_UNORM, {I, I, I, I}, true},
    {Format::R16_Unorm, VK_FORMAT_R16_UNORM, {I, I, I, I}, true},
    {Format::R8_Unorm, VK_FORMAT_R8_UNORM, {I, I, I, I}, true},
    {Format::R10G10B10A2_Unorm, VK_FORMAT_A2B10G10R10_UNORM_PACK32, {I, I, I, I}, true},
    {Format::R16G16B16A16_Unorm, VK_FORMAT_R16G16B16A16_UNORM, {I, I, I, I}, true},
    {Format::R8G8_Unorm, VK_FORMAT_R8G8_UNORM, {I, I, I, I}, true},
    {Format::R32G32_Float, VK_FORMAT_R32G32_SFLOAT, {I, I, I, I}, true},
    {Format::R8G8B8A8_Uint, VK_FORMAT_R8G8B8A8_UINT, {I, I, I, I}, true},
    {Format::R8G8_Uint, VK_FORMAT_R8G8_UINT, {I, I, I, I}, true},
    {Format::R16G16_Float, VK_FORMAT_R16G16_SFLOAT, {I, I, I, I}, true},
    {Format::R16_Float, VK_FORMAT_R16_SFLOAT, {I, I, I, I}, true},
    {Format::R11G11B10_Float, VK_FORMAT_B10G11R11_UFLOAT_PACK32, {I, I, I, I}, true},
    // The depth and stencil read views of the depth formats.
    {Format::R24_Unorm_X8_Typeless, VK_FORMAT_D24_UNORM_S8_UINT, {I, I, I, I}, false},
    {Format::X24_Typeless_G8_Uint, VK_FORMAT_D24_UNORM_S8_UINT,
     {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ONE}, false},
    {Format::R32_Float_X8X24_Typeless, VK_FORMAT_D32_SFLOAT_S8_UINT, {I, I, I, I}, false},
    {Format::X32_Typeless_G8X24_Uint, VK_FORMAT_D32_SFLOAT_S8_UINT,
     {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ONE}, false},
};

TEST(GpuViewFormatTable, MapsEachViewFormatToVulkanWithItsSwizzle)
{
    for (const ViewFormatRow& row : kViewFormats) {
        const VulkanFormatRow v = DescribeVulkanFormat(row.format);
        EXPECT_EQ(v.vkFormat, static_cast<std::uint32_t>(row.vk)) << FindFormat(row.format)->name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v.swizzle[i], static_cast<std::uint32_t>(row.swizzle[i])) << FindFormat(row.format)->name << " " << i;
        }
    }
}

TEST(GpuViewFormatTable, LavapipeSamplesRendersAndStoresWhatTheTableSays)
{
    GPU_DEVICE_OR_SKIP(GpuBackend::Vulkan, device);
    for (const ViewFormatRow& row : kViewFormats) {
        const FormatInfo* info = FindFormat(row.format);
        std::uint32_t support = 0;
        ASSERT_EQ(Result::Ok, device->CheckFormatSupport(row.format, &support)) << info->name;
        EXPECT_TRUE(support & kSupportTexture2D) << info->name;
        if (info->flags & kFormatDepth) {
            EXPECT_TRUE(support & kSupportDepthStencil) << info->name;
            EXPECT_FALSE(support & kSupportShaderSample) << info->name << ": depth is read through its read views";
        } else {
            EXPECT_TRUE(support & kSupportShaderSample) << info->name;
        }
        EXPECT_EQ((support & kSupportRenderTarget) != 0, row.renderable) << info->name;
        // Storage images: never for sRGB, compressed or depth formats; the
        // formats every Vulkan device stores must answer yes.
        if (info->flags & (kFormatSrgb | kFormatCompressed | kFormatDepth | kFormatDepthRead | kFormatStencilRead)) {
            EXPECT_FALSE(support & kSupportTypedUnorderedAccess) << info->name;
        }
    }
    for (Format f : {Format::R32_Float, Format::R8G8B8A8_Unorm, Format::R16G16B16A16_Float,
                     Format::R32G32B32A32_Float, Format::R8G8B8A8_Uint}) {
        std::uint32_t support = 0;
        ASSERT_EQ(Result::Ok, device->CheckFormatSupport(f, &support));
        EXPECT_TRUE(support & kSupportTypedUnorderedAccess) << FindFormat(f)->name;
    }
    std::uint32_t support = 0;
    EXPECT_EQ(Result::InvalidArg, device->CheckFormatSupport(static_cast<Format>(67), &support));
}

}  // namespace
