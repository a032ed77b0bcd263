#pragma once
// Framework objects that hold ordered collections of other objects:
//
//   Array  (TypeInfo::Object::Container::List::Array) a list container
//          (CArrayContainer behind the IListContainer interface) that
//          task-graph nodes and script host functions fill, scan and
//          empty; the record's instance is the IListContainer pointer,
//          for any type that passes IsOrInheritsFromType3A683488. Each
//          entry holds one plain reference (reference count only): the
//          record stays, its instance may go. An object whose instance was
//          destroyed stays listed until RemoveDetached or an add that
//          reuses its place.
//   Stack  (TypeInfo::Object::Container::Stack) a last-in-first-out holder
//          (CObjectStack); each entry holds a reference and a strong
//          reference, so its object lives while it is on the stack.
//
// Entry arrays and the containers themselves come from allocator C of the
// context (tag 0x3069); a container keeps that allocator for its growth and
// its end. Storage grows by whole extend steps ("ArrayExtendLength",
// "StackExtendDepth"; a step of 0 counts as 1) and never shrinks. A
// container never holds more than kMaxContainerEntries entries, the most
// an ObjectArrayRef can count; an add beyond fails like a failed growth.
//
// Concurrency: each container has its own spin lock. Every operation holds
// it for its whole duration (reference releases included) except
// GetAtLocked and GetLastListContainerEntry, which read without it;
// Lock/Unlock let a caller hold it across several GetAtLocked calls.
// Reference words change only by compare-and-swap, so containers on
// different threads may share records.

#include "engine/framework/FixedObjectTypeInfo.h"
#include "engine/framework/LockWords.h"

#include <cstdint>

namespace vexa {
class IMemoryAllocator;
}

namespace pelk {

class CFrameworkContext;
class CTask;
class ITypeInfo;
struct ObjectRecord;

inline constexpr std::uint32_t kContainerTypeHash = 0x6bfb9506u; // "Container"
inline constexpr std::uint32_t kListTypeHash = 0x3a683488u;      // "List"
inline constexpr std::uint32_t kArrayTypeHash = 0x2eb79141u;
inline constexpr std::uint32_t kStackTypeHash = 0xbb29546eu;

inline constexpr std::uint32_t kArrayMaxLengthHash = 0xfc63fb31u;
inline constexpr std::uint32_t kArrayExtendLengthHash = 0x04e203a7u;
inline constexpr std::uint32_t kNodeObjectNameHashArrayHash = 0xff26ee41u;
inline constexpr std::uint32_t kStackMaxDepthHash = 0x56cb1959u;
inline constexpr std::uint32_t kStackExtendDepthHash = 0xfddf4981u;

inline constexpr std::uint32_t kDefaultContainerLength = 16;
inline constexpr std::uint32_t kMaxContainerEntries = 0x00ffffffu;

// A view of consecutive object pointers: the pointer and a word holding the
// element count (bits 0-23), the kind 1 (bits 24-27: 0x01000000 is always
// set) and a flag of the caller's (bit 31). The framework passes the same
// pair to script functions as an object array.
inline constexpr std::uint32_t kObjectArrayKind = 0x01000000u;
inline constexpr std::uint32_t kObjectArrayFlag = 0x80000000u;
struct ObjectArrayRef {
    ObjectRecord** m_ppObjects = nullptr;
    std::uint32_t m_nWord = 0;

    std::uint32_t GetCount() const { return m_nWord & kMaxContainerEntries; }
};

// A list container, in the order of its operations.
class IListContainer {
public:
    // Frees the entry storage.
    virtual ~IListContainer() = default;
    // AddRange with one record.
    virtual bool Add(ObjectRecord* pRecord) = 0;
    // Appends the records in order (a null pointer is stored as null), each
    // non-null one gaining one reference count; grows when full. False,
    // with nothing appended, when the storage cannot grow.
    virtual bool AddRange(ObjectRecord* const* ppRecords, std::uint32_t nCount) = 0;
    // Takes the lock and keeps it; the entry count.
    virtual std::uint32_t Lock() = 0;
    virtual void Unlock() = 0;
    // The entry at the index without lock or bounds check: for a caller
    // that holds the lock and stays below the count.
    virtual ObjectRecord* GetAtLocked(std::uint32_t nIndex) = 0;
    // The entry at the index; null when the index is not below the count.
    virtual ObjectRecord* GetAt(std::uint32_t nIndex) = 0;
    virtual std::uint32_t GetCount() = 0;
    // Drops every entry's reference count (detaching and freeing a record
    // whose word reaches 0); count 0, storage kept.
    virtual void Clear(CTask* pTask, CFrameworkContext* pContext) = 0;
    // Removes null entries and entries whose object has no instance (their
    // counts dropped); the others keep their order.
    virtual void RemoveDetached(CTask* pTask, CFrameworkContext* pContext) = 0;
    // The entries from nStart, at most nCount of them, both clamped to the
    // entries there are; the pointer is null when none is left. Pointers stay
    // valid until the container changes.
    virtual ObjectArrayRef& GetRange(ObjectArrayRef& out, std::uint32_t nStart, std::uint32_t nCount,
                                     bool bFlag) = 0;
};

// The instance of an Array object.
class CArrayContainer final : public IListContainer {
public:
    // Takes over the entry array (nCapacity slots, the first nCount in use,
    // null when nCapacity is 0) allocated from pAllocator.
    CArrayContainer(ObjectRecord** ppEntries, vexa::IMemoryAllocator* pAllocator, std::uint32_t nCapacity,
                    std::uint32_t nCount, std::uint32_t nExtendLength);
    ~CArrayContainer() override;
    CArrayContainer(const CArrayContainer&) = delete;
    CArrayContainer& operator=(const CArrayContainer&) = delete;

    bool Add(ObjectRecord* pRecord) override;
    bool AddRange(ObjectRecord* const* ppRecords, std::uint32_t nCount) override;
    std::uint32_t Lock() override;
    void Unlock() override;
    ObjectRecord* GetAtLocked(std::uint32_t nIndex) override { return m_ppEntries[nIndex]; }
    ObjectRecord* GetAt(std::uint32_t nIndex) override;
    std::uint32_t GetCount() override;
    void Clear(CTask* pTask, CFrameworkContext* pContext) override;
    void RemoveDetached(CTask* pTask, CFrameworkContext* pContext) override;
    ObjectArrayRef& GetRange(ObjectArrayRef& out, std::uint32_t nStart, std::uint32_t nCount,
                             bool bFlag) override;

    std::uint32_t GetCapacity() const { return m_nCapacity; }
    std::uint32_t GetExtendLength() const { return m_nExtendLength; }
    // The allocator that owns the storage and the container itself.
    vexa::IMemoryAllocator* GetAllocator() const { return m_pAllocator; }

private:
    friend bool AddObjectToListContainer(CArrayContainer*, CTask*, CFrameworkContext*, ObjectRecord*);
    friend void RemoveObjectFromListContainer(CArrayContainer*, CTask*, CFrameworkContext*, ObjectRecord*);
    friend void RemoveListContainerEntryAt(CArrayContainer*, CTask*, CFrameworkContext*, std::uint32_t);
    friend void ReleaseListContainerEntryAt(CArrayContainer*, CTask*, CFrameworkContext*, std::uint32_t);
    friend ObjectRecord* GetLastListContainerEntry(CArrayContainer*);

    // With the lock held: room for nMore entries after the count, growing
    // by whole extend steps; false when the storage cannot grow.
    bool ReserveLocked(std::uint32_t nMore);
    // With the lock held: takes the entry at the index out, moving the later
    // ones down (its count is the caller's to drop).
    void RemoveAtLocked(std::uint32_t nIndex);

    ObjectRecord** m_ppEntries;
    vexa::IMemoryAllocator* m_pAllocator;
    std::uint32_t m_nCapacity;
    std::uint32_t m_nCount;
    std::uint32_t m_nExtendLength; // "ArrayExtendLength"
    LockWord m_lock{0};
};

// The instance of a Stack object.
class CObjectStack final {
public:
    // Takes over the zeroed entry array of nCapacity slots (null when
    // nCapacity is 0) allocated from pAllocator.
    CObjectStack(ObjectRecord** ppEntries, vexa::IMemoryAllocator* pAllocator, std::uint32_t nCapacity,
                 std::uint32_t nExtendDepth);
    virtual ~CObjectStack();
    CObjectStack(const CObjectStack&) = delete;
    CObjectStack& operator=(const CObjectStack&) = delete;

    // Puts the object on top with a reference and a strong reference,
    // growing by one extend step (new slots zeroed) when full. False, with
    // no change, when the stack cannot grow or the record is null.
    bool Push(CFrameworkContext* pContext, ObjectRecord* pRecord);
    // Takes the top object off and drops the stack's references to it; the
    // record, or null on an empty stack. A caller that keeps the object must
    // hold a reference of its own.
    ObjectRecord* Pop(CTask* pTask, CFrameworkContext* pContext);
    // Puts the new object in place of the topmost entry of the old one
    // (dropping the stack's references to the old one, taking them on the
    // new one); false, with no change, when the old one is not on the stack
    // or the new one is null.
    bool Replace(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pOld, ObjectRecord* pNew);
    // Drops every entry from the top down; depth 0, storage kept.
    void Clear(CTask* pTask, CFrameworkContext* pContext);

    std::uint32_t GetDepth() const { return m_nDepth; }
    std::uint32_t GetCapacity() const { return m_nCapacity; }
    std::uint32_t GetExtendDepth() const { return m_nExtendDepth; }
    // The allocator that owns the storage and the stack itself.
    vexa::IMemoryAllocator* GetAllocator() const { return m_pAllocator; }
    // The entry at the index from the bottom, or null beyond the depth;
    // read without the lock.
    ObjectRecord* GetAt(std::uint32_t nIndex) const
    {
        return nIndex < m_nDepth ? m_ppEntries[nIndex] : nullptr;
    }

private:
    ObjectRecord** m_ppEntries;
    vexa::IMemoryAllocator* m_pAllocator;
    std::uint32_t m_nCapacity;
    std::uint32_t m_nDepth;
    std::uint32_t m_nExtendDepth; // "StackExtendDepth"
    LockWord m_lock{0};
};

// Direct operations on an Array's container.
// Adds the record with one reference count unless it is listed already
// (true, no change). The first place of a destroyed object (no instance)
// or a released entry (null) is reused, dropping the old entry's count;
// otherwise the record is appended. False for a null record or when the
// storage cannot grow.
bool AddObjectToListContainer(CArrayContainer* pContainer, CTask* pTask, CFrameworkContext* pContext,
                              ObjectRecord* pRecord);
// Removes the first entry of the record, dropping its count; the later
// entries move down. No change when the record is not listed.
void RemoveObjectFromListContainer(CArrayContainer* pContainer, CTask* pTask, CFrameworkContext* pContext,
                                   ObjectRecord* pRecord);
// Removes the entry at the index (dropping its count); nothing beyond the
// count.
void RemoveListContainerEntryAt(CArrayContainer* pContainer, CTask* pTask, CFrameworkContext* pContext,
                                std::uint32_t nIndex);
// Drops the count of the entry at the index and leaves a null entry in its
// place; count and order stay. Nothing beyond the count.
void ReleaseListContainerEntryAt(CArrayContainer* pContainer, CTask* pTask, CFrameworkContext* pContext,
                                 std::uint32_t nIndex);
// The last entry, or null when empty; read without the lock.
ObjectRecord* GetLastListContainerEntry(CArrayContainer* pContainer);

// The Array's type-info operations. Creation reads "ArrayMaxLength" and
// "ArrayExtendLength" (16 and 16 by default) and lists, in order, the live
// objects named by "NodeObjectNameHashArray" (a name without object is
// skipped), with room for the larger of the two counts; stage 0 of the build
// is left to BuildArrayElements. False, with no instance, no count kept and
// the record's dependency list released, when memory runs out.
bool CreateArrayInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                         const CreationParameterList* pParams);
void DestroyArrayInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord);
// Stage 0: one build step of every listed object that is still building;
// done (stage 1) once none is.
bool BuildArrayElements(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        std::uint32_t& nStage, bool& bFailed);
// The Stack's: "StackMaxDepth" slots and the "StackExtendDepth" step (16 and
// 16 by default), failing as the Array's creation does. Its build step
// reports success without ever marking stage 0 done: StepObjectBuild answers
// true every time while the state word never shows all stages done.
bool CreateStackInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                         const CreationParameterList* pParams);
void DestroyStackInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord);

class CArrayTypeInfo final : public CFixedObjectTypeInfo {
public:
    CArrayTypeInfo();
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override
    {
        return CreateArrayInstance(pTask, pContext, pRecord, pParams);
    }
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        DestroyArrayInstance(pTask, pContext, pRecord);
    }
    bool QueryTypeFlag() override { return true; }
    bool BuildStep(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                   bool& bFailed) override
    {
        return BuildArrayElements(pTask, pContext, pRecord, nStage, bFailed);
    }
};

class CStackTypeInfo final : public CFixedObjectTypeInfo {
public:
    CStackTypeInfo();
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override
    {
        return CreateStackInstance(pTask, pContext, pRecord, pParams);
    }
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        DestroyStackInstance(pTask, pContext, pRecord);
    }
    bool QueryTypeFlag() override { return true; }
    // Kept as the type always answered: success, stage 0 left pending.
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
};

// The process-wide type infos of the two types.
CArrayTypeInfo* GetArrayObjectTypeInfo();
CStackTypeInfo* GetStackObjectTypeInfo();

// Type tests: whether a base of the type, at any depth, is "List", Array
// or Stack; the IsOr forms also accept the type itself. A null type or a
// base that is not registered answers false.
bool InheritsFromType3A683488(ITypeInfo* pInfo, CFrameworkContext* pContext);
bool InheritsFromArray(ITypeInfo* pInfo, CFrameworkContext* pContext);
bool InheritsFromStack(ITypeInfo* pInfo, CFrameworkContext* pContext);
bool IsOrInheritsFromType3A683488(ITypeInfo* pInfo, CFrameworkContext* pContext);
bool IsOrInheritsFromArray(ITypeInfo* pInfo, CFrameworkContext* pContext);
bool IsOrInheritsFromStack(ITypeInfo* pInfo, CFrameworkContext* pContext);

} // namespace pelk
