#include "game/ai/nodes/QuarlBehaviorTreeManager.h"

#include "game/ai/nodes/GameNodeClassTable.h"
#include "game/ai/nodes/QuarlLeafNode.h"

#include <algorithm>
#include <array>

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
    if (!pCreate) return nullptr;
    // Every class may read all 128 words without looking at the count: it
    // gets a block of 128 whose words from the count on are zero, never the
    // words of whatever the caller's buffer held before.
    std::array<std::int32_t, vexa::kMaxBehaviorTreeNodeWords> block{};
    const std::int32_t nKept = pWords ? std::clamp(nCount, 0, vexa::kMaxBehaviorTreeNodeWords) : 0;
    std::copy_n(pWords ? pWords : block.data(), nKept, block.begin());
    vexa::CBehaviorTreeNode* const pNode = pCreate(block.data(), nKept);
    if (pNode) pNode->SetTypeHash(nTypeHash);
    return pNode;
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

// Every id of the factory's table, under the creator of its class (the
// pending node for a class not built yet).
void RegisterGameNodeClasses(CQuarlBehaviorTreeManager& manager)
{
    for (const SGameNodeClass& entry : GetGameNodeClasses()) manager.RegisterNodeClass(entry.m_nTypeId, entry.m_pCreate);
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
