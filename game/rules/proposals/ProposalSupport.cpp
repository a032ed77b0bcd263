#include "game/rules/proposals/ProposalSupport.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/CityEconomy.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/proposals/ProposalHandlers.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

inline constexpr int kLogKindProposal = 0;
// Conscription: the population an area keeps (5000) and the margin above
// it (100); the security and the yield it needs.
inline constexpr int kPopulationFloor = 5000;
inline constexpr int kSoldierMargin = 100;
inline constexpr int kConscriptionSecurityMinimum = 10;
inline constexpr int kConscriptionYieldMinimum = 50;
inline constexpr int kSoldiersPerOfficer = 5000;
inline constexpr int kThreatRatio = 70;
// The yield mode of a levy: one, whatever the city's recruitment level.
inline constexpr int kLevyYieldMode = 1;

// Data messages naming the kinds 1..24, and the three development values.
constexpr std::array<std::int32_t, 25> kKindNameMessages = {
    0,   603, 707, 708, 709, 710, 713, 714, 715, 720, 721, 722, 723,
    711, 712, 716, 717, 718, 719, 724, 725, 726, 727, 728, 729,
};
constexpr std::array<std::int32_t, 3> kLevelWordMessages = {691, 692, 693};

template <class TVisit> void ForEachProposal(TVisit&& visit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (int nId = 0; nId <= record_ids::kMaxProposal; ++nId) {
        CProposalData* const pProposal = pRoot->GetProposal(nId);
        if (pProposal) visit(*pProposal);
    }
}

} // namespace

CProposalData* FindFreeProposalRecord()
{
    CProposalData* pFree = nullptr;
    ForEachProposal([&pFree](CProposalData& proposal) {
        if (!pFree && proposal.IsValid() && proposal.GetKind() == 0) pFree = &proposal;
    });
    return pFree;
}

int CountPendingProposals(int nKind)
{
    int nCount = 0;
    ForEachProposal([&nCount, nKind](const CProposalData& proposal) {
        if (proposal.IsValid() && proposal.IsOpen() && (nKind == 0 || proposal.GetKind() == nKind)) ++nCount;
    });
    return nCount;
}

bool HasPendingProposals()
{
    return CountPendingProposals(0) > 0;
}

bool IsAlreadyProposed(int nKind, int nParam1, int nValue1, int nParam2, int nValue2, int nParam3, int nValue3)
{
    return FindMatchingProposal(nKind, nParam1, nValue1, nParam2, nValue2, nParam3, nValue3);
}

void ClearAllProposals()
{
    ForEachProposal([](CProposalData& proposal) {
        if (proposal.IsValid()) proposal.Clear();
    });
}

void AddProposalLogRecord(const CProposalHandler& handler, const CProposalData& record, const char* pszText,
                          int nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    // The proposer field is capped at 6000 when stored; an id beyond it
    // still names person 0.
    const int nProposerId = record.GetProposer() <= record_ids::kMaxPersonId ? record.GetProposer() : 0;
    const CPersonData* const pProposer = pRoot->FindPerson(nProposerId);
    const int nDistrictId = pProposer ? pProposer->GetDistrictId() : 0;
    const int nHex = nHexId == kProposalNoHex ? handler.GetTargetHex(record) : nHexId;
    const CWorldData* const pWorld = pRoot->GetWorldState();
    AddGameLogRecord(kLogKindProposal, nDistrictId, nHex, false, pWorld ? pWorld->GetElapsedDays() : 0,
                     pszText ? pszText : "", "", nProposerId, false, true, true);
}

int ComputeConscriptionYield(const CAreaData* pArea, const CPersonData* pPerson)
{
    if (!pPerson) return 0;
    return ComputeSoldierGain(pArea, pPerson->GetPersonId(), kLevyYieldMode);
}

bool IsConscriptionAreaAvailable(const CAreaData* pArea, const CPersonData* pPerson, int nCityId)
{
    if (!IsValidRecord(pArea) || pArea->GetCityId() != nCityId) return false;
    if (pArea->GetPopulation() - kSoldierMargin - kPopulationFloor < 0) return false;
    if (pArea->GetPublicOrder() < kConscriptionSecurityMinimum) return false;
    return ComputeConscriptionYield(pArea, pPerson) > kConscriptionYieldMinimum;
}

int GetOfficerSoldierLimit(const CFootholdData& foothold)
{
    int nPersons = 0;
    for (const CPersonData* const pPerson : foothold.GetPersonRange(0)) {
        if (pPerson && pPerson->GetLocationType() != ELocationType::ArmyUnit) ++nPersons;
    }
    return (nPersons + 1) * kSoldiersPerOfficer;
}

bool IsThreatenedByNeighbour(const CFootholdData& foothold)
{
    const CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = foothold.GetForce();
    if (!pRoot || !pForce) return false;
    for (int nSlot = 0; nSlot < 10; ++nSlot) {
        const CFootholdData* const pNeighbour = pRoot->FindFoothold(foothold.GetNeighbour(nSlot));
        if (!IsValidRecord(pNeighbour)) continue;
        const CForceData* const pOther = pNeighbour->GetForce();
        if (!pOther || !pForce->IsAllowedTarget(*pOther)) continue;
        if (static_cast<long long>(pNeighbour->GetSoldiers()) * kThreatRatio / 100 >= foothold.GetSoldiers()) return true;
    }
    return false;
}

bool IsCityWithinReach(const CFootholdData* pFoothold, int nCityId)
{
    if (!pFoothold) return false;
    return pFoothold->GetFootholdId() == nCityId || pFoothold->CanReachCity(nCityId);
}

void AddDevelopmentValue(CAreaData* pArea, int nType, int nAmount)
{
    if (!pArea) return;
    const auto Clamp = [](long long nValue) {
        return static_cast<int>(std::clamp<long long>(nValue, 0, CAreaData::kValueCap));
    };
    switch (nType) {
    case 1: pArea->SetValue1(Clamp(static_cast<long long>(pArea->GetValue1()) + nAmount)); break;
    case 2: pArea->SetValue2(Clamp(static_cast<long long>(pArea->GetValue2()) + nAmount)); break;
    case 3: pArea->SetValue3(Clamp(static_cast<long long>(pArea->GetValue3()) + nAmount)); break;
    default: break;
    }
}

const char* GetProposalKindName(int nKind)
{
    if (nKind < 1 || nKind > CProposalData::kMaxKind) return nullptr;
    return GetMessageText(kKindNameMessages[static_cast<std::size_t>(nKind)]);
}

const char* GetLevelWordText(int nLevel)
{
    if (nLevel < 1 || nLevel > 3) return nullptr;
    return GetMessageText(kLevelWordMessages[static_cast<std::size_t>(nLevel - 1)]);
}

int GetPlayerRulerId()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    return pForce ? pForce->GetRulerId() : 0;
}

void SetProposalPersons(int nProposerId)
{
    ClearMessageParams();
    SetMessageParamPerson(nProposerId, 0);
    SetMessageParamPerson(GetPlayerRulerId(), 1);
}

void CopyGameMessage(std::uint32_t nMessageId, char* pszBuffer, int nLength)
{
    if (!pszBuffer || nLength <= 0) return;
    const char* const pszText = FormatGameMessage(nMessageId);
    const auto nWidth = static_cast<std::size_t>(nLength - 1);
    CopyFieldText(pszBuffer, nWidth, pszText ? std::string_view(pszText) : std::string_view());
    pszBuffer[nWidth] = '\0';
}

namespace proposal_order {

int GetProposalTalent(const CPersonData* pPerson)
{
    const int nValue = GetBestSlotEffectValue(pPerson, kTalentEffect, INT_MIN);
    return nValue < 0 ? INT_MIN : nValue;
}

std::int32_t RandomBelowForShuffle(std::int32_t n)
{
    return RandomBelow(n);
}

namespace {

template <class T> void ShuffleValues(std::vector<T>& values)
{
    const auto n = static_cast<std::int32_t>(values.size());
    if (n <= 1) return;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::swap(values[i], values[static_cast<std::size_t>(RandomBelow(n))]);
    }
}

int PersonIdOf(const CPersonData* pPerson)
{
    return pPerson ? pPerson->GetPersonId() : 0;
}

// The first tie-breaks of every candidate order: the higher talent first.
// Answers -1 when a goes first, 1 when b does, 0 on a tie.
int CompareTalent(const CPersonData* pA, const CPersonData* pB)
{
    const int nA = GetProposalTalent(pA);
    const int nB = GetProposalTalent(pB);
    return nA > nB ? -1 : nA < nB ? 1 : 0;
}

// Threatened home footholds first, then fewer of value(foothold), then
// the lower foothold id.
template <class TValue> bool CompareHomeFootholds(const CPersonData* pA, const CPersonData* pB, TValue value)
{
    if (const int nTalent = CompareTalent(pA, pB); nTalent != 0) return nTalent < 0;
    const CGorvData* const pRoot = GetGorvData();
    const CFootholdData* const pFa = pRoot && pA ? pRoot->FindFoothold(pA->GetHomeFootholdId()) : nullptr;
    const CFootholdData* const pFb = pRoot && pB ? pRoot->FindFoothold(pB->GetHomeFootholdId()) : nullptr;
    if (!pFa || !pFb) return false;
    const bool bThreatA = IsThreatenedByNeighbour(*pFa);
    const bool bThreatB = IsThreatenedByNeighbour(*pFb);
    if (bThreatA != bThreatB) return bThreatA;
    if (value(*pFa) != value(*pFb)) return value(*pFa) < value(*pFb);
    return pFa->GetFootholdId() < pFb->GetFootholdId();
}

} // namespace

void ShuffleIntList(std::vector<int>& values)
{
    ShuffleValues(values);
}

void ShuffleScoredRecords(std::vector<SScoredPerson>& pairs)
{
    ShuffleValues(pairs);
}

void SortScoredRecords(std::vector<SScoredPerson>& pairs)
{
    // The order of equal pairs is decided by the id, so any sort gives the
    // same result.
    std::sort(pairs.begin(), pairs.end(), [](const SScoredPerson& a, const SScoredPerson& b) {
        if (a.m_nScore != b.m_nScore) return a.m_nScore > b.m_nScore;
        return PersonIdOf(a.m_pPerson) < PersonIdOf(b.m_pPerson);
    });
}

namespace {

void MergeGroups(std::vector<int>& groups, std::size_t nFirst, std::size_t nEnd, const std::vector<int>& weights,
                 std::vector<int>& scratch)
{
    if (nEnd - nFirst < 2) return;
    const std::size_t nMiddle = nFirst + (nEnd - nFirst) / 2;
    MergeGroups(groups, nFirst, nMiddle, weights, scratch);
    MergeGroups(groups, nMiddle, nEnd, weights, scratch);
    const auto WeightOf = [&weights](int nGroup) {
        return nGroup >= 0 && static_cast<std::size_t>(nGroup) < weights.size() ? weights[static_cast<std::size_t>(nGroup)]
                                                                                 : INT_MIN;
    };
    // b goes before a only when it weighs more or weighs the same with a
    // lower group number.
    const auto Before = [&WeightOf](int nA, int nB) {
        return WeightOf(nA) > WeightOf(nB) || (WeightOf(nA) == WeightOf(nB) && nA < nB);
    };
    scratch.clear();
    std::size_t i = nFirst;
    std::size_t j = nMiddle;
    while (i < nMiddle && j < nEnd) scratch.push_back(Before(groups[j], groups[i]) ? groups[j++] : groups[i++]);
    while (i < nMiddle) scratch.push_back(groups[i++]);
    while (j < nEnd) scratch.push_back(groups[j++]);
    std::copy(scratch.begin(), scratch.end(), groups.begin() + static_cast<std::ptrdiff_t>(nFirst));
}

} // namespace

void MergeSortGroupsByWeight(std::vector<int>& groups, const std::vector<int>& weights)
{
    std::vector<int> scratch;
    scratch.reserve(groups.size());
    MergeGroups(groups, 0, groups.size(), weights, scratch);
}

void MakeRandomRanks(std::vector<int>& ranks, int n)
{
    ranks.clear();
    for (int i = 0; i < n; ++i) ranks.push_back(i);
    ShuffleValues(ranks);
}

int RankOf(const std::vector<int>& ranks, int nId)
{
    return nId >= 0 && static_cast<std::size_t>(nId) < ranks.size() ? ranks[static_cast<std::size_t>(nId)] : INT_MAX;
}

bool ComparePersonsByProposalEffect(const CPersonData* pA, const CPersonData* pB)
{
    if (const int nTalent = CompareTalent(pA, pB); nTalent != 0) return nTalent < 0;
    return PersonIdOf(pA) < PersonIdOf(pB);
}

bool CompareGovernorCandidates(const CPersonData* pA, const CPersonData* pB)
{
    if (const int nTalent = CompareTalent(pA, pB); nTalent != 0) return nTalent < 0;
    const CAreaData* const pAreaA = GetGovernedArea(pA);
    const CAreaData* const pAreaB = GetGovernedArea(pB);
    if (!pAreaA || !pAreaB) return false;
    const bool bFlaggedA = pAreaA->HasFlaggedArmyUnit();
    const bool bFlaggedB = pAreaB->HasFlaggedArmyUnit();
    if (bFlaggedA != bFlaggedB) return bFlaggedA;
    if (pAreaA->GetPublicOrder() != pAreaB->GetPublicOrder()) return pAreaA->GetPublicOrder() < pAreaB->GetPublicOrder();
    return pAreaA->GetId() < pAreaB->GetId();
}

bool CompareConscriptionCandidates(const CPersonData* pA, const CPersonData* pB)
{
    return CompareHomeFootholds(pA, pB, [](const CFootholdData& foothold) { return foothold.GetSoldiers(); });
}

bool CompareTrainingCandidates(const CPersonData* pA, const CPersonData* pB)
{
    return CompareHomeFootholds(pA, pB, [](const CFootholdData& foothold) { return foothold.GetMorale(); });
}

} // namespace proposal_order
