#include "engine/gfx/shaders/ShaderBindingTable.h"

#include <algorithm>

namespace vexa {

namespace {

bool SetBinding(ShaderBindingTable* pTable, ShaderBindingEntry* pEntries, std::uint32_t nId,
                std::int32_t nFirst, std::int32_t nSecond, const void* pData)
{
    const std::int32_t nIndex = BindingEntryIndex(nId);
    if (!pTable || nIndex < 0) return false;
    ShaderBindingEntry& entry = pEntries[nIndex];
    entry.m_nFirst = nFirst < 0 ? ShaderBindingTable::kUnboundFirst : nFirst;
    entry.m_nSecond = nSecond < 0 ? ShaderBindingTable::kDefaultSecond : nSecond;
    entry.m_pData = pData;
    // The bound follows the value as passed; a negative one leaves it.
    const std::int32_t nBound = std::max<std::int32_t>(pTable->m_nRegisterBound, nSecond + 1);
    pTable->m_nRegisterBound = static_cast<std::uint16_t>(std::min<std::int32_t>(nBound, 0xFFFF));
    pTable->m_nClean = 0;
    return true;
}

} // namespace

std::int32_t BindingEntryIndex(std::uint32_t nId)
{
    const std::uint32_t nGroup = ((nId >> 3) & 15) + 9 * (nId >> 7);
    const std::uint32_t nIndex = 8 * nGroup + nId % 8;
    return nIndex < ShaderBindingTable::kEntryCount ? static_cast<std::int32_t>(nIndex) : -1;
}

void InitBindingTables(ShaderBindingTable* pTable)
{
    if (!pTable) return;
    const ShaderBindingEntry unbound{ShaderBindingTable::kUnboundFirst, ShaderBindingTable::kDefaultSecond, 0,
                                     nullptr};
    std::fill(std::begin(pTable->m_aPrimary), std::end(pTable->m_aPrimary), unbound);
    std::fill(std::begin(pTable->m_aSecondary), std::end(pTable->m_aSecondary), unbound);
    pTable->m_nRegisterBound = 0;
    pTable->m_nClean = 1;
}

bool SetPrimaryBinding(ShaderBindingTable* pTable, std::uint32_t nId, std::int32_t nFirst,
                       std::int32_t nSecond, const void* pData)
{
    return pTable && SetBinding(pTable, pTable->m_aPrimary, nId, nFirst, nSecond, pData);
}

bool SetSecondaryBinding(ShaderBindingTable* pTable, std::uint32_t nId, std::int32_t nFirst,
                         std::int32_t nSecond, const void* pData)
{
    return pTable && SetBinding(pTable, pTable->m_aSecondary, nId, nFirst, nSecond, pData);
}

bool SetBindingData(ShaderBindingTable* pTable, std::uint32_t nId, const void* pData)
{
    const std::int32_t nIndex = BindingEntryIndex(nId);
    if (!pTable || nIndex < 0) return false;
    pTable->m_aPrimary[nIndex].m_pData = pData;
    return true;
}

const void* GetBindingData(const ShaderBindingTable& table, std::uint32_t nId)
{
    const std::int32_t nIndex = BindingEntryIndex(nId);
    return nIndex < 0 ? nullptr : table.m_aPrimary[nIndex].m_pData;
}

} // namespace vexa
