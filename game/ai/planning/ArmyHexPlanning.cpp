#include "game/ai/planning/ArmyHexPlanning.h"

#include "game/ai/sort/AiListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRouteBuffer = 2;
constexpr int kMapWidth = 220;
constexpr int kPlannerSteps = 14;
constexpr int kBudgetPerMobility = 240;

// The sector bounds, multiples of pi/3 in single precision.
constexpr float kSectorBounds[] = {0.0f,       1.0471976f, 2.0943952f, 3.1415927f,
                                   4.1887903f, 5.2359877f, 6.2831855f};
constexpr int kSectorDirections[] = {3, 2, 1, 4, 5, 6};

CHexData* HexRecord(int nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetHex(nHexId) : nullptr;
}

int OwnerOf(const CHexData& hex)
{
    const int nForce = hex.GetForceId();
    return nForce > 51 ? 0 : nForce;
}

// Whether the force's army may enter the hex, a unit standing on it closing
// it and its facility counted.
bool IsEnterable(const CHexData* pHex, int nForceId)
{
    return IsHexPassable(pHex, true, nForceId, false);
}

bool RouteBetween(const HexPathSearchContext& context, int nFrom, int nTo, int nFlags, HexRoute& route)
{
    const std::int32_t nWaypoint = nTo;
    return BuildHexRouteThroughWaypoints(route, context, nFrom, &nWaypoint, 1, nFlags, kRouteBuffer);
}

bool ListHolds(const qlib::ptr_list<CHexData*>& list, const CHexData* pHex)
{
    for (const CHexData* const pEntry : list)
        if (pEntry == pHex) return true;
    return false;
}

void AddOnce(qlib::ptr_list<CHexData*>& list, CHexData* pHex)
{
    if (!ListHolds(list, pHex)) list.AppendToSharedList(pHex);
}

} // namespace

int GetHexDirectionSector(int nHexA, int nHexB)
{
    const int nX = nHexB % kMapWidth - nHexA % kMapWidth;
    const int nY = -(nHexB / kMapWidth - nHexA / kMapWidth);
    float fAngle = std::atan2(static_cast<float>(nY), static_cast<float>(nX));
    if (fAngle < 0.0f) fAngle += kSectorBounds[6];
    for (int i = 0; i < 6; ++i) {
        if (fAngle >= kSectorBounds[i] && fAngle < kSectorBounds[i + 1]) return kSectorDirections[i];
    }
    return 0;
}

int GetOppositeDirection(int nDirection)
{
    return nDirection >= 1 && nDirection <= 6 ? 7 - nDirection : 0;
}

int GetNextDirectionClockwise(int nDirection)
{
    switch (nDirection) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 6;
    case 6: return 5;
    case 5: return 4;
    case 4: return 1;
    default: return 0;
    }
}

int CountRingsToForceHex(int nHexId, const CForceData* pForce)
{
    if (!IsValidRecord(pForce)) return kNoForceRings;
    const int nForce = pForce->GetId();
    const CHexData* const pOwn = HexRecord(nHexId);
    if (pOwn && OwnerOf(*pOwn) == nForce) return 0;
    // Ring by ring through ids alone: the widest ring holds 6 x 440 hexes.
    std::vector<int> ring(static_cast<std::size_t>(6 * kMaxForceHexRings));
    const CGorvData* const pRoot = GetGorvData();
    for (int nRing = 1; nRing <= kMaxForceHexRings; ++nRing) {
        const int nCount = CollectOneRingHexIds(ring.data(), nHexId, nRing);
        for (int i = 0; i < nCount; ++i) {
            const CHexData* const pHex = pRoot->GetHex(ring[static_cast<std::size_t>(i)]);
            if (pHex && OwnerOf(*pHex) == nForce) return nRing;
        }
    }
    return kMaxForceHexRings + 1;
}

bool IsForceHexWithinRings(int nHexId, const CForceData* pForce, int nRings)
{
    if (!IsValidRecord(pForce)) return false;
    const int nForce = pForce->GetId();
    const CHexData* const pOwn = HexRecord(nHexId);
    if (pOwn && OwnerOf(*pOwn) == nForce) return true;
    if (nRings <= 0) return false;
    const int nCapped = std::min(nRings, kMaxForceHexRings);
    std::vector<int> ids(static_cast<std::size_t>(3 * nCapped * (nCapped + 1)));
    const int nCount = CollectRingHexIds(ids.data(), nHexId, nCapped);
    const CGorvData* const pRoot = GetGorvData();
    for (int i = 0; i < nCount; ++i) {
        const CHexData* const pHex = pRoot->GetHex(ids[static_cast<std::size_t>(i)]);
        if (pHex && OwnerOf(*pHex) == nForce) return true;
    }
    return false;
}

CHexData* FindNearestTerrainHex(const CArmyUnitData& unit, int nRadius, const int* pTerrainIds, int nCount)
{
    if (!pTerrainIds || nCount <= 0) return nullptr;
    const int nOwnHex = unit.GetHexId();
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(nOwnHex, nRadius, hexes);
    CHexData* pBest = nullptr;
    int nBestDistance = 0;
    for (CHexData* const pHex : hexes) {
        if (!IsValidRecord(pHex)) continue;
        bool bWanted = false;
        for (int i = 0; i < nCount && !bWanted; ++i) bWanted = pHex->GetTerrainId() == pTerrainIds[i];
        if (!bWanted || !IsEnterable(pHex, unit.GetForceId())) continue;
        const int nDistance = HexDistance(nOwnHex, pHex->GetId());
        if (!pBest || nDistance < nBestDistance) {
            pBest = pHex;
            nBestDistance = nDistance;
        }
    }
    return pBest;
}

bool FindEscapeHex(const CArmyUnitData& unit, int nRadius, int& nOutHex)
{
    const int nHome = unit.GetLeaderHomeHex();
    const int nForce = unit.GetForceId();
    HexPathSearchContext context;
    context.m_pUnit = &unit;
    HexRoute route;
    if (RouteBetween(context, unit.GetHexId(), nHome, hex_search::kPassableOnly, route)) return false;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(unit.GetHexId(), nRadius, hexes);
    for (CHexData* const pHex : hexes) {
        if (!pHex || pHex->GetForceId() == nForce || !IsEnterable(pHex, nForce)) continue;
        const int nOldOwner = pHex->GetForceId();
        pHex->SetForceId(nForce);
        const bool bOpens = RouteBetween(context, pHex->GetId(), nHome, hex_search::kPassableOnly, route);
        pHex->SetForceId(nOldOwner);
        if (bOpens) {
            nOutHex = pHex->GetId();
            return true;
        }
    }
    return false;
}

void CollectFrontHexes(qlib::ptr_list<CHexData*>& list, const CArmyUnitData& unit, int nHexId, int nPreviousHex)
{
    // The side pair of each step direction: first side, second side.
    static constexpr int kSides[7][2] = {{0, 0}, {5, 3}, {4, 6}, {1, 5}, {6, 2}, {3, 1}, {2, 4}};
    list.ClearSharedList();
    const int nTier = unit.GetFormationTier();
    if (nTier == 2) return;
    if (!IsAdjacentHex(nPreviousHex, nHexId)) return;
    const int nStep = GetNeighborDirection(nPreviousHex, nHexId);
    if (nStep < 1 || nStep > 6) return;
    const int nFirst = GetNeighborHexId(nHexId, kSides[nStep][0]);
    const int nSecond = GetNeighborHexId(nHexId, kSides[nStep][1]);
    const auto append = [&list](int nId) {
        if (CHexData* const pHex = nId < record_ids::kNoHex ? HexRecord(nId) : nullptr) list.AppendToSharedList(pHex);
    };
    append(nFirst);
    append(nSecond);
    if (nTier != 1) return;
    // The widest formation reaches one hex further out on either side.
    append(nFirst < record_ids::kNoHex ? GetNeighborHexId(nFirst, kSides[nStep][0]) : record_ids::kNoHex);
    append(nSecond < record_ids::kNoHex ? GetNeighborHexId(nSecond, kSides[nStep][1]) : record_ids::kNoHex);
}

namespace {

// The planner's bookkeeping of one route: every hex of it and every flank
// hex of each step leaves the working pool and is counted as visited.
void PassOverRoute(const CArmyUnitData& unit, const HexRoute& route, int nFromHex, qlib::ptr_list<CHexData*>& work,
                   qlib::ptr_list<CHexData*>& visited)
{
    qlib::ptr_list<CHexData*> front;
    int nPrevious = nFromHex;
    for (int i = 0; i < route.m_nCount; ++i) {
        const int nHexId = route.m_pHexes[i];
        if (CHexData* const pHex = HexRecord(nHexId)) {
            work.Remove(pHex);
            AddOnce(visited, pHex);
        }
        CollectFrontHexes(front, unit, nHexId, nPrevious);
        for (CHexData* const pFront : front) {
            work.Remove(pFront);
            AddOnce(visited, pFront);
        }
        nPrevious = nHexId;
    }
}

} // namespace

void PlanRelayHexesThroughArea(const CArmyUnitData& unit, const CAreaData& area, qlib::ptr_list<CHexData*>& pool,
                               qlib::ptr_list<CHexData*>& result, int n)
{
    result.ClearSharedList();
    if (pool.IsEmpty()) return;
    qlib::ptr_list<CHexData*> visited;
    qlib::ptr_list<CHexData*> work;
    work.AssignFrom(pool);

    int nBudget = static_cast<int>(EvaluateArmyUnitMobility(&unit, unit.GetFormation(), false)) * kBudgetPerMobility;
    int nSteps = kPlannerSteps;
    const HexPathSearchContext noUnit;
    HexRoute route;

    // First leg: straight for the area's centre when it is still to be taken.
    CHexData* const pCentre = HexRecord(area.GetCentreHexId());
    if (pCentre && OwnerOf(*pCentre) != unit.GetForceId() && ListHolds(work, pCentre)) {
        result.AppendToSharedList(pCentre);
        if (RouteBetween(noUnit, unit.GetHexId(), pCentre->GetId(), hex_search::kTerrainCost, route)) {
            PassOverRoute(unit, route, unit.GetHexId(), work, visited);
            work.Remove(pCentre);
            AddOnce(visited, pCentre);
            nBudget -= route.m_nTotalCost;
            nSteps = kPlannerSteps - route.m_nCount;
        }
    }

    CHexData* pCurrent = result.IsEmpty() ? HexRecord(unit.GetHexId()) : *result.begin();
    if (!pCurrent) return;
    AddOnce(visited, pCurrent);
    qlib::ptr_list<CHexData*> gathered;
    for (;;) {
        const int nCurrent = pCurrent->GetId();
        SortHexesByDistance(work, nCurrent);
        // The next relay: the first hex more than one step away; the hexes
        // up to it are passed by on the way.
        gathered.ClearSharedList();
        CHexData* pNext = nullptr;
        for (CHexData* const pHex : work) {
            gathered.AppendToSharedList(pHex);
            if (pHex && HexDistance(nCurrent, pHex->GetId()) > 1) {
                pNext = pHex;
                break;
            }
        }
        if (!pNext) {
            if (!work.IsEmpty()) result.AppendToSharedList(*work.begin());
            return;
        }
        result.AppendToSharedList(pNext);
        AddOnce(visited, pNext);
        if (RouteBetween(noUnit, nCurrent, pNext->GetId(), hex_search::kTerrainCost, route)) {
            PassOverRoute(unit, route, nCurrent, work, visited);
            nBudget -= route.m_nTotalCost;
            nSteps -= route.m_nCount;
        }
        for (CHexData* const pHex : gathered) work.Remove(pHex);
        if (static_cast<int>(result.Size()) == n) return;
        for (CHexData* const pHex : visited) pool.Remove(pHex);
        pCurrent = pNext;
        if (nSteps < 0 || nBudget < 0) return;
    }
}
