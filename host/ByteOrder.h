#pragma once
// Words read from and written to byte buffers in a stated byte order, one
// byte at a time, so the buffer need not be aligned and the host's own order
// never shows. Every stored form of the system is little-endian; a few
// headers hold big-endian words. Callers check that the bytes exist first.
// The compilers turn each of these into a single load or store.

#include <cstdint>

namespace host {

inline std::uint16_t LoadU16Le(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadU32Le(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t LoadU64Le(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(LoadU32Le(p)) | (static_cast<std::uint64_t>(LoadU32Le(p + 4)) << 32);
}

inline std::uint32_t LoadU32Be(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline void StoreU16Le(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreU32Le(std::uint8_t* p, std::uint32_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

inline void StoreU64Le(std::uint8_t* p, std::uint64_t value)
{
    StoreU32Le(p, static_cast<std::uint32_t>(value));
    StoreU32Le(p + 4, static_cast<std::uint32_t>(value >> 32));
}

} // namespace host
