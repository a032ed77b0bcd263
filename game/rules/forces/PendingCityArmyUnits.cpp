// pending: see PendingCityArmyUnits.h.

#include "game/rules/forces/PendingCityArmyUnits.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"

namespace {

template <class TForceTest> bool CityHasArmyUnitOf(const CCityData& city, TForceTest isForce)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit) || !isForce(pUnit->GetForceId()) || IsMarkedForAnnihilation(pUnit))
            continue;
        const CHexData* const pHex = pUnit->GetHex();
        const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
        if (IsValidRecord(pArea) && pArea->GetCityId() == city.GetId()) return true;
    }
    return false;
}

} // namespace

bool CityHasIndependentArmyUnit(const CCityData& city)
{
    return CityHasArmyUnitOf(city, [](int nForceId) { return nForceId == record_ids::kForce51; });
}

bool CityHasRebelArmyUnit(const CCityData& city)
{
    return CityHasArmyUnitOf(city, record_ids::IsForce46To50);
}
