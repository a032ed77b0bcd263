// CRC-32, sixteen bytes per step. The sixteen tables are the byte-wise table
// advanced by 0 to 15 further zero bytes, so one step folds sixteen bytes with
// sixteen look-ups; the result is that of the byte-wise definition.

#include "engine/platform/math/Crc32.h"

#include <array>
#include <cstddef>

namespace vexa {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;
constexpr int kStride = 16;

using CrcTables = std::array<std::array<std::uint32_t, 256>, kStride>;

constexpr CrcTables MakeTables()
{
    CrcTables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) != 0 ? (c >> 1) ^ kPolynomial : c >> 1;
        tables[0][n] = c;
    }
    for (int t = 1; t < kStride; ++t) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            const std::uint32_t previous = tables[t - 1][n];
            tables[t][n] = tables[0][previous & 0xFFu] ^ (previous >> 8);
        }
    }
    return tables;
}

constexpr CrcTables kTables = MakeTables();

std::uint32_t LoadLittleEndian32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Table t holds the effect of a byte followed by t zero bytes.
std::uint32_t Fold(std::uint32_t word, int firstTable)
{
    return kTables[firstTable + 3][word & 0xFFu] ^ kTables[firstTable + 2][(word >> 8) & 0xFFu] ^
           kTables[firstTable + 1][(word >> 16) & 0xFFu] ^ kTables[firstTable][word >> 24];
}

} // namespace

std::span<const std::uint32_t, 256> GetCrc32Table()
{
    return kTables[0];
}

std::uint32_t ComputeCrc32(const void* pData, std::uint32_t length, std::uint32_t previous)
{
    if (pData == nullptr)
        return previous;
    const auto* p = static_cast<const std::uint8_t*>(pData);
    std::uint32_t c = ~previous;

    for (std::uint32_t blocks = length / kStride; blocks != 0; --blocks) {
        const std::uint32_t w0 = LoadLittleEndian32(p) ^ c;
        const std::uint32_t w1 = LoadLittleEndian32(p + 4);
        const std::uint32_t w2 = LoadLittleEndian32(p + 8);
        const std::uint32_t w3 = LoadLittleEndian32(p + 12);
        c = Fold(w0, 12) ^ Fold(w1, 8) ^ Fold(w2, 4) ^ Fold(w3, 0);
        p += kStride;
    }
    for (std::uint32_t rest = length % kStride; rest != 0; --rest)
        c = kTables[0][(c ^ *p++) & 0xFFu] ^ (c >> 8);
    return ~c;
}

} // namespace vexa
