// pending: see PendingScenarioCoalition.h; the stand-in sets nothing.

#include "game/rules/persons/PendingScenarioCoalition.h"

void CheckScenarioCoalitionFlag() {}
