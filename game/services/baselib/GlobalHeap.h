#pragma once
// The game's global heap: one 128 MiB region, taken from the system on first
// use and never enlarged, from which the game objects that are not in pools
// are carved by a region allocator under one lock. When the region is
// exhausted a request yields null (after the out-of-memory handler has been
// told) and the caller decides; nothing is thrown. Game code reaches it
// through GameNew / GameDelete (GameAllocation.h); the global operator new
// is left to the C++ runtime.
//
// Big blocks that live for a whole phase (the archive heap, the node pools,
// the AI's memory) come from the game memory manager instead.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/memory/RegionMemoryAllocator.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

class GameMemoryManager;

// Build switch GORV_GAME_HEAP_MALLOC (CMake option of the same name, on in
// the sanitizer test build). When it is on, the process-wide game heaps take
// every block from malloc on its own, so that AddressSanitizer sees each
// one: the global heap built by GetGlobalHeap (and with it GameNew,
// GameDelete, GameAllocate) and the allocators of the game memory manager
// (its data allocators, its numbered pools and the archive heap). Their
// capacities stay budgets of the same size, so exhaustion still yields null.
// Nothing else changes: CRegionMemoryAllocator always works on its region,
// and a GlobalHeap constructed explicitly uses the backing it is given, so
// the tests pin the region geometry in both builds.
#if defined(GORV_GAME_HEAP_MALLOC) && GORV_GAME_HEAP_MALLOC
inline constexpr bool kGameHeapBlocksFromMalloc = true;
#else
inline constexpr bool kGameHeapBlocksFromMalloc = false;
#endif

class GlobalHeap {
public:
    static constexpr std::size_t kRegionSize = 0x8000000; // 128 MiB

    enum class EBacking {
        kRegion, // a CRegionMemoryAllocator over one block of nRegionSize bytes
        kMalloc, // a CMallocMemoryAllocator with a budget of nRegionSize bytes
    };

    // Takes the region (AllocateFromGlobalHeap) and lays the allocator over
    // it with alignment shift 4, minimum bin shift 4 and 16 bins. When the
    // region cannot be had the heap is not ready and every request fails.
    GlobalHeap(std::size_t nRegionSize, EBacking eBacking);
    ~GlobalHeap();
    GlobalHeap(const GlobalHeap&) = delete;
    GlobalHeap& operator=(const GlobalHeap&) = delete;

    bool IsReady() const;
    EBacking GetBacking() const { return m_eBacking; }

    // A block of at least nSize bytes, 16-byte aligned, tagged {48, 0}; 0
    // bytes still give a distinct block. Null when the heap is exhausted,
    // after the out-of-memory handler has been called with nSize.
    void* Allocate(std::size_t nSize);
    // Null is ignored, and so is everything after Teardown.
    void Free(void* pBlock);

    // Figures of the allocator, read under the heap lock.
    std::int64_t GetUsedSize() const;
    std::int64_t GetUsedBlockCount() const;
    std::size_t GetLargestFreeSize() const;
    std::size_t GetTotalSize() const;

    // Frees the region at once (with every block still in it) and detaches
    // the allocator; afterwards Allocate yields null and Free does nothing.
    void Teardown();

private:
    vexa::IMemoryAllocator& Allocator() const;

    mutable vexa::CRegionMemoryAllocator m_regionAllocator;
    mutable vexa::CMallocMemoryAllocator m_mallocAllocator;
    void* m_pRegion = nullptr;
    const EBacking m_eBacking;
    bool m_bReady = false;
    mutable std::recursive_mutex m_heapLock;
};

// The process-wide heap: built on the first call (thread-safe), with a
// region of kRegionSize and the backing chosen by GORV_GAME_HEAP_MALLOC; torn
// down at process exit after the static objects built later are destroyed.
GlobalHeap& GetGlobalHeap();

// Told the size of every request a GlobalHeap cannot serve. The initial
// handler does nothing.
using OutOfMemoryHandler = void (*)(std::size_t nSize);
// Installs pHandler (null restores the initial one); yields the previous one.
OutOfMemoryHandler SetOutOfMemoryHandler(OutOfMemoryHandler pHandler);

// The game memory manager: built on the first call (thread-safe) and
// destroyed at process exit.
GameMemoryManager& GetGameMemoryManager();
