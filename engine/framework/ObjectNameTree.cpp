#include "engine/framework/ObjectNameTree.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/LockWords.h"
#include "engine/framework/SceneDatabases.h"

#include <cassert>
#include <cstring>
#include <new>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};

bool IsLeaf(const TreeNode* pNode)
{
    return pNode->m_apChildren[0] == nullptr;
}

std::uint32_t AcquireSlotBits(std::atomic<std::uint32_t>& word, std::uint32_t nMask, CTask* pTask)
{
    return pTask ? AcquireBitLockYielding(word, nMask, pTask) : AcquireBitLock(word, nMask);
}

// ---- Name entries ----------------------------------------------------------

ObjectNameEntry* TakeNameEntry(ObjectNameTree* pTree)
{
    NameEntryCell* const pCell = pTree->m_pFreeEntries;
    if (!pCell) return nullptr;
    pTree->m_pFreeEntries = pCell->m_pNext;
    ObjectNameEntry* const pEntry = pCell->m_pEntry;
    pCell->m_pEntry = nullptr;
    pCell->m_pNext = pTree->m_pSpareCells;
    pTree->m_pSpareCells = pCell;
    return pEntry;
}

void ReturnNameEntry(ObjectNameTree* pTree, ObjectNameEntry* pEntry)
{
    NameEntryCell* const pCell = pTree->m_pSpareCells;
    assert(pCell && "every entry taken left its cell on the spare list");
    pTree->m_pSpareCells = pCell->m_pNext;
    pCell->m_pEntry = pEntry;
    pCell->m_pNext = pTree->m_pFreeEntries;
    pTree->m_pFreeEntries = pCell;
}

// ---- Insertion ---------------------------------------------------------------

enum class EInsert { Done, Present, HandedUp };

// Inserts {k, entry} below pNode. HandedUp gives the parent a one-entry
// node in *ppUp: its entry with a left and a right child.
EInsert InsertInto(ObjectNameTree* pTree, TreeNode* pNode, std::uint32_t nKey, ObjectNameEntry* pEntry,
                   TreeNode** ppUp)
{
    std::uint32_t i = 0;
    while (i < pNode->m_nCount && pNode->m_anKeys[i] <= nKey) {
        if (pNode->m_anKeys[i] == nKey) return EInsert::Present;
        ++i;
    }
    TreeNode* pUp = nullptr;
    if (TreeNode* pChild = pNode->m_apChildren[i]) {
        const EInsert result = InsertInto(pTree, pChild, nKey, pEntry, &pUp);
        if (result != EInsert::HandedUp) return result;
    } else {
        pUp = TakeTreeNode(*pTree);
        assert(pUp && "the node pool holds enough nodes for every name entry");
        if (!pUp) return EInsert::Present;
        pUp->m_anKeys[0] = nKey;
        pUp->m_apValues[0] = pEntry;
        pUp->m_nCount = 1;
    }
    const std::uint32_t nCount = pNode->m_nCount;
    if (nCount < kTreeNodeEntries) {
        for (std::uint32_t j = nCount; j > i; --j) {
            pNode->m_anKeys[j] = pNode->m_anKeys[j - 1];
            pNode->m_apValues[j] = pNode->m_apValues[j - 1];
            pNode->m_apChildren[j + 1] = pNode->m_apChildren[j];
        }
        pNode->m_anKeys[i] = pUp->m_anKeys[0];
        pNode->m_apValues[i] = pUp->m_apValues[0];
        pNode->m_apChildren[i] = pUp->m_apChildren[0];
        pNode->m_apChildren[i + 1] = pUp->m_apChildren[1];
        pNode->m_nCount = nCount + 1;
        ReturnTreeNode(*pTree, pUp);
        return EInsert::Done;
    }
    // Full: the 19 entries in order (the handed-up one at its place) split
    // into 9 | 1 | 9; the node keeps the middle one and goes up.
    std::uint32_t anKeys[kTreeNodeEntries + 1];
    ObjectNameEntry* apValues[kTreeNodeEntries + 1];
    TreeNode* apChildren[kTreeNodeEntries + 2];
    for (std::uint32_t j = 0, s = 0; j <= kTreeNodeEntries; ++j) {
        if (j == i) {
            anKeys[j] = pUp->m_anKeys[0];
            apValues[j] = pUp->m_apValues[0];
        } else {
            anKeys[j] = pNode->m_anKeys[s];
            apValues[j] = pNode->m_apValues[s];
            ++s;
        }
    }
    for (std::uint32_t j = 0, s = 0; j <= kTreeNodeEntries + 1; ++j) {
        if (j == i) {
            apChildren[j] = pUp->m_apChildren[0];
        } else if (j == i + 1) {
            apChildren[j] = pUp->m_apChildren[1];
            ++s; // the child the handed-up node replaces
        } else {
            apChildren[j] = pNode->m_apChildren[s];
            ++s;
        }
    }
    TreeNode* const pLeft = TakeTreeNode(*pTree);
    assert(pLeft && "the node pool holds enough nodes for every name entry");
    TreeNode* const pRight = pUp;
    std::memset(static_cast<void*>(pRight), 0, sizeof(TreeNode));
    for (std::uint32_t j = 0; j < kTreeNodeMinEntries; ++j) {
        pLeft->m_anKeys[j] = anKeys[j];
        pLeft->m_apValues[j] = apValues[j];
        pLeft->m_apChildren[j] = apChildren[j];
        pRight->m_anKeys[j] = anKeys[j + 10];
        pRight->m_apValues[j] = apValues[j + 10];
        pRight->m_apChildren[j] = apChildren[j + 10];
    }
    pLeft->m_apChildren[9] = apChildren[9];
    pRight->m_apChildren[9] = apChildren[19];
    pLeft->m_nCount = kTreeNodeMinEntries;
    pRight->m_nCount = kTreeNodeMinEntries;
    std::memset(static_cast<void*>(pNode), 0, sizeof(TreeNode));
    pNode->m_anKeys[0] = anKeys[9];
    pNode->m_apValues[0] = apValues[9];
    pNode->m_apChildren[0] = pLeft;
    pNode->m_apChildren[1] = pRight;
    pNode->m_nCount = 1;
    *ppUp = pNode;
    return EInsert::HandedUp;
}

// ---- Removal -----------------------------------------------------------------

void RemoveEntryAt(TreeNode* pNode, std::uint32_t i)
{
    for (std::uint32_t j = i; j + 1 < pNode->m_nCount; ++j) {
        pNode->m_anKeys[j] = pNode->m_anKeys[j + 1];
        pNode->m_apValues[j] = pNode->m_apValues[j + 1];
    }
    for (std::uint32_t j = i + 1; j < pNode->m_nCount; ++j)
        pNode->m_apChildren[j] = pNode->m_apChildren[j + 1];
    pNode->m_apChildren[pNode->m_nCount] = nullptr;
    --pNode->m_nCount;
}

// One entry from children[m + 1] to children[m] through the separator m.
void RotateLeft(TreeNode* pParent, std::uint32_t m)
{
    TreeNode* const pTo = pParent->m_apChildren[m];
    TreeNode* const pFrom = pParent->m_apChildren[m + 1];
    pTo->m_anKeys[pTo->m_nCount] = pParent->m_anKeys[m];
    pTo->m_apValues[pTo->m_nCount] = pParent->m_apValues[m];
    pTo->m_apChildren[pTo->m_nCount + 1] = pFrom->m_apChildren[0];
    ++pTo->m_nCount;
    pParent->m_anKeys[m] = pFrom->m_anKeys[0];
    pParent->m_apValues[m] = pFrom->m_apValues[0];
    for (std::uint32_t j = 0; j + 1 < pFrom->m_nCount; ++j) {
        pFrom->m_anKeys[j] = pFrom->m_anKeys[j + 1];
        pFrom->m_apValues[j] = pFrom->m_apValues[j + 1];
    }
    for (std::uint32_t j = 0; j < pFrom->m_nCount; ++j) pFrom->m_apChildren[j] = pFrom->m_apChildren[j + 1];
    pFrom->m_apChildren[pFrom->m_nCount] = nullptr;
    --pFrom->m_nCount;
}

// One entry from children[m - 1] to children[m] through the separator m - 1.
void RotateRight(TreeNode* pParent, std::uint32_t m)
{
    TreeNode* const pTo = pParent->m_apChildren[m];
    TreeNode* const pFrom = pParent->m_apChildren[m - 1];
    for (std::uint32_t j = pTo->m_nCount; j > 0; --j) {
        pTo->m_anKeys[j] = pTo->m_anKeys[j - 1];
        pTo->m_apValues[j] = pTo->m_apValues[j - 1];
    }
    for (std::uint32_t j = pTo->m_nCount + 1; j > 0; --j) pTo->m_apChildren[j] = pTo->m_apChildren[j - 1];
    pTo->m_anKeys[0] = pParent->m_anKeys[m - 1];
    pTo->m_apValues[0] = pParent->m_apValues[m - 1];
    pTo->m_apChildren[0] = pFrom->m_apChildren[pFrom->m_nCount];
    ++pTo->m_nCount;
    pFrom->m_apChildren[pFrom->m_nCount] = nullptr;
    --pFrom->m_nCount;
    pParent->m_anKeys[m - 1] = pFrom->m_anKeys[pFrom->m_nCount];
    pParent->m_apValues[m - 1] = pFrom->m_apValues[pFrom->m_nCount];
}

// Child c of the node fell below 9 entries: borrow through the chain of
// siblings from the nearest donor with more than 9 (the right one unless
// the left one is strictly nearer), or merge with a neighbour.
void RepairChild(ObjectNameTree* pTree, TreeNode* pNode, std::uint32_t c)
{
    std::uint32_t nLeftDistance = 0;
    for (std::uint32_t j = c; j > 0; --j) {
        if (pNode->m_apChildren[j - 1]->m_nCount > kTreeNodeMinEntries) {
            nLeftDistance = c - (j - 1);
            break;
        }
    }
    std::uint32_t nRightDistance = 0;
    for (std::uint32_t j = c + 1; j <= pNode->m_nCount; ++j) {
        if (pNode->m_apChildren[j]->m_nCount > kTreeNodeMinEntries) {
            nRightDistance = j - c;
            break;
        }
    }
    if (nLeftDistance != 0 && (nRightDistance == 0 || nLeftDistance < nRightDistance)) {
        for (std::uint32_t m = c; m > c - nLeftDistance; --m) RotateRight(pNode, m);
        return;
    }
    if (nRightDistance != 0) {
        for (std::uint32_t m = c; m < c + nRightDistance; ++m) RotateLeft(pNode, m);
        return;
    }
    const std::uint32_t l = c < pNode->m_nCount ? c : c - 1;
    TreeNode* const pLeft = pNode->m_apChildren[l];
    TreeNode* const pRight = pNode->m_apChildren[l + 1];
    std::uint32_t n = pLeft->m_nCount;
    pLeft->m_anKeys[n] = pNode->m_anKeys[l];
    pLeft->m_apValues[n] = pNode->m_apValues[l];
    ++n;
    for (std::uint32_t j = 0; j < pRight->m_nCount; ++j) {
        pLeft->m_anKeys[n + j] = pRight->m_anKeys[j];
        pLeft->m_apValues[n + j] = pRight->m_apValues[j];
        pLeft->m_apChildren[n + j] = pRight->m_apChildren[j];
    }
    pLeft->m_apChildren[n + pRight->m_nCount] = pRight->m_apChildren[pRight->m_nCount];
    pLeft->m_nCount = n + pRight->m_nCount;
    ReturnTreeNode(*pTree, pRight);
    RemoveEntryAt(pNode, l); // the separator and the right pointer
}

// Deletes the key below pNode; whether pNode still holds more than 8.
bool RemoveFrom(ObjectNameTree* pTree, TreeNode* pNode, std::uint32_t nKey, bool& bRemoved)
{
    std::uint32_t i = 0;
    while (i < pNode->m_nCount && pNode->m_anKeys[i] < nKey) ++i;
    std::uint32_t c = i;
    bool bChildFull = true;
    if (i < pNode->m_nCount && pNode->m_anKeys[i] == nKey) {
        if (IsLeaf(pNode)) {
            RemoveEntryAt(pNode, i);
            bRemoved = true;
            return pNode->m_nCount > 8;
        }
        const TreeNode* pSmallest = pNode->m_apChildren[i + 1];
        while (!IsLeaf(pSmallest)) pSmallest = pSmallest->m_apChildren[0];
        pNode->m_anKeys[i] = pSmallest->m_anKeys[0];
        pNode->m_apValues[i] = pSmallest->m_apValues[0];
        c = i + 1;
        bChildFull = RemoveFrom(pTree, pNode->m_apChildren[c], pNode->m_anKeys[i], bRemoved);
    } else {
        TreeNode* const pChild = pNode->m_apChildren[i];
        if (!pChild) return pNode->m_nCount > 8;
        bChildFull = RemoveFrom(pTree, pChild, nKey, bRemoved);
    }
    if (!bChildFull) RepairChild(pTree, pNode, c);
    return pNode->m_nCount > 8;
}

// ---- Slots -------------------------------------------------------------------

void LinkSlotToOwner(SceneDatabaseState* pOwner, ObjectSlot* pSlot)
{
    pSlot->m_pOwner = pOwner;
    pSlot->m_pPrevOfOwner = nullptr;
    pSlot->m_pNextOfOwner = pOwner->m_pFirstSlot;
    if (pOwner->m_pFirstSlot) pOwner->m_pFirstSlot->m_pPrevOfOwner = pSlot;
    pOwner->m_pFirstSlot = pSlot;
}

void UnlinkSlotFromOwner(ObjectSlot* pSlot)
{
    SceneDatabaseState* const pOwner = pSlot->m_pOwner;
    if (pOwner) {
        if (pSlot->m_pPrevOfOwner)
            pSlot->m_pPrevOfOwner->m_pNextOfOwner = pSlot->m_pNextOfOwner;
        else
            pOwner->m_pFirstSlot = pSlot->m_pNextOfOwner;
        if (pSlot->m_pNextOfOwner) pSlot->m_pNextOfOwner->m_pPrevOfOwner = pSlot->m_pPrevOfOwner;
    }
    pSlot->m_pPrevOfOwner = nullptr;
    pSlot->m_pNextOfOwner = nullptr;
    pSlot->m_pOwner = nullptr;
}

void UnlinkSlotFromName(ObjectSlot* pSlot)
{
    ObjectNameEntry* const pEntry = pSlot->m_pNameEntry;
    if (pSlot->m_pNewerOfName)
        pSlot->m_pNewerOfName->m_pOlderOfName = pSlot->m_pOlderOfName;
    else
        pEntry->m_pNewestSlot = pSlot->m_pOlderOfName;
    if (pSlot->m_pOlderOfName) pSlot->m_pOlderOfName->m_pNewerOfName = pSlot->m_pNewerOfName;
    pSlot->m_pNewerOfName = nullptr;
    pSlot->m_pOlderOfName = nullptr;
    pSlot->m_pNameEntry = nullptr;
}

void FreeSlot(CFrameworkContext* pContext, ObjectSlot* pSlot)
{
    pSlot->~ObjectSlot();
    pContext->GetAllocatorA()->Free(pSlot);
}

} // namespace

bool CreateObjectNameTree(CFrameworkContext* pContext, CTask* pTask, vexa::IMemoryAllocator* pAllocator,
                          std::uint32_t nCapacity)
{
    LockWord& lock = pContext->NameTreeLock();
    AcquireWriteSpinLock(lock, pTask);
    DestroyObjectNameTree(pContext);
    ReleaseWriteSpinLock(lock);

    AcquireWriteSpinLock(lock, pTask);
    auto* pTree =
        pAllocator
            ? static_cast<ObjectNameTree*>(pAllocator->AllocateZeroed(sizeof(ObjectNameTree), &kFrameworkTag))
            : nullptr;
    if (!pTree) {
        ReleaseWriteSpinLock(lock);
        return false;
    }
    new (pTree) ObjectNameTree;
    const std::uint64_t nEntries = std::uint64_t{nCapacity} + 1;
    void* pExtra = nullptr;
    if (!InitTreeNodePool(*pTree, pAllocator, nCapacity,
                          nEntries * (sizeof(ObjectNameEntry) + sizeof(NameEntryCell)), &pExtra)) {
        pAllocator->Free(pTree);
        ReleaseWriteSpinLock(lock);
        return false;
    }
    auto* const pEntries = static_cast<ObjectNameEntry*>(pExtra);
    auto* const pCells = reinterpret_cast<NameEntryCell*>(pEntries + nEntries);
    for (std::uint64_t i = nEntries; i > 0; --i) {
        ObjectNameEntry* const pEntry = new (pEntries + i - 1) ObjectNameEntry;
        NameEntryCell* const pCell = new (pCells + i - 1) NameEntryCell{pEntry, pTree->m_pFreeEntries};
        pTree->m_pFreeEntries = pCell;
    }
    pTree->m_nEntryCapacity = nEntries;
    pContext->NameTree() = pTree;
    ReleaseWriteSpinLock(lock);
    return true;
}

void DestroyObjectNameTree(CFrameworkContext* pContext)
{
    ObjectNameTree*& pTree = pContext->NameTree();
    if (!pTree) return;
    vexa::IMemoryAllocator* const pAllocator = pTree->m_pAllocator;
    ReleaseAllListNodes(*pTree);
    pTree->~ObjectNameTree();
    pAllocator->Free(pTree);
    pTree = nullptr;
}

bool InsertObjectName(ObjectNameTree* pTree, std::uint32_t nNameHash, const ObjectNameEntry& entryTemplate)
{
    if (!pTree || !pTree->m_pRoot) return false;
    ObjectNameEntry* const pEntry = TakeNameEntry(pTree);
    if (!pEntry) return false;
    TreeNode* pUp = nullptr;
    if (InsertInto(pTree, pTree->m_pRoot, nNameHash, pEntry, &pUp) == EInsert::Present) {
        ReturnNameEntry(pTree, pEntry);
        return false;
    }
    // A root that split stays the root, now one entry over two children.
    pEntry->m_nLockWord.store(entryTemplate.m_nLockWord.load());
    pEntry->m_nNameHash = nNameHash;
    pEntry->m_pNewestSlot = entryTemplate.m_pNewestSlot;
    pEntry->m_pNameWord = entryTemplate.m_pNameWord;
    ++pTree->m_nEntryCount;
    return true;
}

ObjectNameEntry* FindObjectName(const ObjectNameTree* pTree, std::uint32_t nNameHash)
{
    const TreeNode* pNode = pTree ? pTree->m_pRoot : nullptr;
    while (pNode) {
        std::uint32_t i = 0;
        while (i < pNode->m_nCount && pNode->m_anKeys[i] < nNameHash) ++i;
        if (i < pNode->m_nCount && pNode->m_anKeys[i] == nNameHash) return pNode->m_apValues[i];
        pNode = pNode->m_apChildren[i];
    }
    return nullptr;
}

bool RemoveObjectName(ObjectNameTree* pTree, std::uint32_t nNameHash)
{
    ObjectNameEntry* const pEntry = FindObjectName(pTree, nNameHash);
    if (!pEntry) return false;
    ReturnNameEntry(pTree, pEntry);
    bool bRemoved = false;
    RemoveFrom(pTree, pTree->m_pRoot, nNameHash, bRemoved);
    TreeNode* const pRoot = pTree->m_pRoot;
    if (pRoot->m_nCount == 0 && pRoot->m_apChildren[0]) {
        pTree->m_pRoot = pRoot->m_apChildren[0];
        ReturnTreeNode(*pTree, pRoot);
    }
    if (bRemoved) --pTree->m_nEntryCount;
    return bRemoved;
}

void ReleaseNameEntry(ObjectNameEntry* pEntry, CTask* pTask, CFrameworkContext* pContext)
{
    if (pEntry->m_pNewestSlot) {
        ReleaseBitLock(pEntry->m_nLockWord, kNameEntryLockBit);
        return;
    }
    const std::uint32_t nNameHash = pEntry->m_nNameHash;
    ReleaseBitLock(pEntry->m_nLockWord, kNameEntryLockBit);
    LockWord& lock = pContext->NameTreeLock();
    AcquireWriteSpinLock(lock, pTask);
    // Another slot may have taken the name meanwhile.
    ObjectNameTree* const pTree = pContext->NameTree();
    const ObjectNameEntry* const pFound = FindObjectName(pTree, nNameHash);
    if (pFound && !pFound->m_pNewestSlot) RemoveObjectName(pTree, nNameHash);
    ReleaseWriteSpinLock(lock);
}

ObjectSlot* CreateObjectSlot(SceneDatabaseState* pOwner, CTask* pTask, CFrameworkContext* pContext,
                             ObjectRecord* pObject, const void* pNameWord, std::uint32_t nNameHash)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    void* const pBlock =
        pAllocator ? pAllocator->AllocateZeroed(sizeof(ObjectSlot), &kFrameworkTag) : nullptr;
    if (!pBlock) return nullptr;
    auto* const pSlot = new (pBlock) ObjectSlot;
    LinkSlotToOwner(pOwner, pSlot);
    if (nNameHash != 0) {
        LockWord& lock = pContext->NameTreeLock();
        AcquireWriteSpinLock(lock, pTask);
        ObjectNameTree* const pTree = pContext->NameTree();
        ObjectNameEntry entryTemplate;
        entryTemplate.m_nNameHash = nNameHash;
        entryTemplate.m_pNameWord = pNameWord;
        InsertObjectName(pTree, nNameHash, entryTemplate);
        ObjectNameEntry* const pEntry = FindObjectName(pTree, nNameHash);
        if (!pEntry) {
            UnlinkSlotFromOwner(pSlot);
            FreeSlot(pContext, pSlot);
            ReleaseWriteSpinLock(lock);
            return nullptr;
        }
        AcquireBitLock(pEntry->m_nLockWord, kNameEntryLockBit);
        if (ObjectSlot* pNewest = pEntry->m_pNewestSlot) {
            if (GetSlotOwnerFile(pNewest, pTask) == GetSlotOwnerFile(pSlot, pTask)) {
                // The same object database file defines the name twice.
                ReleaseWriteSpinLock(lock);
                ReleaseNameEntry(pEntry, pTask, pContext);
                UnlinkSlotFromOwner(pSlot);
                FreeSlot(pContext, pSlot);
                return nullptr;
            }
        }
        pSlot->m_pOlderOfName = pEntry->m_pNewestSlot;
        if (pEntry->m_pNewestSlot) pEntry->m_pNewestSlot->m_pNewerOfName = pSlot;
        pEntry->m_pNewestSlot = pSlot;
        pSlot->m_pNameEntry = pEntry;
        ReleaseBitLock(pEntry->m_nLockWord, kNameEntryLockBit);
        ReleaseWriteSpinLock(lock);
    }
    if (pObject) {
        LockObjectSlotList(pObject, pTask);
        LinkSlotToObject(pObject, pSlot);
        UnlockObjectSlotList(pObject);
    }
    return pSlot;
}

void DestroyObjectSlot(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext, bool bLockOwner)
{
    ObjectNameEntry* const pEntry = pSlot->m_pNameEntry;
    if (pEntry) AcquireBitLock(pEntry->m_nLockWord, kNameEntryLockBit);
    AcquireBitLock(pSlot->m_nLockWord, kSlotLinkLockBit);
    if (pEntry) {
        UnlinkSlotFromName(pSlot);
        ReleaseNameEntry(pEntry, pTask, pContext);
    }
    SceneDatabaseState* const pOwner = pSlot->m_pOwner;
    const bool bOnDemand = pOwner && pOwner->IsOnDemand();
    if (pOwner) {
        constexpr std::uint32_t kOwnerListBits = 0xc0000000u;
        if (bLockOwner) AcquireSlotBits(pOwner->m_nLockWord, kOwnerListBits, pTask);
        UnlinkSlotFromOwner(pSlot);
        if (bLockOwner) ReleaseBitLock(pOwner->m_nLockWord, kOwnerListBits);
    }
    ReleaseBitLock(pSlot->m_nLockWord, kSlotLinkLockBit);
    if (ObjectRecord* pObject = pSlot->m_pObject) {
        // An on-demand slot holds no reference of its own: it stays on its
        // object's slot list and goes when the object is detached.
        if (!bOnDemand) ReleaseObjectReference(pObject, pTask, pContext);
        return;
    }
    UnlinkSlotFromObject(pContext, pSlot);
}

void DestroyObjectSlotLocked(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext)
{
    DestroyObjectSlot(pSlot, pTask, pContext, true);
}

ObjectSlot* AddObjectNameToSceneDatabase(CFrameworkContext* pContext, CTask* pTask, ObjectRecord* pObject,
                                         const void* pNameWord, std::uint32_t nNameHash)
{
    ObjectRecord* const pTop = pContext->SceneDatabaseTop();
    auto* const pState = pTop ? static_cast<SceneDatabaseState*>(pTop->m_pInstance) : nullptr;
    if (!pState) return nullptr;
    constexpr std::uint32_t kSlotListLock = 0x40000000u;
    constexpr std::uint32_t kSlotListChanged = 0x10000000u;
    AcquireSlotBits(pState->m_nLockWord, kSlotListLock, pTask);
    ObjectSlot* const pSlot = CreateObjectSlot(pState, pTask, pContext, pObject, pNameWord, nNameHash);
    if (pSlot && pObject) AddObjectReference(pObject);
    pState->m_nLockWord.fetch_or(kSlotListChanged);
    ReleaseBitLock(pState->m_nLockWord, kSlotListLock);
    return pSlot;
}

ObjectSlot* AcquireObjectByNameHash(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nNameHash)
{
    LockWord& lock = pContext->NameTreeLock();
    AcquireReadSpinLock(lock, pTask);
    AcquireReadSpinLock(lock, pTask);
    const ObjectNameEntry* const pEntry = FindObjectName(pContext->NameTree(), nNameHash);
    ReleaseReadSpinLock(lock);
    ObjectSlot* pSlot = pEntry ? pEntry->m_pNewestSlot : nullptr;
    if (pSlot && !AcquireSlotObject(pSlot, pTask, pContext)) pSlot = nullptr;
    ReleaseReadSpinLock(lock);
    return pSlot;
}

bool AcquireSlotObject(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext)
{
    SceneDatabaseState* const pOwner = pSlot->m_pOwner;
    if (pOwner && pOwner->IsOnDemand()) {
        AcquireSlotBits(pSlot->m_nLockWord, kSlotWriteLockBit, pTask);
        if (pSlot->m_pObject)
            AddObjectReference(pSlot->m_pObject);
        else
            CreateSlotObject(pOwner, pTask, pContext, pSlot); // its creation reference is the acquirer's
        const bool bHasObject = pSlot->m_pObject != nullptr;
        ReleaseBitLock(pSlot->m_nLockWord, kSlotWriteLockBit);
        return bHasObject;
    }
    if (!pSlot->m_pObject) {
        AcquireSlotBits(pSlot->m_nLockWord, kSlotWriteLockBit, pTask);
        if (!pSlot->m_pObject && pOwner)
            CreateSlotObject(pOwner, pTask, pContext, pSlot); // the creation reference stays with the slot
        ReleaseBitLock(pSlot->m_nLockWord, kSlotWriteLockBit);
        if (!pSlot->m_pObject) return true;
    }
    AddObjectHandle(pSlot->m_pObject);
    return true;
}

void ReleaseAcquiredObject(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext)
{
    const SceneDatabaseState* const pOwner = pSlot->m_pOwner;
    if (pOwner && pOwner->IsOnDemand()) {
        ReleaseSlotObjectReference(pSlot, pTask, pContext);
        return;
    }
    if (ObjectRecord* pObject = pSlot->m_pObject) ReleaseObjectHandle(pObject, pTask, pContext);
}

} // namespace pelk
