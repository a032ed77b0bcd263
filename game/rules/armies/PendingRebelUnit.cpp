// pending: the creation of a rebel army unit; see PendingRebelUnit.h.

#include "game/rules/armies/PendingRebelUnit.h"

CArmyUnitData* CreateRebelArmyUnit(int /*nForceId*/, CHexData* /*pHex*/)
{
    return nullptr;
}
