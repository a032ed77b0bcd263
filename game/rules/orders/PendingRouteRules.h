#pragma once
// pending: the route advance of the army unit orders (UpdateNextRouteHex):
// unless the unit is marked for annihilation, has no target hex or is held,
// it builds a hex route from the unit's hex to its target and takes the
// route's second hex as the unit's next hex (48400 when no route is found).
// Until the route search of the orders is built, the next hex is the first
// hex of the unit's current route, and a unit with an empty route keeps
// the next hex it has.

class CArmyUnitData;

// The next hex UpdateNextRouteHex would store, without writing anything:
// the route step may run on the next-hex worker, which must not change the
// world. -1 when the unit's next hex is to stay as it is. nMode is the
// route buffer slot (0 the state thread, 1 the worker, 2 a re-plan).
int ComputeNextRouteHex(const CArmyUnitData* pUnit, int nMode);

// Stores ComputeNextRouteHex as the unit's next hex (state thread only).
void UpdateNextRouteHex(CArmyUnitData* pUnit, int nMode, int nFlag);
