#include "engine/framework/SegregatedFitAllocator.h"

#include <algorithm>
#include <cstring>

namespace pelk {

struct CSegregatedFitAllocator::SBlock {
    SBlock* m_pPrevious; // physical predecessor, null for the first block
    std::int64_t m_nSize; // > 0 free, < 0 in use
    union {
        struct {
            SBlock* m_pPrevFree;
            SBlock* m_pNextFree;
        } m_links;
        vexa::SAllocationTag m_tag;
    };
};

namespace {

std::size_t RoundUp(std::size_t n, std::size_t nAlignment)
{
    return (n + nAlignment - 1) & ~(nAlignment - 1);
}

} // namespace

bool CSegregatedFitAllocator::Init(void* pBase, std::size_t nSize, unsigned nAlignmentShift, unsigned nClassShift,
                                   unsigned nClassCount)
{
    m_pRegionBase = nullptr;
    if (!pBase || nAlignmentShift < 3 || nAlignmentShift > 12 || nClassCount < 2 || nClassCount > 1024 ||
        nClassShift > 40)
        return false;
    const std::size_t nAlignment = std::size_t{1} << nAlignmentShift;
    const std::size_t nHeader = RoundUp(sizeof(SBlock), nAlignment);
    auto* pRegion = static_cast<std::byte*>(pBase);
    const std::uintptr_t nFirst =
        RoundUp(reinterpret_cast<std::uintptr_t>(pRegion) + nClassCount * sizeof(SBlock*), nAlignment);
    const std::uintptr_t nEnd = reinterpret_cast<std::uintptr_t>(pRegion) + nSize;
    if (nEnd <= nFirst || nEnd - nFirst < nHeader + nAlignment)
        return false;
    m_nAlignment = nAlignment;
    m_nHeaderSize = nHeader;
    m_pRegionBase = pRegion;
    m_pFirstBlock = pRegion + (nFirst - reinterpret_cast<std::uintptr_t>(pRegion));
    // The heap ends on the alignment grid so every block size stays a
    // multiple of the alignment.
    m_pRegionEnd = m_pFirstBlock + ((nEnd - nFirst) & ~(nAlignment - 1));
    m_ppHeads = reinterpret_cast<SBlock**>(pRegion);
    m_nClassShift = nClassShift;
    m_nClassCount = nClassCount;
    Reset();
    return true;
}

void CSegregatedFitAllocator::Reset()
{
    if (!m_pRegionBase)
        return;
    std::fill(m_ppHeads, m_ppHeads + m_nClassCount, nullptr);
    auto* pBlock = reinterpret_cast<SBlock*>(m_pFirstBlock);
    pBlock->m_pPrevious = nullptr;
    pBlock->m_nSize = static_cast<std::int64_t>(m_pRegionEnd - m_pFirstBlock - m_nHeaderSize);
    m_nTopClass = 0;
    m_nUsed = 0;
    m_nPeakUsed = 0;
    Push(pBlock);
}

unsigned CSegregatedFitAllocator::GetClassOf(std::size_t nDataSize) const
{
    if (nDataSize >= kLastClassSize)
        return m_nClassCount - 1;
    return static_cast<unsigned>(std::min<std::size_t>(nDataSize >> m_nClassShift, m_nClassCount - 2));
}

CSegregatedFitAllocator::SBlock* CSegregatedFitAllocator::NextOf(const SBlock* pBlock) const
{
    auto* pNext = reinterpret_cast<std::byte*>(const_cast<SBlock*>(pBlock)) + m_nHeaderSize +
                  static_cast<std::size_t>(pBlock->m_nSize < 0 ? -pBlock->m_nSize : pBlock->m_nSize);
    return pNext < m_pRegionEnd ? reinterpret_cast<SBlock*>(pNext) : nullptr;
}

CSegregatedFitAllocator::SBlock* CSegregatedFitAllocator::BlockOfData(const void* pData) const
{
    const auto* pAddress = static_cast<const std::byte*>(pData);
    if (!m_pRegionBase || pAddress < m_pFirstBlock + m_nHeaderSize || pAddress >= m_pRegionEnd)
        return nullptr;
    auto* pBlock = reinterpret_cast<SBlock*>(const_cast<std::byte*>(pAddress) - m_nHeaderSize);
    return pBlock->m_nSize < 0 ? pBlock : nullptr;
}

void CSegregatedFitAllocator::Push(SBlock* pBlock)
{
    const unsigned nClass = GetClassOf(static_cast<std::size_t>(pBlock->m_nSize));
    pBlock->m_links.m_pPrevFree = nullptr;
    pBlock->m_links.m_pNextFree = m_ppHeads[nClass];
    if (m_ppHeads[nClass])
        m_ppHeads[nClass]->m_links.m_pPrevFree = pBlock;
    m_ppHeads[nClass] = pBlock;
    m_nTopClass = std::max(m_nTopClass, nClass);
}

void CSegregatedFitAllocator::Unlink(SBlock* pBlock)
{
    if (pBlock->m_links.m_pPrevFree)
        pBlock->m_links.m_pPrevFree->m_links.m_pNextFree = pBlock->m_links.m_pNextFree;
    else
        m_ppHeads[GetClassOf(static_cast<std::size_t>(pBlock->m_nSize))] = pBlock->m_links.m_pNextFree;
    if (pBlock->m_links.m_pNextFree)
        pBlock->m_links.m_pNextFree->m_links.m_pPrevFree = pBlock->m_links.m_pPrevFree;
}

bool CSegregatedFitAllocator::LowerTopClass()
{
    while (!m_ppHeads[m_nTopClass]) {
        if (m_nTopClass == 0)
            return false;
        --m_nTopClass;
    }
    return true;
}

void* CSegregatedFitAllocator::TakeBlock(SBlock* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag,
                                         bool bInList)
{
    const std::int64_t nNeed = static_cast<std::int64_t>(m_nHeaderSize + nSize);
    if (bInList)
        Unlink(pBlock);
    if (pBlock->m_nSize > nNeed) {
        auto* pRest = reinterpret_cast<SBlock*>(reinterpret_cast<std::byte*>(pBlock) + nNeed);
        pRest->m_pPrevious = pBlock;
        pRest->m_nSize = pBlock->m_nSize - nNeed;
        if (SBlock* pAfter = NextOf(pRest))
            pAfter->m_pPrevious = pRest;
        Push(pRest);
        pBlock->m_nSize = -static_cast<std::int64_t>(nSize);
    } else {
        pBlock->m_nSize = -pBlock->m_nSize;
    }
    m_nUsed += -pBlock->m_nSize;
    m_nPeakUsed = std::max(m_nPeakUsed, m_nUsed);
    pBlock->m_tag = pTag ? *pTag : vexa::SAllocationTag{0, 0, 0};
    return reinterpret_cast<std::byte*>(pBlock) + m_nHeaderSize;
}

void* CSegregatedFitAllocator::AllocateCore(std::size_t nSize, std::size_t nAlignment,
                                            const vexa::SAllocationTag* pTag)
{
    if (!m_pRegionBase || nSize > static_cast<std::size_t>(m_pRegionEnd - m_pFirstBlock))
        return nullptr;
    const std::size_t n = nSize == 0 ? m_nAlignment : RoundUp(nSize, m_nAlignment);
    const std::size_t nNeed = m_nHeaderSize + n;
    if (!LowerTopClass())
        return nullptr;
    for (unsigned nClass = GetClassOf(n); nClass <= m_nTopClass; ++nClass) {
        for (SBlock* pBlock = m_ppHeads[nClass]; pBlock; pBlock = pBlock->m_links.m_pNextFree) {
            const auto nFree = static_cast<std::size_t>(pBlock->m_nSize);
            if (nAlignment <= m_nAlignment) {
                if (nFree >= n)
                    return TakeBlock(pBlock, n, pTag, true);
                continue;
            }
            const auto nData = reinterpret_cast<std::uintptr_t>(pBlock) + m_nHeaderSize;
            std::size_t nGap = RoundUp(nData, nAlignment) - nData;
            // A gap too small to become a free block of its own (a header
            // and at least one alignment unit) moves the data on to a later
            // aligned address. A gap of exactly one header would leave a
            // block of 0 bytes, neither free nor in use, that never merges.
            while (nGap > 0 && nGap < m_nHeaderSize + m_nAlignment)
                nGap += nAlignment;
            if (nFree < nGap + nNeed)
                continue;
            if (nGap == 0)
                return TakeBlock(pBlock, n, pTag, true);
            // The gap stays a free block in front; the rest is taken.
            Unlink(pBlock);
            auto* pTaken = reinterpret_cast<SBlock*>(reinterpret_cast<std::byte*>(pBlock) + nGap);
            pTaken->m_pPrevious = pBlock;
            pTaken->m_nSize = pBlock->m_nSize - static_cast<std::int64_t>(nGap);
            if (SBlock* pAfter = NextOf(pTaken))
                pAfter->m_pPrevious = pTaken;
            pBlock->m_nSize = static_cast<std::int64_t>(nGap - m_nHeaderSize);
            Push(pBlock);
            return TakeBlock(pTaken, n, pTag, false);
        }
    }
    return nullptr;
}

void* CSegregatedFitAllocator::Allocate(std::size_t nSize, const vexa::SAllocationTag* pTag)
{
    void* pData = AllocateCore(nSize, 0, pTag);
    if (!pData)
        vexa::NotifyAllocateFailed(nSize, pTag, this);
    return pData;
}

void* CSegregatedFitAllocator::AllocateAligned(std::size_t nSize, std::size_t nAlignment,
                                               const vexa::SAllocationTag* pTag)
{
    void* pData = nullptr;
    if (nAlignment == 0 || (nAlignment & (nAlignment - 1)) == 0)
        pData = AllocateCore(nSize, nAlignment, pTag);
    if (!pData)
        vexa::NotifyAllocateAlignedFailed(nSize, nAlignment, pTag);
    return pData;
}

void* CSegregatedFitAllocator::Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag)
{
    return ReallocateAligned(pBlock, nSize, 0, pTag);
}

void* CSegregatedFitAllocator::ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                                 const vexa::SAllocationTag* pTag)
{
    if (!pBlock)
        return AllocateAligned(nSize, nAlignment, pTag);
    const SBlock* pOld = BlockOfData(pBlock);
    void* pNew = pOld ? AllocateCore(nSize, nAlignment, pTag) : nullptr;
    if (!pNew) {
        vexa::NotifyReallocateAlignedFailed(pBlock, nSize, nAlignment, pTag);
        return nullptr;
    }
    std::memcpy(pNew, pBlock, std::min<std::size_t>(nSize, static_cast<std::size_t>(-pOld->m_nSize)));
    Free(pBlock);
    return pNew;
}

void CSegregatedFitAllocator::Free(void* pData)
{
    SBlock* pBlock = pData ? BlockOfData(pData) : nullptr;
    if (!pBlock)
        return;
    m_nUsed += pBlock->m_nSize;
    pBlock->m_nSize = -pBlock->m_nSize;
    if (SBlock* pPrevious = pBlock->m_pPrevious; pPrevious && pPrevious->m_nSize > 0) {
        Unlink(pPrevious);
        pPrevious->m_nSize += static_cast<std::int64_t>(m_nHeaderSize) + pBlock->m_nSize;
        if (SBlock* pAfter = NextOf(pPrevious))
            pAfter->m_pPrevious = pPrevious;
        pBlock = pPrevious;
    }
    if (SBlock* pNext = NextOf(pBlock); pNext && pNext->m_nSize > 0) {
        Unlink(pNext);
        pBlock->m_nSize += pNext->m_nSize + static_cast<std::int64_t>(m_nHeaderSize);
        if (SBlock* pAfter = NextOf(pBlock))
            pAfter->m_pPrevious = pBlock;
    }
    Push(pBlock);
}

std::size_t CSegregatedFitAllocator::GetLargestFreeSize()
{
    std::size_t nLargest = 0;
    if (!m_pRegionBase)
        return 0;
    for (SBlock* pBlock = reinterpret_cast<SBlock*>(m_pFirstBlock); pBlock; pBlock = NextOf(pBlock)) {
        if (pBlock->m_nSize > 0)
            nLargest = std::max(nLargest, static_cast<std::size_t>(pBlock->m_nSize));
    }
    return nLargest;
}

std::int64_t CSegregatedFitAllocator::GetUsedSizeByTag(std::uint16_t nTag)
{
    std::int64_t nUsed = 0;
    if (!m_pRegionBase)
        return 0;
    for (SBlock* pBlock = reinterpret_cast<SBlock*>(m_pFirstBlock); pBlock; pBlock = NextOf(pBlock)) {
        if (pBlock->m_nSize < 0 && static_cast<std::uint16_t>(pBlock->m_tag.m_nTag) == nTag)
            nUsed -= pBlock->m_nSize;
    }
    return nUsed;
}

std::size_t CSegregatedFitAllocator::GetTotalSize()
{
    return m_pRegionBase ? static_cast<std::size_t>(m_pRegionEnd - m_pFirstBlock) : 0;
}

std::int64_t CSegregatedFitAllocator::GetUsedBlockCount()
{
    if (!m_pRegionBase)
        return -1;
    std::int64_t nCount = 0;
    for (SBlock* pBlock = reinterpret_cast<SBlock*>(m_pFirstBlock); pBlock; pBlock = NextOf(pBlock))
        nCount += pBlock->m_nSize < 0 ? 1 : 0;
    return nCount;
}

std::int64_t CSegregatedFitAllocator::ResetPeakUsedSize()
{
    m_nPeakUsed = m_nUsed;
    return m_nPeakUsed;
}

std::size_t CSegregatedFitAllocator::GetBlockSize(const void* pData)
{
    const SBlock* pBlock = BlockOfData(pData);
    return pBlock ? static_cast<std::size_t>(-pBlock->m_nSize) : 0;
}

const vexa::SAllocationTag* CSegregatedFitAllocator::GetBlockTag(const void* pData)
{
    const SBlock* pBlock = BlockOfData(pData);
    return pBlock ? &pBlock->m_tag : nullptr;
}

bool CSegregatedFitAllocator::Contains(const void* pAddress)
{
    const auto* p = static_cast<const std::byte*>(pAddress);
    return m_pRegionBase && p >= m_pFirstBlock && p < m_pRegionEnd;
}

std::int64_t CSegregatedFitAllocator::GetFreeBlockCount() const
{
    if (!m_pRegionBase)
        return -1;
    std::int64_t nCount = 0;
    for (SBlock* pBlock = reinterpret_cast<SBlock*>(m_pFirstBlock); pBlock; pBlock = NextOf(pBlock))
        nCount += pBlock->m_nSize > 0 ? 1 : 0;
    return nCount;
}

bool CSegregatedFitAllocator::CheckHeap() const
{
    if (!m_pRegionBase)
        return false;
    std::int64_t nFree = 0;
    const SBlock* pPrevious = nullptr;
    std::size_t nBytes = 0;
    for (SBlock* pBlock = reinterpret_cast<SBlock*>(m_pFirstBlock); pBlock; pBlock = NextOf(pBlock)) {
        if (pBlock->m_pPrevious != pPrevious || pBlock->m_nSize == 0)
            return false;
        if (pBlock->m_nSize > 0) {
            if (pPrevious && pPrevious->m_nSize > 0)
                return false; // two free blocks touch
            ++nFree;
        }
        nBytes += m_nHeaderSize + static_cast<std::size_t>(pBlock->m_nSize < 0 ? -pBlock->m_nSize : pBlock->m_nSize);
        pPrevious = pBlock;
    }
    if (nBytes != static_cast<std::size_t>(m_pRegionEnd - m_pFirstBlock))
        return false;
    std::int64_t nListed = 0;
    for (unsigned nClass = 0; nClass < m_nClassCount; ++nClass) {
        for (const SBlock* pBlock = m_ppHeads[nClass]; pBlock; pBlock = pBlock->m_links.m_pNextFree) {
            if (pBlock->m_nSize <= 0 || GetClassOf(static_cast<std::size_t>(pBlock->m_nSize)) != nClass ||
                nClass > m_nTopClass)
                return false;
            ++nListed;
        }
    }
    return nListed == nFree;
}

} // namespace pelk
