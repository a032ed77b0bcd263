#pragma once
// The record tests and small world operations that the proposal handlers
// and the proposal flow share: the state of the 31 proposal records, the
// game-log line of a carried-out proposal, the tests of an area for
// conscription and of a foothold for its officers' soldier limit and its
// threatening neighbours, the development value change, the message texts
// of kinds and levels, and the shuffles, random ranks and orders by which
// proposers and candidates are chosen.
//
// Every shuffle and random rank draws from the global RandomBelow in a
// fixed order (each element from the first to the last draws once), so the
// order of draws is part of the game.

#include "engine/platform/memory/PtrList.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

class CAreaData;
class CFootholdData;
class CPersonData;
class CProposalData;
class CProposalHandler;

// --- Proposal records ---
// The first valid record (not record 0) with kind 0; null when all 30 are
// used or there is no world.
CProposalData* FindFreeProposal();
// Valid records with a kind and in state 1 whose kind is nKind (any kind
// for 0).
int CountPendingProposals(int nKind);
bool HasPendingProposals();
// True when one of the 31 records, whatever its state, has the kind and
// holds each value in its parameter (a parameter number 0 is not tested).
bool AnyProposalMatches(int nKind, int nParam1, int nValue1, int nParam2 = 0, int nValue2 = 0, int nParam3 = 0,
                       int nValue3 = 0);
// Every valid record cleared (a turn step, and the adoption screen).
void ClearAllProposals();

// The game-log line of a carried-out proposal: kind 0, the proposer's
// district, the hex (48400: the handler's target hex), the world's elapsed
// days, the text, the proposer's id, flags 0, 1, 1. A proposer id above
// 6000 names person 0.
void AddProposalLogRecord(const CProposalHandler& handler, const CProposalData& record, const char* pszText,
                          int nHexId);

// --- World tests of the proposals ---
// The record tests the handlers use are members of the area, foothold and
// city records (MapData.h, FootholdData.h), defined in ProposalSupport.cpp.
// The soldiers an area gives its city when the person levies it.
int ComputeConscriptionYield(const CAreaData* pArea, const CPersonData* pPerson);

// --- Texts ---
// The data message naming a proposal kind 1..24 (null for another kind).
const char* GetProposalKindName(int nKind);
// The data message naming development value 1..3 (null for another).
const char* GetLevelWordText(int nLevel);
// The person parameters of a proposal text: persons 0 and 1 the proposer
// and the ruler of the player's force, after clearing the parameters.
void SetProposalPersons(int nProposerId);
// The ruler of the player's force (0 without one).
int GetPlayerRulerId();
// Formats the game message with the parameters as they stand and copies at
// most nLength - 1 bytes (never half a double-byte character) and a
// terminator into the buffer; an empty text without the message tables.
void CopyGameMessage(std::uint32_t nMessageId, char* pszBuffer, int nLength);

// --- Orders and shuffles ---
namespace proposal_order {

// The talent of proposing: the person's best personality value of effect
// kind 50; INT_MIN without one or for a negative value.
inline constexpr int kTalentEffect = 50;
int GetProposalTalent(const CPersonData* pPerson);

// RandomBelow, kept out of line so the header needs no random service.
std::int32_t RandomBelowForShuffle(std::int32_t n);

// The values of the n elements from first up to end swapped in place: for
// each element from the first, with k = RandomBelow (n), with the element k
// places from first. Zero or one element: nothing, and nothing drawn.
template <class T>
void ShuffleList(typename qlib::ptr_list<T*>::iterator first, typename qlib::ptr_list<T*>::iterator end)
{
    using node = typename qlib::ptr_list<T*>::node;
    std::vector<node*> nodes;
    for (auto it = first; it != end && it.GetNode(); ++it) nodes.push_back(it.GetNode());
    const auto n = static_cast<std::int32_t>(nodes.size());
    if (n <= 1) return;
    for (node* const pNode : nodes) {
        node* const pOther = nodes[static_cast<std::size_t>(RandomBelowForShuffle(n))];
        std::swap(pNode->value, pOther->value);
    }
}
template <class T> void ShuffleList(qlib::ptr_list<T*>& list)
{
    ShuffleList<T>(list.begin(), list.end());
}

// The records of the list ordered by less (a "less" test: a goes before
// b), equal records in list order. The proposal orders read the world's
// lists (neighbours, areas, personalities), which must not be touched
// while a shared list sorts under the pool's lock, so the records are
// sorted as a copy. Each proposal order compares keys one after another
// (the last a random rank or an id), so this stable sort gives the same
// order as the lists' insertion sort.
template <class T, class TLess> std::vector<T*> SortedRecords(const qlib::ptr_list<T*>& list, TLess less)
{
    std::vector<T*> records;
    for (T* const pRecord : list) records.push_back(pRecord);
    std::stable_sort(records.begin(), records.end(), less);
    return records;
}

// The same shuffle over integers and over (record, score) pairs.
void ShuffleIntList(std::vector<int>& values);
struct SScoredPerson {
    CPersonData* m_pPerson = nullptr;
    int m_nScore = 0;
};
void ShuffleScoredRecords(std::vector<SScoredPerson>& pairs);
// Highest score first, equal scores by the person's id word, lower first.
void SortScoredRecords(std::vector<SScoredPerson>& pairs);
// The group numbers ordered by weight, highest first, equal weights by the
// lower group number (a stable merge sort of halves).
void MergeSortGroupsByWeight(std::vector<int>& groups, const std::vector<int>& weights);
// Appends 0..n-1 to the vector, then swaps each element of the whole
// vector, from the first, with the element at RandomBelow (its size).
// Callers pass an empty vector and read value i as the random rank of id i.
void MakeShuffledIndexVector(std::vector<int>& ranks, int n);
// The rank of an id, or INT_MAX for an id outside the table.
int RankOf(const std::vector<int>& ranks, int nId);

// The person orders of the generation. Each compares, in turn: the talent
// (higher first), a flag (set first), a value (lower first) and an id
// (lower first). The keys are read once per person before the sort, since
// reading them walks world lists (army units, hexes) that must not be
// touched while the shared list sorts under the pool's lock.
struct SPersonOrderKeys {
    CPersonData* m_pPerson = nullptr;
    int m_nTalent = INT_MIN;
    bool m_bFlag = false;
    int m_nValue = 0;
    int m_nId = 0;
};
using PersonOrderKeysFn = SPersonOrderKeys (*)(CPersonData* pPerson);
// The officer pass: the talent, then the person id.
SPersonOrderKeys ProposalEffectKeys(CPersonData* pPerson);
// The domestic officers: the talent, a flagged army unit in the governed
// area, its public order, the area id.
SPersonOrderKeys GovernorKeys(CPersonData* pPerson);
// The recruiting officers: the talent, the home city threatened
// (CCityData::IsThreatened), its soldiers, its foothold id.
SPersonOrderKeys ConscriptionKeys(CPersonData* pPerson);
// The training officers: the same with the city's morale for its soldiers.
SPersonOrderKeys TrainingKeys(CPersonData* pPerson);
// The persons of the list in the order of their keys: the stable insertion
// sort of the shared lists (SortRecordList) over the keys.
std::vector<CPersonData*> SortPersonsByKeys(const qlib::ptr_list<CPersonData*>& list, PersonOrderKeysFn keys);

} // namespace proposal_order
