#pragma once
// pending: the departure requests of the army rules and the units made
// from them. The real requests carry the leader, his members, the
// formations, soldiers, stocks, route points and orders; the real creation
// builds and places the unit and pays its soldiers and stocks out of the
// foothold. Stand-in: the requests carry the leader only, no unit is made
// (null), and a formation costs nothing.

#include <cstdint>

class CArmyUnitData;
class CFormationData;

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
