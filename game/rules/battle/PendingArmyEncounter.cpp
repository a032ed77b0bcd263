// pending: the army-unit encounter rule; see PendingArmyEncounter.h.

#include "game/rules/battle/PendingArmyEncounter.h"

void ApplyBattleResult(CArmyUnitData* /*pUnit*/, CArmyUnitData* /*pOther*/, CFootholdData* /*pFoothold*/,
                       int /*nValue*/, int /*nMode*/)
{
}
