#include "game/ai/nodes/EarthenStoneWallBuildHexNode.h"

#include "game/ai/nodes/NodeReads.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/map/FacilityBuilding.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

using namespace node_reads;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

constexpr int kMaxEnemyCityDistance = 100;
constexpr int kEarthenWall = 9;
constexpr int kStoneWall = 10;

bool IsOpenGround(const CHexData* pHex)
{
    return pHex && pHex->GetTerrainId() == CGetEarthenStoneWallBuildHexNode::kOpenGroundTerrain;
}

// The hexes found buildable in one run, kept across its candidates: a hex
// once found buildable is not tested again (one found unbuildable may be).
class CBuildableSet {
public:
    CBuildableSet(const qlib::ptr_list<CPersonData*>& builders, const CFacilityData* pFacility)
        : m_builders(builders), m_pFacility(pFacility), m_known(kNoHex, false)
    {
    }
    // Whether the hex is in the set, testing it (and adding it) when it is
    // not yet; false for no hex.
    bool Admit(const CHexData* pHex)
    {
        if (!pHex || !IsMapHex(pHex->GetId())) return false;
        const int nId = pHex->GetId();
        if (!m_known[nId] && CanPersonListBuildFacility(m_builders, pHex, m_pFacility)) m_known[nId] = true;
        return m_known[nId];
    }

private:
    const qlib::ptr_list<CPersonData*>& m_builders;
    const CFacilityData* m_pFacility;
    std::vector<bool> m_known;
};

// The route's hex ids from the start hex to the waypoint (empty when no
// route is found), copied out of the route buffer.
std::vector<std::int32_t> SearchRoute(int nFromHex, int nToHex, const CForceData* pParty, int nFlags)
{
    HexPathSearchContext context;
    context.m_pParty = pParty;
    HexRoute route;
    InitHexRouteRecord(route);
    const std::int32_t nWaypoint = nToHex;
    if (!BuildHexRouteThroughWaypoints(route, context, nFromHex, &nWaypoint, 1, nFlags,
                                       CGetEarthenStoneWallBuildHexNode::kRouteBuffer))
        return {};
    return std::vector<std::int32_t>(route.m_pHexes, route.m_pHexes + route.m_nCount);
}

// The enemy force: the force of the builder's home foothold's AI foothold
// link (none when that force is 0), else the one the tree names, else the
// force of the strongest hostile city within 100 hexes of the home
// foothold.
const CForceData* FindEnemyForce(const CGorvData& root, const CFootholdData* pHome, const CPersonData& builder,
                                 const CForceData* pNamed)
{
    const CForceData* pEnemy = pNamed;
    const CFootholdData* const pLinked = pHome ? pHome->GetAIFoothold() : nullptr;
    if (IsValidRecord(pLinked)) pEnemy = pLinked->GetForceId() != 0 ? pLinked->GetForce() : nullptr;
    if (IsValidRecord(pEnemy)) return pEnemy;

    const int nHomeHex = pHome ? pHome->GetHexId() : kNoHex;
    if (!IsMapHex(nHomeHex)) return pEnemy;
    const int nOwnForce = builder.GetForceId();
    int nMostSoldiers = 0;
    for (const CCityData* const pCity : const_cast<CGorvData&>(root).GetCityList()) {
        if (!pCity) continue;
        const int nForceId = pCity->GetForceId();
        if (nForceId == 0 || nForceId == nOwnForce || !IsForceHostileTo(nForceId, nOwnForce)) continue;
        const int nCityHex = pCity->GetHexId();
        if (!IsMapHex(nCityHex) || HexDistance(nCityHex, nHomeHex) > kMaxEnemyCityDistance) continue;
        if (pCity->GetSoldiers() <= nMostSoldiers) continue;
        nMostSoldiers = pCity->GetSoldiers();
        pEnemy = pCity->GetForce();
    }
    return pEnemy;
}

// The foothold the enemy comes from: the home foothold's AI link when its
// AI area link is this area, else the enemy's foothold nearest the area's
// hex (the first of equal ones).
const CFootholdData* FindEnemyFoothold(const CFootholdData* pHome, const CAreaData& area, const CForceData& enemy)
{
    const CFootholdData* const pLinked = pHome ? pHome->GetAIFoothold() : nullptr;
    if (pHome && pHome->GetAIArea() == &area && IsValidRecord(pLinked)) return pLinked;
    const int nAreaHex = area.GetCentreHexId();
    if (!IsMapHex(nAreaHex)) return nullptr;
    const CFootholdData* pNearest = nullptr;
    int nNearest = 0;
    for (const CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(enemy)) {
        const int nHex = pFoothold->GetHexId();
        if (!IsMapHex(nHex)) continue;
        const int nDistance = HexDistance(nHex, nAreaHex);
        if (pNearest && nDistance >= nNearest) continue;
        pNearest = pFoothold;
        nNearest = nDistance;
    }
    return pNearest;
}

// The four wall hexes around the narrow hex L for the entry hex E, in the
// order A1, B1, G, K; false when L's shape gives no wall. A neighbour off
// the map is null, and no step is taken from it.
bool FindWallHexes(const CHexData& narrow, int nEntryHex, std::array<const CHexData*, 4>& wall)
{
    const int nL = narrow.GetId();
    qlib::ptr_list<CHexData*> ring;
    CollectHexesInRange(&narrow, 1, ring);
    std::vector<const CHexData*> open;
    for (const CHexData* const pHex : ring)
        if (IsOpenGround(pHex)) open.push_back(pHex);
    if (open.size() != 2) return false;
    if (HexDistance(open[1]->GetId(), nEntryHex) < HexDistance(open[0]->GetId(), nEntryHex))
        std::swap(open[0], open[1]);
    const int O = GetNeighborDirection(nL, open[0]->GetId());
    const int N = GetNeighborDirection(nL, open[1]->GetId());
    if (O == N || O == 0 || N == 0) return false;

    int nTurns = 0;
    for (int d = O; d != N && nTurns < 6; ++nTurns) d = CGetEarthenStoneWallBuildHexNode::TurnDirection(d);
    const auto Turn = &CGetEarthenStoneWallBuildHexNode::TurnDirection;
    const auto Opposite = &CGetEarthenStoneWallBuildHexNode::OppositeDirection;
    int R = 0;
    int Q = 0;
    switch (nTurns) {
    case 2: R = Turn(N); break;
    case 4: R = Turn(O); break;
    case 3:
        R = Turn(N);
        Q = Turn(Turn(O));
        break;
    default: return false;
    }
    const CHexData* const pA1 = GetNeighborHex(nL, R);
    const CHexData* const pB1 = GetNeighborHex(nL, Q == 0 ? Opposite(R) : Q);
    if (!pA1 || !pB1) return false;
    const CHexData* const pG = GetNeighborHex(pA1->GetId(), Q == 0 ? R : Opposite(Q));
    const CHexData* const pK = GetNeighborHex(pB1->GetId(), Opposite(R));
    wall = {pA1, pB1, pG, pK};
    return true;
}

} // namespace

int CGetEarthenStoneWallBuildHexNode::TurnDirection(int nDirection)
{
    static constexpr int kTurn[7] = {0, 2, 3, 6, 1, 4, 5};
    return nDirection >= 1 && nDirection <= 6 ? kTurn[nDirection] : 0;
}

int CGetEarthenStoneWallBuildHexNode::OppositeDirection(int nDirection)
{
    return nDirection >= 1 && nDirection <= 6 ? 7 - nDirection : 0;
}

void SortHexesByDistance(qlib::ptr_list<CHexData*>& hexes, int nHexId)
{
    if (!IsMapHex(nHexId)) return;
    // Distances first, by hex id: the comparison runs under the shared list
    // lock.
    std::vector<std::pair<int, int>> distances;
    for (const CHexData* const pHex : hexes)
        if (pHex && IsMapHex(pHex->GetId())) distances.emplace_back(pHex->GetId(), HexDistance(pHex->GetId(), nHexId));
    std::sort(distances.begin(), distances.end());
    const auto DistanceOf = [&distances](const CHexData* pHex) {
        const int nId = pHex ? pHex->GetId() : -1;
        const auto found = std::lower_bound(distances.begin(), distances.end(), std::pair<int, int>(nId, INT_MIN));
        return found != distances.end() && found->first == nId ? found->second : 0;
    };
    hexes.Sort([&DistanceOf](const CHexData* pA, const CHexData* pB) { return DistanceOf(pA) < DistanceOf(pB); });
}

vexa::BehaviorTreeStatus CGetEarthenStoneWallBuildHexNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CGorvData* const pRoot = GetGorvData();
    void* pAreaEntry = nullptr;
    void* pPersonEntry = nullptr;
    void* pFacilityEntry = nullptr;
    if (!pRoot || !ReadPointer(pInstance, KeyParam(0), pAreaEntry) ||
        !ReadPointer(pInstance, KeyParam(1), pPersonEntry) || !ReadPointer(pInstance, KeyParam(2), pFacilityEntry))
        return kBehaviorTreeFailure;
    void* pNamedEntry = nullptr;
    ReadPointer(pInstance, KeyParam(3), pNamedEntry);
    const auto* const pArea = static_cast<const CAreaData*>(pAreaEntry);
    const auto* const pBuilder = static_cast<CPersonData*>(pPersonEntry);
    const auto* const pFacility = static_cast<const CFacilityData*>(pFacilityEntry);
    if (!IsValidRecord(pBuilder)) return kBehaviorTreeFailure;

    const CFootholdData* const pHome = pRoot->FindFoothold(pBuilder->GetHomeFootholdId());
    const CForceData* const pEnemy =
        FindEnemyForce(*pRoot, pHome, *pBuilder, static_cast<const CForceData*>(pNamedEntry));
    if (!IsValidRecord(pArea) || !IsValidRecord(pFacility) || !IsValidRecord(pEnemy)) return kBehaviorTreeFailure;

    // The enemy's way in: the first hex of its route that lies in the area.
    const CFootholdData* const pSource = FindEnemyFoothold(pHome, *pArea, *pEnemy);
    const int nAreaHex = pArea->GetCentreHexId();
    if (!pSource || !IsMapHex(nAreaHex)) return kBehaviorTreeFailure;
    const std::vector<std::int32_t> approach =
        SearchRoute(pSource->GetHexId(), nAreaHex, pEnemy, kApproachSearchFlags);
    int nEntryHex = kNoHex;
    for (const std::int32_t nHex : approach) {
        const CHexData* const pHex = IsMapHex(nHex) ? pRoot->GetHex(nHex) : nullptr;
        if (pHex && pHex->GetAreaId() == pArea->GetId()) {
            nEntryHex = nHex;
            break;
        }
    }
    if (nEntryHex == kNoHex) return kBehaviorTreeFailure;
    const int nFacilityId = pFacility->GetId();
    if (nFacilityId != kEarthenWall && nFacilityId != kStoneWall) return kBehaviorTreeFailure;

    qlib::ptr_list<CPersonData*> builders;
    builders.AppendToSharedList(const_cast<CPersonData*>(pBuilder));
    const int nAreaToEntry = HexDistance(nAreaHex, nEntryHex);
    qlib::ptr_list<CHexData*> candidates;
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) {
        if (!IsOpenGround(pHex) || HexDistance(pHex->GetId(), nEntryHex) >= nAreaToEntry) continue;
        if (CanPersonListBuildFacility(builders, pHex, pFacility)) candidates.AppendToSharedList(pHex);
    }
    SortHexesByDistance(candidates, nEntryHex);

    CBuildableSet buildable(builders, pFacility);
    for (const CHexData* const pNarrow : candidates) {
        std::array<const CHexData*, 4> wall{};
        if (!FindWallHexes(*pNarrow, nEntryHex, wall)) continue;
        bool bBuildable = true;
        for (const CHexData* const pWallHex : wall) bBuildable = bBuildable && buildable.Admit(pWallHex);
        if (!bBuildable) continue;
        const CHexData* const pG = wall[2];
        const CHexData* const pK = wall[3];
        // The line between the wall's ends: every hex of it buildable and
        // free of map objects (ids 1..3000); no line at all passes.
        bool bLine = true;
        for (const std::int32_t nHex : SearchRoute(pG->GetId(), pK->GetId(), pEnemy, kWallLineSearchFlags)) {
            const CHexData* const pHex = IsMapHex(nHex) ? pRoot->GetHex(nHex) : nullptr;
            const int nObject = pHex ? pHex->GetObjectId() : 0;
            if (!buildable.Admit(pHex) || (nObject != 0 && nObject <= record_ids::kMaxObject)) {
                bLine = false;
                break;
            }
        }
        if (!bLine || !IsValidRecord(pG) || !IsValidRecord(pK)) continue;
        if (!WritePointer(pInstance, KeyParam(4), pG)) return kBehaviorTreeFailure;
        return StatusOf(WritePointer(pInstance, KeyParam(5), pK));
    }
    return kBehaviorTreeFailure;
}
