#pragma once
// Hex routes between places that no army unit walks: between two hexes for
// the force owning the first or for nobody, and between two footholds of
// one force (transport and travel times). Each runs the map's route search
// (game/rules/map/HexRouteSearch.h) with the one waypoint in the work
// buffer the caller names (0..2; callers on different threads name
// different buffers). (CFootholdData::BuildRouteToFoothold is declared with
// the foothold.)

#include "engine/platform/memory/PtrList.h"

class CHexData;

// The route's hex records appended to the list (it is not cleared first),
// searched for the force owning the from hex (none with bIgnoreForce),
// testing passability only. False, the list untouched, when either hex is
// not valid or no route is found.
bool BuildRouteBetweenHexes(const CHexData* pFrom, const CHexData* pTo, bool bIgnoreForce,
                            qlib::ptr_list<CHexData*>& list, int nBuffer);
// The same with terrain costs; nCost is set to 0 first and to the route's
// total cost when one is found.
bool BuildRouteBetweenHexesWithCost(const CHexData* pFrom, const CHexData* pTo, bool bIgnoreForce,
                                    qlib::ptr_list<CHexData*>& list, int& nCost, int nBuffer);
// The number of hexes of the route between two hexes for nobody (forces
// ignored, work buffer 0); 48400 when either hex is not valid or there is
// no route.
int GetHexRouteLength(const CHexData* pFrom, const CHexData* pTo);
