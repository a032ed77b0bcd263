#include "engine/framework/Tasks.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/TaskGraph.h"
#include "host/Sync.h"
#include "host/Thread.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace pelk {

namespace {

constexpr vexa::SAllocationTag kTaskTag{kTaskAllocationTag, 0, 0};

// Bit 31 of the context's mode word: the framework names its threads.
constexpr std::uint32_t kContextModeNameThreads = 0x80000000u;

vexa::IMemoryAllocator* GetTaskAllocator(CFrameworkContext* pContext, bool bSecond)
{
    if (pContext == nullptr)
        return nullptr;
    return bSecond ? pContext->GetAllocatorB() : pContext->GetAllocatorA();
}

// Scheduler-side completion of a task whose Execute has returned.
void CompleteTask(TaskWorker* pWorker, CTask* pTask)
{
    switch (pTask->GetCompletionMode()) {
    case kTaskCompletionRearm:
        pTask->SetCompletionMode(kTaskCompletionDestroy);
        // Nothing may touch the task after this decrement: another worker
        // can queue and run it at once.
        if (pTask->m_nPendingCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            pWorker->Push(pTask);
        break;
    case kTaskCompletionDestroy: {
        CTask* const pParent = pTask->m_pParent;
        DestroyTask(pWorker->GetContext(), pTask);
        if (pParent != nullptr && pParent->m_nPendingCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            pWorker->Push(pParent);
        break;
    }
    default:
        break;
    }
}

void RunTask(TaskWorker* pWorker, CTask* pTask)
{
    pTask->m_pWorker = pWorker;
    CTask* const pNext = pTask->Execute();
    pTask->m_pWorker = nullptr;
    CompleteTask(pWorker, pTask);
    if (pNext != nullptr)
        pWorker->Push(pNext);
}

} // namespace

CFrameworkContext* GetSpawnContext(const SpawnRequest& request)
{
    const CTask* const pSpawning = request.m_pSpawningTask;
    if (pSpawning != nullptr && pSpawning->m_pWorker != nullptr)
        return pSpawning->m_pWorker->GetContext();
    return request.m_pContext;
}

void* AllocateTaskMemory(std::size_t nSize, const SpawnRequest& request)
{
    vexa::IMemoryAllocator* const pAllocator =
        GetTaskAllocator(GetSpawnContext(request), (request.m_nAllocatorChoice & 1) != 0);
    if (pAllocator == nullptr)
        return nullptr;
    return pAllocator->Allocate(nSize, &kTaskTag);
}

void ApplySpawnRequest(CTask& task, const SpawnRequest& request)
{
    CTask* const pReference = request.m_pReferenceTask;
    const std::int32_t nReferenceDepth = pReference != nullptr ? pReference->m_nDepth : 0;
    switch (request.m_nKind) {
    case kSpawnIndependent:
        task.m_pParent = nullptr;
        task.m_nDepth = nReferenceDepth + 1;
        break;
    case kSpawnChild:
        task.m_pParent = pReference;
        task.m_nDepth = nReferenceDepth + 1;
        break;
    case kSpawnContinuation:
        if (pReference != nullptr) {
            task.m_pParent = pReference->m_pParent;
            task.m_nDepth = nReferenceDepth;
            pReference->m_pParent = nullptr;
        }
        break;
    default:
        break;
    }
    task.m_nFlags = (static_cast<std::uint32_t>(request.m_nKind) << kTaskSpawnKindShift) & kTaskSpawnKindMask;
    if ((request.m_nAllocatorChoice & 1) != 0)
        task.m_nFlags |= kTaskFromSecondAllocator;
}

void DestroyTask(CFrameworkContext* pContext, CTask* pTask)
{
    const bool bSecond = (pTask->m_nFlags & kTaskFromSecondAllocator) != 0;
    pTask->~CTask();
    if (vexa::IMemoryAllocator* const pAllocator = GetTaskAllocator(pContext, bSecond))
        pAllocator->Free(pTask);
}

TaskWorker::TaskWorker(CFrameworkContext* pContext, TaskGraphRunner* pRunner, std::uint32_t nIndex)
    : m_pContext(pContext), m_pRunner(pRunner), m_nIndex(nIndex)
{
}

TaskWorker::~TaskWorker() = default;

void TaskWorker::Push(CTask* pTask)
{
    const std::uint32_t nQueue = GetTaskQueueIndex(pTask->m_nDepth);
    TaskQueue& queue = m_aQueues[nQueue];
    CTask* pHead = queue.m_pHead.load(std::memory_order_acquire);
    do {
        pTask->m_pQueueLink.store(pHead, std::memory_order_relaxed);
    } while (!queue.m_pHead.compare_exchange_weak(pHead, pTask, std::memory_order_acq_rel, std::memory_order_acquire));
    if (pHead == nullptr) {
        AcquireSpinLock(queue.m_maskLock);
        m_anMasks[nQueue / 32].fetch_or(1u << (nQueue % 32), std::memory_order_acq_rel);
        ReleaseSpinLock(queue.m_maskLock);
    }
}

CTask* TaskWorker::Pop(std::uint32_t nQueue)
{
    TaskQueue& queue = m_aQueues[nQueue];
    if (!TryAcquireSpinLock(queue.m_popLock))
        return nullptr;
    CTask* pHead = queue.m_pHead.load(std::memory_order_acquire);
    // Only pushes race with this loop; they change the head, never the link
    // of a task already queued.
    while (pHead != nullptr &&
           !queue.m_pHead.compare_exchange_weak(pHead, pHead->m_pQueueLink.load(std::memory_order_relaxed),
                                                std::memory_order_acq_rel, std::memory_order_acquire)) {
    }
    ReleaseSpinLock(queue.m_popLock);
    if (pHead == nullptr) {
        AcquireSpinLock(queue.m_maskLock);
        if (queue.m_pHead.load(std::memory_order_acquire) == nullptr)
            m_anMasks[nQueue / 32].fetch_and(~(1u << (nQueue % 32)), std::memory_order_acq_rel);
        ReleaseSpinLock(queue.m_maskLock);
        return nullptr;
    }
    pHead->m_pQueueLink.exchange(nullptr, std::memory_order_relaxed);
    return pHead;
}

void EnqueueTask(TaskWorker* pWorker, CTask* pTask)
{
    pWorker->Push(pTask);
}

bool RunLocalTask(TaskWorker* pWorker, std::int32_t nMinQueue)
{
    const std::int32_t nLowestWord = std::clamp(nMinQueue / 32, 0, static_cast<std::int32_t>(kTaskMaskWordCount) - 1);
    for (std::int32_t nWord = kTaskMaskWordCount - 1; nWord >= nLowestWord; --nWord) {
        std::uint32_t nMask = pWorker->GetQueueMask(static_cast<std::uint32_t>(nWord));
        while (nMask != 0) {
            const std::int32_t nBit = 31 - std::countl_zero(nMask);
            const std::int32_t nQueue = nWord * 32 + nBit;
            if (nQueue < nMinQueue)
                return false;
            if (CTask* const pTask = pWorker->Pop(static_cast<std::uint32_t>(nQueue))) {
                RunTask(pWorker, pTask);
                return true;
            }
            nMask = pWorker->GetQueueMask(static_cast<std::uint32_t>(nWord));
        }
    }
    return false;
}

bool StealTask(TaskGraphRunner* pRunner, TaskWorker* pThief, std::int32_t nMinQueue)
{
    const std::uint32_t nCount = pRunner->m_nWorkerCount;
    const std::uint32_t nThief = pThief->GetIndex();
    const std::uint32_t nFirstQueue =
        nMinQueue <= 0 ? 0u : std::min(static_cast<std::uint32_t>(nMinQueue), kTaskQueueCount - 1);
    for (std::uint32_t nStep = 1; nStep < nCount; ++nStep) {
        TaskWorker* const pVictim = &pRunner->m_pWorkers[(nThief + nStep) % nCount];
        for (std::uint32_t nWord = nFirstQueue / 32; nWord < kTaskMaskWordCount; ++nWord) {
            std::uint32_t nMask = pVictim->GetQueueMask(nWord);
            if (nWord == nFirstQueue / 32)
                nMask &= ~0u << (nFirstQueue % 32);
            while (nMask != 0) {
                const std::uint32_t nBit = static_cast<std::uint32_t>(std::countr_zero(nMask));
                nMask &= nMask - 1;
                if (CTask* const pTask = pVictim->Pop(nWord * 32 + nBit)) {
                    EnqueueTask(pThief, pTask);
                    return true;
                }
            }
        }
    }
    return false;
}

void RunPendingTaskOrYield(TaskWorker* pWorker, CTask* pTask)
{
    if (pWorker == nullptr) {
        host::YieldThread();
        return;
    }
    const std::int32_t nMinQueue = (pTask != nullptr ? pTask->m_nDepth : 1) - 1;
    if (RunLocalTask(pWorker, nMinQueue)) {
        while (RunLocalTask(pWorker, nMinQueue)) {
        }
        return;
    }
    if (!StealTask(pWorker->GetRunner(), pWorker, nMinQueue))
        host::YieldThread();
}

void RunPendingTaskOrYield(CTask* pTask)
{
    RunPendingTaskOrYield(pTask != nullptr ? pTask->m_pWorker : nullptr, pTask);
}

std::int32_t WaitForChildTasks(TaskWorker* pWorker, CTask* pTask)
{
    while (pTask->m_nPendingCount.load(std::memory_order_acquire) > 1)
        RunPendingTaskOrYield(pWorker, pTask);
    return pTask->m_nPendingCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

bool WaitWhileWorkersPaused(TaskGraphRunner* pRunner)
{
    constexpr std::uint32_t kParkWhile = kRunnerRunning | kRunnerParkRequested;
    if ((pRunner->m_nStateWord.load(std::memory_order_acquire) & kParkWhile) == kParkWhile) {
        pRunner->m_nParkedWorkers.fetch_add(1, std::memory_order_acq_rel);
        while ((pRunner->m_nStateWord.load(std::memory_order_acquire) & kParkWhile) == kParkWhile) {
            host::SleepMs(0);
            host::SleepMs(1);
        }
        pRunner->m_nParkedWorkers.fetch_sub(1, std::memory_order_acq_rel);
    }
    return (pRunner->m_nStateWord.load(std::memory_order_acquire) & kRunnerRunning) != 0;
}

bool RunWorkerPass(TaskWorker* pWorker)
{
    TaskGraphRunner* const pRunner = pWorker->GetRunner();
    bool bStole = false;
    do {
        while (RunLocalTask(pWorker, 0)) {
        }
        bStole = StealTask(pRunner, pWorker, 0);
    } while (bStole);
    return WaitWhileWorkersPaused(pRunner);
}

int GetThreadPriorityForLevel(std::uint32_t nLevel)
{
    static constexpr int kPriorities[kThreadPriorityLevelCount] = {
        host::kThreadPriorityIdle,        host::kThreadPriorityLowest,      host::kThreadPriorityBelowNormal,
        host::kThreadPriorityNormal,      host::kThreadPriorityAboveNormal, host::kThreadPriorityHighest,
        host::kThreadPriorityTimeCritical,
    };
    return kPriorities[std::min(nLevel, kThreadPriorityLevelCount - 1)];
}

std::uint32_t ResolveWorkerCount(std::uint32_t nRequested, std::uint32_t nProcessors)
{
    if (nRequested != 0)
        return nRequested;
    // "Processors minus 2" would wrap round on a single processor.
    return nProcessors <= 2 ? 1u : nProcessors - 2;
}

std::uint32_t TaskWorkerThreadMain(TaskWorker* pWorker)
{
    const bool bFirst = pWorker->GetIndex() == 0;
    while (RunWorkerPass(pWorker))
        host::SleepMs(bFirst ? 0 : 1);
    return 0;
}

bool CreateWorkerThread(TaskGraphRunner* pRunner, TaskWorker* pWorker, const SchedulerParameters& params)
{
    (void)pRunner;
    char szName[32] = {};
    CFrameworkContext* const pContext = pWorker->GetContext();
    if (pContext != nullptr && (pContext->ModeWord().load() & kContextModeNameThreads) != 0)
        std::snprintf(szName, sizeof szName, "PELKTaskScheduler%u", pWorker->GetIndex());
    auto pThread = std::make_unique<host::CThread>();
    const bool bCreated = pThread->Create(
        [pWorker] { return TaskWorkerThreadMain(pWorker); }, szName, params.m_nStackBytes,
        GetThreadPriorityForLevel(params.m_nPriorityLevel));
    if (!bCreated)
        return false;
    pWorker->m_pThread = std::move(pThread);
    return true;
}

void ResumeWorkerThreads(TaskGraphRunner* pRunner)
{
    for (std::uint32_t i = 0; i < pRunner->m_nWorkerCount; ++i) {
        if (pRunner->m_pWorkers[i].m_pThread)
            pRunner->m_pWorkers[i].m_pThread->Resume();
    }
}

void JoinThread(TaskWorker* pWorker)
{
    if (!pWorker->m_pThread)
        return;
    pWorker->m_pThread->Wait();
    pWorker->m_pThread.reset();
}

} // namespace pelk
