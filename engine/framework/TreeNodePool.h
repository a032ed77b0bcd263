#pragma once
// The node pool of the object name tree: every node and name entry the tree
// will ever use is allocated up front in one block, so inserting and
// removing names never allocates. A node holds up to 18 entries {key, name
// entry} sorted by unsigned key and 19 child pointers (all null in a leaf);
// free nodes are chained through their first child pointer.
//
// The pool is not locked; its owner (the name tree) serialises every use.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>

namespace pelk {

struct ObjectNameEntry;

inline constexpr std::uint32_t kTreeNodeEntries = 18;
inline constexpr std::uint32_t kTreeNodeMinEntries = 9;

struct TreeNode {
    std::uint32_t m_anKeys[kTreeNodeEntries];
    ObjectNameEntry* m_apValues[kTreeNodeEntries];
    TreeNode* m_apChildren[kTreeNodeEntries + 1];
    std::uint32_t m_nCount;
};

// Placed after the nodes of each block, linking the blocks for freeing.
struct TreeNodeBlock {
    void* m_pStart = nullptr;
    TreeNodeBlock* m_pNext = nullptr;
};

// A cell of the free name-entry list.
struct NameEntryCell {
    ObjectNameEntry* m_pEntry = nullptr;
    NameEntryCell* m_pNext = nullptr;
};

struct TreeNodePool {
    TreeNode* m_pRoot = nullptr;
    TreeNode* m_pFreeNodes = nullptr;
    TreeNodeBlock* m_pBlocks = nullptr;
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    std::uint32_t m_nTotalNodes = 0;
    std::uint32_t m_nFreeNodes = 0;
    std::uint32_t m_nEntryCount = 0;
    NameEntryCell* m_pFreeEntries = nullptr;
    NameEntryCell* m_pSpareCells = nullptr;
    std::uint64_t m_nEntryCapacity = 0;
};

// The nodes a pool for nCapacity names takes: enough for nCapacity + 1
// names in a tree whose nodes other than the root are at least half full.
constexpr std::uint32_t GetTreeNodePoolNodeCount(std::uint32_t nCapacity)
{
    return (nCapacity + 8) / 9 + 4;
}

// Frees the pool's blocks, then allocates one zeroed block of
// GetTreeNodePoolNodeCount(nCapacity) nodes, chained free, followed by the
// block record and nExtraBytes (8-byte aligned; their address goes to
// *ppExtra); takes one free node as the empty root. False, with the pool
// empty, when the allocation fails.
bool InitTreeNodePool(TreeNodePool& pool, vexa::IMemoryAllocator* pAllocator, std::uint32_t nCapacity,
                      std::size_t nExtraBytes, void** ppExtra);
// Frees every block through the pool's allocator and clears the pool.
void ReleaseAllListNodes(TreeNodePool& pool);

// A free node, emptied, or null when none is left.
TreeNode* TakeTreeNode(TreeNodePool& pool);
void ReturnTreeNode(TreeNodePool& pool, TreeNode* pNode);

} // namespace pelk
