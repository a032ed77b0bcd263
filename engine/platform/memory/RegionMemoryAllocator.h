#pragma once
// A boundary-tag heap over one fixed block of memory that the caller owns.
// Used for the global game heap, the engine context's own memory and the
// framework's regions. Not thread-safe: it is used by one thread or behind a
// lock (LockedAllocators.h, the global heap's own lock).
//
// Layout: the bin table (one list head per bin) sits at the region base; the
// heap follows, aligned. Every block starts with a header (previous physical
// block, signed payload size: negative while in use, then either the links of
// its bin list or the tag record); the payload follows at header-size
// distance and the next block starts right after the payload. A free block
// of payload s lies in bin min(s >> bin shift, bin count - 1). Requests are
// served from the top non-empty bin only, first fit; frees merge with both
// neighbours at once, so no two free blocks are ever adjacent.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

class CRegionMemoryAllocator : public IMemoryAllocator {
public:
    // Largest alignment shift and bin count Init accepts.
    static constexpr unsigned kMaxAlignmentShift = 12;
    static constexpr unsigned kMaxBinCount = 1024;
    static constexpr std::size_t kBaseHeaderSize = 32;

    CRegionMemoryAllocator() = default;
    ~CRegionMemoryAllocator() override = default;

    // Lays the allocator over [pBase, pBase + nSize): the bin table at the
    // base, then one free block over the whole heap. False (and detached) for
    // a null or misaligned base, an alignment shift below 3 or above
    // kMaxAlignmentShift, a bin count of 0 or above kMaxBinCount, or a region
    // too small to hold the table and one block.
    bool Init(void* pBase, std::size_t nSize, unsigned nAlignmentShift, unsigned nMinBinShift,
              unsigned nBinCount);
    // Frees everything at once: the heap becomes one free block again.
    void Reset();
    // Forgets the region; afterwards every operation fails or yields 0.
    void Detach();
    bool IsAttached() const { return m_pRegionBase != nullptr; }

    std::size_t GetLargestFreeSize() override;
    std::int64_t GetUsedSizeByTag(std::uint16_t nTag) override;
    std::int64_t GetUsedSize() override;
    std::size_t GetTotalSize() override;
    void* Allocate(std::size_t nSize, const SAllocationTag* pTag) override;
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag) override;
    // Blocks never shrink: a block already large enough keeps its place and
    // only takes the new tag. A failed move leaves the old block intact.
    void* Reallocate(void* pBlock, std::size_t nSize, const SAllocationTag* pTag) override;
    void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                            const SAllocationTag* pTag) override;
    // Null is ignored, and so is a pointer that is recognisably not the
    // payload of a block in use here: outside the heap, off the alignment
    // grid, or a block already free (a second free).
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

    // Geometry, for diagnostics and tests.
    std::size_t GetAlignment() const { return m_nAlignment; }
    std::size_t GetHeaderSize() const { return m_nHeaderSize; }
    const void* GetRegionBase() const { return m_pRegionBase; }
    const void* GetBinTable() const { return m_ppBins; }
    const void* GetHeapStart() const { return m_pHeapStart; }
    const void* GetHeapEnd() const { return m_pHeapEnd; }
    unsigned GetBinCount() const { return m_nBinCount; }
    unsigned GetBinShift() const { return m_nBinShift; }
    unsigned GetTopBin() const { return m_nTopBin; }
    // Number of free blocks, walking the heap (-1 when detached).
    std::int64_t GetFreeBlockCount() const;
    // Walks the whole heap and every bin and checks the invariants: physical
    // links, sizes summing to the heap, no adjacent free blocks, each free
    // block in the right bin and no non-empty bin above the top bin.
    bool CheckHeap() const;

private:
    struct SBlockHeader;

    std::byte* PayloadOf(const SBlockHeader* pHeader) const;
    SBlockHeader* NextPhysical(const SBlockHeader* pHeader) const;
    SBlockHeader* UsedHeaderOf(const void* pBlock) const;
    unsigned BinOf(std::int64_t nPayload) const;
    void PushBin(SBlockHeader* pHeader);
    void UnlinkBin(SBlockHeader* pHeader);
    bool FindTopBin();
    std::size_t RoundUp(std::size_t nSize) const;
    void* AllocateBlock(std::size_t nSize, const SAllocationTag* pTag);
    void* AllocateAlignedBlock(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag);
    void* TakeBlock(SBlockHeader* pHeader, std::size_t nSize, const SAllocationTag* pTag, bool bInBin);

    std::size_t m_nAlignment = 0;
    std::size_t m_nHeapSize = 0;
    std::size_t m_nHeaderSize = 0;
    std::byte* m_pRegionBase = nullptr;
    std::byte* m_pHeapStart = nullptr;
    std::byte* m_pHeapEnd = nullptr;
    SBlockHeader** m_ppBins = nullptr;
    unsigned m_nBinShift = 0;
    unsigned m_nBinCount = 0;
    unsigned m_nTopBin = 0;
    std::int64_t m_nPeakUsed = 0;
    std::int64_t m_nUsed = 0;
};

} // namespace vexa
