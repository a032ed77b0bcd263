#include "engine/platform/memory/MallocMemoryAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vexa {

// Lies right in front of the payload; the raw malloc block starts at m_pRaw.
struct CMallocMemoryAllocator::SBlockHeader {
    SBlockHeader* m_pPrev;
    SBlockHeader* m_pNext;
    void* m_pRaw;
    std::size_t m_nPayload;
    std::uint64_t m_nMagic;
    SAllocationTag m_tag;
};

namespace {

constexpr std::uint64_t kLiveMagic = 0x6b636f6c42657669ull;
constexpr SAllocationTag kNoTag{0, 0, 0};

bool IsPowerOfTwo(std::size_t nValue)
{
    return nValue != 0 && (nValue & (nValue - 1)) == 0;
}

} // namespace

CMallocMemoryAllocator::~CMallocMemoryAllocator()
{
    Detach();
}

bool CMallocMemoryAllocator::Init(std::size_t nCapacity, unsigned nAlignmentShift)
{
    Detach();
    if (nAlignmentShift < 4 || nAlignmentShift > 12 || nCapacity <= kChargedHeaderSize) return false;
    m_nAlignment = std::size_t{1} << nAlignmentShift;
    m_nCapacity = nCapacity;
    return true;
}

void CMallocMemoryAllocator::Reset()
{
    while (m_pFirst) FreeBlock(m_pFirst);
    m_nPeakUsed = 0;
}

void CMallocMemoryAllocator::Detach()
{
    Reset();
    m_nCapacity = 0;
    m_nAlignment = 0;
}

CMallocMemoryAllocator::SBlockHeader* CMallocMemoryAllocator::HeaderOf(const void* pBlock)
{
    if (!pBlock) return nullptr;
    auto* const pHeader = reinterpret_cast<SBlockHeader*>(
        const_cast<std::byte*>(static_cast<const std::byte*>(pBlock)) - sizeof(SBlockHeader));
    return pHeader->m_nMagic == kLiveMagic ? pHeader : nullptr;
}

std::size_t CMallocMemoryAllocator::RoundUp(std::size_t nSize) const
{
    if (nSize == 0) return m_nAlignment;
    return (nSize + m_nAlignment - 1) & ~(m_nAlignment - 1);
}

void* CMallocMemoryAllocator::AllocateBlock(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag)
{
    if (!IsAttached() || nSize > m_nCapacity || !IsPowerOfTwo(nAlignment) || nAlignment > 4096) return nullptr;
    const std::size_t n = RoundUp(nSize);
    if (m_nCharged + n + kChargedHeaderSize > m_nCapacity) return nullptr;
    const std::size_t nRawAlignment = std::max(nAlignment, m_nAlignment);
    const std::size_t nOffset = (sizeof(SBlockHeader) + nRawAlignment - 1) & ~(nRawAlignment - 1);
    void* pRaw = nullptr;
    if (::posix_memalign(&pRaw, nRawAlignment, nOffset + n) != 0) return nullptr;
    std::byte* const pPayload = static_cast<std::byte*>(pRaw) + nOffset;
    auto* const pHeader = ::new (static_cast<void*>(pPayload - sizeof(SBlockHeader))) SBlockHeader;
    pHeader->m_pPrev = nullptr;
    pHeader->m_pNext = m_pFirst;
    if (m_pFirst) m_pFirst->m_pPrev = pHeader;
    m_pFirst = pHeader;
    pHeader->m_pRaw = pRaw;
    pHeader->m_nPayload = n;
    pHeader->m_nMagic = kLiveMagic;
    pHeader->m_tag = pTag ? *pTag : kNoTag;
    m_nCharged += n + kChargedHeaderSize;
    m_nUsed += static_cast<std::int64_t>(n);
    m_nPeakUsed = std::max(m_nPeakUsed, m_nUsed);
    ++m_nBlockCount;
    return pPayload;
}

void CMallocMemoryAllocator::FreeBlock(SBlockHeader* pHeader)
{
    if (pHeader->m_pPrev)
        pHeader->m_pPrev->m_pNext = pHeader->m_pNext;
    else
        m_pFirst = pHeader->m_pNext;
    if (pHeader->m_pNext) pHeader->m_pNext->m_pPrev = pHeader->m_pPrev;
    m_nCharged -= pHeader->m_nPayload + kChargedHeaderSize;
    m_nUsed -= static_cast<std::int64_t>(pHeader->m_nPayload);
    --m_nBlockCount;
    pHeader->m_nMagic = 0;
    std::free(pHeader->m_pRaw);
}

void* CMallocMemoryAllocator::Allocate(std::size_t nSize, const SAllocationTag* pTag)
{
    void* const pBlock = AllocateBlock(nSize, m_nAlignment ? m_nAlignment : 16, pTag);
    if (!pBlock) NotifyAllocateFailed(nSize, pTag, this);
    return pBlock;
}

void* CMallocMemoryAllocator::AllocateAligned(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag)
{
    if (IsAttached() && nAlignment <= m_nAlignment) return Allocate(nSize, pTag);
    void* const pBlock = AllocateBlock(nSize, nAlignment, pTag);
    if (!pBlock) NotifyAllocateAlignedFailed(nSize, nAlignment, pTag);
    return pBlock;
}

void* CMallocMemoryAllocator::Reallocate(void* pBlock, std::size_t nSize, const SAllocationTag* pTag)
{
    if (!IsAttached()) {
        NotifyReallocateFailed(pBlock, nSize, pTag);
        return nullptr;
    }
    if (!pBlock) return Allocate(nSize, pTag);
    SBlockHeader* const pHeader = HeaderOf(pBlock);
    if (!pHeader) {
        NotifyReallocateFailed(pBlock, nSize, pTag);
        return nullptr;
    }
    if (pHeader->m_nPayload >= nSize) {
        pHeader->m_tag = pTag ? *pTag : kNoTag;
        return pBlock;
    }
    void* const pNew = AllocateBlock(nSize, m_nAlignment, pTag);
    if (!pNew) {
        NotifyReallocateFailed(pBlock, nSize, pTag);
        return nullptr;
    }
    std::memcpy(pNew, pBlock, pHeader->m_nPayload);
    FreeBlock(pHeader);
    return pNew;
}

void* CMallocMemoryAllocator::ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                                const SAllocationTag* pTag)
{
    if (!IsAttached()) {
        NotifyReallocateAlignedFailed(pBlock, nSize, nAlignment, pTag);
        return nullptr;
    }
    if (!pBlock) return AllocateAligned(nSize, nAlignment, pTag);
    SBlockHeader* const pHeader = HeaderOf(pBlock);
    if (!pHeader || !IsPowerOfTwo(nAlignment)) {
        NotifyReallocateAlignedFailed(pBlock, nSize, nAlignment, pTag);
        return nullptr;
    }
    if (pHeader->m_nPayload >= nSize && reinterpret_cast<std::uintptr_t>(pBlock) % nAlignment == 0) {
        pHeader->m_tag = pTag ? *pTag : kNoTag;
        return pBlock;
    }
    void* const pNew = AllocateBlock(nSize, nAlignment, pTag);
    if (!pNew) {
        NotifyReallocateAlignedFailed(pBlock, nSize, nAlignment, pTag);
        return nullptr;
    }
    std::memcpy(pNew, pBlock, std::min(pHeader->m_nPayload, HeaderOf(pNew)->m_nPayload));
    FreeBlock(pHeader);
    return pNew;
}

void CMallocMemoryAllocator::Free(void* pBlock)
{
    if (SBlockHeader* const pHeader = HeaderOf(pBlock)) FreeBlock(pHeader);
}

std::size_t CMallocMemoryAllocator::GetLargestFreeSize()
{
    if (!IsAttached() || m_nCharged + kChargedHeaderSize >= m_nCapacity) return 0;
    return (m_nCapacity - m_nCharged - kChargedHeaderSize) & ~(m_nAlignment - 1);
}

std::int64_t CMallocMemoryAllocator::GetUsedSizeByTag(std::uint16_t nTag)
{
    std::int64_t nTotal = 0;
    for (const SBlockHeader* pHeader = m_pFirst; pHeader; pHeader = pHeader->m_pNext) {
        if ((pHeader->m_tag.m_nTag & 0xFFFFu) == nTag) nTotal += static_cast<std::int64_t>(pHeader->m_nPayload);
    }
    return nTotal;
}

std::int64_t CMallocMemoryAllocator::GetUsedSize()
{
    return m_nUsed;
}

std::size_t CMallocMemoryAllocator::GetTotalSize()
{
    return m_nCapacity;
}

std::int64_t CMallocMemoryAllocator::GetUsedBlockCount()
{
    return IsAttached() ? m_nBlockCount : -1;
}

std::int64_t CMallocMemoryAllocator::GetPeakUsedSize()
{
    return m_nPeakUsed;
}

std::int64_t CMallocMemoryAllocator::ResetPeakUsedSize()
{
    m_nPeakUsed = m_nUsed;
    return m_nPeakUsed;
}

std::size_t CMallocMemoryAllocator::GetBlockSize(const void* pBlock)
{
    const SBlockHeader* const pHeader = HeaderOf(pBlock);
    return pHeader ? pHeader->m_nPayload : 0;
}

bool CMallocMemoryAllocator::IsThreadSafe()
{
    return false;
}

const SAllocationTag* CMallocMemoryAllocator::GetBlockTag(const void* pBlock)
{
    const SBlockHeader* const pHeader = HeaderOf(pBlock);
    return pHeader ? &pHeader->m_tag : nullptr;
}

IMemoryAllocator* CMallocMemoryAllocator::GetBaseAllocator()
{
    return this;
}

bool CMallocMemoryAllocator::CanServeAsHeap()
{
    return true;
}

bool CMallocMemoryAllocator::Contains(const void* pAddress)
{
    const auto* const p = static_cast<const std::byte*>(pAddress);
    for (const SBlockHeader* pHeader = m_pFirst; pHeader; pHeader = pHeader->m_pNext) {
        const auto* const pPayload = reinterpret_cast<const std::byte*>(pHeader + 1);
        if (p >= pPayload && p < pPayload + pHeader->m_nPayload) return true;
    }
    return false;
}

} // namespace vexa
