#include "host/Sync.h"

#include "host/Thread.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <ctime>

#include <sched.h>

namespace host {

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point DeadlineAfter(std::uint32_t nTimeoutMs)
{
    return SteadyClock::now() + std::chrono::milliseconds(nTimeoutMs);
}

// Waits on `condition` until `ready()` holds or the time-out passes; returns
// ready() as last seen. kInfinite waits without a deadline.
template <typename Ready>
bool WaitUntilReady(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                    std::uint32_t nTimeoutMs, Ready ready)
{
    if (nTimeoutMs == kInfinite) {
        condition.wait(lock, ready);
        return true;
    }
    return condition.wait_until(lock, DeadlineAfter(nTimeoutMs), ready);
}

} // namespace

namespace detail {

// One thread blocked in CEvent::Wait or WaitForAny. m_nClaim decides, once,
// what ends the wait: 0 while waiting, index + 1 when a Set on the event at
// that index released it, -1 when the waiter gave up at its time-out. Every
// change away from 0 is a compare-and-swap, so two events set at the same
// time cannot both release (and consume a signal for) one waiter, and a
// Set cannot hand its signal to a waiter that has already timed out.
struct SEventWaiter {
    std::atomic<int> m_nClaim{0};
    std::mutex m_lock;
    std::condition_variable m_wake;

    bool TryClaim(int nIndex)
    {
        int nExpected = 0;
        return m_nClaim.compare_exchange_strong(nExpected, nIndex + 1);
    }

    // Called by a Set that won the claim, with the event's lock held: the
    // waiter cannot unlink from that event, and so cannot leave its wait and
    // destroy itself, before the notification is done.
    void Wake()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_wake.notify_one();
    }
};

// The link of one waiter into one event's list of waiters.
struct SEventWaitNode {
    SEventWaitNode* m_pPrev = nullptr;
    SEventWaitNode* m_pNext = nullptr;
    SEventWaiter* m_pWaiter = nullptr;
    int m_nIndex = 0;
};

} // namespace detail

CEvent::CEvent(EEventReset reset, bool bInitiallySignalled)
    : m_bManualReset(reset == EEventReset::kManual), m_bSignalled(bInitiallySignalled)
{
}

CEvent::~CEvent()
{
    assert(m_pFirstWaiter == nullptr && "an event must outlive every wait on it");
}

void CEvent::Set()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_bManualReset) {
        m_bSignalled = true;
        ClaimWaiters();
    } else if (!ClaimWaiters()) {
        // Nobody took the signal: keep it for the next wait.
        m_bSignalled = true;
    }
}

void CEvent::Reset()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_bSignalled = false;
}

EWaitResult CEvent::Wait(std::uint32_t nTimeoutMs)
{
    CEvent* const self[] = {this};
    detail::SEventWaitNode node;
    const int nResult = WaitOnEvents(self, &node, nTimeoutMs);
    return nResult == 0 ? EWaitResult::kSignalled : EWaitResult::kTimeout;
}

std::size_t CEvent::GetWaiterCount() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    std::size_t nCount = 0;
    for (const detail::SEventWaitNode* pNode = m_pFirstWaiter; pNode != nullptr; pNode = pNode->m_pNext) {
        if (pNode->m_pWaiter->m_nClaim.load() == 0) {
            ++nCount;
        }
    }
    return nCount;
}

// Releases waiters oldest first: every unclaimed one for a manual-reset
// event, the first one that can still be claimed for an auto-reset event.
// Returns whether any waiter was released. Called with m_lock held.
bool CEvent::ClaimWaiters()
{
    bool bReleased = false;
    for (detail::SEventWaitNode* pNode = m_pFirstWaiter; pNode != nullptr; pNode = pNode->m_pNext) {
        if (!pNode->m_pWaiter->TryClaim(pNode->m_nIndex)) {
            continue; // released by another event or timed out; it unlinks itself
        }
        pNode->m_pWaiter->Wake();
        bReleased = true;
        if (!m_bManualReset) {
            break;
        }
    }
    return bReleased;
}

void CEvent::Link(detail::SEventWaitNode& node)
{
    node.m_pPrev = m_pLastWaiter;
    node.m_pNext = nullptr;
    if (m_pLastWaiter != nullptr) {
        m_pLastWaiter->m_pNext = &node;
    } else {
        m_pFirstWaiter = &node;
    }
    m_pLastWaiter = &node;
}

void CEvent::Unlink(detail::SEventWaitNode& node)
{
    if (node.m_pPrev != nullptr) {
        node.m_pPrev->m_pNext = node.m_pNext;
    } else {
        m_pFirstWaiter = node.m_pNext;
    }
    if (node.m_pNext != nullptr) {
        node.m_pNext->m_pPrev = node.m_pPrev;
    } else {
        m_pLastWaiter = node.m_pPrev;
    }
    node.m_pPrev = nullptr;
    node.m_pNext = nullptr;
}

int WaitForAny(std::span<CEvent* const> events, std::uint32_t nTimeoutMs)
{
    if (events.empty() || events.size() > kMaxWaitEvents) {
        return kWaitFailed;
    }
    for (const CEvent* pEvent : events) {
        if (pEvent == nullptr) {
            return kWaitFailed;
        }
    }
    std::array<detail::SEventWaitNode, kMaxWaitEvents> nodes;
    return CEvent::WaitOnEvents(events, nodes.data(), nTimeoutMs);
}

// The wait behind CEvent::Wait and WaitForAny; pNodes has one entry per
// event. The events are looked at in index order, each under its own lock:
// the first one found signalled is claimed (and cleared when auto-reset);
// otherwise the waiter is linked into its list so that a later Set can claim
// it. Looking and linking happen under the same lock, so no Set falls
// between the two.
int CEvent::WaitOnEvents(std::span<CEvent* const> events, detail::SEventWaitNode* pNodes,
                         std::uint32_t nTimeoutMs)
{
    detail::SEventWaiter waiter;
    std::size_t nLinked = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        CEvent& event = *events[i];
        const std::lock_guard<std::mutex> guard(event.m_lock);
        if (waiter.m_nClaim.load() != 0) {
            break; // a Set on an event linked before has already released us
        }
        if (event.m_bSignalled) {
            if (waiter.TryClaim(static_cast<int>(i)) && !event.m_bManualReset) {
                event.m_bSignalled = false;
            }
            break;
        }
        if (nTimeoutMs != 0) {
            pNodes[i].m_pWaiter = &waiter;
            pNodes[i].m_nIndex = static_cast<int>(i);
            event.Link(pNodes[i]);
            nLinked = i + 1;
        }
    }

    if (nLinked == events.size()) {
        std::unique_lock<std::mutex> lock(waiter.m_lock);
        WaitUntilReady(waiter.m_wake, lock, nTimeoutMs, [&waiter] { return waiter.m_nClaim.load() != 0; });
    }
    // Withdraw: after this no Set can release us any more. When the swap
    // fails a Set came first and its signal is ours.
    int nExpected = 0;
    waiter.m_nClaim.compare_exchange_strong(nExpected, -1);
    const int nClaim = waiter.m_nClaim.load();

    for (std::size_t i = 0; i < nLinked; ++i) {
        CEvent& event = *events[i];
        const std::lock_guard<std::mutex> guard(event.m_lock);
        event.Unlink(pNodes[i]);
    }
    return nClaim > 0 ? nClaim - 1 : kWaitTimeout;
}

void CCriticalSection::Enter()
{
    const std::uint32_t nSelf = CurrentThreadId();
    // Only the owner can find its own id here, so a relaxed read suffices:
    // any other thread sees 0 or some other id and goes to the mutex.
    if (m_nOwner.load(std::memory_order_relaxed) == nSelf) {
        ++m_nDepth;
        return;
    }
    m_mutex.lock();
    m_nOwner.store(nSelf, std::memory_order_relaxed);
    m_nDepth = 1;
}

bool CCriticalSection::TryEnter()
{
    const std::uint32_t nSelf = CurrentThreadId();
    if (m_nOwner.load(std::memory_order_relaxed) == nSelf) {
        ++m_nDepth;
        return true;
    }
    if (!m_mutex.try_lock()) {
        return false;
    }
    m_nOwner.store(nSelf, std::memory_order_relaxed);
    m_nDepth = 1;
    return true;
}

bool CCriticalSection::Leave()
{
    if (m_nOwner.load(std::memory_order_relaxed) != CurrentThreadId()) {
        return false;
    }
    if (--m_nDepth == 0) {
        m_nOwner.store(0, std::memory_order_relaxed);
        m_mutex.unlock();
    }
    return true;
}

bool CCriticalSection::IsOwnedByCurrentThread() const
{
    return m_nOwner.load(std::memory_order_relaxed) == CurrentThreadId();
}

void CSrwLock::AcquireShared()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_readersMayEnter.wait(lock, [this] { return m_nWriter == 0 && m_nWaitingWriters == 0; });
    ++m_nReaders;
}

bool CSrwLock::TryAcquireShared()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_nWriter != 0 || m_nWaitingWriters != 0) {
        return false;
    }
    ++m_nReaders;
    return true;
}

bool CSrwLock::ReleaseShared()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_nReaders == 0) {
        return false;
    }
    if (--m_nReaders == 0 && m_nWaitingWriters != 0) {
        m_writerMayEnter.notify_one();
    }
    return true;
}

void CSrwLock::AcquireExclusive()
{
    const std::uint32_t nSelf = CurrentThreadId();
    std::unique_lock<std::mutex> lock(m_lock);
    ++m_nWaitingWriters;
    m_writerMayEnter.wait(lock, [this] { return m_nWriter == 0 && m_nReaders == 0; });
    --m_nWaitingWriters;
    m_nWriter = nSelf;
}

bool CSrwLock::TryAcquireExclusive()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_nWriter != 0 || m_nReaders != 0) {
        return false;
    }
    m_nWriter = CurrentThreadId();
    return true;
}

bool CSrwLock::ReleaseExclusive()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_nWriter == 0 || m_nWriter != CurrentThreadId()) {
        return false;
    }
    m_nWriter = 0;
    if (m_nWaitingWriters != 0) {
        m_writerMayEnter.notify_one();
    } else {
        m_readersMayEnter.notify_all();
    }
    return true;
}

CSemaphore::CSemaphore(std::int32_t nInitialCount, std::int32_t nMaximumCount)
    : m_nMaximum(nMaximumCount < 1 ? 1 : nMaximumCount),
      m_nCount(nInitialCount < 0 ? 0 : (nInitialCount > m_nMaximum ? m_nMaximum : nInitialCount))
{
}

bool CSemaphore::Release(std::int32_t nCount, std::int32_t* pPrevious)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (pPrevious != nullptr) {
            *pPrevious = m_nCount;
        }
        if (nCount < 1 || nCount > m_nMaximum - m_nCount) {
            return false;
        }
        m_nCount += nCount;
    }
    if (nCount == 1) {
        m_available.notify_one();
    } else {
        m_available.notify_all();
    }
    return true;
}

EWaitResult CSemaphore::Wait(std::uint32_t nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!WaitUntilReady(m_available, lock, nTimeoutMs, [this] { return m_nCount > 0; })) {
        return EWaitResult::kTimeout;
    }
    --m_nCount;
    return EWaitResult::kSignalled;
}

std::int32_t CSemaphore::GetCount() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_nCount;
}

void YieldThread()
{
    ::sched_yield();
}

void SleepMs(std::uint32_t nMs)
{
    if (nMs == 0) {
        YieldThread();
        return;
    }
    if (nMs == kInfinite) {
        for (;;) {
            timespec forever{3600, 0};
            ::nanosleep(&forever, nullptr);
        }
    }
    timespec remaining{static_cast<std::time_t>(nMs / 1000), static_cast<long>(nMs % 1000) * 1'000'000L};
    while (::nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
    }
}

} // namespace host
