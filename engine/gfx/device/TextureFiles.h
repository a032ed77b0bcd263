#pragma once
// "GT1V" texture files: loading every texture of a file into a texture slot
// table over a description array, as immutable GPU textures with their
// shader views, optionally dropping the largest mip levels.
//
// Layout (little-endian): a 20-byte header ("0200" to "0400") or 28-byte
// header ("0500" on: a platform word of 0 or 10, then the size of the
// data-block area), the rest of the header, an offset table of one u32 per
// texture (skipped: the entries are read one after the other), the
// data-block area, then per texture an 8-byte packed header, from "0600" an
// optional extended header, and the pixel data of its levels, largest first
// (per level: every slice, or every cube's six faces, or every depth slice).
//
// A file is external input: a wrong magic or version, a short read, a mip
// count the sizes cannot hold, an entry of an unknown kind, an extended
// header shorter than its fixed part or a data-block chain that runs past
// its area refuses the whole file (null, everything made so far released).
// Extended headers longer than 20 bytes have their extra bytes skipped.
// Compressed cube and volume levels smaller than one 4x4 block are stored
// short; they are padded to a whole block before creation.

#include "engine/gfx/device/GpuResources.h"

#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class IInputStream;

inline constexpr std::uint32_t kTextureFileMagic = 0x56315447; // "GT1V"
// Versions as their four ASCII digits read as a u32.
inline constexpr std::uint32_t kTextureFileVersion0200 = 0x30303230;
inline constexpr std::uint32_t kTextureFileVersion0300 = 0x30303330;
inline constexpr std::uint32_t kTextureFileVersion0400 = 0x30303430;
inline constexpr std::uint32_t kTextureFileVersion0500 = 0x30303530; // platform word and data-block area
inline constexpr std::uint32_t kTextureFileVersion0600 = 0x30303630; // extended entry headers
inline constexpr std::uint32_t kTextureFileVersion4600 = 0x30303634; // "1600"-"4600" read as "0600"
inline constexpr std::int32_t kAllTextureLevels = 0x7fffffff;

struct TextureFileHeader {
    std::uint32_t m_nMagic = 0;
    std::uint32_t m_nVersion = 0;
    std::uint32_t m_nUnused = 0;
    std::uint32_t m_nHeaderSize = 0;    // the reader skips what lies past the fixed part
    std::uint32_t m_nTextureCount = 0;
    std::uint32_t m_nPlatform = 0;      // "0500" on: 0 or 10
    std::uint32_t m_nDataBlockBytes = 0; // "0500" on: size of the data-block area
};

// The extended entry header, or its defaults (bias 0, flags 0, the
// power-of-two sizes of the packed header).
struct TextureExtendedHeader {
    std::uint32_t m_nSize = 0;
    float m_fMipLodBias = 0.0f;
    std::uint32_t m_nFlags = 0; // bits 0-3 LOD limit, 4-15 array size or cube count, byte 3 active view set
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
};

// Fields of the packed 64-bit entry header.
namespace gt1v {
inline std::uint32_t Field(std::uint64_t h, std::uint32_t nShift, std::uint32_t nBits)
{
    return static_cast<std::uint32_t>(h >> nShift) & ((1u << nBits) - 1);
}
inline std::uint32_t Kind(std::uint64_t h) { return Field(h, 0, 4); }
inline std::uint32_t MipCount(std::uint64_t h) { return Field(h, 4, 4); }
inline std::uint32_t Format(std::uint64_t h) { return Field(h, 8, 8); }
inline std::uint32_t Log2Width(std::uint64_t h) { return Field(h, 16, 4); }
inline std::uint32_t Log2Height(std::uint64_t h) { return Field(h, 20, 4); }
inline std::uint32_t Log2Depth(std::uint64_t h) { return Field(h, 24, 4); }
inline std::uint32_t DataBlockCount(std::uint64_t h) { return Field(h, 28, 4); }
inline bool HasExtendedHeader(std::uint64_t h) { return Field(h, 60, 4) != 0; }
} // namespace gt1v

// Reads and checks the header, then skips the rest of it.
bool ReadTextureFileHeader(IInputStream* pStream, TextureFileHeader* pHeader);
// Loads every texture of the stream, dropping nFirstMip largest levels and
// every level above 2^nLargestLevel texels; one reference, or null.
TextureSlotTable* CreateTextureFromStreamRange(CGraphicsDevice* pDevice, IInputStream* pStream,
                                               std::uint32_t nFirstMip, std::int32_t nLargestLevel);
TextureSlotTable* CreateTextureFromStream(CGraphicsDevice* pDevice, IInputStream* pStream);
// A slot table of nSlots null slots without a description array.
TextureSlotTable* CreateTextureObject(CGraphicsDevice* pDevice, std::int32_t nSlots);
// Drops levels from a packed header (mip count and log2 sizes) and the
// extended header's width and height; returns how many were dropped.
std::uint32_t LimitTextureMips(std::uint64_t* pHeader, std::uint32_t nFirstMip, std::int32_t nLargestLevel,
                               TextureExtendedHeader* pExtended);

// Bytes of one image of a level of a texture kind (the stored size rule).
std::uint64_t TextureFileImageSize(std::uint32_t nKind, std::uint32_t nFormat, std::uint32_t nWidth,
                                   std::uint32_t nHeight);

// A description array of n descriptions and nExtraBytes further bytes,
// linked into the device's list; and a slot table over an array (or none).
TextureDescriptionArray* CreateTextureDescriptionArray(CGraphicsDevice* pDevice, std::int32_t nCount,
                                                       std::size_t nExtraBytes);
TextureSlotTable* CreateTextureSlotTable(CGraphicsDevice* pDevice, TextureDescriptionArray* pArray,
                                         std::int32_t nSlots);

} // namespace vexa
