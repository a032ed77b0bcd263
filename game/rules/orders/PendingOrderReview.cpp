// pending: the review of an army unit's order after its leader or target
// changed (the order review step's rule for one unit). Stand-in: nothing.

#include "game/data/records/ArmyUnitData.h"

void CArmyUnitData::ReviewOrder()
{
}
