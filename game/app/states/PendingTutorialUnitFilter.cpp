#include "game/app/states/PendingTutorialUnitFilter.h"

bool PassesTutorialUnitFilter(const CArmyUnitData* pUnit)
{
    return pUnit != nullptr;
}
