#include "game/ai/bt/BehaviorTreeNode.h"

#include "game/ai/bt/BehaviorTreeInstance.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace vexa {

bool CBehaviorTreeCompositeNode::CanExecute(void* pContext) const
{
    return FindExecutableChild(0, pContext) >= 0;
}

std::int32_t CBehaviorTreeCompositeNode::GetPriority(void* pContext) const
{
    std::int32_t nBest = -1;
    for (std::int32_t i = 0; i < m_nChildCount; ++i) {
        const std::int32_t nPriority = m_ppChildren[i]->GetPriority(pContext);
        if (i == 0 || nPriority > nBest) nBest = nPriority;
    }
    return nBest;
}

bool CBehaviorTreeCompositeNode::SetChildCapacity(std::int32_t nCapacity)
{
    if (nCapacity < 0 || nCapacity < m_nChildCount) return false;
    if (nCapacity == 0) {
        ReleaseChildren();
        return true;
    }
    void* const pGrown =
        ReallocateBehaviorTreeMemory(m_ppChildren, sizeof(CBehaviorTreeNode*) * static_cast<std::size_t>(nCapacity));
    if (!pGrown) return false;
    m_ppChildren = static_cast<CBehaviorTreeNode**>(pGrown);
    m_nChildCapacity = nCapacity;
    return true;
}

bool CBehaviorTreeCompositeNode::AttachChild(CBehaviorTreeNode* pChild)
{
    if (!pChild || m_nChildCount >= m_nChildCapacity) return false;
    m_ppChildren[m_nChildCount++] = pChild;
    return true;
}

void CBehaviorTreeCompositeNode::ReleaseChildren()
{
    if (m_ppChildren) FreeBehaviorTreeMemory(m_ppChildren);
    m_ppChildren = nullptr;
    m_nChildCapacity = 0;
    m_nChildCount = 0;
}

std::int32_t CBehaviorTreeCompositeNode::FindExecutableChild(std::int32_t nFrom, void* pContext) const
{
    for (std::int32_t i = std::max(nFrom, 0); i < m_nChildCount; ++i)
        if (m_ppChildren[i]->CanExecute(pContext)) return i;
    return -1;
}

BehaviorTreeStatus CBehaviorTreeCompositeNode::RunCurrentChild(BehaviorTreeInstance* pInstance, void* pContext,
                                                               SBTCompositeNodeRuntimeData& data,
                                                               CBehaviorTreeNode*& pChild)
{
    pChild = nullptr;
    if (data.m_nNext != -1) {
        if (data.m_nNext < 0 || data.m_nNext >= m_nChildCount) return kBehaviorTreeFailure;
        data.m_nCurrent = data.m_nNext;
        data.m_nNext = -1;
        pChild = m_ppChildren[data.m_nCurrent];
        pChild->OnEnter(pInstance, pContext);
    } else {
        if (data.m_nCurrent < 0 || data.m_nCurrent >= m_nChildCount) return kBehaviorTreeFailure;
        pChild = m_ppChildren[data.m_nCurrent];
    }
    return pChild->Execute(pInstance, pContext);
}

SBTCompositeNodeRuntimeData* CBehaviorTreeCompositeNode::RunActiveChild(BehaviorTreeInstance* pInstance,
                                                                        void* pContext, CBehaviorTreeNode*& pChild,
                                                                        BehaviorTreeStatus& nStatus)
{
    pChild = nullptr;
    nStatus = kBehaviorTreeFailure;
    if (m_nChildCount == 0 || !pInstance) return nullptr;
    auto* const pData = static_cast<SBTCompositeNodeRuntimeData*>(pInstance->TakeRuntimeData(this));
    if (!pData || pData->IsIdle()) return nullptr;
    nStatus = RunCurrentChild(pInstance, pContext, *pData, pChild);
    return pChild ? pData : nullptr;
}

CBehaviorTreeRootNode::~CBehaviorTreeRootNode()
{
    ReleaseNodeTable();
    m_blackboardTemplate.Release();
}

namespace {

S_BT_RUNTIME_DATA* CreateCompositeRuntimeData(IMemoryAllocator*)
{
    return new SBTCompositeNodeRuntimeData;
}

} // namespace

BehaviorTreeRuntimeDataCreator CBehaviorTreeRootNode::GetRuntimeDataCreator() const
{
    return &CreateCompositeRuntimeData;
}

void CBehaviorTreeRootNode::OnEnter(BehaviorTreeInstance* pInstance, void*)
{
    auto* const pData = static_cast<SBTCompositeNodeRuntimeData*>(pInstance->PeekRuntimeData(this));
    if (!pData) return;
    pData->m_nCurrent = -1;
    pData->m_nNext = 0;
}

BehaviorTreeStatus CBehaviorTreeRootNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    // A root of another tree leaves the instance's runtime data alone.
    if (!pInstance || m_nTreeId != pInstance->GetTreeId() || GetChildCount() == 0) return kBehaviorTreeFailure;
    auto* const pData = static_cast<SBTCompositeNodeRuntimeData*>(pInstance->TakeRuntimeData(this));
    if (!pData) return kBehaviorTreeFailure;
    if (pData->IsIdle()) {
        pData->m_nCurrent = -1;
        pData->m_nNext = 0;
    }
    CBehaviorTreeNode* pChild = nullptr;
    const BehaviorTreeStatus nStatus = RunCurrentChild(pInstance, pContext, *pData, pChild);
    if (pChild && pChild->IsLeaf() && pInstance->IsTracing()) pInstance->ReportLeafResult(pContext);
    if (nStatus == kBehaviorTreeRunning) {
        pInstance->PushResumeData(pData);
        // A Running path deeper than the resume stack cannot be resumed:
        // the tick fails and the tree starts afresh.
        if (pInstance->HasResumeOverflow()) {
            pInstance->Reset();
            return kBehaviorTreeFailure;
        }
        return kBehaviorTreeRunning;
    }
    if (pChild) pChild->OnExit(pInstance, pContext);
    pData->m_nCurrent = -1;
    pData->m_nNext = -1;
    return nStatus;
}

bool CBehaviorTreeRootNode::SetNodeTable(CBehaviorTreeNode* const* ppNodes, std::int32_t nCount)
{
    ReleaseNodeTable();
    if (nCount <= 0 || !ppNodes) return nCount == 0;
    const std::size_t nEntries = static_cast<std::size_t>(nCount);
    m_ppNodeTable = static_cast<CBehaviorTreeNode**>(AllocateBehaviorTreeMemory(sizeof(CBehaviorTreeNode*) * nEntries));
    m_pNodeIndex = static_cast<SNodeIndexEntry*>(AllocateBehaviorTreeMemory(sizeof(SNodeIndexEntry) * nEntries));
    if (!m_ppNodeTable || !m_pNodeIndex) {
        ReleaseNodeTable();
        return false;
    }
    for (std::int32_t i = 0; i < nCount; ++i) {
        m_ppNodeTable[i] = ppNodes[i];
        m_pNodeIndex[i] = {ppNodes[i], i};
    }
    std::sort(m_pNodeIndex, m_pNodeIndex + nCount, [](const SNodeIndexEntry& a, const SNodeIndexEntry& b) {
        return std::less<const CBehaviorTreeNode*>()(a.m_pNode, b.m_pNode);
    });
    m_nNodeCount = nCount;
    return true;
}

void CBehaviorTreeRootNode::ReleaseNodeTable()
{
    if (m_ppNodeTable) FreeBehaviorTreeMemory(m_ppNodeTable);
    if (m_pNodeIndex) FreeBehaviorTreeMemory(m_pNodeIndex);
    m_ppNodeTable = nullptr;
    m_pNodeIndex = nullptr;
    m_nNodeCount = 0;
}

std::int32_t CBehaviorTreeRootNode::FindNodeNumber(const CBehaviorTreeNode* pNode) const
{
    if (!pNode || !m_pNodeIndex) return -1;
    const SNodeIndexEntry* const pBegin = m_pNodeIndex;
    const SNodeIndexEntry* const pEnd = pBegin + m_nNodeCount;
    const SNodeIndexEntry* const pFound =
        std::lower_bound(pBegin, pEnd, pNode, [](const SNodeIndexEntry& entry, const CBehaviorTreeNode* pKey) {
            return std::less<const CBehaviorTreeNode*>()(entry.m_pNode, pKey);
        });
    return pFound != pEnd && pFound->m_pNode == pNode ? pFound->m_nNumber : -1;
}

} // namespace vexa
