#pragma once
// Occupation of area hexes (the first action of turn step 30): every area
// held for the force of its centre hex (an army unit stands on the centre
// hex, or the area's assigned person serves that force) takes a few more of
// its own hexes for that force each turn, the cheapest to reach from the
// centre first, unless an army unit hostile to the force stands in it.
// Whoever holds it gains charm experience by the hexes taken. Each change
// is written into the turn's record of hex owner changes
// (CHexOwnerRecord, game/rules/forces/FootholdTransfer.h), which step 50
// replays on the map.

#include "engine/platform/memory/PtrList.h"

#include <climits>

class CAreaData;
class CForceData;
class CHexData;

namespace area_occupation {
// The route cost of a candidate no route reaches: after every reachable one.
inline constexpr int kNoRouteCost = INT_MAX;
// The ability the holder gains experience in (charm), and the divisor of
// the hexes taken.
inline constexpr int kExperienceAbility = 4;
inline constexpr int kExperienceDivisor = 2;
} // namespace area_occupation

// Turn step 30's occupation: empties the turn's record of hex owner
// changes, then runs every valid area of the pool in id order. True.
bool RunAreaTerritoryStep();
// The occupation of one area; the number of hexes it took.
int OccupyAreaHexes(CAreaData& area);
// Adds to the list, once each, the neighbours of the hex into which the
// force may extend: enterable terrain, (with bSameArea) the hex's own area,
// an owner the force may act against, no army unit but the force's own and
// no map object. The number added; 0 when the hex or its area is not valid.
int CollectSpreadHexes(const CHexData* pHex, const CForceData* pForce, bool bSameArea,
                       qlib::ptr_list<CHexData*>& list);
