#include "engine/framework/FrameworkAllocators.h"

#include "engine/platform/context/Resource.h"

#include <new>

namespace pelk {

CFrameworkLockedAllocator::CFrameworkLockedAllocator(vexa::EngineLock* pLock)
    : CLockedAllocator(pLock->GetSection()), m_pLockObject(pLock)
{
    vexa::AddRefLocked(m_pLockObject);
}

CFrameworkLockedAllocator::~CFrameworkLockedAllocator()
{
    vexa::ReleaseLocked(m_pLockObject);
}

bool CFrameworkLockedAllocator::Init(void* pBase, std::size_t nSize, unsigned nAlignmentShift, unsigned nClassShift,
                                     unsigned nClassCount)
{
    return Guarded([&] { return m_allocator.Init(pBase, nSize, nAlignmentShift, nClassShift, nClassCount); });
}

CFrameworkLockedAllocator* CreateLockedAllocator(void* pObject, vexa::EngineLock* pLock)
{
    return pObject && pLock ? new (pObject) CFrameworkLockedAllocator(pLock) : nullptr;
}

CHeapZeroAllocator* CreateHeapZeroAllocator(void* pObject, ISharedMemoryAllocator* pShared)
{
    return pObject && pShared ? new (pObject) CHeapZeroAllocator(pShared) : nullptr;
}

} // namespace pelk
