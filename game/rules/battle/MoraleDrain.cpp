// The morale drain of army units in the field.

#include "game/rules/battle/MoraleDrain.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/map/HexGrid.h"

namespace {
using record_ids::kNoHex;

// A fighting unit in the field: valid, not garrisoned, not marked for
// annihilation, of unit kind 1 (the unit state byte).
bool DrainsMorale(const CArmyUnitData* pUnit)
{
    return IsValidRecord(pUnit) && !IsArmyUnitGarrisoned(pUnit) && !IsMarkedForAnnihilation(pUnit) &&
           pUnit->GetUnitKind() == morale::kFightingUnit;
}

int RouteOpen(const CArmyUnitData* pUnit)
{
    return (pUnit->GetConditionFlags() & morale::kHomeRouteOpenBit) != 0 ? 1 : 0;
}

void Drain(CArmyUnitData* pUnit)
{
    ChangeArmyUnitMorale(pUnit, -GetArmyUnitMoraleDrain(pUnit, RouteOpen(pUnit)), kNoHex, true, false);
}
} // namespace

int GetArmyUnitMoraleDrain(const CArmyUnitData* pUnit, int routeOpen)
{
    const int nTerrain = IsValidRecord(pUnit) ? pUnit->GetTerrain()->GetMoraleDrain() : 0;
    return nTerrain + (routeOpen == 0 ? morale::kClosedRouteDrain : 0);
}

void MoraleDrainStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (DrainsMorale(pUnit)) Drain(pUnit);
    }
}

void HomeRouteAndMoraleDrainStep(int nApply)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!pUnit) continue;
        pUnit->UpdateHomeRouteState();
        if (nApply != 0 && DrainsMorale(pUnit)) Drain(pUnit);
    }
}
