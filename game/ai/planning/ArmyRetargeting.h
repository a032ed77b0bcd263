#pragma once
// Two decisions of the army level that only write a unit's route: turning a
// computer unit about to attack a city on a player unit standing by that
// city first, and planning a march that cuts an enemy supply line.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CHexData;

// For a unit the player may act against, taking part in attacks (state
// bit 0) and ordered to attack a city (order 4, target kind 5): when the
// unit stands next to the city's hex, the first player unit within 2 rings
// of the city goes in front of its route. 1 when it did.
int EvaluateAttachedFoothold(CArmyUnitData& unit);

// The enemy supply units (state bit 1, of a force the unit may act against)
// within nRange rings; none, or the nearest already adjacent: false.
// Otherwise the supply-cut search through the hexes within nRange rings, to
// nDepth steps (both capped, see the file); on a path the unit's five
// route entries are emptied and take the path's hexes after the unit's own,
// and the answer is true. result holds the path found.
bool PlanCutSupplyRoute(CArmyUnitData& unit, int nRange, int nDepth, qlib::ptr_list<CHexData*>& result);

// The caps of the search's range and depth: the search is depth-first over
// the allowed hexes, so its time grows exponentially with the depth.
inline constexpr int kMaxSupplyCutRange = 6;
inline constexpr int kMaxSupplyCutDepth = 6;
