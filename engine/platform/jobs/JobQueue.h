#pragma once
// A fixed pool of engine threads fed from a bounded ring of jobs. A producer
// posts objects that implement IJob; a sleeping worker is woken for each
// post, round-robin; the producer can wait until every job it announced has
// run. The physics scene runs its simulation steps on one:
//
//   JobQueueConfig config{kThreadPriorityIndexNormal, 3, 0};
//   JobQueue* pQueue = CreateJobQueue(nullptr, 32, &config);
//   pQueue->SetPendingCount(2);
//   pQueue->Enqueue(&jobA);
//   pQueue->Enqueue(&jobB);
//   pQueue->WaitUntilIdle();   // both have run
//   pQueue->Release();         // stops and joins the workers
//
// All memory (ring, worker records) is taken once at creation; posting a job
// allocates nothing. Jobs belong to the producer and must stay alive until
// they have run; the queue never frees them.

#include "engine/platform/context/EngineThread.h"
#include "engine/platform/context/Resource.h"

#include <atomic>
#include <cstdint>

namespace vexa {

class EngineLock;
class IMemoryAllocator;

// One unit of work. Run is called once on a worker thread with no lock held.
class IJob {
public:
    virtual ~IJob() = default;
    virtual void Run() {}
};

// How a queue starts its threads: the priority index of EngineThread.h, the
// number of workers and each worker's stack size (0: the default).
struct JobQueueConfig {
    std::int32_t m_nPriorityIndex = kThreadPriorityIndexNormal;
    std::int32_t m_nWorkerCount = 1;
    std::uint32_t m_nStackSize = 0;
};

// The operations a job producer sees; the base does nothing.
class IJobQueue {
public:
    virtual ~IJobQueue() = default;
    // Announces n jobs: both the jobs still to post and the jobs still to
    // finish become n. Yields the previous count of jobs to post.
    virtual std::int32_t SetPendingCount(std::int32_t /*nCount*/) { return 0; }
    // Posts a job; blocks (yielding) while the ring is full.
    virtual void Enqueue(IJob* /*pJob*/) {}
    // Waits (yielding) until no worker is busy, the ring is empty and every
    // announced job has finished; yields the final jobs-to-finish count
    // (0 when exactly the announced jobs ran, below 0 for jobs posted beyond
    // the announcement).
    virtual std::int32_t WaitUntilIdle() { return 0; }

protected:
    IJobQueue() = default;
    IJobQueue(const IJobQueue&) = default;
    IJobQueue& operator=(const IJobQueue&) = default;
};

namespace detail {
struct SJobWorker;
struct SJobRing;
} // namespace detail

class JobQueue final : public IJobQueue, public CResource {
public:
    std::int32_t SetPendingCount(std::int32_t nCount) override;
    void Enqueue(IJob* pJob) override;
    std::int32_t WaitUntilIdle() override;

    // Workers actually running: fewer than configured when a thread could
    // not be made. A queue without workers runs each job on the posting
    // thread, inside Enqueue, so nothing posted to it waits for ever.
    std::uint32_t GetStartedWorkerCount() const { return m_nStartedWorkers; }
    std::uint32_t GetCapacity() const;
    // Jobs posted and not yet taken by a worker.
    std::uint32_t GetQueuedJobCount() const;

private:
    friend JobQueue* CreateJobQueue(IMemoryAllocator*, std::uint32_t, const JobQueueConfig*);

    explicit JobQueue(IMemoryAllocator* pAllocator);
    ~JobQueue() override = default;

    // The last release: stops and joins every worker (a worker that is
    // draining the ring finishes the jobs in it first), then frees the lock,
    // the block and the queue.
    void Destroy() override;
    void WakeOneWorker();
    // The loop of each worker thread; pUserData is its worker record.
    static std::uint32_t WorkerEntry(EngineThread* pThread, void* pUserData);

    IMemoryAllocator* const m_pAllocator;
    void* m_pBlock = nullptr;
    detail::SJobRing* m_pRing = nullptr;
    std::uint32_t m_nStartedWorkers = 0;
    // Next worker to try when waking one; producers on several threads may
    // advance it together, which only changes who is tried first.
    std::atomic<std::uint32_t> m_nWakeIndex{0};
    std::atomic<std::int32_t> m_nActiveWorkers{0};
    std::atomic<std::int32_t> m_nJobsToPost{0};
    std::atomic<std::int32_t> m_nJobsToFinish{0};
    detail::SJobWorker* m_pWorkers = nullptr;
};

// Creates a queue with a ring of nCapacity jobs and starts its workers, all
// asleep until the first post. The queue and its block (tag {2, 0}) come
// from pAllocator (null: the engine context's); the ring's lock and the
// threads from the engine context. Null without an engine context or
// memory, for a capacity of 0, without a configuration, for a negative
// worker count or a priority index outside 0..6.
// The queue starts with one reference; its last Release destroys it.
JobQueue* CreateJobQueue(IMemoryAllocator* pAllocator, std::uint32_t nCapacity, const JobQueueConfig* pConfig);

} // namespace vexa
