#include "game/ai/nodes/troops/TroopsTargetNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/search/HexSearches.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/movement/ArmyRouteOrders.h"

#include <algorithm>

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeRunning;
using vexa::kBehaviorTreeSuccess;
using namespace node_reads;
using namespace troops_frame;

namespace {

constexpr int kRouteBuffer = 2;
constexpr int kMaxObjectId = 3000;
constexpr int kLastCityId = 51;
constexpr int kLastGateId = 61;
// Facility ids 1 and 2 are the city and gate kinds; 3 to 8 the buildings.
constexpr int kCityFacility = 1;
constexpr int kGateFacility = 2;
constexpr int kFirstBuilding = 3;
constexpr int kLastBuilding = 8;
// Facility categories (the facility record's kind) these nodes test.
constexpr int kCategoryOne = 1;
constexpr int kCategoryUnattackable = 3;
constexpr int kCategoryPassable = 4;

bool IsObjectId(int nId)
{
    return nId >= 1 && nId <= kMaxObjectId;
}

// The map object on the hex; null for none (object id 0 or above 3000).
CObjectData* ObjectOn(const CHexData& hex)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && IsObjectId(hex.GetObjectId()) ? pRoot->GetObject(hex.GetObjectId()) : nullptr;
}

int CategoryOf(const CObjectData& object)
{
    const CFacilityData* const pFacility = object.GetFacility();
    return pFacility ? pFacility->GetKind() : 0;
}

bool AnyUnitBuilding(const CTroopsData& troops)
{
    qlib::ptr_list<CArmyUnitData*> units;
    CollectArmyUnits(troops, units);
    return std::any_of(units.begin(), units.end(), [](const CArmyUnitData* pUnit) {
        return pUnit && (pUnit->GetOrderKind() == kOrderBuild || pUnit->GetOrderKind() == kOrderWorkOnSite);
    });
}

// Whether an army unit of a force hostile to the troops' force stands
// within the rings around the hex (the hex itself not looked at).
bool IsGuarded(const CHexData* pHex, int nTroopsForce, int nRings)
{
    qlib::ptr_list<CArmyUnitData*> units;
    CollectAllArmyUnitsInRange(pHex, nRings, units);
    return std::any_of(units.begin(), units.end(), [nTroopsForce](const CArmyUnitData* pUnit) {
        return pUnit && IsForceHostileTo(pUnit->GetForceId(), nTroopsForce);
    });
}

// A facility the troops may destroy on the way home: not a city or gate,
// neither it nor its hex the troops' force's, an enemy's, of none of the
// categories 1, 3 and 4, and unguarded.
bool IsDestructionTarget(const CObjectData& object, int nTroopsForce, int nGuardRings)
{
    const int nFacility = object.GetFacilityId();
    if (nFacility == kCityFacility || nFacility == kGateFacility) return false;
    const CHexData* const pHex = object.GetHex();
    if (object.GetForceId() == nTroopsForce || !pHex || pHex->GetForceId() == nTroopsForce) return false;
    if (!IsForceHostileTo(nTroopsForce, object.GetForceId())) return false;
    const int nCategory = CategoryOf(object);
    if (nCategory == kCategoryOne || nCategory == kCategoryUnattackable || nCategory == kCategoryPassable)
        return false;
    return !IsGuarded(pHex, nTroopsForce, nGuardRings);
}

} // namespace

BehaviorTreeStatus CExecuteAttackBuildingNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CTroopsData* const pTroops = GetAgentTroops(pInstance, pContext);
    const CGorvData* const pRoot = GetGorvData();
    if (!IsValidRecord(pTroops) || !pRoot || IsNoMarchPurpose(pTroops->GetPurpose()))
        return kBehaviorTreeFailure;
    const int nTroopsForce = GetTroopsDistrictForce(*pTroops);
    for (int n = 0; n < CTroopsData::kWaypointCount; ++n) {
        const int nHexId = pTroops->GetWaypoint(n);
        if (nHexId == kNoHex) break;
        if (!IsMapHex(nHexId)) continue;
        const CObjectData* const pObject = ObjectOn(*pRoot->GetHex(nHexId));
        if (!IsValidRecord(pObject) || pObject->GetForceId() == nTroopsForce) continue;
        if (pObject->GetFacilityId() < kFirstBuilding || pObject->GetFacilityId() > kLastBuilding) continue;
        OrderAllArmyUnits(*pTroops, kOrderAttackObject, kTargetObject, pObject->GetId(), true);
        return kBehaviorTreeRunning;
    }
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CExecuteFacilityAttackNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    SBTExecuteFacilityAttackRuntimeData* const pBlock = TakeBlock(pInstance);
    CTroopsData* const pTroops = GetAgentTroops(pInstance, pContext);
    const CGorvData* const pRoot = GetGorvData();
    if (!pBlock || !IsValidRecord(pTroops) || !pRoot) return kBehaviorTreeFailure;
    if (pTroops->GetPurpose() != kAttackObjectPurpose) return kBehaviorTreeFailure;
    const int nTroopsForce = GetTroopsDistrictForce(*pTroops);
    const int nObjectId = pTroops->GetTargetIndex();
    const CObjectData* const pObject = pRoot->GetObject(nObjectId <= kMaxObjectId ? nObjectId : 0);
    const bool bHostile = IsValidRecord(pObject) && IsForceHostileTo(nTroopsForce, pObject->GetForceId());

    if (pBlock->m_nTargetTaken == 0) {
        if (bHostile) pBlock->m_nTargetHex = static_cast<std::uint16_t>(ClampHexId(pObject->GetHexId()));
        pBlock->m_nTargetTaken = 1;
    }
    const bool bAttackable = IsMapHex(pBlock->m_nTargetHex) && bHostile &&
                             pObject->GetHexId() == pBlock->m_nTargetHex &&
                             CategoryOf(*pObject) != kCategoryUnattackable;
    if (bAttackable) {
        OrderAllArmyUnits(*pTroops, kOrderAttackObject, kTargetObject, pObject->GetId(), false);
        return kBehaviorTreeRunning;
    }
    FallBackToStand(*pTroops);
    pBlock->Reset();
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CExecuteConstructNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CTroopsData* const pTroops = GetAgentTroops(pInstance, pContext);
    const CGorvData* const pRoot = GetGorvData();
    if (!IsValidRecord(pTroops) || !pRoot || pTroops->GetPurpose() != kConstructPurpose)
        return kBehaviorTreeFailure;
    const int nHexId = pTroops->GetTargetIndex();
    const CHexData* const pHex = pRoot->GetHex(IsMapHex(nHexId) ? nHexId : 0);
    const CObjectData* const pObject = pHex ? ObjectOn(*pHex) : nullptr;
    if (!pObject) {
        qlib::ptr_list<CArmyUnitData*> units;
        CollectArmyUnits(*pTroops, units);
        for (CArmyUnitData* const pUnit : units) {
            if (!pUnit || pUnit->GetOrderKind() == kOrderBuild || pUnit->GetOrderKind() == kOrderWorkOnSite)
                continue;
            OrderReturnToHomeFoothold(pUnit, true, false);
        }
        return kBehaviorTreeSuccess;
    }
    const int nTroopsForce = GetTroopsDistrictForce(*pTroops);
    if (IsForceHostileTo(nTroopsForce, pObject->GetForceId()) && CategoryOf(*pObject) == kCategoryPassable)
        return kBehaviorTreeSuccess;
    const CFacilityData* const pFacility = pObject->GetFacility();
    const int nFullDurability = pFacility ? pFacility->GetBuildCost() : 0;
    if (pHex->GetForceId() == nTroopsForce && AnyUnitBuilding(*pTroops) &&
        pObject->GetDurability() < nFullDurability)
        return kBehaviorTreeSuccess;
    FallBackToStand(*pTroops);
    return kBehaviorTreeFailure;
}

BehaviorTreeStatus CExecuteFootholdOccupyNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CTroopsData* const pTroops = GetAgentTroops(pInstance, pContext);
    const CGorvData* const pRoot = GetGorvData();
    if (!IsValidRecord(pTroops) || !pRoot) return kBehaviorTreeFailure;
    const int nPurpose = pTroops->GetPurpose();
    if (nPurpose == 0 || nPurpose == kStandPurpose) return kBehaviorTreeFailure;
    const CFootholdData* const pFoothold = pRoot->FindFoothold(pTroops->GetTargetIndex());
    if (!pFoothold) return kBehaviorTreeFailure;
    // A purpose target that names no foothold finds city 0, which nobody
    // owns and so reads as an enemy's: rather than sending the units to
    // city 0 and answering Success, the plan is given up like one that
    // became impossible.
    const int nFootholdId = pFoothold->GetFootholdId();
    if (nFootholdId < 1 || nFootholdId > kLastGateId) {
        FallBackToStand(*pTroops);
        return kBehaviorTreeFailure;
    }
    if (nFootholdId <= kLastCityId)
        OrderAllArmyUnits(*pTroops, kOrderOccupyCity, kTargetCity, nFootholdId, false);
    else
        OrderAllArmyUnits(*pTroops, kOrderOccupyGate, kTargetGate, nFootholdId - kLastCityId, false);
    const int nTroopsForce = GetTroopsDistrictForce(*pTroops);
    const int nFootholdForce = pFoothold->GetForceId();
    if (nFootholdForce == nTroopsForce || IsForceHostileTo(nTroopsForce, nFootholdForce))
        return kBehaviorTreeSuccess;
    FallBackToStand(*pTroops);
    return kBehaviorTreeFailure;
}

BehaviorTreeStatus CTroopsOrderDesutructionFacilityNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                 void* pContext)
{
    CTroopsData* const pTroops = GetAgentTroops(pInstance, pContext);
    const CGorvData* const pRoot = GetGorvData();
    if (!IsValidRecord(pTroops) || !pRoot) return kBehaviorTreeFailure;
    const CArmyUnitData* const pLead = LeadArmyUnit(*pTroops);
    if (!pLead) return kBehaviorTreeFailure;
    if (pLead->GetLandFormation() == kExcludedFormation || pLead->GetSoldiers() < kLeastSoldiers)
        return kBehaviorTreeFailure;
    const CFootholdData* const pHome = pLead->GetHomeFoothold();
    if (!pHome) return kBehaviorTreeFailure;

    const int nTroopsForce = GetTroopsDistrictForce(*pTroops);
    HexPathSearchContext context;
    context.m_pParty = pRoot->GetForce(nTroopsForce);
    HexRoute route;
    const std::int32_t nGoal = pHome->GetHexId();
    if (!BuildHexRouteThroughWaypoints(route, context, pLead->GetHexId(), &nGoal, 1, hex_search::kTerrainCost,
                                       kRouteBuffer))
        return kBehaviorTreeFailure;
    qlib::ptr_list<CHexData*> seats;
    CollectRouteAreaHexes(route.m_pHexes, route.m_nCount, seats);

    const CObjectData* pChosen = nullptr;
    for (const CHexData* const pSeat : seats) {
        const CAreaData* const pArea = pSeat ? pSeat->GetArea() : nullptr;
        if (!pArea) continue;
        for (const CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) {
            const CObjectData* const pObject = pHex ? ObjectOn(*pHex) : nullptr;
            if (pObject && IsDestructionTarget(*pObject, nTroopsForce, kGuardRings)) {
                pChosen = pObject;
                break;
            }
        }
        if (pChosen) break;
    }
    if (!pChosen) return kBehaviorTreeFailure;
    pTroops->SetPurpose(kAttackObjectPurpose);
    pTroops->SetTargetIndex(ClampStoredId(pChosen->GetId()));
    OrderAllArmyUnits(*pTroops, kOrderAttackObject, kTargetObject, pChosen->GetId(), false);
    return kBehaviorTreeSuccess;
}
