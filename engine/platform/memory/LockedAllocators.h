#pragma once
// Allocators that several threads may share: an embedded allocator whose
// every call runs under one recursive lock.
//
// CContextLockedAllocator guards a region allocator with the engine
// context's allocator lock. That lock is process-wide and exists before any
// context does (GetContextAllocatorLock), so these allocators work from
// program start; the engine context uses the same lock for its own embedded
// allocator. CContextLockedMallocAllocator is the same guard over a
// CMallocMemoryAllocator, for the sanitizer builds of the game's heaps.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/memory/RegionMemoryAllocator.h"

#include <mutex>

namespace vexa {

// The engine context's allocator lock: guards every context-locked
// allocator for the length of one call. Never destroyed.
std::recursive_mutex& GetContextAllocatorLock();

// Forwards every operation to the embedded allocator while holding the lock.
// IsThreadSafe is true and GetBaseAllocator yields the embedded allocator
// (whose callers then take care of locking themselves).
// TLock is any recursive lock with lock/unlock (std::recursive_mutex, or the
// host critical section of an engine lock object).
template <class TAllocator, class TLock = std::recursive_mutex>
class CLockedAllocator : public IMemoryAllocator {
public:
    explicit CLockedAllocator(TLock& lock) : m_pLock(&lock) {}

    std::size_t GetLargestFreeSize() override
    {
        return Guarded([&] { return m_allocator.GetLargestFreeSize(); });
    }
    std::int64_t GetUsedSizeByTag(std::uint16_t nTag) override
    {
        return Guarded([&] { return m_allocator.GetUsedSizeByTag(nTag); });
    }
    std::int64_t GetUsedSize() override
    {
        return Guarded([&] { return m_allocator.GetUsedSize(); });
    }
    std::size_t GetTotalSize() override
    {
        return Guarded([&] { return m_allocator.GetTotalSize(); });
    }
    void* Allocate(std::size_t nSize, const SAllocationTag* pTag) override
    {
        return Guarded([&] { return m_allocator.Allocate(nSize, pTag); });
    }
    void* AllocateZeroed(std::size_t nSize, const SAllocationTag* pTag) override
    {
        return Guarded([&] { return m_allocator.AllocateZeroed(nSize, pTag); });
    }
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag) override
    {
        return Guarded([&] { return m_allocator.AllocateAligned(nSize, nAlignment, pTag); });
    }
    void* AllocateAlignedZeroed(std::size_t nSize, std::size_t nAlignment,
                                const SAllocationTag* pTag) override
    {
        return Guarded([&] { return m_allocator.AllocateAlignedZeroed(nSize, nAlignment, pTag); });
    }
    void* Reallocate(void* pBlock, std::size_t nSize, const SAllocationTag* pTag) override
    {
        return Guarded([&] { return m_allocator.Reallocate(pBlock, nSize, pTag); });
    }
    void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                            const SAllocationTag* pTag) override
    {
        return Guarded([&] { return m_allocator.ReallocateAligned(pBlock, nSize, nAlignment, pTag); });
    }
    void Free(void* pBlock) override
    {
        std::lock_guard lock(*m_pLock);
        m_allocator.Free(pBlock);
    }
    std::int64_t GetUsedBlockCount() override
    {
        return Guarded([&] { return m_allocator.GetUsedBlockCount(); });
    }
    std::int64_t GetPeakUsedSize() override
    {
        return Guarded([&] { return m_allocator.GetPeakUsedSize(); });
    }
    std::int64_t ResetPeakUsedSize() override
    {
        return Guarded([&] { return m_allocator.ResetPeakUsedSize(); });
    }
    std::size_t GetBlockSize(const void* pBlock) override
    {
        return Guarded([&] { return m_allocator.GetBlockSize(pBlock); });
    }
    bool IsThreadSafe() override { return true; }
    const SAllocationTag* GetBlockTag(const void* pBlock) override
    {
        return Guarded([&] { return m_allocator.GetBlockTag(pBlock); });
    }
    IMemoryAllocator* GetBaseAllocator() override { return &m_allocator; }
    bool CanServeAsHeap() override { return m_allocator.CanServeAsHeap(); }
    // Locked as well: the malloc allocator answers by walking its blocks.
    bool Contains(const void* pAddress) override
    {
        return Guarded([&] { return m_allocator.Contains(pAddress); });
    }

    TLock& GetLock() const { return *m_pLock; }

protected:
    template <class TCall> auto Guarded(TCall call)
    {
        std::lock_guard lock(*m_pLock);
        return call();
    }

    TAllocator m_allocator;
    TLock* m_pLock;
};

class CContextLockedAllocator final : public CLockedAllocator<CRegionMemoryAllocator> {
public:
    CContextLockedAllocator() : CLockedAllocator(GetContextAllocatorLock()) {}

    // CRegionMemoryAllocator::Init of the embedded allocator, under the lock.
    bool Init(void* pBase, std::size_t nSize, unsigned nAlignmentShift, unsigned nMinBinShift,
              unsigned nBinCount)
    {
        return Guarded(
            [&] { return m_allocator.Init(pBase, nSize, nAlignmentShift, nMinBinShift, nBinCount); });
    }
    void Reset()
    {
        std::lock_guard lock(*m_pLock);
        m_allocator.Reset();
    }
    void Detach()
    {
        std::lock_guard lock(*m_pLock);
        m_allocator.Detach();
    }
    bool IsAttached() const { return m_allocator.IsAttached(); }
};

class CContextLockedMallocAllocator final : public CLockedAllocator<CMallocMemoryAllocator> {
public:
    CContextLockedMallocAllocator() : CLockedAllocator(GetContextAllocatorLock()) {}
    ~CContextLockedMallocAllocator() override { Detach(); }

    bool Init(std::size_t nCapacity, unsigned nAlignmentShift)
    {
        return Guarded([&] { return m_allocator.Init(nCapacity, nAlignmentShift); });
    }
    void Reset()
    {
        std::lock_guard lock(*m_pLock);
        m_allocator.Reset();
    }
    void Detach()
    {
        std::lock_guard lock(*m_pLock);
        m_allocator.Detach();
    }
    bool IsAttached() const { return m_allocator.IsAttached(); }
};

} // namespace vexa
