#pragma once
// The relay route planners of computer army units and troops. An army unit
// marches from its hex through up to five relay hexes to its target; the
// planners re-lay those relay hexes around burning hexes, over poisoned
// ground (terrain 7) and past the seats of nearby enemy areas, and search
// the positions from which a unit cuts another off. A plan is limited by a
// movement budget of the unit's mobility x 240. Runs on the AI thread;
// route searches use work buffer 2.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CHexData;
class CTroopsData;

// The value a relay slot keeps for a hex id: 48400 stays 48400, a negative
// id becomes 0 and an id above 48400 becomes 48399.
int ClampRelayHex(int nHexId);

// The walk along the unit's planned points (its relay hexes that are map
// hexes other than 0, then its target hex) meets a burning hex,
// respectively a hex of terrain 7. The leg on which the budget runs out is
// still looked at.
bool RouteCrossesBurningHex(const CArmyUnitData& unit);
bool RouteCrossesTerrain7(const CArmyUnitData& unit);

// When the planned path crosses fire: the relay hexes are re-laid by even
// sampling of the walked route and, when that still crosses fire, once more
// around the hexes next to the fire. True when it re-planned.
bool PlanRelayHexesAvoidingFire(CArmyUnitData& unit);
// When the planned path crosses terrain 7 and the leader lacks personality
// 77: the walked route's first hexes become the relay hexes, and a unit on
// a move order (1) gets the next hex (or the route's last) as its hex
// target. Always true.
bool PlanRelayHexesAvoidingPoison(CArmyUnitData& unit);
// For a unit in the south-western corner of the map (column below 55, row
// above 170) whose leader lacks personality 77: the poison re-planning.
// True when it ran.
bool EvaluateAvoidPoison(CArmyUnitData& unit);
// Up to five relay hexes: the old ones the unit reaches, with the seats of
// enemy areas within nRings of its reachable path put among them. True when
// the relay hexes changed.
bool PlanRelayHexesViaNearSeats(CArmyUnitData& unit, int nRings);

// The cost of the hex route from a to b searched for the force (an id
// above 51 reads force 0); 2147483647 without a route.
int HexRouteCostForForce(int nFromHex, int nToHex, int nForceId);

// Whether a march of A towards the ring at three quarters of its mobility
// cuts B off from home, passing no active hostile unit on the way.
bool TestArmyUnitCutOff(const CArmyUnitData& unitA, const CArmyUnitData& unitB);

// The depth-first search for a path through the allowed hexes, starting at
// the path's last hex, after which one of the units no longer finds a route
// home; candidates farthest from the first unit first. True when the result
// list holds a path (the current path's hexes first).
bool FindSupplyCutPath(int nForceId, int nDepth, qlib::ptr_list<CHexData*> path,
                       const qlib::ptr_list<CHexData*>& allowed, const qlib::ptr_list<CArmyUnitData*>& units,
                       qlib::ptr_list<CHexData*>& result);

// The five relay hexes of the unit, the ten of the troops, become 48400.
void ClearArmyRelayHexes(CArmyUnitData& unit);
void ClearTroopsRelayHexes(CTroopsData& troops);
// Troops relay entry k becomes 48400; unless k is 9, the entries after it
// move down one and entry 9 becomes 48400. An index above 9 clears entry 9
// alone; a negative one changes nothing.
void RemoveTroopsRelayHex(CTroopsData& troops, int nIndex);
