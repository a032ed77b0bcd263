#pragma once
// Three small searches that the AI's nodes, conditions and sort orders
// share: the army units around a hex, the other forces met when walking out
// from a force's seat, and the cost of a hex route between two hexes. They
// read the world only.
//
// Route costs use the map's route search in work buffer 2, the AI's own
// (game/rules/map/HexRouteSearch.h), so they run on the AI thread.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CArmyUnitData;
class CForceData;
class CHexData;

// The route cost given when no route exists.
inline constexpr std::int32_t kNoHexRouteCost = 2147483647;

// Empties the list and appends, for each hex of rings 1..n around the
// centre in range order (the centre itself is not looked at), the valid
// army unit standing there (unit id 1..500). Unlike the rules' own range
// search no unit is left out for being marked for annihilation or standing
// at its home foothold. The list's size; 0 for n <= 0 or a null centre.
int CollectAllArmyUnitsInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CArmyUnitData*>& list);

// Empties the list, then walks from the force's seat hex (the hex of its
// ruler's home foothold) up to n hexes in each hex direction 1..6 in turn
// (stopping at the map's edge), then along the seat's row to the west
// (never past column 0) and to the east (never past column 219). Each walk
// ends at the first hex whose force is valid and not this force, and that
// force is appended unless the list already holds it. The list's size; 0
// for a force that is not valid or whose ruler has no foothold on the map.
int CollectNearbyForces(const CForceData* pForce, int nSteps, qlib::ptr_list<void*>& list);

// The summed cost of the hex route from hex a to hex b (route flags 1: the
// terrain move costs; no unit, no force, nothing avoided), or
// kNoHexRouteCost when no route exists or either id is off the map. A hex to
// itself costs 0: the route holds that hex alone.
std::int32_t HexRouteCost(int nHexA, int nHexB);

// The same for a force: the force of the id (ids above 51 read as force 0)
// goes into the route search's context. kNoHexRouteCost when either hex is
// null.
std::int32_t ComputeHexRouteCost(const CHexData* pFrom, const CHexData* pTo, int nForceId);
