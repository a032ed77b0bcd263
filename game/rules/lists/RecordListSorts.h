#pragma once
// Orders of record lists for every rule: the one stable sort the rules use,
// the seeded shuffle for random orders, the largest-value search, the
// append-once, and the comparisons the rules share. (Home: the data lists;
// kept here so that the rules reach them.)
//
// Every rule order goes through SortRecordList, the stable insertion sort of
// the shared lists (qlib::ptr_list::Sort): a node moves back past every node
// it must go before and stops at the first one it need not, so equal
// records keep their order and an already sorted list costs n - 1
// comparisons. Several rule comparisons are not strict weak orders (a
// random tie-break, tests that are not transitive); this sort gives them
// the rules' exact result, where std::sort would be undefined and
// std::stable_sort could order them differently. Do not sort rule lists any
// other way.
//
// A comparison is a "less" test: less(a, b) is true when a goes before b.

#include "engine/platform/memory/PtrList.h"
#include "game/services/random/Random.h"

#include <cstdint>
#include <type_traits>
#include <vector>

class CAreaData;
class CArmyUnitData;
class CCityData;
class CHexData;
class CPersonData;

// Sorts the list in place, smallest first by less; stable.
template <class T, class TLess> void SortRecordList(qlib::ptr_list<T*>& list, TLess less)
{
    list.Sort(less);
}

// Shuffles the records of the n nodes from first up to (not including)
// end: when n is above 1, n x (n / 2) exchanges; exchange k swaps the
// records of nodes i = RandomBelowSeeded(n, 1, s + 2k) and
// j = n - 1 - RandomBelowSeeded(n, 1, s + 2k + 1) (counted from first) when
// they differ. The same seed on the same list in the same period gives the
// same order.
template <class T>
void ShuffleListRange(typename qlib::ptr_list<T*>::iterator first, typename qlib::ptr_list<T*>::iterator end,
                      std::int32_t nSeed)
{
    using node = typename qlib::ptr_list<T*>::node;
    std::int32_t n = 0;
    for (auto it = first; it != end && it.GetNode(); ++it) ++n;
    if (n <= 1) return;
    const auto NodeAt = [&first](std::int32_t nIndex) {
        node* pNode = first.GetNode();
        for (std::int32_t i = 0; i < nIndex; ++i) pNode = pNode->next;
        return pNode;
    };
    const std::int64_t nExchanges = std::int64_t{n} * (n / 2);
    for (std::int64_t k = 0; k < nExchanges; ++k) {
        // Seeds wrap on 32 bits, as the draws' own arithmetic does.
        const auto nFirstSeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(nSeed) +
                                                          static_cast<std::uint32_t>(2 * k));
        const auto nSecondSeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(nFirstSeed) + 1u);
        const std::int32_t i = RandomBelowSeeded(n, 1, nFirstSeed, 0, 0, 0);
        const std::int32_t j = n - 1 - RandomBelowSeeded(n, 1, nSecondSeed, 0, 0, 0);
        node* const pI = NodeAt(i);
        node* const pJ = NodeAt(j);
        if (pI == pJ) continue;
        void* const pValue = pI->value;
        pI->value = pJ->value;
        pJ->value = pValue;
    }
}

// Shuffles the whole list (ShuffleListRange from its first node to its end).
template <class T> void ShuffleList(qlib::ptr_list<T*>& list, std::int32_t nSeed)
{
    ShuffleListRange<T>(list.begin(), list.end(), nSeed);
}

// The record of [first, end) with the largest value(record); the first of
// equal largest ones wins; null for an empty range.
template <class TIterator, class TValue> auto FindMaxByValue(TIterator first, TIterator end, TValue value)
{
    decltype(*first) pBest = nullptr;
    if (first == end) return pBest;
    pBest = *first;
    auto nBest = value(pBest);
    for (++first; first != end; ++first) {
        const auto nValue = value(*first);
        if (nValue > nBest) {
            nBest = nValue;
            pBest = *first;
        }
    }
    return pBest;
}

// The non-null records of a relation range (or a list) in walk order, taken
// before the rule changes what the walk filters by (a district, a force, a
// home foothold).
template <class TRange> auto TakeRecords(const TRange& range)
{
    std::vector<std::remove_cvref_t<decltype(*range.begin())>> records;
    for (auto* const pRecord : range) {
        if (pRecord) records.push_back(pRecord);
    }
    return records;
}

// Appends the record unless the list already holds it; whether it was
// appended.
template <class T> bool AppendUniqueRecord(T* pRecord, qlib::ptr_list<T*>& list)
{
    for (T* const pHeld : list) {
        if (pHeld == pRecord) return false;
    }
    return list.AppendToSharedList(pRecord) != nullptr;
}

// The shared comparisons (keys in the order they are tried).
namespace record_orders {

// Persons that are not rulers (status other than 1) first; person id asc.
// (The capture of a foothold: rulers go last.)
bool NonRulersFirst(const CPersonData* pA, const CPersonData* pB);
// Status asc; person id asc.
bool ByStatus(const CPersonData* pA, const CPersonData* pB);
// The district head order (ComparePersonsForHead): the ruler first; command
// limit desc; persons holding a post first; post id asc; effective ability
// 0 desc; person id asc.
bool ComparePersonsForHead(const CPersonData* pA, const CPersonData* pB);
// Birth year asc (the oldest first); person id asc.
bool OldestFirst(const CPersonData* pA, const CPersonData* pB);
// The adviser order (CollectForcePersons): effective ability 2 desc;
// effective ability 3 desc; entry year asc; person id asc.
bool AdviserOrder(const CPersonData* pA, const CPersonData* pB);
// Army units by move points desc, no further key (equal units keep their
// order); and asc, no further key.
bool MostMovePointsFirst(const CArmyUnitData* pA, const CArmyUnitData* pB);
bool FewestMovePointsFirst(const CArmyUnitData* pA, const CArmyUnitData* pB);
// Army units by sortie countdown asc; army unit id asc.
bool SortieCountdownThenId(const CArmyUnitData* pA, const CArmyUnitData* pB);
// Areas whose hex is their city's hex first; area id asc.
bool CityHexAreasFirst(const CAreaData* pA, const CAreaData* pB);

// Records by a value the calling rule computed (value(record)) desc, then
// by id asc: the rules' city orders by a map of values.
template <class TValue> struct SByValueDescThenId {
    TValue m_value;
    template <class TRecord> bool operator()(const TRecord* pA, const TRecord* pB) const
    {
        const auto nA = m_value(pA);
        const auto nB = m_value(pB);
        if (nA != nB) return nB < nA;
        return pA->GetId() < pB->GetId();
    }
};
template <class TValue> SByValueDescThenId(TValue) -> SByValueDescThenId<TValue>;

// Hexes around a reference hex: hexes whose condition time is 0 first;
// squared grid distance to the reference (column = id mod 220, row =
// id / 220) asc; hex id asc.
struct SHexesAroundHex {
    int m_nReferenceHexId = 0;
    bool operator()(const CHexData* pA, const CHexData* pB) const;
};
// Hexes holding no army unit first; squared grid distance to the
// reference asc; hex id asc.
struct SFreeHexesAroundHex {
    int m_nReferenceHexId = 0;
    bool operator()(const CHexData* pA, const CHexData* pB) const;
};

} // namespace record_orders
