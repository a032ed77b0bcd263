#include "engine/framework/FrameHandOff.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/LockWords.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/RenderGraph.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/Tasks.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/TimingStats.h"
#include "host/Sync.h"

#include <cstdio>

namespace pelk {
namespace {

constexpr std::uint32_t kFramePacketLock = kContextStateFramePacketLock;
constexpr std::uint32_t kExchangeLock = kContextStateFrameExchangeLock;

std::uint32_t TakeBits(std::atomic<std::uint32_t>& word, std::uint32_t nMask, CTask* pTask)
{
    return pTask ? AcquireBitLockYielding(word, nMask, pTask) : AcquireBitLock(word, nMask);
}

std::uint8_t NextFrameNumber(std::uint8_t nFrame)
{
    return nFrame == 255 ? 1 : static_cast<std::uint8_t>(nFrame + 1);
}

void DisposePacket(IFramePacket*& pPacket, CTask* pTask, CFrameworkContext* pContext)
{
    if (pPacket) pPacket->Dispose(pTask, pContext);
    pPacket = nullptr;
}

bool IsRenderGraph(const ObjectRecord* pObject)
{
    return pObject && pObject->m_pTypeInfo && pObject->m_pTypeInfo->GetTypeHash() == kRenderGraphTypeHash;
}

// With bits 16 or 28 held: a queued packet goes on display; without one a
// displayed packet of an older frame is dropped. True when there is
// something new to draw.
bool MovePacketsToDisplay(CFrameworkContext* pContext, void*& pInstance, std::uint8_t& nFrame, IFramePacket*& pShown)
{
    FrameBookkeeping& frames = pContext->Frames();
    IFramePacket*& pQueued = pContext->QueuedPacket();
    IFramePacket*& pDisplayed = pContext->DisplayedPacket();
    bool bNew = false;
    if (pQueued) {
        IFramePacket* pPacket = pQueued;
        pQueued->StartDisplay(pInstance, nFrame, pPacket);
        DisposePacket(pDisplayed, nullptr, pContext);
        pDisplayed = pQueued;
        bNew = true;
    } else if (!pDisplayed) {
        bNew = true;
    } else if (pDisplayed->GetFrameNumber() != frames.m_nLastCommitted) {
        DisposePacket(pDisplayed, nullptr, pContext);
        bNew = true;
    }
    pQueued = nullptr;
    pShown = pDisplayed;
    return bNew;
}

// Whether the published runner has any of the state bits, read under the
// runner lock.
bool RunnerHas(CFrameworkContext* pContext, std::uint32_t nBits)
{
    AcquireBitLock(pContext->StateWord(), kContextStateRunnerLock);
    const TaskGraphRunner* const pRunner = pContext->Runner();
    const bool bHas = pRunner && (pRunner->m_nStateWord.load() & nBits) != 0;
    ReleaseBitLock(pContext->StateWord(), kContextStateRunnerLock);
    return bHas;
}

bool IsRunnerRunning(CFrameworkContext* pContext)
{
    return RunnerHas(pContext, kRunnerRunning);
}

bool IsRunnerParked(CFrameworkContext* pContext)
{
    return RunnerHas(pContext, kRunnerAllParked);
}

// The profiler entry k when the context has it.
TimingStats* ProfilerEntry(CFrameworkContext* pContext, std::uint32_t nIndex)
{
    TimingStats* const pEntries = pContext->GetProfilerRecords();
    return pEntries && nIndex < pContext->GetProfilerRecordCount() ? &pEntries[nIndex] : nullptr;
}

std::uint64_t Now()
{
    return static_cast<std::uint64_t>(vexa::GetTimeCounter());
}

} // namespace

ObjectRecord* GetCommittedRenderObject(CFrameworkContext* pContext, CTask* pTask)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    TakeBits(state, kFramePacketLock, pTask);
    ObjectRecord* const pObject = pContext->CommittedObject();
    if (pObject) AddObjectReference(pObject);
    ReleaseBitLock(state, kFramePacketLock);
    return pObject;
}

void CommitToNextRender(CFrameworkContext* pContext, CTask* pTask, ObjectRecord* pObject)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    IRenderer* const pRenderer = pContext->GetRenderer();
    // Only this thread changes the committed object, so it may be read here.
    const bool bNewObject = pObject && pObject != pContext->CommittedObject();
    if (bNewObject) {
        AddObjectReference(pObject);
        while (!StepObjectBuild(pObject, pTask, pContext)) RunPendingTaskOrYield(pTask);
        if (IsRenderGraph(pObject) && pObject->m_pInstance) {
            auto* const pGraph = static_cast<RenderGraphInstance*>(pObject->m_pInstance);
            if (pContext->ModeWord().load() & kContextModeAssignRenderProfiles)
                AssignRenderNodeProfileEntries(pGraph, pContext);
            OrderRenderGraphNodes(pGraph, pTask);
        }
        if (pRenderer) pRenderer->OnObjectCommitted();
    }

    TakeBits(state, kFramePacketLock, pTask);
    FrameBookkeeping& frames = pContext->Frames();
    const std::uint8_t nFrame = frames.m_nFrame;
    ObjectRecord* pReplaced = nullptr;
    if (bNewObject) {
        pReplaced = pContext->CommittedObject();
        pContext->CommittedObject() = pObject;
    }
    const bool bFinishFirst = (pContext->RenderRequestWord().fetch_and(~2u) & 2u) != 0;

    const std::uint8_t nCounter = static_cast<std::uint8_t>(frames.m_nCommitCounter + 1);
    const bool bCommit = nCounter >= frames.m_nCommitInterval;
    frames.m_nCommitCounter = bCommit ? 0 : nCounter;
    frames.m_nFrame = NextFrameNumber(nFrame);

    IFramePacket*& pBuilding = pContext->PacketUnderConstruction();
    if (!bCommit) {
        DisposePacket(pBuilding, pTask, pContext);
    } else {
        frames.m_nLastCommitted = nFrame;
        IFramePacket*& pQueued = pContext->QueuedPacket();
        if (pQueued && pQueued->MustCommitWait(nFrame, pObject != nullptr)) {
            while (pQueued && (state.load() & kContextStateResyncRequested) == 0) {
                ReleaseBitLock(state, kFramePacketLock);
                RunPendingTaskOrYield(pTask);
                TakeBits(state, kFramePacketLock, pTask);
            }
        }
        if (bFinishFirst && pBuilding) pBuilding->Finish();
        DisposePacket(pQueued, pTask, pContext);
        pQueued = pBuilding;
    }
    pBuilding = nullptr;

    if (pContext->RenderRequestWord().load() & 1u) {
        if (pRenderer) pRenderer->ServeRenderRequest();
        pContext->RenderRequestWord().fetch_and(~1u);
    }
    if (state.load() & kContextStateResyncRequested) {
        void* pInstance = nullptr;
        std::uint8_t nShown = 0;
        IFramePacket* pShown = nullptr;
        TakeQueuedFramePacket(pContext, &pInstance, &nShown, &pShown, 0);
        DisposePacket(pContext->DisplayedPacket(), nullptr, pContext);
        if (state.load() & kContextStateParkAtCommit) RequestTaskGraphPark(pContext);
        state.fetch_and(~(kContextStateResyncRequested | kContextStateParkAtCommit));
    }
    ReleaseBitLock(state, kFramePacketLock);
    if (pReplaced) ReleaseObjectThroughSlot(pReplaced, pContext);
}

IFramePacket* BeginFramePacket(CFrameworkContext* pContext, CTask* pTask, ObjectRecord* pObject)
{
    IFramePacket*& pBuilding = pContext->PacketUnderConstruction();
    DisposePacket(pBuilding, pTask, pContext);
    auto* const pSource = pObject ? dynamic_cast<IFramePacketSource*>(pObject->m_pTypeInfo) : nullptr;
    if (pSource && pObject->m_pInstance)
        pBuilding = pSource->CreateFramePacket(pObject->m_pInstance, pTask, pContext, pContext->Frames().m_nFrame);
    return pBuilding;
}

namespace {

bool TakeQueued(CFrameworkContext* pContext, void** ppInstance, std::uint8_t* pFrame, IFramePacket** ppPacket,
                std::uint32_t nExtraLockBits, bool* pbRenderGraph)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    AcquireBitLock(state, kExchangeLock | nExtraLockBits);
    void* pInstance = nullptr;
    std::uint8_t nFrame = 0;
    IFramePacket* pShown = nullptr;
    bool bNew = false;
    if (pbRenderGraph) *pbRenderGraph = IsRenderGraph(pContext->CommittedObject());
    if (ObjectRecord* const pCommitted = pContext->CommittedObject()) {
        pInstance = pCommitted->m_pInstance;
        nFrame = pContext->Frames().m_nLastCommitted;
        pContext->Frames().m_nDisplayed = nFrame;
        bNew = MovePacketsToDisplay(pContext, pInstance, nFrame, pShown);
    }
    ReleaseBitLock(state, kExchangeLock | nExtraLockBits);
    if (ppInstance) *ppInstance = pInstance;
    if (pFrame) *pFrame = nFrame;
    if (ppPacket) *ppPacket = pShown;
    return bNew;
}

} // namespace

bool TakeQueuedFramePacket(CFrameworkContext* pContext, void** ppInstance, std::uint8_t* pFrame,
                           IFramePacket** ppPacket, std::uint32_t nExtraLockBits)
{
    return TakeQueued(pContext, ppInstance, pFrame, ppPacket, nExtraLockBits, nullptr);
}

ObjectRecord* AcquireCommittedObject(CFrameworkContext* pContext)
{
    AcquireBitLock(pContext->StateWord(), kFramePacketLock);
    ObjectRecord* const pObject = pContext->CommittedObject();
    if (pObject) AddObjectReference(pObject);
    ReleaseBitLock(pContext->StateWord(), kFramePacketLock);
    return pObject;
}

void ReleaseCommittedFrameState(CFrameworkContext* pContext)
{
    DisposePacket(pContext->DisplayedPacket(), nullptr, pContext);
}

bool RenderCommittedFrame(CFrameworkContext* pContext, RenderGraphInstance* pGraph, std::uint32_t nPresentArgument)
{
    IRenderer* const pRenderer = pContext->GetRenderer();
    if (!pRenderer) return false;
    void* pInstance = nullptr;
    std::uint8_t nFrame = 0;
    IFramePacket* pShown = nullptr;
    // Whether the committed object is a render graph is read with the
    // packets, under the same lock.
    bool bRenderGraph = false;
    const bool bNew = TakeQueued(pContext, &pInstance, &nFrame, &pShown, kFramePacketLock, &bRenderGraph);
    if (!bNew && pRenderer->IsFrameUnchanged()) return false;
    auto* const pCommitted = bRenderGraph ? static_cast<RenderGraphInstance*>(pInstance) : nullptr;
    const std::uint8_t nBegin = pRenderer->GetFrameBeginRequest();
    if (nBegin != 0 && pCommitted) BeginRenderGraphFrame(pCommitted, pContext);
    pRenderer->FlushRenderer(nBegin);
    RenderGraphInstance* const pDrawn = pGraph ? pGraph : pCommitted;
    return RunRenderPass(pRenderer, pContext, pDrawn ? pDrawn->m_pRoot : nullptr, nFrame, pShown,
                         nPresentArgument);
}

void ResynchroniseRenderFrames(CFrameworkContext* pContext)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    state.fetch_or(kContextStateResyncRequested | kContextStateParkAtCommit);
    // A runner that stops never parks: stop waiting then.
    while (!IsTaskGraphParked(pContext) && IsRunnerRunning(pContext)) host::SleepMs(1);
    if (ObjectSlot* const pSlot = AcquireObjectByNameHash(pContext, nullptr, kFrameResyncObjectHash)) {
        ObjectRecord* const pObject = GetSlotObject(pSlot);
        auto* const pTarget = pObject ? dynamic_cast<IFrameResyncTarget*>(pObject->m_pTypeInfo) : nullptr;
        if (pTarget && pObject->m_pInstance) pTarget->OnFramesResynchronised(pObject->m_pInstance, pContext);
        ReleaseAcquiredObject(pSlot, nullptr, pContext);
    }
    ResumeTaskGraph(pContext);
    IRenderer* const pRenderer = pContext->GetRenderer();
    if (!pRenderer || !pRenderer->WantsMainThreadRender()) return;
    for (;;) {
        AcquireBitLock(state, kFramePacketLock | kExchangeLock);
        bool bShown = false;
        const bool bCommitted = pContext->CommittedObject() != nullptr;
        if (bCommitted) {
            pContext->Frames().m_nDisplayed = pContext->Frames().m_nLastCommitted;
            void* pInstance = pContext->CommittedObject()->m_pInstance;
            std::uint8_t nFrame = pContext->Frames().m_nLastCommitted;
            IFramePacket* pShown = nullptr;
            MovePacketsToDisplay(pContext, pInstance, nFrame, pShown);
            bShown = pShown != nullptr;
        }
        ReleaseBitLock(state, kFramePacketLock | kExchangeLock);
        // Without a committed object or a running graph no packet comes.
        if (bShown || !bCommitted || !IsRunnerRunning(pContext)) return;
        host::SleepMs(1);
    }
}

void FlushRenderer(CFrameworkContext* pContext, std::uint8_t nFlag)
{
    IRenderer* const pRenderer = pContext->GetRenderer();
    if (!pRenderer || !pRenderer->TryLockRendering(nFlag)) return;
    pRenderer->FlushRenderer(nFlag);
    pRenderer->UnlockRendering();
}

void RequestTaskGraphPark(CFrameworkContext* pContext)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    AcquireBitLock(state, kContextStateParkLock);
    state.fetch_or(kContextStateParkRequested);
    ReleaseBitLock(state, kContextStateParkLock);
}

bool IsTaskGraphParked(CFrameworkContext* pContext)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    AcquireBitLock(state, kContextStateParkLock);
    const bool bParked = (state.load() & kContextStateParkRequested) != 0 && IsRunnerParked(pContext);
    ReleaseBitLock(state, kContextStateParkLock);
    return bParked;
}

void ResumeTaskGraph(CFrameworkContext* pContext)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    AcquireBitLock(state, kContextStateParkLock);
    state.fetch_and(~kContextStateParkRequested);
    ReleaseBitLock(state, kContextStateParkLock);
    while (IsRunnerParked(pContext)) host::YieldThread();
}

bool EndRunLoopState(CFrameworkContext* pContext)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    if (state.load() & kContextStateRunLoopStarted) return false;
    state.fetch_and(~kContextStateRunLoopActive);
    return true;
}

bool RunRenderNode(RenderGraphNode* pNode, CFrameworkContext* pContext, std::uint8_t nFrame, IFramePacket* pFrame)
{
    if (!pNode->m_pInstance) return false;
    IRenderer* const pRenderer = pContext->GetRenderer();
    bool bMarker = false;
    if ((pNode->m_nFlags & kRenderNodeMarkerFlag) && pRenderer &&
        !pRenderer->IsMarkerSuppressed(pContext, nFrame, pFrame)) {
        char szTypeName[11];
        const char* pszName = nullptr;
        if (pNode->m_pNameRecord) {
            pszName = GetRenderNodeName(pNode);
        } else {
            std::snprintf(szTypeName, sizeof szTypeName, "0x%08x", pNode->m_nTypeHash);
            pszName = szTypeName;
        }
        pRenderer->BeginGpuEvent(pszName);
        bMarker = true;
    }
    const std::uint64_t nStart = pNode->m_pProfileEntry ? Now() : 0;
    const bool bRendered = pNode->m_pInstance->Execute(pContext, nFrame, pFrame);
    if (pNode->m_pProfileEntry) pNode->m_pProfileEntry->AddSample(nStart, Now());
    if (bMarker) pRenderer->EndGpuEvent();
    return bRendered;
}

bool RunRenderPass(IRenderer* pRenderer, CFrameworkContext* pContext, RenderGraphNode* pNodes, std::uint8_t nFrame,
                   IFramePacket* pFrame, std::uint32_t nPresentArgument)
{
    if (!pNodes || !pRenderer->BeginRenderPass(pContext, nFrame, pFrame)) return false;
    TimingStats* const pGpu = pContext->GetProfilerRecords();
    TimingStats* const pRender = ProfilerEntry(pContext, 1);
    TimingStats* const pAll = ProfilerEntry(pContext, 2);
    TimingStats* const pCounter = ProfilerEntry(pContext, 4);
    if (pGpu) {
        pGpu->SetClockValue(pRenderer->GetGpuTimestampFrequency());
        pRenderer->IssueGpuTimestamp(0);
    }
    const std::uint64_t nStart = (pRender || pAll) ? Now() : 0;
    const std::uint64_t nCounterStart = pCounter ? pRenderer->ReadDeviceCounter() : 0;

    std::uint32_t nRendered = 0;
    for (RenderGraphNode* pNode = pNodes; pNode; pNode = pNode->m_pNextInOrder) {
        if (RunRenderNode(pNode, pContext, nFrame, pFrame) && ++nRendered % 4 == 0) pRenderer->RenderNodeBatchDone();
        pRenderer->OnDisplayListMarker(GetRenderNodeName(pNode));
    }

    if (pRender) pRender->AddSample(nStart, Now());
    if (pGpu) {
        pRenderer->IssueGpuTimestamp(1);
        pGpu->AddSample(pRenderer->ReadGpuTimestamp(0), pRenderer->ReadGpuTimestamp(1));
    }
    if (pCounter) pCounter->AddSample(nCounterStart, pRenderer->ReadDeviceCounter());
    pRenderer->FinishRenderPass(pContext, nFrame, nRendered, pFrame);
    pRenderer->Present(pContext, nFrame, pFrame, nPresentArgument);
    if (pAll) pAll->AddSample(nStart, Now());
    return true;
}

} // namespace pelk
