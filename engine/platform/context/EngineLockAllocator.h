#pragma once
// A region allocator guarded by an engine lock object: the framework gives
// one to its context and to each of its resource tasks, each region with a
// lock of its own rather than the context's single allocator lock.

#include "engine/platform/context/EngineLock.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/memory/RegionMemoryAllocator.h"

#include "host/Sync.h"

namespace vexa {

// Every operation but CanServeAsHeap and Contains runs inside the lock
// object's critical section. The allocator holds a reference on the lock
// object for its whole life.
class CEngineLockAllocator final : public CLockedAllocator<CRegionMemoryAllocator, host::CCriticalSection> {
public:
    // The lock object must not be null; it gains one reference.
    explicit CEngineLockAllocator(EngineLock* pLock);
    ~CEngineLockAllocator() override;
    CEngineLockAllocator(const CEngineLockAllocator&) = delete;
    CEngineLockAllocator& operator=(const CEngineLockAllocator&) = delete;

    // CRegionMemoryAllocator::Init of the embedded allocator, under the lock.
    bool Init(void* pBase, std::size_t nSize, unsigned nAlignmentShift, unsigned nMinBinShift,
              unsigned nBinCount);

    bool CanServeAsHeap() override { return m_allocator.CanServeAsHeap(); }
    bool Contains(const void* pAddress) override { return m_allocator.Contains(pAddress); }

    EngineLock* GetLockObject() const { return m_pLockObject; }

private:
    EngineLock* const m_pLockObject;
};

} // namespace vexa
