#pragma once
// Tasks and the task scheduler.
//
// All per-frame work of the framework runs as tasks (CTask) on a fixed set
// of worker threads (TaskWorker). Each worker owns 128 task queues ordered
// by depth: queue q holds tasks of depth q + 1, queue 127 also every deeper
// task. A worker runs its own work deepest queue first (children before
// their parents, long graph chains first); an idle worker steals the
// shallowest task of another worker. Every wait in the framework is
// productive: it runs pending work at least as deep as the waiting task
// (RunPendingTaskOrYield) instead of blocking.
//
// Queues: a push is lock-free; removals from one queue are serialised by
// its pop lock, so a head that a popper read cannot be popped and pushed
// again under it. A worker pushes only onto its own queues (stolen tasks go
// to the thief's queues); the single exception is the runner's root task,
// pushed by the starting thread before any worker runs. A queue's bit in
// the worker's non-empty masks is set by the push that finds the queue
// empty and cleared only by a pop that finds it empty, both under the
// queue's mask lock, so a queue that receives a task after being found
// empty keeps its bit.
//
// Pending counts change only atomically; whoever brings a count from 1 to
// 0 pushes the task, exactly once.
//
// Task memory: tasks are built in memory from the context's general
// allocator (A) or its second allocator (B), named by flag bit 8. The
// destructor never frees; the scheduler destroys a finished task and
// returns its memory to the right allocator.

#include "engine/framework/LockWords.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace host {
class CThread;
} // namespace host

namespace pelk {

class CFrameworkContext;
class TaskWorker;
struct TaskGraphRunner;

inline constexpr std::uint32_t kTaskQueueCount = 128;
inline constexpr std::uint32_t kTaskMaskWordCount = kTaskQueueCount / 32;

// Task flag bits.
inline constexpr std::uint32_t kTaskCompletionModeMask = 0x0000000fu;
inline constexpr std::uint32_t kTaskSpawnKindMask = 0x000000f0u;
inline constexpr std::uint32_t kTaskSpawnKindShift = 4;
inline constexpr std::uint32_t kTaskFromSecondAllocator = 0x00000100u;

// Completion modes.
inline constexpr std::uint32_t kTaskCompletionDestroy = 0; // destroy and free after Execute
inline constexpr std::uint32_t kTaskCompletionRearm = 1;   // back to 0; queued again at pending 0

// Spawn kinds.
inline constexpr std::int32_t kSpawnIndependent = 0;  // no parent, one deeper than the reference
inline constexpr std::int32_t kSpawnChild = 1;        // child of the reference, one deeper
inline constexpr std::int32_t kSpawnContinuation = 2; // takes the reference's parent and depth

// The allocation tag of tasks, task-graph nodes, links and runner blocks.
inline constexpr std::uint32_t kTaskAllocationTag = 12393;

class CTask {
public:
    CTask() = default;
    // Only destroys; the scheduler frees the memory.
    virtual ~CTask() = default;
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    // Runs the task; the task returned (or null) is queued next.
    virtual CTask* Execute() = 0;

    std::uint32_t GetCompletionMode() const { return m_nFlags & kTaskCompletionModeMask; }
    void SetCompletionMode(std::uint32_t nMode)
    {
        m_nFlags = (m_nFlags & ~kTaskCompletionModeMask) | (nMode & kTaskCompletionModeMask);
    }
    std::int32_t GetSpawnKind() const
    {
        return static_cast<std::int32_t>((m_nFlags & kTaskSpawnKindMask) >> kTaskSpawnKindShift);
    }

    TaskWorker* m_pWorker = nullptr; // set only while Execute runs
    CTask* m_pParent = nullptr;
    std::int32_t m_nDepth = 1;       // at least 1; selects the queue
    std::uint32_t m_nFlags = 0;
    // The next task of the queue while queued. A plain pointer: a 32-bit
    // offset from the queue would tie every task to within 2 GiB of the
    // worker array, which no allocator here promises.
    std::atomic<CTask*> m_pQueueLink{nullptr};
    // For a spawning task 1 plus its unfinished children; for a node task
    // the predecessor completions still missing in this frame.
    std::atomic<std::int32_t> m_nPendingCount{0};
};

struct SpawnRequest {
    CTask* m_pSpawningTask = nullptr;  // its worker's context supplies the allocators
    CTask* m_pReferenceTask = nullptr; // parent and depth come from it by kind
    std::int32_t m_nKind = kSpawnIndependent;
    std::uint8_t m_nAllocatorChoice = 0; // bit 0: the context's second allocator
    // The context when the spawning task runs on no worker (the thread that
    // starts the runner); ignored otherwise.
    CFrameworkContext* m_pContext = nullptr;
};

// The context whose allocators serve a spawn request; null when neither the
// spawning task's worker nor the request names one.
CFrameworkContext* GetSpawnContext(const SpawnRequest& request);

// Uninitialised memory for a task of nSize bytes from the allocator the
// request chooses (tag 12393); null when that allocator is missing or
// refuses.
void* AllocateTaskMemory(std::size_t nSize, const SpawnRequest& request);
// Sets parent, depth and flags of a freshly built task by spawn kind:
//   0: no parent, depth = reference depth + 1;
//   1: parent = the reference, depth = reference depth + 1;
//   2: parent = the reference's parent, depth = the reference's depth, and
//      the reference loses its parent (the continuation reports instead);
//   other kinds leave parent and depth as built.
// Flags become kind << 4, plus 0x100 for the second allocator.
void ApplySpawnRequest(CTask& task, const SpawnRequest& request);

// Builds a task of type T in task memory and places it by the request; the
// caller sets the pending count and queues it (EnqueueTask). Null when the
// memory cannot be had; the reference task is then left untouched.
template <class T, class... Args>
T* AllocateTask(const SpawnRequest& request, Args&&... args)
{
    static_assert(alignof(T) <= alignof(std::max_align_t), "task memory is aligned for plain types only");
    void* pMemory = AllocateTaskMemory(sizeof(T), request);
    if (pMemory == nullptr)
        return nullptr;
    T* pTask = new (pMemory) T(std::forward<Args>(args)...);
    ApplySpawnRequest(*pTask, request);
    return pTask;
}

// Destroys a task and returns its memory to the allocator its flags name.
void DestroyTask(CFrameworkContext* pContext, CTask* pTask);

// Queue index for a depth: depth 1..128 -> depth - 1, deeper -> 127. A
// depth below 1 (never made by the framework) goes to queue 0.
inline std::uint32_t GetTaskQueueIndex(std::int32_t nDepth)
{
    if (nDepth <= 1)
        return 0;
    if (nDepth >= static_cast<std::int32_t>(kTaskQueueCount))
        return kTaskQueueCount - 1;
    return static_cast<std::uint32_t>(nDepth - 1);
}

struct TaskQueue {
    std::atomic<CTask*> m_pHead{nullptr};
    LockWord m_maskLock{0}; // orders the mask bit against the emptiness check
    LockWord m_popLock{0};  // serialises removals
};

class TaskWorker {
public:
    TaskWorker(CFrameworkContext* pContext, TaskGraphRunner* pRunner, std::uint32_t nIndex);
    ~TaskWorker();
    TaskWorker(const TaskWorker&) = delete;
    TaskWorker& operator=(const TaskWorker&) = delete;

    CFrameworkContext* GetContext() const { return m_pContext; }
    TaskGraphRunner* GetRunner() const { return m_pRunner; }
    std::uint32_t GetIndex() const { return m_nIndex; }
    // The mask word w (bit q mod 32 of word q div 32 set while queue q may
    // hold tasks).
    std::uint32_t GetQueueMask(std::uint32_t nWord) const { return m_anMasks[nWord].load(); }
    TaskQueue& GetQueue(std::uint32_t nQueue) { return m_aQueues[nQueue]; }

    // Pushes on the queue for the task's depth (lock-free).
    void Push(CTask* pTask);
    // Removes the first task of queue q; null when it is empty or its pop
    // lock is busy (no waiting).
    CTask* Pop(std::uint32_t nQueue);

    std::unique_ptr<host::CThread> m_pThread; // null until the thread exists and after the join

private:
    CFrameworkContext* const m_pContext;
    TaskGraphRunner* const m_pRunner;
    const std::uint32_t m_nIndex;
    std::array<TaskQueue, kTaskQueueCount> m_aQueues;
    std::array<std::atomic<std::uint32_t>, kTaskMaskWordCount> m_anMasks{};
};

// The runner's state word.
inline constexpr std::uint32_t kRunnerLiveNodeMask = 0x000fffffu;
// Set by RequestFrameworkStop: the next frame boundary drops the requested
// graph, so the graph stops there.
inline constexpr std::uint32_t kRunnerStopRequested = 0x08000000u; // bit 27
inline constexpr std::uint32_t kRunnerParkRequested = 0x10000000u; // bit 28
inline constexpr std::uint32_t kRunnerAllParked = 0x20000000u;     // bit 29
inline constexpr std::uint32_t kRunnerRunning = 0x40000000u;       // bit 30

// Scheduling; all take the calling worker.
void EnqueueTask(TaskWorker* pWorker, CTask* pTask);
// Runs one task from the worker's queues at index nMinQueue or above, with
// its completion; false when there is none.
bool RunLocalTask(TaskWorker* pWorker, std::int32_t nMinQueue);
// Moves one task of queue index nMinQueue or above (only queue 127 when
// nMinQueue exceeds 127) from another worker onto the thief's own queues,
// the shallowest of each victim first, victims from thief + 1 round; false
// when no victim gives one.
bool StealTask(TaskGraphRunner* pRunner, TaskWorker* pThief, std::int32_t nMinQueue);
// The helping step of every wait: runs the worker's own tasks at least as
// deep as the waiting task until none is left, else steals one, else
// yields. Without a worker, only yields. (The one-argument form of
// LockWords.h takes the waiting task's worker.)
void RunPendingTaskOrYield(TaskWorker* pWorker, CTask* pTask);
// Helps while the task's pending count is above 1, then takes the task's
// own 1 off; the count after that decrement.
std::int32_t WaitForChildTasks(TaskWorker* pWorker, CTask* pTask);
// One pass of a worker thread: own tasks, then a steal, until a steal
// attempt leaves no own task; then WaitWhileWorkersPaused.
bool RunWorkerPass(TaskWorker* pWorker);
// The running bit; while the runner asks the workers to park, counts this
// worker as parked and sleeps until the request or the running bit ends.
bool WaitWhileWorkersPaused(TaskGraphRunner* pRunner);

// Threads. Priority levels index the seven-level table below.
inline constexpr std::uint32_t kThreadPriorityLevelCount = 7;
int GetThreadPriorityForLevel(std::uint32_t nLevel);

struct SchedulerParameters {
    std::uint32_t m_nWorkerCount = 0; // 0: derived from the processor count
    std::uint32_t m_nStackBytes = 0;
    std::uint32_t m_nPriorityLevel = 1;
};

// The worker count the runner uses: the given one, or without one 1 on up
// to two processors and the processor count minus 2 beyond.
std::uint32_t ResolveWorkerCount(std::uint32_t nRequested, std::uint32_t nProcessors);

// Creates the worker's thread held at its start gate; the thread is named
// "PELKTaskScheduler<n>" when bit 31 of the context's mode word is set.
bool CreateWorkerThread(TaskGraphRunner* pRunner, TaskWorker* pWorker, const SchedulerParameters& params);
void ResumeWorkerThreads(TaskGraphRunner* pRunner);
// Waits for the worker's thread and lets it go.
void JoinThread(TaskWorker* pWorker);
// A worker thread's body: passes until the runner stops; worker 0 yields
// between passes, the others sleep 1 ms.
std::uint32_t TaskWorkerThreadMain(TaskWorker* pWorker);

} // namespace pelk
