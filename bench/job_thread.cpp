// The hand-over of a job thread: from Resume on the owner's thread until
// the owner sees the run done, with an empty body, waited on the done event
// (Wait) and polled (IsDone in a spin). For scale, the same round trip
// between two threads over a condition variable.

#include "game/services/jobs/JobThread.h"

#include "bench/BenchEngineContext.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

vexa::EngineContext* Context()
{
    return benchsupport::BenchEngineContext();
}

// One resume and the wait for its end per iteration, the end seen by
// awaitDone.
template <class TAwait>
void RunResumeToDone(benchmark::State& state, TAwait awaitDone)
{
    if (!Context()) {
        state.SkipWithError("no engine context");
        return;
    }
    JobThread job;
    job.StartFunction([] {}, "BenchJob", vexa::kThreadPriorityIndexNormal, 0);
    for (auto _ : state) {
        job.Resume();
        awaitDone(job);
    }
    job.Stop();
}

void BM_JobThreadResumeToDoneWaited(benchmark::State& state)
{
    RunResumeToDone(state, [](JobThread& job) { job.Wait(); });
}
BENCHMARK(BM_JobThreadResumeToDoneWaited)->UseRealTime();

void BM_JobThreadResumeToDonePolled(benchmark::State& state)
{
    RunResumeToDone(state, [](JobThread& job) {
        while (job.IsDone() == 0) {
        }
    });
}
BENCHMARK(BM_JobThreadResumeToDonePolled)->UseRealTime();

void BM_ConditionVariableRoundTrip(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    bool bRun = false;
    bool bStop = false;
    std::thread worker([&] {
        std::unique_lock guard(lock);
        for (;;) {
            wake.wait(guard, [&] { return bRun || bStop; });
            if (bStop) return;
            bRun = false;
            done.notify_one();
        }
    });
    for (auto _ : state) {
        std::unique_lock guard(lock);
        bRun = true;
        wake.notify_one();
        done.wait(guard, [&] { return !bRun; });
    }
    {
        std::lock_guard guard(lock);
        bStop = true;
    }
    wake.notify_one();
    worker.join();
}
BENCHMARK(BM_ConditionVariableRoundTrip)->UseRealTime();

} // namespace
