#include "game/rules/forces/FootholdValues.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kCityGoldCapPerScale = 50000;
constexpr int kCityFoodCapPerScale = 100000;
constexpr int kCitySoldierCapBase = 50000;
constexpr int kCitySoldierCapByScale[] = {0, 0, 20000, 50000, 100000};
constexpr int kCityDurabilityBase = 2000;
constexpr int kCityDurabilityPerScale = 1000;
constexpr int kGateSoldierCap = 50000;
constexpr int kDurabilityOfMissingObject = 6000;
constexpr int kDevelopmentFactor = 300;
constexpr int kDoctrineBonus = 10;
constexpr int kRepairCost = 100;
constexpr int kMinRepairBase = 20;
constexpr int kMaxDistrictScore = 200;
constexpr int kWorkCostEffectKind = 39;
constexpr int kDevelopmentEffectKind = 33;
constexpr int kOccupationEffectKind = 15;
constexpr int kTrainingEffectKind = 16;
constexpr int kRepairEffectKind = 43;
constexpr int kCharmAbility = 4;
constexpr int kTrainingMoraleLimit = 200;
constexpr int kReserveScore = 3000;
constexpr int kReserveFood = 10000;
constexpr int kHostileNeighbourMargin = 5000;

// The development kinds 1..3: the governor's ability that works the value
// and the two doctrines that earn the bonus.
struct SDevelopmentKind {
    int m_nAbility;
    int m_nDoctrineA;
    int m_nDoctrineB;
};
constexpr SDevelopmentKind kDevelopmentKinds[] = {{2, 1, 5}, {3, 4, 6}, {1, 2, 3}};

int ForceValue(const CForceData* pForce, int nRow)
{
    return GetPolicyValueByCount(pForce, nRow);
}

bool IsBusy(const CPersonData& person)
{
    return person.IsEngaged() || IsValidRecord(person.GetArmyUnit(true)) || person.GetCmdAction() != nullptr;
}

int WorkingAbility(const CPersonData& person, int nAbility)
{
    const int nValue = person.GetEffectiveAbility(nAbility);
    return IsBusy(person) ? nValue / 2 : nValue;
}

// The bonds of the governors of the area's counting neighbours of the same
// city with this governor: t counts levels 3..5, r level 1.
void CountNeighbourBonds(const CAreaData& area, const CPersonData& governor, int& nT, int& nR)
{
    nT = 0;
    nR = 0;
    const CGorvData* const pRoot = GetGorvData();
    for (int nSlot = 0; nSlot < CAreaData::kNeighbourCount; ++nSlot) {
        if ((area.GetNeighbourMask() & (1 << nSlot)) == 0) continue;
        const CAreaData* const pNeighbour = pRoot->GetArea(area.GetNeighbour(nSlot));
        if (!IsValidRecord(pNeighbour) || pNeighbour->GetCityId() != area.GetCityId()) continue;
        const CPersonData* const pOther = pRoot->FindPerson(pNeighbour->GetPerson());
        const int nLevel = GetPersonBondLevel(pOther, &governor);
        if (nLevel >= 3) ++nT;
        if (nLevel == 1) ++nR;
    }
}

int ExchangeRateOf(const CFootholdData& foothold)
{
    const CCityData* const pCity = foothold.GetDataType() == DataTypeCode::City
                                       ? static_cast<const CCityData*>(&foothold)
                                       : foothold.GetCity();
    return pCity ? pCity->GetExchangeRate() : 0;
}

// The frame of both exchange limits: 0 when foothold and person are both
// invalid or the foothold has no rate; the foothold's own amount (at its
// rate, above 0), within the person's cap.
template <class TAmount>
int ExchangeLimit(const CFootholdData* pFoothold, const CPersonData* pPerson, TAmount amount)
{
    const bool bFoothold = IsValidRecord(pFoothold);
    const bool bPerson = IsValidRecord(pPerson);
    if (!bFoothold && !bPerson) return 0;
    long long nAmount = INT_MAX;
    if (bFoothold) {
        const int nRate = ExchangeRateOf(*pFoothold);
        if (nRate <= 0) return 0;
        nAmount = amount(*pFoothold, nRate);
    }
    if (bPerson) nAmount = std::min<long long>(nAmount, GetExchangeLimitOfPerson(pPerson));
    return static_cast<int>(nAmount);
}

bool IsCaptureQueued(const CFootholdData& foothold)
{
    const CGorvData* const pRoot = GetGorvData();
    for (const SAnnihilate& entry : pRoot->GetAnnihilationQueue()) {
        if (entry.m_pFoothold == &foothold) return true;
    }
    return false;
}

int ObjectDurability(const CFootholdData& foothold)
{
    const CObjectData* const pObject = foothold.GetObject();
    return IsValidRecord(pObject) ? pObject->GetDurability() : kDurabilityOfMissingObject;
}

} // namespace

SFootholdCaps ComputeCaps(const CFootholdData* pFoothold)
{
    SFootholdCaps caps;
    if (!IsValidRecord(pFoothold)) return caps;
    if (pFoothold->GetDataType() != DataTypeCode::City || pFoothold->GetFootholdId() > record_ids::kMaxCity) {
        caps.m_nSoldiers = kGateSoldierCap;
        caps.m_nDurability = pFoothold->GetMaxDurability();
        return caps;
    }
    const int nScale = static_cast<const CCityData*>(pFoothold)->GetCitySize();
    caps.m_nGold = kCityGoldCapPerScale * nScale;
    caps.m_nFood = kCityFoodCapPerScale * nScale;
    caps.m_nSoldiers = kCitySoldierCapBase + (nScale >= 1 && nScale <= 4 ? kCitySoldierCapByScale[nScale] : 0);
    caps.m_nDurability = kCityDurabilityBase + (nScale - 1) * kCityDurabilityPerScale +
                         ForceValue(pFoothold->GetForce(), kPolicyRowDurability);
    return caps;
}

void AddStockCapped(CFootholdData* pFoothold, int nAmount)
{
    if (!IsValidRecord(pFoothold)) return;
    const long long nSum = static_cast<long long>(pFoothold->GetGold()) + nAmount;
    pFoothold->SetGold(static_cast<int>(std::clamp<long long>(nSum, 0, std::max(pFoothold->GetGoldCap(), 0))));
}

void AddSecondStockCapped(CFootholdData* pFoothold, int nAmount)
{
    if (!IsValidRecord(pFoothold)) return;
    const long long nSum = static_cast<long long>(pFoothold->GetFood()) + nAmount;
    pFoothold->SetFood(static_cast<int>(std::clamp<long long>(nSum, 0, std::max(pFoothold->GetFoodCap(), 0))));
}

int GetDamageLevel(const CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return 0;
    const int nCap = pFoothold->GetDurabilityCap();
    if (nCap <= 0) return 0;
    const float fShare = static_cast<float>(ObjectDurability(*pFoothold)) / static_cast<float>(nCap) * 100.0f;
    const int nPercent = static_cast<int>(std::ceil(fShare));
    if (nPercent > 100 || nPercent < 0 || nPercent > 75) return 0;
    if (nPercent > 50) return 1;
    if (nPercent > 25) return 2;
    return 3;
}

int ComputeCityPostCost(const CFootholdData* pFoothold, const CPersonData* /*pPerson*/)
{
    const int nPolicy = IsValidRecord(pFoothold) ? ForceValue(pFoothold->GetForce(), kPolicyRowCommandCost) : 0;
    return std::max(3 * 50 - 50 * nPolicy * 3 / 100, 0);
}

int ComputeCitySecondPostCost(const CFootholdData* pFoothold, const CPersonData* /*pPerson*/)
{
    const int nPolicy = IsValidRecord(pFoothold) ? ForceValue(pFoothold->GetForce(), kPolicyRowCommandCost) : 0;
    return std::max(300 - nPolicy * 300 / 100, 0);
}

int ComputeAreaWorkCost(const CAreaData* pArea, const CPersonData* pGovernor)
{
    const int nPolicy = IsValidRecord(pArea) ? ForceValue(pArea->GetForce(), kPolicyRowCommandCost) : 0;
    const int nEffect = GetPersonalityEffectValue(pGovernor, kWorkCostEffectKind);
    return std::max(50 - nEffect * 50 / 100 - nPolicy * 50 / 100, 0);
}

int ComputeDevelopmentBase(const CAreaData* pArea, const CPersonData* pGovernor, int nKind)
{
    if (!IsValidRecord(pArea) || !IsValidRecord(pGovernor)) return 0;
    if (nKind < 1 || nKind > 3) return 0;
    const SDevelopmentKind& kind = kDevelopmentKinds[nKind - 1];
    const int nValue = nKind == 1 ? pArea->GetValue1() : nKind == 2 ? pArea->GetValue2() : pArea->GetValue3();
    const int nLevel = CAreaData::ValueLevel(nValue);
    const int nDoctrine = pGovernor->GetDoctrineIdByte();
    const bool bDoctrine = nDoctrine == kind.m_nDoctrineA || nDoctrine == kind.m_nDoctrineB;
    const int nWorking = WorkingAbility(*pGovernor, kind.m_nAbility);
    int nT = 0;
    int nR = 0;
    CountNeighbourBonds(*pArea, *pGovernor, nT, nR);
    const int nBonus = bDoctrine ? kDoctrineBonus : 0;
    const int nInner = kDevelopmentFactor * (nWorking * (5 * nT - 5 * nR + 100) / 100 + nBonus) / 100;
    return nLevel * nInner / (nValue / 5 + 30);
}

int ComputeDevelopmentIncrement(const CAreaData* pArea, const CPersonData* pGovernor, int nKind, int nB, int nC,
                                int nD)
{
    const int nBase = ComputeDevelopmentBase(pArea, pGovernor, nKind);
    int nPolicyShare = nBase * nD / 100;
    if (nD != 0) nPolicyShare = std::max(nPolicyShare, 1);
    const int nEffect = GetPersonalityEffectValue(pGovernor, kDevelopmentEffectKind);
    int nPersonShare = nBase * (nC + nEffect + nB) / 100;
    if (nB > 0) nPersonShare = std::max(nPersonShare, 1);
    if (nB < 0) nPersonShare = std::min(nPersonShare, -1);
    return std::max(1, nBase + nPolicyShare + nPersonShare);
}

int ComputePersonActionChance(const CAreaData* pArea, const CPersonData* pGovernor)
{
    if (!IsValidRecord(pArea) || !IsValidRecord(pGovernor)) return 0;
    const int nAbility = WorkingAbility(*pGovernor, 0);
    int nT = 0;
    int nR = 0;
    CountNeighbourBonds(*pArea, *pGovernor, nT, nR);
    return nAbility * (5 * nT - 5 * nR + 100) / 100 * 3 / (pArea->GetPublicOrder() + 30);
}

int GetDesignatedPersonRate(const CForceData* pForce)
{
    if (!IsValidRecord(pForce)) return 0;
    const CPersonData* const pPerson = GetGorvData()->FindPerson(pForce->GetStrategist());
    if (!IsValidRecord(pPerson)) return 0;
    const int nAbility = pPerson->GetEffectiveAbility(2);
    return std::clamp(60 + std::max(0, nAbility - 70) + std::max(0, nAbility - 90), 0, 100);
}

int ComputeOccupationGain(const CAreaData* pArea)
{
    if (!IsValidRecord(pArea)) return 0;
    int nGain = 0;
    const CPersonData* const pGovernor = GetGorvData()->FindPerson(pArea->GetPerson());
    if (IsValidRecord(pGovernor)) {
        const double fShare = (GetBestSlotEffectValue(pGovernor, kOccupationEffectKind, 0) +
                               pGovernor->GetEffectiveAbility(kCharmAbility)) /
                              100.0;
        nGain = std::max(1, static_cast<int>(15.0 * fShare * fShare * fShare));
    }
    if (pArea->IsCityHexArea()) nGain += 5;
    return nGain;
}

int GetExchangeLimitOfPerson(const CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson)) return 0;
    return (pPerson->GetEffectiveAbility(2) + pPerson->GetEffectiveAbility(3)) * 100;
}

int MaxExchangeAmountA(const CFootholdData* pFoothold, const CPersonData* pPerson)
{
    return ExchangeLimit(pFoothold, pPerson, [](const CFootholdData& foothold, int nRate) {
        const long long nRoom = std::max(foothold.GetGoldCap() - foothold.GetGold(), 0);
        const long long nFood = foothold.GetFood();
        return nRoom < nFood * 10 / nRate ? nRoom * nRate / 10 : nFood;
    });
}

int MaxExchangeAmountB(const CFootholdData* pFoothold, const CPersonData* pPerson)
{
    return ExchangeLimit(pFoothold, pPerson, [](const CFootholdData& foothold, int nRate) {
        const long long nRoom = std::max(foothold.GetFoodCap() - foothold.GetFood(), 0);
        return std::min<long long>(nRoom, static_cast<long long>(foothold.GetGold()) * nRate / 10);
    });
}

int CheckCitySecondPostCondition(const CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return 0;
    const CCityData* const pCity = pFoothold->GetCity();
    if (!IsValidRecord(pCity)) return 0;
    const CPersonData* const pHolder = GetGorvData()->FindPerson(pCity->GetSecondPostHolder());
    if (!IsValidRecord(pHolder)) return 0;
    const int nPolicy = ForceValue(pCity->GetForce(), kPolicyRowCommandCost);
    if (pCity->GetGold() < std::max(0, 300 - nPolicy * 300 / 100)) return 0;
    return ComputeTrainingGain(pFoothold, pHolder);
}

int ComputeTrainingGain(const CFootholdData* pFoothold, const CPersonData* pPerson)
{
    if (!IsValidRecord(pFoothold)) return 0;
    const int nMorale = pFoothold->GetMorale();
    const int nSoldiers = pFoothold->GetSoldiers();
    if (nMorale >= kTrainingMoraleLimit || nSoldiers <= 0) return 0;
    const bool bPerson = IsValidRecord(pPerson);
    const int nAbilities = bPerson ? WorkingAbility(*pPerson, 0) + WorkingAbility(*pPerson, 1) : 0;
    const float fDivisor = std::sqrt(static_cast<float>(nMorale * 3)) + static_cast<float>(nSoldiers) / 3000.0f + 10.0f;
    const int nDivisor = std::max(static_cast<int>(fDivisor), 1);
    const int nM = nAbilities * 2 / nDivisor;
    const int nEffect = GetBestSlotEffectValue(pPerson, kTrainingEffectKind, 0);
    const int nPolicy = bPerson ? ForceValue(pPerson->GetForce(), kPolicyRowTraining) : 0;
    return nEffect * (1 + nM) / 100 + nPolicy * (1 + nM) / 100 + 1 + nM;
}

int CollectFootholdPersons(const CFootholdData* pFoothold, qlib::ptr_list<CPersonData*>& list)
{
    list.ClearSharedList();
    if (!IsValidRecord(pFoothold)) return 0;
    for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pFoothold, 4)) {
        if (!pPerson || !pPerson->IsServing()) continue;
        if (pPerson->GetLocationCode() != pFoothold->GetFootholdId()) continue;
        if (pPerson->IsEngaged() || pPerson->GetCmdAction() != nullptr) continue;
        list.AppendToSharedList(pPerson);
    }
    return static_cast<int>(list.Size());
}

int ComputePersonScore(const CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return 0;
    qlib::ptr_list<CPersonData*> persons;
    CollectFootholdPersons(pFoothold, persons);
    int nScore = 0;
    for (const CPersonData* const pPerson : persons) nScore += GetPersonRelationValue(pPerson);
    qlib::ptr_list<CFootholdData*> neighbours;
    pFoothold->GetNeighborFootholds(neighbours);
    for (const CFootholdData* const pNeighbour : neighbours) {
        if (pNeighbour && IsForceHostileTo(pFoothold->GetForceId(), pNeighbour->GetForceId())) {
            nScore = std::min(nScore, pFoothold->GetSoldiers() - kHostileNeighbourMargin);
            break;
        }
    }
    return nScore;
}

bool CanFieldReserve(const CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold) || pFoothold->IsEnemyNear()) return false;
    return ComputePersonScore(pFoothold) > kReserveScore && pFoothold->GetFood() > kReserveFood;
}

int ComputeRepairAmount(const CFootholdData* pFoothold, const CPersonData* pPerson)
{
    if (!IsValidRecord(pFoothold)) return 0;
    const int nCap = pFoothold->GetDurabilityCap();
    const int nDurability = pFoothold->GetObjectParam();
    if (nDurability >= nCap) return 0;
    const bool bPerson = IsValidRecord(pPerson);
    const int nBase = std::max(kMinRepairBase, bPerson ? pPerson->GetEffectiveAbility(3) : 0);
    const int nDraw = RandomBelow(nBase);
    const int nH = std::clamp(2 * (nBase + nDraw), 40, 400);
    int nM = 0;
    if (pFoothold->GetDataType() == DataTypeCode::City) {
        for (const CPersonData* const pMember : CFootholdPersonIterator::RangeOf(*pFoothold, 0)) {
            if (!pMember || pMember->IsAwayFromHome()) continue;
            nM = GetPersonalityEffectValue(pMember, kRepairEffectKind);
            if (nM != 0) break;
        }
    }
    int nT = 0;
    if (nM > 0) nT = std::max(nM * nH / 100, 1);
    if (nM < 0) nT = std::min(nM * nH / 100, -1);
    const int nPolicy = bPerson ? ForceValue(pPerson->GetForce(), kPolicyRowRepair) : 0;
    return std::min(nCap - nDurability, nH + nH * nPolicy / 100 + nT);
}

int ApplyRepairStep(CFootholdData* pFoothold, bool bEstimate)
{
    if (!IsValidRecord(pFoothold) || pFoothold->GetGold() < kRepairCost) return 0;
    const int nCap = pFoothold->GetDurabilityCap();
    if (pFoothold->GetObjectParam() >= nCap || pFoothold->IsEnemyNear() || IsCaptureQueued(*pFoothold)) return 0;
    CObjectData* const pObject = pFoothold->GetObject();
    if (!IsValidRecord(pObject) || bEstimate) return 1;
    const int nRepair = ComputeRepairAmount(pFoothold, pFoothold->GetGovernor());
    pObject->SetDurability(std::clamp(std::min(pObject->GetDurability() + nRepair, nCap), 0, CObjectData::kMaxDurability));
    if (pFoothold->GetDamageLevel() != 0) {
        const int nLevel = GetDamageLevel(pFoothold);
        if (nLevel != pFoothold->GetDamageLevel()) pFoothold->SetDamageLevel(nLevel);
    }
    AddStockCapped(pFoothold, -kRepairCost);
    pFoothold->AddGoldSpent(kRepairCost);
    return 1;
}

int CDistrictData::ComputeScore() const
{
    if (!IsValidRecord(this)) return 0;
    const int nForce = GetForceId();
    int nAreas = 0;
    for (const CCityData* const pCity : CDistrictCityIterator::RangeOf(*this, 0)) {
        if (!pCity) continue;
        for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
            if (pArea && pArea->GetForceId() == nForce) ++nAreas;
        }
    }
    const CForceData* const pForce = GetGorvData()->GetForce(nForce);
    return std::min(kMaxDistrictScore, 10 + nAreas / 10 + ForceValue(pForce, kPolicyRowDistrictScore));
}
