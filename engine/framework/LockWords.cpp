#include "engine/framework/LockWords.h"

#include "host/Sync.h"

namespace pelk {

void InitSpinLock(LockWord& lock)
{
    lock.store(0, std::memory_order_release);
}

void AcquireSpinLock(LockWord& lock)
{
    while (!TryAcquireSpinLock(lock)) {
    }
}

bool TryAcquireSpinLock(LockWord& lock)
{
    std::uint32_t nExpected = 0;
    return lock.compare_exchange_strong(nExpected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void ReleaseSpinLock(LockWord& lock)
{
    std::uint32_t nExpected = 1;
    lock.compare_exchange_strong(nExpected, 0, std::memory_order_release, std::memory_order_relaxed);
}

void AcquireReadSpinLock(LockWord& lock, CTask* pTask)
{
    for (;;) {
        const std::uint32_t nNew = lock.fetch_add(1, std::memory_order_acquire) + 1;
        if (static_cast<std::int32_t>(nNew) >= 0)
            return;
        // A writer holds it: take the count off again and wait.
        lock.fetch_sub(1, std::memory_order_relaxed);
        RunPendingTaskOrYield(pTask);
    }
}

void ReleaseReadSpinLock(LockWord& lock)
{
    lock.fetch_sub(1, std::memory_order_release);
}

void AcquireWriteSpinLock(LockWord& lock, CTask* pTask)
{
    for (;;) {
        std::uint32_t nExpected = 0;
        if (lock.compare_exchange_strong(nExpected, kWriteLockHeld, std::memory_order_acquire,
                                         std::memory_order_relaxed))
            return;
        RunPendingTaskOrYield(pTask);
    }
}

void ReleaseWriteSpinLock(LockWord& lock)
{
    for (;;) {
        std::uint32_t nExpected = kWriteLockHeld;
        if (lock.compare_exchange_weak(nExpected, 0, std::memory_order_release, std::memory_order_relaxed))
            return;
    }
}

void AcquireScopedSpinLock(SScopedSpinLock& guard, LockWord& lock)
{
    guard.m_pLock = &lock;
    AcquireSpinLock(lock);
}

void ReleaseScopedSpinLock(SScopedSpinLock& guard)
{
    if (guard.m_pLock)
        ReleaseSpinLock(*guard.m_pLock);
}

LockWord& GetSharedDrawSpinLock()
{
    static LockWord s_lock{0};
    return s_lock;
}

} // namespace pelk
