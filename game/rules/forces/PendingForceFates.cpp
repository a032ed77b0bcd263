// pending: see PendingForceFates.h and the surrender, district,
// independence and seizing operations of CForceData and CPersonData. The
// stand-ins change nothing.

#include "game/rules/forces/PendingForceFates.h"

#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"

bool FormCoalition(CForceData* /*pTarget*/, CForceData* /*pLeader*/, const qlib::ptr_list<CForceData*>& /*members*/)
{
    return false;
}

int CForceData::SurrenderTo(CForceData* /*pReceiver*/)
{
    return 1;
}

CDistrictData* CForceData::CreateDistrict(CPersonData* /*pHead*/, const qlib::ptr_list<CFootholdData*>& /*footholds*/,
                                          bool /*bMovePersons*/, int /*nNumber*/)
{
    return nullptr;
}

int CForceData::TryIndependence(CPersonData* /*pExcluded*/)
{
    return 0;
}

int CForceData::RunIndependence(CPersonData* /*pRebel*/, CPersonData* /*pExcluded*/)
{
    return 0;
}

CForceData* CPersonData::SeizeFoothold(CCityData* /*pCity*/, bool /*bMovePersons*/)
{
    return nullptr;
}

int CPersonData::MoveHomeTo(CFootholdData* /*pFoothold*/)
{
    return 0;
}
