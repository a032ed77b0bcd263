#include "tools/datawriters/Gt1vWriter.h"

#include "tools/datawriters/PackageWriter.h"

#include <cstring>

namespace datawriters {

namespace {

std::uint32_t Bits(std::uint32_t nValue, std::uint32_t nWidth)
{
    return nValue & ((1u << nWidth) - 1);
}

std::uint32_t FixedHeaderBytes(std::uint32_t nVersion)
{
    return ((nVersion >> 8) & 0xFF) >= '5' ? 28 : 20;
}

std::uint32_t DataBlockAreaBytes(const Gt1vFile& file)
{
    std::uint32_t n = 0;
    for (const Gt1vDataBlock& block : file.m_dataBlocks) n += 4 + 4 * static_cast<std::uint32_t>(block.m_payload.size());
    return n;
}

} // namespace

std::uint64_t PackGt1vHeader(const Gt1vTexture& t)
{
    return std::uint64_t{Bits(t.m_nKind, 4)} | std::uint64_t{Bits(t.m_nMips, 4)} << 4 |
           std::uint64_t{Bits(t.m_nFormat, 8)} << 8 | std::uint64_t{Bits(t.m_nLog2Width, 4)} << 16 |
           std::uint64_t{Bits(t.m_nLog2Height, 4)} << 20 | std::uint64_t{Bits(t.m_nLog2Depth, 4)} << 24 |
           std::uint64_t{Bits(t.m_nDataBlocks, 4)} << 28 | std::uint64_t{Bits(t.m_nAddressU, 2)} << 32 |
           std::uint64_t{Bits(t.m_nAddressV, 2)} << 36 | std::uint64_t{Bits(t.m_nAddressW, 2)} << 40 |
           std::uint64_t{Bits(t.m_nMagFilter, 2)} << 44 | std::uint64_t{Bits(t.m_nMinFilter, 2)} << 48 |
           std::uint64_t{Bits(t.m_nMipFilter, 4)} << 52 | std::uint64_t{Bits(t.m_nAnisotropy, 3)} << 56 |
           std::uint64_t{Bits(t.m_bExtended ? (t.m_nExtendedMark ? t.m_nExtendedMark : 1) : t.m_nExtendedMark, 4)}
               << 60;
}

Gt1vBytes WriteGt1vFile(const Gt1vFile& file)
{
    Gt1vBytes out;
    const std::uint32_t nFixed = FixedHeaderBytes(file.m_nVersion);
    const std::uint32_t nHeaderSize = file.m_nHeaderSizeOverride >= 0
                                          ? static_cast<std::uint32_t>(file.m_nHeaderSizeOverride)
                                          : nFixed + static_cast<std::uint32_t>(file.m_headerExtra.size());
    const std::uint32_t nAreaBytes = file.m_nDataBlockBytesOverride >= 0
                                         ? static_cast<std::uint32_t>(file.m_nDataBlockBytesOverride)
                                         : DataBlockAreaBytes(file);
    PutU32(out, 0x56315447); // "GT1V"
    PutU32(out, file.m_nVersion);
    PutU32(out, 0);
    PutU32(out, nHeaderSize);
    PutU32(out, static_cast<std::uint32_t>(file.m_textures.size()));
    if (nFixed == 28) {
        PutU32(out, file.m_nPlatform);
        PutU32(out, nAreaBytes);
    }
    out.insert(out.end(), file.m_headerExtra.begin(), file.m_headerExtra.end());

    // Offsets of the entries: after the table and the data-block area.
    std::uint32_t nOffset = static_cast<std::uint32_t>(out.size() + 4 * file.m_textures.size()) +
                            (nFixed == 28 ? DataBlockAreaBytes(file) : 0);
    for (const Gt1vTexture& texture : file.m_textures) {
        PutU32(out, nOffset);
        nOffset += 8 + (texture.m_bExtended ? texture.m_nExtendedSize : 0) +
                   static_cast<std::uint32_t>(texture.m_pixels.size());
    }
    if (nFixed == 28) {
        for (const Gt1vDataBlock& block : file.m_dataBlocks) {
            PutU16(out, block.m_nId);
            out.push_back(static_cast<std::uint8_t>(block.m_payload.size()));
            out.push_back(block.m_nLast);
            for (const std::uint32_t nWord : block.m_payload) PutU32(out, nWord);
        }
    }
    for (const Gt1vTexture& texture : file.m_textures) {
        const std::uint64_t h = PackGt1vHeader(texture);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(h >> (8 * i)));
        if (texture.m_bExtended) {
            PutU32(out, texture.m_nExtendedSize);
            std::uint32_t nBias;
            std::memcpy(&nBias, &texture.m_fMipLodBias, 4);
            PutU32(out, nBias);
            PutU32(out, texture.m_nExtendedFlags);
            if (texture.m_nExtendedSize >= 16) PutU32(out, texture.m_nWidth);
            if (texture.m_nExtendedSize >= 20) PutU32(out, texture.m_nHeight);
            if (texture.m_nExtendedSize > 20) out.insert(out.end(), texture.m_nExtendedSize - 20, 0);
        }
        out.insert(out.end(), texture.m_pixels.begin(), texture.m_pixels.end());
    }
    return out;
}

std::uint32_t Gt1vImageBytes(std::uint32_t nKind, std::uint32_t nBitsPerPixel, bool bBlockCompressed,
                             std::uint32_t nWidth, std::uint32_t nHeight)
{
    if (!bBlockCompressed) return nWidth * nBitsPerPixel / 8 * nHeight;
    const bool bRounded = nKind == 0 || nKind == 3;
    const std::uint32_t nPitch = (bRounded ? (nWidth + 3) & ~3u : nWidth) * nBitsPerPixel / 2;
    return (bRounded ? (nHeight + 3) & ~3u : nHeight) * nPitch / 4;
}

} // namespace datawriters
