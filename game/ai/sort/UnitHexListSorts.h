#pragma once
// Six more AI sort orders over record lists, used by the troops-level nodes,
// the army relay planners and some AI evaluations, on the same in-place
// insertion sort of the list pool as the orders of AiListSorts.h (stable
// under a strict order; an order that looks at x only carries every match to
// the very front, in the reverse of its former order). One more order ranks
// a standard list of unit entries with the standard list merge sort.
//
// A null element reads as a record whose keys are all 0. Callers sort lists
// that only they own, on the AI thread.

#include "engine/platform/memory/PtrList.h"
#include "game/rules/map/HexGrid.h"

#include <list>
#include <utility>
#include <vector>

class CArmyUnitData;
class CHexData;

namespace ai_sort {
// The predicates, "x goes ahead of y".
// The unit's strength in its land formation (ids above 20 read as
// formation 0); 0 for a null unit.
float ArmyUnitStrength(const void* pUnit);
bool ArmyUnitsByDistance(const void* pX, const void* pY, int nHexId);
bool HexesByDistanceFarthestFirst(const void* pX, const void* pY, int nHexId);
bool PersonsByTotalAbility(const void* pX, const void* pY);
bool ArmyUnitsById(const void* pX, const void* pY);
bool HexOffSeatLine(const void* pX, int nDirection);

// The unit's current hex id, 0 for a null unit.
int ArmyUnitHexId(const CArmyUnitData* pUnit);
// The hex record's id, 0 for a null hex.
int HexRecordId(const CHexData* pHex);
} // namespace ai_sort

// Army units by their strength in their land formation (a land formation id
// above 20 reads as formation 0), strongest first; floating-point compare.
// The strength rule itself uses pooled lists, so each unit's strength is
// taken once before the sort holds the shared list lock.
template <class TList> void SortArmyUnitsByStrength(TList& list)
{
    std::vector<std::pair<const void*, float>> strengths;
    for (const void* const pUnit : list) strengths.emplace_back(pUnit, ai_sort::ArmyUnitStrength(pUnit));
    const auto StrengthOf = [&strengths](const void* pUnit) {
        for (const auto& [pKnown, fStrength] : strengths) {
            if (pKnown == pUnit) return fStrength;
        }
        return 0.0f;
    };
    list.Sort([&StrengthOf](const void* x, const void* y) { return StrengthOf(x) > StrengthOf(y); });
}

// Army units by the hex distance from their hex to the hex, nearest first.
template <class TList> void SortArmyUnitsByDistance(TList& list, int nHexId)
{
    list.Sort([nHexId](const void* x, const void* y) { return ai_sort::ArmyUnitsByDistance(x, y, nHexId); });
}

// Hexes by hex distance to the hex, farthest first. The list's own Sort
// takes the shared list lock while the pool is set up; a list without a
// handle is left alone.
template <class TList> void SortHexesByDistanceTo(TList& list, int nHexId)
{
    list.Sort(
        [nHexId](const void* x, const void* y) { return ai_sort::HexesByDistanceFarthestFirst(x, y, nHexId); });
}

// Persons by the sum of their effective abilities 0..4, largest first.
template <class TList> void SortPersonsByTotalAbility(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::PersonsByTotalAbility(x, y); });
}

// Army units by their id, smallest first.
template <class TList> void SortArmyUnitsById(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::ArmyUnitsById(x, y); });
}

// Hexes off the line of their area's seat hex to the front (looks at x
// only): with direction 0 or 2 a hex in another row than the seat hex, with
// 1 or 3 a hex in another column; any other direction moves nothing.
template <class TList> void SortHexesOffSeatLine(TList& list, int nDirection)
{
    list.Sort([nDirection](const void* x, const void*) { return ai_sort::HexOffSeatLine(x, nDirection); });
}

// A standard list of unit entries (each begins with its army-unit pointer,
// read through TEntry::m_pArmyUnit) by the hex distance from the unit's hex
// to the hex record's id, nearest first; std::list::sort is a stable merge
// sort, so equal distances keep their order.
template <class TEntry> void SortUnitEntriesByDistance(std::list<TEntry>& entries, const CHexData* pHex)
{
    const int nHexId = ai_sort::HexRecordId(pHex);
    entries.sort([nHexId](const TEntry& x, const TEntry& y) {
        return HexDistance(ai_sort::ArmyUnitHexId(x.m_pArmyUnit), nHexId) <
               HexDistance(ai_sort::ArmyUnitHexId(y.m_pArmyUnit), nHexId);
    });
}
