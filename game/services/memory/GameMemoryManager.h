#pragma once
// The game memory manager: the one object that reserves the game's big
// block of memory and splits it into shares. It holds
//
//   - the big block (2,306,696,192 bytes plus an extra size), reserved from
//     the system once, and a bump reservation over it: a reservation of n
//     bytes answers the next n bytes, or null past the limit; nothing is
//     ever given back;
//   - ten numbered pools (MemoryPool), each an allocator over its own
//     share, sized by the pool table (pool 7 serves the archive stream's
//     string scratch, pool 8 the game's list objects; pool 1 is empty);
//   - the load buffer (ScratchBuffer), into which data files are read;
//   - the main allocator, used only once it has a region;
//   - the game's two data allocators and the mode word that picks one; the
//     world's record pools, the node pools and the AI's blocks come from
//     the data allocator;
//   - the 16 MiB archive heap, made on request and dropped as a whole.
//
// Every allocator here is thread-safe (guarded by the context allocator
// lock). With GORV_GAME_HEAP_MALLOC the pools, the load buffer, the data
// allocators and the archive heap take their blocks from malloc within
// budgets of the same sizes (see GlobalHeap.h), so AddressSanitizer sees
// every block; the big block is still reserved and its reservation works
// the same.

#include "engine/platform/memory/LockedAllocators.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// The load buffer that data files are read into: one block whose address
// never changes once it has been taken.
class ScratchBuffer {
public:
    static constexpr std::size_t kCapacity = 0x9E00000;

    ScratchBuffer() = default;
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    // Lays the buffer over a block of the big block.
    void Attach(void* pBlock, std::size_t nSize);
    // The buffer when nSize does not exceed its size, else null. A buffer
    // that was not laid over the big block takes its block from the system
    // on the first request.
    void* GetIfFits(std::size_t nSize);
    std::size_t GetCapacity() const { return kCapacity; }
    bool IsAttached() const;

private:
    std::mutex m_mutex;
    void* m_pBlock = nullptr;
    std::uint64_t m_nSize = 0;
    bool m_bOwnsBlock = false;
};

// One numbered pool: its share of the big block and the allocator over it.
// The pool's allocator is its locked allocator when the locked kind is set,
// else its region allocator; a pool without a share has no allocator.
struct MemoryPool {
    void* m_pBlock = nullptr;
    vexa::CRegionMemoryAllocator m_regionAllocator;
    vexa::CContextLockedAllocator m_lockedAllocator;
    // The locked allocator of the sanitizer builds (a malloc budget).
    std::unique_ptr<vexa::CContextLockedMallocAllocator> m_pMallocAllocator;
    std::int32_t m_nLockedKind = 0;

    vexa::IMemoryAllocator* GetAllocator();
};

class GameMemoryManager {
public:
    static constexpr int kPoolCount = 10;
    static constexpr int kStringScratchPool = 7;
    static constexpr int kListObjectPool = 8;
    // The pool table: whether the pool is locked, and its bytes.
    struct SPoolRow {
        bool m_bLocked;
        std::size_t m_nSize;
    };
    static constexpr std::array<SPoolRow, kPoolCount> kPoolTable{{{true, 4'608'000},
                                                                  {false, 0},
                                                                  {true, 524'288},
                                                                  {true, 5'242'880},
                                                                  {true, 14'336'000},
                                                                  {true, 512'000},
                                                                  {true, 819'200},
                                                                  {true, 1'048'576},
                                                                  {true, 10'485'760},
                                                                  {true, 1'024}}};
    static constexpr std::array<std::size_t, kPoolCount> kPoolSizes{
        kPoolTable[0].m_nSize, kPoolTable[1].m_nSize, kPoolTable[2].m_nSize, kPoolTable[3].m_nSize,
        kPoolTable[4].m_nSize, kPoolTable[5].m_nSize, kPoolTable[6].m_nSize, kPoolTable[7].m_nSize,
        kPoolTable[8].m_nSize, kPoolTable[9].m_nSize};
    // The big block and the shares taken from its front in this order.
    static constexpr std::uint64_t kMainSize = 0x897D6400;
    static constexpr std::uint64_t kEngineBlockSize = 0x7D600000;
    static constexpr std::size_t kDataAllocatorSize = 0x4000000; // 64 MiB each
    static constexpr std::size_t kArchiveHeapSize = 0x1000000;   // 16 MiB

    // Reserves the big block of nMainSize plus nExtraSize bytes (tests pass
    // a small size) and lays out its shares: the engine's, the pools in
    // table order and the load buffer; a share that does not fit stays
    // empty and the next, smaller one may still fit.
    explicit GameMemoryManager(std::uint64_t nMainSize = kMainSize, std::uint64_t nExtraSize = 0);
    ~GameMemoryManager();
    GameMemoryManager(const GameMemoryManager&) = delete;
    GameMemoryManager& operator=(const GameMemoryManager&) = delete;

    // --- The big block ---
    // Takes the big block (main plus extra size) from the system once; true
    // when the manager holds it.
    bool ReserveBlock();
    bool IsReserved() const { return m_nReserved != 0; }
    void* GetBlock() const { return m_pBlock; }
    std::uint64_t GetMainSize() const { return m_nMainSize; }
    std::uint64_t GetExtraSize() const { return m_nExtraSize; }
    // The next nSize bytes of the block; null (and nothing used) when they
    // would pass the limit.
    void* Reserve(std::uint64_t nSize);
    std::uint64_t GetUsed() const { return m_nUsed; }
    std::uint64_t GetLimit() const { return m_nLimit; }
    // The engine's share (null when it did not fit).
    void* GetEngineBlock() const { return m_pEngineBlock; }

    // --- Shares ---
    // The allocator of pool nPool; null for an empty pool (pool 1), a pool
    // number out of range, or a pool without memory.
    vexa::IMemoryAllocator* GetPoolAllocator(int nPool);
    MemoryPool* GetPool(int nPool);
    ScratchBuffer& GetScratchBuffer() { return m_scratchBuffer; }
    // The main allocator; null while it has no region.
    vexa::IMemoryAllocator* GetMainAllocator();

    int GetMode() const;
    void SetMode(int nMode);
    // The second data allocator while the mode word is non-zero, else the first.
    vexa::IMemoryAllocator* GetDataAllocator();
    // Data allocator 0 or 1; null for another index.
    vexa::IMemoryAllocator* GetAllocator(int nIndex);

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

    void SetUpShares();
    void SetUpPool(MemoryPool& pool, const SPoolRow& row);
    void ReleaseBlock();

    // The big block and its reservation.
    std::int32_t m_nReserved = 0;
    void* m_pBlock = nullptr;
    std::uint64_t m_nMainSize;
    std::uint64_t m_nExtraSize;
    std::uint64_t m_nBlockSize = 0; // what was taken: main plus extra
    std::byte* m_pBase = nullptr;
    std::uint64_t m_nUsed = 0;
    std::uint64_t m_nLimit = 0;
    void* m_pEngineBlock = nullptr;
    std::array<MemoryPool, kPoolCount> m_pools;
    ScratchBuffer m_scratchBuffer;
    vexa::CContextLockedAllocator m_mainAllocator;

    mutable std::mutex m_mutex;
    int m_nMode = 0;
    std::array<SLockedHeap, 2> m_dataHeaps;
    SLockedHeap m_archiveHeap;
};

// A block of at least nLength bytes from pool nPool of the game memory
// manager; null when the pool is empty or exhausted.
void* AllocateFromGamePool(int nPool, std::size_t nLength);
// Gives a block of AllocateFromGamePool back to its pool. Null is ignored.
void ReleaseToAllocatorPool(int nPool, void* pBlock);
