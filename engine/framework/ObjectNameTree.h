#pragma once
// The object database: the context's object name tree, a B-tree that maps
// each object name hash to an ObjectNameEntry listing the ObjectSlots that
// carry that name, newest first. Each slot belongs to a scene database and
// points to the ObjectRecord that stands for the name.
//
// Whoever needs an object by name calls AcquireObjectByNameHash, reads
// GetSlotObject of the slot and gives it back with ReleaseAcquiredObject.
// A slot of an on-demand scene database creates its object at the first
// acquisition (under the slot's write lock) and lets it go with the last;
// other slots get their objects while their scene database builds, and an
// acquisition of them takes a plain reference only.
//
// Tree nodes hold 9 to 18 entries (the root 0 to 18), scanned linearly.
// The tree is made for a capacity C of names: C + 1 name entries and enough
// nodes, all allocated once, so inserting and removing never allocate.
//
// Lock order: the tree's reader/writer lock (NameTreeLock of the context),
// then a name entry's lock (bit 31 of its word), then a slot's link lock
// (bit 30 of its word). A slot's write lock (bit 31) is taken with at most
// a shared tree hold. InsertObjectName, FindObjectName and RemoveObjectName
// expect the caller to hold the tree lock (write for the first and last).

#include "engine/framework/ObjectRecord.h"
#include "engine/framework/TreeNodePool.h"

#include <cstdint>

namespace pelk {

class CFrameworkContext;
class CTask;

// The tree header is its node pool: root, free nodes, blocks, allocator,
// node and entry counts, the free name-entry list and the entry capacity.
struct ObjectNameTree : TreeNodePool {};

inline constexpr std::uint32_t kNameEntryLockBit = 0x80000000u;

// Replaces the context's tree (freeing the old one) with an empty tree for
// nCapacity names, from pAllocator. False, with no tree, when an
// allocation fails.
bool CreateObjectNameTree(CFrameworkContext* pContext, CTask* pTask, vexa::IMemoryAllocator* pAllocator,
                          std::uint32_t nCapacity);
// Frees the context's tree; the context's end.
void DestroyObjectNameTree(CFrameworkContext* pContext);

// True when a new entry was made for the hash and filled from the template
// (lock word, hash, head slot, name word); false when the name is present
// or no entry is free.
bool InsertObjectName(ObjectNameTree* pTree, std::uint32_t nNameHash, const ObjectNameEntry& entryTemplate);
ObjectNameEntry* FindObjectName(const ObjectNameTree* pTree, std::uint32_t nNameHash);
// True when the name was removed; its entry goes back to the pool.
bool RemoveObjectName(ObjectNameTree* pTree, std::uint32_t nNameHash);
// Releases an entry the caller locked: a name without slots leaves the
// tree (under the tree's write lock, looked up again first).
void ReleaseNameEntry(ObjectNameEntry* pEntry, CTask* pTask, CFrameworkContext* pContext);

// A slot of the owner, naming the object (may be null) under the hash (0:
// no name). Null when allocator A or the name pool is exhausted, or when the
// owner's object database file already defines the name.
ObjectSlot* CreateObjectSlot(SceneDatabaseState* pOwner, CTask* pTask, CFrameworkContext* pContext,
                             ObjectRecord* pObject, const void* pNameWord, std::uint32_t nNameHash);
// Takes the slot off its name and its owner and lets go of its object.
// With bLockOwner the owner's slot list is locked here; otherwise the
// caller holds it.
void DestroyObjectSlot(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext, bool bLockOwner);
void DestroyObjectSlotLocked(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext);

// Names an existing object in the current scene database (one strong
// reference for the slot); null without a current scene database or when
// the slot cannot be made.
ObjectSlot* AddObjectNameToSceneDatabase(CFrameworkContext* pContext, CTask* pTask, ObjectRecord* pObject,
                                         const void* pNameWord, std::uint32_t nNameHash);

// The newest slot of the name, acquired; null when the name is unknown or
// an on-demand creation failed. Pair with ReleaseAcquiredObject.
ObjectSlot* AcquireObjectByNameHash(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nNameHash);
bool AcquireSlotObject(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext);
void ReleaseAcquiredObject(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext);

} // namespace pelk
