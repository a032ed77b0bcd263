#include "game/ai/planning/RelayPlanners.h"

#include "game/ai/planning/CutOffTests.h"
#include "game/ai/sort/UnitHexListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using record_ids::kMaxHex;
using record_ids::kNoHex;

constexpr int kRouteBuffer = 2;
constexpr int kRelaySlots = CArmyUnitData::kRouteSlots;
constexpr int kBudgetPerMobility = 240;
// Routes searched by the walks: with the planners' mode, the searching
// force's hostile hexes are refused (none here, the walks search for no
// force); the checks read the plain route.
constexpr int kCheckMode = 0;
constexpr int kPlanMode = 1;
constexpr int kPoisonTerrain = 7;
// The leader personality that makes poisoned ground no concern.
constexpr int kPoisonImmunePersonality = 77;
// The south-western corner where the ground is poisoned.
constexpr int kMapWidth = 220;
constexpr int kPoisonCornerColumnEnd = 55;
constexpr int kPoisonCornerRowAfter = 170;
constexpr int kMoveOrder = 1;
constexpr int kHexTargetKind = 9;
constexpr int kSeatTerrain = 17;
constexpr int kNoRoute = INT_MAX;

bool IsMapHexId(int nHexId)
{
    return nHexId >= 0 && nHexId <= kMaxHex;
}

CHexData* HexRecord(int nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && IsMapHexId(nHexId) ? pRoot->GetHex(nHexId) : nullptr;
}

template <class T> bool ListHolds(const qlib::ptr_list<T*>& list, const T* pEntry)
{
    for (const T* const pIn : list)
        if (pIn == pEntry) return true;
    return false;
}

bool LeaderIgnoresPoison(const CArmyUnitData& unit)
{
    const CPersonData* const pLeader = unit.GetLeaderPerson();
    return IsValidRecord(pLeader) && pLeader->HasPersonality(kPoisonImmunePersonality);
}

// The unit's planned points: its relay hexes that are map hexes other than
// hex 0, in slot order, then its target hex. A unit without a hex target
// has no point there (the corner hex 0 is no target).
std::vector<int> PlannedPoints(const CArmyUnitData& unit)
{
    std::vector<int> points;
    for (int n = 0; n < kRelaySlots; ++n) {
        const int nHex = unit.GetRouteHex(n);
        if (nHex != 0 && IsMapHexId(nHex)) points.push_back(nHex);
    }
    const int nTarget = unit.GetTargetHexId();
    if (IsMapHexId(nTarget)) points.push_back(nTarget);
    return points;
}

int MovementBudget(const CArmyUnitData& unit)
{
    return static_cast<int>(EvaluateArmyUnitMobility(&unit, unit.GetFormation(), false)) * kBudgetPerMobility;
}

// One leg's hexes (copied out of the route buffer) and cost; no hexes and
// cost 0 without a route.
struct SLeg {
    std::vector<int> m_hexes;
    int m_nCost = 0;
};

SLeg LegRoute(int nFrom, int nTo, int nMode, const qlib::ptr_list<CHexData*>* pAvoided)
{
    HexPathSearchContext context;
    context.m_nCheckHostility = nMode;
    context.m_pForbidden = pAvoided;
    HexRoute route;
    const std::int32_t nWaypoint = nTo;
    SLeg leg;
    if (!BuildHexRouteThroughWaypoints(route, context, nFrom, &nWaypoint, 1, hex_search::kTerrainCost, kRouteBuffer))
        return leg;
    leg.m_hexes.assign(route.m_pHexes, route.m_pHexes + route.m_nCount);
    leg.m_nCost = route.m_nTotalCost;
    return leg;
}

// The leg walk from the unit's hex through the points: each leg's hexes go
// to onLeg (which answers false to stop), its cost comes off the budget,
// and the walk ends after the leg that took the budget below 0. A point
// equal to the walk's current hex is passed over without a search.
void WalkLegs(const CArmyUnitData& unit, const std::vector<int>& points, int nMode,
              const qlib::ptr_list<CHexData*>* pAvoided, const std::function<bool(const std::vector<int>&)>& onLeg)
{
    int nFrom = unit.GetHexId();
    if (!IsMapHexId(nFrom)) return;
    int nBudget = MovementBudget(unit);
    for (const int nPoint : points) {
        if (nPoint == nFrom) continue;
        const SLeg leg = LegRoute(nFrom, nPoint, nMode, pAvoided);
        if (!onLeg(leg.m_hexes)) return;
        nBudget -= leg.m_nCost;
        if (nBudget < 0) return;
        nFrom = nPoint;
    }
}

bool WalkMeetsHex(const CArmyUnitData& unit, const std::function<bool(const CHexData&)>& test)
{
    bool bMet = false;
    WalkLegs(unit, PlannedPoints(unit), kCheckMode, nullptr, [&](const std::vector<int>& hexes) {
        for (const int nHex : hexes) {
            const CHexData* const pHex = HexRecord(nHex);
            if (pHex && test(*pHex)) {
                bMet = true;
                return false;
            }
        }
        return true;
    });
    return bMet;
}

// All legs' hexes of a walk, in order.
std::vector<int> WalkedRoute(const CArmyUnitData& unit, const std::vector<int>& points,
                             const qlib::ptr_list<CHexData*>* pAvoided)
{
    std::vector<int> route;
    WalkLegs(unit, points, kPlanMode, pAvoided, [&](const std::vector<int>& hexes) {
        route.insert(route.end(), hexes.begin(), hexes.end());
        return true;
    });
    return route;
}

// Even sampling of the route into the relay slots: the hexes at positions
// k x M / 6 (from 1) for k = 1, 2, ..., a pick equal to the one written
// before (at first the unit's hex) left out, until five are written. A
// route of fewer than six hexes gives no picks; slots that get none keep
// their values.
void SampleRouteIntoRelays(CArmyUnitData& unit, const std::vector<int>& route)
{
    constexpr std::size_t kParts = 6;
    const std::size_t nCount = route.size();
    if (nCount < kParts) return;
    int nPrevious = unit.GetHexId();
    int nSlot = 0;
    for (std::size_t k = 1; k <= kParts && nSlot < kRelaySlots; ++k) {
        const int nPick = route[k * nCount / kParts - 1];
        if (nPick == nPrevious) continue;
        unit.SetRouteHex(nSlot++, ClampRelayHex(nPick));
        nPrevious = nPick;
    }
}

bool Burns(const CHexData& hex)
{
    return hex.GetConditionTime() != 0;
}

} // namespace

int ClampRelayHex(int nHexId)
{
    return nHexId == kNoHex ? kNoHex : std::clamp(nHexId, 0, kMaxHex);
}

bool RouteCrossesBurningHex(const CArmyUnitData& unit)
{
    return WalkMeetsHex(unit, Burns);
}

bool RouteCrossesTerrain7(const CArmyUnitData& unit)
{
    return WalkMeetsHex(unit, [](const CHexData& hex) { return hex.GetTerrainId() == kPoisonTerrain; });
}

bool PlanRelayHexesAvoidingFire(CArmyUnitData& unit)
{
    if (!RouteCrossesBurningHex(unit)) return false;
    const std::vector<int> points = PlannedPoints(unit);
    std::vector<int> route = WalkedRoute(unit, points, nullptr);
    SampleRouteIntoRelays(unit, route);
    if (RouteCrossesBurningHex(unit)) {
        qlib::ptr_list<CHexData*> avoided;
        qlib::ptr_list<CHexData*> around;
        for (const int nHex : route) {
            CHexData* const pHex = HexRecord(nHex);
            if (!pHex || ListHolds(avoided, pHex)) continue;
            CollectHexesInRange(pHex, 1, around);
            const bool bNextToFire =
                std::any_of(around.begin(), around.end(), [](const CHexData* p) { return p && Burns(*p); });
            if (bNextToFire) avoided.AppendToSharedList(pHex);
        }
        route = WalkedRoute(unit, points, &avoided);
        SampleRouteIntoRelays(unit, route);
    }
    return true;
}

bool PlanRelayHexesAvoidingPoison(CArmyUnitData& unit)
{
    if (!RouteCrossesTerrain7(unit) || LeaderIgnoresPoison(unit)) return true;
    const std::vector<int> route = WalkedRoute(unit, PlannedPoints(unit), nullptr);
    const bool bMoveOrder = unit.GetOrderKind() == kMoveOrder;
    int nSlot = 0;
    for (std::size_t n = 0; n < route.size(); ++n) {
        if (route[n] == unit.GetHexId()) continue;
        unit.SetRouteHex(nSlot++, ClampRelayHex(route[n]));
        if (nSlot == kRelaySlots) {
            if (n + 1 < route.size()) {
                if (bMoveOrder) unit.SetTarget(kHexTargetKind, route[n + 1]);
                return true;
            }
            break;
        }
    }
    if (bMoveOrder && !route.empty()) unit.SetTarget(kHexTargetKind, route.back());
    return true;
}

bool EvaluateAvoidPoison(CArmyUnitData& unit)
{
    const int nHex = unit.GetHexId() > kMaxHex ? 0 : unit.GetHexId();
    if (nHex % kMapWidth >= kPoisonCornerColumnEnd || nHex / kMapWidth <= kPoisonCornerRowAfter) return false;
    if (LeaderIgnoresPoison(unit)) return false;
    PlanRelayHexesAvoidingPoison(unit);
    return true;
}

bool PlanRelayHexesViaNearSeats(CArmyUnitData& unit, int nRings)
{
    qlib::ptr_list<CHexData*> relays;
    for (int n = 0; n < kRelaySlots; ++n) {
        const int nHex = unit.GetRouteHex(n);
        if (nHex != 0 && nHex != kNoHex) relays.AppendToSharedList(HexRecord(nHex));
    }
    qlib::ptr_list<CHexData*> reachable;
    int nLast = kNoHex;
    SimulateMarch(unit, relays, unit.GetTargetHexId(), nLast, reachable);
    qlib::ptr_list<CHexData*> kept;
    for (CHexData* const pHex : reachable)
        if (ListHolds(relays, pHex)) kept.AppendToSharedList(pHex);
    int nCount = static_cast<int>(kept.Size());
    if (nCount == kRelaySlots) return false;

    const CForceData* const pForce = unit.GetForce();
    qlib::ptr_list<CHexData*> planned;
    qlib::ptr_list<CHexData*> around;
    bool bChanged = false;
    for (CHexData* const pStep : reachable) {
        if (ListHolds(kept, pStep)) planned.AppendToSharedList(pStep);
        if (nCount >= kRelaySlots) continue;
        CollectHexesInRange(pStep, nRings, around);
        for (CHexData* const pHex : around) {
            const CAreaData* const pArea = pHex->GetArea();
            if (!IsValidRecord(pArea) || pArea->GetCentreHexId() != pHex->GetId()) continue;
            if (pArea->GetForce() == pForce || pArea->IsCityHexArea() || pArea->IsHexTerrain17()) continue;
            if (ListHolds(reachable, pHex) || ListHolds(planned, pHex)) continue;
            planned.AppendToSharedList(pHex);
            bChanged = true;
            ++nCount;
        }
    }
    if (!bChanged) return false;
    ClearArmyRelayHexes(unit);
    int nSlot = 0;
    for (const CHexData* const pHex : planned) {
        if (nSlot == kRelaySlots) break;
        unit.SetRouteHex(nSlot++, ClampRelayHex(pHex->GetId()));
    }
    return true;
}

int HexRouteCostForForce(int nFromHex, int nToHex, int nForceId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return kNoRoute;
    HexPathSearchContext context;
    context.m_pParty = pRoot->GetForce(nForceId > record_ids::kMaxForce || nForceId < 0 ? 0 : nForceId);
    HexRoute route;
    const std::int32_t nWaypoint = nToHex;
    if (!BuildHexRouteThroughWaypoints(route, context, nFromHex, &nWaypoint, 1, hex_search::kTerrainCost,
                                       kRouteBuffer))
        return kNoRoute;
    return route.m_nTotalCost;
}

bool TestArmyUnitCutOff(const CArmyUnitData& unitA, const CArmyUnitData& unitB)
{
    const int nHex = unitA.GetHexId();
    if (!IsMapHexId(nHex)) return false;
    const int nForceId = unitA.GetForceId();
    const int nStrength = static_cast<int>(EvaluateArmyUnitMobility(&unitA, unitA.GetFormation(), false));
    qlib::ptr_list<CHexData*> ring;
    CollectHexRing(nHex, nStrength * 3 / 4, ring);

    qlib::ptr_list<CArmyUnitData*> target;
    target.AppendToSharedList(const_cast<CArmyUnitData*>(&unitB));
    std::vector<int> visited;
    qlib::ptr_list<CHexData*> reached;
    for (const CHexData* const pGoal : ring) {
        const std::vector<CHexData*> line = CollectLineFromHex(nHex, pGoal->GetId());
        bool bOpen = true;
        for (std::size_t i = 0; i + 1 < line.size() && bOpen; ++i)
            bOpen = IsHexPassable(line[i], true, nForceId, false);
        if (!bOpen) continue;
        int nEnd = kNoHex;
        SimulateLineMarch(unitA, line, pGoal->GetId(), nEnd, reached);
        if (!IsMapHexId(nEnd)) continue;
        if (nEnd != pGoal->GetId() && std::find(visited.begin(), visited.end(), nEnd) != visited.end()) continue;
        visited.push_back(nEnd);
        if (MarchPassesActiveHostile(reached, nForceId)) continue;
        CArmyUnitData* pCutOff = nullptr;
        if (FindArmyUnitCutOffByHexes(nForceId, reached, target, pCutOff) && IsValidRecord(pCutOff)) return true;
    }
    return false;
}

bool FindSupplyCutPath(int nForceId, int nDepth, qlib::ptr_list<CHexData*> path,
                       const qlib::ptr_list<CHexData*>& allowed, const qlib::ptr_list<CArmyUnitData*>& units,
                       qlib::ptr_list<CHexData*>& result)
{
    if (!result.IsEmpty()) return true;
    // Without units nobody can be cut off: the search would only walk
    // every allowed path to its depth.
    if (nDepth <= 0 || path.IsEmpty() || units.IsEmpty()) return false;
    const CHexData* const pLast = path.GetLast();
    if (!pLast) return false;
    const int nFrom = pLast->GetId();

    qlib::ptr_list<CHexData*> candidates;
    for (int nDirection = 1; nDirection <= 6; ++nDirection) {
        CHexData* const pNeighbour = GetNeighborHex(nFrom, nDirection);
        if (pNeighbour && ListHolds(allowed, pNeighbour)) candidates.AppendToSharedList(pNeighbour);
    }
    const CArmyUnitData* const pFirst = *units.begin();
    if (pFirst) SortHexesByDistanceTo(candidates, pFirst->GetHexId());

    int nNearest = INT_MAX;
    for (const CArmyUnitData* const pUnit : units)
        if (pUnit && IsMapHexId(pUnit->GetHexId())) nNearest = std::min(nNearest, HexDistance(nFrom, pUnit->GetHexId()));
    if (nNearest < 2) return false;

    for (CHexData* const pHex : candidates) {
        if (!ListHolds(allowed, pHex) || IsHexOccupiedByArmyUnit(pHex) || ListHolds(path, pHex)) continue;
        path.AppendToSharedList(pHex);
        if (TestRouteHomeBlockedByHexes(nForceId, path, units)) {
            for (CHexData* const pStep : path) result.AppendToSharedList(pStep);
            return true;
        }
        FindSupplyCutPath(nForceId, nDepth - 1, path, allowed, units, result);
        if (!result.IsEmpty()) return true;
        path.RemoveLast();
    }
    return false;
}

void ClearArmyRelayHexes(CArmyUnitData& unit)
{
    for (int n = 0; n < kRelaySlots; ++n) unit.SetRouteHex(n, kNoHex);
}

void ClearTroopsRelayHexes(CTroopsData& troops)
{
    for (int n = 0; n < CTroopsData::kWaypointCount; ++n) troops.SetWaypoint(n, kNoHex);
}

void RemoveTroopsRelayHex(CTroopsData& troops, int nIndex)
{
    constexpr int kLast = CTroopsData::kWaypointCount - 1;
    if (nIndex < 0) return;
    if (nIndex >= kLast) {
        troops.SetWaypoint(kLast, kNoHex);
        return;
    }
    troops.SetWaypoint(nIndex, kNoHex);
    for (int n = nIndex; n < kLast; ++n) troops.SetWaypoint(n, ClampRelayHex(troops.GetWaypoint(n + 1)));
    troops.SetWaypoint(kLast, kNoHex);
}
