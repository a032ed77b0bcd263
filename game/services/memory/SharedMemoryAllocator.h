#pragma once
// The engine's general-purpose allocator for many threads at once. Blocks of
// up to 128 bytes come from its own small-block heap: a region of 4096-byte
// pages, each page carved into blocks of one of eight size classes (16, 32,
// ... 128 bytes), managed with atomic bitmaps and no mutex. Every larger
// request, and a small one that finds no room, goes to one of up to sixteen
// heaps (child allocators); heap 0 is the parent given at construction, the
// region itself is taken from it.
//
//   CSharedMemoryAllocator<16, 16, 8, 8, 256> allocator(&parentRegion);  // 32 MiB small-block region
//   void* p = allocator.Allocate(64, &vexa::kAllocationTagGameHeap);      // a 64-byte small block
//   allocator.Free(p);
//
// Two instances exist: N = 16 (a 2 MiB region, 512 pages) and N = 256 (a
// 32 MiB region, 8192 pages). The first three parameters are the heap
// count, the size-class step and the class count, the fourth the words of
// a page's block bitmap; N is the words of the region's page bitmap.
//
// Thread safety: any thread may call any operation. The small-block heap
// changes its bitmaps and counts by compare-and-swap; a page or the region
// takes bit 30 of its flags word as a short spin lock for the empty
// transition and bit 31 for the full one. The heap table is guarded by bit
// 4 of the state word (a spin lock); the heaps do their own locking.

#include "engine/platform/memory/SharedMemoryAllocator.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pelk {

template <int kHeapSlots, int kClassStep, int kClassCount, int kBlockWords, int kRegionWords>
class CSharedMemoryAllocator final : public ISharedMemoryAllocator {
    static_assert(kHeapSlots == kHeapCount, "the heap table has sixteen slots");
    static_assert(kClassStep * kClassCount <= 128 && kBlockWords * 32 >= 4096 / kClassStep,
                  "a page's block bitmap must cover the blocks of the smallest class");

public:
    static constexpr std::size_t kPageSize = 4096;
    static constexpr std::size_t kPageCount = 32 * static_cast<std::size_t>(kRegionWords);
    static constexpr std::size_t kRegionSize = kPageSize * kPageCount;
    static constexpr std::size_t kSizeStep = kClassStep;
    static constexpr std::size_t kLargestSmallBlock = static_cast<std::size_t>(kClassStep) * kClassCount;
    // Requests of this size or more are refused outright.
    static constexpr std::size_t kRefusedSize = 0x7ffffffffffffff7;

    // Takes the region from pParent (aligned 16, tag 12393), lays the heap
    // over it and keeps one 16-byte block of it as the reserve, so that the
    // region never empties while the allocator lives. When the parent has
    // no room the small-block heap stays unusable and every request goes to
    // the heaps.
    explicit CSharedMemoryAllocator(vexa::IMemoryAllocator* pParent);
    // Gives the reserve block back and the region to the former parent.
    ~CSharedMemoryAllocator() override;

    // Heap nHeap (0..15) read under the heap-table lock; null without one.
    vexa::IMemoryAllocator* GetChild(int nHeap);
    // The heap numbers in the order they are asked whether they hold a
    // block: heaps 1..15 that are installed, in increasing number, then 0,
    // then -1 entries.
    std::array<std::int8_t, kHeapCount> GetSearchOrder();
    // Whether the small-block heap has a region to serve from.
    bool HasSmallBlockRegion() const { return m_heap.m_pBase.load() != nullptr; }
    // Block size of the page that holds a small block (0 for a page that is
    // not assigned).
    std::size_t GetSmallBlockSize(const void* pBlock) const;
    // Whether page nPage's class has it marked as having a free block.
    bool IsPageListedForClass(std::size_t nPage, int nClass) const;

    // --- vexa::IMemoryAllocator: the current heap answers the figures and
    // takes the requests; blocks are found in whichever heap holds them ---
    std::size_t GetLargestFreeSize() override;
    std::int64_t GetUsedSizeByTag(std::uint16_t nTag) override;
    std::int64_t GetUsedSize() override;
    std::size_t GetTotalSize() override;
    void* Allocate(std::size_t nSize, const vexa::SAllocationTag* pTag) override;
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag) override;
    void* Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag) override;
    void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                            const vexa::SAllocationTag* pTag) override;
    void Free(void* pBlock) override;
    std::int64_t GetUsedBlockCount() override;
    std::int64_t GetPeakUsedSize() override;
    std::int64_t ResetPeakUsedSize() override;
    std::size_t GetBlockSize(const void* pBlock) override;
    bool IsThreadSafe() override { return true; }
    const vexa::SAllocationTag* GetBlockTag(const void* pBlock) override;

    // --- pelk::ISharedMemoryAllocator ---
    bool InstallHeap(const void* pCallingTask, int nHeap, vexa::IMemoryAllocator* pHeap) override;
    int SetDefaultHeap(int nHeap) override;
    int GetDefaultHeapFor(const vexa::SAllocationTag* pTag) override;
    std::size_t GetSmallBlockPageSize() override { return kPageSize; }
    std::size_t GetSmallBlockPageCount() override { return kPageCount; }
    std::size_t GetSmallBlockPagesInUse() override { return m_heap.m_region.m_nUsed.load(); }
    std::size_t GetSmallBlockSizeStep() override { return kSizeStep; }
    std::size_t GetLargestSmallBlock() override { return kLargestSmallBlock; }
    bool IsInSmallBlockArea(const void* pAddress) override;
    std::size_t GetLargestFreeSizeOf(int nHeap) override;
    std::int64_t GetUsedSizeByTagOf(int nHeap, std::uint16_t nTag) override;
    std::int64_t GetUsedSizeOf(int nHeap) override;
    std::size_t GetTotalSizeOf(int nHeap) override;
    std::int64_t GetUsedBlockCountOf(int nHeap) override;
    std::int64_t GetPeakUsedSizeOf(int nHeap) override;
    std::int64_t ResetPeakUsedSizeOf(int nHeap) override;
    void* AllocateIn(int nHeap, std::size_t nSize, const vexa::SAllocationTag* pTag) override;
    void* AllocateZeroedIn(int nHeap, std::size_t nSize, const vexa::SAllocationTag* pTag) override;
    void* AllocateAlignedIn(int nHeap, std::size_t nSize, std::size_t nAlignment,
                            const vexa::SAllocationTag* pTag) override;
    void* AllocateAlignedZeroedIn(int nHeap, std::size_t nSize, std::size_t nAlignment,
                                  const vexa::SAllocationTag* pTag) override;
    void* ReallocateIn(int nHeap, void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag) override;
    void* ReallocateAlignedIn(int nHeap, void* pBlock, std::size_t nSize, std::size_t nAlignment,
                              const vexa::SAllocationTag* pTag) override;
    void FreeIn(int nHeap, void* pBlock) override;
    std::size_t GetBlockSizeIn(int nHeap, const void* pBlock) override;
    const vexa::SAllocationTag* GetBlockTagIn(int nHeap, const void* pBlock) override;
    bool ContainsIn(int nHeap, const void* pAddress) override;

private:
    static constexpr std::uint32_t kLockBit = 1u << 30; // empty transition
    static constexpr std::uint32_t kFullBit = 1u << 31; // full transition
    static constexpr std::uint32_t kTableLockBit = 1u << 4;
    static constexpr std::uint32_t kHeapNumberMask = 0xf;

    // A set of units (blocks of a page, or pages of the region) handed out
    // by one bitmap. The flags word carries the two transition locks.
    template <std::size_t kWords>
    struct SUnitSet {
        std::atomic<std::uint32_t> m_nFlags{0};
        std::atomic<std::uint32_t> m_nUnitSize{0}; // block size; for the region 1 = usable
        std::atomic<std::uint32_t> m_nUsed{0};
        std::array<std::atomic<std::uint32_t>, kWords> m_bits{};
    };
    using SPage = SUnitSet<kBlockWords>;
    using SRegion = SUnitSet<kRegionWords>;

    // Where a set's "has a free unit" bit lives: a page's bit in its class
    // bitmap, or the region's bit 31 of the owner word.
    struct SOwnerBit {
        std::atomic<std::uint32_t>* m_pWord;
        std::uint32_t m_nMask;
    };

    struct SSmallBlockHeap {
        std::atomic<std::byte*> m_pBase{nullptr};
        SRegion m_region;
        std::array<std::array<std::atomic<std::uint32_t>, kRegionWords>, kClassCount> m_classBits{};
        std::array<SPage, kPageCount> m_pages{};
    };

    static int ClassOf(std::size_t nSize);
    static std::uint32_t BlocksPerPage(int nClass);
    static void SpinLock(std::atomic<std::uint32_t>& word, std::uint32_t nBit);
    static void Unlock(std::atomic<std::uint32_t>& word, std::uint32_t nBit);

    // Takes the lowest free unit of a set of nUnits units spread over
    // nWords bitmap words; -1 when every unit is taken.
    template <std::size_t kWords>
    static int TakeUnit(SUnitSet<kWords>& set, std::size_t nWords, std::uint32_t nUnits, SOwnerBit owner);
    // Gives unit nUnit back; true when the set became empty and was
    // released (its unit size is then 0 and its owner bit clear).
    template <std::size_t kWords>
    static bool ReleaseUnit(SUnitSet<kWords>& set, std::size_t nWords, std::uint32_t nUnits, std::uint32_t nUnit,
                            SOwnerBit owner);

    SOwnerBit ClassOwner(std::size_t nPage, int nClass);
    SOwnerBit RegionOwner() { return {&m_nOwnerWord, kFullBit}; }
    void* AllocateSmall(std::size_t nSize);
    void* TakeBlockFromPage(std::size_t nPage, int nClass);
    void FreeSmall(void* pBlock);
    std::size_t PageOf(const void* pBlock) const;

    void LockTable();
    void UnlockTable();
    vexa::IMemoryAllocator* ChildLocked(int nHeap) const;
    // The heap that holds pBlock by the search order; the last candidate
    // (heap 0) when none claims it; null without heaps.
    vexa::IMemoryAllocator* FindOwner(const void* pBlock, bool bFallBackToLast);
    void RebuildSearchOrder();
    template <class TCall> auto WithChild(int nHeap, TCall call, decltype(call(nullptr)) fallback);

    void* MoveSmallBlock(void* pBlock, std::size_t nSize, std::size_t nAlignment, int nHeap);

    void* m_pReserveBlock = nullptr;
    std::atomic<std::uint32_t> m_nOwnerWord{0};
    std::atomic<std::uint32_t> m_nStateWord{0};
    std::array<std::int8_t, kHeapCount> m_searchOrder{};
    std::array<vexa::IMemoryAllocator*, kHeapCount> m_children{};
    SSmallBlockHeap m_heap;
};

using CSharedMemoryAllocator16 = CSharedMemoryAllocator<16, 16, 8, 8, 16>;
using CSharedMemoryAllocator256 = CSharedMemoryAllocator<16, 16, 8, 8, 256>;

extern template class CSharedMemoryAllocator<16, 16, 8, 8, 16>;
extern template class CSharedMemoryAllocator<16, 16, 8, 8, 256>;

} // namespace pelk
