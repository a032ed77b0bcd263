#pragma once
// An allocator that takes every block from malloc on its own, within a byte
// budget that stands for the region a CRegionMemoryAllocator would manage.
// Sanitizer builds put the process-wide game heaps on it so that
// AddressSanitizer sees each block (overruns, use after free); the region
// allocator itself is never replaced.
//
// Each block is charged its payload (rounded to the alignment) plus one
// region header, so that a fresh allocator of capacity C grants one block of
// C - 32 bytes, as a fresh region heap of C bytes does. There is no
// fragmentation: the budget only estimates when a region would run out.
// Live blocks are kept in a list, so Reset frees them all at once. Free of a
// block that came from elsewhere is not allowed (its header is read). Not
// thread-safe; see LockedAllocators.h.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

class CMallocMemoryAllocator : public IMemoryAllocator {
public:
    static constexpr std::size_t kChargedHeaderSize = 32;

    CMallocMemoryAllocator() = default;
    ~CMallocMemoryAllocator() override;

    // Attaches with a budget of nCapacity bytes and an alignment of
    // 1 << nAlignmentShift (4 to 12). False for a capacity not above one header.
    bool Init(std::size_t nCapacity, unsigned nAlignmentShift);
    // Frees every live block.
    void Reset();
    // Frees every live block and detaches.
    void Detach();
    bool IsAttached() const { return m_nCapacity != 0; }

    std::size_t GetLargestFreeSize() override;
    std::int64_t GetUsedSizeByTag(std::uint16_t nTag) override;
    std::int64_t GetUsedSize() override;
    std::size_t GetTotalSize() override;
    void* Allocate(std::size_t nSize, const SAllocationTag* pTag) override;
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag) override;
    void* Reallocate(void* pBlock, std::size_t nSize, const SAllocationTag* pTag) override;
    void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                            const SAllocationTag* pTag) override;
    void Free(void* pBlock) override;
    std::int64_t GetUsedBlockCount() override;
    std::int64_t GetPeakUsedSize() override;
    std::int64_t ResetPeakUsedSize() override;
    std::size_t GetBlockSize(const void* pBlock) override;
    bool IsThreadSafe() override;
    const SAllocationTag* GetBlockTag(const void* pBlock) override;
    IMemoryAllocator* GetBaseAllocator() override;
    bool CanServeAsHeap() override;
    bool Contains(const void* pAddress) override;

private:
    struct SBlockHeader;

    static SBlockHeader* HeaderOf(const void* pBlock);
    std::size_t RoundUp(std::size_t nSize) const;
    void* AllocateBlock(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag);
    void FreeBlock(SBlockHeader* pHeader);

    std::size_t m_nCapacity = 0;
    std::size_t m_nAlignment = 0;
    std::size_t m_nCharged = 0;
    std::int64_t m_nUsed = 0;
    std::int64_t m_nPeakUsed = 0;
    std::int64_t m_nBlockCount = 0;
    SBlockHeader* m_pFirst = nullptr;
};

} // namespace vexa
