#pragma once
// The framework's composite allocator interface: up to 16 heaps (numbered
// 0-15, each an IMemoryAllocator) behind one allocator, with a default heap
// and a small-block area for requests of up to 128 bytes. The inherited
// operations act on the default heap (sizes, allocate, aligned allocate,
// block counts and peaks) or on the heap that holds the block (reallocate,
// free, block size, block tag). The implementations belong to the
// application shell; only the interface lives here.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>

namespace pelk {

class ISharedMemoryAllocator : public vexa::IMemoryAllocator {
public:
    static constexpr int kHeapCount = 16;

    // Installs pHeap as heap nHeap for the calling task (opaque to the
    // allocator); null removes the heap. Heap 0 is refused, and so is a heap
    // whose CanServeAsHeap is false. True when installed or removed.
    virtual bool InstallHeap(const void* pCallingTask, int nHeap, vexa::IMemoryAllocator* pHeap) = 0;
    // Sets the default heap number; yields the previous one.
    virtual int SetDefaultHeap(int nHeap) = 0;
    // The heap number a request with this tag goes to by default.
    virtual int GetDefaultHeapFor(const vexa::SAllocationTag* pTag) = 0;

    // The small-block area: pages of 4096 bytes, 8192 pages, blocks in
    // steps of 16 up to 128 bytes.
    virtual std::size_t GetSmallBlockPageSize() = 0;
    virtual std::size_t GetSmallBlockPageCount() = 0;
    virtual std::size_t GetSmallBlockPagesInUse() = 0;
    virtual std::size_t GetSmallBlockSizeStep() = 0;
    virtual std::size_t GetLargestSmallBlock() = 0;
    virtual bool IsInSmallBlockArea(const void* pAddress) = 0;

    // The inherited figures for one heap.
    virtual std::size_t GetLargestFreeSizeOf(int nHeap) = 0;
    virtual std::int64_t GetUsedSizeByTagOf(int nHeap, std::uint16_t nTag) = 0;
    virtual std::int64_t GetUsedSizeOf(int nHeap) = 0;
    virtual std::size_t GetTotalSizeOf(int nHeap) = 0;
    virtual std::int64_t GetUsedBlockCountOf(int nHeap) = 0;
    virtual std::int64_t GetPeakUsedSizeOf(int nHeap) = 0;
    virtual std::int64_t ResetPeakUsedSizeOf(int nHeap) = 0;

    // Requests in a given heap; sizes up to 128 bytes (and alignments up to
    // 16) are served from the small-block area.
    virtual void* AllocateIn(int nHeap, std::size_t nSize, const vexa::SAllocationTag* pTag) = 0;
    virtual void* AllocateZeroedIn(int nHeap, std::size_t nSize, const vexa::SAllocationTag* pTag) = 0;
    virtual void* AllocateAlignedIn(int nHeap, std::size_t nSize, std::size_t nAlignment,
                                    const vexa::SAllocationTag* pTag) = 0;
    virtual void* AllocateAlignedZeroedIn(int nHeap, std::size_t nSize, std::size_t nAlignment,
                                          const vexa::SAllocationTag* pTag) = 0;
    virtual void* ReallocateIn(int nHeap, void* pBlock, std::size_t nSize,
                               const vexa::SAllocationTag* pTag) = 0;
    virtual void* ReallocateAlignedIn(int nHeap, void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                      const vexa::SAllocationTag* pTag) = 0;
    virtual void FreeIn(int nHeap, void* pBlock) = 0;
    virtual std::size_t GetBlockSizeIn(int nHeap, const void* pBlock) = 0;
    virtual const vexa::SAllocationTag* GetBlockTagIn(int nHeap, const void* pBlock) = 0;
    virtual bool ContainsIn(int nHeap, const void* pAddress) = 0;
};

} // namespace pelk
