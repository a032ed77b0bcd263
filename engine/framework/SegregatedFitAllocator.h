#pragma once
// The framework's segregated-fit region allocator: one fixed region that
// the caller owns, an array of free-list heads (one per size class) at its
// start, then the blocks. Every block starts with a header of H bytes (32
// rounded up to the alignment A): its physical predecessor, its size
// (positive: a free block of that many data bytes; negative: a block in
// use), then the links of its class list or, in use, its allocation tag.
//
// A data size s lies in class min(s >> S, C - 2), or in the last class
// C - 1 from 10 MiB up. A request starts at its own class and takes the
// first block that fits, splitting off the rest; a free merges the block
// with a free neighbour on either side, so no two free blocks touch.
//
// Not thread-safe: shared between threads only behind a lock (the locked
// allocator). A failed request is reported to the process-wide
// allocation-failure handler.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>

namespace pelk {

class CSegregatedFitAllocator final : public vexa::IMemoryAllocator {
public:
    static constexpr std::size_t kLastClassSize = 0xa00000; // 10 MiB

    CSegregatedFitAllocator() = default;

    // Lays the allocator over [pBase, pBase + nSize) with alignment
    // 1 << nAlignmentShift (3 to 12), class shift nClassShift and nClassCount
    // classes (2 to 1024). False, and not set up, for a null base, bad
    // parameters or a region too small for the heads and one block.
    bool Init(void* pBase, std::size_t nSize, unsigned nAlignmentShift, unsigned nClassShift,
              unsigned nClassCount);
    // One free block over the whole heap again.
    void Reset();
    bool IsSetUp() const { return m_pRegionBase != nullptr; }

    std::size_t GetLargestFreeSize() override;
    std::int64_t GetUsedSizeByTag(std::uint16_t nTag) override;
    std::int64_t GetUsedSize() override { return m_nUsed; }
    std::size_t GetTotalSize() override;
    void* Allocate(std::size_t nSize, const vexa::SAllocationTag* pTag) override;
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag) override;
    // A new block, the smaller of the two sizes copied, the old one freed;
    // a failed move leaves the old block as it was.
    void* Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag) override;
    void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                            const vexa::SAllocationTag* pTag) override;
    // Null is ignored, and so is an address that is not the data of a block
    // in use here (outside the heap, or a second free).
    void Free(void* pBlock) override;
    std::int64_t GetUsedBlockCount() override;
    std::int64_t GetPeakUsedSize() override { return m_nPeakUsed; }
    std::int64_t ResetPeakUsedSize() override;
    std::size_t GetBlockSize(const void* pBlock) override;
    bool IsThreadSafe() override { return false; }
    const vexa::SAllocationTag* GetBlockTag(const void* pBlock) override;
    bool Contains(const void* pAddress) override;

    std::size_t GetHeaderSize() const { return m_nHeaderSize; }
    unsigned GetClassOf(std::size_t nDataSize) const;
    // Free blocks walking the heap, and whether every link, size and class
    // list agrees; for tests and diagnostics.
    std::int64_t GetFreeBlockCount() const;
    bool CheckHeap() const;

private:
    struct SBlock;

    SBlock* NextOf(const SBlock* pBlock) const;
    SBlock* BlockOfData(const void* pData) const;
    void Push(SBlock* pBlock);
    void Unlink(SBlock* pBlock);
    bool LowerTopClass();
    void* TakeBlock(SBlock* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag, bool bInList);
    void* AllocateCore(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag);

    std::size_t m_nAlignment = 0;
    std::size_t m_nHeaderSize = 0;
    std::byte* m_pRegionBase = nullptr;
    std::byte* m_pFirstBlock = nullptr;
    std::byte* m_pRegionEnd = nullptr;
    SBlock** m_ppHeads = nullptr;
    unsigned m_nClassShift = 0;
    unsigned m_nClassCount = 0;
    unsigned m_nTopClass = 0;
    std::int64_t m_nPeakUsed = 0;
    std::int64_t m_nUsed = 0;
};

} // namespace pelk
