// pending: the status rules of the army units; see PendingStatusRules.h.

#include "game/rules/orders/PendingStatusRules.h"

bool TryInflictArmyUnitStatus(CArmyUnitData* pUnit, CArmyUnitData* pAttacker, int nStatus, int nChance,
                              int nAttackerHex, int nMessageId)
{
    (void)pUnit;
    (void)pAttacker;
    (void)nStatus;
    (void)nChance;
    (void)nAttackerHex;
    (void)nMessageId;
    return false;
}
