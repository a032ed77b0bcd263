#include "game/ai/planning/CutOffTests.h"

#include "game/ai/search/HexSearches.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

using record_ids::kNoHex;
constexpr int kRouteBuffer = 2;
constexpr int kRelaySlots = 5;
// The terrain whose move cost measures a unit's reach.
constexpr int kReachTerrain = 2;
constexpr int kSafeDistance = 2;
constexpr int kSupplyStateFlag = 1;

bool IsMapHexId(int nHexId)
{
    return nHexId >= 0 && nHexId < kNoHex;
}

// Gives the hexes to a force for the life of the guard and their owners
// back when it ends, whichever way the test leaves.
class CTemporaryHexOwners {
public:
    CTemporaryHexOwners(int nForceId, const qlib::ptr_list<CHexData*>& hexes)
    {
        for (CHexData* const pHex : hexes) {
            if (!pHex) continue;
            const int nOwner = pHex->GetForceId();
            m_owners.push_back({pHex, nOwner > record_ids::kMaxForce ? 0 : nOwner});
        }
        for (const SOwner& owner : m_owners) owner.pHex->SetForceId(nForceId);
    }
    ~CTemporaryHexOwners()
    {
        for (const SOwner& owner : m_owners) owner.pHex->SetForceId(owner.nForceId);
    }
    CTemporaryHexOwners(const CTemporaryHexOwners&) = delete;
    CTemporaryHexOwners& operator=(const CTemporaryHexOwners&) = delete;

private:
    struct SOwner {
        CHexData* pHex;
        int nForceId;
    };
    std::vector<SOwner> m_owners;
};

// The first listed unit (with a hex and a home hex on the map) without a
// hex route home while the hexes belong to the force; null when every one
// has a route.
CArmyUnitData* FindCutOffUnit(int nForceId, const qlib::ptr_list<CHexData*>& hexes,
                              const qlib::ptr_list<CArmyUnitData*>& units)
{
    if (hexes.IsEmpty()) return nullptr;
    const CTemporaryHexOwners owners(nForceId, hexes);
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        const int nHex = pUnit->GetHexId();
        const std::int32_t nHome = pUnit->GetLeaderHomeHex();
        if (!IsMapHexId(nHex) || !IsMapHexId(nHome)) continue;
        HexPathSearchContext context;
        context.m_pUnit = pUnit;
        HexRoute route;
        if (!BuildHexRouteThroughWaypoints(route, context, nHex, &nHome, 1, hex_search::kPassableOnly, kRouteBuffer))
            return pUnit;
    }
    return nullptr;
}

} // namespace

int TestRouteHomeBlockedByHexes(int nForceId, const qlib::ptr_list<CHexData*>& hexes,
                                const qlib::ptr_list<CArmyUnitData*>& units)
{
    return FindCutOffUnit(nForceId, hexes, units) ? 1 : 0;
}

int FindArmyUnitCutOffByHexes(int nForceId, const qlib::ptr_list<CHexData*>& hexes,
                              const qlib::ptr_list<CArmyUnitData*>& units, CArmyUnitData*& pCutOff)
{
    CArmyUnitData* const pUnit = FindCutOffUnit(nForceId, hexes, units);
    if (!pUnit) return 0;
    pCutOff = pUnit;
    return 1;
}

// --- March ---

namespace {

// The unit's gain per tick on the hex: its mobility in the formation it
// keeps for the hex's terrain, x 100 / (encirclement + 100).
int MarchGain(const CArmyUnitData& unit, const CHexData* pHex)
{
    const CGorvData* const pRoot = GetGorvData();
    const CTerrainData* const pTerrain = pHex ? pHex->GetTerrain() : nullptr;
    const bool bWater = IsValidRecord(pTerrain) && pTerrain->IsWater();
    const CFormationData* const pFormation =
        pRoot->GetFormation(bWater ? unit.GetWaterFormation() : unit.GetLandFormation());
    const float fMobility = EvaluateArmyUnitMobility(&unit, pFormation, true);
    const int nEncirclement = unit.EvaluateEncirclement(pHex);
    return static_cast<int>(100.0f * fMobility / static_cast<float>(nEncirclement + 100));
}

} // namespace

int SimulateMarch(const CArmyUnitData& unit, const qlib::ptr_list<CHexData*>& waypoints, int nTargetHex,
                  int& nLastHex, qlib::ptr_list<CHexData*>& reached)
{
    reached.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nLength = static_cast<int>(EvaluateArmyUnitMobility(&unit, unit.GetFormation(), false));
    std::vector<int> legs;
    for (const CHexData* const pWaypoint : waypoints) legs.push_back(pWaypoint ? pWaypoint->GetId() : kNoHex);
    legs.push_back(nTargetHex);

    // The path: the routes' hexes, each once, no longer than the mobility.
    std::vector<int> path;
    HexPathSearchContext context;
    context.m_pParty = unit.GetForce();
    int nFrom = unit.GetHexId();
    for (const int nLeg : legs) {
        HexRoute route;
        const std::int32_t nTo = nLeg;
        if (BuildHexRouteThroughWaypoints(route, context, nFrom, &nTo, 1, hex_search::kTerrainCost, kRouteBuffer)) {
            for (int i = 0; i < route.m_nCount; ++i) {
                const int nHex = route.m_pHexes[i];
                if (std::find(path.begin(), path.end(), nHex) == path.end()) path.push_back(nHex);
                if (static_cast<int>(path.size()) > nLength) break;
            }
        }
        nFrom = nLeg;
    }
    std::erase(path, unit.GetHexId());
    if (path.empty()) return 0;

    int nPoints = unit.GetMovePoints();
    const CHexData* pAt = pRoot->GetHex(unit.GetHexId());
    std::size_t nNext = 0;
    int nGain = MarchGain(unit, pAt);
    for (int nTick = 0; nTick < kMarchTicks; ++nTick) {
        nPoints += nGain;
        CHexData* const pNext = pRoot->GetHex(path[nNext]);
        if (!IsMapHexId(path[nNext]) || !pNext) return 0;
        const int nCost = pNext->GetTerrainMoveCost();
        if (nPoints <= nCost) continue;
        reached.AppendToSharedList(pNext);
        nLastHex = path[nNext];
        nPoints -= nCost;
        if (nNext + 1 == path.size()) return 1;
        ++nNext;
        if (!IsMapHexId(path[nNext])) return 0;
        pAt = pNext;
        nGain = MarchGain(unit, pAt);
    }
    return 0;
}

// --- Cut-logistics ---

std::vector<CHexData*> SpreadOverFive(const std::vector<CHexData*>& hexes)
{
    const std::size_t n = hexes.size();
    if (n <= static_cast<std::size_t>(kRelaySlots)) return hexes;
    std::vector<CHexData*> spread;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(kRelaySlots); ++k)
        spread.push_back(hexes[n * k / kRelaySlots - 1]);
    return spread;
}

std::vector<CHexData*> CollectLineFromHex(int nFrom, int nTo)
{
    qlib::ptr_list<CHexData*> line;
    CollectHexesOnLine(nFrom, nTo, line);
    std::vector<CHexData*> hexes(line.begin(), line.end());
    if (!hexes.empty() && hexes.front() && hexes.front()->GetId() != nFrom) std::reverse(hexes.begin(), hexes.end());
    std::erase_if(hexes, [nFrom](const CHexData* pHex) { return !pHex || pHex->GetId() == nFrom; });
    return hexes;
}

bool IsActiveHostileArmyUnit(const CArmyUnitData& other, int nForceId)
{
    return !IsArmyUnitAtHomeFoothold(&other) && !IsMarkedForAnnihilation(&other) &&
           IsForceHostileTo(other.GetForceId(), nForceId);
}

void SimulateLineMarch(const CArmyUnitData& unit, const std::vector<CHexData*>& line, int nGoalHex, int& nLastHex,
                       qlib::ptr_list<CHexData*>& reached)
{
    qlib::ptr_list<CHexData*> waypoints;
    for (CHexData* const pWaypoint : SpreadOverFive(line)) waypoints.AppendToSharedList(pWaypoint);
    SimulateMarch(unit, waypoints, nGoalHex, nLastHex, reached);
}

bool MarchPassesActiveHostile(const qlib::ptr_list<CHexData*>& reached, int nForceId)
{
    qlib::ptr_list<CArmyUnitData*> around;
    for (const CHexData* const pReached : reached) {
        CollectAllArmyUnitsInRange(pReached, 1, around);
        for (const CArmyUnitData* const pOther : around)
            if (pOther && IsActiveHostileArmyUnit(*pOther, nForceId)) return true;
    }
    return false;
}

int EvaluateCutLogistics(CArmyUnitData& unit, qlib::ptr_list<CHexData*>& hexes)
{
    hexes.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const CTerrainData* const pReachTerrain = pRoot->GetTerrain(kReachTerrain);
    const int nMoveCost = pReachTerrain ? pReachTerrain->GetMoveCost() : 0;
    // A zero move cost gives no reach to measure (and nothing to divide by).
    if (nMoveCost == 0) return 0;
    const CFormationData* const pLand = pRoot->GetFormation(unit.GetLandFormation());
    const std::int64_t nStrength = static_cast<std::int64_t>(EvaluateArmyUnitMobility(&unit, pLand, true));
    const int nReach = static_cast<int>(std::min<std::int64_t>(nStrength * kMarchTicks / nMoveCost * 3, INT_MAX));
    const int nForceId = unit.GetForceId();
    const int nHex = unit.GetHexId();
    if (!IsMapHexId(nHex) || nReach <= 0) return 0;

    qlib::ptr_list<CArmyUnitData*> enemies;
    {
        qlib::ptr_list<CArmyUnitData*> inRange;
        CollectArmyUnitsInRange(unit.GetHex(), nReach, inRange);
        for (CArmyUnitData* const pOther : inRange)
            if (pOther->HasStateFlag(kSupplyStateFlag) && IsActiveHostileArmyUnit(*pOther, nForceId))
                enemies.AppendToSharedList(pOther);
    }

    qlib::ptr_list<CHexData*> ring;
    CollectHexRing(nHex, nReach / 4, ring);
    int nBest = 0;
    int nChosenLast = kNoHex;
    std::vector<CHexData*> best;
    qlib::ptr_list<CHexData*> reached;
    for (const CHexData* const pGoal : ring) {
        const std::vector<CHexData*> line = CollectLineFromHex(nHex, pGoal->GetId());
        bool bOpen = true;
        for (std::size_t i = 1; i < line.size() && bOpen; ++i)
            bOpen = IsHexPassable(line[i], true, nForceId, false);
        if (!bOpen) continue;
        int nLast = kNoHex;
        SimulateLineMarch(unit, line, pGoal->GetId(), nLast, reached);
        if (reached.IsEmpty() || MarchPassesActiveHostile(reached, nForceId)) continue;
        CArmyUnitData* pCutOff = nullptr;
        if (!FindArmyUnitCutOffByHexes(nForceId, reached, enemies, pCutOff) || !IsValidRecord(pCutOff)) continue;
        int nDistance = INT_MAX;
        for (const CHexData* const pReached : reached)
            nDistance = std::min(nDistance, HexDistance(pReached->GetId(), pCutOff->GetHexId()));
        if (nDistance > nBest) {
            nBest = nDistance;
            best.assign(reached.begin(), reached.end());
            nChosenLast = nLast;
        }
    }
    for (CHexData* const pHex : best) hexes.AppendToSharedList(pHex);
    if (nChosenLast == kNoHex || nBest <= kSafeDistance) return 0;
    const std::vector<CHexData*> relays = SpreadOverFive(best);
    for (std::size_t n = 0; n < relays.size(); ++n)
        unit.SetRouteHex(static_cast<int>(n), std::clamp(relays[n]->GetId(), 0, record_ids::kMaxHex));
    return 1;
}
