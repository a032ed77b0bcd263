#include "game/ai/conditions/RouteConditions.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/AiManager.h"
#include "game/ai/conditions/ConditionReads.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

using condition_reads::KeyOf;
using condition_reads::ReadIntVar;
using condition_reads::ReadValidVar;

namespace {

constexpr int kNoHex = record_ids::kNoHex;
// Area pairs the cache keeps: both ids below this.
constexpr int kCachedAreaLimit = 500;
// The work buffer the condition searches use.
constexpr int kRouteBuffer = 2;

int TypedHex(vexa::BehaviorTreeInstance* pInstance, std::int32_t nCode, std::int32_t nKey)
{
    return GetBlackboardHexId(nCode, KeyOf(nKey), pInstance);
}

// Hex A of T(P0,P1) and hex B of T(P2,P3); false when either is none.
bool ReadHexPair(vexa::BehaviorTreeInstance* pInstance, const std::int32_t* pWords, int& nHexA, int& nHexB)
{
    nHexA = TypedHex(pInstance, pWords[0], pWords[1]);
    nHexB = TypedHex(pInstance, pWords[2], pWords[3]);
    return nHexA != kNoHex && nHexB != kNoHex;
}

// The area of the hex when the hex is that area's main hex, else null.
const CAreaData* AreaOfMainHex(const CGorvData& root, int nHexId)
{
    const CHexData* const pHex = root.GetHex(nHexId);
    if (!pHex) return nullptr;
    const CAreaData* const pArea = root.GetArea(pHex->GetAreaId());
    return pArea && pArea->GetCentreHexId() == nHexId ? pArea : nullptr;
}

// The cheapest route within the limit for the search context; false when
// there is none.
bool SearchRouteCost(const HexPathSearchContext& context, int nHexA, int nHexB, std::int32_t nLimit,
                     std::int32_t& nCost)
{
    HexRoute route;
    const std::int32_t nGoal = nHexB;
    if (!BuildHexRouteWithCostLimit(route, context, nHexA, &nGoal, 1, hex_search::kTerrainCost, kRouteBuffer,
                                    nLimit))
        return false;
    nCost = route.m_nTotalCost;
    return true;
}

bool RouteCostWithin(vexa::BehaviorTreeInstance* pInstance, void* pAgent, int nHexA, int nHexB,
                     std::int32_t nLimit)
{
    std::int32_t nCost = 0;
    return FindRouteCostWithin(nHexA, nHexB, nLimit, GetAgentForce(pInstance, pAgent), nCost) &&
           nCost <= nLimit;
}

} // namespace

bool FindRouteCostWithin(int nHexA, int nHexB, std::int32_t nLimit, const CForceData* pAgentForce,
                         std::int32_t& nCost)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const CAreaData* const pAreaA = AreaOfMainHex(*pRoot, nHexA);
    const CAreaData* const pAreaB = AreaOfMainHex(*pRoot, nHexB);
    if (!pAreaA || !pAreaB) {
        // Arbitrary hexes: searched every time, for nobody in particular.
        return SearchRouteCost(HexPathSearchContext{}, nHexA, nHexB, nLimit, nCost);
    }
    const int nAreaA = pAreaA->GetId();
    const int nAreaB = pAreaB->GetId();
    CAIManager* const pManager = GetAIManager();
    const bool bCached = pManager && nAreaA < kCachedAreaLimit && nAreaB < kCachedAreaLimit;
    if (bCached) {
        // 0 means not computed (a route of cost 0 is searched again).
        if (const std::int32_t nKnown = pManager->GetCachedMoveCost(nAreaA, nAreaB); nKnown != 0) {
            nCost = nKnown;
            return true;
        }
    }
    if (!pAgentForce) return false;
    HexPathSearchContext context;
    context.m_pParty = pRoot->GetForce(pAgentForce->GetId());
    if (!SearchRouteCost(context, nHexA, nHexB, nLimit, nCost)) return false;
    if (bCached) pManager->SetCachedMoveCost(nAreaA, nAreaB, nCost);
    return true;
}

bool CondHexDistanceAtMost(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                           std::int32_t)
{
    int nHexA = kNoHex;
    int nHexB = kNoHex;
    return ReadHexPair(pInstance, pWords, nHexA, nHexB) && HexDistance(nHexA, nHexB) <= pWords[4];
}

bool CondRouteCostWithin(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                         std::int32_t)
{
    int nHexA = kNoHex;
    int nHexB = kNoHex;
    return ReadHexPair(pInstance, pWords, nHexA, nHexB) &&
           RouteCostWithin(pInstance, pAgent, nHexA, nHexB, pWords[4]);
}

bool CondRouteCostWithinVariable(vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                                 const std::int32_t* pWords, std::int32_t)
{
    int nHexA = kNoHex;
    int nHexB = kNoHex;
    std::int32_t nLimit = 0;
    return ReadHexPair(pInstance, pWords, nHexA, nHexB) && ReadIntVar(pInstance, pWords[4], nLimit) &&
           RouteCostWithin(pInstance, pAgent, nHexA, nHexB, nLimit);
}

bool CondRouteExists(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                     std::int32_t)
{
    int nHexA = kNoHex;
    int nHexB = kNoHex;
    if (!ReadHexPair(pInstance, pWords, nHexA, nHexB)) return false;
    HexPathSearchContext context;
    // The agent force as it is, without the validity test.
    context.m_pParty = GetAgentForce(pInstance, pAgent);
    context.m_nCheckHostility = 1;
    HexRoute route;
    const std::int32_t nGoal = nHexB;
    return BuildHexRouteThroughWaypoints(route, context, nHexA, &nGoal, 1, hex_search::kTerrainCost,
                                         kRouteBuffer) &&
           route.m_nCount > 0;
}

bool CondNoTargetableArmyNear(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                              std::int32_t)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    // No hex is not refused: it reads hex record 0.
    const CHexData* const pCentre = pRoot->GetHex(TypedHex(pInstance, pWords[0], pWords[1]));
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[2]);
    if (!pForce) return false;
    qlib::ptr_list<CArmyUnitData*> units;
    CollectArmyUnitsInRange(pCentre, pWords[3], units);
    for (const CArmyUnitData* const pUnit : units) {
        const CForceData* const pUnitForce = pUnit ? pUnit->GetForce() : nullptr;
        if (pUnitForce && pForce->IsAllowedTarget(*pUnitForce)) return false;
    }
    return true;
}
