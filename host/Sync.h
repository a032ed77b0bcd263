#pragma once
// Synchronisation for the engine's and the game's threads: events (auto and
// manual reset, with a wait for any of several), recursive critical
// sections, slim reader/writer locks, counting semaphores, and the yield
// and sleep calls. They keep the behaviour the game's threads were written
// against: an auto-reset event hands one signal to exactly one waiter, a
// critical section may be entered again by its owner, a semaphore refuses a
// release past its maximum, and every wait takes a time-out in milliseconds
// where 0 polls and kInfinite never times out.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

namespace host {

// A time-out that never expires.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

enum class EWaitResult {
    kSignalled, // the object was signalled (and, where it counts, consumed)
    kTimeout,   // the time-out passed first; nothing was consumed
    kFailed,    // there is nothing to wait for (e.g. a thread never created)
};

// Results of WaitForAny besides an event index.
inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;
// The most events one WaitForAny takes (the limit the game was built with).
inline constexpr std::size_t kMaxWaitEvents = 64;

enum class EEventReset {
    kAuto,   // a wait that succeeds clears the event; one Set wakes one waiter
    kManual, // stays signalled until Reset; one Set wakes every waiter
};

namespace detail {
struct SEventWaiter;
struct SEventWaitNode;
} // namespace detail

// An event. An auto-reset Set with threads waiting releases exactly one of
// them (the longest waiting) and leaves the event clear; with nobody
// waiting the event stays signalled until one wait consumes it. Several
// Sets before a wait count as one. A manual-reset event stays signalled and
// releases every waiter until Reset. The event must outlive every wait on it.
class CEvent {
public:
    explicit CEvent(EEventReset reset = EEventReset::kAuto, bool bInitiallySignalled = false);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // Timeout 0 only polls; kInfinite waits for good.
    EWaitResult Wait(std::uint32_t nTimeoutMs = kInfinite);

    bool IsManualReset() const { return m_bManualReset; }
    // Threads blocked on this event right now that no Set has released yet
    // (for diagnostics and for tests that must know a waiter is parked).
    std::size_t GetWaiterCount() const;

private:
    friend int WaitForAny(std::span<CEvent* const> events, std::uint32_t nTimeoutMs);

    static int WaitOnEvents(std::span<CEvent* const> events, detail::SEventWaitNode* pNodes,
                            std::uint32_t nTimeoutMs);
    bool ClaimWaiters();
    void Link(detail::SEventWaitNode& node);
    void Unlink(detail::SEventWaitNode& node);

    mutable std::mutex m_lock;
    const bool m_bManualReset;
    bool m_bSignalled;
    detail::SEventWaitNode* m_pFirstWaiter = nullptr; // oldest first
    detail::SEventWaitNode* m_pLastWaiter = nullptr;
};

// Waits until one of the events is signalled and returns its index; when
// several are signalled, the lowest index. Only the event whose index is
// returned is consumed (an auto-reset one is cleared); the others are left
// as they are. Returns kWaitTimeout when the time-out passes first and
// kWaitFailed for no events, more than kMaxWaitEvents, or a null entry.
// A device worker waits like this on its wake event and its stop event.
int WaitForAny(std::span<CEvent* const> events, std::uint32_t nTimeoutMs = kInfinite);

// A recursive lock: the owner may enter again and must leave as many times.
// Leave from a thread that does not own it changes nothing and returns
// false. The lock/unlock/try_lock names let std::lock_guard and
// std::unique_lock use it.
class CCriticalSection {
public:
    CCriticalSection() = default;
    ~CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter();
    bool TryEnter();
    bool Leave();
    bool IsOwnedByCurrentThread() const;

    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::mutex m_mutex;
    std::atomic<std::uint32_t> m_nOwner{0}; // thread id of the owner, 0 when free
    std::uint32_t m_nDepth = 0;             // written by the owner only
};

// Holds a critical section for the lifetime of the guard.
class CCriticalSectionGuard {
public:
    explicit CCriticalSectionGuard(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CCriticalSectionGuard() { m_section.Leave(); }
    CCriticalSectionGuard(const CCriticalSectionGuard&) = delete;
    CCriticalSectionGuard& operator=(const CCriticalSectionGuard&) = delete;

private:
    CCriticalSection& m_section;
};

// A slim reader/writer lock: any number of shared holders or one exclusive
// holder. Not recursive: the exclusive owner acquiring again waits for
// itself, as a reader that acquires again behind a waiting writer does.
// A waiting writer holds off new readers, so a steady stream of readers
// cannot starve it. A release that matches no acquisition changes nothing
// and returns false. The std names let std::unique_lock and
// std::shared_lock use it.
class CSrwLock {
public:
    CSrwLock() = default;
    ~CSrwLock() = default;
    CSrwLock(const CSrwLock&) = delete;
    CSrwLock& operator=(const CSrwLock&) = delete;

    void AcquireShared();
    bool TryAcquireShared();
    bool ReleaseShared();
    void AcquireExclusive();
    bool TryAcquireExclusive();
    bool ReleaseExclusive();

    void lock_shared() { AcquireShared(); }
    bool try_lock_shared() { return TryAcquireShared(); }
    void unlock_shared() { ReleaseShared(); }
    void lock() { AcquireExclusive(); }
    bool try_lock() { return TryAcquireExclusive(); }
    void unlock() { ReleaseExclusive(); }

private:
    std::mutex m_lock;
    std::condition_variable m_readersMayEnter;
    std::condition_variable m_writerMayEnter;
    std::uint32_t m_nReaders = 0;
    std::uint32_t m_nWaitingWriters = 0;
    std::uint32_t m_nWriter = 0; // thread id of the exclusive holder, 0 when none
};

class CSrwSharedGuard {
public:
    explicit CSrwSharedGuard(CSrwLock& lock) : m_lock(lock) { m_lock.AcquireShared(); }
    ~CSrwSharedGuard() { m_lock.ReleaseShared(); }
    CSrwSharedGuard(const CSrwSharedGuard&) = delete;
    CSrwSharedGuard& operator=(const CSrwSharedGuard&) = delete;

private:
    CSrwLock& m_lock;
};

class CSrwExclusiveGuard {
public:
    explicit CSrwExclusiveGuard(CSrwLock& lock) : m_lock(lock) { m_lock.AcquireExclusive(); }
    ~CSrwExclusiveGuard() { m_lock.ReleaseExclusive(); }
    CSrwExclusiveGuard(const CSrwExclusiveGuard&) = delete;
    CSrwExclusiveGuard& operator=(const CSrwExclusiveGuard&) = delete;

private:
    CSrwLock& m_lock;
};

// A counting semaphore. The maximum is at least 1 and the initial count is
// kept within 0..maximum (the values given are clamped there).
class CSemaphore {
public:
    CSemaphore(std::int32_t nInitialCount, std::int32_t nMaximumCount);
    ~CSemaphore() = default;
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // Adds nCount (at least 1). Fails, leaving the count unchanged, when the
    // count would pass the maximum. pPrevious receives the count before the
    // call whether or not it succeeds.
    bool Release(std::int32_t nCount = 1, std::int32_t* pPrevious = nullptr);
    // Takes one unit; timeout 0 only polls.
    EWaitResult Wait(std::uint32_t nTimeoutMs = kInfinite);

    std::int32_t GetCount() const;
    std::int32_t GetMaximumCount() const { return m_nMaximum; }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_available;
    const std::int32_t m_nMaximum;
    std::int32_t m_nCount;
};

// Gives up the rest of the calling thread's time slice (what the game's
// spin-waits do between attempts).
void YieldThread();

// Sleeps at least nMs milliseconds; 0 only yields, kInfinite never returns.
void SleepMs(std::uint32_t nMs);

} // namespace host
