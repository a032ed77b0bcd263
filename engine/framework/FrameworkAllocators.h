#pragma once
// The allocator wrappers the application shell gives the framework context:
//
//   CFrameworkLockedAllocator  a segregated-fit region allocator whose every
//                              operation runs inside an engine lock object's
//                              critical section (several allocators may
//                              share one lock object);
//   CHeapZeroAllocator         the view of heap 0 of a multi-heap shared
//                              allocator as a plain allocator.

#include "engine/framework/SegregatedFitAllocator.h"
#include "engine/platform/context/EngineLock.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/memory/SharedMemoryAllocator.h"

namespace pelk {

// Holds one reference on the lock object for its whole life. CanServeAsHeap
// and Contains run without the lock; IsThreadSafe is true and
// GetBaseAllocator yields the embedded allocator.
class CFrameworkLockedAllocator final
    : public vexa::CLockedAllocator<CSegregatedFitAllocator, host::CCriticalSection> {
public:
    // The lock object must not be null.
    explicit CFrameworkLockedAllocator(vexa::EngineLock* pLock);
    ~CFrameworkLockedAllocator() override;
    CFrameworkLockedAllocator(const CFrameworkLockedAllocator&) = delete;
    CFrameworkLockedAllocator& operator=(const CFrameworkLockedAllocator&) = delete;

    // CSegregatedFitAllocator::Init of the embedded allocator, under the lock.
    bool Init(void* pBase, std::size_t nSize, unsigned nAlignmentShift, unsigned nClassShift, unsigned nClassCount);

    bool CanServeAsHeap() override { return m_allocator.CanServeAsHeap(); }
    bool Contains(const void* pAddress) override { return m_allocator.Contains(pAddress); }
    vexa::EngineLock* GetLockObject() const { return m_pLockObject; }

private:
    vexa::EngineLock* const m_pLockObject;
};

// Every operation goes to heap 0 of the wrapped allocator; IsThreadSafe is
// true; GetBaseAllocator, CanServeAsHeap and Contains are the wrapped
// allocator's own.
class CHeapZeroAllocator final : public vexa::IMemoryAllocator {
public:
    explicit CHeapZeroAllocator(ISharedMemoryAllocator* pShared) : m_pShared(pShared) {}

    std::size_t GetLargestFreeSize() override { return m_pShared->GetLargestFreeSizeOf(0); }
    std::int64_t GetUsedSizeByTag(std::uint16_t nTag) override { return m_pShared->GetUsedSizeByTagOf(0, nTag); }
    std::int64_t GetUsedSize() override { return m_pShared->GetUsedSizeOf(0); }
    std::size_t GetTotalSize() override { return m_pShared->GetTotalSizeOf(0); }
    void* Allocate(std::size_t nSize, const vexa::SAllocationTag* pTag) override
    {
        return m_pShared->AllocateIn(0, nSize, pTag);
    }
    void* AllocateZeroed(std::size_t nSize, const vexa::SAllocationTag* pTag) override
    {
        return m_pShared->AllocateZeroedIn(0, nSize, pTag);
    }
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag) override
    {
        return m_pShared->AllocateAlignedIn(0, nSize, nAlignment, pTag);
    }
    void* AllocateAlignedZeroed(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag) override
    {
        return m_pShared->AllocateAlignedZeroedIn(0, nSize, nAlignment, pTag);
    }
    void* Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag* pTag) override
    {
        return m_pShared->ReallocateIn(0, pBlock, nSize, pTag);
    }
    void* ReallocateAligned(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                            const vexa::SAllocationTag* pTag) override
    {
        return m_pShared->ReallocateAlignedIn(0, pBlock, nSize, nAlignment, pTag);
    }
    void Free(void* pBlock) override { m_pShared->FreeIn(0, pBlock); }
    std::int64_t GetUsedBlockCount() override { return m_pShared->GetUsedBlockCountOf(0); }
    std::int64_t GetPeakUsedSize() override { return m_pShared->GetPeakUsedSizeOf(0); }
    std::int64_t ResetPeakUsedSize() override { return m_pShared->ResetPeakUsedSizeOf(0); }
    std::size_t GetBlockSize(const void* pBlock) override { return m_pShared->GetBlockSizeIn(0, pBlock); }
    bool IsThreadSafe() override { return true; }
    const vexa::SAllocationTag* GetBlockTag(const void* pBlock) override
    {
        return m_pShared->GetBlockTagIn(0, pBlock);
    }
    vexa::IMemoryAllocator* GetBaseAllocator() override { return m_pShared->GetBaseAllocator(); }
    bool CanServeAsHeap() override { return m_pShared->CanServeAsHeap(); }
    bool Contains(const void* pAddress) override { return m_pShared->Contains(pAddress); }

private:
    ISharedMemoryAllocator* const m_pShared;
};

// Construct the wrappers in memory the caller provides (at least
// sizeof the class, suitably aligned); the caller destroys them.
CFrameworkLockedAllocator* CreateLockedAllocator(void* pObject, vexa::EngineLock* pLock);
CHeapZeroAllocator* CreateHeapZeroAllocator(void* pObject, ISharedMemoryAllocator* pShared);

} // namespace pelk
