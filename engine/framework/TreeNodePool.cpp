#include "engine/framework/TreeNodePool.h"

#include <cstring>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};

constexpr std::size_t AlignUp(std::size_t n, std::size_t nAlignment)
{
    return (n + nAlignment - 1) & ~(nAlignment - 1);
}

} // namespace

bool InitTreeNodePool(TreeNodePool& pool, vexa::IMemoryAllocator* pAllocator, std::uint32_t nCapacity,
                      std::size_t nExtraBytes, void** ppExtra)
{
    if (pool.m_pAllocator) ReleaseAllListNodes(pool);
    if (ppExtra) *ppExtra = nullptr;
    if (!pAllocator) return false;
    const std::uint32_t nNodes = GetTreeNodePoolNodeCount(nCapacity);
    const std::size_t nRecordOffset = AlignUp(sizeof(TreeNode) * nNodes, alignof(TreeNodeBlock));
    const std::size_t nExtraOffset = AlignUp(nRecordOffset + sizeof(TreeNodeBlock), 8);
    auto* const pBlock =
        static_cast<std::uint8_t*>(pAllocator->AllocateZeroed(nExtraOffset + nExtraBytes, &kFrameworkTag));
    if (!pBlock) return false;
    pool.m_pAllocator = pAllocator;
    auto* const pNodes = reinterpret_cast<TreeNode*>(pBlock);
    for (std::uint32_t i = 0; i + 1 < nNodes; ++i) pNodes[i].m_apChildren[0] = pNodes + i + 1;
    pNodes[nNodes - 1].m_apChildren[0] = pool.m_pFreeNodes;
    pool.m_pFreeNodes = pNodes;
    auto* const pRecord = reinterpret_cast<TreeNodeBlock*>(pBlock + nRecordOffset);
    pRecord->m_pStart = pBlock;
    pRecord->m_pNext = pool.m_pBlocks;
    pool.m_pBlocks = pRecord;
    pool.m_nTotalNodes += nNodes;
    pool.m_nFreeNodes += nNodes;
    if (ppExtra) *ppExtra = pBlock + nExtraOffset;
    pool.m_pRoot = TakeTreeNode(pool);
    return true;
}

void ReleaseAllListNodes(TreeNodePool& pool)
{
    TreeNodeBlock* pRecord = pool.m_pBlocks;
    while (pRecord) {
        TreeNodeBlock* const pNext = pRecord->m_pNext;
        if (pool.m_pAllocator) pool.m_pAllocator->Free(pRecord->m_pStart);
        pRecord = pNext;
    }
    vexa::IMemoryAllocator* const pAllocator = pool.m_pAllocator;
    pool = TreeNodePool{};
    pool.m_pAllocator = pAllocator;
}

TreeNode* TakeTreeNode(TreeNodePool& pool)
{
    TreeNode* const pNode = pool.m_pFreeNodes;
    if (!pNode) return nullptr;
    pool.m_pFreeNodes = pNode->m_apChildren[0];
    --pool.m_nFreeNodes;
    std::memset(static_cast<void*>(pNode), 0, sizeof(TreeNode));
    return pNode;
}

void ReturnTreeNode(TreeNodePool& pool, TreeNode* pNode)
{
    pNode->m_nCount = 0;
    pNode->m_apChildren[0] = pool.m_pFreeNodes;
    pool.m_pFreeNodes = pNode;
    ++pool.m_nFreeNodes;
}

} // namespace pelk
