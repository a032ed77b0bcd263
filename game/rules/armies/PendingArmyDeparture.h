#pragma once
// pending: the departure requests of the army rules and the units made
// from them. The real requests carry the leader, his members, the
// formations, soldiers, stocks, route points and orders; the real creation
// builds and places the unit and pays its soldiers and stocks out of the
// foothold. Stand-in: the requests carry the leader only, no unit is made
// (null), and a formation costs nothing.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CAreaData;
class CArmyUnitData;
class CFormationData;
class CHexData;
class CPersonData;

struct ArmyDepartureRequest {
    std::int32_t m_nLeaderId = 0;
};

struct TransportDepartureRequest {
    std::int32_t m_nLeaderId = 0;
};

CArmyUnitData* CreateArmyUnitFromRequest(const ArmyDepartureRequest& request);
CArmyUnitData* CreateTransportUnitFromRequest(const TransportDepartureRequest& request);
// The gold a unit's home foothold pays for a formation of the unit.
int GetFormationDepartureCost(const CFormationData* pFormation);

// pending: a unit of a special force (the district id of force 46..51)
// raised in area A with size factor s on one of the candidate hexes, led
// by a generated person (ids 4033..4100) copied from the force's template
// persons. Stand-in: nothing is made (null).
CArmyUnitData* CreateSpecialForceArmyUnit(CAreaData* pArea, int nSizeFactor, const qlib::ptr_list<CHexData*>& candidates,
                                          int nDistrictId);
// pending: the generated leader of a special-force unit. Stand-in: none.
CPersonData* CreateSpecialForcePerson(int nDistrictId);
