#include "game/rules/forces/FootholdUpkeep.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GameData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/forces/CityEconomy.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceElimination.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kPlainOfficerPost = 73;
constexpr int kSalaryEffectKind = 46;
constexpr int kCaptiveKeep = 50;
constexpr int kLogKindArmy = 5;
constexpr int kAllStatuses = 4;

// The message pairs of the upkeep: the dialog the adviser speaks, then the
// title of its log line.
constexpr std::int32_t kUnpaidDialog = 24659;
constexpr std::int32_t kUnpaidTitle = 24663;
constexpr std::int32_t kReleasedDialog = 24660;
constexpr std::int32_t kReleasedTitle = 24664;
constexpr std::int32_t kHungerDialog = 24661;
constexpr std::int32_t kHungerTitle = 24665;
constexpr std::int32_t kSupplyDialog = 24662;
constexpr std::int32_t kSupplyTitle = 24666;

int RulerIdOf(const CForceData* pForce)
{
    return IsValidRecord(pForce) ? pForce->GetRulerId() : 0;
}

// The adviser speaks the dialog (its parameters set by the caller), and a
// log line of kind 5 keeps the title (with foothold 0) and the dialog's
// text, on the district and hex given.
void AnnounceUpkeep(int nSpeaker, int nDistrictId, int nHexId, int nFootholdId, std::int32_t nDialog,
                    std::int32_t nTitle)
{
    const std::string dialog = FormatGameMessageText(nDialog);
    GetRuleDialogs().OpenOfficerMessageDialog(nSpeaker, nDialog, dialog.c_str());
    SetMessageParamFoothold(nFootholdId, 0);
    const std::string title = FormatGameMessageText(nTitle);
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    AddGameLogRecord(kLogKindArmy, nDistrictId, nHexId, true, pWorld ? pWorld->GetElapsedDays() : 0, title, dialog,
                     nSpeaker, true, false, false);
}

void AnnounceFootholdUpkeep(const CFootholdData& foothold, std::int32_t nDialog, std::int32_t nTitle)
{
    const int nSpeaker = GetDistrictSpeakerId(foothold.GetDistrict());
    ClearMessageParams();
    SetMessageParamPerson(nSpeaker, 0);
    SetMessageParamPerson(RulerIdOf(foothold.GetForce()), 1);
    SetMessageParamFoothold(foothold.GetFootholdId(), 0);
    AnnounceUpkeep(nSpeaker, foothold.GetDistrictId(), foothold.GetHexId(), foothold.GetFootholdId(), nDialog, nTitle);
}

bool PaysBefore(const CPersonData* pA, const CPersonData* pB)
{
    if (pA->GetPostId() != pB->GetPostId()) return pA->GetPostId() < pB->GetPostId();
    if (pA->GetAttachment() != pB->GetAttachment()) return pA->GetAttachment() > pB->GetAttachment();
    return pA->GetPersonId() < pB->GetPersonId();
}

bool KeptBefore(const CPersonData* pA, const CPersonData* pB)
{
    if (pA->GetMaxEffectiveAbility() != pB->GetMaxEffectiveAbility())
        return pA->GetMaxEffectiveAbility() > pB->GetMaxEffectiveAbility();
    if (pA->GetEffectiveAbilityTotal() != pB->GetEffectiveAbilityTotal())
        return pA->GetEffectiveAbilityTotal() > pB->GetEffectiveAbilityTotal();
    return pA->GetPersonId() < pB->GetPersonId();
}

bool SuppliedBefore(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    const CPersonData* const pLeaderA = pA->GetLeaderPerson();
    const CPersonData* const pLeaderB = pB->GetLeaderPerson();
    const int nStatusA = IsValidRecord(pLeaderA) ? pLeaderA->GetStatus() : 0;
    const int nStatusB = IsValidRecord(pLeaderB) ? pLeaderB->GetStatus() : 0;
    if (nStatusA != nStatusB) return nStatusA < nStatusB;
    const int nAbilityA = IsValidRecord(pLeaderA) ? pLeaderA->GetAbility(0) : 0;
    const int nAbilityB = IsValidRecord(pLeaderB) ? pLeaderB->GetAbility(0) : 0;
    if (nAbilityA != nAbilityB) return nAbilityA > nAbilityB;
    return pA->GetLeader() < pB->GetLeader();
}

// A city's gates, each paying its own share of the city's rules.
std::vector<CFootholdData*> GatesOf(CFootholdData& foothold)
{
    std::vector<CFootholdData*> gates;
    if (foothold.GetDataType() != DataTypeCode::City) return gates;
    qlib::ptr_list<CFootholdData*> list;
    static_cast<CCityData&>(foothold).GetGates(list);
    for (CFootholdData* const pGate : list)
        if (IsValidRecord(pGate)) gates.push_back(pGate);
    return gates;
}

} // namespace

int GetSalary(const CPersonData* pPerson)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson)) return 0;
    const CPostData* pPost = pRoot->GetPost(pPerson->GetPostId());
    if (!IsValidRecord(pPost)) pPost = pRoot->GetPost(kPlainOfficerPost);
    const int nSalary = IsValidRecord(pPost) ? pPost->GetSalary() : 0;
    return nSalary - nSalary * 1 * GetPersonalityEffectValue(pPerson, kSalaryEffectKind) / 100;
}

int GetUnpaidLoyaltyLoss(int nFidelity)
{
    if (nFidelity < -14) return 8;
    if (nFidelity < -5) return 7;
    if (nFidelity < 6) return 6;
    if (nFidelity < 15) return 5;
    return 4;
}

int PaySalaries(CFootholdData* pFoothold, bool bEstimate)
{
    if (!IsValidRecord(pFoothold)) return 0;
    const int nForceId = pFoothold->GetForceId();
    std::vector<CPersonData*> payees;
    std::vector<CPersonData*> captives;
    for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pFoothold, kAllStatuses)) {
        if (!IsValidRecord(pPerson)) continue;
        if (pPerson->HasStatus(person_status::kCaptive)) captives.push_back(pPerson);
        else if (pPerson->IsServing() && !pPerson->HasStatus(person_status::kRuler) &&
                 pPerson->GetForceId() == nForceId)
            payees.push_back(pPerson);
    }
    std::stable_sort(payees.begin(), payees.end(), PaysBefore);
    std::stable_sort(captives.begin(), captives.end(), KeptBefore);

    int nStock = std::max(0, pFoothold->GetGold());
    int nExpense = 0;
    bool bUnpaid = false;
    for (CPersonData* const pPerson : payees) {
        const int nSalary = GetSalary(pPerson);
        if (nStock < nSalary) {
            bUnpaid = true;
            nExpense += nStock;
            nStock = 0;
            // The loss grows as fidelity falls; it is the factor alone, not
            // the factor times the fidelity taken modulo 256 (which gave a
            // faithful officer the largest loss and a faithless one an
            // arbitrary one).
            if (!bEstimate)
                pPerson->SetAttachment(
                    std::clamp(pPerson->GetAttachment() - GetUnpaidLoyaltyLoss(pPerson->GetFidelity()), 0, 100));
        } else {
            nStock -= nSalary;
            nExpense += nSalary;
        }
    }
    std::vector<CPersonData*> released;
    for (CPersonData* const pCaptive : captives) {
        if (nStock < kCaptiveKeep) {
            nExpense += nStock;
            nStock = 0;
            released.push_back(pCaptive);
        } else {
            nStock -= kCaptiveKeep;
            nExpense += kCaptiveKeep;
        }
    }

    if (!bEstimate) {
        const bool bPlayer = pFoothold->IsPlayerFoothold();
        if (bUnpaid && bPlayer) AnnounceFootholdUpkeep(*pFoothold, kUnpaidDialog, kUnpaidTitle);
        for (CPersonData* const pCaptive : released) pCaptive->ReturnToForceSeat();
        if (!released.empty() && bPlayer) AnnounceFootholdUpkeep(*pFoothold, kReleasedDialog, kReleasedTitle);
    }
    for (CFootholdData* const pGate : GatesOf(*pFoothold)) nExpense += PaySalaries(pGate, bEstimate);
    return nExpense;
}

int ComputeSoldiersFood(int nSoldiersAndWounded)
{
    return nSoldiersAndWounded <= 0 ? 0 : std::max(1, nSoldiersAndWounded * 10 / 15 / 10);
}

int FeedSoldiers(CFootholdData* pFoothold, bool bEstimate)
{
    if (!IsValidRecord(pFoothold)) return 0;
    int nNeed = ComputeSoldiersFood(pFoothold->GetSoldiers() + pFoothold->GetWoundedSoldiers());
    const int nStock = std::max(0, pFoothold->GetFood());
    if (!bEstimate && nNeed > nStock) {
        ApplyFoodShortage(pFoothold, std::max(1, (nNeed - nStock) * 100 / nNeed));
        nNeed = nStock;
    }
    for (CFootholdData* const pGate : GatesOf(*pFoothold)) nNeed += FeedSoldiers(pGate, bEstimate);
    return nNeed;
}

int SupplyArmyUnits(CFootholdData* pFoothold, bool bEstimate, int nCommitted)
{
    if (!IsValidRecord(pFoothold)) return 0;
    std::vector<CArmyUnitData*> units;
    for (CArmyUnitData* const pUnit : CFootholdArmyUnitIterator::RangeOf(*pFoothold)) {
        if (IsValidRecord(pUnit) && (pUnit->GetConditionFlags() & CArmyUnitData::kConditionSuppliedByHome) != 0)
            units.push_back(pUnit);
    }
    std::stable_sort(units.begin(), units.end(), SuppliedBefore);

    // Each demand is met from what the units before it left of the stock:
    // every unit compared with the whole stock could each be "supplied in
    // full" beyond it, and the capped payment would hide the deficit.
    int nLeft = std::max(0, pFoothold->GetFood() - std::max(0, nCommitted));
    int nExpense = 0;
    for (CArmyUnitData* const pUnit : units) {
        int nDemand = pUnit->ComputeSupplyDemand();
        if (!bEstimate) {
            const bool bInFull = nLeft >= nDemand;
            if (!bInFull) {
                ApplySupplyShortage(pUnit, nDemand - nLeft);
                nDemand = nLeft;
            }
            int nFlags = pUnit->GetConditionFlags() & ~CArmyUnitData::kConditionSuppliedInFull;
            if (bInFull) nFlags |= CArmyUnitData::kConditionSuppliedInFull;
            pUnit->SetConditionFlags(nFlags);
            nLeft -= nDemand;
        }
        nExpense += nDemand;
    }
    if (!bEstimate) RemoveMarkedArmyUnits();
    for (CFootholdData* const pGate : GatesOf(*pFoothold))
        nExpense += SupplyArmyUnits(pGate, bEstimate, nCommitted + nExpense);
    return nExpense;
}

int ApplyFoodShortage(CFootholdData* pFoothold, int nPercent)
{
    if (!IsValidRecord(pFoothold)) return 1;
    const CPersonData* const pGovernor = pFoothold->GetGovernor();
    const int nCharm = IsValidRecord(pGovernor) ? pGovernor->GetEffectiveAbility(4) : 0;
    const int nSoldiers = pFoothold->GetSoldiers();
    const int nDeserters = nPercent * std::max(400 + RandomBelow(200), (30 - nCharm / 15) * nSoldiers / 100) / 100;
    pFoothold->SetSoldiers(std::clamp(nSoldiers - (nDeserters + 1), 0, pFoothold->GetSoldierCap()));
    if (pFoothold->IsPlayerFoothold()) AnnounceFootholdUpkeep(*pFoothold, kHungerDialog, kHungerTitle);
    const int nHardship = std::clamp(14 - nCharm / 20, 2, 14);
    pFoothold->AddMorale(-(nPercent * nHardship / 100 + 1));
    return 1;
}

int ApplySupplyShortage(CArmyUnitData* pUnit, int /*nUnused*/)
{
    if (!IsValidRecord(pUnit)) return 1;
    const CGorvData* const pRoot = GetGorvData();
    const CHexData* const pHex = pRoot ? pRoot->GetHex(pUnit->GetHexId()) : nullptr;
    const CTerrainData* const pTerrain = pHex ? pHex->GetTerrain() : nullptr;
    const int nDrain = IsValidRecord(pTerrain) ? pTerrain->GetMoraleDrain() : 0;
    const CFootholdData* const pHome = pUnit->GetHomeFoothold();
    const bool bPlayer = IsValidRecord(pHome) && pHome->IsPlayerFoothold();
    const int nUnitId = pUnit->GetId();
    ChangeArmyUnitMorale(pUnit, -3 * (nDrain + 9), pUnit->GetHexId(), false, true);
    if (bPlayer) {
        const int nSpeaker = GetDistrictSpeakerId(pUnit->GetLeaderDistrict());
        ClearMessageParams();
        SetMessageParamPerson(nSpeaker, 0);
        SetMessageParamPerson(RulerIdOf(pUnit->GetForce()), 1);
        SetMessageParamArmyUnit(nUnitId, 0);
        SetMessageParamFoothold(pHome->GetFootholdId(), 0);
        AnnounceUpkeep(nSpeaker, pHome->GetDistrictId(), pHome->GetHexId(), pHome->GetFootholdId(), kSupplyDialog,
                       kSupplyTitle);
    }
    return 1;
}

int ComputeTurnValuePairRule(CFootholdData* pFoothold, bool bSalaries, bool bEstimate, int (&pair)[2])
{
    pair[0] = 0;
    pair[1] = 0;
    if (!IsValidRecord(pFoothold) || !IsValidRecord(pFoothold->GetForce())) return 0;
    if (bSalaries) pair[0] = PaySalaries(pFoothold, bEstimate);
    const int nFood = FeedSoldiers(pFoothold, bEstimate);
    pair[1] = nFood + SupplyArmyUnits(pFoothold, bEstimate, nFood);

    const bool bCity = pFoothold->GetDataType() == DataTypeCode::City;
    if (bEstimate) {
        if (ApplyRepairStep(pFoothold, true) == 1) pair[0] += 100;
        if (bCity) {
            CCityData& city = static_cast<CCityData&>(*pFoothold);
            if (bSalaries) {
                const CPersonData* const pRecruiter = FindValidPerson(city.GetFirstPostHolder());
                for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(city)) {
                    if (!IsValidRecord(pArea) || pArea->GetForceId() != city.GetForceId()) continue;
                    if (ComputeSoldierGain(pArea, city.GetFirstPostHolder(), 0) > 0)
                        pair[0] += ComputeCityPostCost(&city, pRecruiter);
                }
            }
            int nWorkCost = 0;
            RunAreaWork(&city, true, nWorkCost);
            pair[0] += nWorkCost;
            if (CheckCitySecondPostCondition(&city) > 0)
                pair[0] += ComputeCitySecondPostCost(&city, FindValidPerson(city.GetSecondPostHolder()));
        }
    } else if (bCity) {
        AddStockCapped(pFoothold, -pair[0]);
        AddSecondStockCapped(pFoothold, -pair[1]);
        pFoothold->AddGoldSpent(pair[0]);
        pFoothold->AddFoodSpent(pair[1]);
    }
    return 1;
}
