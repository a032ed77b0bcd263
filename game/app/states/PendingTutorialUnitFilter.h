#pragma once
// pending: the running tutorial's filter of the army units the player may
// click on the strategy map. The tutorial screens will let through only
// the units their current paragraph is about; until they are built every
// unit passes.

class CArmyUnitData;

bool PassesTutorialUnitFilter(const CArmyUnitData* pUnit);
