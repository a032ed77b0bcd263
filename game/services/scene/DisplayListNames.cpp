#include "game/services/scene/DisplayListNames.h"

#include "host/ByteOrder.h"

#include <cstring>

const char* GetCommandName(const void* pTable, std::size_t nTableSize, std::uint32_t nIndex)
{
    if (!pTable || nTableSize < 4) return nullptr;
    const auto* const pBytes = static_cast<const std::uint8_t*>(pTable);
    if (nIndex >= host::LoadU32Le(pBytes)) return nullptr;
    const std::uint64_t nEntryAt = 4 + 4 * static_cast<std::uint64_t>(nIndex);
    if (nEntryAt + 4 > nTableSize) return nullptr;
    const std::uint32_t nOffset = host::LoadU32Le(pBytes + nEntryAt);
    if (nOffset >= nTableSize) return nullptr;
    if (!std::memchr(pBytes + nOffset, 0, nTableSize - nOffset)) return nullptr;
    return reinterpret_cast<const char*>(pBytes + nOffset);
}
