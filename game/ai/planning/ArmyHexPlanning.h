#pragma once
// Hex-level planning for computer army units: the 60-degree sector one hex
// lies in as seen from another, how many rings away a force's nearest hex
// is, the nearest hex of a wanted terrain, the hex an encircled unit should
// open to get home, the flank hexes a unit covers as it steps, and the
// planner that lays a chain of relay hexes for one unit through a pool of
// an area's hexes. None of them moves a unit. Route searches use work
// buffer 2 and run on the AI thread, which is the only one touching the map
// while an AI turn runs (FindEscapeHex changes a hex's owner for one search
// and gives it back before anything else can look).

#include "engine/platform/memory/PtrList.h"

#include <cstdint>
#include <limits>

class CAreaData;
class CArmyUnitData;
class CForceData;
class CHexData;

// Rings beyond which CountRingsToForceHex stops looking.
inline constexpr int kMaxForceHexRings = 440;
// The answer of CountRingsToForceHex for an invalid force.
inline constexpr int kNoForceRings = std::numeric_limits<std::int32_t>::max();

// The sector (1..6, a direction of the hex grid) in which hex b lies as seen
// from hex a, by the angle between their columns and rows (north positive):
// [0, pi/3) 3, [pi/3, 2pi/3) 2, [2pi/3, pi) 1, [pi, 4pi/3) 4, [4pi/3, 5pi/3) 5,
// [5pi/3, 2pi) 6. Equal hexes give 3.
int GetHexDirectionSector(int nHexA, int nHexB);

// 7 - d for a direction 1..6 (1 and 6, 2 and 5, 3 and 4 swap); 0 otherwise.
int GetOppositeDirection(int nDirection);
// The next direction clockwise: 2 -> 3 -> 6 -> 5 -> 4 -> 1 -> 2; 0 otherwise.
int GetNextDirectionClockwise(int nDirection);

// 0 when the hex itself belongs to the force (an id off the map reads hex
// 0), else the first ring 1..440 around the hex holding a hex of the force,
// else 441. kNoForceRings for an invalid force.
int CountRingsToForceHex(int nHexId, const CForceData* pForce);
// Whether CountRingsToForceHex would answer at most nRings (up to 440),
// looking at those rings alone: a hex of the valid force is the hex itself
// or lies within them. False for an invalid force.
bool IsForceHexWithinRings(int nHexId, const CForceData* pForce, int nRings);

// Of the hexes within nRadius rings of the unit's hex, those of one of the
// nCount terrain ids that the unit's force may enter (a unit standing there
// closes a hex): the nearest to the unit, the earlier in ring order on a
// tie. Null when none qualifies or nCount is 0.
CHexData* FindNearestTerrainHex(const CArmyUnitData& unit, int nRadius, const int* pTerrainIds, int nCount);

// When the unit has no route to its leader's home hex: the first hex within
// nRadius rings (ring order), not of the unit's force and enterable by it,
// that opens a route home once it belongs to the unit's force. The hex's
// owner is given back after every trial. False (nOutHex untouched) when the
// unit still has a route home or no hex opens one.
bool FindEscapeHex(const CArmyUnitData& unit, int nRadius, int& nOutHex);

// The flank hexes the unit covers when it steps from nPreviousHex into
// nHexId: nothing for a narrow formation (tier 2) or hexes that are not
// neighbours; the two side hexes of nHexId across the step; for the widest
// formation (tier 1) also the next hex outwards from each side hex. Hexes
// off the map are left out. The list is emptied first.
void CollectFrontHexes(qlib::ptr_list<CHexData*>& list, const CArmyUnitData& unit, int nHexId, int nPreviousHex);

// Lays up to n relay hexes for the unit through the pool of the area's
// hexes into the result (emptied first), nearest steps first, within a
// budget of 240 x the unit's mobility and 14 route steps; a first leg goes
// to the area's centre hex when it is in the pool and not the unit's
// force's. The pool is the caller's: the hexes each finished step passed
// over (and their flank hexes) are taken out of it, except those of the
// step that reached n.
void PlanRelayHexesThroughArea(const CArmyUnitData& unit, const CAreaData& area, qlib::ptr_list<CHexData*>& pool,
                               qlib::ptr_list<CHexData*>& result, int n);
