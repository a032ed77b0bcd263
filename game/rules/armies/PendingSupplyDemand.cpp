// pending: the supply demand of an army unit. The army composition rules
// will build the supply route to the unit's home (BuildSupplyRoute, mode 2)
// and price it with ComputeSupplyCost from the route's hexes and cost.
// Stand-in: the food its soldiers and wounded eat at home (n x 10 / 15 /
// 10, at least 1), as if the route cost nothing.

#include "game/data/records/ArmyUnitData.h"

#include <algorithm>

int CArmyUnitData::ComputeSupplyDemand() const
{
    if (!IsValidRecord(this) || (GetConditionFlags() & kConditionSuppliedByHome) == 0) return 0;
    const int nMouths = GetSoldiers() + GetWoundedSoldiers();
    return nMouths <= 0 ? 0 : std::max(1, nMouths * 10 / 15 / 10);
}
