#include "engine/platform/memory/RegionMemoryAllocator.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vexa {

struct SBinLinks {
    void* m_pPrev;
    void* m_pNext;
};

struct CRegionMemoryAllocator::SBlockHeader {
    SBlockHeader* m_pPrevPhysical;
    std::int64_t m_nSize; // payload size; negated while the block is in use
    union {
        SBinLinks m_links;    // free block: neighbours in its bin list
        SAllocationTag m_tag; // used block: the caller's tag record
    };

    bool IsFree() const { return m_nSize >= 0; }
    std::size_t Payload() const { return static_cast<std::size_t>(m_nSize < 0 ? -m_nSize : m_nSize); }
    SBlockHeader* BinPrev() const { return static_cast<SBlockHeader*>(m_links.m_pPrev); }
    SBlockHeader* BinNext() const { return static_cast<SBlockHeader*>(m_links.m_pNext); }
};
static_assert(sizeof(SAllocationTag) == sizeof(SBinLinks));

namespace {

constexpr SAllocationTag kNoTag{0, 0, 0};

std::uintptr_t AlignUp(std::uintptr_t nValue, std::size_t nAlignment)
{
    return (nValue + nAlignment - 1) & ~static_cast<std::uintptr_t>(nAlignment - 1);
}

bool IsPowerOfTwo(std::size_t nValue)
{
    return nValue != 0 && (nValue & (nValue - 1)) == 0;
}

} // namespace

bool CRegionMemoryAllocator::Init(void* pBase, std::size_t nSize, unsigned nAlignmentShift, unsigned nMinBinShift,
                                  unsigned nBinCount)
{
    Detach();
    const auto nBase = reinterpret_cast<std::uintptr_t>(pBase);
    if (!pBase || nBase % alignof(SBlockHeader*) != 0) return false;
    if (nAlignmentShift < 3 || nAlignmentShift > kMaxAlignmentShift) return false;
    if (nBinCount == 0 || nBinCount > kMaxBinCount) return false;

    const std::size_t nAlignment = std::size_t{1} << nAlignmentShift;
    const std::size_t nHeaderSize = AlignUp(kBaseHeaderSize, nAlignment);
    const std::uintptr_t nHeapStart = AlignUp(nBase + std::size_t{nBinCount} * sizeof(SBlockHeader*), nAlignment);
    if (nSize <= nHeapStart - nBase) return false;
    const std::size_t nHeapSize = (nBase + nSize - nHeapStart) & ~(nAlignment - 1);
    if (nHeapSize <= nHeaderSize) return false;

    m_nAlignment = nAlignment;
    m_nHeaderSize = nHeaderSize;
    m_nBinCount = nBinCount;
    m_nBinShift = std::min(std::max(nAlignmentShift, nMinBinShift), 63u);
    m_pRegionBase = static_cast<std::byte*>(pBase);
    m_ppBins = static_cast<SBlockHeader**>(pBase);
    for (unsigned i = 0; i < nBinCount; ++i) ::new (static_cast<void*>(m_ppBins + i)) SBlockHeader*(nullptr);
    m_pHeapStart = reinterpret_cast<std::byte*>(nHeapStart);
    m_nHeapSize = nHeapSize;
    m_pHeapEnd = m_pHeapStart + nHeapSize;
    Reset();
    return true;
}

void CRegionMemoryAllocator::Reset()
{
    if (!IsAttached()) return;
    m_nUsed = 0;
    m_nPeakUsed = 0;
    auto* const pBlock = ::new (static_cast<void*>(m_pHeapStart)) SBlockHeader;
    pBlock->m_pPrevPhysical = nullptr;
    pBlock->m_nSize = static_cast<std::int64_t>(m_nHeapSize - m_nHeaderSize);
    for (unsigned i = 0; i < m_nBinCount; ++i) m_ppBins[i] = nullptr;
    m_nTopBin = 0;
    PushBin(pBlock);
}

void CRegionMemoryAllocator::Detach()
{
    m_nAlignment = 0;
    m_nHeapSize = 0;
    m_nHeaderSize = 0;
    m_pRegionBase = nullptr;
    m_pHeapStart = nullptr;
    m_pHeapEnd = nullptr;
    m_ppBins = nullptr;
    m_nBinShift = 0;
    m_nBinCount = 0;
    m_nTopBin = 0;
    m_nPeakUsed = 0;
    m_nUsed = 0;
}

std::byte* CRegionMemoryAllocator::PayloadOf(const SBlockHeader* pHeader) const
{
    return reinterpret_cast<std::byte*>(const_cast<SBlockHeader*>(pHeader)) + m_nHeaderSize;
}

CRegionMemoryAllocator::SBlockHeader* CRegionMemoryAllocator::NextPhysical(const SBlockHeader* pHeader) const
{
    std::byte* const pNext = PayloadOf(pHeader) + pHeader->Payload();
    return pNext < m_pHeapEnd ? reinterpret_cast<SBlockHeader*>(pNext) : nullptr;
}

// The header of a block in use, or null when pBlock cannot be the payload of
// one: outside the heap, off the alignment grid, or a block that is free.
CRegionMemoryAllocator::SBlockHeader* CRegionMemoryAllocator::UsedHeaderOf(const void* pBlock) const
{
    if (!IsAttached() || !pBlock) return nullptr;
    const auto* const pPayload = static_cast<const std::byte*>(pBlock);
    if (pPayload < m_pHeapStart + m_nHeaderSize || pPayload >= m_pHeapEnd) return nullptr;
    if (static_cast<std::size_t>(pPayload - m_pHeapStart) % m_nAlignment != 0) return nullptr;
    auto* const pHeader = reinterpret_cast<SBlockHeader*>(const_cast<std::byte*>(pPayload) - m_nHeaderSize);
    if (pHeader->IsFree()) return nullptr;
    if (pHeader->Payload() > static_cast<std::size_t>(m_pHeapEnd - pPayload)) return nullptr;
    return pHeader;
}

unsigned CRegionMemoryAllocator::BinOf(std::int64_t nPayload) const
{
    const std::uint64_t nBin = static_cast<std::uint64_t>(nPayload) >> m_nBinShift;
    return nBin < m_nBinCount ? static_cast<unsigned>(nBin) : m_nBinCount - 1;
}

void CRegionMemoryAllocator::PushBin(SBlockHeader* pHeader)
{
    const unsigned nBin = BinOf(pHeader->m_nSize);
    SBlockHeader* const pHead = m_ppBins[nBin];
    pHeader->m_links.m_pPrev = nullptr;
    pHeader->m_links.m_pNext = pHead;
    if (pHead) pHead->m_links.m_pPrev = pHeader;
    m_ppBins[nBin] = pHeader;
    if (nBin > m_nTopBin) m_nTopBin = nBin;
}

void CRegionMemoryAllocator::UnlinkBin(SBlockHeader* pHeader)
{
    SBlockHeader* const pPrev = pHeader->BinPrev();
    SBlockHeader* const pNext = pHeader->BinNext();
    if (pPrev)
        pPrev->m_links.m_pNext = pNext;
    else
        m_ppBins[BinOf(pHeader->m_nSize)] = pNext;
    if (pNext) pNext->m_links.m_pPrev = pPrev;
    pHeader->m_links = SBinLinks{nullptr, nullptr};
}

// Lowers the top bin past empty bins; false (top bin 0) when every bin is empty.
bool CRegionMemoryAllocator::FindTopBin()
{
    for (;;) {
        if (m_ppBins[m_nTopBin]) return true;
        if (m_nTopBin == 0) return false;
        --m_nTopBin;
    }
}

std::size_t CRegionMemoryAllocator::RoundUp(std::size_t nSize) const
{
    if (nSize == 0) return m_nAlignment;
    return (nSize + m_nAlignment - 1) & ~(m_nAlignment - 1);
}

void* CRegionMemoryAllocator::AllocateBlock(std::size_t nSize, const SAllocationTag* pTag)
{
    if (!IsAttached() || nSize > m_nHeapSize) return nullptr;
    const std::size_t n = RoundUp(nSize);
    if (!FindTopBin()) return nullptr;
    // Only the top non-empty bin is searched: it holds the largest blocks, so
    // when none of them fits, nothing does.
    for (SBlockHeader* pBlock = m_ppBins[m_nTopBin]; pBlock; pBlock = pBlock->BinNext()) {
        if (pBlock->Payload() >= n) return TakeBlock(pBlock, n, pTag, true);
    }
    return nullptr;
}

// Cuts a free block to n bytes (splitting off the rest when more than one
// header is left over), marks it in use and tags it.
void* CRegionMemoryAllocator::TakeBlock(SBlockHeader* pBlock, std::size_t n, const SAllocationTag* pTag,
                                        bool bInBin)
{
    if (bInBin) UnlinkBin(pBlock);
    const std::size_t nPayload = pBlock->Payload();
    if (nPayload > n + m_nHeaderSize) {
        auto* const pRest = ::new (static_cast<void*>(PayloadOf(pBlock) + n)) SBlockHeader;
        pRest->m_pPrevPhysical = pBlock;
        pRest->m_nSize = static_cast<std::int64_t>(nPayload - n - m_nHeaderSize);
        if (SBlockHeader* const pAfter = NextPhysical(pRest)) pAfter->m_pPrevPhysical = pRest;
        pBlock->m_nSize = static_cast<std::int64_t>(n);
        PushBin(pRest);
    }
    pBlock->m_nSize = -pBlock->m_nSize;
    m_nUsed += static_cast<std::int64_t>(pBlock->Payload());
    m_nPeakUsed = std::max(m_nPeakUsed, m_nUsed);
    pBlock->m_tag = pTag ? *pTag : kNoTag;
    return PayloadOf(pBlock);
}

void* CRegionMemoryAllocator::AllocateAlignedBlock(std::size_t nSize, std::size_t nAlignment,
                                                   const SAllocationTag* pTag)
{
    if (!IsAttached() || nSize > m_nHeapSize) return nullptr;
    if (nAlignment <= m_nAlignment) return AllocateBlock(nSize, pTag);
    if (!IsPowerOfTwo(nAlignment) || nAlignment > m_nHeapSize) return nullptr;
    const std::size_t n = RoundUp(nSize);
    if (!FindTopBin()) return nullptr;
    const auto nHeader = static_cast<std::int64_t>(m_nHeaderSize);
    for (SBlockHeader* pBlock = m_ppBins[m_nTopBin]; pBlock; pBlock = pBlock->BinNext()) {
        const auto nStart = reinterpret_cast<std::uintptr_t>(pBlock);
        std::uintptr_t nPayloadAddress = AlignUp(nStart + m_nHeaderSize, nAlignment);
        auto nGap = static_cast<std::int64_t>(nPayloadAddress - m_nHeaderSize - nStart);
        // A gap too small to hold a header of its own moves the payload on.
        if (nGap > 0 && nGap < nHeader) {
            nPayloadAddress = AlignUp(nStart + 2 * m_nHeaderSize, nAlignment);
            nGap = static_cast<std::int64_t>(nPayloadAddress - m_nHeaderSize - nStart);
        }
        const auto nPayload = pBlock->m_nSize;
        if (nPayload < static_cast<std::int64_t>(n) || nPayload - nGap < nHeader + static_cast<std::int64_t>(n))
            continue;
        if (nGap == 0) return TakeBlock(pBlock, n, pTag, true);
        // The gap stays a free block in front; the aligned block starts after it.
        UnlinkBin(pBlock);
        auto* const pAligned =
            ::new (reinterpret_cast<void*>(nPayloadAddress - m_nHeaderSize)) SBlockHeader;
        pAligned->m_pPrevPhysical = pBlock;
        pAligned->m_nSize = nPayload - nGap;
        if (SBlockHeader* const pAfter = NextPhysical(pAligned)) pAfter->m_pPrevPhysical = pAligned;
        pBlock->m_nSize = nGap - nHeader;
        PushBin(pBlock);
        return TakeBlock(pAligned, n, pTag, false);
    }
    return nullptr;
}

void* CRegionMemoryAllocator::Allocate(std::size_t nSize, const SAllocationTag* pTag)
{
    void* const pBlock = AllocateBlock(nSize, pTag);
    if (!pBlock) NotifyAllocateFailed(nSize, pTag, this);
    return pBlock;
}

void* CRegionMemoryAllocator::AllocateAligned(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag)
{
    if (IsAttached() && nAlignment <= m_nAlignment) return Allocate(nSize, pTag);
    void* const pBlock = AllocateAlignedBlock(nSize, nAlignment, pTag);
    if (!pBlock) NotifyAllocateAlignedFailed(nSize, nAlignment, pTag);
    return pBlock;
}

void CRegionMemoryAllocator::Free(void* pBlock)
{
    SBlockHeader* const pHeader = UsedHeaderOf(pBlock);
    if (!pHeader) return;
    const std::int64_t nPayload = -pHeader->m_nSize;
    m_nUsed -= nPayload;

    SBlockHeader* pMerged = pHeader;
    SBlockHeader* const pPrev = pHeader->m_pPrevPhysical;
    if (pPrev && pPrev->IsFree()) {
        UnlinkBin(pPrev);
        pPrev->m_nSize += static_cast<std::int64_t>(m_nHeaderSize) + nPayload;
        pMerged = pPrev;
    } else {
        pHeader->m_nSize = nPayload;
    }
    if (SBlockHeader* const pNext = NextPhysical(pMerged)) {
        if (pNext->IsFree()) {
            UnlinkBin(pNext);
            pMerged->m_nSize += static_cast<std::int64_t>(m_nHeaderSize) + pNext->m_nSize;
            if (SBlockHeader* const pAfter = NextPhysical(pMerged)) pAfter->m_pPrevPhysical = pMerged;
        } else {
            pNext->m_pPrevPhysical = pMerged;
        }
    }
    PushBin(pMerged);
}

void* CRegionMemoryAllocator::Reallocate(void* pBlock, std::size_t nSize, const SAllocationTag* pTag)
{
    if (!IsAttached()) {
        NotifyReallocateFailed(pBlock, nSize, pTag);
        return nullptr;
    }
    if (!pBlock) return Allocate(nSize, pTag);
    SBlockHeader* const pHeader = UsedHeaderOf(pBlock);
    if (!pHeader) {
        NotifyReallocateFailed(pBlock, nSize, pTag);
        return nullptr;
    }
    const std::size_t nOld = pHeader->Payload();
    if (nOld >= nSize) {
        pHeader->m_tag = pTag ? *pTag : kNoTag;
        return pBlock;
    }
    void* const pNew = AllocateBlock(nSize, pTag);
    if (!pNew) {
        NotifyReallocateFailed(pBlock, nSize, pTag);
        return nullptr;
    }
    std::memcpy(pNew, pBlock, nOld);
    Free(pBlock);
    return pNew;
}

void* CRegionMemoryAllocator::ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                                const SAllocationTag* pTag)
{
    if (!IsAttached()) {
        NotifyReallocateAlignedFailed(pBlock, nSize, nAlignment, pTag);
        return nullptr;
    }
    if (!pBlock) return AllocateAligned(nSize, nAlignment, pTag);
    SBlockHeader* const pHeader = UsedHeaderOf(pBlock);
    if (!pHeader || !IsPowerOfTwo(nAlignment)) {
        NotifyReallocateAlignedFailed(pBlock, nSize, nAlignment, pTag);
        return nullptr;
    }
    const std::size_t nOld = pHeader->Payload();
    if (nOld >= nSize && reinterpret_cast<std::uintptr_t>(pBlock) % nAlignment == 0) {
        pHeader->m_tag = pTag ? *pTag : kNoTag;
        return pBlock;
    }
    void* const pNew = AllocateAlignedBlock(nSize, nAlignment, pTag);
    if (!pNew) {
        NotifyReallocateAlignedFailed(pBlock, nSize, nAlignment, pTag);
        return nullptr;
    }
    std::memcpy(pNew, pBlock, std::min(nOld, UsedHeaderOf(pNew)->Payload()));
    Free(pBlock);
    return pNew;
}

std::size_t CRegionMemoryAllocator::GetLargestFreeSize()
{
    if (!IsAttached() || !FindTopBin()) return 0;
    std::size_t nLargest = 0;
    for (const SBlockHeader* pBlock = m_ppBins[m_nTopBin]; pBlock; pBlock = pBlock->BinNext())
        nLargest = std::max(nLargest, pBlock->Payload());
    return nLargest;
}

std::int64_t CRegionMemoryAllocator::GetUsedSizeByTag(std::uint16_t nTag)
{
    if (!IsAttached()) return 0;
    std::int64_t nTotal = 0;
    for (const SBlockHeader* pBlock = reinterpret_cast<SBlockHeader*>(m_pHeapStart); pBlock;
         pBlock = NextPhysical(pBlock)) {
        if (!pBlock->IsFree() && (pBlock->m_tag.m_nTag & 0xFFFFu) == nTag)
            nTotal += static_cast<std::int64_t>(pBlock->Payload());
    }
    return nTotal;
}

std::int64_t CRegionMemoryAllocator::GetUsedSize()
{
    return m_nUsed;
}

std::size_t CRegionMemoryAllocator::GetTotalSize()
{
    return m_nHeapSize;
}

std::int64_t CRegionMemoryAllocator::GetUsedBlockCount()
{
    if (!IsAttached()) return -1;
    std::int64_t nCount = 0;
    for (const SBlockHeader* pBlock = reinterpret_cast<SBlockHeader*>(m_pHeapStart); pBlock;
         pBlock = NextPhysical(pBlock)) {
        if (!pBlock->IsFree()) ++nCount;
    }
    return nCount;
}

std::int64_t CRegionMemoryAllocator::GetFreeBlockCount() const
{
    if (!IsAttached()) return -1;
    std::int64_t nCount = 0;
    for (const SBlockHeader* pBlock = reinterpret_cast<SBlockHeader*>(m_pHeapStart); pBlock;
         pBlock = NextPhysical(pBlock)) {
        if (pBlock->IsFree()) ++nCount;
    }
    return nCount;
}

std::int64_t CRegionMemoryAllocator::GetPeakUsedSize()
{
    return m_nPeakUsed;
}

std::int64_t CRegionMemoryAllocator::ResetPeakUsedSize()
{
    m_nPeakUsed = m_nUsed;
    return m_nPeakUsed;
}

std::size_t CRegionMemoryAllocator::GetBlockSize(const void* pBlock)
{
    const SBlockHeader* const pHeader = UsedHeaderOf(pBlock);
    return pHeader ? pHeader->Payload() : 0;
}

bool CRegionMemoryAllocator::IsThreadSafe()
{
    return false;
}

const SAllocationTag* CRegionMemoryAllocator::GetBlockTag(const void* pBlock)
{
    const SBlockHeader* const pHeader = UsedHeaderOf(pBlock);
    return pHeader ? &pHeader->m_tag : nullptr;
}

IMemoryAllocator* CRegionMemoryAllocator::GetBaseAllocator()
{
    return this;
}

bool CRegionMemoryAllocator::CanServeAsHeap()
{
    return true;
}

bool CRegionMemoryAllocator::Contains(const void* pAddress)
{
    const auto* const p = static_cast<const std::byte*>(pAddress);
    return IsAttached() && p >= m_pHeapStart && p < m_pHeapEnd;
}

bool CRegionMemoryAllocator::CheckHeap() const
{
    if (!IsAttached()) return true;
    std::size_t nCovered = 0;
    std::int64_t nUsed = 0;
    std::int64_t nFreeBlocks = 0;
    const SBlockHeader* pPrev = nullptr;
    for (const SBlockHeader* pBlock = reinterpret_cast<SBlockHeader*>(m_pHeapStart); pBlock;
         pBlock = NextPhysical(pBlock)) {
        if (pBlock->m_pPrevPhysical != pPrev) return false;
        if (pBlock->Payload() % m_nAlignment != 0) return false;
        if (pBlock->IsFree()) {
            if (pPrev && pPrev->IsFree()) return false;
            ++nFreeBlocks;
        } else {
            nUsed += static_cast<std::int64_t>(pBlock->Payload());
        }
        nCovered += m_nHeaderSize + pBlock->Payload();
        pPrev = pBlock;
    }
    if (nCovered != m_nHeapSize || nUsed != m_nUsed) return false;
    std::int64_t nBinned = 0;
    for (unsigned nBin = 0; nBin < m_nBinCount; ++nBin) {
        if (nBin > m_nTopBin && m_ppBins[nBin]) return false;
        const SBlockHeader* pBinPrev = nullptr;
        for (const SBlockHeader* pBlock = m_ppBins[nBin]; pBlock; pBlock = pBlock->BinNext()) {
            if (!pBlock->IsFree() || BinOf(pBlock->m_nSize) != nBin || pBlock->BinPrev() != pBinPrev)
                return false;
            pBinPrev = pBlock;
            ++nBinned;
        }
    }
    return nBinned == nFreeBlocks;
}

} // namespace vexa
