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
