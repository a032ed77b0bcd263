// pending: the work rules of army units; see PendingWorkRules.h.

#include "game/rules/orders/PendingWorkRules.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"

namespace {
constexpr int kTargetHex = 9;
} // namespace

bool CanPersonListBuildFacility(const qlib::ptr_list<CPersonData*>& persons, const CHexData* pHex,
                                const CFacilityData* pFacility)
{
    return !persons.IsEmpty() && pHex && IsValidRecord(pFacility);
}

namespace {

// The passable hex of the unit's area held by a force hostile to the unit's
// that lies nearest to it (the lower id on equal distances); 48400 when
// none.
int NearestHostileAreaHex(const CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit) || pUnit->GetHexId() > record_ids::kMaxHex) return record_ids::kNoHex;
    const CHexData* const pHere = pRoot->GetHex(pUnit->GetHexId());
    CAreaData* const pArea = pHere ? pHere->GetArea() : nullptr;
    if (!IsValidRecord(pArea)) return record_ids::kNoHex;
    const int nForce = pUnit->GetForceId();
    int nBest = record_ids::kNoHex;
    int nBestDistance = 0;
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) {
        if (!pHex || pHex == pHere || !IsForceHostileTo(nForce, pHex->GetForceId())) continue;
        if (!IsHexPassable(pHex, false, nForce, false)) continue;
        const int nDistance = HexDistance(pUnit->GetHexId(), pHex->GetId());
        if (nBest == record_ids::kNoHex || nDistance < nBestDistance ||
            (nDistance == nBestDistance && pHex->GetId() < nBest)) {
            nBest = pHex->GetId();
            nBestDistance = nDistance;
        }
    }
    return nBest;
}

} // namespace

void PickNextAreaHex(CArmyUnitData* pUnit)
{
    const int nBest = NearestHostileAreaHex(pUnit);
    if (nBest != record_ids::kNoHex) pUnit->SetTarget(kTargetHex, nBest);
}

int FindNextAreaTargetHex(const CArmyUnitData* pUnit, std::vector<int>& route)
{
    route.clear();
    const int nBest = NearestHostileAreaHex(pUnit);
    if (nBest != record_ids::kNoHex) route.push_back(nBest);
    return nBest;
}
