#include "game/ai/planning/AreaSiteFunctions.h"

#include "game/ai/planning/AreaRouteCost.h"
#include "game/ai/planning/DistrictOperations.h"
#include "game/ai/planning/PlanningLists.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/FacilityBuilding.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using record_ids::kNoHex;
constexpr int kRoughTerrain = 7;
constexpr int kRouteBuffer = 2;
// A route of this many steps or more is too long to plan alternatives for.
constexpr int kCandidateRouteStepLimit = 7;
constexpr int kFacilityKindWall = 2;
constexpr int kFacilityKindTower = 3;
constexpr int kFacilityKindOwnLand = 4;
constexpr int kBuildRings = 5;

bool IsMapHexId(int nHexId)
{
    return nHexId >= 0 && nHexId < kNoHex;
}

// The cost of the hex route between two hexes for nobody (route flags 1,
// buffer 2); false when there is none.
bool HexRouteCost(int nFrom, int nTo, std::int32_t& nCost)
{
    HexRoute route;
    const HexPathSearchContext context;
    const std::int32_t nWaypoint = nTo;
    if (!BuildHexRouteThroughWaypoints(route, context, nFrom, &nWaypoint, 1, hex_search::kTerrainCost,
                                       kRouteBuffer))
        return false;
    nCost = route.m_nTotalCost;
    return true;
}

} // namespace

// --- Orders of areas ---

void CollectAreaOrders(const qlib::ptr_list<CAreaData*>& areas, std::vector<AreaPath>& orders)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    std::vector<int> ids;
    for (const CAreaData* const pArea : areas) ids.push_back(pArea ? pArea->GetId() : 0);
    std::stable_sort(ids.begin(), ids.end());
    do {
        AreaPath& order = orders.emplace_back();
        for (const int nId : ids) order.AppendToSharedList(pRoot->GetArea(nId > kMaxAreaId ? 0 : nId));
    } while (std::next_permutation(ids.begin(), ids.end()));
}

void ChooseCheapestAreaOrder(int nStartHex, const std::vector<AreaPath>& orders, qlib::ptr_list<CAreaData*>& output)
{
    output.ClearSharedList();
    const AreaPath* pBest = nullptr;
    std::int64_t nBestCost = 0;
    for (const AreaPath& order : orders) {
        std::int64_t nCost = 0;
        int nHex = nStartHex;
        for (const CAreaData* const pArea : order) {
            const int nCentre = pArea ? pArea->GetCentreHexId() : kNoHex;
            std::int32_t nLeg = 0;
            if (HexRouteCost(nHex, nCentre, nLeg)) nCost += nLeg;
            nHex = nCentre;
        }
        if (!pBest || nCost < nBestCost) {
            pBest = &order;
            nBestCost = nCost;
        }
    }
    if (pBest)
        for (CAreaData* const pArea : *pBest) output.AppendToSharedList(pArea);
}

// --- Occupation ---

CAreaData* FindNextAreaToOccupy(const CTroopsData* pTroops, const CAreaData* pArea,
                                const qlib::ptr_list<CAreaData*>& areas, int nPercent)
{
    if (!pTroops) return nullptr;
    const CDistrictData* const pDistrict = pTroops->GetDistrict();
    const int nForceId = pDistrict ? pDistrict->GetForceId() : 0;
    bool bAfter = false;
    for (CAreaData* const pNext : areas) {
        if (!bAfter) {
            bAfter = pNext == pArea;
            continue;
        }
        if (!pNext) continue;
        if (pNext->GetForceId() != nForceId) return pNext;
        int nSecured = 0;
        int nHexes = 0;
        for (const CHexData* const pHex : CAreaHexIterator::RangeOf(*pNext)) {
            ++nHexes;
            const int nOwner = pHex->GetForceId();
            if (nOwner == nForceId || !IsForceHostileTo(nForceId, nOwner) || pHex->GetTerrainId() == kRoughTerrain)
                ++nSecured;
        }
        // An area without hexes has nothing secured (and nothing to divide by).
        if (nHexes == 0 || nSecured * 100 / nHexes < nPercent) return pNext;
    }
    return nullptr;
}

// --- Danger ---

namespace {

bool HasTerrainHex(const CAreaData& area, int nTerrain)
{
    for (const CHexData* const pHex : CAreaHexIterator::RangeOf(area))
        if (pHex->GetTerrainId() == nTerrain) return true;
    return false;
}

} // namespace

int ClassifyAreaDanger(const CFootholdData* pFoothold, const qlib::ptr_list<CAreaData*>& areas)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pFoothold) return 0;
    const int nForceId = pFoothold->GetForceId();
    bool bRough = false;
    bool bStopped = false;
    qlib::ptr_list<CAreaData*> neighbours;
    for (const CAreaData* const pArea : areas) {
        if (!pArea) continue;
        bRough = HasTerrainHex(*pArea, kRoughTerrain);
        pArea->GetNeighborAreas(neighbours);
        for (const CAreaData* const pNeighbour : neighbours) {
            if (IsForceHostileTo(nForceId, pNeighbour->GetForceId())) {
                bStopped = true;
                break;
            }
        }
        if (bStopped || bRough) {
            bStopped = true;
            break;
        }
    }
    if (!bStopped) {
        const CForceData* const pForce = pFoothold->GetForce();
        if (pForce && IsFootholdSafe(*pForce, *pFoothold)) return 0;
    }
    if (bRough) return 3;

    // Hostile army units in the areas, then next to them.
    const auto HostileUnitIn = [&](const auto& isPlace) {
        for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
            if (!IsValidRecord(pUnit) || !IsMapHexId(pUnit->GetHexId())) continue;
            const CHexData* const pHex = pRoot->GetHex(pUnit->GetHexId());
            const CAreaData* const pUnitArea = pHex ? pHex->GetArea() : nullptr;
            if (!IsValidRecord(pUnitArea) || !IsForceHostileTo(pUnit->GetForceId(), nForceId)) continue;
            if (isPlace(pUnitArea)) return true;
        }
        return false;
    };
    if (HostileUnitIn([&](const CAreaData* pPlace) { return ListHolds(areas, pPlace); })) return 3;
    const auto NextToListed = [&](const CAreaData* pPlace) {
        for (const CAreaData* const pArea : areas) {
            if (!pArea) continue;
            pArea->GetNeighborAreas(neighbours);
            if (ListHolds(neighbours, pPlace)) return true;
        }
        return false;
    };
    if (HostileUnitIn(NextToListed)) return 2;

    const CAreaData* const pOwnArea = pFoothold->GetArea();
    qlib::ptr_list<CAreaData*> ownNeighbours;
    if (IsValidRecord(pOwnArea)) pOwnArea->GetNeighborAreas(ownNeighbours);
    for (const CAreaData* const pArea : areas)
        if (!ListHolds(ownNeighbours, pArea)) return 1;
    return 0;
}

// --- Candidate routes ---

namespace {

// The route ends with the short route's areas in its order.
bool EndsWith(const AreaPath& route, const AreaPath& tail)
{
    const std::vector<CAreaData*> whole(route.begin(), route.end());
    const std::vector<CAreaData*> end(tail.begin(), tail.end());
    return end.size() <= whole.size() && std::equal(end.rbegin(), end.rend(), whole.rbegin());
}

bool RouteHoldsTerrain18Seat(const AreaPath& route)
{
    for (const CAreaData* const pArea : route)
        if (pArea && pArea->IsHexTerrain18()) return true;
    return false;
}

} // namespace

void CollectCandidateAreaRoutes(const CFootholdData* pSource, const CFootholdData* pTarget,
                                std::vector<AreaPath>& routes)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pSource || !pTarget) return;
    const CAreaData* const pSourceArea = pSource->GetArea();
    if (!IsValidRecord(pSourceArea)) return;
    const int nSourceArea = pSourceArea->GetId();
    const int nTargetArea = pTarget->GetAreaId();
    const std::int32_t nSteps = FindAreaRouteCost(nSourceArea, nTargetArea);
    if (nSteps >= kCandidateRouteStepLimit) return; // also: no route at all
    const int nDepth = nSteps + 1;

    qlib::ptr_list<CAreaData*> neighbours;
    pSourceArea->GetNeighborAreas(neighbours);
    for (CAreaData* const pNeighbour : neighbours) {
        AreaPath path;
        path.AppendToSharedList(pNeighbour);
        CollectAreaPaths(pSourceArea, pNeighbour, pTarget, pSource->GetForce(), path, routes, 0, nDepth);
    }
    if (routes.empty()) return;

    // Areas seated on terrain 18 are avoided unless the shortest route
    // itself needs one.
    FindAreaRouteCost(nSourceArea, nTargetArea);
    bool bShortestUses18 = false;
    for (int i = 0; i < GetLastAreaRouteCount(); ++i) {
        const CAreaData* const pArea = pRoot->GetArea(GetLastAreaRoute()[i]);
        bShortestUses18 = bShortestUses18 || (pArea && pArea->IsHexTerrain18());
    }
    if (!bShortestUses18) std::erase_if(routes, RouteHoldsTerrain18Seat);

    std::vector<AreaPath> shortRoutes;
    for (const AreaPath& route : routes)
        if (static_cast<int>(route.Size()) <= nDepth) shortRoutes.push_back(route);
    for (const AreaPath& shortRoute : shortRoutes) {
        std::vector<AreaPath> longer;
        for (const AreaPath& route : routes)
            if (route.Size() > shortRoute.Size() && !EndsWith(route, shortRoute)) longer.push_back(route);
        if (longer.size() < routes.size()) routes = std::move(longer);
    }
}

// --- Facility sites ---

namespace {

const CFootholdData* FindFacilityGoal(const CAreaData& area, const CForceData* pForce, const CDistrictData* pDistrict)
{
    const CGorvData* const pRoot = GetGorvData();
    const int nCentre = area.GetCentreHexId();
    const CFootholdData* pGoal = nullptr;
    if (IsValidRecord(pForce)) {
        int nBest = INT_MAX;
        for (const CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*pForce)) {
            const int nHex = pFoothold->GetHexId();
            if (!IsMapHexId(nHex) || !IsMapHexId(nCentre)) continue;
            const int nDistance = HexDistance(nHex, nCentre);
            if (nDistance < nBest) {
                nBest = nDistance;
                pGoal = pFoothold;
            }
        }
        return pGoal;
    }
    const int nOwnId = area.GetFootholdId();
    const CFootholdData* const pOwn = nOwnId != 0 ? pRoot->FindFoothold(nOwnId) : nullptr;
    if (!IsValidRecord(pOwn)) return nullptr;
    const int nDistrictForce = pDistrict ? pDistrict->GetForceId() : 0;
    qlib::ptr_list<CFootholdData*> reachable;
    pOwn->GetReachableFootholds(reachable);
    int nMost = 0;
    for (const CFootholdData* const pFoothold : reachable) {
        if (pFoothold->GetForceId() == nDistrictForce) continue;
        if (pFoothold->GetSoldiers() > nMost) {
            nMost = pFoothold->GetSoldiers();
            pGoal = pFoothold;
        }
    }
    return pGoal;
}

bool PersonCarriesEffect(const CPersonData& person, int nEffectKind)
{
    qlib::ptr_list<CPersonalityData*> personalities;
    person.GetPersonalities(personalities);
    for (const CPersonalityData* const pPersonality : personalities)
        if (pPersonality->GetEffectKind(0) == nEffectKind || pPersonality->GetEffectKind(1) == nEffectKind)
            return true;
    return false;
}

bool CanBuildOn(const CHexData& hex, const CPersonData& person, const CFacilityData& facility)
{
    const CGorvData* const pRoot = GetGorvData();
    const int nForceId = person.GetForceId();
    qlib::ptr_list<CPersonData*> builders;
    builders.AppendToSharedList(const_cast<CPersonData*>(&person));
    if (!CanPersonListBuildFacility(builders, &hex, &facility)) return false;
    const CObjectData* const pObject = hex.GetObjectId() != 0 ? pRoot->GetObject(hex.GetObjectId()) : nullptr;
    if (IsValidRecord(pObject)) {
        const CFacilityData* const pStanding = pObject->GetFacility();
        const bool bOwnLand = IsValidRecord(pStanding) && pStanding->GetKind() == kFacilityKindOwnLand;
        if (!bOwnLand || IsForceHostileTo(nForceId, pObject->GetForceId())) return false;
    }
    if (!hex.IsBuildableFor(nForceId)) return false;
    if (facility.GetKind() == kFacilityKindWall && !CheckFacilitySpacing(&hex, true)) return false;
    if (facility.GetKind() == kFacilityKindTower && !CheckFacilitySpacing(&hex, false)) return false;
    qlib::ptr_list<CFacilityData*> buildable;
    hex.CollectBuildableFacilities(buildable);
    if (!ListHolds(buildable, &facility)) return false;
    const int nEffect = facility.GetRequiredPersonalityKind();
    if (nEffect != 0 && !PersonCarriesEffect(person, nEffect)) return false;
    if (facility.GetKind() == kFacilityKindOwnLand && hex.GetForceId() != nForceId) return false;
    return true;
}

} // namespace

int CollectFacilityBuildHexes(const CAreaData* pArea, const CPersonData* pPerson, const CFacilityData* pFacility,
                              qlib::ptr_list<CHexData*>& hexes, const CForceData* pForce,
                              const CDistrictData* pDistrict)
{
    hexes.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pArea) || !IsValidRecord(pPerson) || !IsValidRecord(pFacility)) return 0;
    const int nCentre = pArea->GetCentreHexId();
    if (!IsMapHexId(nCentre)) return 0;
    const CFootholdData* const pGoal = FindFacilityGoal(*pArea, pForce, pDistrict);

    qlib::ptr_list<CHexData*> candidates;
    CollectHexesInRange(nCentre, kBuildRings, candidates);
    std::vector<CHexData*> ordered(candidates.begin(), candidates.end());

    if (IsValidRecord(pGoal)) {
        const CHexData* const pCentreHex = pRoot->GetHex(nCentre);
        HexPathSearchContext context;
        context.m_pParty = pCentreHex ? pCentreHex->GetForce() : nullptr;
        const std::int32_t nGoalHex = pGoal->GetHexId();
        HexRoute route;
        if (!BuildHexRouteThroughWaypoints(route, context, nCentre, &nGoalHex, 1, hex_search::kTerrainCost,
                                           kRouteBuffer))
            return 0;
        // The last hex of the route's leading stretch inside the area: where
        // the way out towards the goal leaves it.
        int nExit = kNoHex;
        const int nAreaId = pArea->GetId();
        for (int i = 0; i < route.m_nCount; ++i) {
            const CHexData* const pHex = pRoot->GetHex(route.m_pHexes[i]);
            if (!pHex || pHex->GetAreaId() != nAreaId) break;
            nExit = route.m_pHexes[i];
        }
        if (nExit != kNoHex) {
            std::stable_sort(ordered.begin(), ordered.end(), [nExit](const CHexData* pA, const CHexData* pB) {
                return HexDistance(pA->GetId(), nExit) < HexDistance(pB->GetId(), nExit);
            });
        }
    }
    int nCount = 0;
    for (CHexData* const pHex : ordered) {
        if (!CanBuildOn(*pHex, *pPerson, *pFacility)) continue;
        hexes.AppendToSharedList(pHex);
        ++nCount;
    }
    return nCount;
}
