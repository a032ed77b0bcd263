#pragma once
// The fixed planning steps the level runs add around their trees: the
// army unit's detour around foreign areas before its tick, the troops'
// choice of a nearby player unit and its detour around enemy area centres
// after its passes, and the force's supply transports after its tree.

class CArmyAI;
class CArmyUnitData;
class CForceAI;
class CForceData;
class CTroopsAI;
class CTroopsData;

// A unit about to step into a neighbouring area along a way that touches
// areas of other forces gets the waypoints of a detour around them as its
// route. 1 when the route was replaced. The level object is not used.
int DetourArmyUnitAroundForeignAreas(CArmyAI* pLevel, CArmyUnitData& unit);
// The troops' only army unit, taking part in supply (state bit 1) and not
// in attacks (bit 0), with only hostile units within 2 rings and an attack
// above 500, is sent (order 7, target kind 27) at the first unit of the
// player's main district within 8 rings, more than 3 hexes away, that it
// outmatches by half again and can cut off. 1 when it was.
int TargetNearbyPlayerArmyUnit(CTroopsAI* pLevel, CTroopsData& troops);
// Troops heading for a hex (purpose 13) whose area their district's force
// claims: each unit's route is bent around the first centre hex of a
// foreign area on its way, keeping off the rings its formation's width
// needs (tier 0: ring 1, tier 1: rings 1 and 2, tier 2: the centre alone).
void DetourTroopsAroundAreaCentres(CTroopsAI* pLevel, CTroopsData& troops);
void PlanForceSupplyTransports(CForceAI* pLevel, CForceData& force);
// The new-year regrouping of a computer force's districts.
void ReorganiseForceDistricts(CForceData& force);
