// pending: the departure requests and the units made from them; see
// PendingArmyDeparture.h.

#include "game/rules/armies/PendingArmyDeparture.h"

CArmyUnitData* CreateArmyUnitFromRequest(const ArmyDepartureRequest& /*request*/)
{
    return nullptr;
}

CArmyUnitData* CreateTransportUnitFromRequest(const TransportDepartureRequest& /*request*/)
{
    return nullptr;
}

int GetFormationDepartureCost(const CFormationData* /*pFormation*/)
{
    return 0;
}

CArmyUnitData* CreateSpecialForceArmyUnit(CAreaData* /*pArea*/, int /*nSizeFactor*/,
                                          const qlib::ptr_list<CHexData*>& /*candidates*/, int /*nDistrictId*/)
{
    return nullptr;
}

CPersonData* CreateSpecialForcePerson(int /*nDistrictId*/)
{
    return nullptr;
}
