// The force's officer seats (the designated person and five groups of seven
// seats) and the values that depend on them: the force-limited values of
// its footholds and army units, the policy-14 tier and the city stocks.
// Emptying a seat refreshes at once what that seat fed.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRules.h"

#include <algorithm>
#include <vector>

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

namespace {

// The tenure a listed person keeps in the group: his present one when he
// already sits in it, else the default.
int TenureToKeep(const CForceData& force, int nGroup, const CPersonData* pPerson)
{
    if (IsValidRecord(pPerson)) {
        for (int nSeat = 0; nSeat < CForceData::kGroupSlots; ++nSeat) {
            if (force.GetGroupPerson(nGroup, nSeat) == pPerson->GetPersonId())
                return force.GetGroupMemberDelay(nGroup, nSeat);
        }
    }
    return CForceData::kDefaultTenure;
}

// The officer group the person's policy names; -1 when the policy is not
// valid.
int PolicyGroupOf(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    const CPolicyData* const pPolicy = pRoot ? pRoot->GetPolicy(person.GetPolicyId()) : nullptr;
    return IsValidRecord(pPolicy) ? pPolicy->GetOfficerGroup() : -1;
}

} // namespace

void CForceData::AssignOfficerGroup(int nGroup, const qlib::ptr_list<CPersonData*>& persons)
{
    if (!IsValidRecord(this) || nGroup < 0 || nGroup >= kGroupCount) return;
    std::vector<const CPersonData*> seated;
    std::vector<int> tenures;
    for (const CPersonData* const pPerson : persons) {
        if (!IsValidRecord(pPerson)) continue;
        seated.push_back(pPerson);
        tenures.push_back(TenureToKeep(*this, nGroup, pPerson));
    }
    if (GetGroupValue(nGroup) < static_cast<int>(persons.Size())) return;
    // A group has seven seats whatever its value: a longer list would lose
    // a listed person without a word, so it is refused too.
    if (static_cast<int>(seated.size()) > kGroupSlots) return;
    // Every check passes before anything changes: a refused list leaves the
    // group and the strategist as they were.
    bool bTakesStrategist = false;
    for (std::size_t i = 0; i < seated.size(); ++i) {
        const CPersonData& person = *seated[i];
        if (person.GetForceId() != GetId() || PolicyGroupOf(person) != nGroup) return;
        for (std::size_t j = 0; j < i; ++j) {
            if (seated[j]->GetPersonId() == person.GetPersonId()) return;
        }
        if (person.GetPersonId() == GetStrategist()) bTakesStrategist = true;
    }
    if (bTakesStrategist) DismissDesignatedPerson();
    for (int nSeat = 0; nSeat < kGroupSlots; ++nSeat) {
        const bool bFilled = nSeat < static_cast<int>(seated.size());
        SetGroupPerson(nGroup, nSeat, bFilled ? seated[static_cast<std::size_t>(nSeat)]->GetPersonId() : 0);
        SetGroupMemberDelay(nGroup, nSeat, bFilled ? tenures[static_cast<std::size_t>(nSeat)] : 0);
    }
    RefreshAfterSeat(*this, nGroup);
}

void CForceData::SetStrategist(const CPersonData* pPerson)
{
    if (!IsValidRecord(this) || !IsValidRecord(pPerson)) return;
    if (pPerson->GetForceId() != GetId() || pPerson->GetPersonId() == GetStrategist()) return;
    const int nGroup = PolicyGroupOf(*pPerson);
    if (nGroup >= 0 && nGroup < kGroupCount) {
        for (int nSeat = 0; nSeat < kGroupSlots; ++nSeat) {
            // The seat empties; its tenure word stays as it was.
            if (GetGroupPerson(nGroup, nSeat) == pPerson->GetPersonId()) SetGroupPerson(nGroup, nSeat, 0);
        }
    }
    SetStrategist(pPerson->GetPersonId());
    SetStrategistCounter(kDefaultTenure);
    ClampFootholdValues();
    UpdatePolicy14Tier();
    ClampCityStocks();
}

void CForceData::SetAllianceValue(int nOtherForceId, int nMonths)
{
    const int nValue = std::clamp(nMonths, 0, kMaxAlliance);
    SetAlliance(nOtherForceId, nValue);
    const CGorvData* const pRoot = GetGorvData();
    if (pRoot && nOtherForceId >= 0 && nOtherForceId < kForceCount)
        pRoot->GetForce(nOtherForceId)->SetAlliance(GetId(), nValue);
}

void CForceData::SetFriendshipValue(int nOtherForceId, int nValue)
{
    const int nStored = std::clamp(nValue, 0, kMaxRelation);
    SetRelation(nOtherForceId, nStored);
    const CGorvData* const pRoot = GetGorvData();
    if (pRoot && nOtherForceId >= 0 && nOtherForceId < kForceCount)
        pRoot->GetForce(nOtherForceId)->SetRelation(GetId(), nStored);
}
