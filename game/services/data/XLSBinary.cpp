#include "game/services/data/XLSBinary.h"

#include "game/services/baselib/GameAllocation.h"
#include "game/services/data/DataWords.h"

#include <cstring>

bool CXLSBinary::Attach(const void* pTable, std::size_t nSize)
{
    m_pData = nullptr;
    m_nSize = 0;
    if (pTable == nullptr || nSize < kHeaderSize) return false;
    const auto* const p = static_cast<const std::uint8_t*>(pTable);
    if (p[0] != 'X' || p[1] != 'L' || datafiles::LoadU16Le(p + 2) != kVersion) return false;
    if (datafiles::LoadU32Le(p + 12) > nSize) return false;
    m_pData = p;
    m_nSize = nSize;
    return true;
}

void CXLSBinary::Detach(bool bFree)
{
    if (bFree && m_pData != nullptr) GameFree(const_cast<std::uint8_t*>(m_pData));
    m_pData = nullptr;
    m_nSize = 0;
}

std::uint16_t CXLSBinary::GetRowSize() const
{
    return m_pData != nullptr ? datafiles::LoadU16Le(m_pData + 10) : 0;
}

std::uint32_t CXLSBinary::GetRowAreaOffset() const
{
    return m_pData != nullptr ? datafiles::LoadU32Le(m_pData + 12) : 0;
}

std::uint32_t CXLSBinary::GetRowCount() const
{
    const std::uint16_t nRowSize = GetRowSize();
    if (nRowSize == 0) return 0;
    const std::uint64_t nRows = (m_nSize - GetRowAreaOffset()) / nRowSize;
    return nRows > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(nRows);
}

int CXLSBinary::GetColumnType(std::uint32_t nColumn) const
{
    if (m_pData == nullptr) return -1;
    const std::uint64_t nAt = kHeaderSize + static_cast<std::uint64_t>(nColumn);
    if (nAt >= GetRowAreaOffset()) return -1;
    return m_pData[nAt];
}

std::uint32_t CXLSBinary::GetCellWidth(int nType)
{
    switch (nType) {
    case 0: case 1: case 4: case 7: return 4;
    case 2: case 5: return 2;
    case 3: case 6: return 1;
    default: return 0;
    }
}

const char* CXLSBinary::GetCellText(std::uint32_t nRow, std::uint32_t nColumn) const
{
    static const char kEmpty[] = "";
    if (GetColumnType(nColumn) != 0 || nRow >= GetRowCount()) return kEmpty;

    std::uint64_t nCellInRow = 0;
    for (std::uint32_t c = 0; c < nColumn; ++c) nCellInRow += GetCellWidth(GetColumnType(c));
    if (nCellInRow + 4 > GetRowSize()) return kEmpty;

    const std::uint64_t nRowArea = GetRowAreaOffset();
    const std::uint64_t nCell = nRowArea + static_cast<std::uint64_t>(nRow) * GetRowSize() + nCellInRow;
    const std::uint64_t nText = nRowArea + datafiles::LoadU32Le(m_pData + nCell);
    if (nText >= m_nSize) return kEmpty;
    const char* const pText = reinterpret_cast<const char*>(m_pData + nText);
    if (std::memchr(pText, 0, m_nSize - nText) == nullptr) return kEmpty;
    return pText;
}
