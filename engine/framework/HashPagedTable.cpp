#include "engine/framework/HashPagedTable.h"

#include "engine/framework/FrameworkMemory.h"
#include "engine/framework/RadixSort.h"

#include <algorithm>
#include <cstring>

namespace pelk {
namespace {

constexpr std::uint32_t kPageBytes = 64;
constexpr std::uint32_t kMaxLevels = 1024;

struct SLayout {
    std::uint32_t m_nLevels = 0;
    std::uint64_t m_nKeyPages = 0;
    std::uint64_t m_nKeyCapacity = 0;
};

// The fewest levels whose pages hold nKeys keys, and their page count.
SLayout ComputeLayout(std::uint32_t nFanOut, std::uint32_t nKeys)
{
    SLayout layout;
    std::uint64_t nLevelPages = 1;
    std::uint64_t nPages = 0;
    for (std::uint32_t nLevels = 1; nLevels <= kMaxLevels; ++nLevels) {
        nPages += nLevelPages;
        if (nFanOut * nPages >= nKeys) {
            layout.m_nLevels = nLevels;
            layout.m_nKeyPages = nPages;
            layout.m_nKeyCapacity = nFanOut * nPages;
            return layout;
        }
        nLevelPages *= nFanOut - 1;
    }
    return layout;
}

std::uint32_t ChildStride(std::uint32_t nStride, std::uint32_t nFanOut)
{
    return (nStride - nFanOut - 1) / (nFanOut - 1) + 1;
}

// Fills page nPage of its level and, below it, its subtree.
void FillPage(HashPagedTable& table, const std::uint32_t* pSorted, std::uint32_t nLevel, std::uint64_t nLevelStart,
              std::uint64_t nLevelPages, std::uint64_t nPage, std::uint32_t nFirst, std::uint32_t nStride)
{
    const std::uint32_t nFanOut = table.m_nFanOut;
    std::uint32_t* pKeys = table.m_pKeyPages + (nLevelStart + nPage) * nFanOut;
    for (std::uint32_t j = 0; j < nFanOut; ++j) {
        const std::uint64_t nPosition = nFirst + std::uint64_t{j} * nStride;
        pKeys[j] = nPosition < table.m_nCount ? pSorted[nPosition] : kTableFillerKey;
    }
    if (nLevel + 1 >= table.m_nLevels)
        return;
    const std::uint32_t nChildStride = ChildStride(nStride, nFanOut);
    for (std::uint32_t c = 0; c + 1 < nFanOut; ++c)
        FillPage(table, pSorted, nLevel + 1, nLevelStart + nLevelPages, nLevelPages * (nFanOut - 1),
                 nPage * (nFanOut - 1) + c, nFirst + c * nStride + 1, nChildStride);
}

// A walk down the key tree: the current page, the sorted position of its
// first key and the distance between its keys.
struct STreeCursor {
    std::uint32_t m_nFirst = 0;
    std::uint32_t m_nStride = 0;
    std::uint64_t m_nLevelStart = 0;
    std::uint64_t m_nLevelPages = 1;
    std::uint64_t m_nPage = 0;

    const std::uint32_t* Keys(const HashPagedTable& table) const
    {
        return table.m_pKeyPages + (m_nLevelStart + m_nPage) * table.m_nFanOut;
    }
    // Into the child page between keys j and j + 1.
    void Descend(std::uint32_t j, std::uint32_t nFanOut)
    {
        m_nFirst += j * m_nStride + 1;
        m_nStride = ChildStride(m_nStride, nFanOut);
        m_nLevelStart += m_nLevelPages;
        m_nLevelPages *= nFanOut - 1;
        m_nPage = m_nPage * (nFanOut - 1) + j;
    }
};

} // namespace

HashPagedTable MakeHashPagedTable(std::uint32_t nValueBytes)
{
    HashPagedTable table;
    table.m_nPageBytes = kPageBytes;
    table.m_nFanOut = (kPageBytes / 4) & ~1u;
    table.m_nValuesPerPage = (kPageBytes / nValueBytes) & ~1u;
    return table;
}

std::size_t GetHashPagedTableSize(const HashPagedTable& table, std::uint32_t nKeys)
{
    const SLayout layout = ComputeLayout(table.m_nFanOut, nKeys);
    const std::uint64_t nValuePages = (std::uint64_t{nKeys} + table.m_nValuesPerPage - 1) / table.m_nValuesPerPage;
    return static_cast<std::size_t>((layout.m_nKeyPages + nValuePages) * table.m_nPageBytes);
}

void InitHashPagedTable(HashPagedTable& table, std::uint32_t nCapacity, void* pBuffer, std::size_t nBufferBytes)
{
    std::memset(pBuffer, 0, nBufferBytes);
    const SLayout layout = ComputeLayout(table.m_nFanOut, nCapacity);
    table.m_nLevels = layout.m_nLevels;
    table.m_nCapacity = nCapacity;
    table.m_nTopStride =
        static_cast<std::uint32_t>((layout.m_nKeyCapacity - table.m_nFanOut) / (table.m_nFanOut - 1) + 1);
    table.m_pKeyPages = static_cast<std::uint32_t*>(pBuffer);
    table.m_pValuePages = static_cast<std::uint8_t*>(pBuffer) + layout.m_nKeyPages * table.m_nPageBytes;
}

bool AddHashPagedTableKey(HashPagedTable& table, std::uint32_t nKey)
{
    if (table.m_nCount >= table.m_nCapacity || nKey == kTableFillerKey)
        return false;
    std::memcpy(table.m_pValuePages + std::size_t{table.m_nCount} * 4, &nKey, 4);
    ++table.m_nCount;
    return true;
}

void BuildHashPagedTableIndex(HashPagedTable& table)
{
    table.m_nCapacity = table.m_nCount;
    auto* pSorted = reinterpret_cast<std::uint32_t*>(table.m_pValuePages);
    if (table.m_nCount == 0 || !table.m_pKeyPages)
        return;
    // An unsorted table would be silently unsearchable: sort in place when
    // the radix sort has no scratch buffer.
    if (!RadixSortKeys(pSorted, table.m_nCount))
        std::sort(pSorted, pSorted + table.m_nCount);
    FillPage(table, pSorted, 0, 0, 1, 0, 0, table.m_nTopStride);
}

void RadixSortKeysWithBuffer(std::uint32_t* pKeys, std::uint32_t nCount, std::uint32_t* pScratch)
{
    RadixSortWithBuffer(pKeys, nCount, pScratch, [](std::uint32_t nKey) { return nKey; });
}

bool RadixSortKeys(std::uint32_t* pKeys, std::uint32_t nCount)
{
    if (nCount == 0)
        return true;
    auto* pScratch = static_cast<std::uint32_t*>(AllocateSharedMemory(nullptr, std::size_t{nCount} * 4));
    if (!pScratch)
        return false;
    RadixSortKeysWithBuffer(pKeys, nCount, pScratch);
    FreeSharedMemory(pScratch);
    return true;
}

std::uint32_t FindIndexByHash(const HashPagedTable& table, std::uint32_t nKey)
{
    // The filler key is never a key; searching it would match a filler
    // place beyond the count.
    if (table.m_nCount == 0 || nKey == kTableFillerKey)
        return kNoTablePosition;
    const std::uint32_t nFanOut = table.m_nFanOut;
    STreeCursor cursor;
    cursor.m_nStride = table.m_nTopStride;
    for (std::uint32_t nLevel = 0;; ++nLevel) {
        const std::uint32_t* pKeys = cursor.Keys(table);
        std::uint32_t j = 0;
        for (std::uint32_t nStep = nFanOut / 2; nStep >= 1; nStep /= 2) {
            if (pKeys[j + nStep] < nKey)
                j += nStep;
        }
        if (pKeys[j] == nKey)
            return cursor.m_nFirst + j * cursor.m_nStride;
        if (j + 1 < nFanOut && pKeys[j + 1] == nKey)
            return cursor.m_nFirst + (j + 1) * cursor.m_nStride;
        if (nKey < pKeys[j] || j + 1 == nFanOut || nLevel + 1 >= table.m_nLevels)
            return kNoTablePosition;
        cursor.Descend(j, nFanOut);
    }
}

std::uint32_t LookupImplicitTreeEntry(const HashPagedTable& table, std::uint32_t nPosition)
{
    if (nPosition >= table.m_nCount)
        return kTableFillerKey;
    STreeCursor cursor;
    cursor.m_nStride = table.m_nTopStride;
    for (std::uint32_t nLevel = 0; nLevel < table.m_nLevels; ++nLevel) {
        const std::uint32_t nOffset = nPosition - cursor.m_nFirst;
        const std::uint32_t j = nOffset / cursor.m_nStride;
        if (nOffset % cursor.m_nStride == 0)
            return cursor.Keys(table)[j];
        cursor.Descend(j, table.m_nFanOut);
    }
    return kTableFillerKey;
}

void* GetPagedValueAt(const HashPagedTable& table, std::uint32_t nPosition)
{
    if (nPosition >= table.m_nCount)
        return nullptr;
    const std::uint32_t nValueBytes = table.m_nPageBytes / table.m_nValuesPerPage;
    return table.m_pValuePages + std::size_t{nPosition / table.m_nValuesPerPage} * table.m_nPageBytes +
           std::size_t{nPosition % table.m_nValuesPerPage} * nValueBytes;
}

void* FindPagedValue(const HashPagedTable& table, std::uint32_t nKey)
{
    const std::uint32_t nPosition = FindIndexByHash(table, nKey);
    return nPosition == kNoTablePosition ? nullptr : GetPagedValueAt(table, nPosition);
}

} // namespace pelk
