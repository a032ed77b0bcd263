#include "engine/gfx/device/TextureFormats.h"

#include <array>

namespace vexa {

namespace {

using F = host::gpu::Format;

struct SListedFormat {
    std::uint32_t m_nCode;
    STextureFormatInfo m_info;
};

// The codes with GPU formats.
constexpr SListedFormat kListedFormats[] = {
    {0, {F::R8G8B8A8_Typeless, F::R8G8B8A8_Unorm, F::R8G8B8A8_Unorm_Srgb, F::R8G8B8A8_Unorm, F::R8G8B8A8_Unorm_Srgb, 32}},
    {1, {F::B8G8R8A8_Typeless, F::B8G8R8A8_Unorm, F::B8G8R8A8_Unorm_Srgb, F::B8G8R8A8_Unorm, F::B8G8R8A8_Unorm_Srgb, 32}},
    {2, {F::R32_Typeless, F::R32_Float, F::Unknown, F::R32_Float, F::Unknown, 32}},
    {3, {F::R16G16B16A16_Typeless, F::R16G16B16A16_Float, F::Unknown, F::R16G16B16A16_Float, F::Unknown, 64}},
    {4, {F::R32G32B32A32_Typeless, F::R32G32B32A32_Float, F::Unknown, F::R32G32B32A32_Float, F::Unknown, 128}},
    {5, {F::R24G8_Typeless, F::R24_Unorm_X8_Typeless, F::Unknown, F::D24_Unorm_S8_Uint, F::Unknown, 32}},
    {6, {F::BC1_Typeless, F::BC1_Unorm, F::BC1_Unorm_Srgb, F::BC1_Unorm, F::BC1_Unorm_Srgb, 4}},
    {7, {F::BC2_Typeless, F::BC2_Unorm, F::BC2_Unorm_Srgb, F::BC2_Unorm, F::BC2_Unorm_Srgb, 8}},
    {8, {F::BC3_Typeless, F::BC3_Unorm, F::BC3_Unorm_Srgb, F::BC3_Unorm, F::BC3_Unorm_Srgb, 8}},
    {9, {F::R8G8B8A8_Typeless, F::R8G8B8A8_Unorm, F::R8G8B8A8_Unorm_Srgb, F::R8G8B8A8_Unorm, F::R8G8B8A8_Unorm_Srgb, 32}},
    {10, {F::B8G8R8A8_Typeless, F::B8G8R8A8_Unorm, F::B8G8R8A8_Unorm_Srgb, F::B8G8R8A8_Unorm, F::B8G8R8A8_Unorm_Srgb, 32}},
    {11, {F::R32_Typeless, F::R32_Float, F::Unknown, F::R32_Float, F::Unknown, 32}},
    {12, {F::R16G16B16A16_Typeless, F::R16G16B16A16_Float, F::Unknown, F::R16G16B16A16_Float, F::Unknown, 64}},
    {13, {F::R32G32B32A32_Typeless, F::R32G32B32A32_Float, F::Unknown, F::R32G32B32A32_Float, F::Unknown, 128}},
    {15, {F::A8_Unorm, F::A8_Unorm, F::Unknown, F::A8_Unorm, F::Unknown, 8}},
    {16, {F::BC1_Typeless, F::BC1_Unorm, F::BC1_Unorm_Srgb, F::BC1_Unorm, F::BC1_Unorm_Srgb, 4}},
    {17, {F::BC2_Typeless, F::BC2_Unorm, F::BC2_Unorm_Srgb, F::BC2_Unorm, F::BC2_Unorm_Srgb, 8}},
    {18, {F::BC3_Typeless, F::BC3_Unorm, F::BC3_Unorm_Srgb, F::BC3_Unorm, F::BC3_Unorm_Srgb, 8}},
    {19, {F::R24G8_Typeless, F::R24_Unorm_X8_Typeless, F::Unknown, F::D24_Unorm_S8_Uint, F::Unknown, 32}},
    {20, {F::R16_Typeless, F::R16_Unorm, F::Unknown, F::D16_Unorm, F::Unknown, 16}},
    {21, {F::R16_Typeless, F::R16_Unorm, F::Unknown, F::D16_Unorm, F::Unknown, 16}},
    {22, {F::R16_Typeless, F::R16_Unorm, F::Unknown, F::R16_Unorm, F::Unknown, 16}},
    {23, {F::R16_Typeless, F::R16_Unorm, F::Unknown, F::R16_Unorm, F::Unknown, 16}},
    {24, {F::A8_Unorm, F::A8_Unorm, F::Unknown, F::A8_Unorm, F::Unknown, 8}},
    {25, {F::B5G6R5_Unorm, F::B5G6R5_Unorm, F::Unknown, F::B5G6R5_Unorm, F::Unknown, 16}},
    {26, {F::B5G5R5A1_Unorm, F::B5G5R5A1_Unorm, F::Unknown, F::B5G5R5A1_Unorm, F::Unknown, 16}},
    {28, {F::B5G6R5_Unorm, F::B5G6R5_Unorm, F::Unknown, F::B5G6R5_Unorm, F::Unknown, 16}},
    {29, {F::B5G5R5A1_Unorm, F::B5G5R5A1_Unorm, F::Unknown, F::B5G5R5A1_Unorm, F::Unknown, 16}},
    {33, {F::B8G8R8X8_Typeless, F::B8G8R8X8_Unorm, F::B8G8R8X8_Unorm_Srgb, F::B8G8R8X8_Unorm, F::B8G8R8X8_Unorm_Srgb, 32}},
    {34, {F::B8G8R8X8_Typeless, F::B8G8R8X8_Unorm, F::B8G8R8X8_Unorm_Srgb, F::B8G8R8X8_Unorm, F::B8G8R8X8_Unorm_Srgb, 32}},
    {35, {F::R16G16_Typeless, F::R16G16_Unorm, F::Unknown, F::R16G16_Unorm, F::Unknown, 32}},
    {36, {F::R16G16_Typeless, F::R16G16_Unorm, F::Unknown, F::R16G16_Unorm, F::Unknown, 0}},
    {42, {F::R8_Unorm, F::R8_Unorm, F::Unknown, F::R8_Unorm, F::Unknown, 8}},
    {64, {F::R10G10B10A2_Unorm, F::R10G10B10A2_Unorm, F::Unknown, F::R10G10B10A2_Unorm, F::Unknown, 32}},
    {65, {F::R16G16B16A16_Typeless, F::R16G16B16A16_Unorm, F::Unknown, F::R16G16B16A16_Unorm, F::Unknown, 64}},
    {66, {F::R10G10B10A2_Unorm, F::R10G10B10A2_Unorm, F::Unknown, F::R10G10B10A2_Unorm, F::Unknown, 32}},
    {67, {F::R16G16B16A16_Typeless, F::R16G16B16A16_Unorm, F::Unknown, F::R16G16B16A16_Unorm, F::Unknown, 64}},
    {70, {F::R8G8_Unorm, F::R8G8_Unorm, F::Unknown, F::R8G8_Unorm, F::Unknown, 16}},
    {76, {F::R32G32_Typeless, F::R32G32_Float, F::Unknown, F::R32G32_Float, F::Unknown, 64}},
    {77, {F::R32G32_Typeless, F::R32G32_Float, F::Unknown, F::R32G32_Float, F::Unknown, 64}},
    {78, {F::R32_Typeless, F::R32_Float, F::Unknown, F::D32_Float, F::Unknown, 32}},
    {79, {F::R32_Typeless, F::R32_Float, F::Unknown, F::D32_Float, F::Unknown, 32}},
    {89, {F::BC1_Typeless, F::BC1_Unorm, F::BC1_Unorm_Srgb, F::BC1_Unorm, F::BC1_Unorm_Srgb, 4}},
    {90, {F::BC2_Typeless, F::BC2_Unorm, F::BC2_Unorm_Srgb, F::BC2_Unorm, F::BC2_Unorm_Srgb, 8}},
    {91, {F::BC3_Typeless, F::BC3_Unorm, F::BC3_Unorm_Srgb, F::BC3_Unorm, F::BC3_Unorm_Srgb, 8}},
    {92, {F::BC4_Typeless, F::BC4_Unorm, F::Unknown, F::BC4_Unorm, F::Unknown, 4}},
    {93, {F::BC5_Typeless, F::BC5_Unorm, F::Unknown, F::BC5_Unorm, F::Unknown, 8}},
    {94, {F::BC6H_Typeless, F::BC6H_UF16, F::Unknown, F::BC6H_UF16, F::Unknown, 8}},
    {95, {F::BC7_Typeless, F::BC7_Unorm, F::BC7_Unorm_Srgb, F::BC7_Unorm, F::BC7_Unorm_Srgb, 8}},
    {96, {F::BC1_Typeless, F::BC1_Unorm, F::BC1_Unorm_Srgb, F::BC1_Unorm, F::BC1_Unorm_Srgb, 4}},
    {97, {F::BC2_Typeless, F::BC2_Unorm, F::BC2_Unorm_Srgb, F::BC2_Unorm, F::BC2_Unorm_Srgb, 8}},
    {98, {F::BC3_Typeless, F::BC3_Unorm, F::BC3_Unorm_Srgb, F::BC3_Unorm, F::BC3_Unorm_Srgb, 8}},
    {99, {F::BC4_Typeless, F::BC4_Unorm, F::Unknown, F::BC4_Unorm, F::Unknown, 4}},
    {100, {F::BC5_Typeless, F::BC5_Unorm, F::Unknown, F::BC5_Unorm, F::Unknown, 8}},
    {101, {F::BC6H_Typeless, F::BC6H_UF16, F::Unknown, F::BC6H_UF16, F::Unknown, 8}},
    {102, {F::BC7_Typeless, F::BC7_Unorm, F::BC7_Unorm_Srgb, F::BC7_Unorm, F::BC7_Unorm_Srgb, 8}},
    {103, {F::R8G8B8A8_Typeless, F::R8G8B8A8_Uint, F::Unknown, F::R8G8B8A8_Uint, F::Unknown, 32}},
    {104, {F::R8G8_Typeless, F::R8G8_Uint, F::Unknown, F::R8G8_Uint, F::Unknown, 16}},
    {105, {F::R16G16_Typeless, F::R16G16_Float, F::Unknown, F::R16G16_Float, F::Unknown, 32}},
    {106, {F::R16_Typeless, F::R16_Float, F::Unknown, F::R16_Float, F::Unknown, 16}},
    {107, {F::R11G11B10_Float, F::R11G11B10_Float, F::Unknown, F::R11G11B10_Float, F::Unknown, 32}},
    {108, {F::R32G8X24_Typeless, F::R32_Float_X8X24_Typeless, F::Unknown, F::D32_Float_S8X24_Uint, F::Unknown, 64}},
    {114, {F::R8_Unorm, F::R8_Unorm, F::Unknown, F::R8_Unorm, F::Unknown, 8}},
    {115, {F::R8G8_Unorm, F::R8G8_Unorm, F::Unknown, F::R8G8_Unorm, F::Unknown, 16}},
    {116, {F::R8G8B8A8_Typeless, F::R8G8B8A8_Uint, F::Unknown, F::R8G8B8A8_Uint, F::Unknown, 32}},
    {117, {F::R8G8_Typeless, F::R8G8_Uint, F::Unknown, F::R8G8_Uint, F::Unknown, 16}},
    {118, {F::R16G16_Typeless, F::R16G16_Float, F::Unknown, F::R16G16_Float, F::Unknown, 32}},
    {119, {F::R16_Typeless, F::R16_Float, F::Unknown, F::R16_Float, F::Unknown, 16}},
    {120, {F::R11G11B10_Float, F::R11G11B10_Float, F::Unknown, F::R11G11B10_Float, F::Unknown, 32}},
};

constexpr std::array<STextureFormatInfo, kTextureFormatCount> BuildTable()
{
    std::array<STextureFormatInfo, kTextureFormatCount> table{};
    for (const SListedFormat& listed : kListedFormats) table[listed.m_nCode] = listed.m_info;
    // Codes without formats that still have a pixel size.
    table[27].m_nBitsPerPixel = 16;
    table[30].m_nBitsPerPixel = 16;
    table[31].m_nBitsPerPixel = 32;
    table[32].m_nBitsPerPixel = 32;
    return table;
}

constexpr std::array<STextureFormatInfo, kTextureFormatCount> kTable = BuildTable();
constexpr STextureFormatInfo kNoFormat{};

constexpr std::uint32_t kDepthFormats[] = {5, 19, 20, 21, 31, 32, 47, 48, 74, 75, 78, 79, 108, 109, 110, 121};

} // namespace

const STextureFormatInfo& GetTextureFormatInfo(std::uint32_t nCode)
{
    return nCode < kTextureFormatCount ? kTable[nCode] : kNoFormat;
}

std::uint32_t GetTextureFormatBits(std::uint32_t nCode)
{
    return GetTextureFormatInfo(nCode).m_nBitsPerPixel;
}

bool IsDepthTextureFormat(std::uint32_t nCode)
{
    for (const std::uint32_t nDepth : kDepthFormats)
        if (nDepth == nCode) return true;
    return false;
}

host::gpu::Format GetShaderViewFormat(std::uint32_t nCode, std::uint32_t nViewSet)
{
    const STextureFormatInfo& info = GetTextureFormatInfo(nCode);
    return nViewSet ? info.m_eShaderViewSrgb : info.m_eShaderView;
}

host::gpu::Format GetTargetViewFormat(std::uint32_t nCode, std::uint32_t nViewSet)
{
    const STextureFormatInfo& info = GetTextureFormatInfo(nCode);
    return nViewSet ? info.m_eTargetViewSrgb : info.m_eTargetView;
}

} // namespace vexa
