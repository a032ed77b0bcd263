#include "game/rules/forces/PendingDistrictValues.h"

void RecalcDistrictValues() {}
