#include "game/ai/run/TurnSteps.h"

// pending: the army unit's detour re-routes a unit whose next route legs
// cross foreign areas, within a walk budget of its strength x 240.
void DetourArmyUnitAroundForeignAreas(CArmyAI*, CArmyUnitData&) {}

// pending: the troops pick a player army unit more than three hexes away
// as their target when one comes near.
void TargetNearbyPlayerArmyUnit(CTroopsAI*, CTroopsData&) {}

// pending: hex-bound troops re-route each unit around the first enemy area
// centre on its route, avoiding rings by the unit's formation tier.
void DetourTroopsAroundAreaCentres(CTroopsAI*, CTroopsData&) {}

// pending: in the new-year period a computer force regroups its cities into
// at most eight districts of about cities / 7 each, the ruler's group
// first, handing districts over and creating new ones.
void ReorganiseForceDistricts(CForceData&) {}
