#pragma once
// A job that owns one named engine thread. The thread sleeps until the job
// is resumed, runs the job's body once, reports that it is done and sleeps
// again, until the job is stopped. The state workers of the game flow, the
// next-hex and move-cost threads of the strategy map and the game-flow
// states run their long or blocking work on jobs:
//
//   JobThread job;
//   job.StartFunction([&] { SearchRoutes(); }, "NextHexThread", vexa::kThreadPriorityIndexNormal, 0x10000);
//   job.Resume();          // runs the body once on the job's thread
//   ...
//   if (job.IsDone()) UseRoutes();
//   job.Stop();            // waits for a running body, ends the thread
//
// Thread safety: the owner calls every member from one thread; the state
// word is shared with the job's thread under the job's lock. The owner must
// not change the body while a run is in progress.

#include "engine/platform/context/EngineThread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace host {
class CEvent;
}

namespace vexa {
class EngineContext;
class EngineLock;
} // namespace vexa

// The lock object the job threads' owners share: one counted engine lock,
// made at application start when it does not exist yet and let go at its
// exit. True when the lock exists afterwards (an existing one is kept).
bool CreateJobThreadSharedLock(vexa::EngineContext* pContext);
// Drops the lock's reference (the last one frees it) and forgets it.
// Calling it again does nothing.
void ReleaseJobThreadSharedLock();
// The shared lock, or null outside the application's run.
vexa::EngineLock* GetJobThreadSharedLock();

class JobThread {
public:
    // How often WaitUntilDone and Stop look at the state word.
    static constexpr std::uint32_t kPollIntervalMs = 33;

    JobThread();
    // Stops the job first.
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Makes the job's thread (parked until the first Resume) with the body
    // pFunction (none: an empty body), its lock and its done event (auto
    // reset, signalled). nPriorityIndex indexes the engine's priority table
    // (0..6), nStackBytes 0 takes the default stack. False when the thread
    // or the lock cannot be made (no engine context, no memory): the job
    // then has no thread and Resume does nothing.
    bool Start(void (*pFunction)(), const char* pszName, int nPriorityIndex, std::uint32_t nStackBytes);
    // The same with a copy of a function object for the body.
    bool StartFunction(const std::function<void()>& body, const char* pszName, int nPriorityIndex,
                       std::uint32_t nStackBytes);

    // Starts one run of the body: the state becomes "running", the done
    // event is reset and the thread woken.
    void Resume();
    // 1 when the job is idle (started and not resumed, or its last run has
    // finished), 0 while a run is in progress.
    int IsDone();
    // Waits on the done event without time-out.
    void Wait();
    // Looks at the state word every 33 ms until the job is idle.
    void WaitUntilDone();
    // Waits for a running body to finish, makes the thread leave its loop
    // and joins it, and lets go of the lock and the done event. A job that
    // was never started changes nothing.
    void Stop();

    // Replaces the body; only while the job is idle (the thread reads it
    // when resumed).
    void SetBody(std::function<void()> body) { m_body = std::move(body); }
    // Runs fn under the job's lock (directly when the job has no lock).
    void WithLock(const std::function<void()>& fn);
    // Called by the body on the job's own thread: runs onPark under the
    // job's lock and signals the done event while the run stays in
    // progress, so the owner's Wait ends; then sleeps until the next
    // Resume and returns to the body.
    void ParkRun(const std::function<void()>& onPark);
    // Resets the done event under the job's lock, after running fn there.
    void ResetDoneEvent(const std::function<void()>& fn);
    // Lets go of a job whose run never ends (its body is parked for good)
    // without joining, so that the program can still end: the parked
    // thread keeps its own reference to its thread object until the
    // process exits. The job then has no thread.
    void Abandon();

    bool HasThread() const { return m_pThread != nullptr; }
    // Whether the done event exists.
    bool HasDoneEvent() const { return m_pDoneEvent != nullptr; }

private:
    bool StartThread(const char* pszName, int nPriorityIndex, std::uint32_t nStackBytes);
    static std::uint32_t Run(vexa::EngineThread* pThread, void* pJob);
    void FinishRun();
    // Drops the owner's references to the thread and the lock, and the
    // done event.
    void ReleaseThreadObjects();

    vexa::EngineThread* m_pThread = nullptr;
    vexa::EngineLock* m_pLock = nullptr;
    std::function<void()> m_body;
    std::int32_t m_nState = 1; // 1 idle, 0 running; under m_pLock
    std::int32_t m_nStop = 0;  // under m_pLock
    std::unique_ptr<host::CEvent> m_pDoneEvent;
};
