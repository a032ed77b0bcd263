#pragma once
// The AI's campaign planning over areas: candidate area routes from a
// foothold towards a target, the orders in which to visit a set of areas
// and the cheapest of them, the next area of a planned sequence still to be
// taken, a danger class for a sequence, and the hexes of an area where a
// person could build a facility. They only read the world (the hex route
// searches use work buffer 2; FindAreaRouteCost overwrites the last-route
// buffer). AI thread only.

#include "engine/platform/memory/PtrList.h"
#include "game/ai/planning/AreaRouteSearch.h"

#include <vector>

class CAreaData;
class CDistrictData;
class CFacilityData;
class CFootholdData;
class CForceData;
class CHexData;
class CPersonData;
class CTroopsData;

// Appends every ordering of the list's areas to the orders (not cleared
// first): the areas sorted by id first, then each next lexicographic
// permutation, n! lists for n distinct areas.
void CollectAreaOrders(const qlib::ptr_list<CAreaData*>& areas, std::vector<AreaPath>& orders);

// Empties the output and copies into it the ordering whose hex route from
// the start hex through the areas' centre hexes costs least (a leg without
// a route adds nothing; the next leg starts at that area's centre all the
// same); the first of equal costs. Nothing is copied when there is no
// ordering.
void ChooseCheapestAreaOrder(int nStartHex, const std::vector<AreaPath>& orders, qlib::ptr_list<CAreaData*>& output);

// The first area after the given one in the list that the troops have not
// secured: one whose centre hex belongs to a force other than the troops'
// district's force, or one whose share of secured hexes (the troops'
// force's, those of forces it may not act against, and those of forces it
// may act against on terrain 7) is below the percentage. An area of no
// hexes counts as not secured. Null when the area is not in the list or
// the list ends.
CAreaData* FindNextAreaToOccupy(const CTroopsData* pTroops, const CAreaData* pArea,
                                const qlib::ptr_list<CAreaData*>& areas, int nPercent);

// The danger 0..3 of marching the foothold's forces through the areas: 3
// when an area holds a terrain-7 hex or an army unit hostile to the
// foothold's force, 2 when such a unit stands next to the areas, 1 when an
// area is not next to the foothold's own, else 0; 0 at once when no area
// has terrain 7 or a neighbour the force may act against and the foothold
// is safe.
int ClassifyAreaDanger(const CFootholdData* pFoothold, const qlib::ptr_list<CAreaData*>& areas);

// Appends the candidate area routes from the source foothold's area towards
// the target's: every simple path from a neighbour of the source's area to
// the target's area within one step more than the shortest route, when that
// route has fewer than 7 steps; routes through areas seated on terrain 18
// are dropped unless the shortest route uses one; then, for each short
// route (at most that many areas) the routes that are longer and do not end
// the same way replace the set while that makes it smaller.
void CollectCandidateAreaRoutes(const CFootholdData* pSource, const CFootholdData* pTarget,
                                std::vector<AreaPath>& routes);

// Clears the list and fills it with the hexes within 5 rings of the area's
// centre where the person could build the facility, nearest first to the
// last hex of the area on the hex route towards the goal foothold (the
// force's foothold nearest the area, or without a valid force the foothold
// with the most soldiers reachable from the area's own foothold that is not
// of the district's force). With a goal and no route the list stays empty.
int CollectFacilityBuildHexes(const CAreaData* pArea, const CPersonData* pPerson, const CFacilityData* pFacility,
                              qlib::ptr_list<CHexData*>& hexes, const CForceData* pForce,
                              const CDistrictData* pDistrict);
