#pragma once
// The AI's eighteen sort orders over record lists. Each is one predicate,
// "x goes ahead of its predecessor y", run by the shared in-place insertion
// sort of the list pool (qlib::ptr_list::Sort): a node that goes ahead of
// its predecessor is unlinked and moved back past every node it goes ahead
// of. Under a strict order this is a stable sort. Several orders look only
// at x (9, 10 and the personality test of 18): every matching element is
// carried to the very front, so the matches end up first in the reverse of
// their former order. Orders 15 and 18 are not clean partitions either (see
// their notes). These results are what the trees were tuned on: never sort
// these lists any other way.
//
// Every order takes any pointer list (the blackboard's lists of void* or a
// typed scratch list); the list is relinked in place and nothing is
// allocated in the list pool. A list without a handle is left alone. A null
// element reads as a record whose keys are all 0.
//
// Callers sort lists that only they own (scratch lists and the lists of one
// tree instance), on the AI thread.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>
#include <vector>

// An element of an evaluation list (order 16): a record and its score.
struct SAiEvaluationEntry {
    void* m_pRecord = nullptr;
    std::int32_t m_nScore = 0;
};

namespace ai_sort {
// The predicates, "x goes ahead of y".
bool PersonsByCommandLimit(const void* pX, const void* pY);
bool PersonsByBestFormation(const void* pX, const void* pY);
bool PersonsByAbility01Desc(const void* pX, const void* pY);
bool PersonsByAbility01Asc(const void* pX, const void* pY);
bool PersonsByFormationBit(const void* pX, const void* pY, int nFormation);
bool ArmyUnitsByLeaderPost(const void* pX, const void* pY);
bool ArmyUnitsByLeaderId(const void* pX, const void* pY);
bool ArmyUnitsDistrictHeadFirst(const void* pX);
bool ArmyUnitsRulerFirst(const void* pX);
bool ArmyUnitsByLeaderAbility0(const void* pX, const void* pY);
bool ArmyUnitsByLeaderServiceWord(const void* pX, const void* pY);
bool ArmyUnitsByLeaderAbility1(const void* pX, const void* pY);
bool FootholdsByDistance(const void* pX, const void* pY, int nHexId);
bool HexesTerrain2First(const void* pX, const void* pY);
bool EvaluationList(const void* pX, const void* pY, int nAscending);
bool HexesByDistance(const void* pX, const void* pY, int nHexId);
bool PersonsPersonality64First(const void* pX, const void* pY);

// The route cost from an area's seat hex to the hex (order 6), the largest
// 32-bit value when there is no route.
std::int32_t AreaRouteCost(const void* pArea, int nHexId);
} // namespace ai_sort

// 1: persons, largest command limit first.
template <class TList> void SortPersonsByCommandLimit(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::PersonsByCommandLimit(x, y); });
}

// 2: persons, by the largest formation rank byte among the formations 1..20
// they can use, largest first; a person who can use none ranks last.
template <class TList> void SortPersonsByBestFormation(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::PersonsByBestFormation(x, y); });
}

// 3 and 4: persons by effective ability 0 + ability 1, largest (3) or
// smallest (4) first.
template <class TList> void SortPersonsByAbility01Desc(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::PersonsByAbility01Desc(x, y); });
}
template <class TList> void SortPersonsByAbility01Asc(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::PersonsByAbility01Asc(x, y); });
}

// 5: persons who can use formation f ahead of those who cannot; with f
// above 20 nothing moves.
template <class TList> void SortPersonsByFormationBit(TList& list, int nFormation)
{
    list.Sort([nFormation](const void* x, const void* y) {
        return ai_sort::PersonsByFormationBit(x, y, nFormation);
    });
}

// 6: areas by the route cost from their seat hex to the hex, cheapest
// first; no route counts as the largest 32-bit value. Each area's cost is
// searched once per sort (the costs do not change while it runs).
template <class TList> void SortAreasByRouteCost(TList& list, int nHexId)
{
    std::vector<std::pair<const void*, std::int32_t>> costs;
    for (const void* const pArea : list) costs.emplace_back(pArea, ai_sort::AreaRouteCost(pArea, nHexId));
    const auto CostOf = [&costs](const void* pArea) {
        for (const auto& [pKnown, nCost] : costs) {
            if (pKnown == pArea) return nCost;
        }
        return std::int32_t{0};
    };
    list.Sort([&CostOf](const void* x, const void* y) { return CostOf(x) < CostOf(y); });
}

// 7: army units by the order word of their leader's post, largest first
// (posts above 145 read as post 0).
template <class TList> void SortArmyUnitsByLeaderPost(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::ArmyUnitsByLeaderPost(x, y); });
}

// 8: army units by leader person id, smallest first.
template <class TList> void SortArmyUnitsByLeaderId(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::ArmyUnitsByLeaderId(x, y); });
}

// 9: units led by the head of their leader's district to the front (looks
// at x only).
template <class TList> void SortArmyUnitsDistrictHeadFirst(TList& list)
{
    list.Sort([](const void* x, const void*) { return ai_sort::ArmyUnitsDistrictHeadFirst(x); });
}

// 10: units led by their force's ruler to the front (looks at x only).
template <class TList> void SortArmyUnitsRulerFirst(TList& list)
{
    list.Sort([](const void* x, const void*) { return ai_sort::ArmyUnitsRulerFirst(x); });
}

// 11 and 13: army units by their leader's effective ability 0 (11) or 1
// (13), largest first.
template <class TList> void SortArmyUnitsByLeaderAbility0(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::ArmyUnitsByLeaderAbility0(x, y); });
}
template <class TList> void SortArmyUnitsByLeaderAbility1(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::ArmyUnitsByLeaderAbility1(x, y); });
}

// 12: army units by their leader's service word (unsigned), largest first.
template <class TList> void SortArmyUnitsByLeaderServiceWord(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::ArmyUnitsByLeaderServiceWord(x, y); });
}

// 14: footholds by the hex distance from their hex to the hex, nearest
// first.
template <class TList> void SortFootholdsByDistance(TList& list, int nHexId)
{
    list.Sort([nHexId](const void* x, const void* y) { return ai_sort::FootholdsByDistance(x, y, nHexId); });
}

// 15: hexes of terrain 2 ahead of the others, and otherwise by their
// terrain's move-cost word, smallest first. Not a clean partition: a hex of
// another terrain still passes a terrain-2 predecessor whose word is larger.
template <class TList> void SortHexesTerrain2First(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::HexesTerrain2First(x, y); });
}

// 16: evaluation entries (SAiEvaluationEntry*) by score, ascending for a
// non-zero flag, descending for 0; equal scores keep their order.
template <class TList> void SortEvaluationList(TList& list, int nAscending)
{
    list.Sort(
        [nAscending](const void* x, const void* y) { return ai_sort::EvaluationList(x, y, nAscending); });
}

// 17: hexes by hex distance to the hex, nearest first.
template <class TList> void SortHexesByDistance(TList& list, int nHexId)
{
    list.Sort([nHexId](const void* x, const void* y) { return ai_sort::HexesByDistance(x, y, nHexId); });
}

// 18: persons with personality 64 to the front (looks at x only); a person
// without it moves ahead of any predecessor, personality-64 persons
// included, whose ability 0 + 1 + 2 is larger than his.
template <class TList> void SortPersonsPersonality64First(TList& list)
{
    list.Sort([](const void* x, const void* y) { return ai_sort::PersonsPersonality64First(x, y); });
}
