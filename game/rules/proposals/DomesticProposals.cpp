// The original proposals about a force's cities, footholds and areas:
// raising gold or food from the areas of a city, repairing the endurance of
// a foothold, undermining the security of a hostile area and trading food
// at a city's market. Each execution is reported in an officer message
// dialog spoken by the executor and written to the game log.

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/CityEconomy.h"
#include "game/rules/forces/FootholdUpkeep.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/HostileBorderAreas.h"
#include "game/rules/orders/CmdActionMissions.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonService.h"
#include "game/rules/proposals/ProposalHandlerKinds.h"
#include "game/rules/proposals/ProposalKindSupport.h"
#include "game/rules/proposals/ProposalSupport.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <vector>

using namespace proposal_kind_support;
using proposal_order::MakeShuffledIndexVector;
using proposal_order::RankOf;
using proposal_order::SortedRecords;

namespace {

// Exploit and Requisition.
inline constexpr int kInterestWeightCeiling = 5; // on the second interest weight
inline constexpr int kInterestWeightIndex = 1;
inline constexpr int kStockThresholdPercent = 50;
inline constexpr int kAreaSecurityFloor = 30;
inline constexpr int kAreasPerAbility = 35;
inline constexpr int kBaseAreaCount = 3;
inline constexpr int kSecurityLossBase = 15;
inline constexpr int kSecurityLossSpan = 120;
inline constexpr int kSecurityLossDivisor = 18;
inline constexpr int kStockExperienceDivisor = 1000;
inline constexpr int kStockExperienceBase = 20;
// RepairEndurance.
inline constexpr int kEnduranceFloor = 1000;
inline constexpr int kEnduranceRatioPercent = 50;
inline constexpr int kRepairStepPrice = 100;
inline constexpr int kRepairExperienceDivisor = 30;
inline constexpr int kRepairExperienceBase = 20;
// SecurityDown.
inline constexpr int kSabotageAbilityMinimum = 50;
inline constexpr int kTargetSecurityMinimum = 60;
inline constexpr int kStrengthBase = 4;
inline constexpr int kStrengthSpan = 3;
inline constexpr int kDamageReference = 200;
inline constexpr int kFailureDamageDivisor = 35;
inline constexpr int kFailureDamageBase = 1;
inline constexpr int kEnduranceDamagePercent = 5;
inline constexpr int kEnduranceDamageFloor = 500;
inline constexpr int kSabotageExperienceDivisor = 5;
inline constexpr int kSabotageExperienceBase = 10;
// BuyFood and SellFood.
inline constexpr int kTradeAbilityMinimum = 50;
inline constexpr int kTradeAmountCap = 10000;
inline constexpr int kBuyMinimumAmount = 2000;
inline constexpr int kSellMinimumAmount = 5000;
inline constexpr int kBuyGoldReserve = 2000;
inline constexpr int kBuyTroopsMinimum = 2000;
inline constexpr int kPoorCityGoldLimit = 1000;
inline constexpr int kFoodReserveTurns = 9;
inline constexpr int kFoodReserveBase = 10000;
inline constexpr int kTradeRateLow = 40;
inline constexpr int kTradeRateHigh = 60;
inline constexpr int kBargainingDivisor = 12;
inline constexpr int kTradeExperienceDivisor = 500;
inline constexpr int kTradeExperienceBase = 10;
// Random ranks over the city ids 0..51.
inline constexpr int kCityRankCount = record_ids::kMaxCity + 1;

inline constexpr std::uint32_t kExploitDescribe = 20097;
inline constexpr std::uint32_t kExploitReport = 20293;
inline constexpr std::uint32_t kExploitLog = 20301;
inline constexpr std::uint32_t kRequisitionDescribe = 20105;
inline constexpr std::uint32_t kRequisitionReport = 20302;
inline constexpr std::uint32_t kRequisitionLog = 20310;
inline constexpr int kStockPicture = 10;
inline constexpr std::uint32_t kRepairDescribe = 20089;
inline constexpr std::uint32_t kRepairReport = 20311;
inline constexpr std::uint32_t kRepairLog = 20319;
inline constexpr int kRepairPicture = 54;
inline constexpr std::uint32_t kSabotageDescribe = 20065;
inline constexpr std::uint32_t kSabotageReportSecurity = 20320;
inline constexpr std::uint32_t kSabotageReportValue = 20327;
inline constexpr std::uint32_t kSabotageReportEndurance = 20334;
inline constexpr std::uint32_t kSabotageLogSecurity = 20341;
inline constexpr std::uint32_t kSabotageLogValue = 20342;
inline constexpr std::uint32_t kSabotageLogEndurance = 20343;
inline constexpr int kSabotagePicture = 32;
inline constexpr std::uint32_t kBuyDescribe = 20113;
inline constexpr std::uint32_t kBuyReport = 20344;
inline constexpr std::uint32_t kBuyLog = 20351;
inline constexpr std::uint32_t kSellDescribe = 20121;
inline constexpr std::uint32_t kSellReport = 20352;
inline constexpr std::uint32_t kSellLog = 20359;

int CurrentMonth()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetCurrentDate().m_nMonth : 1;
}

// The security of an area changed by a signed amount, kept to 0..100 by the
// setter.
void AddSecurity(CAreaData& area, int nDelta)
{
    area.SetPublicOrder(area.GetPublicOrder() + nDelta);
}

// Development value 1..3 of an area.
int DevelopmentValue(const CAreaData& area, int nType)
{
    return nType == 1 ? area.GetValue1() : nType == 2 ? area.GetValue2() : area.GetValue3();
}

// The foothold whose map object stands on the hex: a city, else a gate.
CFootholdData* FootholdOnHex(int nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    const CHexData* const pHex = pRoot && nHexId >= 0 && nHexId < record_ids::kNoHex ? pRoot->GetHex(nHexId) : nullptr;
    if (!pHex) return nullptr;
    if (CCityData* const pCity = pHex->GetCity(); IsValidRecord(pCity)) return pCity;
    if (CGateData* const pGate = pHex->GetGate(); IsValidRecord(pGate)) return pGate;
    return nullptr;
}

// --- Exploit and Requisition ---

// The stock one of the twins raises: gold for Exploit, food for
// Requisition.
struct SStockKind {
    int (CFootholdData::*m_get)() const;
    int (CFootholdData::*m_set)(int);
    int (CFootholdData::*m_cap)() const;
    bool (CFootholdData::*m_needed)();
};
const SStockKind kGoldStock{&CFootholdData::GetGold, &CFootholdData::SetGold, &CFootholdData::GetGoldCap,
                            &CFootholdData::IsStock1Low};
const SStockKind kFoodStock{&CFootholdData::GetFood, &CFootholdData::SetFood, &CFootholdData::GetFoodCap,
                            &CFootholdData::IsStock2Low};

bool HasSecureArea(const CCityData& city)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    for (const CAreaData* const pArea : pRoot->GetAreaList()) {
        if (IsValidRecord(pArea) && pArea->GetCityId() == city.GetId() &&
            pArea->GetPublicOrder() > kAreaSecurityFloor)
            return true;
    }
    return false;
}

// The city to raise the stock in: a city of the proposer's force within
// reach of his home city, its stock below half the cap, in need, with a
// secure area; his home city first, then the lower stock, then the lower id.
CCityData* ChooseStockCity(int nKind, const CPersonData& proposer, const SStockKind& stock)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || proposer.GetRuleCounter(kInterestWeightIndex) >= kInterestWeightCeiling) return nullptr;
    const CCityData* const pHomeCity = HomeCityOf(proposer);
    qlib::ptr_list<CCityData*> candidates;
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (!IsValidRecord(pCity) || pCity->GetForceId() != proposer.GetForceId()) continue;
        if (AnyProposalMatches(nKind, 3, pCity->GetId())) continue;
        if (!(pHomeCity && pHomeCity->IsSameOrReachableCity(pCity->GetId()))) continue;
        if ((pCity->*stock.m_get)() >= (pCity->*stock.m_cap)() * kStockThresholdPercent / 100) continue;
        if (!(pCity->*stock.m_needed)() || !HasSecureArea(*pCity)) continue;
        candidates.AppendToSharedList(pCity);
    }
    if (candidates.IsEmpty()) return nullptr;
    const auto sorted = SortedRecords(candidates, [pHomeCity, &stock](const CCityData* pA, const CCityData* pB) {
        const bool bHomeA = pA == pHomeCity;
        const bool bHomeB = pB == pHomeCity;
        if (bHomeA != bHomeB) return bHomeA;
        const int nStockA = (pA->*stock.m_get)();
        const int nStockB = (pB->*stock.m_get)();
        if (nStockA != nStockB) return nStockA < nStockB;
        return pA->GetId() < pB->GetId();
    });
    return sorted.front();
}

// Collects the stock from the secure areas of the city: passes over the
// area list, each area giving its gain (at most the room under the cap),
// until n areas have given or a pass gives nothing. The total.
template <class TGain>
int CollectStock(CCityData& city, CPersonData& executor, const SStockKind& stock, TGain gainOf)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nAreas = executor.GetEffectiveAbility(1) / kAreasPerAbility + kBaseAreaCount;
    const int nLossSpan = (kSecurityLossSpan - executor.GetEffectiveAbility(4)) / kSecurityLossDivisor;
    int nCount = 0;
    int nTotal = 0;
    for (bool bGave = true; bGave && nCount < nAreas;) {
        bGave = false;
        for (CAreaData* const pArea : pRoot->GetAreaList()) {
            if (nCount >= nAreas) break;
            if (!IsValidRecord(pArea) || pArea->GetCityId() != city.GetId()) continue;
            if (pArea->GetPublicOrder() <= kAreaSecurityFloor) continue;
            const int nGain = std::min(gainOf(*pArea), (city.*stock.m_cap)() - (city.*stock.m_get)());
            if (nGain <= 0) continue;
            (city.*stock.m_set)((city.*stock.m_get)() + nGain);
            nTotal += nGain;
            AddSecurity(*pArea, -(kSecurityLossBase + RandomBelow(nLossSpan)));
            ++nCount;
            bGave = true;
        }
    }
    return nTotal;
}

// Report and log of the twins: dialog persons proposer and ruler, foothold
// 0 the city, number 0 the total; log person 0 the proposer, the city, the
// total and the stock now.
void ReportStock(const CProposalHandler& handler, const CProposalData& record, const CPersonData& executor,
                 const CCityData& city, const SStockKind& stock, int nTotal, std::uint32_t nReport,
                 std::uint32_t nLog)
{
    {
        const CEventPictureScope picture(kStockPicture);
        SetProposalPersons(record.GetProposer());
        SetMessageParamFoothold(city.GetId(), 0);
        SetMessageParamNumber(nTotal, 0);
        ShowOfficerMessage(executor.GetPersonId(), nReport);
    }
    SetLogPersons(record);
    SetMessageParamFoothold(city.GetId(), 0);
    SetMessageParamNumber(nTotal, 0);
    SetMessageParamNumber((city.*stock.m_get)(), 1);
    WriteLog(handler, record, nLog);
}

// Persons proposer and ruler, foothold 0 the city (ids above 51 read 0).
void SetCityDescription(const CProposalData& record, int nCityId)
{
    SetProposalPersons(record.GetProposer());
    SetMessageParamFoothold(nCityId >= 0 && nCityId <= record_ids::kMaxCity ? nCityId : 0, 0);
}

// --- BuyFood and SellFood ---

bool IsTradeRateInWindow(int nRate)
{
    return nRate >= kTradeRateLow && nRate <= kTradeRateHigh;
}

// The proposer's trade amount, or 0 when he cannot trade at least the
// minimum.
int TradeAmountOf(const CPersonData& proposer, int nMinimum)
{
    if (proposer.GetEffectiveAbility(3) <= kTradeAbilityMinimum) return 0;
    const int nAmount = std::min(kTradeAmountCap, ComputePersonTradeAmount(&proposer));
    return nAmount >= nMinimum ? nAmount : 0;
}

void SetTradeParameters(const CProposalData& record, int nCityId, int nAmount, int nGold, bool bRuler)
{
    if (bRuler) {
        SetCityDescription(record, nCityId);
    } else {
        SetLogPersons(record);
        SetMessageParamFoothold(nCityId >= 0 && nCityId <= record_ids::kMaxCity ? nCityId : 0, 0);
    }
    SetMessageParamNumber(nAmount, 0);
    SetMessageParamNumber(nGold, 1);
}

} // namespace

// --- Exploit -------------------------------------------------------------------

bool CProposalHandler_Exploit::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CCityData* const pCity = ChooseStockCity(GetKind(), proposer, kGoldStock);
    if (!pCity) return false;
    const int nZero = 0;
    FillRecord(record, proposer, nCost, 0, pCity->GetId(), &nZero, &nZero);
    return true;
}

void CProposalHandler_Exploit::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    SetCityDescription(record, TargetOf(record));
    CopyGameMessage(kExploitDescribe, pszBuffer, nLength);
}

void CProposalHandler_Exploit::Execute(const CProposalData& record, CPersonData* pExecutor, CProposalResults*) const
{
    CCityData* const pCity = CityById(TargetOf(record));
    if (!pCity || !pExecutor) return;
    const int nExecutorId = pExecutor->GetPersonId();
    const int nTotal = CollectStock(*pCity, *pExecutor, kGoldStock,
                                    [nExecutorId](const CAreaData& area) { return ComputeGain2(&area, nExecutorId); });
    GainAbilityExperience(pExecutor, 1, nTotal / kStockExperienceDivisor + kStockExperienceBase);
    ReportStock(*this, record, *pExecutor, *pCity, kGoldStock, nTotal, kExploitReport, kExploitLog);
}

int CProposalHandler_Exploit::GetTargetHex(const CProposalData& record) const
{
    return HexOfFoothold(CityById(TargetOf(record)));
}

// --- Requisition -----------------------------------------------------------------

bool CProposalHandler_Requisition::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const CCityData* const pCity = ChooseStockCity(GetKind(), proposer, kFoodStock);
    if (!pCity) return false;
    const int nZero = 0;
    FillRecord(record, proposer, nCost, 0, pCity->GetId(), &nZero, &nZero);
    return true;
}

void CProposalHandler_Requisition::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    SetCityDescription(record, TargetOf(record));
    CopyGameMessage(kRequisitionDescribe, pszBuffer, nLength);
}

void CProposalHandler_Requisition::Execute(const CProposalData& record, CPersonData* pExecutor,
                                           CProposalResults*) const
{
    CCityData* const pCity = CityById(TargetOf(record));
    if (!pCity || !pExecutor) return;
    const int nExecutorId = pExecutor->GetPersonId();
    const int nMonth = CurrentMonth();
    const int nTotal =
        CollectStock(*pCity, *pExecutor, kFoodStock,
                     [nExecutorId, nMonth](const CAreaData& area) { return ComputeGain1(&area, nMonth, nExecutorId); });
    GainAbilityExperience(pExecutor, 1, nTotal / kStockExperienceDivisor + kStockExperienceBase);
    ReportStock(*this, record, *pExecutor, *pCity, kFoodStock, nTotal, kRequisitionReport, kRequisitionLog);
}

int CProposalHandler_Requisition::GetTargetHex(const CProposalData& record) const
{
    return HexOfFoothold(CityById(TargetOf(record)));
}

// --- RepairEndurance -------------------------------------------------------------

namespace {

// Endurance at most 1000, or below half the cap.
bool NeedsRepair(const CFootholdData& foothold)
{
    const int nEndurance = foothold.GetObjectParam();
    const int nCap = foothold.GetDurabilityCap();
    if (nEndurance <= kEnduranceFloor) return true;
    return nCap > 0 && static_cast<long long>(nEndurance) * 100 / nCap < kEnduranceRatioPercent;
}

} // namespace

bool CProposalHandler_RepairEndurance::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const int nHomeId = proposer.GetHomeFootholdId();
    qlib::ptr_list<CFootholdData*> candidates;
    for (CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (!IsValidRecord(pFoothold) || pFoothold->GetForceId() != proposer.GetForceId()) continue;
        if (IsTargetProposed(pFoothold->GetFootholdId())) continue;
        if (pFoothold->GetFootholdId() != nHomeId && !pFoothold->HasNeighbourFoothold(nHomeId)) continue;
        if (!NeedsRepair(*pFoothold)) continue;
        candidates.AppendToSharedList(pFoothold);
    }
    if (candidates.IsEmpty()) return false;
    const auto sorted = SortedRecords(candidates, [](const CFootholdData* pA, const CFootholdData* pB) {
        if (pA->GetObjectParam() != pB->GetObjectParam()) return pA->GetObjectParam() < pB->GetObjectParam();
        if (pA->GetSoldiers() != pB->GetSoldiers()) return pA->GetSoldiers() < pB->GetSoldiers();
        return pA->GetFootholdId() < pB->GetFootholdId();
    });
    const int nZero = 0;
    FillRecord(record, proposer, nCost, 0, sorted.front()->GetFootholdId(), &nZero, &nZero);
    return true;
}

void CProposalHandler_RepairEndurance::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    SetProposalPersons(record.GetProposer());
    SetMessageParamFoothold(TargetOf(record), 0);
    SetMessageParamNumber(CostOf(record), 0);
    CopyGameMessage(kRepairDescribe, pszBuffer, nLength);
}

void CProposalHandler_RepairEndurance::Execute(const CProposalData& record, CPersonData* pExecutor,
                                               CProposalResults*) const
{
    CFootholdData* const pFoothold = FootholdById(TargetOf(record));
    if (!pFoothold || !pExecutor) return;
    // The cost pays for cost / 100 repair steps, each measured against the
    // endurance before the repair.
    int nSum = 0;
    for (int nStep = 0; nStep < GetCost() / kRepairStepPrice; ++nStep) nSum += ComputeRepairAmount(pFoothold, pExecutor);
    pFoothold->SetMapObjectValue(pFoothold->GetObjectParam() + nSum);
    GainAbilityExperience(pExecutor, 3, nSum / kRepairExperienceDivisor + kRepairExperienceBase);
    {
        const CEventPictureScope picture(kRepairPicture);
        SetProposalPersons(record.GetProposer());
        SetMessageParamFoothold(pFoothold->GetFootholdId(), 0);
        SetMessageParamNumber(nSum, 0);
        ShowOfficerMessage(pExecutor->GetPersonId(), kRepairReport);
    }
    SetLogPersons(record);
    SetMessageParamFoothold(pFoothold->GetFootholdId(), 0);
    SetMessageParamNumber(nSum, 0);
    SetMessageParamNumber(pFoothold->GetObjectParam(), 1);
    WriteLog(*this, record, kRepairLog);
}

int CProposalHandler_RepairEndurance::GetTargetHex(const CProposalData& record) const
{
    return HexOfFoothold(FootholdById(TargetOf(record)));
}

// --- SecurityDown ------------------------------------------------------------------

bool CProposalHandler_SecurityDown::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    CGorvData* const pRoot = GetGorvData();
    const CForceData* const pOwn = proposer.GetForce();
    if (!pRoot || !pOwn || proposer.GetEffectiveAbility(2) <= kSabotageAbilityMinimum) return false;
    const CCityData* const pHomeCity = HomeCityOf(proposer);
    qlib::ptr_list<CAreaData*> border;
    CollectHostileBorderAreas(proposer.GetDistrict(), border, 1);
    qlib::ptr_list<CAreaData*> candidates;
    for (CAreaData* const pArea : border) {
        if (!IsValidRecord(pArea) || pArea->GetForceId() == 0) continue;
        const CForceData* const pOwner = ForceById(pArea->GetForceId());
        if (!pOwner || !pOwn->IsAllowedTarget(*pOwner)) continue;
        if (IsTargetProposed(pArea->GetId())) continue;
        if (!pHomeCity || !pHomeCity->CanReachCity(pArea->GetCityId())) continue;
        if (pArea->GetPublicOrder() < kTargetSecurityMinimum) continue;
        candidates.AppendToSharedList(pArea);
    }
    if (candidates.IsEmpty()) return false;
    const auto sorted = SortedRecords(candidates, [](const CAreaData* pA, const CAreaData* pB) {
        if (pA->GetPublicOrder() != pB->GetPublicOrder()) return pA->GetPublicOrder() > pB->GetPublicOrder();
        if (pA->IsCityHexArea() != pB->IsCityHexArea()) return pA->IsCityHexArea();
        return pA->GetId() < pB->GetId();
    });
    const CAreaData* const pChosen = sorted.front();
    const int nStrength = kStrengthBase + RandomBelow(kStrengthSpan);
    const int nForceId = pChosen->GetForceId();
    FillRecord(record, proposer, nCost, nStrength, pChosen->GetId(), &nForceId, nullptr);
    return true;
}

void CProposalHandler_SecurityDown::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    const CForceData* const pTheirs = ForceById(FourthOf(record));
    SetProposalPersons(record.GetProposer());
    SetMessageParamPerson(pTheirs ? pTheirs->GetRulerId() : 0, 2);
    SetMessageParamForce(FourthOf(record), 0);
    SetMessageParamArea(TargetOf(record), 0);
    SetMessageParamNumber(CostOf(record), 0);
    CopyGameMessage(kSabotageDescribe, pszBuffer, nLength);
}

void CProposalHandler_SecurityDown::Execute(const CProposalData& record, CPersonData* pExecutor,
                                            CProposalResults*) const
{
    CAreaData* const pArea = AreaById(TargetOf(record));
    if (!IsValidRecord(pArea) || !pExecutor) return;
    const int nOutcome = pExecutor->RateCommandAgainstAreaCity(pArea);
    const int nValue = 1 + RandomBelow(3);
    const char* const pszValueName = GetLevelWordText(nValue);
    CFootholdData* const pFoothold = FootholdOnHex(pArea->GetCentreHexId());
    const int nSecurityBefore = pArea->GetPublicOrder();
    const int nValueBefore = DevelopmentValue(*pArea, nValue);
    const int nEnduranceBefore = pFoothold ? pFoothold->GetObjectParam() : 0;

    int nDamage = 0;
    if (nOutcome >= 1) {
        const SHiddenPoisonAmounts amounts = ComputeHiddenPoisonAmounts(pArea, pExecutor, nOutcome);
        const int nValueDamage = amounts.m_nDevelopmentDrop * GetCost() / kDamageReference;
        const int nSecurityDamage = -amounts.m_nSecurityChange * GetCost() / kDamageReference;
        int nEnduranceDamage = 0;
        if (nOutcome == 2 && pFoothold && nEnduranceBefore >= kEnduranceDamageFloor) {
            nEnduranceDamage = std::min(pFoothold->GetDurabilityCap() * kEnduranceDamagePercent / 100,
                                        nEnduranceBefore - kEnduranceDamageFloor);
        }
        pArea->AddDevelopmentValue(nValue, -nValueDamage);
        AddSecurity(*pArea, -nSecurityDamage);
        if (pFoothold && nEnduranceDamage != 0) pFoothold->AddMapObjectValue(-nEnduranceDamage);
        nDamage = nValueDamage + nSecurityDamage + nEnduranceDamage;
    } else {
        nDamage = pExecutor->GetEffectiveAbility(2) / kFailureDamageDivisor + kFailureDamageBase;
        AddSecurity(*pArea, -nDamage);
    }
    GainAbilityExperience(pExecutor, 2, nDamage / kSabotageExperienceDivisor + kSabotageExperienceBase);

    const int nSecurityNow = pArea->GetPublicOrder();
    const int nValueNow = DevelopmentValue(*pArea, nValue);
    const int nEnduranceNow = pFoothold ? pFoothold->GetObjectParam() : 0;
    const bool bEnduranceChanged = nEnduranceNow != nEnduranceBefore;
    const bool bValueChanged = nValueNow != nValueBefore;
    {
        const CEventPictureScope picture(kSabotagePicture);
        SetProposalPersons(record.GetProposer());
        SetMessageParamArea(pArea->GetId(), 0);
        SetMessageParamNumber(nSecurityBefore - nSecurityNow, 0);
        SetMessageParamNumber(nValueBefore - nValueNow, 1);
        SetMessageParamNumber(nEnduranceBefore - nEnduranceNow, 2);
        SetMessageParamString(pszValueName ? pszValueName : "", 0);
        ShowOfficerMessage(pExecutor->GetPersonId(), bEnduranceChanged ? kSabotageReportEndurance
                                                     : bValueChanged    ? kSabotageReportValue
                                                                        : kSabotageReportSecurity);
    }
    SetLogPersons(record);
    SetMessageParamArea(pArea->GetId(), 0);
    SetMessageParamString(pszValueName ? pszValueName : "", 0);
    std::uint32_t nLog = kSabotageLogSecurity;
    if (bEnduranceChanged) {
        nLog = kSabotageLogEndurance;
        SetMessageParamNumbers(nSecurityNow, nValueNow, nEnduranceNow, 0, 0);
    } else if (bValueChanged) {
        nLog = kSabotageLogValue;
        SetMessageParamNumbers(nSecurityNow, nValueNow, 0, 0, 0);
    } else {
        SetMessageParamNumbers(nSecurityBefore - nSecurityNow, nSecurityNow, 0, 0, 0);
    }
    WriteLog(*this, record, nLog);
}

int CProposalHandler_SecurityDown::GetTargetHex(const CProposalData& record) const
{
    return HexOfArea(AreaById(TargetOf(record)));
}

// --- BuyFood and SellFood ------------------------------------------------------------

namespace {

// The city of a trade: a city of the proposer's force, not proposed, whose
// rate lies in the window (tested first: the price divides by the rate) and
// that passes the kind's test; the first by the kind's order, ties by a
// random rank over the city ids. Null when none passes (no rank drawn).
template <class TTest, class TBefore>
const CCityData* ChooseTradeCity(int nKind, const CPersonData& proposer, TTest passes, TBefore before)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    qlib::ptr_list<CCityData*> candidates;
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (!IsValidRecord(pCity) || pCity->GetForceId() != proposer.GetForceId()) continue;
        if (AnyProposalMatches(nKind, 3, pCity->GetId())) continue;
        if (!IsTradeRateInWindow(pCity->GetExchangeRate()) || !passes(*pCity)) continue;
        candidates.AppendToSharedList(pCity);
    }
    if (candidates.IsEmpty()) return nullptr;
    std::vector<int> ranks;
    MakeShuffledIndexVector(ranks, kCityRankCount);
    return SortedRecords(candidates, [&ranks, &before](const CCityData* pA, const CCityData* pB) {
        if (before(*pA, *pB)) return true;
        if (before(*pB, *pA)) return false;
        return RankOf(ranks, pA->GetId()) < RankOf(ranks, pB->GetId());
    }).front();
}

// The trade carried out: the city's gold changes by nGoldSign x the price
// and its food by the opposite of the amount, both within their caps;
// experience, dialog and log.
void ExecuteTrade(const CProposalHandler& handler, const CProposalData& record, CPersonData* pExecutor,
                  int nAmount, int nGold, int nGoldSign, std::uint32_t nReport, std::uint32_t nLog)
{
    CCityData* const pCity = CityById(static_cast<int>(record.GetParameter(3)));
    if (!pCity || !pExecutor) return;
    pCity->SetGold(pCity->GetGold() + nGoldSign * nGold);
    pCity->SetFood(pCity->GetFood() - nGoldSign * nAmount);
    GainAbilityExperience(pExecutor, 3, nAmount / kTradeExperienceDivisor + kTradeExperienceBase);
    SetTradeParameters(record, pCity->GetId(), nAmount, nGold, true);
    ShowOfficerMessage(pExecutor->GetPersonId(), nReport);
    SetTradeParameters(record, pCity->GetId(), nAmount, nGold, false);
    WriteLog(handler, record, nLog);
}

int Troops(const CCityData& city)
{
    return city.GetSoldiers() + city.GetWoundedSoldiers();
}

} // namespace

bool CProposalHandler_BuyFood::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const int nAmount = TradeAmountOf(proposer, kBuyMinimumAmount);
    if (nAmount == 0) return false;
    const CCityData* const pChosen = ChooseTradeCity(
        GetKind(), proposer,
        [nAmount](const CCityData& city) {
            if (city.GetGold() < nAmount * 10 / city.GetExchangeRate() + kBuyGoldReserve) return false;
            if (city.GetFoodCap() - city.GetFood() < nAmount) return false;
            return Troops(city) >= kBuyTroopsMinimum && Troops(city) > city.GetFood();
        },
        [](const CCityData& a, const CCityData& b) { return Troops(a) - a.GetFood() > Troops(b) - b.GetFood(); });
    if (!pChosen) return false;
    const int nDiscount = std::max(1, proposer.GetEffectiveAbility(3) / kBargainingDivisor);
    const int nGold = nAmount * 10 / (pChosen->GetExchangeRate() + nDiscount);
    FillRecord(record, proposer, nCost, 0, pChosen->GetId(), &nAmount, &nGold);
    return true;
}

void CProposalHandler_BuyFood::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    SetTradeParameters(record, TargetOf(record), FourthOf(record), FifthOf(record), true);
    CopyGameMessage(kBuyDescribe, pszBuffer, nLength);
}

void CProposalHandler_BuyFood::Execute(const CProposalData& record, CPersonData* pExecutor, CProposalResults*) const
{
    ExecuteTrade(*this, record, pExecutor, FourthOf(record), FifthOf(record), -1, kBuyReport, kBuyLog);
}

int CProposalHandler_BuyFood::GetTargetHex(const CProposalData& record) const
{
    return HexOfFoothold(CityById(TargetOf(record)));
}

bool CProposalHandler_SellFood::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    const int nAmount = TradeAmountOf(proposer, kSellMinimumAmount);
    if (nAmount == 0) return false;
    const CCityData* const pChosen = ChooseTradeCity(
        GetKind(), proposer,
        [nAmount](CCityData& city) {
            if (city.GetGold() >= kPoorCityGoldLimit) return false;
            if (city.GetGoldCap() - city.GetGold() < nAmount * 10 / city.GetExchangeRate()) return false;
            int expenses[2] = {};
            if (ComputeTurnValuePairRule(&city, false, true, expenses) == 0) return false;
            return city.GetFood() >= expenses[1] * kFoodReserveTurns + kFoodReserveBase;
        },
        [](const CCityData& a, const CCityData& b) { return a.GetGold() < b.GetGold(); });
    if (!pChosen) return false;
    const int nGold = nAmount * 10 / pChosen->GetExchangeRate();
    FillRecord(record, proposer, nCost, 0, pChosen->GetId(), &nAmount, &nGold);
    return true;
}

void CProposalHandler_SellFood::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    SetTradeParameters(record, TargetOf(record), FourthOf(record), FifthOf(record), true);
    CopyGameMessage(kSellDescribe, pszBuffer, nLength);
}

void CProposalHandler_SellFood::Execute(const CProposalData& record, CPersonData* pExecutor,
                                        CProposalResults*) const
{
    ExecuteTrade(*this, record, pExecutor, FourthOf(record), FifthOf(record), 1, kSellReport, kSellLog);
}

int CProposalHandler_SellFood::GetTargetHex(const CProposalData& record) const
{
    return HexOfFoothold(CityById(TargetOf(record)));
}
