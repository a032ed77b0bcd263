// Cost per job of the engine's job queue against a minimal std::thread pool
// (a mutex, a condition variable and a deque): each round posts 10,000 jobs
// that only bump a counter and waits until all have run, so the time is the
// queue's own overhead. The job queue's WaitUntilIdle polls, yielding.

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/jobs/JobQueue.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kJobsPerRound = 10000;

vexa::EngineContext* EnsureEngineContext()
{
    static vexa::CContextLockedMallocAllocator s_allocator;
    static vexa::EngineContext* const s_pContext = [] {
        s_allocator.Init(std::size_t{64} << 20, 4);
        static const vexa::SEngineContextParams params{};
        return vexa::AcquireEngineContext(&s_allocator, &params);
    }();
    return s_pContext;
}

class CBumpJob final : public vexa::IJob {
public:
    void Run() override { m_pCounter->fetch_add(1, std::memory_order_relaxed); }
    std::atomic<std::int64_t>* m_pCounter = nullptr;
};

void BM_JobQueue(benchmark::State& state)
{
    if (EnsureEngineContext() == nullptr) {
        state.SkipWithError("no engine context");
        return;
    }
    const vexa::JobQueueConfig config{vexa::kThreadPriorityIndexNormal, static_cast<std::int32_t>(state.range(0)), 0};
    vexa::JobQueue* const pQueue = vexa::CreateJobQueue(nullptr, 256, &config);
    if (pQueue == nullptr) {
        state.SkipWithError("CreateJobQueue failed");
        return;
    }
    std::atomic<std::int64_t> nCounter{0};
    CBumpJob job;
    job.m_pCounter = &nCounter;
    for (auto _ : state) {
        pQueue->SetPendingCount(kJobsPerRound);
        for (int i = 0; i < kJobsPerRound; ++i) pQueue->Enqueue(&job);
        pQueue->WaitUntilIdle();
    }
    pQueue->Release();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kJobsPerRound);
}

// The smallest pool that does the same: workers sleep on a condition
// variable, the producer waits for a count of finished jobs.
class CStdThreadPool {
public:
    explicit CStdThreadPool(int nWorkers)
    {
        for (int i = 0; i < nWorkers; ++i) m_threads.emplace_back([this] { Work(); });
    }
    ~CStdThreadPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        for (auto& thread : m_threads) thread.join();
    }
    void Post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            ++m_nPending;
        }
        m_wake.notify_one();
    }
    void WaitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_nPending == 0; });
    }

private:
    void Work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
            if (m_bStop) return;
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            if (--m_nPending == 0) m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    int m_nPending = 0;
    bool m_bStop = false;
};

void BM_StdThreadPool(benchmark::State& state)
{
    CStdThreadPool pool(static_cast<int>(state.range(0)));
    std::atomic<std::int64_t> nCounter{0};
    for (auto _ : state) {
        for (int i = 0; i < kJobsPerRound; ++i) pool.Post([&nCounter] { nCounter.fetch_add(1, std::memory_order_relaxed); });
        pool.WaitIdle();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kJobsPerRound);
}

BENCHMARK(BM_JobQueue)->Arg(1)->Arg(4)->UseRealTime();
BENCHMARK(BM_StdThreadPool)->Arg(1)->Arg(4)->UseRealTime();

} // namespace
