// CRC-32 through libdeflate, which folds the data with carry-less
// multiplication where the processor has it (chosen at run time) and falls
// back to table slicing where it does not. libdeflate's chaining convention
// is zlib's, the one ComputeCrc32 documents, so its value is returned as it
// stands; only the null buffer is handled here, since libdeflate answers 0
// for it where ComputeCrc32 keeps the previous value.

#include "engine/platform/math/Crc32.h"

#include <libdeflate.h>

#include <array>

namespace vexa {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) != 0 ? (c >> 1) ^ kPolynomial : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

} // namespace

std::span<const std::uint32_t, 256> GetCrc32Table()
{
    return kTable;
}

std::uint32_t ComputeCrc32(const void* pData, std::uint32_t length, std::uint32_t previous)
{
    if (pData == nullptr)
        return previous;
    return libdeflate_crc32(previous, pData, length);
}

} // namespace vexa
