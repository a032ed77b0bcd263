#include "engine/platform/jobs/JobQueue.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineLock.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/Sync.h"

#include <cstddef>
#include <new>

namespace vexa {
namespace detail {

// One worker thread of a queue. The sleeping flag is set under the ring's
// lock, just before the worker leaves the lock to park on its thread's
// event; a producer that took the lock after that sees the flag and wakes it.
struct SJobWorker {
    JobQueue* m_pQueue = nullptr;
    EngineThread* m_pThread = nullptr;
    std::atomic<std::int32_t> m_nSleeping{0};
    std::atomic<std::int32_t> m_nStop{0};
};

// A posted job and the counter to lower once it has run.
struct SJobRingEntry {
    IJob* m_pJob = nullptr;
    std::atomic<std::int32_t>* m_pFinishCounter = nullptr;
};

// The bounded ring; every change is made under m_pLock. The count is also
// read without the lock by WaitUntilIdle.
struct SJobRing {
    EngineLock* m_pLock = nullptr;
    std::uint32_t m_nCapacity = 0;
    std::atomic<std::uint32_t> m_nReadIndex{0};
    std::atomic<std::uint32_t> m_nCount{0};

    SJobRingEntry* Entries() { return reinterpret_cast<SJobRingEntry*>(this + 1); }
};

} // namespace detail

namespace {

using detail::SJobRing;
using detail::SJobRingEntry;
using detail::SJobWorker;

static_assert(alignof(JobQueue) <= 8, "engine allocators align blocks to at least 8 bytes");
static_assert(sizeof(SJobWorker) % alignof(SJobRing) == 0, "the ring header follows the worker records");
static_assert(sizeof(SJobRing) % alignof(SJobRingEntry) == 0, "the entries follow the ring header");

constexpr SAllocationTag kQueueTag{kTagEngineSystem, 0, 0};

} // namespace

JobQueue::JobQueue(IMemoryAllocator* pAllocator) : m_pAllocator(pAllocator)
{
    SetInitialRefCount(1);
}

std::uint32_t JobQueue::GetCapacity() const
{
    return m_pRing->m_nCapacity;
}

std::uint32_t JobQueue::GetQueuedJobCount() const
{
    return m_pRing->m_nCount.load();
}

std::int32_t JobQueue::SetPendingCount(std::int32_t nCount)
{
    const std::int32_t nPrevious = m_nJobsToPost.exchange(nCount);
    m_nJobsToFinish.store(nCount);
    return nPrevious;
}

void JobQueue::Enqueue(IJob* pJob)
{
    if (pJob == nullptr) return;
    if (m_nStartedWorkers == 0) {
        // No thread could be made: the job runs here, at once.
        m_nJobsToPost.fetch_sub(1);
        pJob->Run();
        m_nJobsToFinish.fetch_sub(1);
        return;
    }

    SJobRing& ring = *m_pRing;
    ring.m_pLock->Enter();
    while (ring.m_nCount.load() == ring.m_nCapacity) {
        // Full: let a worker take an entry. Nothing is ever dropped.
        ring.m_pLock->Leave();
        host::YieldThread();
        ring.m_pLock->Enter();
    }
    const std::uint64_t nSlot =
        (static_cast<std::uint64_t>(ring.m_nReadIndex.load()) + ring.m_nCount.load()) % ring.m_nCapacity;
    ring.Entries()[nSlot] = SJobRingEntry{pJob, &m_nJobsToFinish};
    ring.m_nCount.fetch_add(1);
    ring.m_pLock->Leave();

    m_nJobsToPost.fetch_sub(1);
    WakeOneWorker();
}

void JobQueue::WakeOneWorker()
{
    const std::uint32_t nStart = m_nWakeIndex.load(std::memory_order_relaxed) % m_nStartedWorkers;
    for (std::uint32_t i = 0; i < m_nStartedWorkers; ++i) {
        SJobWorker& worker = m_pWorkers[(nStart + i) % m_nStartedWorkers];
        if (worker.m_nSleeping.load() == 0) continue;
        worker.m_pThread->Signal();
        m_nWakeIndex.store((nStart + 1) % m_nStartedWorkers, std::memory_order_relaxed);
        return;
    }
    // Nobody sleeps: a busy worker takes the job when it next looks.
}

std::int32_t JobQueue::WaitUntilIdle()
{
    for (;;) {
        // The ring is read before the workers: a job taken after the ring
        // was seen empty was posted after the call began, and a job taken
        // before keeps its worker counted active until it has run.
        if (m_pRing->m_nCount.load() == 0 && m_nActiveWorkers.load() == 0) {
            const std::int32_t nLeft = m_nJobsToFinish.load();
            if (nLeft <= 0) return nLeft;
        }
        host::YieldThread();
    }
}

std::uint32_t JobQueue::WorkerEntry(EngineThread* pThread, void* pUserData)
{
    SJobWorker& worker = *static_cast<SJobWorker*>(pUserData);
    JobQueue& queue = *worker.m_pQueue;
    SJobRing& ring = *queue.m_pRing;

    // The first wake (or the stop signal) opened the start gate.
    worker.m_nSleeping.store(0);
    if (worker.m_nStop.load() != 0) return 0;
    do {
        queue.m_nActiveWorkers.fetch_add(1);
        for (;;) {
            ring.m_pLock->Enter();
            if (ring.m_nCount.load() == 0) break; // leaves with the lock held
            const std::uint32_t nRead = ring.m_nReadIndex.load();
            const SJobRingEntry entry = ring.Entries()[nRead];
            ring.m_nReadIndex.store(nRead + 1 == ring.m_nCapacity ? 0 : nRead + 1);
            ring.m_nCount.fetch_sub(1);
            ring.m_pLock->Leave();
            entry.m_pJob->Run();
            entry.m_pFinishCounter->fetch_sub(1);
        }
        queue.m_nActiveWorkers.fetch_sub(1);
        worker.m_nSleeping.store(1);
        ring.m_pLock->Leave();
        pThread->WaitForSignal();
        worker.m_nSleeping.store(0);
    } while (worker.m_nStop.load() == 0);
    return 0;
}

void JobQueue::Destroy()
{
    for (std::uint32_t i = 0; i < m_nStartedWorkers; ++i) {
        SJobWorker& worker = m_pWorkers[i];
        worker.m_nStop.store(1);
        worker.m_pThread->Signal();
        WaitThreadExit(worker.m_pThread);
        ReleaseLocked(worker.m_pThread);
        worker.m_pThread = nullptr;
    }
    if (m_pRing) ReleaseLocked(m_pRing->m_pLock);
    if (m_pBlock) m_pAllocator->Free(m_pBlock);

    IMemoryAllocator* const pAllocator = m_pAllocator;
    this->~JobQueue();
    pAllocator->Free(this);
}

JobQueue* CreateJobQueue(IMemoryAllocator* pAllocator, std::uint32_t nCapacity, const JobQueueConfig* pConfig)
{
    EngineContext* const pContext = GetEngineContext();
    if (pContext == nullptr || pConfig == nullptr || nCapacity == 0) return nullptr;
    if (pConfig->m_nWorkerCount < 0) return nullptr;
    if (pConfig->m_nPriorityIndex < 0 || pConfig->m_nPriorityIndex >= kThreadPriorityIndexCount) return nullptr;
    if (pAllocator == nullptr) pAllocator = pContext->GetAllocator();
    if (pAllocator == nullptr) return nullptr;

    void* const pQueueMemory = pAllocator->AllocateZeroed(sizeof(JobQueue), &kQueueTag);
    if (pQueueMemory == nullptr) return nullptr;
    JobQueue* const pQueue = ::new (pQueueMemory) JobQueue(pAllocator);

    const auto nWorkers = static_cast<std::uint32_t>(pConfig->m_nWorkerCount);
    const std::size_t nBlockBytes = std::size_t{nWorkers} * sizeof(SJobWorker) + sizeof(SJobRing) +
                                    std::size_t{nCapacity} * sizeof(SJobRingEntry);
    void* const pBlock = pAllocator->AllocateZeroed(nBlockBytes, &kQueueTag);
    EngineLock* const pLock = pBlock ? CreateLockObject(pContext) : nullptr;
    if (pLock == nullptr) {
        if (pBlock) pAllocator->Free(pBlock);
        pQueue->~JobQueue();
        pAllocator->Free(pQueueMemory);
        return nullptr;
    }

    auto* const pBytes = static_cast<std::byte*>(pBlock);
    SJobWorker* const pWorkers = reinterpret_cast<SJobWorker*>(pBytes);
    for (std::uint32_t i = 0; i < nWorkers; ++i) ::new (&pWorkers[i]) SJobWorker();
    SJobRing* const pRing = ::new (pBytes + std::size_t{nWorkers} * sizeof(SJobWorker)) SJobRing();
    pRing->m_pLock = pLock;
    pRing->m_nCapacity = nCapacity;
    for (std::uint32_t i = 0; i < nCapacity; ++i) ::new (&pRing->Entries()[i]) SJobRingEntry();

    pQueue->m_pBlock = pBlock;
    pQueue->m_pRing = pRing;
    pQueue->m_pWorkers = pWorkers;

    // The workers stay parked at their start gates until the first post
    // (or the destruction) signals them.
    std::uint32_t nStarted = 0;
    for (; nStarted < nWorkers; ++nStarted) {
        SJobWorker& worker = pWorkers[nStarted];
        EngineThread* const pThread = CreateNamedThread(pContext, &JobQueue::WorkerEntry, &worker,
                                                        pConfig->m_nStackSize, pConfig->m_nPriorityIndex, nullptr);
        if (pThread == nullptr) break;
        worker.m_pQueue = pQueue;
        worker.m_pThread = pThread;
        worker.m_nSleeping.store(1);
        worker.m_nStop.store(0);
    }
    pQueue->m_nStartedWorkers = nStarted;
    return pQueue;
}

} // namespace vexa
