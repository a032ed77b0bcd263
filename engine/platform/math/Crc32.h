#pragma once
// CRC-32 of ISO 3309 / ITU-T V.42 (reflected polynomial 0xEDB88320, the one
// zlib uses), chained through the previous value. The framework's task graph
// keys its data by these checksums.

#include <cstdint>
#include <span>

namespace vexa {

// The byte-wise table: entry n is the CRC register after shifting n through
// eight steps (0, 0x77073096, 0xEE0E612C, 0x990951BA, ...).
std::span<const std::uint32_t, 256> GetCrc32Table();

// CRC of length bytes at pData continuing from previous (0 to start). Zero
// bytes give previous unchanged; so does a null pData, which holds no bytes.
std::uint32_t ComputeCrc32(const void* pData, std::uint32_t length, std::uint32_t previous);

} // namespace vexa
