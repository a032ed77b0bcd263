#include "game/ai/nodes/army/ArmyNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/ai/planning/ArmyRetargeting.h"
#include "game/ai/planning/CutOffTests.h"
#include "game/ai/planning/ArmyPositionEvaluations.h"
#include "game/ai/planning/RelayPlanners.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using namespace node_reads;

namespace {

constexpr int kFireOrder = 16;
constexpr int kHexTargetKind = 9;
constexpr int kAttackStateFlag = 0;
constexpr std::uint32_t kCutLogisticsBit = 0x08;
constexpr std::uint32_t kLowActionBits = 0xffffu;
constexpr auto kArmyUnitListKind = HeapListKind{3};
// A formation's byte F is its range flag byte: bit 0 widens the search for
// attack targets from 1 hex to 2.
constexpr int kRangeFlag = 0x01;

CArmyUnitData* ValidAgentUnit(const vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CArmyUnitData* const pUnit = GetAgentArmyUnit(pInstance, pContext);
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

void SetActionBit(CArmyUnitData& unit, std::uint32_t nBit)
{
    unit.SetAIActionFlags(unit.GetAIActionFlags() | nBit);
}

} // namespace

BehaviorTreeStatus CArmyEvaluationLeafNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CArmyUnitData* const pUnit = ValidAgentUnit(pInstance, pContext);
    if (!pUnit || !Evaluate(*pUnit)) return kBehaviorTreeFailure;
    SetActionBit(*pUnit, GetActionBit());
    return kBehaviorTreeSuccess;
}

bool CAvoidPoisonNode::Evaluate(CArmyUnitData& unit) const
{
    return EvaluateAvoidPoison(unit);
}

bool CExclusionUserArmyAttachedFootholdNode::Evaluate(CArmyUnitData& unit) const
{
    return EvaluateAttachedFoothold(unit) != 0;
}

bool CMoveAdvantagePositionNode::Evaluate(CArmyUnitData& unit) const
{
    return EvaluateAdvantagePosition(unit) != 0;
}

bool CMoveObjectAttackingArmyPositionNode::Evaluate(CArmyUnitData& unit) const
{
    return EvaluateObjectAttackingArmyPosition(unit) != 0;
}

bool COccupyNeighborCapitalNode::Evaluate(CArmyUnitData& unit) const
{
    return EvaluateOccupyNeighborCapital(unit) != 0;
}

bool CRecoverLogisticsNode::Evaluate(CArmyUnitData& unit) const
{
    return EvaluateRecoverLogistics(unit) != 0;
}

BehaviorTreeStatus CClearArmyAIActionNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CArmyUnitData* const pUnit = ValidAgentUnit(pInstance, pContext);
    if (!pUnit) return kBehaviorTreeFailure;
    pUnit->SetAIActionFlags(pUnit->GetAIActionFlags() & ~kLowActionBits);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CClearRelayHexNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    if (CArmyUnitData* const pUnit = GetAgentArmyUnit(pInstance, pContext))
        for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) pUnit->SetRouteHex(n, kNoHex);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCommandExecutionFireStrategyNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CArmyUnitData* const pUnit = ReadValidRecord<CArmyUnitData>(pInstance, KeyParam(0));
    const CHexData* const pHex = ReadValidRecord<CHexData>(pInstance, KeyParam(1));
    if (!pUnit || !pHex) return kBehaviorTreeFailure;
    pUnit->SetOrderKind(kFireOrder);
    pUnit->SetTarget(kHexTargetKind, pHex->GetId());
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCutLogisticsNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CArmyUnitData* const pUnit = ValidAgentUnit(pInstance, pContext);
    if (!pUnit) return kBehaviorTreeFailure;
    const CTroopsData* const pTroops = pUnit->GetTroops();
    const int nPurpose = pTroops ? pTroops->GetPurpose() : 0;
    const bool bAble = pUnit->GetLeaderEffectiveAbility(0) >= kLeastAbility ||
                       pUnit->GetLeaderEffectiveAbility(2) >= kLeastAbility;
    if (!bAble || nPurpose == kPurposeNotCutting) return kBehaviorTreeFailure;
    qlib::ptr_list<CHexData*> scratch;
    if (EvaluateCutLogistics(*pUnit, scratch) == 0) return kBehaviorTreeFailure;
    SetActionBit(*pUnit, kCutLogisticsBit);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCutSupplyNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CArmyUnitData* const pUnit = ReadValidRecord<CArmyUnitData>(pInstance, KeyParam(0));
    const std::int32_t nRange = ReadIntOrZero(pInstance, KeyParam(1));
    const std::int32_t nDepth = ReadIntOrZero(pInstance, KeyParam(2));
    if (pUnit) {
        qlib::ptr_list<CHexData*> scratch;
        PlanCutSupplyRoute(*pUnit, nRange, nDepth, scratch);
    }
    return kBehaviorTreeFailure;
}

BehaviorTreeStatus CGetAttackTargetArmyListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CArmyUnitData* const pUnit = ReadValidRecord<CArmyUnitData>(pInstance, KeyParam(0));
    if (!pUnit) return kBehaviorTreeFailure;
    auto* const pList =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(KeyParam(1), kArmyUnitListKind, pInstance));
    if (!pList) return kBehaviorTreeFailure;
    pList->ClearSharedList();
    if (!pUnit->HasStateFlag(kAttackStateFlag)) return kBehaviorTreeSuccess;

    const CFormationData* const pFormation = pUnit->GetFormation();
    const int nRange = pFormation && (pFormation->GetByteF() & kRangeFlag) != 0 ? 2 : 1;
    qlib::ptr_list<CArmyUnitData*> near;
    pUnit->CollectArmyUnitsInRange(nRange, near);
    for (CArmyUnitData* const pOther : near)
        if (pOther && IsForceHostileTo(pUnit->GetForceId(), pOther->GetForceId()))
            pList->AppendToSharedList(pOther);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CGetAttackTargetFootholdNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CArmyUnitData* const pUnit = ReadValidRecord<CArmyUnitData>(pInstance, KeyParam(0));
    if (!pUnit) return kBehaviorTreeFailure;
    if (!pUnit->HasStateFlag(kAttackStateFlag))
        return StatusOf(WritePointer(pInstance, KeyParam(1), nullptr));

    const CGorvData* const pRoot = GetGorvData();
    CFootholdData* pKept = nullptr;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(pUnit->GetHexId(), kSearchRings, hexes);
    for (const CHexData* const pHex : hexes) {
        const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
        CFootholdData* const pFoothold =
            pArea && pRoot ? pRoot->FindFoothold(pArea->GetFootholdId()) : nullptr;
        if (pFoothold && pFoothold->GetHexId() == pHex->GetId()) pKept = pFoothold;
    }
    if (IsValidRecord(pKept)) {
        const bool bGate = pKept->GetFootholdId() >= record_ids::kFirstGateFootholdId;
        const int nDistance = HexDistance(pUnit->GetHexId(), pKept->GetHexId());
        if (nDistance <= (bGate ? kGateReach : kCityReach))
            return StatusOf(WritePointer(pInstance, KeyParam(1), pKept));
    }
    return StatusOf(WritePointer(pInstance, KeyParam(1), nullptr));
}

BehaviorTreeStatus CGetMyselfArmyNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    return StatusOf(WritePointer(pInstance, KeyParam(0), GetAgentArmyUnit(pInstance, pContext)));
}

BehaviorTreeStatus CGetNearCapitalNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    if (CArmyUnitData* const pUnit = GetAgentArmyUnit(pInstance, pContext))
        PlanRelayHexesViaNearSeats(*pUnit, kSeatRings);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CSetRelayHexEvadeFlameHexNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CArmyUnitData* const pUnit = ReadValidRecord<CArmyUnitData>(pInstance, KeyParam(0));
    return pUnit && PlanRelayHexesAvoidingFire(*pUnit) ? kBehaviorTreeSuccess : kBehaviorTreeFailure;
}
