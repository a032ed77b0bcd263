#pragma once
// pending: the application shell's game memory manager, in the minimal form
// the game services and the world data need until the shell is built. The
// real manager reserves one big block at start-up and lays every pool, the
// load buffer and the engine's memory out in it; this one takes each heap
// from the system on its own, with the same sizes and the same interface:
//
//   - a mode word and two data allocators; the data allocator is the
//     second while the mode word is non-zero, else the first (the world's
//     record pools, the node pools and the AI's blocks come from it);
//   - ten numbered pools (pool 7 serves the archive stream's string
//     scratch, pool 8 the game's list objects; pool 1 is empty);
//   - the shared scratch buffer that data files are read into;
//   - the 16 MiB archive heap, made on request and dropped as a whole.
//
// Every allocator here is thread-safe (guarded by the context allocator
// lock). With GORV_GAME_HEAP_MALLOC they take their blocks from malloc
// within budgets of the same sizes (see GlobalHeap.h).

#include "engine/platform/memory/LockedAllocators.h"

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>

// pending: the shell's load buffer, used as the shared scratch buffer. Its
// block is taken on the first request; its address never changes after.
class ScratchBuffer {
public:
    static constexpr std::size_t kCapacity = 0x9E00000;

    ScratchBuffer() = default;
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    // The buffer when nSize does not exceed its capacity, else null.
    void* GetIfFits(std::size_t nSize);
    std::size_t GetCapacity() const { return kCapacity; }

private:
    std::mutex m_mutex;
    void* m_pBlock = nullptr;
};

// pending: the shell's GameMemoryManager (construction, pools, data
// allocators, scratch buffer and archive heap as described above).
class GameMemoryManager {
public:
    static constexpr int kPoolCount = 10;
    static constexpr int kStringScratchPool = 7;
    static constexpr int kListObjectPool = 8;
    static constexpr std::array<std::size_t, kPoolCount> kPoolSizes{
        4'608'000, 0, 524'288, 5'242'880, 14'336'000, 512'000, 819'200, 1'048'576, 10'485'760, 1'024};
    static constexpr std::size_t kDataAllocatorSize = 0x4000000; // 64 MiB each
    static constexpr std::size_t kArchiveHeapSize = 0x1000000;   // 16 MiB

    GameMemoryManager();
    ~GameMemoryManager();
    GameMemoryManager(const GameMemoryManager&) = delete;
    GameMemoryManager& operator=(const GameMemoryManager&) = delete;

    int GetMode() const;
    void SetMode(int nMode);

    // The second data allocator while the mode word is non-zero, else the first.
    vexa::IMemoryAllocator* GetDataAllocator();
    // Data allocator 0 or 1; null for another index.
    vexa::IMemoryAllocator* GetAllocator(int nIndex);
    // The allocator of pool nPool; null for an empty pool (pool 1), a pool
    // number out of range, or a pool whose memory could not be had.
    vexa::IMemoryAllocator* GetPoolAllocator(int nPool);
    ScratchBuffer& GetScratchBuffer() { return m_scratchBuffer; }

    // The archive heap, made over a 16 MiB block on the first call after
    // construction or after ReleaseArchiveHeap. Null only when the system
    // has no memory for it.
    vexa::IMemoryAllocator* GetArchiveHeap();
    // Drops the archive heap with every block in it.
    void ReleaseArchiveHeap();

private:
    struct SLockedHeap {
        std::unique_ptr<vexa::IMemoryAllocator> m_pAllocator;
        void* m_pRegion = nullptr;

        bool Create(std::size_t nSize);
        void Destroy();
    };

    mutable std::mutex m_mutex;
    int m_nMode = 0;
    std::array<SLockedHeap, 2> m_dataHeaps;
    std::array<SLockedHeap, kPoolCount> m_pools;
    ScratchBuffer m_scratchBuffer;
    SLockedHeap m_archiveHeap;
};

// A block of at least nLength bytes from pool nPool of the game memory
// manager; null when the pool is empty or exhausted.
void* AllocateFromGamePool(int nPool, std::size_t nLength);
// Gives a block of AllocateFromGamePool back to its pool. Null is ignored.
void ReleaseToAllocatorPool(int nPool, void* pBlock);
