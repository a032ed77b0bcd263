#pragma once
// The two resource binding tables of a shader. Each holds 80 entries in 10
// groups of 8; a packed binding id a addresses entry 8 x group + (a mod 8)
// with group = ((a >> 3) & 15) + 9 x (a >> 7), so ids 0-79 reach groups
// 0-9 and ids 128-135 group 9 again (the resource types from 128 on). The shader's set-up fills the tables from
// the archive's binding list (the first table with each binding's first
// id, the second with its second id when that differs), and the texture
// slot collection reads them. Ids come from archive data: an id that
// addresses no entry is refused.

#include <cstdint>

namespace vexa {

struct ShaderBindingEntry {
    std::int32_t m_nFirst;  // 16: not bound
    std::int32_t m_nSecond; // 8 by default
    std::uint32_t m_nWord;
    const void* m_pData;
};

struct ShaderBindingTable {
    static constexpr std::uint32_t kEntryCount = 80;
    static constexpr std::int32_t kUnboundFirst = 16;
    static constexpr std::int32_t kDefaultSecond = 8;

    ShaderBindingEntry m_aPrimary[kEntryCount];
    ShaderBindingEntry m_aSecondary[kEntryCount];
    std::uint16_t m_nRegisterBound;
    std::uint16_t m_nClean;
};

// The entry a packed binding id addresses, or -1 when it addresses none.
std::int32_t BindingEntryIndex(std::uint32_t nId);
// Every entry of both tables unbound (16, 8, 0), register bound 0, clean.
void InitBindingTables(ShaderBindingTable* pTable);
// Writes the addressed entry of the first or second table: a negative first
// value stores 16, a negative second 8, the data as given; the register
// bound grows to second + 1 (as passed) and the table is no longer clean.
// False, nothing written, for an id that addresses no entry.
bool SetPrimaryBinding(ShaderBindingTable* pTable, std::uint32_t nId, std::int32_t nFirst,
                       std::int32_t nSecond, const void* pData);
bool SetSecondaryBinding(ShaderBindingTable* pTable, std::uint32_t nId, std::int32_t nFirst,
                         std::int32_t nSecond, const void* pData);

// The data pointer of the first table's entry an id addresses, set alone
// (a resource bound directly in the shader's bindings); false for an id
// that addresses no entry.
bool SetBindingData(ShaderBindingTable* pTable, std::uint32_t nId, const void* pData);
// That data pointer; none for an id that addresses no entry.
const void* GetBindingData(const ShaderBindingTable& table, std::uint32_t nId);

} // namespace vexa
