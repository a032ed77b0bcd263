// pending: the siege damage of map objects and the capture of a fallen
// city or gate. CObjectData::ApplyDamage lowers the object's durability
// (cities and gates through their foothold's cap), marks a broken object
// destroyed, hands a broken city or gate to the attacker's district and
// answers whether the object broke. CFootholdData::CaptureByArmyUnit
// settles the enmity and requests against the foothold, wipes out its
// garrison, frees its captives, captures or scatters its officers, passes
// it to the capturing district and moves the capturing unit in. Until they
// are built a siege breaks nothing (0) and a capture that the annihilation
// queue cannot hold changes nothing; the queue holds every other one.

#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"

int CObjectData::ApplyDamage(int nDamage, CArmyUnitData* pAttacker)
{
    (void)nDamage;
    (void)pAttacker;
    return 0;
}

void CFootholdData::CaptureByArmyUnit(CDistrictData* pDistrict, CArmyUnitData* pUnit, bool bQuiet)
{
    (void)pDistrict;
    (void)pUnit;
    (void)bQuiet;
}
