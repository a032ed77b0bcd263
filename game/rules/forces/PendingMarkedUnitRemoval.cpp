// pending: see PendingMarkedUnitRemoval.h.

#include "game/rules/forces/PendingMarkedUnitRemoval.h"

void RemoveMarkedArmyUnits() {}
