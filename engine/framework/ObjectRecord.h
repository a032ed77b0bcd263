#pragma once
// Object records and slots: every live framework object is one
// ObjectRecord (two reference counts, a build-state word, its type info and
// the instance the type info made); named objects are reached through
// ObjectSlots, each owned by one scene database, carrying one name and
// pointing to the record that currently stands for it.
//
// Reference word (changed only by compare-and-swap): bits 0-14 count every
// holder, strong or not; bits 16-30 count the strong holders that keep the
// instance alive; bits 15 and 31 stay 0. Both counts are 15-bit; counting
// beyond is the callers' to avoid (a debug build asserts).
//
// State word (compare-and-swap only; also the lock-and-count word of the
// record's dependency list): bits 0-15 dependencies appended, bits 20-27
// build stages done (stage i is bit 20+i), bit 29 busy (a build step runs),
// bit 30 slot-list lock, bit 31 dependency-list write lock. The build and
// slot operations here touch only bits 20-30.
//
// Any thread may call any of these. A lock bit is waited for with the
// yielding bit lock when a task is given, with the plain spin otherwise.
// Lock order: a slot's write lock, then the record's locks taken inside
// ReleaseObjectReference. Records and slots are allocated and freed through
// allocator A of the context.

#include "engine/framework/LockWords.h"

#include <atomic>
#include <cstdint>

namespace pelk {

class CFrameworkContext;
class CTask;
class IObjectTypeInfo;
struct DependencyNode;
struct ObjectSlot;
struct PropertyTable;
struct ResourceSlot;

inline constexpr std::uint32_t kReferenceCountMask = 0x00007fffu;
inline constexpr std::uint32_t kStrongCountMask = 0x7fff0000u;
inline constexpr std::uint32_t kStrongCountUnit = 0x00010000u;

inline constexpr std::uint32_t kDependencyCountMask = 0x0000ffffu;
inline constexpr std::uint32_t kBuildStageShift = 20;
inline constexpr std::uint32_t kBuildStagesMask = 0x0ff00000u;
inline constexpr std::uint32_t kBuildStageCount = 8;
inline constexpr std::uint32_t kObjectBusyBit = 0x20000000u;
inline constexpr std::uint32_t kObjectSlotListLockBit = 0x40000000u;
inline constexpr std::uint32_t kDependencyListWriteLockBit = 0x80000000u;

// Slot lock word bits.
inline constexpr std::uint32_t kSlotWriteLockBit = 0x80000000u;
inline constexpr std::uint32_t kSlotLinkLockBit = 0x40000000u;

// The creation parameter that names the object another object depends on.
inline constexpr std::uint32_t kDependencyObjectParameterHash = 0x01ab8e7e;

struct ObjectRecord {
    std::atomic<std::uint32_t> m_nReferenceWord{0};
    std::atomic<std::uint32_t> m_nStateWord{0};
    DependencyNode* m_pDependencyChain = nullptr; // head of the dependency list's chain
    IObjectTypeInfo* m_pTypeInfo = nullptr;
    void* m_pInstance = nullptr;
    ObjectRecord* m_pDependencyObject = nullptr; // held with one strong reference
    PropertyTable* m_pPropertyTable = nullptr;   // only while the context keeps property tables
    ObjectSlot* m_pFirstSlot = nullptr;

    std::uint32_t GetReferenceCount() const { return m_nReferenceWord.load() & kReferenceCountMask; }
    std::uint32_t GetStrongCount() const { return (m_nReferenceWord.load() & kStrongCountMask) >> 16; }
    std::uint32_t GetBuildStages() const { return m_nStateWord.load() & kBuildStagesMask; }
    bool IsBuilt() const { return GetBuildStages() == kBuildStagesMask; }
};

// The name entry of the object name tree that slots of one name share.
struct ObjectNameEntry {
    std::atomic<std::uint32_t> m_nLockWord{0}; // bit 31 write lock
    std::uint32_t m_nNameHash = 0;
    ObjectSlot* m_pNewestSlot = nullptr;
    const void* m_pNameWord = nullptr;
};

// The instance of a scene database, the owner of slots.
struct SceneDatabaseState {
    std::uint32_t m_nFlags = 0; // bit 31: on-demand
    std::atomic<std::uint32_t> m_nLockWord{0};
    std::uint32_t m_nStackSequence = 0;
    ObjectSlot* m_pFirstSlot = nullptr;
    ObjectRecord* m_pBelow = nullptr;
    ObjectRecord* m_pSameLevel = nullptr;
    ResourceSlot* m_pDatabaseFile = nullptr; // one use held

    bool IsOnDemand() const { return (m_nFlags & 0x80000000u) != 0; }
};

struct ObjectSlot {
    std::atomic<std::uint32_t> m_nLockWord{0};
    ObjectRecord* m_pObject = nullptr;
    ObjectSlot* m_pPrevOfObject = nullptr;
    ObjectSlot* m_pNextOfObject = nullptr;
    SceneDatabaseState* m_pOwner = nullptr; // null once the owner let the slot go
    ObjectSlot* m_pPrevOfOwner = nullptr;
    ObjectSlot* m_pNextOfOwner = nullptr;
    ObjectNameEntry* m_pNameEntry = nullptr;
    ObjectSlot* m_pNewerOfName = nullptr;
    ObjectSlot* m_pOlderOfName = nullptr;
};

// Waits until no bit of the mask is set in the word and sets them all;
// returns the word as it was just before. The yielding form runs a helping
// step for the task between attempts. Released by ReleaseBitLock.
std::uint32_t AcquireBitLock(std::atomic<std::uint32_t>& word, std::uint32_t nMask);
std::uint32_t AcquireBitLockYielding(std::atomic<std::uint32_t>& word, std::uint32_t nMask, CTask* pTask);
inline void ReleaseBitLock(std::atomic<std::uint32_t>& word, std::uint32_t nMask)
{
    word.fetch_and(~nMask, std::memory_order_release);
}

// Adds one reference and one strong reference; the new strong count.
std::uint32_t AddObjectReference(ObjectRecord* pRecord);
// Adds one plain reference (bits 0-14 only): the holder may find the
// instance gone but the record stays. The new reference count.
std::uint32_t AddObjectHandle(ObjectRecord* pRecord);
// Drops one reference and one strong reference. The last strong reference
// releases the dependency object and destroys the instance; a word of 0
// detaches the record and frees it. The new strong count.
std::uint32_t ReleaseObjectReference(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext);
// Drops one plain reference (the instance is untouched); a word of 0
// detaches and frees the record. The new reference count.
std::uint32_t ReleaseObjectHandle(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext);
// ReleaseObjectReference on the slot's object, under the slot's write lock
// when the owner is on-demand; 0 when the slot has no object.
std::uint32_t ReleaseSlotObjectReference(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext);
// Releases one strong reference of an object: through its first slot when
// it has one, on the record directly otherwise.
std::uint32_t ReleaseObjectThroughSlot(ObjectRecord* pRecord, CFrameworkContext* pContext);

// The slot's object while the slot has an owner, else null.
ObjectRecord* GetSlotObject(const ObjectSlot* pSlot);
std::uint32_t GetSlotNameHash(const ObjectSlot* pSlot);
const void* GetSlotNameWord(const ObjectSlot* pSlot);
// The owner's object database file, read under the slot's link lock.
ResourceSlot* GetSlotOwnerFile(ObjectSlot* pSlot, CTask* pTask);

void LockObjectSlotList(ObjectRecord* pRecord, CTask* pTask);
void UnlockObjectSlotList(ObjectRecord* pRecord);
// With the slot-list lock held: the slot stands for the record and becomes
// its first slot.
void LinkSlotToObject(ObjectRecord* pRecord, ObjectSlot* pSlot);
// Takes the slot off its object's list; a slot without an owner is freed.
void UnlinkSlotFromObject(CFrameworkContext* pContext, ObjectSlot* pSlot);
// Unlinks every slot, drops the property table, type info and instance
// (DestroyInstance is not called here).
void DetachObjectRecord(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext);

// True with the busy bit held and the first unfinished stage in nStage;
// false when every stage is done.
bool BeginObjectBuildStage(ObjectRecord* pRecord, CTask* pTask, std::uint32_t& nStage);
// Marks stages below nStage done and clears the busy bit; the state word
// as it was before the busy bit was cleared.
std::uint32_t EndObjectBuildStage(ObjectRecord* pRecord, std::uint32_t nStage);
// Runs one build step of the type; true when the object is completely built
// afterwards. A failed step leaves the object built without an instance.
bool StepObjectBuild(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext);

} // namespace pelk
