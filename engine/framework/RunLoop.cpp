#include "engine/framework/RunLoop.h"

#include "engine/framework/FrameHandOff.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/Tasks.h"
#include "host/Sync.h"

namespace pelk {
namespace {

// A wake-up of the resource scheduler every this many idle passes.
constexpr std::uint32_t kIdlePassesPerWake = 16;

void ReleaseRootObject(ObjectRecord* pObject, CFrameworkContext* pContext)
{
    if (pObject->m_pFirstSlot)
        ReleaseSlotObjectReference(pObject->m_pFirstSlot, nullptr, pContext);
    else
        ReleaseObjectReference(pObject, nullptr, pContext);
}

void PublishRunner(CFrameworkContext* pContext, TaskGraphRunner* pRunner)
{
    AcquireBitLock(pContext->StateWord(), kContextStateRunnerLock);
    pContext->Runner() = pRunner;
    ReleaseBitLock(pContext->StateWord(), kContextStateRunnerLock);
}

void RunPasses(CFrameworkContext* pContext, TaskGraphRunner& runner, IFrameworkHook* pHook)
{
    IRenderer* const pRenderer = pContext->GetRenderer();
    std::uint32_t nPass = 0;
    while (runner.m_nStateWord.load(std::memory_order_acquire) & kRunnerRunning) {
        pRenderer->BeginRunLoopPass(pContext);
        if (pRenderer->TakePendingResync()) ResynchroniseRenderFrames(pContext);
        bool bIdle = true;
        if (pRenderer->WantsMainThreadRender() && pRenderer->TryLockRendering(0)) {
            if (RenderCommittedFrame(pContext, nullptr, 1)) bIdle = false;
            pRenderer->UnlockRendering();
        }
        if (!bIdle || nPass == kIdlePassesPerWake) {
            WakeResourceScheduler(pContext->Resources());
            if (pRenderer->WantsPeriodicFlush()) FlushRenderer(pContext, 0);
            if (pHook) pHook->Run(pContext);
            nPass = 0;
        }
        ++nPass;
        if (bIdle) host::SleepMs(1);
    }
}

void ExitRunLoop(CFrameworkContext* pContext, std::uint32_t nSavedMode)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    while (WakeResourceScheduler(pContext->Resources())) {
        FlushRenderer(pContext, 1);
        host::SleepMs(1);
    }
    FlushRenderer(pContext, 1);

    state.fetch_or(kContextStateRunLoopExiting);
    pContext->Frames().m_nCommitInterval = 1;
    CommitToNextRender(pContext, nullptr, nullptr);
    AcquireBitLock(state, kContextStateFramePacketLock);
    ReleaseCommittedFrameState(pContext);
    ObjectRecord* const pCommitted = pContext->CommittedObject();
    pContext->CommittedObject() = nullptr;
    ReleaseBitLock(state, kContextStateFramePacketLock);
    if (pCommitted) ReleaseObjectThroughSlot(pCommitted, pContext);

    if (IRenderer* const pRenderer = pContext->GetRenderer()) pRenderer->ReleaseFrameResources(pContext);
    if (IFrameworkHook* const pExit = pContext->GetExitHook()) pExit->Run(pContext);

    state.fetch_and(~kContextStateRunLoopExiting);
    PublishRunner(pContext, nullptr);
    state.fetch_and(~kContextStateRunLoopStarted);
    // A stop asked through bit 20 has been served now that the graph has
    // stopped; nothing else would ever clear the bit, so the loop clears it
    // rather than wait for it.
    state.fetch_and(~kContextStateStopRequested);

    FlushRenderer(pContext, 1);
    pContext->ModeWord().store(nSavedMode);
    EndRunLoopState(pContext);
}

void RunFrameworkLoop(CFrameworkContext* pContext, std::uint32_t nTaskGraphHash, std::uint32_t nRenderGraphHash,
                      const SchedulerParameters& params, bool bProfileTaskGraph, bool bProfileRenderGraph)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    const std::uint32_t nBefore = state.fetch_or(kContextStateRunLoopActive);
    constexpr std::uint32_t kRefused =
        kContextStatePackagesRegistering | kContextStateTypeRegistrationOpen | kContextStateRunLoopStarted;
    if ((nBefore & kRefused) != 0 || !pContext->GetRenderer()) {
        if ((nBefore & kContextStateRunLoopStarted) == 0) state.fetch_and(~kContextStateRunLoopActive);
        return;
    }
    while (!StepPendingSceneDatabaseBuild(pContext, nullptr)) host::SleepMs(0);

    ObjectRecord* const pTaskGraph = CreateTaskGraphObject(pContext, nullptr, nTaskGraphHash);
    if (!pTaskGraph) {
        EndRunLoopState(pContext);
        return;
    }
    ObjectRecord* const pRenderGraph = CreateRenderGraphObject(pContext, nullptr, nRenderGraphHash);
    if (!pRenderGraph) {
        ReleaseRootObject(pTaskGraph, pContext);
        EndRunLoopState(pContext);
        return;
    }
    while (!StepObjectBuild(pRenderGraph, nullptr, pContext)) host::SleepMs(0);
    if (!pRenderGraph->m_pInstance) {
        ReleaseRootObject(pRenderGraph, pContext);
        ReleaseRootObject(pTaskGraph, pContext);
        EndRunLoopState(pContext);
        return;
    }

    const std::uint32_t nSavedMode = pContext->ModeWord().load();
    if (bProfileTaskGraph) pContext->ModeWord().fetch_or(kContextModeRunLoopFlag);
    if (bProfileRenderGraph) pContext->ModeWord().fetch_or(kContextModeAssignRenderProfiles);

    state.fetch_or(kContextStateRunLoopStarted);
    TaskGraphRunner runner;
    PublishRunner(pContext, &runner);
    CommitToNextRender(pContext, nullptr, pRenderGraph);
    ReleaseRootObject(pRenderGraph, pContext); // the commitment keeps its own reference
    IFrameworkHook* const pHook = pContext->GetPeriodicHook();

    if (StartTaskGraphRunner(&runner, pContext, pTaskGraph, params)) {
        ReleaseRootObject(pTaskGraph, pContext); // the runner holds its own
        RunPasses(pContext, runner, pHook);
        StopTaskGraphRunner(&runner);
    } else {
        ReleaseRootObject(pTaskGraph, pContext);
    }
    ExitRunLoop(pContext, nSavedMode);
}

} // namespace

void RunFramework(CFrameworkContext* pContext, std::uint32_t nTaskGraphHash, std::uint32_t nRenderGraphHash,
                  std::uint32_t nWorkerCount, std::uint32_t nStackBytes, bool bProfileTaskGraph,
                  bool bProfileRenderGraph)
{
    SchedulerParameters params;
    params.m_nWorkerCount = nWorkerCount;
    params.m_nStackBytes = nStackBytes;
    params.m_nPriorityLevel = 1;
    RunFrameworkLoop(pContext, nTaskGraphHash, nRenderGraphHash, params, bProfileTaskGraph, bProfileRenderGraph);
}

std::uint32_t GetApplicationWorkerCount(std::uint32_t nProcessors)
{
    return nProcessors < 3 ? 1 : nProcessors - 1;
}

bool RequestFrameworkStop(CFrameworkContext* pContext)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    AcquireBitLock(state, kContextStateRunnerLock);
    TaskGraphRunner* const pRunner = pContext->Runner();
    if (pRunner) pRunner->m_nStateWord.fetch_or(kRunnerStopRequested);
    ReleaseBitLock(state, kContextStateRunnerLock);
    return pRunner != nullptr;
}

} // namespace pelk
