#pragma once
// The name hash of the framework: every type path, property name and
// object name is looked up by it. Hash 0 and power 1 to start; for each
// byte c, taken as a signed 8-bit value, power *= 31 and hash += c * power,
// both modulo 2^32 (the hash is the sum of c[i] * 31^(i+1)).

#include <cstdint>
#include <string_view>

namespace pelk {

constexpr std::uint32_t ComputeNameHash(std::string_view text)
{
    std::uint32_t nHash = 0;
    std::uint32_t nPower = 1;
    for (const char c : text) {
        nPower *= 31u;
        nHash += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))) * nPower;
    }
    return nHash;
}

// The root type "TypeInfo" and the object category "TypeInfo::Object".
inline constexpr std::uint32_t kRootTypeHash = 0xeaa73d68u;
inline constexpr std::uint32_t kObjectTypeHash = 0x6eddb107u;

} // namespace pelk
