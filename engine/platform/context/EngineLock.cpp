#include "engine/platform/context/EngineLock.h"

#include "engine/platform/context/EngineContext.h"

#include <new>

namespace vexa {

static_assert(alignof(EngineLock) <= 8, "engine allocators align blocks to at least 8 bytes");

void EngineLock::Destroy()
{
    IMemoryAllocator* const pAllocator = m_pAllocator;
    this->~EngineLock();
    pAllocator->Free(this);
}

EngineLock* CreateLockObject(EngineContext* pContext)
{
    if (!pContext || !pContext->GetAllocator()) return nullptr;
    IMemoryAllocator* const pAllocator = pContext->GetAllocator();
    void* const pMemory = pAllocator->AllocateZeroed(sizeof(EngineLock), &kAllocationTagEngineSystem);
    if (!pMemory) return nullptr;
    EngineLock* const pLock = ::new (pMemory) EngineLock(pAllocator);
    AddRefLocked(pLock);
    return pLock;
}

} // namespace vexa
