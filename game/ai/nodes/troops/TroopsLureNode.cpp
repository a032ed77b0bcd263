#include "game/ai/nodes/troops/TroopsLureNode.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/planning/ArmyHexPlanning.h"
#include "game/ai/planning/RelayPlanners.h"
#include "game/ai/sort/UnitHexListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <algorithm>

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeRunning;
using vexa::kBehaviorTreeSuccess;
using namespace node_reads;
using namespace troops_frame;

namespace {

constexpr int kRouteBuffer = 2;
constexpr int kMaxCautionEntry = 500;

// The army unit the lured leader leads, when it is valid and still one of
// the entry's units; else null.
CArmyUnitData* LuredUnit(const CGorvData& root, int nLeaderId, const qlib::ptr_list<CArmyUnitData*>& enemies)
{
    const CPersonData* const pLeader = root.FindPerson(nLeaderId);
    CArmyUnitData* const pUnit = pLeader ? pLeader->GetArmyUnit(true) : nullptr;
    if (!IsValidRecord(pUnit)) return nullptr;
    return std::find(enemies.begin(), enemies.end(), pUnit) != enemies.end() ? pUnit : nullptr;
}

bool IsOpenToLure(const CHexData* pHex, int nLureForce)
{
    return IsHexPassable(pHex, true, nLureForce, false);
}

void SendLure(CArmyUnitData& lure, int nHexId)
{
    ClearArmyRelayHexes(lure);
    lure.SetOrderKind(kOrderMoveToHex);
    lure.SetTarget(kTargetHex, ClampHexId(nHexId));
}

// The hex the lure waits on in the enemy's path: around the hex the enemy
// reaches in as many route steps as the lure's mobility (at least one; the
// enemy's target hex without a route), the open hex farthest from the enemy;
// the enemy's own hex when none is open.
int ApproachHex(const CArmyUnitData& lure, const CArmyUnitData& enemy)
{
    const int nSteps =
        std::max(1, static_cast<int>(EvaluateArmyUnitMobility(&lure, lure.GetFormation(), false)));
    const HexPathSearchContext context;
    HexRoute route;
    const std::int32_t nGoal = enemy.GetTargetHexId();
    int nAim = nGoal;
    if (BuildHexRouteThroughWaypoints(route, context, enemy.GetHexId(), &nGoal, 1, hex_search::kTerrainCost,
                                      kRouteBuffer) &&
        route.m_nCount > 0)
        nAim = route.m_pHexes[std::min(nSteps, route.m_nCount) - 1];

    qlib::ptr_list<CHexData*> around;
    CollectHexesInRange(nAim, CExecuteAttractNode::kApproachRings, around);
    SortHexesByDistanceTo(around, enemy.GetHexId());
    for (const CHexData* const pHex : around)
        if (IsOpenToLure(pHex, lure.GetForceId())) return pHex->GetId();
    return enemy.GetHexId();
}

// The hex the lure falls back to: of the hexes within ten rings of the
// lure, farthest from the enemy first, the first on the threatened
// foothold's side of the enemy, near the enemy's target, open to the lure
// and away from the enemy's own hexes; else the farthest of them.
int FallBackHex(const CArmyUnitData& lure, const CArmyUnitData& enemy, int nFootholdHex)
{
    const int nEnemyHex = enemy.GetHexId();
    const int nSector = GetHexDirectionSector(nEnemyHex, nFootholdHex);
    const int nEnemyTarget = enemy.GetTargetHexId();
    const CForceData* const pEnemyForce = enemy.GetForce();
    qlib::ptr_list<CHexData*> around;
    CollectHexesInRange(lure.GetHexId(), CExecuteAttractNode::kFallBackRings, around);
    SortHexesByDistanceTo(around, nEnemyHex);
    for (const CHexData* const pHex : around) {
        const int nHexId = pHex->GetId();
        if (GetHexDirectionSector(nEnemyHex, nHexId) != nSector) continue;
        if (HexDistance(nHexId, nEnemyTarget) > CExecuteAttractNode::kFallBackReach) continue;
        if (!IsOpenToLure(pHex, lure.GetForceId())) continue;
        // More than two rings from the enemy's nearest hex, asked of those
        // rings alone rather than walking out to the nearest hex.
        if (IsForceHexWithinRings(nHexId, pEnemyForce, CExecuteAttractNode::kFallBackEnemyRings)) continue;
        return nHexId;
    }
    return around.IsEmpty() ? lure.GetHexId() : (*around.begin())->GetId();
}

} // namespace

BehaviorTreeStatus CExecuteAttractNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    SBTExecuteAttractRuntimeData* const pBlock = TakeBlock(pInstance);
    const CTroopsData* const pTroops = GetAgentTroops(pInstance, pContext);
    const CGorvData* const pRoot = GetGorvData();
    if (!pBlock || !IsValidRecord(pTroops) || !pRoot) return kBehaviorTreeFailure;
    CArmyUnitData* const pLure = FirstArmyUnit(*pTroops);
    if (!pLure) return kBehaviorTreeFailure;
    const int nEntry = pTroops->GetTargetIndex();
    const CCautionTroopsData* const pEntry = pRoot->GetCautionTroops(nEntry <= kMaxCautionEntry ? nEntry : 0);
    if (!IsValidRecord(pEntry) || pEntry->GetArmyUnits().IsEmpty() ||
        !IsForceHostileTo(pEntry->GetForceId(), GetTroopsDistrictForce(*pTroops)))
        return kBehaviorTreeFailure;

    qlib::ptr_list<CArmyUnitData*> enemies;
    for (CArmyUnitData* const pUnit : pEntry->GetArmyUnits()) enemies.AppendToSharedList(pUnit);

    if (pBlock->m_nStarted == 0) {
        SortArmyUnitsByDistance(enemies, pLure->GetHexId());
        const auto it =
            std::find_if(enemies.begin(), enemies.end(), [](const CArmyUnitData* p) { return p; });
        pBlock->m_nStarted = 1;
        pBlock->m_nPhase = kPhaseApproach;
        pBlock->m_nLuredLeaderId = it != enemies.end() ? (*it)->GetLeader() : 0;
    }

    if (pBlock->m_nPhase == kPhaseApproach || pBlock->m_nPhase == kPhaseFallBack) {
        const CArmyUnitData* const pEnemy = LuredUnit(*pRoot, pBlock->m_nLuredLeaderId, enemies);
        if (!pEnemy) {
            pBlock->Reset();
            return kBehaviorTreeRunning;
        }
        if (pBlock->m_nPhase == kPhaseApproach) {
            const bool bTurnedOnLure =
                pEnemy->GetTargetKind() == kTargetArmyUnit && pEnemy->GetTargetIndex() == pLure->GetId();
            if (HexDistance(pEnemy->GetHexId(), pLure->GetHexId()) < kCloseDistance || bTurnedOnLure) {
                pBlock->m_nPhase = kPhaseFallBack;
            } else {
                SendLure(*pLure, ApproachHex(*pLure, *pEnemy));
                return kBehaviorTreeRunning;
            }
        }
        const CFootholdData* const pThreatened = pRoot->FindFoothold(pEntry->GetFootholdId());
        const int nFootholdHex = pThreatened ? pThreatened->GetHexId() : kNoHex;
        SendLure(*pLure, FallBackHex(*pLure, *pEnemy, nFootholdHex));
        pBlock->m_nPhase = kPhaseFallingBack;
    }

    if (pBlock->m_nPhase == kPhaseFallingBack &&
        HexDistance(pLure->GetTargetHexId(), pLure->GetHexId()) < kArrivedDistance)
        pBlock->m_nPhase = kPhaseDone;
    return pBlock->m_nPhase == kPhaseDone ? kBehaviorTreeSuccess : kBehaviorTreeRunning;
}
