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

void DetourArmyUnitAroundForeignAreas(CArmyAI* pLevel, CArmyUnitData& unit);
void TargetNearbyPlayerArmyUnit(CTroopsAI* pLevel, CTroopsData& troops);
void DetourTroopsAroundAreaCentres(CTroopsAI* pLevel, CTroopsData& troops);
void PlanForceSupplyTransports(CForceAI* pLevel, CForceData& force);
// The new-year regrouping of a computer force's districts.
void ReorganiseForceDistricts(CForceData& force);
