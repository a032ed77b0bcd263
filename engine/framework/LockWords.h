#pragma once
// Lock words: plain 32-bit words that live inside the structures they
// guard, changed only by atomic read-modify-write operations.
//
//   spin lock            0 free, 1 held; pure spinning, no yield.
//   reader/writer lock   0 free; 0x80000000 held by a writer; otherwise the
//                        number of readers. Waiters that run a task help the
//                        task scheduler between attempts; without a task
//                        they yield the time slice.
//   scoped guard         remembers the spin lock it holds.
//   shared draw lock     one process-wide spin lock that the draw
//                        submitters take through the scoped guard.
//
// No lock records its owner and none may be taken twice on one thread. A
// steady stream of readers can keep a writer waiting; nothing orders the
// waiters.

#include <atomic>
#include <cstdint>

namespace pelk {

class CTask;

using LockWord = std::atomic<std::uint32_t>;

inline constexpr std::uint32_t kWriteLockHeld = 0x80000000u;

void InitSpinLock(LockWord& lock);
void AcquireSpinLock(LockWord& lock);
bool TryAcquireSpinLock(LockWord& lock);
// A lock that is not held stays as it is.
void ReleaseSpinLock(LockWord& lock);

void AcquireReadSpinLock(LockWord& lock, CTask* pTask);
void ReleaseReadSpinLock(LockWord& lock);
void AcquireWriteSpinLock(LockWord& lock, CTask* pTask);
// Waits out readers that briefly counted themselves in while the writer
// held the lock and then backed out again.
void ReleaseWriteSpinLock(LockWord& lock);

struct SScopedSpinLock {
    LockWord* m_pLock = nullptr;
};
void AcquireScopedSpinLock(SScopedSpinLock& guard, LockWord& lock);
void ReleaseScopedSpinLock(SScopedSpinLock& guard);

// The process-wide spin lock of the draw submitters, 0 on first use.
LockWord& GetSharedDrawSpinLock();

// One helping step while waiting for a lock: with a task, the scheduler
// runs one pending task of at least the task's depth on the task's worker;
// without a task the thread yields its time slice.
void RunPendingTaskOrYield(CTask* pTask);

} // namespace pelk
