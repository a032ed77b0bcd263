#include "game/ai/search/HexSearches.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

namespace {

using record_ids::kNoHex;

// The AI's route work buffer and its route flags.
constexpr int kAiRouteBuffer = 2;
constexpr int kRouteFlags = hex_search::kTerrainCost;

bool IsMapHexId(int nHexId)
{
    return nHexId >= 0 && nHexId < kNoHex;
}

std::int32_t RouteCost(int nHexA, int nHexB, const CForceData* pForce)
{
    if (!IsMapHexId(nHexA) || !IsMapHexId(nHexB)) return kNoHexRouteCost;
    HexPathSearchContext context;
    context.m_pParty = pForce;
    HexRoute route;
    InitHexRouteRecord(route);
    const std::int32_t anWaypoints[1] = {nHexB};
    // With one waypoint the route is empty exactly when b cannot be reached.
    if (!BuildHexRouteThroughWaypoints(route, context, nHexA, anWaypoints, 1, kRouteFlags, kAiRouteBuffer))
        return kNoHexRouteCost;
    return route.m_nTotalCost;
}

} // namespace

int CollectAllArmyUnitsInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CArmyUnitData*>& list)
{
    list.ClearSharedList();
    if (!pCentre || nRings <= 0) return 0;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(pCentre, nRings, hexes);
    int nCount = 0;
    for (const CHexData* const pHex : hexes) {
        if (!IsHexOccupiedByArmyUnit(pHex)) continue;
        CArmyUnitData* const pUnit = GetArmyUnitOnHex(pHex);
        if (!IsValidRecord(pUnit)) continue;
        list.AppendToSharedList(pUnit);
        ++nCount;
    }
    hexes.ClearSharedList();
    return nCount;
}

int CollectNearbyForces(const CForceData* pForce, int nSteps, qlib::ptr_list<void*>& list)
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pForce)) return 0;
    const CFootholdData* const pSeat = pForce->GetRulerFoothold();
    const int nStart = pSeat ? pSeat->GetHexId() : kNoHex;
    if (!IsMapHexId(nStart)) return 0;
    int nCount = 0;
    // Whether the walk ends at the hex: its force is another valid force,
    // listed once.
    const auto Meet = [&](int nHexId) {
        const CHexData* const pHex = pRoot->GetHex(nHexId);
        CForceData* const pOwner = pHex ? pHex->GetForce() : nullptr;
        if (!IsValidRecord(pOwner) || pOwner == pForce) return false;
        for (const void* const pListed : list) {
            if (pListed == pOwner) return true;
        }
        list.AppendToSharedList(pOwner);
        ++nCount;
        return true;
    };
    constexpr int kDirections = 6;
    for (int nDirection = 1; nDirection <= kDirections; ++nDirection) {
        int nHexId = nStart;
        for (int nStep = 0; nStep < nSteps; ++nStep) {
            nHexId = GetNeighborHexId(nHexId, nDirection);
            if (!IsMapHexId(nHexId) || Meet(nHexId)) break;
        }
    }
    int nColumn = 0;
    int nRow = 0;
    SplitHexId(nStart, nColumn, nRow);
    for (const int nColumnStep : {-1, 1}) {
        for (int nStep = 1; nStep <= nSteps; ++nStep) {
            const int nAt = nColumn + nColumnStep * nStep;
            if (nAt < 0 || nAt >= kMapColumns || Meet(nRow * kMapColumns + nAt)) break;
        }
    }
    return nCount;
}

std::int32_t HexRouteCost(int nHexA, int nHexB)
{
    return RouteCost(nHexA, nHexB, nullptr);
}

std::int32_t ComputeHexRouteCost(const CHexData* pFrom, const CHexData* pTo, int nForceId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pFrom || !pTo) return kNoHexRouteCost;
    const CForceData* const pForce =
        pRoot->GetForce(nForceId < 0 || nForceId > record_ids::kMaxForce ? 0 : nForceId);
    return RouteCost(pFrom->GetId(), pTo->GetId(), pForce);
}
