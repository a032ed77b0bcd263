#include "engine/framework/TaskGraph.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/TimingStats.h"
#include "host/Sync.h"
#include "host/Thread.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace pelk {

namespace {

constexpr vexa::SAllocationTag kGraphTag{kTaskAllocationTag, 0, 0};

std::uint32_t CountLinks(const TaskGraphLink* pLink)
{
    std::uint32_t n = 0;
    for (; pLink != nullptr; pLink = pLink->m_pNext)
        ++n;
    return n;
}

bool IsSyncNode(const TaskGraphNode* pNode)
{
    return pNode->m_pRecord == nullptr || pNode->m_pRecord->m_nTypeHash == 0;
}

// Depths of many nodes with one memo, so that building the tasks of a graph
// costs linear time in its links.
class CNodeDepths {
public:
    std::int32_t Get(const TaskGraphNode* pRoot)
    {
        if (IsSyncNode(pRoot))
            return 1;
        struct SFrame {
            const TaskGraphNode* m_pNode;
            const TaskGraphLink* m_pNext;
            std::int32_t m_nBest;
        };
        std::vector<SFrame> stack;
        auto enter = [&](const TaskGraphNode* pNode) {
            m_depths[pNode] = kInProgress;
            stack.push_back({pNode, pNode->m_pSuccessors, 2});
        };
        if (const auto it = m_depths.find(pRoot); it != m_depths.end() && it->second != kInProgress)
            return it->second;
        enter(pRoot);
        while (!stack.empty()) {
            SFrame& frame = stack.back();
            if (frame.m_pNext == nullptr) {
                const std::int32_t nDepth = std::max(1, frame.m_nBest + frame.m_pNode->m_pRecord->m_nDepthWeight);
                m_depths[frame.m_pNode] = nDepth;
                stack.pop_back();
                if (!stack.empty())
                    stack.back().m_nBest = std::max(stack.back().m_nBest, nDepth + 1);
                continue;
            }
            const TaskGraphNode* const pNext = frame.m_pNext->m_pNode;
            frame.m_pNext = frame.m_pNext->m_pNext;
            std::int32_t nKnown = 0;
            if (IsSyncNode(pNext)) {
                nKnown = 1;
            } else if (const auto it = m_depths.find(pNext); it != m_depths.end()) {
                // A node still being computed closes a cycle without a
                // synchronisation node; it counts as one.
                nKnown = it->second == kInProgress ? 1 : it->second;
            } else {
                enter(pNext);
                continue;
            }
            frame.m_nBest = std::max(frame.m_nBest, nKnown + 1);
        }
        return m_depths[pRoot];
    }

private:
    static constexpr std::int32_t kInProgress = -1;
    std::unordered_map<const TaskGraphNode*, std::int32_t> m_depths;
};

void SetPredecessorBits(std::atomic<std::uint32_t>& word, std::uint32_t nCount)
{
    std::uint32_t nOld = word.load();
    while (!word.compare_exchange_weak(nOld, (nOld & ~kNodeStatePredecessorMask) | (nCount & kNodeStatePredecessorMask))) {
    }
}

void SetLiveNodeCount(TaskGraphRunner* pRunner, std::uint32_t nCount)
{
    std::uint32_t nOld = pRunner->m_nStateWord.load();
    while (!pRunner->m_nStateWord.compare_exchange_weak(nOld,
                                                        (nOld & ~kRunnerLiveNodeMask) | (nCount & kRunnerLiveNodeMask))) {
    }
}

std::uint32_t GetLiveNodeCount(const TaskGraphRunner* pRunner)
{
    return pRunner->m_nStateWord.load() & kRunnerLiveNodeMask;
}

void DetachNodeTask(TaskGraphNodeTask* pTask)
{
    if (pTask->m_pNode != nullptr)
        pTask->m_pNode->m_pTask = nullptr;
    pTask->m_pNode = nullptr;
    SetPredecessorBits(pTask->m_nStateWord, 0);
}

void HelpWhile(TaskGraphNodeTask* pRoot, auto&& condition)
{
    while (condition())
        RunPendingTaskOrYield(pRoot->m_pWorker, pRoot);
}

// Waits, helping, until every old node task that reports to the root has
// run its skip pass, then takes the root off its node with a pending count
// of 0.
void RetireRootTask(TaskGraphNodeTask* pRoot)
{
    HelpWhile(pRoot, [&] { return pRoot->m_nPendingCount.load() > 1; });
    DetachNodeTask(pRoot);
    pRoot->m_nPendingCount.store(0);
}

TaskGraphInstance* GetGraphInstance(const ObjectRecord* pGraph)
{
    return pGraph != nullptr ? static_cast<TaskGraphInstance*>(pGraph->m_pInstance) : nullptr;
}

// Puts the root task on the entry node of a freshly built graph and creates
// the graph's node tasks; false (nothing left attached) when the graph has
// no usable entry or a task cannot be had.
bool StartGraphTasks(TaskGraphRunner* pRunner, TaskGraphNodeTask* pRoot, TaskGraphInstance* pInstance)
{
    TaskGraphNode* const pEntry = pInstance != nullptr ? pInstance->m_pEntryNode : nullptr;
    if (pEntry == nullptr || !IsSyncNode(pEntry) || pEntry->m_pTask != nullptr)
        return false;
    pEntry->m_pTask = pRoot;
    pRoot->m_pNode = pEntry;
    pRoot->m_nDepth = ComputeNodeDepth(pEntry);
    const std::int32_t nCreated = CreateNodeTasks(pRunner, pEntry);
    const std::uint32_t nSteady = nCreated < 0 ? 0 : MarkSteadyNodeTasks(pRunner, pInstance);
    // A root whose predecessors never all fire would end no frame again.
    if (nCreated < 0 || !pRoot->m_bSteady) {
        DestroyNodeTasks(pRunner, pInstance);
        DetachNodeTask(pRoot);
        return false;
    }
    SetLiveNodeCount(pRunner, nSteady);
    QueueSyncNodeTasks(pRunner, pInstance);
    return true;
}

void RunNodeInstance(TaskGraphNodeTask* pTask)
{
    TaskGraphNode* const pNode = pTask->m_pNode;
    TimingStats* const pEntry = pNode->m_pProfileEntry;
    if (pEntry == nullptr) {
        pNode->m_pInstance->Execute(pTask);
        return;
    }
    const auto nStart = static_cast<std::uint64_t>(vexa::GetTimeCounter());
    pNode->m_pInstance->Execute(pTask);
    pEntry->AddSample(nStart, static_cast<std::uint64_t>(vexa::GetTimeCounter()));
}

constexpr std::uint32_t kFirstNodeProfileEntry = 55;
constexpr std::uint32_t kLastNodeProfileEntry = 105;

} // namespace

std::uint32_t AssignTaskNodeProfileEntries(TaskGraphInstance* pInstance, CFrameworkContext* pContext)
{
    TimingStats* const pRecords = pContext->GetProfilerRecords();
    const std::uint32_t nRecords = pContext->GetProfilerRecordCount();
    if (pRecords == nullptr || nRecords <= kFirstNodeProfileEntry)
        return 0;
    const std::uint32_t nLast = std::min(kLastNodeProfileEntry, nRecords - 1);
    const auto nFrequency = static_cast<std::uint64_t>(pContext->GetClockFrequency());
    std::uint32_t nIndex = kFirstNodeProfileEntry;
    for (TaskGraphNode* pNode = pInstance->m_pFirstNode; pNode != nullptr && nIndex <= nLast;
         pNode = pNode->m_pNextNode, ++nIndex) {
        if (pNode->m_pProfileEntry != nullptr)
            pNode->m_pProfileEntry->Reset(nullptr, 0);
        pRecords[nIndex].Reset(pNode->m_pszName != nullptr ? pNode->m_pszName : "UnknownTaskNode", nFrequency);
        pNode->m_pProfileEntry = &pRecords[nIndex];
    }
    const std::uint32_t nLent = nIndex - kFirstNodeProfileEntry;
    if (nLent < kLastNodeProfileEntry - kFirstNodeProfileEntry + 1 && nIndex < nRecords)
        pRecords[nIndex].Reset(nullptr, 0);
    return nLent;
}

std::int32_t ComputeNodeDepth(const TaskGraphNode* pNode)
{
    CNodeDepths depths;
    return depths.Get(pNode);
}

bool LinkTaskGraphNodes(CFrameworkContext* pContext, TaskGraphNode* pFrom, TaskGraphNode* pTo)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    if (pAllocator == nullptr)
        return false;
    void* const pSuccessorMemory = pAllocator->Allocate(sizeof(TaskGraphLink), &kGraphTag);
    void* const pPredecessorMemory = pAllocator->Allocate(sizeof(TaskGraphLink), &kGraphTag);
    if (pSuccessorMemory == nullptr || pPredecessorMemory == nullptr) {
        if (pSuccessorMemory != nullptr)
            pAllocator->Free(pSuccessorMemory);
        if (pPredecessorMemory != nullptr)
            pAllocator->Free(pPredecessorMemory);
        return false;
    }
    pFrom->m_pSuccessors = new (pSuccessorMemory) TaskGraphLink{pTo, pFrom->m_pSuccessors};
    pTo->m_pPredecessors = new (pPredecessorMemory) TaskGraphLink{pFrom, pTo->m_pPredecessors};
    return true;
}

std::int32_t CreateNodeTasks(TaskGraphRunner* pRunner, TaskGraphNode* pStart)
{
    CNodeDepths depths;
    SpawnRequest request;
    request.m_pContext = pRunner->m_pContext;
    std::int32_t nCreated = 0;
    bool bFailed = false;
    std::vector<TaskGraphNode*> pending{pStart};
    while (!pending.empty()) {
        TaskGraphNode* const pNode = pending.back();
        pending.pop_back();
        for (TaskGraphLink* pLink = pNode->m_pPredecessors; pLink != nullptr && !bFailed; pLink = pLink->m_pNext) {
            TaskGraphNode* const pPredecessor = pLink->m_pNode;
            if (pPredecessor->m_pTask != nullptr)
                continue;
            TaskGraphNodeTask* const pTask = AllocateTask<TaskGraphNodeTask>(request, pRunner, pPredecessor);
            if (pTask == nullptr) {
                bFailed = true;
                break;
            }
            pPredecessor->m_pTask = pTask;
            pTask->m_nDepth = depths.Get(pPredecessor);
            ++nCreated;
            pending.push_back(pPredecessor);
        }
        const std::uint32_t nPredecessors = CountLinks(pNode->m_pPredecessors);
        SetPredecessorBits(pNode->m_pTask->m_nStateWord, nPredecessors);
        if (!IsSyncNode(pNode))
            pNode->m_pTask->m_nPendingCount.store(static_cast<std::int32_t>(nPredecessors));
    }
    return bFailed ? -1 : nCreated;
}

std::uint32_t MarkSteadyNodeTasks(TaskGraphRunner* pRunner, TaskGraphInstance* pInstance)
{
    std::uint32_t nSteady = 0;
    for (TaskGraphNode* pNode = pInstance->m_pFirstNode; pNode != nullptr; pNode = pNode->m_pNextNode) {
        if (pNode->m_pTask != nullptr)
            pNode->m_pTask->m_bSteady = pNode->m_pTask == pRunner->m_pRootTask;
    }
    // The least set that holds the root and every node all of whose
    // predecessors are in it: exactly the nodes the frames reach.
    bool bGrew = true;
    while (bGrew) {
        bGrew = false;
        for (TaskGraphNode* pNode = pInstance->m_pFirstNode; pNode != nullptr; pNode = pNode->m_pNextNode) {
            TaskGraphNodeTask* const pTask = pNode->m_pTask;
            if (pTask == nullptr || pTask->m_bSteady || pNode->m_pPredecessors == nullptr)
                continue;
            bool bAll = true;
            for (const TaskGraphLink* pLink = pNode->m_pPredecessors; pLink != nullptr && bAll; pLink = pLink->m_pNext)
                bAll = pLink->m_pNode->m_pTask != nullptr && pLink->m_pNode->m_pTask->m_bSteady;
            if (bAll) {
                pTask->m_bSteady = true;
                bGrew = true;
                if (pTask != pRunner->m_pRootTask)
                    ++nSteady;
            }
        }
    }
    // The root itself only counts once its own predecessors all fire.
    if (TaskGraphNodeTask* const pRoot = pRunner->m_pRootTask) {
        bool bAll = pRoot->m_pNode != nullptr && pRoot->m_pNode->m_pPredecessors != nullptr;
        for (const TaskGraphLink* pLink = bAll ? pRoot->m_pNode->m_pPredecessors : nullptr; pLink != nullptr;
             pLink = pLink->m_pNext)
            bAll = bAll && pLink->m_pNode->m_pTask != nullptr && pLink->m_pNode->m_pTask->m_bSteady;
        pRoot->m_bSteady = bAll;
    }
    return nSteady;
}

void DestroyNodeTasks(TaskGraphRunner* pRunner, TaskGraphInstance* pInstance)
{
    if (pInstance == nullptr)
        return;
    for (TaskGraphNode* pNode = pInstance->m_pFirstNode; pNode != nullptr; pNode = pNode->m_pNextNode) {
        TaskGraphNodeTask* const pTask = pNode->m_pTask;
        if (pTask == nullptr || pTask == pRunner->m_pRootTask)
            continue;
        DetachNodeTask(pTask);
        DestroyTask(pRunner->m_pContext, pTask);
    }
}

std::uint32_t QueueSyncNodeTasks(TaskGraphRunner* pRunner, TaskGraphInstance* pInstance)
{
    TaskGraphNodeTask* const pRoot = pRunner->m_pRootTask;
    std::uint32_t nQueued = 0;
    for (TaskGraphNode* pNode = pInstance->m_pFirstNode; pNode != nullptr; pNode = pNode->m_pNextNode) {
        TaskGraphNodeTask* const pTask = pNode->m_pTask;
        if (pTask == nullptr || pTask == pRoot || !IsSyncNode(pNode))
            continue;
        EnqueueTask(pRoot->m_pWorker, pTask);
        ++nQueued;
    }
    return nQueued;
}

CTask* NotifyNodeSuccessors(TaskGraphNodeTask* pTask, bool bSkip, TaskGraphRunner* pRunner)
{
    CTask* pReturned = nullptr;
    for (TaskGraphLink* pLink = pTask->m_pNode->m_pSuccessors; pLink != nullptr; pLink = pLink->m_pNext) {
        TaskGraphNodeTask* const pSuccessor = pLink->m_pNode->m_pTask;
        if (pSuccessor == nullptr)
            continue;
        if (bSkip && pSuccessor != pRunner->m_pRootTask)
            pSuccessor->m_nStateWord.fetch_or(kNodeStateSkip);
        if (pSuccessor->m_nPendingCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            continue;
        if (pSuccessor == pTask)
            pReturned = pSuccessor;
        else
            EnqueueTask(pTask->m_pWorker, pSuccessor);
    }
    return pReturned;
}

CTask* ExecuteTaskGraphNode(TaskGraphNodeTask* pTask)
{
    TaskGraphRunner* const pRunner = pTask->m_pRunner;
    if ((pTask->m_nStateWord.load() & kNodeStateSkip) != 0) {
        // Retiring: pass the skip on once and let the scheduler free the
        // task (its completion mode is 0).
        NotifyNodeSuccessors(pTask, true, pRunner);
        DetachNodeTask(pTask);
        pRunner->m_nStateWord.fetch_sub(1);
        return nullptr;
    }
    if (pTask->m_pNode->m_pInstance != nullptr) {
        RunNodeInstance(pTask);
    } else if (pTask == pRunner->m_pRootTask && BeginTaskGraphFrame(pRunner, pTask)) {
        pTask->m_nStateWord.fetch_or(kNodeStateSkip);
        pRunner->m_pRootTask = nullptr;
        return nullptr;
    }
    pTask->m_nPendingCount.store(static_cast<std::int32_t>(pTask->m_nStateWord.load() & kNodeStatePredecessorMask) + 1);
    pTask->SetCompletionMode(kTaskCompletionRearm);
    return NotifyNodeSuccessors(pTask, false, pRunner);
}

CTask* TaskGraphNodeTask::Execute()
{
    return ExecuteTaskGraphNode(this);
}

bool BeginTaskGraphFrame(TaskGraphRunner* pRunner, TaskGraphNodeTask* pRoot)
{
    CFrameworkContext* const pContext = pRunner->m_pContext;
    bool bStopped = false;
    // An explicit stop drops the requested graph here, at the boundary.
    // A graph to switch to gets the reference it keeps as the current
    // graph before the lock is let go, so a request replaced meanwhile
    // cannot take it away.
    ObjectRecord* pDropped = nullptr;
    AcquireSpinLock(pRunner->m_requestLock);
    if (pRunner->m_nStateWord.load() & kRunnerStopRequested) {
        pDropped = pRunner->m_pRequestedGraph;
        pRunner->m_pRequestedGraph = nullptr;
    }
    ObjectRecord* pRequested = pRunner->m_pRequestedGraph;
    if (pRequested != nullptr && pRequested != pRunner->m_pCurrentGraph)
        AddObjectReference(pRequested);
    ReleaseSpinLock(pRunner->m_requestLock);
    if (pDropped != nullptr)
        ReleaseObjectReference(pDropped, pRoot, pContext);
    if (pRequested != pRunner->m_pCurrentGraph) {
        // Every node task of the old graph runs once in skip mode and retires.
        if (pRoot->m_pNode != nullptr) {
            pRoot->m_nPendingCount.store(static_cast<std::int32_t>(pRoot->m_nStateWord.load() & kNodeStatePredecessorMask) + 1);
            NotifyNodeSuccessors(pRoot, true, pRunner);
        }
        RetireRootTask(pRoot);
        HelpWhile(pRoot, [&] { return GetLiveNodeCount(pRunner) != 0; });

        bool bStarted = false;
        if (pRequested != nullptr) {
            HelpWhile(pRoot, [&] { return !StepObjectBuild(pRequested, pRoot, pContext); });
            TaskGraphInstance* const pInstance = GetGraphInstance(pRequested);
            if (pInstance != nullptr && (pContext->ModeWord().load() & kContextModeRunLoopFlag) != 0)
                AssignTaskNodeProfileEntries(pInstance, pContext);
            bStarted = StartGraphTasks(pRunner, pRoot, pInstance);
            if (!bStarted) {
                // The graph that cannot start is no longer requested
                // (unless another one has been asked for meanwhile).
                ReleaseObjectReference(pRequested, pRoot, pContext);
                ObjectRecord* pFailed = nullptr;
                AcquireSpinLock(pRunner->m_requestLock);
                if (pRunner->m_pRequestedGraph == pRequested) {
                    pFailed = pRequested;
                    pRunner->m_pRequestedGraph = nullptr;
                }
                ReleaseSpinLock(pRunner->m_requestLock);
                if (pFailed != nullptr)
                    ReleaseObjectReference(pFailed, pRoot, pContext);
                pRequested = nullptr;
            }
        }
        if (!bStarted) {
            pRunner->m_nStateWord.fetch_and(~kRunnerRunning);
            bStopped = true;
        }
        if (pRunner->m_pCurrentGraph != nullptr)
            ReleaseObjectReference(pRunner->m_pCurrentGraph, pRoot, pContext);
        pRunner->m_pCurrentGraph = pRequested;
    }

    // A runner started without a graph would otherwise circle its synthetic
    // node for good, out of reach of the stop request.
    AcquireSpinLock(pRunner->m_requestLock);
    const bool bNothingRequested = pRunner->m_pRequestedGraph == nullptr;
    ReleaseSpinLock(pRunner->m_requestLock);
    if (pRunner->m_pCurrentGraph == nullptr && bNothingRequested && !bStopped) {
        pRunner->m_nStateWord.fetch_and(~kRunnerRunning);
        DetachNodeTask(pRoot);
        bStopped = true;
    }

    if (pRunner->m_pCurrentGraph != nullptr) {
        std::atomic<std::uint32_t>& state = pContext->StateWord();
        bool bStopSeen = (state.load() & kContextStateStopRequested) != 0;
        if (!bStopSeen && (state.load() & kContextStateParkRequested) != 0) {
            const std::int32_t nOthers = static_cast<std::int32_t>(pRunner->m_nWorkerCount) - 1;
            pRunner->m_nStateWord.fetch_or(kRunnerParkRequested);
            while (pRunner->m_nParkedWorkers.load() != nOthers)
                host::SleepMs(0);
            pRunner->m_nStateWord.fetch_or(kRunnerAllParked);
            while ((state.load() & (kContextStateParkRequested | kContextStateStopRequested)) ==
                   kContextStateParkRequested)
                host::SleepMs(1);
            bStopSeen = (state.load() & kContextStateStopRequested) != 0;
            pRunner->m_nStateWord.fetch_and(~kRunnerParkRequested);
            while (pRunner->m_nParkedWorkers.load() != 0)
                host::SleepMs(0);
            pRunner->m_nStateWord.fetch_and(~kRunnerAllParked);
        }
        // The current graph keeps its reference; the next boundary drops it.
        if (bStopSeen) {
            AcquireSpinLock(pRunner->m_requestLock);
            pDropped = pRunner->m_pRequestedGraph;
            pRunner->m_pRequestedGraph = nullptr;
            ReleaseSpinLock(pRunner->m_requestLock);
            if (pDropped != nullptr)
                ReleaseObjectReference(pDropped, pRoot, pContext);
        }
    }
    return bStopped;
}

void SetRequestedTaskGraph(TaskGraphRunner* pRunner, ObjectRecord* pGraph, CTask* pTask)
{
    if (pGraph != nullptr)
        AddObjectReference(pGraph);
    AcquireSpinLock(pRunner->m_requestLock);
    ObjectRecord* const pReplaced = pRunner->m_pRequestedGraph;
    pRunner->m_pRequestedGraph = pGraph;
    ReleaseSpinLock(pRunner->m_requestLock);
    if (pReplaced != nullptr)
        ReleaseObjectReference(pReplaced, pTask, pRunner->m_pContext);
}

bool StartTaskGraphRunner(TaskGraphRunner* pRunner, CFrameworkContext* pContext, ObjectRecord* pGraph,
                          const SchedulerParameters& params)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    const std::uint32_t nWorkers = ResolveWorkerCount(params.m_nWorkerCount, GetProcessorCount());
    struct SRootBlock {
        TaskGraphNode m_node;
        TaskGraphNodeRecord m_record;
        TaskGraphLink m_successor;
        TaskGraphLink m_predecessor;
    };
    const std::size_t nWorkerBytes = (sizeof(TaskWorker) * nWorkers + alignof(SRootBlock) - 1) & ~(alignof(SRootBlock) - 1);
    void* const pBlock = pAllocator != nullptr ? pAllocator->Allocate(nWorkerBytes + sizeof(SRootBlock), &kGraphTag) : nullptr;
    if (pBlock == nullptr)
        return false;
    pRunner->m_pContext = pContext;
    pRunner->m_pBlock = pBlock;
    pRunner->m_pWorkers = static_cast<TaskWorker*>(pBlock);
    pRunner->m_nWorkerCount = nWorkers;
    pRunner->m_nParkedWorkers.store(0);
    pRunner->m_pCurrentGraph = nullptr;
    pRunner->m_pRequestedGraph = pGraph;
    if (pGraph != nullptr)
        AddObjectReference(pGraph);
    for (std::uint32_t i = 0; i < nWorkers; ++i)
        new (&pRunner->m_pWorkers[i]) TaskWorker(pContext, pRunner, i);

    auto unwind = [&] {
        // The threads find the running bit clear and end at once.
        pRunner->m_nStateWord.fetch_and(~kRunnerRunning);
        ResumeWorkerThreads(pRunner);
        StopTaskGraphRunner(pRunner);
        if (pRunner->m_pRequestedGraph != nullptr)
            ReleaseObjectReference(pRunner->m_pRequestedGraph, nullptr, pContext);
        pRunner->m_pRequestedGraph = nullptr;
        return false;
    };
    for (std::uint32_t i = 0; i < nWorkers; ++i) {
        if (!CreateWorkerThread(pRunner, &pRunner->m_pWorkers[i], params))
            return unwind();
    }

    // The synthetic root node: a synchronisation node that is its own only
    // successor and predecessor, so that the first frame boundary comes at once.
    auto* const pRootBlock = new (static_cast<char*>(pBlock) + nWorkerBytes) SRootBlock{};
    TaskGraphNode* const pRootNode = &pRootBlock->m_node;
    pRootNode->m_pRecord = &pRootBlock->m_record;
    pRootBlock->m_successor.m_pNode = pRootNode;
    pRootBlock->m_predecessor.m_pNode = pRootNode;
    pRootNode->m_pSuccessors = &pRootBlock->m_successor;
    pRootNode->m_pPredecessors = &pRootBlock->m_predecessor;
    pRunner->m_pRootNode = pRootNode;

    SetLiveNodeCount(pRunner, 0);
    SpawnRequest request;
    request.m_pContext = pContext;
    TaskGraphNodeTask* const pRoot = AllocateTask<TaskGraphNodeTask>(request, pRunner, pRootNode);
    if (pRoot == nullptr)
        return unwind();
    pRootNode->m_pTask = pRoot;
    pRoot->m_nDepth = ComputeNodeDepth(pRootNode);
    SetPredecessorBits(pRoot->m_nStateWord, 1);
    pRunner->m_pRootTask = pRoot;

    pRunner->m_pWorkers[0].Push(pRoot);
    pRunner->m_nStateWord.fetch_or(kRunnerRunning);
    ResumeWorkerThreads(pRunner);
    return true;
}

void StopTaskGraphRunner(TaskGraphRunner* pRunner)
{
    for (std::uint32_t i = 0; i < pRunner->m_nWorkerCount; ++i)
        JoinThread(&pRunner->m_pWorkers[i]);
    // A graph requested after the last frame boundary never ran.
    if (pRunner->m_pRequestedGraph != nullptr && pRunner->m_pContext != nullptr)
        ReleaseObjectReference(pRunner->m_pRequestedGraph, nullptr, pRunner->m_pContext);
    pRunner->m_pRequestedGraph = nullptr;
    if (pRunner->m_pRootNode != nullptr)
        pRunner->m_pRootNode->m_pRecord = nullptr;
    pRunner->m_pRootNode = nullptr;
    for (std::uint32_t i = 0; i < pRunner->m_nWorkerCount; ++i)
        pRunner->m_pWorkers[i].~TaskWorker();
    if (pRunner->m_pBlock != nullptr)
        pRunner->m_pContext->GetAllocatorA()->Free(pRunner->m_pBlock);
    pRunner->m_pBlock = nullptr;
    pRunner->m_pWorkers = nullptr;
    pRunner->m_nWorkerCount = 0;
}

std::uint32_t GetProcessorCount()
{
    return host::GetAvailableProcessorCount();
}

} // namespace pelk
