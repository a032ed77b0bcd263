#pragma once
// pending: the army relay route planners are being built with the turn's
// run steps; until they land these stand-ins keep the army leaves linkable.
// Each stand-in changes nothing and answers false.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CHexData;

// pending: re-plans the relay hexes around poison in the south-western
// corner of the map; true when the re-planning ran.
bool EvaluateAvoidPoison(CArmyUnitData& unit);
// pending: re-plans a path that crosses fire; true when it did.
bool PlanRelayHexesAvoidingFire(CArmyUnitData& unit);
// pending: re-plans the relay hexes through the seats of enemy areas within
// n rings of the route; true when the relay hexes changed.
bool PlanRelayHexesViaNearSeats(CArmyUnitData& unit, int nRings);
// pending: the depth-first search for a path through the allowed hexes
// that cuts the enemies' supply; true when the result list holds a path
// (its first hex the start).
bool FindSupplyCutPath(int nForceId, int nDepth, qlib::ptr_list<CHexData*> path,
                       const qlib::ptr_list<CHexData*>& allowed,
                       const qlib::ptr_list<CArmyUnitData*>& enemies, qlib::ptr_list<CHexData*>& result);
