#include "game/ai/planning/TroopsAreaAttackOrders.h"

#include "game/ai/planning/AreaSiteFunctions.h"
#include "game/ai/planning/ArmyHexPlanning.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/ai/sort/UnitHexListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <cstdint>
#include <vector>

namespace {

using record_ids::kNoHex;
constexpr int kRoughTerrain = 7;
constexpr int kRouteSlots = 5;
constexpr int kRouteBuffer = 2;
// PlanArmyRelayHexesToHex writes entries 1..4.
constexpr int kFirstPlannedEntry = 1;

int ClampHex(int nHexId)
{
    if (nHexId == kNoHex) return kNoHex;
    return nHexId < 0 ? 0 : nHexId > record_ids::kMaxHex ? record_ids::kMaxHex : nHexId;
}

CHexData* HexRecord(int nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && nHexId >= 0 && nHexId < kNoHex ? pRoot->GetHex(nHexId) : nullptr;
}

bool Holds(const qlib::ptr_list<CHexData*>& list, const CHexData* pHex)
{
    for (const CHexData* const pEntry : list)
        if (pEntry == pHex) return true;
    return false;
}

int CountAreaHexes(const CAreaData& area)
{
    int nCount = 0;
    for (const CHexData* const pHex : CAreaHexIterator::RangeOf(area)) {
        (void)pHex;
        ++nCount;
    }
    return nCount;
}

// The hexes of the area not of the force and not of terrain 7 (no hostility
// test), appended.
void AppendOtherForceHexes(const CAreaData& area, int nForceId, qlib::ptr_list<CHexData*>& pool)
{
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(area))
        if (pHex->GetForceId() != nForceId && pHex->GetTerrainId() != kRoughTerrain)
            pool.AppendToSharedList(pHex);
}

void ClearRoute(CArmyUnitData& unit)
{
    for (int n = 0; n < kRouteSlots; ++n) unit.SetRouteHex(n, kNoHex);
}

void DropNextStepOnOwnHex(CArmyUnitData& unit)
{
    if (unit.GetNextHex() == unit.GetHexId()) unit.SetNextHex(kNoHex);
}

// One unit takes its five waypoints out of the pool. When the pool runs dry
// before the unit's first waypoint, the centre becomes that waypoint; a
// pool that runs dry later leaves the remaining slots empty rather than
// overwriting the first waypoint already planned.
void SweepFill(CArmyUnitData& unit, qlib::ptr_list<CHexData*>& pool, int nCentreHex)
{
    ClearRoute(unit);
    SortHexesByDistance(pool, unit.GetHexId());
    CHexData* const pCentre = HexRecord(nCentreHex);
    int nPrevious = unit.GetHexId();
    qlib::ptr_list<CHexData*> front;
    for (int i = 0; i < kRouteSlots; ++i) {
        if (pool.IsEmpty()) {
            if (i == 0) unit.SetRouteHex(0, ClampHex(nCentreHex));
            break;
        }
        CHexData* const pTaken = pCentre && Holds(pool, pCentre) ? pCentre : *pool.begin();
        const int nTaken = pTaken ? pTaken->GetId() : 0;
        unit.SetRouteHex(i, ClampHex(nTaken));
        pool.Remove(pTaken);
        SortHexesByDistance(pool, nTaken);
        CollectFrontHexes(front, unit, nTaken, nPrevious);
        for (CHexData* const pHex : front) pool.Remove(pHex);
        nPrevious = nTaken;
    }
    DropNextStepOnOwnHex(unit);
}

// The unit's relay hexes planned through the pool; the centre when nothing
// could be planned.
void PlanThroughPool(CArmyUnitData& unit, const CAreaData& area, qlib::ptr_list<CHexData*>& pool)
{
    ClearRoute(unit);
    qlib::ptr_list<CHexData*> planned;
    PlanRelayHexesThroughArea(unit, area, pool, planned, kRouteSlots);
    int n = 0;
    for (const CHexData* const pHex : planned) {
        if (n >= kRouteSlots) break;
        unit.SetRouteHex(n++, ClampHex(pHex ? pHex->GetId() : 0));
    }
    if (n == 0) unit.SetRouteHex(0, ClampHex(area.GetCentreHexId()));
    DropNextStepOnOwnHex(unit);
}

// The area of the list from P's entry on that the split sends the strong
// half to; P itself unless a later own area is not yet secured.
const CAreaData* ChooseSecondArea(const CAreaData* pSecond, const qlib::ptr_list<CAreaData*>& areas,
                                  int nForceId, int nThreshold)
{
    bool bFromSecond = false;
    for (const CAreaData* const pArea : areas) {
        if (!bFromSecond) {
            bFromSecond = pArea == pSecond;
            if (!bFromSecond) continue;
        }
        if (!pArea || pArea->GetForceId() != nForceId) break;
        int nSecured = 0;
        int nHexes = 0;
        for (const CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) {
            ++nHexes;
            const int nOwner = pHex->GetForceId();
            if (nOwner == nForceId || !IsForceHostileTo(nForceId, nOwner) ||
                pHex->GetTerrainId() == kRoughTerrain)
                ++nSecured;
        }
        // An area of no hexes has no secured share.
        const int nShare = nHexes == 0 ? 0 : nSecured * 100 / nHexes;
        if (nShare < nThreshold) return pArea;
    }
    return pSecond;
}

} // namespace

int CollectAreaTargetHexes(const CTroopsData& troops, const CAreaData* pArea, qlib::ptr_list<CHexData*>& pool)
{
    pool.ClearSharedList();
    if (!pArea) return 0;
    const int nForceId = GetTroopsDistrictForce(troops);
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) {
        const int nOwner = pHex->GetForceId();
        if (nOwner != nForceId && IsForceHostileTo(nForceId, nOwner) && pHex->GetTerrainId() != kRoughTerrain)
            pool.AppendToSharedList(pHex);
    }
    return static_cast<int>(pool.Size());
}

void IssueAreaSweepOrders(const CTroopsData& troops, const CAreaData* pArea, const CAreaData* /*pSecondArea*/)
{
    if (!pArea) return;
    qlib::ptr_list<CHexData*> pool;
    CollectAreaTargetHexes(troops, pArea, pool);
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    for (CArmyUnitData* const pUnit : units)
        if (pUnit) SweepFill(*pUnit, pool, pArea->GetCentreHexId());
}

void IssueSplitAreaAttackOrders(const CTroopsData& troops, const CAreaData* pArea, const CAreaData* pSecond,
                                const qlib::ptr_list<CAreaData*>& areas, int nThreshold)
{
    qlib::ptr_list<CArmyUnitData*> units;
    const int nUnits = troops.GetArmyUnits(units);
    if (nUnits <= 2) {
        IssueAreaSweepOrders(troops, pArea, pSecond);
        return;
    }
    if (!pArea) return;
    const int nForceId = GetTroopsDistrictForce(troops);
    qlib::ptr_list<CHexData*> pool;
    CollectAreaTargetHexes(troops, pArea, pool);
    const CAreaData* const pOther =
        pSecond ? ChooseSecondArea(pSecond, areas, nForceId, nThreshold) : nullptr;
    qlib::ptr_list<CHexData*> otherPool;
    if (pOther) AppendOtherForceHexes(*pOther, nForceId, otherPool);

    SortArmyUnitsByStrength(units);
    const int nStrongHalf = nUnits / 2;
    int i = 0;
    for (CArmyUnitData* const pUnit : units) {
        ++i;
        if (!pUnit) continue;
        pUnit->SetNextHex(kNoHex);
        const bool bOther = pOther && i <= nStrongHalf;
        qlib::ptr_list<CHexData*>& unitPool = bOther ? otherPool : pool;
        // The side pattern only breaks distance ties: units alternate
        // between hexes off the centre's row and off its column.
        SortHexesOffSeatLine(unitPool, i % 4);
        SweepFill(*pUnit, unitPool, (bOther ? pOther : pArea)->GetCentreHexId());
    }
}

void IssueAreaAttackOrders(const CTroopsData& troops, const CAreaData* pArea)
{
    if (!pArea) return;
    qlib::ptr_list<CHexData*> pool;
    CollectAreaTargetHexes(troops, pArea, pool);
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    for (CArmyUnitData* const pUnit : units)
        if (pUnit) PlanThroughPool(*pUnit, *pArea, pool);
}

void IssueAreaAttackOrdersWithNextArea(const CTroopsData& troops, const CAreaData* pArea,
                                       const qlib::ptr_list<CAreaData*>& areas, int nThreshold)
{
    if (!pArea) return;
    const int nForceId = GetTroopsDistrictForce(troops);
    const int nHexes = CountAreaHexes(*pArea);
    qlib::ptr_list<CHexData*> pool;
    CollectAreaTargetHexes(troops, pArea, pool);
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        PlanThroughPool(*pUnit, *pArea, pool);
        // An area of no hexes has no taken share.
        const int nTaken = nHexes == 0 ? 0 : (nHexes - static_cast<int>(pool.Size())) * 100 / nHexes;
        if (nTaken < nThreshold) continue;
        const CAreaData* const pNext = FindNextAreaToOccupy(&troops, pArea, areas, nThreshold);
        if (IsValidRecord(pNext)) AppendOtherForceHexes(*pNext, nForceId, pool);
    }
}

int PlanArmyRelayHexesToHex(CArmyUnitData& unit, int nHexId, int nRings)
{
    HexRoute route;
    const HexPathSearchContext context;
    const std::int32_t nWaypoint = nHexId;
    if (!BuildHexRouteThroughWaypoints(route, context, unit.GetHexId(), &nWaypoint, 1,
                                       hex_search::kTerrainCost, kRouteBuffer))
        return 0;
    // The route lives in the search buffer; keep a copy while other
    // searches may run.
    const std::vector<std::int32_t> hexes(route.m_pHexes, route.m_pHexes + route.m_nCount);
    const int nUnitForce = unit.GetForceId();
    std::vector<bool> seen(kNoHex, false);
    int nEntry = kFirstPlannedEntry;
    qlib::ptr_list<CHexData*> ring;
    for (const std::int32_t nRouteHex : hexes) {
        CollectHexesInRange(static_cast<int>(nRouteHex), nRings, ring);
        for (const CHexData* const pHex : ring) {
            if (!pHex) continue;
            const int nId = pHex->GetId();
            if (nId < 0 || nId >= kNoHex || seen[static_cast<std::size_t>(nId)]) continue;
            seen[static_cast<std::size_t>(nId)] = true;
            const CAreaData* const pArea = pHex->GetArea();
            if (!IsValidRecord(pArea) || pArea->GetCentreHexId() != nId) continue;
            if (pArea->IsCityHexArea() || pArea->IsHexTerrain17()) continue;
            if (!IsForceHostileTo(nUnitForce, pArea->GetForceId())) continue;
            unit.SetRouteHex(nEntry++, ClampHex(nId));
            if (nEntry >= kRouteSlots) return 1;
        }
    }
    return nEntry > kFirstPlannedEntry ? 1 : 0;
}
