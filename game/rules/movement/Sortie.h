#pragma once
// The sortie of garrisoned army units: a unit formed in its leader's home
// city or gate waits there (garrisoned) while its sortie countdown runs,
// then leaves onto a free exit hex of the foothold as a field unit.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;

// The game-flow step: the garrisoned units by countdown, then id; each
// counts down and may leave. The result of the last unit handled (0 for
// none).
int SortieGarrisonedUnitsStep();
// Clears the list and adds the garrisoned units of the world's list in
// order; the count.
int CollectGarrisonedArmyUnits(qlib::ptr_list<CArmyUnitData*>& list);
// Counts the unit's countdown down; when it has run out the unit leaves by
// an exit hex (a unit of force 51 or 46..50 stays on its hex). 1 when it
// left (or the countdown of a special force ran out), 0 while it stays.
int CountDownAndRelocate(CArmyUnitData* pUnit);
// The free exit hex of the unit's home foothold nearest to its planned next
// hex (else to the first exit), not burning ones first; 48400 when none.
// A unit under order 16 never leaves onto its own target hex.
int FindSortieHex(CArmyUnitData* pUnit);
