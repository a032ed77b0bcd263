#pragma once
// What the GPU layer knows of each format, independent of any back-end: its
// block size, its typeless family, whether it is depth, stencil, sRGB,
// integer or block-compressed, and how a colour is written into and read out
// of its texels (clears and resolves of the headless back-end, tests).
#include "host/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>

namespace host::gpu {

enum class ChannelType : std::uint8_t { None, Unorm, Snorm, Uint, Sint, Float, Srgb };

enum FormatFlag : std::uint32_t {
    kFormatTypeless = 0x1,
    kFormatSrgb = 0x2,
    kFormatDepth = 0x4,         // a depth-stencil format (D*)
    kFormatStencil = 0x8,       // the depth-stencil format has a stencil plane
    kFormatCompressed = 0x10,   // 4x4 blocks
    kFormatDepthRead = 0x20,    // a shader view of the depth plane (R24_UNORM_X8, R32_FLOAT_X8X24)
    kFormatStencilRead = 0x40,  // a shader view of the stencil plane, read in .g (X24_G8, X32_G8X24)
    kFormatNoRenderTarget = 0x80,  // never a render target in this layer (A8: no output swizzle)
    kFormatBufferOnly = 0x100,  // three-channel 32-bit formats: buffers only
};

struct FormatChannel {
    std::uint8_t component = 0;  // 0 r, 1 g, 2 b, 3 a
    std::uint8_t bitOffset = 0;
    std::uint8_t bits = 0;
};

struct FormatInfo {
    Format format = Format::Unknown;
    const char* name = "";
    Format family = Format::Unknown;   // the typeless format of its family (itself when typeless)
    std::uint8_t bytesPerBlock = 0;    // per texel, or per 4x4 block when compressed
    std::uint32_t flags = 0;
    ChannelType type = ChannelType::None;
    std::uint8_t channelCount = 0;
    FormatChannel channels[4] = {};
};

// Every format of the table, in format order.
const FormatInfo* AllFormats(std::size_t* count);
// The row of one format; null for a number that is no format of the table.
const FormatInfo* FindFormat(Format format);
inline bool IsKnownFormat(Format format) { return FindFormat(format) != nullptr; }

bool HasFormatFlag(Format format, std::uint32_t flag);
inline bool IsTypeless(Format f) { return HasFormatFlag(f, kFormatTypeless); }
inline bool IsDepthFormat(Format f) { return HasFormatFlag(f, kFormatDepth); }
inline bool IsCompressed(Format f) { return HasFormatFlag(f, kFormatCompressed); }

// True when a view of this format may be made over a resource of that one:
// the same format, or a member of the resource's typeless family.
bool IsViewFormatCompatible(Format resourceFormat, Format viewFormat);
// True when a copy between resources of the two formats is allowed: the same
// typeless family (or the same format).
bool AreCopyCompatible(Format a, Format b);

// Byte sizes of one mip of a subresource in the layer's packed layout: rows
// of blocks for compressed formats, tight rows otherwise.
std::uint32_t BlockWidth(Format format);   // 4 for compressed formats, else 1
std::uint32_t RowPitch(Format format, std::uint32_t width);
std::uint32_t RowCount(Format format, std::uint32_t height);
std::uint64_t SliceSize(Format format, std::uint32_t width, std::uint32_t height);

// Writes a colour (r, g, b, a; unsigned integer formats take the integer part)
// into one texel; false for formats without channels (compressed, depth).
bool EncodeColor(Format format, const float color[4], std::uint8_t* texel);
// Reads one texel back as a colour; the missing channels read 0, alpha 1.
bool DecodeColor(Format format, const std::uint8_t* texel, float color[4]);
// Writes raw unsigned values into the channels of one texel (unordered-access
// integer clears); each value is cut to the channel's width.
bool EncodeRawChannels(Format format, const std::uint32_t values[4], std::uint8_t* texel);

// Depth and stencil texel forms of the depth-stencil formats, in the layer's
// CPU layout (the one a staging copy shows): D24S8 is depth in bits 0-23 and
// stencil in 24-31 of one word; D32S8X24 is a float then the stencil byte.
bool EncodeDepthStencil(Format format, float depth, std::uint8_t stencil, std::uint32_t clearFlags,
                        std::uint8_t* texel);
bool DecodeDepthStencil(Format format, const std::uint8_t* texel, float* depth, std::uint8_t* stencil);

float LinearToSrgb(float value);
float SrgbToLinear(float value);

}  // namespace host::gpu
