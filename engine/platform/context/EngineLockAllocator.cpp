#include "engine/platform/context/EngineLockAllocator.h"

#include "engine/platform/context/Resource.h"

namespace vexa {

CEngineLockAllocator::CEngineLockAllocator(EngineLock* pLock)
    : CLockedAllocator(pLock->GetSection()), m_pLockObject(pLock)
{
    AddRefLocked(m_pLockObject);
}

CEngineLockAllocator::~CEngineLockAllocator()
{
    ReleaseLocked(m_pLockObject);
}

bool CEngineLockAllocator::Init(void* pBase, std::size_t nSize, unsigned nAlignmentShift,
                                unsigned nMinBinShift, unsigned nBinCount)
{
    return Guarded([&] { return m_allocator.Init(pBase, nSize, nAlignmentShift, nMinBinShift, nBinCount); });
}

} // namespace vexa
