#pragma once
// Writer of "GT1V" texture files, for the demo data set and for test
// fixtures. It writes what it is given: the caller supplies each texture's
// header fields and its pixel data already in stored order (per level,
// largest first: every slice, or every cube's six faces, or every depth
// slice), so that a test can also write files the loader must refuse.
//
// Layout written (little-endian):
//   header: "GT1V", version, a spare word, header size, texture count, and
//           from "0500" on the platform word and the data-block area size;
//           then any extra header bytes
//   offset table: one u32 per texture, the entry's offset from the start
//   data-block area: blocks {id u16, payload words u8, last flag u8, payload}
//   entries: packed 64-bit header, extended header (when asked for), pixels

#include <cstdint>
#include <vector>

namespace datawriters {

using Gt1vBytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kGt1vVersion0200 = 0x30303230;
inline constexpr std::uint32_t kGt1vVersion0300 = 0x30303330;
inline constexpr std::uint32_t kGt1vVersion0400 = 0x30303430;
inline constexpr std::uint32_t kGt1vVersion0500 = 0x30303530;
inline constexpr std::uint32_t kGt1vVersion0600 = 0x30303630;

struct Gt1vDataBlock {
    std::uint16_t m_nId = 0;
    std::vector<std::uint32_t> m_payload; // at most 255 words
    std::uint8_t m_nLast = 0;             // the flag as stored; the loader rewrites it
};

struct Gt1vTexture {
    // Packed header fields.
    std::uint32_t m_nKind = 0;  // 0 2D, 1 cube, 2 volume, 3 2D array, 4 cube array
    std::uint32_t m_nMips = 1;
    std::uint32_t m_nFormat = 0;
    std::uint32_t m_nLog2Width = 0;
    std::uint32_t m_nLog2Height = 0;
    std::uint32_t m_nLog2Depth = 0;
    std::uint32_t m_nDataBlocks = 0; // k: how many blocks of the chain belong to it
    std::uint32_t m_nAddressU = 0, m_nAddressV = 0, m_nAddressW = 0;
    std::uint32_t m_nMagFilter = 0, m_nMinFilter = 0, m_nMipFilter = 0, m_nAnisotropy = 0;
    std::uint32_t m_nExtendedMark = 0; // bits 60-63: not 0 announces an extended header
    // Extended header, written when m_bExtended (size 12, 16 or 20; more
    // adds zero bytes).
    bool m_bExtended = false;
    std::uint32_t m_nExtendedSize = 20;
    float m_fMipLodBias = 0.0f;
    std::uint32_t m_nExtendedFlags = 0; // bits 0-3 LOD limit, 4-15 array size / cube count, byte 3 view set
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
    Gt1vBytes m_pixels;
};

struct Gt1vFile {
    std::uint32_t m_nVersion = kGt1vVersion0600;
    std::uint32_t m_nPlatform = 0;             // "0500" on
    Gt1vBytes m_headerExtra;                   // bytes after the fixed header, counted in the header size
    std::int64_t m_nHeaderSizeOverride = -1;   // else the fixed part plus the extra bytes
    std::int64_t m_nDataBlockBytesOverride = -1;
    std::vector<Gt1vDataBlock> m_dataBlocks;
    std::vector<Gt1vTexture> m_textures;
};

std::uint64_t PackGt1vHeader(const Gt1vTexture& texture);
Gt1vBytes WriteGt1vFile(const Gt1vFile& file);

// Stored bytes of one image (the file's size rule): block-compressed
// formats are rounded to whole 4x4 blocks in 2D and 2D-array textures only.
std::uint32_t Gt1vImageBytes(std::uint32_t nKind, std::uint32_t nBitsPerPixel, bool bBlockCompressed,
                             std::uint32_t nWidth, std::uint32_t nHeight);

} // namespace datawriters
