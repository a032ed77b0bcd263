#include "game/rules/forces/CityEconomy.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GameData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldQueries.h"
#include "game/rules/forces/FootholdUpkeep.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/persons/CommandRolls.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kPolicyRowRecruiting = 28;
constexpr int kPolicyRowOrder = 30;
constexpr int kExperienceEffectKind = 76;
constexpr int kNotableAbility = 90;

// The city whose incomes the area adds to: a valid city of the area whose
// force holds the area.
const CCityData* IncomeCityOf(const CAreaData* pArea)
{
    if (!IsValidRecord(pArea)) return nullptr;
    const CCityData* const pCity = pArea->GetCity();
    if (!IsValidRecord(pCity) || pArea->GetForceId() != pCity->GetForceId()) return nullptr;
    return pCity;
}

bool IsBusyOrAway(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) && (pPerson->IsEngaged() || pPerson->IsAwayFromHome());
}

// The common part of the two stock incomes: truncation of
// (sqrt(population) x q / 100 + I) x control / r, I = g x (10 v + 10 a / 100
// + 100) x b / 100 in integers.
int ComputeAreaYield(const CAreaData& area, const CPersonData* pGovernor, int nAbility, int nLevel, int nBase)
{
    const int nGovernorAbility = IsValidRecord(pGovernor) ? pGovernor->GetEffectiveAbility(nAbility) : 0;
    const int nInvestment = area.GetAssignmentValue();
    const int nOrder = std::max(area.GetPublicOrder(), 50);
    const int nControlMax = std::max(area.GetControlMax(), 1);
    const int nIndustry = nLevel * (10 * nInvestment + 10 * nGovernorAbility / 100 + 100) * nBase / 100;
    const float fYield =
        (std::sqrt(static_cast<float>(area.GetPopulation())) * static_cast<float>(nOrder) / 100.0f +
         static_cast<float>(nIndustry)) *
        static_cast<float>(area.GetControlValue()) / static_cast<float>(nControlMax);
    return static_cast<int>(fYield);
}

int MultiplierOfMode(const CCityData& city, int nMode)
{
    const int nLevel = city.GetFirstPostCounter();
    if (nMode == 0) return nLevel;
    if (nMode == 1) return 1;
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const int nDay = pWorld ? pWorld->GetCurrentDate().m_nDay : 1;
    if (nDay <= 10) return 3;
    if (nDay <= 20) return nLevel + 2;
    return nLevel + 1;
}

// The first person of the city at home with a non-zero effect of the kind
// gives its value; the count of further ones goes to nFurther.
int FirstEffectAtHome(const CCityData& city, int nKind, int* pFurther)
{
    int nFirst = 0;
    int nFurther = 0;
    bool bFound = false;
    for (const CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(city)) {
        if (!IsValidRecord(pPerson) || pPerson->IsAwayFromHome()) continue;
        const int nValue = GetPersonalityEffectValue(pPerson, nKind);
        if (nValue == 0) continue;
        if (!bFound) {
            nFirst = nValue;
            bFound = true;
        } else {
            ++nFurther;
        }
    }
    if (pFurther) *pFurther = nFurther;
    return nFirst;
}

// The city's areas in the order of the monthly work: the area on the
// city's own hex first, then ascending area id.
bool CityHexAreaFirst(const CAreaData* pA, const CAreaData* pB)
{
    const bool bHexA = pA->IsCityHexArea();
    const bool bHexB = pB->IsCityHexArea();
    if (bHexA != bHexB) return bHexA;
    return pA->GetId() < pB->GetId();
}

int WorkedValue(const CAreaData& area, int nKind)
{
    return nKind == 1 ? area.GetValue1() : nKind == 2 ? area.GetValue2() : area.GetValue3();
}

void SetWorkedValue(CAreaData& area, int nKind, int nValue)
{
    if (nKind == 1) area.SetValue1(nValue);
    else if (nKind == 2) area.SetValue2(nValue);
    else area.SetValue3(nValue);
}

CCityData* AsCityWithForce(CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold) || pFoothold->GetDataType() != DataTypeCode::City) return nullptr;
    if (!IsValidRecord(pFoothold->GetForce())) return nullptr;
    return static_cast<CCityData*>(pFoothold);
}

} // namespace

int GetStockIncomePercent(int nGameSetting)
{
    switch (nGameSetting) {
    case 0: return 125;
    case 1: return 100;
    case 2: return 90;
    case 3: return 75;
    default: return 100;
    }
}

int GetRecruitPercent(int nGameSetting)
{
    switch (nGameSetting) {
    case 0: return 100;
    case 1: return 90;
    case 2: return 80;
    case 3: return 70;
    default: return 100;
    }
}

int ComputeGain2(const CAreaData* pArea, int nGovernorId)
{
    if (!IncomeCityOf(pArea)) return 0;
    const CPersonData* const pGovernor = FindValidPerson(nGovernorId);
    int nIncome = ComputeAreaYield(*pArea, pGovernor, 2, pArea->GetValueLevel1(),
                                   pArea->GetBaseYield(CAreaData::kFirstStockYield));
    nIncome += 1 * GetPersonalityEffectValue(pGovernor, 36) * nIncome / 100;
    return nIncome * GetStockIncomePercent(GetGameSetting()) / 100;
}

int ComputeGain1(const CAreaData* pArea, int nMonth, int nGovernorId)
{
    if (!IncomeCityOf(pArea)) return 0;
    const CPersonData* const pGovernor = FindValidPerson(nGovernorId);
    int nIncome = ComputeAreaYield(*pArea, pGovernor, 3, pArea->GetValueLevel2(),
                                   pArea->GetBaseYield(CAreaData::kSecondStockYield));
    nIncome += 1 * GetPersonalityEffectValue(pGovernor, 37) * nIncome / 100;
    if (GetSeasonOfMonth(nMonth) == 2) {
        const int nHarvest = (pArea->GetFlags() & CAreaData::kFlagSeasonalEvent) != 0 ? 150 : 100;
        nIncome = nIncome * nHarvest * 125 / 10000;
    }
    return nIncome * GetStockIncomePercent(GetGameSetting()) / 100;
}

int ComputeSoldierGain(const CAreaData* pArea, int nRecruiterId, int nMode)
{
    const CCityData* const pCity = IncomeCityOf(pArea);
    const CPersonData* const pRecruiter = FindValidPerson(nRecruiterId);
    if (!pCity || !pRecruiter || pCity->GetSoldiers() >= pCity->GetSoldierCap()) return 0;
    const int nAbility = pRecruiter->GetEffectiveAbility(1);
    const int nLevel = pArea->GetValueLevel3();
    const int nBase = pArea->GetBaseYield(CAreaData::kRecruitYield);
    const int nOrder = std::max(pArea->GetPublicOrder(), 50);
    const int nControlMax = std::max(pArea->GetControlMax(), 1);
    const float fDivisor = IsBusyOrAway(pRecruiter) ? 2.0f : 1.0f;
    const float fGain =
        (std::sqrt(static_cast<float>(pArea->GetPopulation())) * static_cast<float>(nOrder) / 100.0f +
         static_cast<float>(nLevel) * static_cast<float>(nBase) * static_cast<float>(nAbility + 100) / 100.0f) *
        static_cast<float>(pArea->GetControlValue()) / static_cast<float>(nControlMax) / fDivisor;
    int nRecruits = MultiplierOfMode(*pCity, nMode) * static_cast<int>(fGain);
    nRecruits += 1 * GetPolicyValueByCount(pCity->GetForce(), kPolicyRowRecruiting) * nRecruits / 100;
    const int nEffects = 1 * GetPersonalityEffectValue(pArea->GetAssignedPerson(), 38) +
                         1 * GetPersonalityEffectValue(pRecruiter, 17);
    nRecruits += nRecruits * nEffects / 100;
    const int nPopulation = pArea->GetPopulation();
    const int nAvailable = std::min(std::max(nPopulation - 5000, 0), nRecruits);
    // An area is never emptied: one person stays (and an empty one gives
    // nothing rather than a negative count).
    return std::max(0, std::min(nPopulation - 1, nAvailable * GetRecruitPercent(GetGameSetting()) / 100));
}

int RunMonthlyRule(CFootholdData* pFoothold, int nMonth, bool bIncomesDue, bool bEstimate, SMonthlyAmounts& result)
{
    result = {};
    CCityData* const pCity = AsCityWithForce(pFoothold);
    if (!pCity) return 0;
    const int nGoldRoom = std::max(0, pCity->GetGoldCap() - pCity->GetGold());
    const int nFoodRoom = std::max(0, pCity->GetFoodCap() - pCity->GetFood());
    const int nSoldierRoom = std::max(0, pCity->GetSoldierCap() - pCity->GetSoldiers());
    const int nRecruiter = pCity->GetFirstPostHolder();

    struct SRecruitArea {
        CAreaData* m_pArea;
        int m_nRecruits;
    };
    std::vector<SRecruitArea> recruitAreas;
    for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
        if (!IsValidRecord(pArea)) continue;
        for (int n = 0; n < 4; ++n) pArea->SetMonthlyValue(n, 0);
        if (!bIncomesDue || pArea->GetForceId() != pCity->GetForceId()) continue;
        const int nGold = std::max(0, ComputeGain2(pArea, pArea->GetPerson()));
        pArea->SetMonthlyValue(CAreaData::kFirstStockYield, nGold);
        result.m_nGold += std::min(nGold, nGoldRoom - result.m_nGold);
        const int nFood = std::max(0, ComputeGain1(pArea, nMonth, pArea->GetPerson()));
        pArea->SetMonthlyValue(CAreaData::kSecondStockYield, nFood);
        result.m_nFood += std::min(nFood, nFoodRoom - result.m_nFood);
        const int nRecruits = ComputeSoldierGain(pArea, nRecruiter, 0);
        if (nRecruits != 0) recruitAreas.push_back({pArea, nRecruits});
    }

    if (!bEstimate && bIncomesDue) {
        result.m_nGold += std::min(FirstEffectAtHome(*pCity, 71, nullptr), nGoldRoom - result.m_nGold);
        result.m_nFood += std::min(FirstEffectAtHome(*pCity, 72, nullptr), nFoodRoom - result.m_nFood);
    }

    // Recruiting: the city's own hex area first, then by area id, each
    // area costing the first post's cost while the stock lasts.
    std::stable_sort(recruitAreas.begin(), recruitAreas.end(),
                     [](const SRecruitArea& a, const SRecruitArea& b) { return CityHexAreaFirst(a.m_pArea, b.m_pArea); });
    const int nCostPerArea = ComputeCityPostCost(pCity, FindValidPerson(nRecruiter));
    int nStock = pCity->GetGold() + result.m_nGold;
    int nRecruitingCost = 0;
    for (const SRecruitArea& entry : recruitAreas) {
        if (entry.m_nRecruits <= 0) continue;
        if (nStock < nCostPerArea || result.m_nSoldiers >= nSoldierRoom) break;
        result.m_nSoldiers = std::min(nSoldierRoom, result.m_nSoldiers + entry.m_nRecruits);
        if (!bEstimate) entry.m_pArea->SetPopulation(entry.m_pArea->GetPopulation() - entry.m_nRecruits);
        entry.m_pArea->SetMonthlyValue(CAreaData::kRecruitYield, entry.m_nRecruits);
        nRecruitingCost += nCostPerArea;
        nStock -= nCostPerArea;
    }

    if (!bEstimate) {
        AddStockCapped(pCity, -nRecruitingCost);
        pCity->AddGoldSpent(nRecruitingCost);
        const int nRecruits = result.m_nSoldiers;
        if (nRecruits > 0) {
            const int nSoldiers = pCity->GetSoldiers();
            const long long nBlend =
                (static_cast<long long>(nSoldiers) * pCity->GetMorale() + static_cast<long long>(nRecruits) * 10) /
                (nRecruits + nSoldiers);
            pCity->SetLimitedValue(static_cast<int>(nBlend));
        }
        AddStockCapped(pCity, result.m_nGold);
        AddSecondStockCapped(pCity, result.m_nFood);
        pCity->SetSoldiers(std::clamp(pCity->GetSoldiers() + nRecruits, 0, pCity->GetSoldierCap()));
        pCity->AddGoldIncome(result.m_nGold);
        pCity->AddFoodIncome(result.m_nFood);
        pCity->AddSoldierGain(nRecruits);
        if (nRecruits > 0) {
            CPersonData* const pHolder = FindValidPerson(nRecruiter);
            if (pHolder) GainAbilityExperience(pHolder, 1, IsBusyOrAway(pHolder) ? 1 : 2);
        }
    }
    return 1;
}

int RunAreaWork(CFootholdData* pFoothold, bool bEstimate, int& nCost)
{
    nCost = 0;
    CCityData* const pCity = AsCityWithForce(pFoothold);
    if (!pCity) return 0;
    CForceData* const pForce = pCity->GetForce();
    int nFurther45 = 0;
    int nFurther74 = 0;
    const int nEffect45 = FirstEffectAtHome(*pCity, 45, &nFurther45);
    const int nEffect74 = FirstEffectAtHome(*pCity, 74, &nFurther74);

    std::vector<CAreaData*> areas;
    for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
        if (!IsValidRecord(pArea) || pArea->GetForceId() != pCity->GetForceId()) continue;
        if (!IsValidRecord(pArea->GetAssignedPerson())) continue;
        const int nKind = pArea->GetAssignmentKind();
        if (nKind < 1 || nKind > 3 || CAreaData::ValueLevel(WorkedValue(*pArea, nKind)) >= 5) continue;
        areas.push_back(pArea);
    }
    std::stable_sort(areas.begin(), areas.end(), CityHexAreaFirst);

    const int nDevelopmentPolicy = GetPolicyValueByCount(pForce, kPolicyRowDevelopment);
    const int nOrderPolicy = GetPolicyValueByCount(pForce, kPolicyRowOrder);
    int nLevels = 0;
    int nStock = pCity->GetGold();
    for (CAreaData* const pArea : areas) {
        CPersonData* const pGovernor = pArea->GetAssignedPerson();
        const int nKind = pArea->GetAssignmentKind();
        const int nAreaCost = ComputeAreaWorkCost(pArea, pGovernor);
        // The estimate pays from the stock the work would leave, so that it
        // stops at the same area as the work itself.
        if (nStock < nAreaCost) break;
        nStock -= nAreaCost;
        if (bEstimate) {
            nCost += nAreaCost;
            continue;
        }
        const int nGain =
            ComputeDevelopmentIncrement(pArea, pGovernor, nKind, nEffect45, nFurther45, nDevelopmentPolicy);
        SetWorkedValue(*pArea, nKind, WorkedValue(*pArea, nKind) + nGain);
        nLevels += CAreaData::ValueLevel(WorkedValue(*pArea, nKind));
        if (nGain > 0) GainAreaWorkExperience(pGovernor, nKind - 1, nGain);

        const int nChance = ComputePersonActionChance(pArea, pGovernor);
        int nOrderGain = nOrderPolicy != 0 ? std::max(1, nChance * 1 * nOrderPolicy / 100) : 0;
        const int nPersonal = 1 * GetPersonalityEffectValue(pGovernor, 34) + 1 * nEffect74;
        if (nPersonal > 0) nOrderGain += std::max(1, nChance * (nPersonal + nFurther74) / 100);
        else if (nPersonal < 0) nOrderGain += std::min(-1, nChance * (nPersonal + nFurther74) / 100);
        pArea->SetPublicOrder(pArea->GetPublicOrder() + std::max(1, nOrderGain + nChance));

        GainAbilityExperience(pGovernor, 0, IsBusyOrAway(pGovernor) ? 1 : 2);
        AddStockCapped(pCity, -nAreaCost);
        pCity->AddGoldSpent(nAreaCost);
    }

    if (!bEstimate && nLevels > 0 && static_cast<std::uint32_t>(nLevels) > pForce->GetDevelopmentRecord()) {
        pForce->SetDevelopmentRecord(static_cast<std::uint32_t>(nLevels));
        const int nEffect = 1 * GetPersonalityEffectValue(pForce->GetRuler(), kExperienceEffectKind);
        pForce->AddExperiencePoints(50 + 50 * nEffect / 100);
    }
    return 1;
}

void AddMonthlyForceExperience()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!IsValidRecord(pForce)) continue;
        const CPersonData* const pRuler = pForce->GetRuler();
        const int nRulerDoctrine = IsValidRecord(pRuler) ? pRuler->GetDoctrineId() : -1;
        int nNotable = 0;
        int nAmount = 0;
        for (const CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pForce, 0)) {
            if (!IsValidRecord(pPerson)) continue;
            for (int n = 0; n < 4; ++n) {
                if (pPerson->GetEffectiveAbility(n) >= kNotableAbility) {
                    ++nNotable;
                    break;
                }
            }
            if (pPerson->GetDoctrineId() == nRulerDoctrine && HasPersonalityEffectKind(pPerson, 48)) {
                const int nBase = GetPersonalityEffectValue(pPerson, 48);
                nAmount += nBase + nBase * (1 * GetPersonalityEffectValue(pPerson, kExperienceEffectKind)) / 100;
            }
        }
        if (nNotable > pForce->GetNotableRecord()) {
            pForce->SetNotableRecord(nNotable);
            pForce->AddExperiencePoints(300 + (1 * GetPersonalityEffectValue(pRuler, kExperienceEffectKind)) * 300 / 100);
        }
        pForce->AddExperiencePoints(nAmount);
    }
}
