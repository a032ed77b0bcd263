// pending: the shared steps of the troops-level leaves, built with the troops
// nodes' frame; until then the least of what each step says.
#include "game/ai/nodes/troops/TroopsLeafNode.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/TroopsData.h"

namespace troops_frame {

int CollectArmyUnits(const CTroopsData& troops, qlib::ptr_list<CArmyUnitData*>& units)
{
    return troops.GetArmyUnits(units);
}

bool HasCampaignArmyUnit(const CTroopsData& troops)
{
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    for (const CArmyUnitData* pUnit : units) {
        if (pUnit && pUnit->GetCampaignId() != 0) return true;
    }
    return false;
}

CArmyUnitData* LeadArmyUnit(const CTroopsData& troops)
{
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    for (CArmyUnitData* pUnit : units) {
        if (pUnit) return pUnit;
    }
    return nullptr;
}

void OrderAllArmyUnits(const CTroopsData& troops, int nOrderKind, int nTargetKind, int nTargetIndex,
                       bool bClearRoute)
{
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    for (CArmyUnitData* pUnit : units) {
        if (!pUnit) continue;
        pUnit->SetOrderKind(nOrderKind);
        pUnit->SetTarget(nTargetKind, nTargetIndex);
        if (!bClearRoute) continue;
        for (int n = 0; n < 5; ++n) pUnit->SetRouteHex(n, record_ids::kNoHex);
        pUnit->SetNextHex(record_ids::kNoHex);
    }
}

void FallBackToStand(CTroopsData& troops)
{
    troops.SetPurpose(7);
    if (const CArmyUnitData* pFirst = LeadArmyUnit(troops)) troops.SetTargetIndex(pFirst->GetHexId());
}

} // namespace troops_frame
