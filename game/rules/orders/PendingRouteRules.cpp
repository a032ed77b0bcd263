// pending: the route advance of the army unit orders; see PendingRouteRules.h.

#include "game/rules/orders/PendingRouteRules.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/world/GorvData.h"

namespace {
// Gauge 1 holds a unit in place.
constexpr int kHoldPositionGauge = 1;
constexpr int kNoHex = 48400;
} // namespace

int ComputeNextRouteHex(const CArmyUnitData* pUnit, int nMode)
{
    (void)nMode;
    if (!IsValidRecord(pUnit) || IsMarkedForAnnihilation(pUnit)) return -1;
    if (pUnit->GetGauge(kHoldPositionGauge) != 0) return -1;
    const int nFirst = pUnit->GetRouteHex(0);
    return nFirst < kNoHex ? nFirst : -1;
}

void UpdateNextRouteHex(CArmyUnitData* pUnit, int nMode, int nFlag)
{
    (void)nFlag;
    const int nNext = ComputeNextRouteHex(pUnit, nMode);
    if (nNext >= 0) pUnit->SetNextHex(nNext);
}
