#include "game/ai/nodes/troops/TroopsRelayNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/InfoReaderSupport.h"
#include "game/ai/planning/RelayPlanners.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/movement/ArmyRouteOrders.h"

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using namespace node_reads;
using namespace troops_frame;

namespace {

constexpr int kRouteBuffer = 2;
// The troops readers' fact that lists the relay hexes.
constexpr int kRelayHexListFact = 14;
constexpr int kFirstGateId = 52;
constexpr int kLastGateId = 61;

// Whether a seat hex's area may hold a relay hex of the troops: never a
// city-hex area, and a terrain-17 area only of the troops' own force. The
// lead unit's own area is a relay area only when it is an enemy's and of
// neither kind.
bool IsRelayArea(const CAreaData& area, int nTroopsForce, bool bLeadUnitsArea)
{
    if (area.IsCityHexArea()) return false;
    if (bLeadUnitsArea) return area.GetForceId() != nTroopsForce && !area.IsHexTerrain17();
    return !area.IsHexTerrain17() || area.GetForceId() == nTroopsForce;
}

} // namespace

BehaviorTreeStatus CSetFootholdAttackRelayHexNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CTroopsData* const pTroops = RequiredRecord<CTroopsData>(pInstance, 0);
    if (!pTroops || HasCampaignArmyUnit(*pTroops)) return kBehaviorTreeFailure;
    void* pEntry = nullptr;
    if (!ReadPointer(pInstance, KeyParam(1), pEntry) || !pEntry) return kBehaviorTreeFailure;
    const auto* const pFoothold = static_cast<const CFootholdData*>(pEntry);
    const CArmyUnitData* const pLead = GetGovernorArmyUnit(*pTroops);
    if (!IsValidRecord(pLead)) return kBehaviorTreeFailure;

    HexRoute route;
    const HexPathSearchContext context;
    const std::int32_t nGoal = pFoothold->GetHexId();
    if (!BuildHexRouteThroughWaypoints(route, context, pLead->GetHexId(), &nGoal, 1, hex_search::kTerrainCost,
                                       kRouteBuffer))
        return kBehaviorTreeFailure;
    qlib::ptr_list<CHexData*> seats;
    CollectRouteAreaHexes(route.m_pHexes, route.m_nCount, seats);

    ClearTroopsRelayHexes(*pTroops);
    const int nTroopsForce = GetTroopsDistrictForce(*pTroops);
    const CHexData* const pLeadHex = pLead->GetRecordHex();
    const CAreaData* const pLeadArea = pLeadHex ? pLeadHex->GetArea() : nullptr;
    int n = 0;
    for (const CHexData* const pSeat : seats) {
        if (n == kRelayHexes) break;
        // Hexes of no area (area record 0) would send the troops to the
        // map's corner hex, the seat of area 0: they give no relay hex.
        const CAreaData* const pArea = pSeat ? pSeat->GetArea() : nullptr;
        if (!IsValidRecord(pArea)) continue;
        const bool bLeadUnitsArea = n == 0 && pArea == pLeadArea;
        if (!IsRelayArea(*pArea, nTroopsForce, bLeadUnitsArea)) continue;
        SetTroopsRelayHex(*pTroops, n++, pSeat->GetId());
    }
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CSetRelayHexListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const auto* const pList =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListHexes, pInstance));
    CTroopsData* const pTroops = RequiredRecord<CTroopsData>(pInstance, 1);
    if (!pList || !pTroops) return kBehaviorTreeFailure;
    ClearTroopsRelayHexes(*pTroops);
    int n = 0;
    for (const void* const pElement : *pList) {
        if (n == CTroopsData::kWaypointCount) break;
        const auto* const pHex = static_cast<const CHexData*>(pElement);
        SetTroopsRelayHex(*pTroops, n++, pHex ? pHex->GetId() : kNoHex);
    }
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CGetRelayHexListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    const CTroopsData* const pTroops = GetAgentTroops(pInstance, pContext);
    if (!IsValidRecord(pTroops)) return kBehaviorTreeFailure;
    return info_reads::WriteTroopsInfo(pInstance, pContext, *pTroops, kRelayHexListFact, KeyParam(0));
}

BehaviorTreeStatus CArmySetRelayNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const auto* const pList =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListHexes, pInstance));
    CArmyUnitData* const pUnit = RequiredRecord<CArmyUnitData>(pInstance, 1);
    if (!pList || !pUnit) return kBehaviorTreeFailure;
    int n = 0;
    for (const void* const pElement : *pList) {
        if (n == kUnitRelayHexes) break;
        const auto* const pHex = static_cast<const CHexData*>(pElement);
        if (!IsValidRecord(pHex)) continue;
        pUnit->SetRouteHex(n++, ClampHexId(pHex->GetId()));
    }
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CArmySetArmyActionNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CArmyUnitData* const pUnit = RequiredRecord<CArmyUnitData>(pInstance, 0);
    if (!pUnit) return kBehaviorTreeFailure;
    pUnit->SetOrderKind(ClampOrderKind(GetParam(1)));
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CArmySetTargetArmyNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CArmyUnitData* const pUnit = RequiredRecord<CArmyUnitData>(pInstance, 0);
    if (!pUnit) return kBehaviorTreeFailure;
    const int nOrder = pUnit->GetOrderKind();
    const bool bNamesTarget = (nOrder >= 1 && nOrder <= 7) || nOrder == 11 || nOrder == 12 || nOrder == 14;
    if (!bNamesTarget) return kBehaviorTreeSuccess;
    void* pRecord = nullptr;
    if (!ReadPointer(pInstance, KeyParam(1), pRecord) || !pRecord) return kBehaviorTreeFailure;

    int nKind = 0;
    int nIndex = 0;
    switch (nOrder) {
    case 1:
    case 14:
        nKind = kTargetHex;
        nIndex = static_cast<const CHexData*>(pRecord)->GetId();
        break;
    case 2:
    case 4:
    case 11: {
        const int nId = static_cast<const CFootholdData*>(pRecord)->GetFootholdId();
        nKind = kTargetCity;
        nIndex = nId < kFirstGateId ? nId : 0;
        break;
    }
    case 3:
    case 5:
    case 12: {
        const int nId = static_cast<const CFootholdData*>(pRecord)->GetFootholdId();
        nKind = kTargetGate;
        nIndex = nId >= kFirstGateId && nId <= kLastGateId ? nId - (kFirstGateId - 1) : 0;
        break;
    }
    case 6:
        nKind = kTargetObject;
        nIndex = static_cast<const CObjectData*>(pRecord)->GetId();
        break;
    default: // 7
        nKind = kTargetArmyUnit;
        nIndex = static_cast<const CArmyUnitData*>(pRecord)->GetId();
        break;
    }
    pUnit->SetTarget(nKind, nIndex);
    if (pUnit->GetNextHex() == pUnit->GetHexId()) pUnit->SetNextHex(kNoHex);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CArmySetRetreatNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CArmyUnitData* const pUnit = RequiredRecord<CArmyUnitData>(pInstance, 0);
    if (!pUnit) return kBehaviorTreeFailure;
    OrderReturnToHomeFoothold(pUnit, true, false);
    return kBehaviorTreeSuccess;
}
