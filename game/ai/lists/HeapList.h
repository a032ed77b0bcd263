#pragma once
// The typed record lists that the AI's behaviour trees pass between their
// nodes. A list lives in the blackboard of the running tree instance under a
// 32-bit key hash; it is made the first time a list-writing node names a key
// that holds no list, recorded in the instance's registry of created lists
// (the blackboard entry "HeapListInfo"), and destroyed when the AI releases
// the instance's lists at the end of a decision.
//
// List kinds are a numbering of their own (not the world's record kinds):
//
//    0 forces       6 areas          12 formations
//    1 districts    7 hexes          13 tactics
//    2 troops       8 cities         14 32-bit integers (qlib::list<int>)
//    3 army units   9 gates          15 caution army-unit entries
//    4 persons     10 map objects    16 facilities
//    5 footholds   11 caution troops 17 gems
//
// Every kind but 14 is a qlib::ptr_list of record pointers. Kinds 11 and 15
// behave alike (pointer lists the caution nodes fill), but each has a class
// of its own, so that a list of caution army-unit entries says so and is
// never taken for a list of caution troops records.
// A list never owns its records, and elements are compared by pointer.
//
// The registry owns the lists it names. Each entry keeps the list pointer it
// created, and release destroys exactly those lists, once each, by pointer:
// a key that a node later set to null or to another pointer (a record, or a
// list of another key) neither leaks its first list nor gets a record or a
// shared list destroyed in its name.
//
// Thread safety: a tree instance is run by one thread at a time; the
// registry is touched without a lock. The blackboard locks its own entries
// and the list pools their nodes.

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vexa {
class BehaviorBlackboard;
class BehaviorTreeInstance;
} // namespace vexa

using HeapListKind = std::int32_t;

inline constexpr HeapListKind kHeapListForces = 0;
inline constexpr HeapListKind kHeapListDistricts = 1;
inline constexpr HeapListKind kHeapListTroops = 2;
inline constexpr HeapListKind kHeapListArmyUnits = 3;
inline constexpr HeapListKind kHeapListPersons = 4;
inline constexpr HeapListKind kHeapListFootholds = 5;
inline constexpr HeapListKind kHeapListAreas = 6;
inline constexpr HeapListKind kHeapListHexes = 7;
inline constexpr HeapListKind kHeapListCities = 8;
inline constexpr HeapListKind kHeapListGates = 9;
inline constexpr HeapListKind kHeapListObjects = 10;
inline constexpr HeapListKind kHeapListCautionTroops = 11;
inline constexpr HeapListKind kHeapListFormations = 12;
inline constexpr HeapListKind kHeapListTactics = 13;
inline constexpr HeapListKind kHeapListIntegers = 14;
inline constexpr HeapListKind kHeapListCautionArmyUnits = 15;
inline constexpr HeapListKind kHeapListFacilities = 16;
inline constexpr HeapListKind kHeapListGems = 17;
inline constexpr HeapListKind kHeapListKindCount = 18;

constexpr bool IsHeapListKind(HeapListKind nKind)
{
    return nKind >= 0 && nKind < kHeapListKindCount;
}

// The registry's blackboard entry, and the lists the AI itself keeps under
// fixed names (not in the registry).
inline constexpr const char* kHeapListInfoKey = "HeapListInfo";
inline constexpr const char* kTargetForceListKey = "TARGET_FORCE_LIST";
inline constexpr const char* kCautionFootholdListKey = "CAUTION_FOOTHOLD_LIST";
inline constexpr const char* kCautionTroopsListKey = "CAUTION_TROOPS_LIST";
inline constexpr const char* kCautionArmyListKey = "CAUTION_ARMY_LIST";
inline constexpr const char* kAreaOfInfluenceKey = "AREA_OF_INFLUENCE";

// The pointer lists: one class per kind, all
// over the shared pointer-list pool, reached by the nodes through the
// common base. The elements are the record pointers as the blackboard
// holds them.
class HeapPointerList : public qlib::ptr_list<void*> {
public:
    virtual HeapListKind GetClassKind() const = 0;
};

template <HeapListKind K> class CTypedHeapList final : public HeapPointerList {
    static_assert(IsHeapListKind(K) && K != kHeapListIntegers);

public:
    HeapListKind GetClassKind() const override { return K; }
};

using HeapIntList = qlib::list<int>;

// The record behind an element of a pointer list of the kind; null for a
// null element or the integer kind.
class IGameData;
const IGameData* GetHeapListRecord(HeapListKind nKind, const void* pElement);

struct HeapListInfoEntry {
    std::uint32_t m_nKey = 0; // key hash the list was stored under
    HeapListKind m_nKind = 0; // kind it was made with
    void* m_pList = nullptr;  // the list made for it, owned by the registry
};

class CHeapListRegistry {
public:
    CHeapListRegistry() = default;
    ~CHeapListRegistry() { ReleaseLists(nullptr); }
    CHeapListRegistry(const CHeapListRegistry&) = delete;
    CHeapListRegistry& operator=(const CHeapListRegistry&) = delete;

    // False (nothing recorded) when memory runs out.
    bool Append(std::uint32_t nKey, HeapListKind nKind, void* pList);
    const std::vector<HeapListInfoEntry>& GetEntries() const { return m_entries; }
    // The AI's own lists under their fixed names: known to the registry so
    // that the nodes accept them, but neither owned nor released by it.
    bool AddFixedList(std::uint32_t nKey, HeapListKind nKind, void* pList);
    void ForgetFixedLists() { m_fixed.clear(); }
    const std::vector<HeapListInfoEntry>& GetFixedLists() const { return m_fixed; }
    // Whether pList is a list made by the registry or one of the AI's own
    // lists, and its kind.
    bool FindKind(const void* pList, HeapListKind& nKind) const;
    // In registry order: the key of each entry is removed from the
    // blackboard (when given) while it still reads as a pointer entry, and
    // the entry's own list is destroyed. The registry is empty afterwards.
    void ReleaseLists(vexa::BehaviorBlackboard* pBlackboard);

private:
    std::vector<HeapListInfoEntry> m_entries;
    std::vector<HeapListInfoEntry> m_fixed;
};

// A new empty list object of the kind, from the game memory manager's pool
// of list objects; null for a code that is not a list kind or when the pool
// is exhausted. Destroy it with DestroyHeapList and the same kind.
void* CreateTypedHeapList(HeapListKind nKind);
void DestroyHeapList(HeapListKind nKind, void* pList);

// The registry of the instance's blackboard; null when there is none.
CHeapListRegistry* GetHeapListRegistry(const vexa::BehaviorTreeInstance* pInstance);

// Creates a list of the kind under the key of the instance's blackboard and
// records it in the registry. On success writes the list to pOut; on any
// failure (no blackboard or registry, not a list kind, no memory, a refused
// entry) writes nothing and keeps nothing.
void CreateHeapList(std::uint32_t nKey, HeapListKind nKind, vexa::BehaviorTreeInstance* pInstance,
                    void*& pOut);

// A node uses the pointer under a list key as a list only when the
// registry knows it as one (made by CreateHeapList or one of the AI's own)
// and it is of the node's family: an integer list for kind 14, a pointer
// list for every other kind. A key that a tree set to a record, or to a list
// of the other family, so gives no list, and the node fails instead of
// reading a record as a list.

// The get-or-create rule of every list-writing node: the list under the
// key, else (key absent or null) a new one of the kind; null when neither.
void* GetOrCreateHeapList(std::uint32_t nKey, HeapListKind nKind, vexa::BehaviorTreeInstance* pInstance);

// The list under the key for a node that only reads; null when the key is
// absent, holds no pointer, holds null or holds no list of nKind's family.
void* FindHeapList(std::uint32_t nKey, HeapListKind nKind, const vexa::BehaviorTreeInstance* pInstance);

// The AI's own lists of an agent type's blackboard, under their fixed names,
// in the order they are made and released: type 4 (force) the target forces;
// type 3 (district) the caution footholds, caution troops, caution army
// units and the area of influence; none for other types.
struct SAgentFixedList {
    const char* m_pszName;
    HeapListKind m_nKind;
};
std::span<const SAgentFixedList> GetAgentFixedLists(int nAgentType);

// Releases what an agent's blackboard holds of lists: every list of the
// registry ("HeapListInfo") once, by the pointer the registry made, and its
// key; then the registry and "HeapListInfo"; then the fixed lists of the
// agent type and their names, the lists likewise by the pointer the set-up
// made (by what the name holds only when there was no registry). A key that
// a node later pointed at a record or at another list so never has that
// pointer destroyed, and a key set to null and made again leaks neither of
// its lists.
void ReleaseHeapListEntries(vexa::BehaviorTreeInstance& instance, int nAgentType);

// Walks the registry as the AI does when a decision is over (see
// CHeapListRegistry::ReleaseLists); the registry object stays.
void ReleaseRegisteredHeapLists(vexa::BehaviorTreeInstance* pInstance);

// The pool node that holds pElement, first from the head; null when the
// list has no handle or no such element.
HeapPointerList::node* FindListElement(const HeapPointerList& list, const void* pElement);
// Removes the first node that holds pElement (under the shared list lock);
// true when one was removed.
bool RemoveFirstListElement(HeapPointerList& list, const void* pElement);
// Whether the integer list holds nValue.
bool IntListContains(const HeapIntList& list, int nValue);
