#pragma once
// Powers of two in 32-bit arithmetic.

#include <bit>
#include <cstdint>

namespace vexa {

// The smallest power of two not below n (n not 0), as the highest set bit
// of 2n - 1 taken in 32-bit arithmetic: 1 gives 1, 5 gives 8, and an n
// above 2^31 wraps (0xffffffff gives 0x80000000).
constexpr std::uint32_t RoundUpToPowerOfTwo(std::uint32_t n)
{
    return std::bit_floor(static_cast<std::uint32_t>(2u * n - 1u));
}

} // namespace vexa
