#pragma once
// The name tables of display-list commands: a 32-bit count, then one 32-bit
// offset per name from the table's start, then the names (NUL-terminated).

#include <cstddef>
#include <cstdint>

// The index-th name; null for an index at or past the count, an offset
// entry or an offset outside the table, or a name without its NUL inside it.
const char* GetCommandName(const void* pTable, std::size_t nTableSize, std::uint32_t nIndex);
