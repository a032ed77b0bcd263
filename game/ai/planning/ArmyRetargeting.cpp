#include "game/ai/planning/ArmyRetargeting.h"

#include "game/ai/planning/ArmyPositionEvaluations.h"
#include "game/ai/planning/RelayPlanners.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kAttackOrder = 4;
constexpr int kCityTargetKind = 5;
constexpr int kAttackStateFlag = 0;
constexpr int kSupplyStateFlag = 1;

} // namespace

int EvaluateAttachedFoothold(CArmyUnitData& unit)
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return 0;
    if (!IsForceHostileTo(pWorld->GetPlayerForceId(), unit.GetForceId())) return 0;
    if (!unit.HasStateFlag(kAttackStateFlag) || unit.GetOrderKind() != kAttackOrder ||
        unit.GetTargetKind() != kCityTargetKind)
        return 0;
    const int nCityId = unit.GetTargetIndex() > record_ids::kMaxCity ? 0 : unit.GetTargetIndex();
    const CCityData* const pCity = pRoot->GetCity(nCityId);
    if (!pCity) return 0;

    qlib::ptr_list<CHexData*> ring;
    CollectHexesInRange(unit.GetHexId(), 1, ring);
    for (const CHexData* const pHex : ring) {
        if (!pHex || pHex->GetCity() != pCity) continue;
        qlib::ptr_list<CArmyUnitData*> near;
        CollectArmyUnitsInRange(pCity->GetHex(), 2, near);
        for (const CArmyUnitData* const pOther : near) {
            const CForceData* const pForce = pOther ? pOther->GetForce() : nullptr;
            if (!pForce || !pForce->IsPlayerForce()) continue;
            PrependRouteHex(unit, pOther->GetHexId());
            return 1;
        }
        return 0;
    }
    return 0;
}

bool PlanCutSupplyRoute(CArmyUnitData& unit, int nRange, int nDepth, qlib::ptr_list<CHexData*>& result)
{
    // The saved tree's integers are not trusted with the search's time.
    nRange = std::clamp(nRange, 0, kMaxSupplyCutRange);
    nDepth = std::clamp(nDepth, 0, kMaxSupplyCutDepth);
    const CHexData* const pStart = unit.GetHex();
    if (!pStart) return false;

    qlib::ptr_list<CArmyUnitData*> inRange;
    CollectArmyUnitsInRange(pStart, nRange, inRange);
    qlib::ptr_list<CArmyUnitData*> enemies;
    int nNearest = INT_MAX;
    for (CArmyUnitData* const pOther : inRange) {
        if (!pOther || !pOther->HasStateFlag(kSupplyStateFlag)) continue;
        if (!IsForceHostileTo(unit.GetForceId(), pOther->GetForceId())) continue;
        enemies.AppendToSharedList(pOther);
        nNearest = std::min(nNearest, HexDistance(unit.GetHexId(), pOther->GetHexId()));
    }
    if (enemies.IsEmpty() || nNearest <= 1) return false;

    qlib::ptr_list<CHexData*> allowed;
    CollectHexesInRange(pStart, nRange, allowed);
    qlib::ptr_list<CHexData*> path;
    path.AppendToSharedList(const_cast<CHexData*>(pStart));
    result.ClearSharedList();
    if (!FindSupplyCutPath(unit.GetForceId(), nDepth, path, allowed, enemies, result)) return false;

    for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, record_ids::kNoHex);
    int nSlot = -1; // the path's first hex is the unit's own
    for (const CHexData* const pHex : result) {
        if (nSlot >= 0) {
            const int nHex = pHex ? pHex->GetId() : record_ids::kNoHex;
            unit.SetRouteHex(nSlot, nHex == record_ids::kNoHex ? record_ids::kNoHex
                                                               : std::clamp(nHex, 0, record_ids::kMaxHex));
        }
        if (++nSlot == CArmyUnitData::kRouteSlots) break;
    }
    return true;
}
