#include "game/ai/planning/PendingArmyPositionEvaluations.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/RecordBase.h"

#include <array>

void PrependRouteHex(CArmyUnitData& unit, int nHexId)
{
    if (unit.GetRouteHex(0) == nHexId) return;
    std::array<int, CArmyUnitData::kRouteSlots> route{};
    int nCount = 0;
    route[nCount++] = nHexId;
    for (int n = 0; n < CArmyUnitData::kRouteSlots && nCount < CArmyUnitData::kRouteSlots; ++n) {
        const int nHex = unit.GetRouteHex(n);
        if (nHex >= 0 && nHex <= record_ids::kMaxHex) route[nCount++] = nHex;
    }
    for (int n = 0; n < nCount; ++n) unit.SetRouteHex(n, route[n]);
}

// pending: the real evaluations weigh the unit's ground, targets and supply.
int EvaluateAdvantagePosition(CArmyUnitData&)
{
    return 0;
}
int EvaluateObjectAttackingArmyPosition(CArmyUnitData&)
{
    return 0;
}
int EvaluateOccupyNeighborCapital(CArmyUnitData&)
{
    return 0;
}
int EvaluateRecoverLogistics(CArmyUnitData&)
{
    return 0;
}
