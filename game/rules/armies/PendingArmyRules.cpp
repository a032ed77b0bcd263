// pending: the army evaluation and order rules (effect tables, ratings,
// encirclement, orders, targets and routes). Until they are built a unit has
// an empty effect table and never closes on its target for a fire attack.

#include "game/data/records/ArmyUnitData.h"

void CArmyUnitData::CollectEffectValues(int, EffectTable& table, bool) const
{
    table.fill(0);
}

bool CArmyUnitData::IsClosingOnTarget() const
{
    return false;
}
