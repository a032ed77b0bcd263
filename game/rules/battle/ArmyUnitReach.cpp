// The army units' morale, rout and engagement reach rules, as far as they
// are built.

#include "game/data/records/ArmyUnitData.h"

void CArmyUnitData::UpdateHomeRouteState()
{
    // pending: the home-route check of the army units' morale and reach
    // rules; nothing changes until it is built.
}
