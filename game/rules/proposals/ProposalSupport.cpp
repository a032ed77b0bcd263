#include "game/rules/proposals/ProposalSupport.h"

#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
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
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexGrid.h"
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
// The stock forecast: ten hours ahead; low below 110 per cent.
inline constexpr int kForecastHours = 10;
inline constexpr int kLowStockPercent = 110;
// A city is threatened by a hostile army unit within three rings.
inline constexpr int kThreatRings = 3;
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

CProposalData* FindFreeProposal()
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

bool AnyProposalMatches(int nKind, int nParam1, int nValue1, int nParam2, int nValue2, int nParam3, int nValue3)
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

bool CAreaData::CanProvideConscripts(const CPersonData* pPerson, int nCityId) const
{
    if (!IsValid() || GetCityId() != nCityId) return false;
    if (GetPopulation() - kSoldierMargin - kPopulationFloor < 0) return false;
    if (GetPublicOrder() < kConscriptionSecurityMinimum) return false;
    return ComputeConscriptionYield(this, pPerson) > kConscriptionYieldMinimum;
}

void CAreaData::AddDevelopmentValue(int nType, int nAmount)
{
    const auto Clamp = [](long long nValue) { return static_cast<int>(std::clamp<long long>(nValue, 0, kValueCap)); };
    switch (nType) {
    case 1: SetValue1(Clamp(static_cast<long long>(GetValue1()) + nAmount)); break;
    case 2: SetValue2(Clamp(static_cast<long long>(GetValue2()) + nAmount)); break;
    case 3: SetValue3(Clamp(static_cast<long long>(GetValue3()) + nAmount)); break;
    default: break;
    }
}

int CFootholdData::GetOfficerSoldierCapacity() const
{
    int nPersons = 0;
    for (const CPersonData* const pPerson : GetPersonRange(0)) {
        if (pPerson && pPerson->GetLocationType() != ELocationType::ArmyUnit) ++nPersons;
    }
    return (nPersons + 1) * kSoldiersPerOfficer;
}

bool CFootholdData::IsSameOrReachableCity(int nCityId) const
{
    return GetFootholdId() == nCityId || CanReachCity(nCityId);
}

bool CFootholdData::IsOutnumberedByEnemyNeighbour() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = GetForce();
    if (!pRoot || !pForce) return false;
    for (int nSlot = 0; nSlot < kNeighbourCount; ++nSlot) {
        const CFootholdData* const pNeighbour = pRoot->FindFoothold(GetNeighbour(nSlot));
        if (!IsValidRecord(pNeighbour)) continue;
        const CForceData* const pOther = pNeighbour->GetForce();
        if (!pOther || !pForce->IsAllowedTarget(*pOther)) continue;
        if (static_cast<long long>(pNeighbour->GetSoldiers()) * kThreatRatio / 100 >= GetSoldiers()) return true;
    }
    return false;
}

namespace {

// The first two values of the monthly rule's estimate for the month and
// day ten hours after the world date (zeros without a world).
SMonthlyAmounts ForecastStocks(CFootholdData& foothold)
{
    SMonthlyAmounts amounts;
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return amounts;
    GameDate date = pWorld->GetCurrentDate();
    AddHoursToGameDate(date, kForecastHours);
    RunMonthlyRule(&foothold, date.m_nMonth, date.m_nDay == 1, true, amounts);
    return amounts;
}

// The stock is at most three times the deductions, else the forecast
// income of it is below 110 per cent of them (integer division).
template <class TForecast> bool IsStockLow(int nStock, int nDeductions, TForecast forecast)
{
    if (static_cast<long long>(nStock) <= 3LL * nDeductions) return true;
    return forecast() < static_cast<long long>(nDeductions) * kLowStockPercent / 100;
}

} // namespace

bool CFootholdData::IsStock1Low()
{
    return IsStockLow(GetGold(), GetMonthlyGoldSpent(), [this] { return ForecastStocks(*this).m_nGold; });
}

bool CFootholdData::IsStock2Low()
{
    return IsStockLow(GetFood(), GetMonthlyFoodSpent(), [this] { return ForecastStocks(*this).m_nFood; });
}

bool CCityData::IsThreatened() const
{
    CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = GetForce();
    if (!pRoot || !pForce) return false;
    // Range 3 holds range 2: one walk of the three rings.
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(GetHexId(), kThreatRings, hexes);
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit)) continue;
        const CForceData* const pOther = pUnit->GetForce();
        if (!pOther || pForce->IsFriendlyTo(*pOther)) continue;
        for (const CHexData* const pHex : hexes) {
            if (pHex && pHex->GetId() == pUnit->GetHexId()) return true;
        }
    }
    return false;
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
    // The stable insertion sort of the shared lists over the pairs; their
    // order is decided by the id, so equal scores never stay in list order.
    qlib::ptr_list<SScoredPerson*> order;
    for (SScoredPerson& pair : pairs) order.AppendToSharedList(&pair);
    SortRecordList(order, [](const SScoredPerson* pA, const SScoredPerson* pB) {
        if (pA->m_nScore != pB->m_nScore) return pA->m_nScore > pB->m_nScore;
        return PersonIdOf(pA->m_pPerson) < PersonIdOf(pB->m_pPerson);
    });
    std::vector<SScoredPerson> sorted;
    sorted.reserve(pairs.size());
    for (const SScoredPerson* const pPair : order) sorted.push_back(*pPair);
    pairs = std::move(sorted);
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

void MakeShuffledIndexVector(std::vector<int>& ranks, int n)
{
    for (int i = 0; i < n; ++i) ranks.push_back(i);
    ShuffleValues(ranks);
}

int RankOf(const std::vector<int>& ranks, int nId)
{
    return nId >= 0 && static_cast<std::size_t>(nId) < ranks.size() ? ranks[static_cast<std::size_t>(nId)] : INT_MAX;
}

SPersonOrderKeys ProposalEffectKeys(CPersonData* pPerson)
{
    return {pPerson, GetProposalTalent(pPerson), false, 0, PersonIdOf(pPerson)};
}

SPersonOrderKeys GovernorKeys(CPersonData* pPerson)
{
    SPersonOrderKeys keys{pPerson, GetProposalTalent(pPerson), false, 0, 0};
    if (const CAreaData* const pArea = GetGovernedArea(pPerson)) {
        keys.m_bFlag = pArea->HasFlaggedArmyUnit();
        keys.m_nValue = pArea->GetPublicOrder();
        keys.m_nId = pArea->GetId();
    }
    return keys;
}

namespace {

// The keys of the home city: threatened first, then value(city), then the
// foothold id.
template <class TValue> SPersonOrderKeys HomeCityKeys(CPersonData* pPerson, TValue value)
{
    SPersonOrderKeys keys{pPerson, GetProposalTalent(pPerson), false, 0, 0};
    const CGorvData* const pRoot = GetGorvData();
    const CCityData* const pCity = pRoot && pPerson ? pRoot->GetCity(pPerson->GetHomeFootholdId()) : nullptr;
    if (pCity) {
        keys.m_bFlag = pCity->IsThreatened();
        keys.m_nValue = value(*pCity);
        keys.m_nId = pCity->GetFootholdId();
    }
    return keys;
}

bool KeysBefore(const SPersonOrderKeys* pA, const SPersonOrderKeys* pB)
{
    if (pA->m_nTalent != pB->m_nTalent) return pA->m_nTalent > pB->m_nTalent;
    if (pA->m_bFlag != pB->m_bFlag) return pA->m_bFlag;
    if (pA->m_nValue != pB->m_nValue) return pA->m_nValue < pB->m_nValue;
    return pA->m_nId < pB->m_nId;
}

} // namespace

SPersonOrderKeys ConscriptionKeys(CPersonData* pPerson)
{
    return HomeCityKeys(pPerson, [](const CCityData& city) { return city.GetSoldiers(); });
}

SPersonOrderKeys TrainingKeys(CPersonData* pPerson)
{
    return HomeCityKeys(pPerson, [](const CCityData& city) { return city.GetMorale(); });
}

std::vector<CPersonData*> SortPersonsByKeys(const qlib::ptr_list<CPersonData*>& list, PersonOrderKeysFn keys)
{
    std::vector<SPersonOrderKeys> entries;
    for (CPersonData* const pPerson : list) entries.push_back(keys(pPerson));
    qlib::ptr_list<SPersonOrderKeys*> order;
    for (SPersonOrderKeys& entry : entries) order.AppendToSharedList(&entry);
    SortRecordList(order, &KeysBefore);
    std::vector<CPersonData*> sorted;
    for (const SPersonOrderKeys* const pEntry : order) sorted.push_back(pEntry->m_pPerson);
    return sorted;
}

} // namespace proposal_order
