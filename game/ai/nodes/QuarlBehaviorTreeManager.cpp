#include "game/ai/nodes/QuarlBehaviorTreeManager.h"

#include "game/ai/nodes/CallScriptNode.h"
#include "game/ai/nodes/GeneralNodeClasses.h"
#include "game/ai/nodes/LoopListElementNode.h"
#include "game/ai/nodes/QuarlLeafNode.h"

vexa::CBehaviorTreeNode* CQuarlBehaviorTreeManager::CreateNamedNode(std::uint32_t nTypeHash,
                                                                    const std::int32_t* pWords, std::int32_t nCount,
                                                                    const char* pszLabel)
{
    vexa::CBehaviorTreeNode* const pNode = CreateNode(nTypeHash, pWords, nCount);
    if (pNode && nTypeHash != kLoopListElementNodeHash && pNode->IsLeaf())
        static_cast<CQuarlLeafNode*>(pNode)->SetLabel(pszLabel);
    return pNode;
}

vexa::CBehaviorTreeNode* CQuarlBehaviorTreeManager::CreateNode(std::uint32_t nTypeHash, const std::int32_t* pWords,
                                                               std::int32_t nCount)
{
    const QuarlNodeCreator pCreate = FindCreator(nTypeHash);
    return pCreate ? pCreate(pWords, nCount) : nullptr;
}

void CQuarlBehaviorTreeManager::DestroyNode(vexa::CBehaviorTreeNode** ppNode)
{
    if (!ppNode) return;
    delete *ppNode;
    *ppNode = nullptr;
}

bool CQuarlBehaviorTreeManager::RegisterNodeClass(std::uint32_t nTypeHash, QuarlNodeCreator pCreate)
{
    if (!pCreate) return false;
    for (int i = 0; i < m_nClassCount; ++i) {
        if (m_classes[i].m_nTypeHash != nTypeHash) continue;
        m_classes[i].m_pCreate = pCreate;
        return true;
    }
    if (m_nClassCount == kMaxNodeClasses) return false;
    m_classes[m_nClassCount++] = {nTypeHash, pCreate};
    return true;
}

QuarlNodeCreator CQuarlBehaviorTreeManager::FindCreator(std::uint32_t nTypeHash) const
{
    for (int i = 0; i < m_nClassCount; ++i)
        if (m_classes[i].m_nTypeHash == nTypeHash) return m_classes[i].m_pCreate;
    return nullptr;
}

// pending: the node factory's table of the AI node library: every game node
// class under its type hash (the list-loop composite 0x78f9c619 and the
// level and general leaves). The list loop, the script call and the general getter,
// collecting, condition, wall-search, miscellaneous and info-reader nodes
// are registered so far; a tree that names another game node fails to load
// until its class is registered.
void RegisterGameNodeClasses(CQuarlBehaviorTreeManager& manager)
{
    manager.RegisterNodeClass(kCallScriptNodeHash, &CreateQuarlLeafNode<CCallScriptNode>);
    manager.RegisterNodeClass(kLoopListElementNodeHash, &CreateLoopListElementNode);
    RegisterGeneralNodeClasses(manager);
}

// pending: the tree file reader; until it is built no tree is loaded and
// every slot stays empty, so the AI runs no tree.
int CQuarlBehaviorTreeManager::LoadTreeFile(const char*)
{
    return 0;
}

// pending: releases what LoadTreeFile made; nothing is made yet.
void CQuarlBehaviorTreeManager::ReleaseTrees() {}

vexa::CBehaviorTreeRootNode* CQuarlBehaviorTreeManager::GetTree(int) const
{
    return nullptr;
}

vexa::BehaviorTreeInstance* CQuarlBehaviorTreeManager::GetSharedInstance(int) const
{
    return nullptr;
}

std::uint32_t CQuarlBehaviorTreeManager::GetTreeStamp(int) const
{
    return 0;
}
