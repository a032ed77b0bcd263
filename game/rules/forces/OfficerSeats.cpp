// The force's officer seats (the designated person and five groups of seven
// seats) and the values that depend on them: the force-limited values of
// its footholds and army units, the policy-14 tier and the city stocks.
// Emptying a seat refreshes at once what that seat fed.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRules.h"

#include <algorithm>

namespace {

constexpr int kTierPolicyRow = 14;
constexpr int kTierHigh = 13;
constexpr int kTierMiddle = 12;
constexpr int kTierLow = 11;
constexpr int kTierHighFrom = 10;
constexpr int kTierMiddleFrom = 5;
// The group whose seats feed the force-limited values and the tier, and
// the one that feeds the city stocks.
constexpr int kValuesGroup = 1;
constexpr int kStocksGroup = 3;
constexpr int kNewRulerMessage = 22186;

} // namespace

void CForceData::SetRulerChangeCounter(int nValue)
{
    m_nWordH = static_cast<std::uint16_t>(std::clamp(nValue, 0, 0xFFFF));
}

void CForceData::UpdatePolicy14Tier()
{
    if (!IsValidRecord(this)) return;
    const int nValue = GetPolicyEffectValue(kTierPolicyRow);
    SetPolicyTier(nValue >= kTierHighFrom ? kTierHigh : nValue < kTierMiddleFrom ? kTierLow : kTierMiddle);
}

void CForceData::ClampFootholdValues()
{
    if (!IsValidRecord(this)) return;
    const int nLimit = static_cast<int>(ComputeForceLimit(this));
    for (CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*this)) {
        if (IsValidRecord(pFoothold))
            pFoothold->SetLimitedValue(std::min(pFoothold->GetMorale() & 0xFF, nLimit));
    }
    for (CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(*this)) {
        if (IsValidRecord(pUnit)) pUnit->SetLimitedValue(std::min(pUnit->GetMorale(), nLimit));
    }
}

void CForceData::ClampCityStocks()
{
    if (!IsValidRecord(this)) return;
    for (CCityData* const pCity : CForceCityIterator::RangeOf(*this)) {
        if (!IsValidRecord(pCity)) continue;
        // The setters store the stocks clamped to their caps.
        pCity->SetGold(pCity->GetGold());
        pCity->SetFood(pCity->GetFood());
    }
}

void CForceData::DismissDesignatedPerson()
{
    if (!IsValidRecord(this)) return;
    SetStrategist(0);
    SetStrategistCounter(0);
    ClampFootholdValues();
    UpdatePolicy14Tier();
    ClampCityStocks();
}

namespace {

// What an emptied seat of a group fed.
void RefreshAfterSeat(CForceData& force, int nGroup)
{
    if (nGroup == kValuesGroup) {
        force.ClampFootholdValues();
        force.UpdatePolicy14Tier();
    } else if (nGroup == kStocksGroup) {
        force.ClampCityStocks();
    }
}

} // namespace

void CForceData::ClearOfficerGroup(int nGroup)
{
    if (!IsValidRecord(this) || nGroup < 0 || nGroup >= kGroupCount) return;
    for (int nSeat = 0; nSeat < kGroupSlots; ++nSeat) {
        SetGroupPerson(nGroup, nSeat, 0);
        SetGroupMemberDelay(nGroup, nSeat, 0);
    }
    RefreshAfterSeat(*this, nGroup);
}

void CForceData::RemoveFromOfficerGroups(const CPersonData* pPerson)
{
    if (!IsValidRecord(this) || !IsValidRecord(pPerson)) return;
    const int nPersonId = pPerson->GetPersonId();
    if (GetStrategist() == nPersonId) {
        // A designated person who also sits in a group (stale data) keeps
        // that seat: only the designation ends.
        DismissDesignatedPerson();
        ClampFootholdValues();
        UpdatePolicy14Tier();
        ClampCityStocks();
        return;
    }
    for (int nGroup = 0; nGroup < kGroupCount; ++nGroup) {
        for (int nSeat = 0; nSeat < kGroupSlots; ++nSeat) {
            if (GetGroupPerson(nGroup, nSeat) != nPersonId) continue;
            SetGroupPerson(nGroup, nSeat, 0);
            SetGroupMemberDelay(nGroup, nSeat, 0);
            RefreshAfterSeat(*this, nGroup);
        }
    }
}

void CForceData::ResetForNewRuler(const CPersonData* pNewRuler, const CPersonData* pOldRuler)
{
    if (!IsValidRecord(this) || !IsValidRecord(pNewRuler) || !IsValidRecord(pOldRuler)) return;
    SetRulerChangeCounter(kRulerChangeCounter);
    DismissDesignatedPerson();
    for (int nGroup = 0; nGroup < kGroupCount; ++nGroup) ClearOfficerGroup(nGroup);
    ClampFootholdValues();
    UpdatePolicy14Tier();
    ClampCityStocks();
    if (IsPlayerForce()) ShowRuleMessage(kNewRulerMessage);
    if (pNewRuler->GetDoctrineIdByte() != pOldRuler->GetDoctrineIdByte()) {
        for (int nGroup = 0; nGroup < kGroupCount; ++nGroup) SetGroupPoints(nGroup, 0);
    }
}
