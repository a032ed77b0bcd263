#pragma once
// pending: the work rules that army units call while they build and take
// ground. The real rules (who may build which facility where, and the
// direction search for the next hex of an area to take) will replace these
// with the same declarations.

#include "engine/platform/memory/PtrList.h"

#include <vector>

class CArmyUnitData;
class CFacilityData;
class CHexData;
class CPersonData;

// pending: whether the group may build the facility on the hex (terrain
// mask, the force's facility limits, the persons' requirements and the
// required personality effect). Stand-in: false for an empty list or a hex
// or facility that is not valid, else true.
bool CanPersonListBuildFacility(const qlib::ptr_list<CPersonData*>& persons, const CHexData* pHex,
                                const CFacilityData* pFacility);

// pending: for order 14, the next hex of the target's area to take becomes
// the unit's target (kind 9), chosen by the direction search of gains and
// costs. Stand-in: the passable hex of the unit's area held by a force
// hostile to the unit's that lies nearest to the unit (lowest id on equal
// distances); the target stays when there is none.
void PickNextAreaHex(CArmyUnitData* pUnit);

// pending: the next hex of the unit's area to work on, with the route to it
// in hexes (the route search through the area). Stand-in: the hex
// PickNextAreaHex would choose, alone in the list; 48400 and an empty list
// when there is none.
int FindNextAreaTargetHex(const CArmyUnitData* pUnit, std::vector<int>& route);
