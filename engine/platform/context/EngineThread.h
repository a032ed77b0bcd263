#pragma once
// The engine's named threads. A thread is created, resumed at once, and
// then waits at its start gate: the creator first stores the thread object
// where the new thread will look for it, then signals the gate, and only
// then does the entry function run. The object is counted twice while the
// thread runs (creator and thread) and is freed when both have let go:
//
//   EngineThread* pThread = CreateNamedThread(pContext, &Worker, pJob, 0, 3, "JobWorker");
//   if (!pThread) return false;
//   m_pThread = pThread;
//   pThread->SignalStart();
//   ...
//   WaitThreadExit(pThread);
//   ReleaseLocked(pThread);

#include "engine/platform/context/Resource.h"
#include "host/Sync.h"
#include "host/Thread.h"

#include <cstdint>

namespace vexa {

class EngineContext;
class EngineThread;
class IMemoryAllocator;

// The entry of an engine thread: the thread object and the creator's data in,
// the thread's exit code out.
using EngineThreadProc = std::uint32_t (*)(EngineThread* pThread, void* pUserData);

// Priority indices a creator passes, lowest to highest (idle, lowest, below
// normal, normal, above normal, highest, time critical).
inline constexpr int kThreadPriorityIndexCount = 7;
inline constexpr int kThreadPriorityIndexNormal = 3;

// The operating-system priority of a priority index (0..6); normal for any
// other index.
int ThreadPriorityForIndex(int nPriorityIndex);

class EngineThread final : public CLockedResource {
public:
    // Opens the start gate: the entry function runs from now on. Once.
    void SignalStart() { m_startEvent.Set(); }
    // Whether the thread is parked at its start gate right now.
    bool IsWaitingForStart() const { return m_startEvent.GetWaiterCount() > 0; }

    // Once the gate is open, the same auto-reset event is the thread's wake
    // event: a worker entry parks on it and its owner signals it. A signal
    // given before the gate opens opens the gate.
    void Signal() { m_startEvent.Set(); }
    // Parks the calling thread (the thread itself) until the next signal.
    host::EWaitResult WaitForSignal(std::uint32_t nTimeoutMs = host::kInfinite)
    {
        return m_startEvent.Wait(nTimeoutMs);
    }

    std::uint32_t GetThreadId() const { return m_nThreadId; }
    void* GetUserData() const { return m_pUserData; }
    bool HasName() const { return m_bHasName; }
    // The full name as given (any length), or null when none was given.
    const char* GetName() const;
    // The priority the thread was given (the OS applies it as far as it can).
    int GetPriority() const { return m_thread.GetPriority(); }

private:
    friend EngineThread* CreateNamedThread(EngineContext*, EngineThreadProc, void*, std::uint32_t, int,
                                           const char*);
    friend std::uint32_t WaitThreadExit(EngineThread*);

    EngineThread(IMemoryAllocator* pAllocator, EngineThreadProc pEntry, void* pUserData);
    ~EngineThread() override = default;

    // Runs on the new thread: waits at the gate, runs the entry, lets go of
    // the thread's reference, and yields the exit code.
    std::uint32_t Run();
    // Closes the gate and the thread handle and returns the memory; on the
    // thread itself when it lets go last.
    void Destroy() override;

    IMemoryAllocator* const m_pAllocator;
    const EngineThreadProc m_pEntry;
    void* const m_pUserData;
    std::uint32_t m_nThreadId = 0;
    bool m_bHasName = false;
    host::CEvent m_startEvent{host::EEventReset::kAuto, false};
    host::CThread m_thread;
    // The name follows the object in the same block.
};

// Creates a thread that runs pEntry(thread, pUserData) once its creator has
// called SignalStart. The object and a copy of the name are taken from the
// context's allocator (tag {2, 0}). nStackBytes 0 takes the default stack.
// The name (null for none) is kept whole; the system's thread name is cut to
// what the system keeps. Null, after giving back what was taken, when there
// is no context or entry, the priority index is not 0..6, or memory or the
// thread cannot be had.
EngineThread* CreateNamedThread(EngineContext* pContext, EngineThreadProc pEntry, void* pUserData,
                                std::uint32_t nStackBytes, int nPriorityIndex, const char* pszName);

// Waits for the thread to end and yields its exit code (host::kStillActive,
// 259, for null).
std::uint32_t WaitThreadExit(EngineThread* pThread);

} // namespace vexa
