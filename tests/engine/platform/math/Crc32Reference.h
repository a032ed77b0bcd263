#pragma once
// A table-driven CRC-32 kept beside the tests as the reference the engine's
// checksum must agree with: sixteen bytes per step through sixteen tables
// (the byte-wise table advanced by 0 to 15 further zero bytes), then the
// byte-wise table for the tail. It is slow and plainly right, and it shares
// no code with the engine's routine.

#include "host/ByteOrder.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace crctest {

inline constexpr int kReferenceStride = 16;

using ReferenceTables = std::array<std::array<std::uint32_t, 256>, kReferenceStride>;

constexpr ReferenceTables MakeReferenceTables()
{
    ReferenceTables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        tables[0][n] = c;
    }
    for (int t = 1; t < kReferenceStride; ++t) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            const std::uint32_t previous = tables[t - 1][n];
            tables[t][n] = tables[0][previous & 0xFFu] ^ (previous >> 8);
        }
    }
    return tables;
}

inline constexpr ReferenceTables kReferenceTables = MakeReferenceTables();

// Table t holds the effect of a byte followed by t zero bytes.
inline std::uint32_t ReferenceFold(std::uint32_t word, int firstTable)
{
    const auto& t = kReferenceTables;
    return t[firstTable + 3][word & 0xFFu] ^ t[firstTable + 2][(word >> 8) & 0xFFu] ^
           t[firstTable + 1][(word >> 16) & 0xFFu] ^ t[firstTable][word >> 24];
}

// CRC of length bytes at p continuing from previous (0 to start).
inline std::uint32_t ReferenceCrc32(const std::uint8_t* p, std::size_t length, std::uint32_t previous)
{
    std::uint32_t c = ~previous;
    for (std::size_t blocks = length / kReferenceStride; blocks != 0; --blocks) {
        const std::uint32_t w0 = host::LoadU32Le(p) ^ c;
        const std::uint32_t w1 = host::LoadU32Le(p + 4);
        const std::uint32_t w2 = host::LoadU32Le(p + 8);
        const std::uint32_t w3 = host::LoadU32Le(p + 12);
        c = ReferenceFold(w0, 12) ^ ReferenceFold(w1, 8) ^ ReferenceFold(w2, 4) ^ ReferenceFold(w3, 0);
        p += kReferenceStride;
    }
    for (std::size_t rest = length % kReferenceStride; rest != 0; --rest)
        c = kReferenceTables[0][(c ^ *p++) & 0xFFu] ^ (c >> 8);
    return ~c;
}

} // namespace crctest
