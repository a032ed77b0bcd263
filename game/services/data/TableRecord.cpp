#include "game/services/data/TableRecord.h"

#include "game/services/baselib/GameAllocation.h"
#include "game/services/data/DataWords.h"

#include <iterator>

namespace {

struct SLayout {
    std::uint32_t m_nFirstIndex;
    std::uint32_t m_nStride;
    bool m_bSwap;
};

constexpr SLayout kLayouts[] = {
    {1, 2, false}, {1, 1, false}, {0, 2, false}, {1, 2, true}, {1, 1, true}, {0, 2, true},
};

} // namespace

void TableRecord::Attach(std::uint32_t nLayout, const void* pData, std::size_t nSize)
{
    m_pData = static_cast<const std::uint8_t*>(pData);
    m_nSize = pData != nullptr ? nSize : 0;
    if (nLayout < std::size(kLayouts)) {
        m_nFirstIndex = kLayouts[nLayout].m_nFirstIndex;
        m_nStride = kLayouts[nLayout].m_nStride;
        m_bSwap = kLayouts[nLayout].m_bSwap;
    } else {
        m_bSwap = false;
    }
}

void TableRecord::AttachOwned(std::uint32_t nLayout, void* pData, std::size_t nSize, ITableBlockReleaser* pReleaser)
{
    Release();
    Attach(nLayout, pData, nSize);
    m_pReleaser = pReleaser;
    m_bOwned = pData != nullptr;
}

bool TableRecord::ReadWord(std::uint64_t nWord, std::uint32_t& nValue) const
{
    if (m_pData == nullptr || nWord >= m_nSize / 4) return false;
    const std::uint8_t* const p = m_pData + nWord * 4;
    nValue = m_bSwap ? datafiles::LoadU32Be(p) : datafiles::LoadU32Le(p);
    return true;
}

std::uint32_t TableRecord::GetCount() const
{
    std::uint32_t nCount = 0;
    return ReadWord(0, nCount) ? nCount : 0;
}

bool TableRecord::EntryWord(std::uint32_t k, std::uint64_t& nWord) const
{
    if (m_pData == nullptr) return false;
    if (HasCount() && k >= GetCount()) return false;
    nWord = m_nFirstIndex + static_cast<std::uint64_t>(m_nStride) * k;
    return true;
}

std::uint32_t TableRecord::GetEntryOffset(std::uint32_t k) const
{
    std::uint64_t nWord = 0;
    std::uint32_t nOffset = 0;
    if (!EntryWord(k, nWord) || !ReadWord(nWord, nOffset)) return 0;
    return nOffset;
}

std::uint32_t TableRecord::GetEntrySize(std::uint32_t k) const
{
    std::uint64_t nWord = 0;
    std::uint32_t nSize = 0;
    if (!EntryWord(k, nWord) || !ReadWord(nWord + 1, nSize)) return 0;
    return nSize;
}

const std::uint8_t* TableRecord::GetEntry(std::uint32_t k) const
{
    std::uint64_t nWord = 0;
    std::uint32_t nOffset = 0;
    if (!EntryWord(k, nWord) || !ReadWord(nWord, nOffset)) return nullptr;
    std::uint64_t nEnd = nOffset;
    if (HasSizes()) {
        std::uint32_t nSize = 0;
        if (!ReadWord(nWord + 1, nSize)) return nullptr;
        nEnd += nSize;
    }
    if (nEnd > m_nSize) return nullptr;
    return m_pData + nOffset;
}

void TableRecord::Release()
{
    if (m_bOwned && m_pData != nullptr) {
        void* const pBlock = const_cast<std::uint8_t*>(m_pData);
        if (m_pReleaser != nullptr) {
            m_pReleaser->ReleaseBlock(pBlock);
        } else {
            GameFree(pBlock);
        }
    }
    m_bOwned = false;
    m_bSwap = false;
    m_pData = nullptr;
    m_nSize = 0;
    m_nIndex = -1;
    m_pReleaser = nullptr;
}

TableRecord& InitTableRecord(TableRecord& record)
{
    record.m_pData = nullptr;
    record.m_nSize = 0;
    record.m_nFirstIndex = 0;
    record.m_nStride = 0;
    record.m_nIndex = -1;
    record.m_pReleaser = nullptr;
    record.m_bOwned = false;
    record.m_bSwap = false;
    return record;
}
