#pragma once
// The behaviour-tree core's pool allocator: a fixed-size-class allocator
// that carves blocks of a few sizes out of large slabs taken once from a
// parent allocator at start-up, so that building trees and running thousands
// of agent instances never touches the global heap.
//
// Every block carries a 16-byte header in front of the caller's bytes:
// {word 0: the class's block size, word 1: the next free header (0 for the
// last)}. A block that no class can serve comes from the parent (when the
// overflow flag is set) with the header {requested size, all bits set}.
// A request walks the classes in table order (ascending block size) and
// takes the first class that fits and still has a free block, so an
// exhausted class passes its requests on to the next larger one. Slabs are
// returned to the parent only by Release.
//
// Thread safety: Initialize sets the thread-safe flag, and every operation
// then runs under the allocator's lock. Instances of different agents may
// be created, grown and destroyed on different game-state threads, and the
// blackboards grow their entry arrays during a tick, so the pool is shared
// across threads and must be guarded.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

class EngineLock;

// One line of a configuration's class table.
struct SMemoryClassDesc {
    std::uint64_t m_nBlockSize = 0;
    std::uint64_t m_nBlockCount = 0;
    std::int32_t m_nAlignmentExponent = 0; // alignment = 1 << exponent
};

// The request every allocation of the behaviour-tree core passes.
inline constexpr SAllocationTag kAllocationTagBehaviorTree{4302, 0, 0};

// Bytes in front of every block.
inline constexpr std::size_t kFixedBlockHeaderSize = 16;

// The smallest power of two not below n (n >= 1); 1 for 0.
std::uint64_t RoundUpToPowerOfTwo(std::uint64_t n);

// Slab bytes of a class: block count x (block size + 16 + s), with s the
// alignment plus 15 rounded down to a multiple of the alignment.
std::uint64_t GetFixedClassSlabSize(const SMemoryClassDesc& desc);

class FixedSizeAllocator final : public IMemoryAllocator {
public:
    FixedSizeAllocator() = default;
    ~FixedSizeAllocator() override;

    // Builds the classes of the table (ascending by block size) from pParent
    // (null: the engine context's allocator). False for no parent, an empty
    // or null table, a description with a block size or count of 0 or a
    // block size not above its alignment, or when memory runs out (nothing
    // is kept then). An initialised allocator is released first.
    bool Initialize(const SMemoryClassDesc* pTable, int nCount, IMemoryAllocator* pParent, bool bOverflow);
    // Gives every slab, class record and the class array back to the parent
    // and drops the lock. Blocks still out become invalid.
    void Release();
    bool IsInitialized() const { return m_ppClasses != nullptr; }

    void* Allocate(std::size_t nSize, const SAllocationTag* pTag) override;
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag) override;
    void* Reallocate(void* pBlock, std::size_t nSize, const SAllocationTag* pTag) override;
    void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                            const SAllocationTag* pTag) override;
    void Free(void* pBlock) override;
    bool IsThreadSafe() override { return m_bThreadSafe; }

    // Prints the class table through the engine's debug output.
    void Dump();

    // Slots this allocator does not implement.
    std::size_t GetLargestFreeSize() override { return 0; }
    std::int64_t GetUsedSizeByTag(std::uint16_t) override { return 0; }
    std::int64_t GetUsedSize() override { return 0; }
    std::size_t GetTotalSize() override { return 0; }
    std::int64_t GetUsedBlockCount() override { return 0; }
    std::int64_t GetPeakUsedSize() override { return 0; }
    std::int64_t ResetPeakUsedSize() override { return 0; }
    std::size_t GetBlockSize(const void*) override { return 0; }
    const SAllocationTag* GetBlockTag(const void*) override { return nullptr; }

    // Figures of the classes, for the dump, tests and benchmarks.
    int GetClassCount() const { return m_nClassCount; }
    std::uint64_t GetClassBlockSize(int nClass) const;
    std::uint64_t GetClassBlockCount(int nClass) const;
    std::uint64_t GetClassUsedCount(int nClass) const;
    std::uint64_t GetClassAlignment(int nClass) const;
    // Sum of the slab sizes.
    std::uint64_t GetSlabBytes() const;
    bool HasOverflow() const { return m_bOverflow; }

private:
    struct SMemoryClass;
    class CGuard;

    void* AllocateUnlocked(std::size_t nSize, std::size_t nAlignment);
    void* AllocateFromParent(std::size_t nSize, std::size_t nAlignment);
    void FreeUnlocked(void* pBlock);
    SMemoryClass* FindOwningClass(const unsigned char* pHeader, std::uint64_t nRecordedSize) const;

    bool m_bOverflow = false;
    IMemoryAllocator* m_pParent = nullptr;
    int m_nClassCount = 0;
    SMemoryClass** m_ppClasses = nullptr;
    EngineLock* m_pLock = nullptr;
    bool m_bThreadSafe = false;
};

} // namespace vexa
