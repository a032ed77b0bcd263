#pragma once
// A critical section as a counted engine object, for engine code that shares
// a lock between objects of different lifetimes. Callers enter and leave the
// section directly; the last release frees it.

#include "engine/platform/context/Resource.h"
#include "host/Sync.h"

namespace vexa {

class EngineContext;
class IMemoryAllocator;

class EngineLock final : public CLockedResource {
public:
    // The section is recursive: the owner may enter again.
    void Enter() { m_section.Enter(); }
    bool TryEnter() { return m_section.TryEnter(); }
    void Leave() { m_section.Leave(); }
    host::CCriticalSection& GetSection() { return m_section; }

private:
    friend EngineLock* CreateLockObject(EngineContext*);

    explicit EngineLock(IMemoryAllocator* pAllocator) : m_pAllocator(pAllocator) {}
    ~EngineLock() override = default;
    void Destroy() override;

    IMemoryAllocator* const m_pAllocator;
    host::CCriticalSection m_section;
};

// A new lock with one reference, from the context's allocator (tag {2, 0});
// null without a context or memory.
EngineLock* CreateLockObject(EngineContext* pContext);

// Holds a lock, when there is one, for one scope.
class EngineLockGuard {
public:
    explicit EngineLockGuard(EngineLock* pLock) : m_pLock(pLock)
    {
        if (m_pLock) m_pLock->Enter();
    }
    ~EngineLockGuard()
    {
        if (m_pLock) m_pLock->Leave();
    }
    EngineLockGuard(const EngineLockGuard&) = delete;
    EngineLockGuard& operator=(const EngineLockGuard&) = delete;

private:
    EngineLock* const m_pLock;
};

} // namespace vexa
