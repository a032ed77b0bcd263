// The format table and the texel encoders of the GPU layer.
#include "host/gpu/GpuFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host::gpu {
namespace {

using F = Format;
using T = ChannelType;

constexpr FormatChannel C(std::uint8_t component, std::uint8_t offset, std::uint8_t bits)
{
    return FormatChannel{component, offset, bits};
}

// One row per format. Channels: component, bit offset in the texel, bits.
constexpr FormatInfo kFormats[] = {
#define ROW(fmt, family, bytes, flags, type, n, ...) \
    FormatInfo{F::fmt, #fmt, F::family, bytes, flags, T::type, n, {__VA_ARGS__}}
#define RGBA32(t) C(0, 0, 32), C(1, 32, 32), C(2, 64, 32), C(3, 96, 32)
#define RGB32(t) C(0, 0, 32), C(1, 32, 32), C(2, 64, 32)
#define RGBA16 C(0, 0, 16), C(1, 16, 16), C(2, 32, 16), C(3, 48, 16)
#define RG32 C(0, 0, 32), C(1, 32, 32)
#define RGBA8 C(0, 0, 8), C(1, 8, 8), C(2, 16, 8), C(3, 24, 8)
#define BGRA8 C(2, 0, 8), C(1, 8, 8), C(0, 16, 8), C(3, 24, 8)
#define BGR8 C(2, 0, 8), C(1, 8, 8), C(0, 16, 8)
#define RG16 C(0, 0, 16), C(1, 16, 16)
#define RG8 C(0, 0, 8), C(1, 8, 8)
    ROW(R32G32B32A32_Typeless, R32G32B32A32_Typeless, 16, kFormatTypeless, Uint, 4, RGBA32()),
    ROW(R32G32B32A32_Float, R32G32B32A32_Typeless, 16, 0, Float, 4, RGBA32()),
    ROW(R32G32B32A32_Uint, R32G32B32A32_Typeless, 16, 0, Uint, 4, RGBA32()),
    ROW(R32G32B32A32_Sint, R32G32B32A32_Typeless, 16, 0, Sint, 4, RGBA32()),
    ROW(R32G32B32_Typeless, R32G32B32_Typeless, 12, kFormatTypeless | kFormatBufferOnly, Uint, 3, RGB32()),
    ROW(R32G32B32_Float, R32G32B32_Typeless, 12, kFormatBufferOnly, Float, 3, RGB32()),
    ROW(R32G32B32_Uint, R32G32B32_Typeless, 12, kFormatBufferOnly, Uint, 3, RGB32()),
    ROW(R32G32B32_Sint, R32G32B32_Typeless, 12, kFormatBufferOnly, Sint, 3, RGB32()),
    ROW(R16G16B16A16_Typeless, R16G16B16A16_Typeless, 8, kFormatTypeless, Uint, 4, RGBA16),
    ROW(R16G16B16A16_Float, R16G16B16A16_Typeless, 8, 0, Float, 4, RGBA16),
    ROW(R16G16B16A16_Unorm, R16G16B16A16_Typeless, 8, 0, Unorm, 4, RGBA16),
    ROW(R16G16B16A16_Uint, R16G16B16A16_Typeless, 8, 0, Uint, 4, RGBA16),
    ROW(R16G16B16A16_Snorm, R16G16B16A16_Typeless, 8, 0, Snorm, 4, RGBA16),
    ROW(R16G16B16A16_Sint, R16G16B16A16_Typeless, 8, 0, Sint, 4, RGBA16),
    ROW(R32G32_Typeless, R32G32_Typeless, 8, kFormatTypeless, Uint, 2, RG32),
    ROW(R32G32_Float, R32G32_Typeless, 8, 0, Float, 2, RG32),
    ROW(R32G32_Uint, R32G32_Typeless, 8, 0, Uint, 2, RG32),
    ROW(R32G32_Sint, R32G32_Typeless, 8, 0, Sint, 2, RG32),
    ROW(R32G8X24_Typeless, R32G8X24_Typeless, 8, kFormatTypeless, None, 0),
    ROW(D32_Float_S8X24_Uint, R32G8X24_Typeless, 8, kFormatDepth | kFormatStencil, None, 0),
    ROW(R32_Float_X8X24_Typeless, R32G8X24_Typeless, 8, kFormatDepthRead, Float, 1, C(0, 0, 32)),
    ROW(X32_Typeless_G8X24_Uint, R32G8X24_Typeless, 8, kFormatStencilRead, Uint, 1, C(1, 32, 8)),
    ROW(R10G10B10A2_Typeless, R10G10B10A2_Typeless, 4, kFormatTypeless, Uint, 4,
        C(0, 0, 10), C(1, 10, 10), C(2, 20, 10), C(3, 30, 2)),
    ROW(R10G10B10A2_Unorm, R10G10B10A2_Typeless, 4, 0, Unorm, 4,
        C(0, 0, 10), C(1, 10, 10), C(2, 20, 10), C(3, 30, 2)),
    ROW(R10G10B10A2_Uint, R10G10B10A2_Typeless, 4, 0, Uint, 4,
        C(0, 0, 10), C(1, 10, 10), C(2, 20, 10), C(3, 30, 2)),
    ROW(R11G11B10_Float, R11G11B10_Float, 4, 0, Float, 3, C(0, 0, 11), C(1, 11, 11), C(2, 22, 10)),
    ROW(R8G8B8A8_Typeless, R8G8B8A8_Typeless, 4, kFormatTypeless, Uint, 4, RGBA8),
    ROW(R8G8B8A8_Unorm, R8G8B8A8_Typeless, 4, 0, Unorm, 4, RGBA8),
    ROW(R8G8B8A8_Unorm_Srgb, R8G8B8A8_Typeless, 4, kFormatSrgb, Srgb, 4, RGBA8),
    ROW(R8G8B8A8_Uint, R8G8B8A8_Typeless, 4, 0, Uint, 4, RGBA8),
    ROW(R8G8B8A8_Snorm, R8G8B8A8_Typeless, 4, 0, Snorm, 4, RGBA8),
    ROW(R8G8B8A8_Sint, R8G8B8A8_Typeless, 4, 0, Sint, 4, RGBA8),
    ROW(R16G16_Typeless, R16G16_Typeless, 4, kFormatTypeless, Uint, 2, RG16),
    ROW(R16G16_Float, R16G16_Typeless, 4, 0, Float, 2, RG16),
    ROW(R16G16_Unorm, R16G16_Typeless, 4, 0, Unorm, 2, RG16),
    ROW(R16G16_Uint, R16G16_Typeless, 4, 0, Uint, 2, RG16),
    ROW(R16G16_Snorm, R16G16_Typeless, 4, 0, Snorm, 2, RG16),
    ROW(R16G16_Sint, R16G16_Typeless, 4, 0, Sint, 2, RG16),
    ROW(R32_Typeless, R32_Typeless, 4, kFormatTypeless, Uint, 1, C(0, 0, 32)),
    ROW(D32_Float, R32_Typeless, 4, kFormatDepth, None, 0),
    ROW(R32_Float, R32_Typeless, 4, 0, Float, 1, C(0, 0, 32)),
    ROW(R32_Uint, R32_Typeless, 4, 0, Uint, 1, C(0, 0, 32)),
    ROW(R32_Sint, R32_Typeless, 4, 0, Sint, 1, C(0, 0, 32)),
    ROW(R24G8_Typeless, R24G8_Typeless, 4, kFormatTypeless, None, 0),
    ROW(D24_Unorm_S8_Uint, R24G8_Typeless, 4, kFormatDepth | kFormatStencil, None, 0),
    ROW(R24_Unorm_X8_Typeless, R24G8_Typeless, 4, kFormatDepthRead, Unorm, 1, C(0, 0, 24)),
    ROW(X24_Typeless_G8_Uint, R24G8_Typeless, 4, kFormatStencilRead, Uint, 1, C(1, 24, 8)),
    ROW(R8G8_Typeless, R8G8_Typeless, 2, kFormatTypeless, Uint, 2, RG8),
    ROW(R8G8_Unorm, R8G8_Typeless, 2, 0, Unorm, 2, RG8),
    ROW(R8G8_Uint, R8G8_Typeless, 2, 0, Uint, 2, RG8),
    ROW(R8G8_Snorm, R8G8_Typeless, 2, 0, Snorm, 2, RG8),
    ROW(R8G8_Sint, R8G8_Typeless, 2, 0, Sint, 2, RG8),
    ROW(R16_Typeless, R16_Typeless, 2, kFormatTypeless, Uint, 1, C(0, 0, 16)),
    ROW(R16_Float, R16_Typeless, 2, 0, Float, 1, C(0, 0, 16)),
    ROW(D16_Unorm, R16_Typeless, 2, kFormatDepth, None, 0),
    ROW(R16_Unorm, R16_Typeless, 2, 0, Unorm, 1, C(0, 0, 16)),
    ROW(R16_Uint, R16_Typeless, 2, 0, Uint, 1, C(0, 0, 16)),
    ROW(R16_Snorm, R16_Typeless, 2, 0, Snorm, 1, C(0, 0, 16)),
    ROW(R16_Sint, R16_Typeless, 2, 0, Sint, 1, C(0, 0, 16)),
    ROW(R8_Typeless, R8_Typeless, 1, kFormatTypeless, Uint, 1, C(0, 0, 8)),
    ROW(R8_Unorm, R8_Typeless, 1, 0, Unorm, 1, C(0, 0, 8)),
    ROW(R8_Uint, R8_Typeless, 1, 0, Uint, 1, C(0, 0, 8)),
    ROW(R8_Snorm, R8_Typeless, 1, 0, Snorm, 1, C(0, 0, 8)),
    ROW(R8_Sint, R8_Typeless, 1, 0, Sint, 1, C(0, 0, 8)),
    ROW(A8_Unorm, A8_Unorm, 1, kFormatNoRenderTarget, Unorm, 1, C(3, 0, 8)),
    ROW(BC1_Typeless, BC1_Typeless, 8, kFormatTypeless | kFormatCompressed, None, 0),
    ROW(BC1_Unorm, BC1_Typeless, 8, kFormatCompressed, None, 0),
    ROW(BC1_Unorm_Srgb, BC1_Typeless, 8, kFormatCompressed | kFormatSrgb, None, 0),
    ROW(BC2_Typeless, BC2_Typeless, 16, kFormatTypeless | kFormatCompressed, None, 0),
    ROW(BC2_Unorm, BC2_Typeless, 16, kFormatCompressed, None, 0),
    ROW(BC2_Unorm_Srgb, BC2_Typeless, 16, kFormatCompressed | kFormatSrgb, None, 0),
    ROW(BC3_Typeless, BC3_Typeless, 16, kFormatTypeless | kFormatCompressed, None, 0),
    ROW(BC3_Unorm, BC3_Typeless, 16, kFormatCompressed, None, 0),
    ROW(BC3_Unorm_Srgb, BC3_Typeless, 16, kFormatCompressed | kFormatSrgb, None, 0),
    ROW(BC4_Typeless, BC4_Typeless, 8, kFormatTypeless | kFormatCompressed, None, 0),
    ROW(BC4_Unorm, BC4_Typeless, 8, kFormatCompressed, None, 0),
    ROW(BC4_Snorm, BC4_Typeless, 8, kFormatCompressed, None, 0),
    ROW(BC5_Typeless, BC5_Typeless, 16, kFormatTypeless | kFormatCompressed, None, 0),
    ROW(BC5_Unorm, BC5_Typeless, 16, kFormatCompressed, None, 0),
    ROW(BC5_Snorm, BC5_Typeless, 16, kFormatCompressed, None, 0),
    ROW(B5G6R5_Unorm, B5G6R5_Unorm, 2, 0, Unorm, 3, C(2, 0, 5), C(1, 5, 6), C(0, 11, 5)),
    ROW(B5G5R5A1_Unorm, B5G5R5A1_Unorm, 2, 0, Unorm, 4, C(2, 0, 5), C(1, 5, 5), C(0, 10, 5), C(3, 15, 1)),
    ROW(B8G8R8A8_Unorm, B8G8R8A8_Typeless, 4, 0, Unorm, 4, BGRA8),
    ROW(B8G8R8X8_Unorm, B8G8R8X8_Typeless, 4, 0, Unorm, 3, BGR8),
    ROW(B8G8R8A8_Typeless, B8G8R8A8_Typeless, 4, kFormatTypeless, Uint, 4, BGRA8),
    ROW(B8G8R8A8_Unorm_Srgb, B8G8R8A8_Typeless, 4, kFormatSrgb, Srgb, 4, BGRA8),
    ROW(B8G8R8X8_Typeless, B8G8R8X8_Typeless, 4, kFormatTypeless, Uint, 3, BGR8),
    ROW(B8G8R8X8_Unorm_Srgb, B8G8R8X8_Typeless, 4, kFormatSrgb, Srgb, 3, BGR8),
    ROW(BC6H_Typeless, BC6H_Typeless, 16, kFormatTypeless | kFormatCompressed, None, 0),
    ROW(BC6H_UF16, BC6H_Typeless, 16, kFormatCompressed, None, 0),
    ROW(BC6H_SF16, BC6H_Typeless, 16, kFormatCompressed, None, 0),
    ROW(BC7_Typeless, BC7_Typeless, 16, kFormatTypeless | kFormatCompressed, None, 0),
    ROW(BC7_Unorm, BC7_Typeless, 16, kFormatCompressed, None, 0),
    ROW(BC7_Unorm_Srgb, BC7_Typeless, 16, kFormatCompressed | kFormatSrgb, None, 0),
#undef ROW
#undef RGBA32
#undef RGB32
#undef RGBA16
#undef RG32
#undef RGBA8
#undef BGRA8
#undef BGR8
#undef RG16
#undef RG8
};

// Bits of a texel, least significant first across its little-endian bytes.
std::uint32_t ReadBits(const std::uint8_t* texel, unsigned offset, unsigned bits)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bits; ++i) {
        const unsigned bit = offset + i;
        value |= static_cast<std::uint64_t>((texel[bit / 8] >> (bit % 8)) & 1u) << i;
    }
    return static_cast<std::uint32_t>(value);
}

void WriteBits(std::uint8_t* texel, unsigned offset, unsigned bits, std::uint32_t value)
{
    for (unsigned i = 0; i < bits; ++i) {
        const unsigned bit = offset + i;
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit % 8));
        if ((value >> i) & 1u) texel[bit / 8] |= mask;
        else texel[bit / 8] &= static_cast<std::uint8_t>(~mask);
    }
}

std::uint32_t FloatBits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float BitsFloat(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A float as a small float of the given exponent and mantissa widths (16-bit
// halves signed; 11- and 10-bit floats unsigned), rounded to nearest even.
std::uint32_t ToSmallFloat(float value, unsigned mantissaBits, bool hasSign)
{
    const unsigned exponentBits = 5;
    const std::uint32_t bits = FloatBits(value);
    std::uint32_t sign = bits >> 31;
    if (!hasSign && sign) return 0;   // unsigned formats clamp negatives to 0
    const std::int32_t exponent = static_cast<std::int32_t>((bits >> 23) & 0xff);
    std::uint32_t mantissa = bits & 0x7fffff;
    const std::uint32_t maxExponent = (1u << exponentBits) - 1;
    std::uint32_t out;
    if (exponent == 0xff) {
        out = (maxExponent << mantissaBits) | (mantissa ? 1u : 0u);
    } else {
        std::int32_t e = exponent - 127 + 15;
        if (e >= static_cast<std::int32_t>(maxExponent)) {
            out = maxExponent << mantissaBits;  // infinity
        } else if (e <= 0) {
            if (e < -static_cast<std::int32_t>(mantissaBits)) {
                out = 0;
            } else {
                mantissa |= 0x800000;
                const unsigned shift = static_cast<unsigned>(14 - e) + (10 - mantissaBits);
                std::uint32_t m = mantissa >> shift;
                const std::uint32_t rest = mantissa & ((1u << shift) - 1);
                const std::uint32_t half = 1u << (shift - 1);
                if (rest > half || (rest == half && (m & 1))) ++m;
                out = m;
            }
        } else {
            const unsigned shift = 23 - mantissaBits;
            std::uint32_t m = mantissa >> shift;
            const std::uint32_t rest = mantissa & ((1u << shift) - 1);
            const std::uint32_t half = 1u << (shift - 1);
            out = (static_cast<std::uint32_t>(e) << mantissaBits) | m;
            if (rest > half || (rest == half && (m & 1))) ++out;  // may carry into the exponent: right
        }
    }
    if (hasSign) out |= sign << (exponentBits + mantissaBits);
    return out;
}

float FromSmallFloat(std::uint32_t value, unsigned mantissaBits, bool hasSign)
{
    const unsigned exponentBits = 5;
    const std::uint32_t mantissa = value & ((1u << mantissaBits) - 1);
    const std::uint32_t exponent = (value >> mantissaBits) & ((1u << exponentBits) - 1);
    const bool negative = hasSign && ((value >> (mantissaBits + exponentBits)) & 1u);
    float result;
    if (exponent == 0) {
        result = std::ldexp(static_cast<float>(mantissa), -14 - static_cast<int>(mantissaBits));
    } else if (exponent == (1u << exponentBits) - 1) {
        result = mantissa ? NAN : INFINITY;
    } else {
        result = std::ldexp(1.0f + static_cast<float>(mantissa) / static_cast<float>(1u << mantissaBits),
                            static_cast<int>(exponent) - 15);
    }
    return negative ? -result : result;
}

std::uint32_t EncodeChannel(ChannelType type, unsigned bits, float value)
{
    const std::uint32_t maxValue = bits >= 32 ? 0xffffffffu : (1u << bits) - 1;
    if (std::isnan(value) && type != ChannelType::Float) value = 0.0f;
    switch (type) {
    case ChannelType::Srgb:
        value = LinearToSrgb(value);
        [[fallthrough]];
    case ChannelType::Unorm: {
        const float v = std::clamp(value, 0.0f, 1.0f);
        return static_cast<std::uint32_t>(std::lround(static_cast<double>(v) * maxValue));
    }
    case ChannelType::Snorm: {
        const float v = std::clamp(value, -1.0f, 1.0f);
        const double scale = static_cast<double>((1u << (bits - 1)) - 1);
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * scale))) & maxValue;
    }
    case ChannelType::Uint: {
        const double v = std::clamp(static_cast<double>(value), 0.0, static_cast<double>(maxValue));
        return static_cast<std::uint32_t>(v);
    }
    case ChannelType::Sint: {
        const double limit = bits >= 32 ? 2147483647.0 : static_cast<double>((1u << (bits - 1)) - 1);
        const double v = std::clamp(static_cast<double>(value), -limit - 1.0, limit);
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & maxValue;
    }
    case ChannelType::Float:
        if (bits == 32) return FloatBits(value);
        if (bits == 16) return ToSmallFloat(value, 10, true);
        return ToSmallFloat(value, bits - 5, false);   // 11-bit and 10-bit floats
    case ChannelType::None:
        break;
    }
    return 0;
}

float DecodeChannel(ChannelType type, unsigned bits, std::uint32_t raw)
{
    const std::uint32_t maxValue = bits >= 32 ? 0xffffffffu : (1u << bits) - 1;
    switch (type) {
    case ChannelType::Unorm:
        return static_cast<float>(static_cast<double>(raw) / maxValue);
    case ChannelType::Srgb:
        return SrgbToLinear(static_cast<float>(static_cast<double>(raw) / maxValue));
    case ChannelType::Snorm: {
        std::int32_t v = static_cast<std::int32_t>(raw << (32 - bits)) >> (32 - bits);
        const float scale = static_cast<float>((1u << (bits - 1)) - 1);
        return std::max(-1.0f, static_cast<float>(v) / scale);
    }
    case ChannelType::Uint:
        return static_cast<float>(raw);
    case ChannelType::Sint:
        return static_cast<float>(bits >= 32 ? static_cast<std::int32_t>(raw)
                                             : static_cast<std::int32_t>(raw << (32 - bits)) >> (32 - bits));
    case ChannelType::Float:
        if (bits == 32) return BitsFloat(raw);
        if (bits == 16) return FromSmallFloat(raw, 10, true);
        return FromSmallFloat(raw, bits - 5, false);
    case ChannelType::None:
        break;
    }
    return 0.0f;
}

}  // namespace

const char* ResultName(Result r)
{
    switch (r) {
    case Result::Ok: return "Ok";
    case Result::False: return "False";
    case Result::Fail: return "Fail";
    case Result::InvalidArg: return "InvalidArg";
    case Result::OutOfMemory: return "OutOfMemory";
    case Result::NotCurrentlyAvailable: return "NotCurrentlyAvailable";
    case Result::DeviceRemoved: return "DeviceRemoved";
    }
    return "unknown result";
}

const FormatInfo* AllFormats(std::size_t* count)
{
    *count = std::size(kFormats);
    return kFormats;
}

const FormatInfo* FindFormat(Format format)
{
    // The table is in format order; a binary search keeps the look-up cheap on
    // the map and copy paths.
    const auto* end = std::end(kFormats);
    const auto* row = std::lower_bound(std::begin(kFormats), end, format,
                                       [](const FormatInfo& info, Format f) { return info.format < f; });
    return row != end && row->format == format ? row : nullptr;
}

bool HasFormatFlag(Format format, std::uint32_t flag)
{
    const FormatInfo* info = FindFormat(format);
    return info && (info->flags & flag) != 0;
}

bool IsViewFormatCompatible(Format resourceFormat, Format viewFormat)
{
    if (resourceFormat == viewFormat) return IsKnownFormat(viewFormat) && !IsTypeless(viewFormat);
    const FormatInfo* resource = FindFormat(resourceFormat);
    const FormatInfo* view = FindFormat(viewFormat);
    if (!resource || !view || (view->flags & kFormatTypeless)) return false;
    return (resource->flags & kFormatTypeless) && view->family == resource->format;
}

bool AreCopyCompatible(Format a, Format b)
{
    const FormatInfo* x = FindFormat(a);
    const FormatInfo* y = FindFormat(b);
    return x && y && x->family == y->family;
}

std::uint32_t BlockWidth(Format format)
{
    return IsCompressed(format) ? 4 : 1;
}

std::uint32_t RowPitch(Format format, std::uint32_t width)
{
    const FormatInfo* info = FindFormat(format);
    if (!info) return 0;
    const std::uint32_t block = BlockWidth(format);
    return (width + block - 1) / block * info->bytesPerBlock;
}

std::uint32_t RowCount(Format format, std::uint32_t height)
{
    const std::uint32_t block = BlockWidth(format);
    return (height + block - 1) / block;
}

std::uint64_t SliceSize(Format format, std::uint32_t width, std::uint32_t height)
{
    return static_cast<std::uint64_t>(RowPitch(format, width)) * RowCount(format, height);
}

bool EncodeColor(Format format, const float color[4], std::uint8_t* texel)
{
    const FormatInfo* info = FindFormat(format);
    if (!info || info->channelCount == 0 || (info->flags & (kFormatDepthRead | kFormatStencilRead))) return false;
    std::memset(texel, 0, info->bytesPerBlock);
    for (unsigned i = 0; i < info->channelCount; ++i) {
        const FormatChannel& c = info->channels[i];
        // sRGB formats keep alpha linear.
        const ChannelType type = info->type == ChannelType::Srgb && c.component == 3 ? ChannelType::Unorm : info->type;
        WriteBits(texel, c.bitOffset, c.bits, EncodeChannel(type, c.bits, color[c.component]));
    }
    return true;
}

bool DecodeColor(Format format, const std::uint8_t* texel, float color[4])
{
    const FormatInfo* info = FindFormat(format);
    if (!info || info->channelCount == 0) return false;
    color[0] = color[1] = color[2] = 0.0f;
    color[3] = 1.0f;
    for (unsigned i = 0; i < info->channelCount; ++i) {
        const FormatChannel& c = info->channels[i];
        const ChannelType type = info->type == ChannelType::Srgb && c.component == 3 ? ChannelType::Unorm : info->type;
        color[c.component] = DecodeChannel(type, c.bits, ReadBits(texel, c.bitOffset, c.bits));
    }
    return true;
}

bool EncodeRawChannels(Format format, const std::uint32_t values[4], std::uint8_t* texel)
{
    const FormatInfo* info = FindFormat(format);
    if (!info || info->channelCount == 0) return false;
    std::memset(texel, 0, info->bytesPerBlock);
    for (unsigned i = 0; i < info->channelCount; ++i) {
        const FormatChannel& c = info->channels[i];
        const std::uint32_t mask = c.bits >= 32 ? 0xffffffffu : (1u << c.bits) - 1;
        WriteBits(texel, c.bitOffset, c.bits, values[c.component] & mask);
    }
    return true;
}

bool EncodeDepthStencil(Format format, float depth, std::uint8_t stencil, std::uint32_t clearFlags,
                        std::uint8_t* texel)
{
    const bool writeDepth = clearFlags & kClearDepth;
    const bool writeStencil = clearFlags & kClearStencil;
    const float d = std::clamp(depth, 0.0f, 1.0f);
    switch (format) {
    case Format::D24_Unorm_S8_Uint:
        if (writeDepth) WriteBits(texel, 0, 24, static_cast<std::uint32_t>(std::lround(d * 16777215.0)));
        if (writeStencil) texel[3] = stencil;
        return true;
    case Format::D32_Float_S8X24_Uint:
        if (writeDepth) std::memcpy(texel, &d, 4);
        if (writeStencil) texel[4] = stencil;
        return true;
    case Format::D32_Float:
        if (writeDepth) std::memcpy(texel, &d, 4);
        return true;
    case Format::D16_Unorm:
        if (writeDepth) WriteBits(texel, 0, 16, static_cast<std::uint32_t>(std::lround(d * 65535.0)));
        return true;
    default:
        return false;
    }
}

bool DecodeDepthStencil(Format format, const std::uint8_t* texel, float* depth, std::uint8_t* stencil)
{
    *stencil = 0;
    switch (format) {
    case Format::D24_Unorm_S8_Uint:
    case Format::R24_Unorm_X8_Typeless:
    case Format::X24_Typeless_G8_Uint:
        *depth = static_cast<float>(ReadBits(texel, 0, 24) / 16777215.0);
        *stencil = texel[3];
        return true;
    case Format::D32_Float_S8X24_Uint:
    case Format::R32_Float_X8X24_Typeless:
    case Format::X32_Typeless_G8X24_Uint:
        std::memcpy(depth, texel, 4);
        *stencil = texel[4];
        return true;
    case Format::D32_Float:
        std::memcpy(depth, texel, 4);
        return true;
    case Format::D16_Unorm:
        *depth = static_cast<float>(ReadBits(texel, 0, 16) / 65535.0);
        return true;
    default:
        return false;
    }
}

float LinearToSrgb(float value)
{
    const float v = std::clamp(value, 0.0f, 1.0f);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

float SrgbToLinear(float value)
{
    const float v = std::clamp(value, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

}  // namespace host::gpu
