#include "game/ai/bt/BehaviorTreeEngineNodes.h"

#include "game/ai/bt/BehaviorTreeInstance.h"

#include <climits>
#include <new>
#include <utility>

namespace vexa {

namespace {

std::int32_t Word(const std::int32_t* pWords, std::int32_t nCount, std::int32_t nIndex, std::int32_t nDefault)
{
    return pWords && nIndex < nCount ? pWords[nIndex] : nDefault;
}

template <class TData> S_BT_RUNTIME_DATA* CreateRuntimeData(IMemoryAllocator*)
{
    return new TData;
}

template <class TData> TData* TakeData(BehaviorTreeInstance* pInstance, const CBehaviorTreeNode* pNode)
{
    return pInstance ? static_cast<TData*>(pInstance->TakeRuntimeData(pNode)) : nullptr;
}

// A random draw below a positive bound.
std::int32_t DrawBelow(std::int32_t nBound)
{
    return static_cast<std::int32_t>(GetBehaviorTreeAllocator().Random() % static_cast<std::uint32_t>(nBound));
}

bool IsFinished(BehaviorTreeStatus nStatus)
{
    return nStatus == kBehaviorTreeSuccess || nStatus == kBehaviorTreeFailure;
}

} // namespace

// ---- Selector ----

BehaviorTreeRuntimeDataCreator CBehaviorTreeSelectorNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTCompositeNodeRuntimeData>;
}

void CBehaviorTreeSelectorNode::OnEnter(BehaviorTreeInstance* pInstance, void* pContext)
{
    auto* const pData = TakeData<SBTCompositeNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->Reset();
    pData->m_nNext = FindExecutableChild(0, pContext);
}

void CBehaviorTreeSelectorNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTCompositeNodeRuntimeData>(pInstance, this)) pData->Reset();
}

BehaviorTreeStatus CBehaviorTreeSelectorNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    CBehaviorTreeNode* pChild = nullptr;
    BehaviorTreeStatus nStatus = kBehaviorTreeFailure;
    auto* const pData = static_cast<SBTCompositeNodeRuntimeData*>(RunActiveChild(pInstance, pContext, pChild, nStatus));
    if (!pData) return kBehaviorTreeFailure;
    if (nStatus == kBehaviorTreeSuccess) {
        pChild->OnExit(pInstance, pContext);
        return kBehaviorTreeSuccess;
    }
    if (nStatus == kBehaviorTreeFailure) {
        pChild->OnExit(pInstance, pContext);
        // The fallback child is entered on the following tick.
        const std::int32_t nNext = FindExecutableChild(pData->m_nCurrent + 1, pContext);
        pData->m_nNext = nNext >= 0 ? nNext : GetChildCount();
        pData->m_nCurrent = -1;
        if (nNext < 0) return kBehaviorTreeFailure;
    }
    pInstance->PushResumeData(pData);
    return kBehaviorTreeRunning;
}

// ---- Priority and Probability ----

BehaviorTreeRuntimeDataCreator CBehaviorTreePriorityNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTCompositeNodeRuntimeData>;
}

void CBehaviorTreePriorityNode::OnEnter(BehaviorTreeInstance* pInstance, void* pContext)
{
    auto* const pData = TakeData<SBTCompositeNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->Reset();
    // Ties go to the earlier child; a priority below 0 is never chosen.
    std::int32_t nBest = -1;
    for (std::int32_t i = 0; i < GetChildCount(); ++i) {
        const CBehaviorTreeNode* const pChild = GetChild(i);
        if (!pChild->CanExecute(pContext)) continue;
        const std::int32_t nPriority = pChild->GetPriority(pContext);
        if (nPriority <= nBest) continue;
        nBest = nPriority;
        pData->m_nNext = i;
    }
}

void CBehaviorTreePriorityNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTCompositeNodeRuntimeData>(pInstance, this)) pData->Reset();
}

BehaviorTreeStatus CBehaviorTreePriorityNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    CBehaviorTreeNode* pChild = nullptr;
    BehaviorTreeStatus nStatus = kBehaviorTreeFailure;
    auto* const pData = static_cast<SBTCompositeNodeRuntimeData*>(RunActiveChild(pInstance, pContext, pChild, nStatus));
    if (!pData) return kBehaviorTreeFailure;
    if (IsFinished(nStatus)) {
        pChild->OnExit(pInstance, pContext);
        return nStatus;
    }
    pInstance->PushResumeData(pData);
    return kBehaviorTreeRunning;
}

void CBehaviorTreeProbabilityNode::OnEnter(BehaviorTreeInstance* pInstance, void* pContext)
{
    if (GetChildCount() == 0) return;
    auto* const pData = TakeData<SBTCompositeNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->Reset();
    std::int32_t nSum = 0;
    for (std::int32_t i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->CanExecute(pContext)) nSum += GetChild(i)->GetPriority(pContext);
    // Weights that sum to nothing select child 0, executable or not.
    if (nSum <= 0) {
        pData->m_nNext = 0;
        return;
    }
    const std::int32_t nDraw = DrawBelow(nSum);
    std::int32_t nTotal = 0;
    for (std::int32_t i = 0; i < GetChildCount(); ++i) {
        const CBehaviorTreeNode* const pChild = GetChild(i);
        if (!pChild->CanExecute(pContext)) continue;
        const std::int32_t nWeight = pChild->GetPriority(pContext);
        if (nWeight <= 0) continue;
        nTotal += nWeight;
        if (nTotal >= nDraw) {
            pData->m_nNext = i;
            return;
        }
    }
}

// ---- Sequential ----

CBehaviorTreeSequentialNode::CBehaviorTreeSequentialNode(const std::int32_t* pWords, std::int32_t nCount)
    : m_nOrderMode(Word(pWords, nCount, 0, 0)), m_nResultPolicy(Word(pWords, nCount, 1, 1)),
      m_nChain(Word(pWords, nCount, 2, 0))
{
}

BehaviorTreeRuntimeDataCreator CBehaviorTreeSequentialNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTSequentialNodeRuntimeData>;
}

void CBehaviorTreeSequentialNode::OnEnter(BehaviorTreeInstance* pInstance, void* pContext)
{
    auto* const pData = TakeData<SBTSequentialNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->m_nCurrent = -1;
    pData->m_nNext = -1;
    const std::int32_t nCount = GetChildCount();
    pData->m_nOrderCount = nCount;
    if (nCount > 0) {
        if (!pData->m_order.Resize(nCount, -1)) {
            // Without room for the order the node stays idle and fails.
            pData->m_order.Clear();
        } else {
            CBtIntArray& order = pData->m_order;
            for (std::int32_t i = 0; i < nCount; ++i) order[i] = i;
            if (m_nOrderMode == 1) {
                // Stable: adjacent entries swap only when the earlier child's
                // priority is smaller.
                for (std::int32_t nFront = 0; nFront + 1 < nCount; ++nFront) {
                    for (std::int32_t j = nCount - 1; j > nFront; --j) {
                        if (GetChild(order[j - 1])->GetPriority(pContext) < GetChild(order[j])->GetPriority(pContext))
                            std::swap(order[j - 1], order[j]);
                    }
                }
            } else if (m_nOrderMode == 2) {
                for (std::int32_t i = 0; i < nCount; ++i) std::swap(order[i], order[DrawBelow(nCount)]);
            }
            for (std::int32_t i = 0; i < nCount; ++i) {
                if (!GetChild(order[i])->CanExecute(pContext)) continue;
                pData->m_nNext = i;
                break;
            }
        }
    }
    pInstance->SetCachedRuntimeData(pData);
    pInstance->BeginTraceEntry(pData);
}

void CBehaviorTreeSequentialNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTSequentialNodeRuntimeData>(pInstance, this)) {
        pData->m_nCurrent = -1;
        pData->m_nNext = -1;
        pData->m_order.Clear();
    }
    if (pInstance) pInstance->EndTraceEntry();
}

BehaviorTreeStatus CBehaviorTreeSequentialNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    if (GetChildCount() == 0) return kBehaviorTreeFailure;
    auto* const pData = TakeData<SBTSequentialNodeRuntimeData>(pInstance, this);
    if (!pData || pData->IsIdle()) return kBehaviorTreeFailure;
    const CBtIntArray& order = pData->m_order;
    const auto findNext = [&](std::int32_t nAfter) {
        for (std::int32_t i = nAfter + 1; i < order.GetLength(); ++i)
            if (GetChild(order[i])->CanExecute(pContext)) return i;
        return -1;
    };

    // The loop condition is local to the call: nodes are shared between
    // instances, so it cannot live in the node.
    BehaviorTreeStatus nResult = kBehaviorTreeFailure;
    bool bGoOn = true;
    while (bGoOn) {
        bGoOn = false;
        CBehaviorTreeNode* pChild = nullptr;
        const std::int32_t nPosition = pData->m_nNext != -1 ? pData->m_nNext : pData->m_nCurrent;
        if (nPosition < 0 || nPosition >= order.GetLength()) return kBehaviorTreeFailure;
        if (pData->m_nNext != -1) {
            pData->m_nCurrent = nPosition;
            pData->m_nNext = -1;
            pChild = GetChild(order[nPosition]);
            pChild->OnEnter(pInstance, pContext);
        } else {
            pChild = GetChild(order[nPosition]);
        }
        const BehaviorTreeStatus nStatus = pChild->Execute(pInstance, pContext);
        pInstance->TraceChild(pData, pChild, pContext);
        if (nStatus != kBehaviorTreeRunning) {
            pChild->OnExit(pInstance, pContext);
            pInstance->ClearTraceEntryText(pData);
        }

        // Whether the policy ends here with the child's status.
        bool bStop = false;
        switch (m_nResultPolicy) {
        case 0: bStop = nStatus == kBehaviorTreeSuccess || nStatus == kBehaviorTreeRunning; break;
        case 1: bStop = nStatus == kBehaviorTreeFailure || nStatus == kBehaviorTreeRunning; break;
        case 2: bStop = nStatus == kBehaviorTreeRunning; break;
        default: return kBehaviorTreeNone;
        }
        if (bStop) {
            nResult = nStatus;
            break;
        }
        const std::int32_t nNext = findNext(pData->m_nCurrent);
        if (nNext < 0) {
            nResult = m_nResultPolicy == 0 ? kBehaviorTreeFailure : kBehaviorTreeSuccess;
            break;
        }
        pData->m_nNext = nNext;
        pData->m_nCurrent = -1;
        nResult = kBehaviorTreeRunning;
        bGoOn = m_nChain != 0;
    }
    if (nResult == kBehaviorTreeRunning) pInstance->PushResumeData(pData);
    return nResult;
}

// ---- Parallel ----

CBehaviorTreeParallelNode::CBehaviorTreeParallelNode(const std::int32_t* pWords, std::int32_t nCount)
    : m_nPolicy(Word(pWords, nCount, 0, 0))
{
}

BehaviorTreeRuntimeDataCreator CBehaviorTreeParallelNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTParallelNodeRuntimeData>;
}

void CBehaviorTreeParallelNode::OnEnter(BehaviorTreeInstance* pInstance, void* pContext)
{
    auto* const pData = TakeData<SBTParallelNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->m_nCurrent = -1;
    pData->m_nNext = -1;
    pData->m_nFirstTick = 1;
    const std::int32_t nCount = GetChildCount();
    if (pData->m_status.Resize(nCount, 0) && pData->m_initialStatus.Resize(nCount, 0)) {
        pData->m_nChildCount = nCount;
        for (std::int32_t i = 0; i < nCount; ++i) {
            const BehaviorTreeStatus nInitial =
                GetChild(i)->CanExecute(pContext) ? kBehaviorTreeNone : kBehaviorTreeStatusNotExecutable;
            pData->m_status[i] = nInitial;
            pData->m_initialStatus[i] = nInitial;
        }
    } else {
        pData->m_status.Clear();
        pData->m_initialStatus.Clear();
        pData->m_nChildCount = 0;
    }
    pInstance->SetCachedRuntimeData(pData);
    pInstance->BeginTraceEntry(pData);
}

void CBehaviorTreeParallelNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTParallelNodeRuntimeData>(pInstance, this)) {
        pData->m_nCurrent = -1;
        pData->m_nNext = -1;
        pData->m_nFirstTick = 1;
        pData->m_status.Clear();
        pData->m_initialStatus.Clear();
    }
    if (pInstance) pInstance->EndTraceEntry();
}

BehaviorTreeStatus CBehaviorTreeParallelNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    if (GetChildCount() == 0) return kBehaviorTreeFailure;
    auto* const pData = TakeData<SBTParallelNodeRuntimeData>(pInstance, this);
    if (!pData) return kBehaviorTreeFailure;
    // Entered without room for the statuses: nothing can be run.
    if (pData->m_status.GetLength() != GetChildCount()) return kBehaviorTreeFailure;
    for (std::int32_t i = 0; i < GetChildCount(); ++i) {
        CBehaviorTreeNode* const pChild = GetChild(i);
        // A child that could not execute at entry and can now is run
        // without OnEnter: only the first tick enters children.
        if (!pChild->CanExecute(pContext) || IsFinished(pData->m_status[i])) continue;
        if (pData->m_nFirstTick) pChild->OnEnter(pInstance, pContext);
        const BehaviorTreeStatus nStatus = pChild->Execute(pInstance, pContext);
        pInstance->TraceChild(pData, pChild, pContext);
        pData->m_status[i] = nStatus;
        if (nStatus != kBehaviorTreeRunning) pChild->OnExit(pInstance, pContext);
        pInstance->ClearTraceEntryText(pData);
    }
    pData->m_nFirstTick = 0;
    std::int32_t nSucceeded = 0;
    std::int32_t nFailed = 0;
    std::int32_t nUnfinished = 0;
    for (std::int32_t i = 0; i < GetChildCount(); ++i) {
        if (pData->m_status[i] == kBehaviorTreeSuccess) {
            ++nSucceeded;
        } else if (pData->m_status[i] == kBehaviorTreeFailure) {
            ++nFailed;
        } else {
            ++nUnfinished;
        }
    }
    const std::int32_t nCount = GetChildCount();
    switch (m_nPolicy) {
    case 0:
        if (nSucceeded > 0) return kBehaviorTreeSuccess;
        if (nUnfinished == 0) return kBehaviorTreeFailure;
        break;
    case 1:
        if (nFailed > 0) return kBehaviorTreeFailure;
        if (nUnfinished == 0) return kBehaviorTreeSuccess;
        break;
    case 2:
        if (nUnfinished == 0) return nSucceeded == nCount ? kBehaviorTreeSuccess : kBehaviorTreeFailure;
        break;
    case 3:
        if (nUnfinished == 0) return nFailed == nCount ? kBehaviorTreeFailure : kBehaviorTreeSuccess;
        break;
    default:
        break;
    }
    pInstance->PushResumeData(pData);
    return kBehaviorTreeRunning;
}

// ---- OneSelector ----

CBehaviorTreeOneSelectorNode::CBehaviorTreeOneSelectorNode(const std::int32_t* pWords, std::int32_t nCount)
    : m_nMode(Word(pWords, nCount, 0, 0))
{
}

BehaviorTreeRuntimeDataCreator CBehaviorTreeOneSelectorNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTCompositeNodeRuntimeData>;
}

bool CBehaviorTreeOneSelectorNode::IsCandidate(const CBehaviorTreeNode* pChild, BehaviorTreeInstance* pInstance,
                                               void* pContext) const
{
    if (!pChild->CanExecute(pContext)) return false;
    if (!pChild->IsDecorator()) return true;
    const auto* const pDecorator = static_cast<const CBehaviorTreeDecoratorNode*>(pChild);
    return !pDecorator->HasConditions() || pDecorator->EvaluateConditions(pInstance, pContext);
}

std::int32_t CBehaviorTreeOneSelectorNode::DrawUniform(BehaviorTreeInstance* pInstance, void* pContext) const
{
    // One draw, then the first candidate from the drawn index on, cyclically.
    // Redrawing until a candidate comes up never ends with a source that
    // keeps answering a non-candidate (the game's answers 1 on every call).
    const std::int32_t nCount = GetChildCount();
    const std::int32_t nDraw = DrawBelow(nCount);
    for (std::int32_t k = 0; k < nCount; ++k) {
        const std::int32_t i = (nDraw + k) % nCount;
        if (IsCandidate(GetChild(i), pInstance, pContext)) return i;
    }
    return -1;
}

void CBehaviorTreeOneSelectorNode::OnEnter(BehaviorTreeInstance* pInstance, void* pContext)
{
    auto* const pData = TakeData<SBTCompositeNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->Reset();
    const std::int32_t nCount = GetChildCount();
    std::int32_t nSelected = -1;
    if (nCount > 0) {
        switch (m_nMode) {
        case 0: {
            std::int32_t nBest = -1;
            for (std::int32_t i = 0; i < nCount; ++i) {
                if (!IsCandidate(GetChild(i), pInstance, pContext)) continue;
                const std::int32_t nPriority = GetChild(i)->GetPriority(pContext);
                if (nPriority <= nBest) continue;
                nBest = nPriority;
                nSelected = i;
            }
            break;
        }
        case 1: {
            std::int32_t nBest = INT32_MAX;
            for (std::int32_t i = 0; i < nCount; ++i) {
                if (!IsCandidate(GetChild(i), pInstance, pContext)) continue;
                const std::int32_t nPriority = GetChild(i)->GetPriority(pContext);
                if (nPriority >= nBest) continue;
                nBest = nPriority;
                nSelected = i;
            }
            break;
        }
        case 2:
            nSelected = DrawUniform(pInstance, pContext);
            break;
        case 3: {
            std::int32_t nSum = 0;
            for (std::int32_t i = 0; i < nCount; ++i)
                if (IsCandidate(GetChild(i), pInstance, pContext)) nSum += GetChild(i)->GetPriority(pContext);
            if (nSum <= 0) {
                nSelected = DrawUniform(pInstance, pContext);
                break;
            }
            const std::int32_t nDraw = DrawBelow(nSum);
            std::int32_t nTotal = 0;
            for (std::int32_t i = 0; i < nCount && nSelected < 0; ++i) {
                if (!IsCandidate(GetChild(i), pInstance, pContext)) continue;
                const std::int32_t nWeight = GetChild(i)->GetPriority(pContext);
                if (nWeight <= 0) continue;
                nTotal += nWeight;
                if (nTotal >= nDraw) nSelected = i;
            }
            break;
        }
        default:
            break;
        }
    }
    pData->m_nNext = nSelected;
    pData->m_nCurrent = -1;
    pInstance->SetCachedRuntimeData(pData);
    pInstance->BeginTraceEntry(pData);
}

void CBehaviorTreeOneSelectorNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTCompositeNodeRuntimeData>(pInstance, this)) pData->Reset();
    if (pInstance) pInstance->EndTraceEntry();
}

BehaviorTreeStatus CBehaviorTreeOneSelectorNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    CBehaviorTreeNode* pChild = nullptr;
    BehaviorTreeStatus nStatus = kBehaviorTreeFailure;
    auto* const pData = static_cast<SBTCompositeNodeRuntimeData*>(RunActiveChild(pInstance, pContext, pChild, nStatus));
    if (!pData) return kBehaviorTreeFailure;
    pInstance->TraceChild(pData, pChild, pContext);
    if (IsFinished(nStatus)) {
        pChild->OnExit(pInstance, pContext);
        pInstance->ClearTraceEntryText(pData);
        return nStatus;
    }
    pInstance->PushResumeData(pData);
    return kBehaviorTreeRunning;
}

// ---- StaticLink ----

CBehaviorTreeStaticLinkNode::CBehaviorTreeStaticLinkNode(const std::int32_t* pWords, std::int32_t nCount)
    : m_nLinkId(static_cast<std::uint32_t>(Word(pWords, nCount, 0, 0)))
{
}

BehaviorTreeRuntimeDataCreator CBehaviorTreeStaticLinkNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTLinkNodeRuntimeData>;
}

void CBehaviorTreeStaticLinkNode::OnEnter(BehaviorTreeInstance* pInstance, void*)
{
    auto* const pData = TakeData<SBTLinkNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->m_nCurrent = -1;
    pData->m_nNext = 0;
    pData->m_nLinkId = m_nLinkId;
    pInstance->SetCachedRuntimeData(pData);
    pInstance->BeginTraceEntry(pData);
}

void CBehaviorTreeStaticLinkNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTLinkNodeRuntimeData>(pInstance, this)) pData->Reset();
    if (pInstance) pInstance->EndTraceEntry();
}

BehaviorTreeStatus CBehaviorTreeStaticLinkNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    CBehaviorTreeNode* pChild = nullptr;
    BehaviorTreeStatus nStatus = kBehaviorTreeFailure;
    auto* const pData = static_cast<SBTLinkNodeRuntimeData*>(RunActiveChild(pInstance, pContext, pChild, nStatus));
    if (!pData) return kBehaviorTreeFailure;
    pInstance->TraceChild(pData, pChild, pContext);
    if (nStatus == kBehaviorTreeRunning) {
        pInstance->PushResumeData(pData);
        return kBehaviorTreeRunning;
    }
    pChild->OnExit(pInstance, pContext);
    pData->m_nCurrent = -1;
    pData->m_nNext = -1;
    pInstance->ClearTraceEntryText(pData);
    return nStatus;
}

// ---- DynamicLink and Joint ----

BehaviorTreeRuntimeDataCreator CBehaviorTreePassNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTCompositeNodeRuntimeData>;
}

void CBehaviorTreePassNode::OnEnter(BehaviorTreeInstance* pInstance, void*)
{
    auto* const pData = TakeData<SBTCompositeNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->m_nCurrent = -1;
    pData->m_nNext = 0;
}

void CBehaviorTreePassNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTCompositeNodeRuntimeData>(pInstance, this)) pData->Reset();
}

BehaviorTreeStatus CBehaviorTreePassNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    CBehaviorTreeNode* pChild = nullptr;
    BehaviorTreeStatus nStatus = kBehaviorTreeFailure;
    auto* const pData = static_cast<SBTCompositeNodeRuntimeData*>(RunActiveChild(pInstance, pContext, pChild, nStatus));
    if (!pData) return kBehaviorTreeFailure;
    if (nStatus == kBehaviorTreeRunning) {
        pInstance->PushResumeData(pData);
        return kBehaviorTreeRunning;
    }
    pChild->OnExit(pInstance, pContext);
    pData->Reset();
    return nStatus;
}

// ---- LoopDecorator ----

CBehaviorTreeLoopDecoratorNode::CBehaviorTreeLoopDecoratorNode(const std::int32_t* pWords, std::int32_t nCount)
    : m_nLoopCount(Word(pWords, nCount, 0, 1)), m_nLoopMode(Word(pWords, nCount, 1, 0))
{
}

BehaviorTreeRuntimeDataCreator CBehaviorTreeLoopDecoratorNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTCounterNodeRuntimeData>;
}

void CBehaviorTreeLoopDecoratorNode::OnEnter(BehaviorTreeInstance* pInstance, void*)
{
    auto* const pData = TakeData<SBTCounterNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->m_nCurrent = -1;
    pData->m_nNext = 0;
    pData->m_nCompletedRuns = 0;
    pInstance->SetCachedRuntimeData(pData);
    pInstance->BeginTraceEntry(pData);
}

void CBehaviorTreeLoopDecoratorNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTCounterNodeRuntimeData>(pInstance, this)) pData->Reset();
    if (pInstance) pInstance->EndTraceEntry();
}

BehaviorTreeStatus CBehaviorTreeLoopDecoratorNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    CBehaviorTreeNode* pChild = nullptr;
    BehaviorTreeStatus nStatus = kBehaviorTreeFailure;
    auto* const pData = static_cast<SBTCounterNodeRuntimeData*>(RunActiveChild(pInstance, pContext, pChild, nStatus));
    if (!pData) return kBehaviorTreeFailure;
    pInstance->TraceChild(pData, pChild, pContext);
    if (nStatus != kBehaviorTreeRunning) {
        pChild->OnExit(pInstance, pContext);
        ++pData->m_nCompletedRuns;
        pData->m_nCurrent = -1;
        pData->m_nNext = 0; // the next run enters the child again
        pInstance->ClearTraceEntryText(pData);
    }
    bool bContinue = false;
    switch (m_nLoopMode) {
    case 0: bContinue = pData->m_nCompletedRuns < m_nLoopCount; break;
    case 1: bContinue = nStatus != kBehaviorTreeSuccess && pData->m_nCompletedRuns < m_nLoopCount; break;
    case 2: bContinue = nStatus != kBehaviorTreeFailure && pData->m_nCompletedRuns < m_nLoopCount; break;
    default: break;
    }
    if (bContinue || nStatus == kBehaviorTreeRunning) {
        pInstance->PushResumeData(pData);
        return kBehaviorTreeRunning;
    }
    return nStatus;
}

// ---- ConditionDecorator ----

CBehaviorTreeConditionDecoratorNode::CBehaviorTreeConditionDecoratorNode(const std::int32_t* pWords,
                                                                         std::int32_t nCount)
    : m_nInvert(Word(pWords, nCount, 0, 0) != 0 ? 1 : 0), m_nAllGroups(Word(pWords, nCount, 1, 1) != 0 ? 1 : 0),
      m_nMode(static_cast<std::uint8_t>(Word(pWords, nCount, 2, 0)))
{
    if (!pWords || nCount <= 3) return;
    const std::int32_t nDeclared = static_cast<std::int8_t>(pWords[3] & 0xff);
    if (nDeclared <= 0) return;
    // The element array carries its count in front, as one block.
    void* const pBlock = AllocateBehaviorTreeMemory(sizeof(SBehaviorTreeConditionElement) *
                                                    (static_cast<std::size_t>(nDeclared) + 1));
    if (!pBlock) return;
    auto* const pPrefix = static_cast<SBehaviorTreeConditionElement*>(pBlock);
    m_pElements = pPrefix + 1;
    std::int32_t nAt = 4;
    std::int32_t nMade = 0;
    for (; nMade < nDeclared; ++nMade) {
        if (nAt + 5 > nCount) break;
        const std::int32_t nWords = static_cast<std::int8_t>(pWords[nAt + 4] & 0xff);
        if (nWords < 0 || nWords > kMaxConditionWords || nAt + 5 + nWords > nCount) break;
        SBehaviorTreeConditionElement& element = *::new (&m_pElements[nMade]) SBehaviorTreeConditionElement;
        element.m_nKind = static_cast<std::int8_t>(pWords[nAt] & 0xff);
        element.m_nNegate = static_cast<std::uint8_t>(pWords[nAt + 1] & 0xff);
        element.m_nConditionId = pWords[nAt + 2];
        element.m_nGroupSize = static_cast<std::int8_t>(pWords[nAt + 3] & 0xff);
        element.m_nWordCount = static_cast<std::int8_t>(nWords);
        if (nWords > 0) {
            element.m_pWords = static_cast<std::int32_t*>(
                AllocateBehaviorTreeMemory(sizeof(std::int32_t) * static_cast<std::size_t>(nWords)));
            if (!element.m_pWords) break;
            for (std::int32_t k = 0; k < nWords; ++k) element.m_pWords[k] = pWords[nAt + 5 + k];
        }
        nAt += 5 + nWords;
    }
    ::new (pPrefix) SBehaviorTreeConditionElement;
    pPrefix->m_nConditionId = nMade;
    m_nElementCount = nMade;
}

CBehaviorTreeConditionDecoratorNode::~CBehaviorTreeConditionDecoratorNode()
{
    if (!m_pElements) return;
    for (std::int32_t i = 0; i < m_nElementCount; ++i) FreeBehaviorTreeMemory(m_pElements[i].m_pWords);
    // An element left half made by a failed word allocation has no words.
    FreeBehaviorTreeMemory(m_pElements - 1);
}

BehaviorTreeRuntimeDataCreator CBehaviorTreeConditionDecoratorNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTStatusNodeRuntimeData>;
}

void CBehaviorTreeConditionDecoratorNode::OnEnter(BehaviorTreeInstance* pInstance, void*)
{
    auto* const pData = TakeData<SBTStatusNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    // The decorator enters its child itself.
    pData->m_nCurrent = 0;
    pData->m_nNext = 0;
    pInstance->SetCachedRuntimeData(pData);
    pInstance->BeginTraceEntry(pData);
}

void CBehaviorTreeConditionDecoratorNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTStatusNodeRuntimeData>(pInstance, this)) {
        pData->m_nCurrent = -1;
        pData->m_nNext = -1;
    }
    if (pInstance) pInstance->EndTraceEntry();
}

BehaviorTreeStatus CBehaviorTreeConditionDecoratorNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    if (GetChildCount() == 0) return kBehaviorTreeFailure;
    auto* const pData = TakeData<SBTStatusNodeRuntimeData>(pInstance, this);
    if (!pData || pData->IsIdle()) return kBehaviorTreeFailure;
    if (m_nMode > 2) return kBehaviorTreeNone;
    CBehaviorTreeNode* const pChild = GetChild(0);

    // Once runs the child while the conditions hold; While keeps running it
    // while they hold, Until while they do not.
    const auto conditionsAllowRun = [&] {
        const bool bTrue = EvaluateConditions(pInstance, pContext);
        return m_nMode == 2 ? !bTrue : bTrue;
    };
    if (pData->m_nLastStatus != kBehaviorTreeRunning) {
        if (!conditionsAllowRun()) {
            if (pInstance->IsTracing()) pInstance->FindTraceEntryText(pData).Append("^N^");
            pInstance->ReportLeafResult(pContext);
            return m_nMode == 0 ? kBehaviorTreeFailure : kBehaviorTreeSuccess;
        }
        pChild->OnEnter(pInstance, pContext);
    }
    const BehaviorTreeStatus nStatus = pChild->Execute(pInstance, pContext);
    pData->m_nLastStatus = nStatus;
    pInstance->TraceChild(pData, pChild, pContext);
    if (nStatus == kBehaviorTreeRunning) {
        pInstance->PushResumeData(pData);
        return kBehaviorTreeRunning;
    }
    pChild->OnExit(pInstance, pContext);
    pInstance->ClearTraceEntryText(pData);
    if (m_nMode == 0) {
        pData->m_nCurrent = -1;
        pData->m_nNext = -1;
        return nStatus;
    }
    if (!conditionsAllowRun()) {
        pData->m_nCurrent = -1;
        pData->m_nNext = -1;
        return kBehaviorTreeSuccess;
    }
    // Run again on the next tick, entering the child afresh.
    pData->m_nLastStatus = kBehaviorTreeNone;
    pData->m_nCurrent = 0;
    pData->m_nNext = 0;
    pInstance->PushResumeData(pData);
    return kBehaviorTreeRunning;
}

bool CBehaviorTreeConditionDecoratorNode::EvaluateElement(const SBehaviorTreeConditionElement& element,
                                                          BehaviorTreeInstance* pInstance, void* pContext,
                                                          CBehaviorTreeText* pTrace) const
{
    bool bValue = GetBehaviorTreeAllocator().EvaluateCondition(element.m_nConditionId, element.m_nNegate, pInstance,
                                                               pContext, element.m_pWords, element.m_nWordCount);
    if (element.m_nNegate) bValue = !bValue;
    if (pTrace) {
        CBehaviorTreeText& pending = pInstance->GetPendingText();
        pTrace->Append(pending.Get());
        pending.Clear();
        pTrace->Append(bValue ? "^TP^" : "^FP^");
    }
    return bValue;
}

bool CBehaviorTreeConditionDecoratorNode::EvaluateConditions(BehaviorTreeInstance* pInstance, void* pContext) const
{
    const bool bInvert = m_nInvert != 0;
    const bool bAllGroups = m_nAllGroups != 0;
    CBehaviorTreeText* const pTrace =
        pInstance && pInstance->IsTracing() ? &pInstance->FindTraceEntryText(pInstance->PeekRuntimeData(this)) : nullptr;
    const auto markSkipped = [pTrace](std::int32_t nSkipped) {
        if (!pTrace) return;
        for (std::int32_t k = 0; k < nSkipped; ++k) pTrace->Append("^SP^");
    };

    std::int32_t p = 0;
    while (p < m_nElementCount) {
        const SBehaviorTreeConditionElement& header = m_pElements[p];
        // A group never reaches past the end of the list.
        std::int32_t nGroup = header.m_nKind == kConditionSingle ? 0 : header.m_nGroupSize;
        if (nGroup < 0) nGroup = 0;
        if (nGroup > m_nElementCount - p - 1) nGroup = m_nElementCount - p - 1;
        bool bGroup = false;
        switch (header.m_nKind) {
        case kConditionAllOfGroup:
            bGroup = true;
            for (std::int32_t k = 1; k <= nGroup; ++k) {
                if (EvaluateElement(m_pElements[p + k], pInstance, pContext, pTrace)) continue;
                bGroup = false;
                if (bAllGroups) return bInvert;
                markSkipped(nGroup - k);
                break;
            }
            break;
        case kConditionAnyOfGroup:
            for (std::int32_t k = 1; k <= nGroup; ++k) {
                if (!EvaluateElement(m_pElements[p + k], pInstance, pContext, pTrace)) continue;
                bGroup = true;
                markSkipped(nGroup - k);
                break;
            }
            break;
        case kConditionSingle:
            bGroup = EvaluateElement(header, pInstance, pContext, pTrace);
            break;
        default:
            return false;
        }
        p += 1 + nGroup;
        if (bAllGroups && !bGroup) return bInvert;
        if (!bAllGroups && bGroup) return !bInvert;
    }
    return bAllGroups ? !bInvert : bInvert;
}

// ---- ReverseDecorator ----

BehaviorTreeRuntimeDataCreator CBehaviorTreeReverseDecoratorNode::GetRuntimeDataCreator() const
{
    return &CreateRuntimeData<SBTCounterNodeRuntimeData>;
}

void CBehaviorTreeReverseDecoratorNode::OnEnter(BehaviorTreeInstance* pInstance, void*)
{
    auto* const pData = TakeData<SBTCounterNodeRuntimeData>(pInstance, this);
    if (!pData) return;
    pData->m_nCurrent = -1;
    pData->m_nNext = 0;
    pInstance->SetCachedRuntimeData(pData);
}

void CBehaviorTreeReverseDecoratorNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    if (auto* const pData = TakeData<SBTCounterNodeRuntimeData>(pInstance, this)) {
        pData->m_nCurrent = -1;
        pData->m_nNext = -1;
    }
}

BehaviorTreeStatus CBehaviorTreeReverseDecoratorNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    CBehaviorTreeNode* pChild = nullptr;
    BehaviorTreeStatus nStatus = kBehaviorTreeFailure;
    auto* const pData = static_cast<SBTCounterNodeRuntimeData*>(RunActiveChild(pInstance, pContext, pChild, nStatus));
    if (!pData) return kBehaviorTreeFailure;
    if (nStatus == kBehaviorTreeRunning) {
        pInstance->PushResumeData(pData);
        return kBehaviorTreeRunning;
    }
    pChild->OnExit(pInstance, pContext);
    pData->m_nCurrent = -1;
    pData->m_nNext = 0;
    if (nStatus == kBehaviorTreeSuccess) return kBehaviorTreeFailure;
    if (nStatus == kBehaviorTreeFailure) return kBehaviorTreeSuccess;
    return nStatus;
}

// ---- Factory ----

CBehaviorTreeNode* CreateEngineBehaviorTreeNode(std::uint32_t nTypeHash, const std::int32_t* pWords,
                                                std::int32_t nCount)
{
    CBehaviorTreeNode* pNode = nullptr;
    switch (nTypeHash) {
    case kBehaviorTreeRootHash: pNode = new CBehaviorTreeRootNode; break;
    case kBehaviorTreeSelectorHash: pNode = new CBehaviorTreeSelectorNode; break;
    case kBehaviorTreeSequentialHash: pNode = new CBehaviorTreeSequentialNode(pWords, nCount); break;
    case kBehaviorTreePriorityHash: pNode = new CBehaviorTreePriorityNode; break;
    case kBehaviorTreeProbabilityHash: pNode = new CBehaviorTreeProbabilityNode; break;
    case kBehaviorTreeParallelHash: pNode = new CBehaviorTreeParallelNode(pWords, nCount); break;
    case kBehaviorTreeOneSelectorHash: pNode = new CBehaviorTreeOneSelectorNode(pWords, nCount); break;
    case kBehaviorTreeStaticLinkHash: pNode = new CBehaviorTreeStaticLinkNode(pWords, nCount); break;
    case kBehaviorTreeDynamicLinkHash: pNode = new CBehaviorTreeDynamicLinkNode; break;
    case kBehaviorTreeJointHash: pNode = new CBehaviorTreeJointNode; break;
    case kBehaviorTreeLoopDecoratorHash: pNode = new CBehaviorTreeLoopDecoratorNode(pWords, nCount); break;
    case kBehaviorTreeConditionDecoratorHash:
        pNode = new CBehaviorTreeConditionDecoratorNode(pWords, nCount);
        break;
    case kBehaviorTreeReverseDecoratorHash: pNode = new CBehaviorTreeReverseDecoratorNode; break;
    default: return nullptr;
    }
    if (pNode) pNode->SetTypeHash(nTypeHash);
    return pNode;
}

} // namespace vexa
