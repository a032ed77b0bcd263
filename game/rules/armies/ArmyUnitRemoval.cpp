#include "game/rules/armies/ArmyUnitRemoval.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/movement/ArmyRouteOrders.h"

#include <vector>

int CFootholdData::CheckCanDepart() const
{
    using namespace departure;
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return kNoFoothold;
    const CDistrictData* const pDistrict = GetDistrict();
    if (!IsValidRecord(pDistrict)) return kNoFoothold;
    if (pDistrict->GetDepartureCount() == 0) return kNoDepartureLeft;
    if (GetSoldiers() < kMinSoldiers) return kTooFewSoldiers;
    qlib::ptr_list<CPersonData*> persons;
    if (CollectFootholdPersons(this, persons) == 0) return kNobodyToLead;
    if (pRoot->GetArmyUnitList().Size() >= static_cast<std::uint64_t>(kMaxArmyUnits))
        return kArmyUnitPoolFull;
    return kAllowed;
}

void RemoveArmyUnitFromWorld(CArmyUnitData* pUnit)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pUnit) return;
    pUnit->ReleaseVisual();

    std::vector<CCautionArmyUnitData*> cautions;
    for (CCautionArmyUnitData* const pCaution : pRoot->GetCautionArmyUnitList()) {
        if (pCaution && pCaution->GetArmyUnitId() == pUnit->GetId()) cautions.push_back(pCaution);
    }
    for (CCautionArmyUnitData* const pCaution : cautions) pRoot->RemoveCautionArmyUnit(pCaution);
    for (CCautionTroopsData* const pCaution : pRoot->GetCautionTroopsList()) {
        if (pCaution) pCaution->GetArmyUnits().Remove(pUnit);
    }

    // The troops' lead passes to the next unit led by someone else.
    CTroopsData* const pTroops = pRoot->GetTroops(pUnit->GetTroopsId());
    if (IsValidRecord(pTroops) && pTroops->GetLeaderId() == pUnit->GetLeader()) {
        for (const CArmyUnitData* const pOther : CTroopsArmyUnitIterator::RangeOf(*pTroops)) {
            if (!pOther || pOther->GetLeader() == pUnit->GetLeader()) continue;
            if (pOther->GetLeader() < record_ids::kMaxPersonId) pTroops->SetLeaderId(pOther->GetLeader());
            break;
        }
    }

    GetWorldAi().UnregisterArmyUnit(pUnit->GetId());
    pUnit->Reset();
    pRoot->RemoveArmyUnit(pUnit);
    if (pTroops && pTroops->GetId() != 0 && CountTroopsArmyUnits(*pTroops) == 0) DissolveTroops(pTroops);
}

void ClearHexArmyUnit(int nHexId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    pRoot->GetHex(nHexId >= 0 && nHexId <= record_ids::kMaxHex ? nHexId : 0)->ClearArmyUnitIndex();
}

std::int64_t CArmyUnitData::ReleaseLockedTarget()
{
    SetLockedTarget(255, 0);
    SetNextHex(record_ids::kNoHex);
    return UpdateNextRouteHex(this, 0, false);
}
