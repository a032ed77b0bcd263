#include "game/rules/movement/ArmyRouteOrders.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/map/AreaHexChoice.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/movement/ArmyMovement.h"
#include "game/rules/movement/MarchLog.h"
#include "game/rules/movement/OrderReview.h"
#include "game/rules/map/HexCapture.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using record_ids::kMaxHex;
using record_ids::kNoHex;

constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kTargetHex = 9;
constexpr int kTargetObject = 11;
constexpr int kOrderSkirmish = 15;
constexpr int kLineStandDown = 28;
// Route options: terrain cost without the area penalty, or terrain cost
// alone; the area-hex refusal added on request; the heavy area penalty for
// order 15.
constexpr int kRouteDefault = hex_search::kTerrainCost | hex_search::kNoAreaPenalty;
constexpr int kRouteWith = hex_search::kTerrainCost | hex_search::kRefuseAreaHexes;
constexpr int kRouteSkirmish = hex_search::kHeavyAreaPenalty;
// The home-coming reasons are the order review's weak-unit thresholds; the
// condition value of a known route home.
using order_review::kWeakMorale;
using order_review::kWeakSoldiers;
constexpr int kConditionHomeRoute = 2;
constexpr std::uint32_t kMessageNoWayHome = 12164;
constexpr std::uint32_t kMessageGoingHome = 12165;
constexpr int kTextNoReason = 618;
constexpr int kTextLowMorale = 549;
constexpr int kTextFewSoldiers = 526;
constexpr int kTextReasonTail = 589;
// The face shown beside the lines of the way home.
constexpr int kHomeLineSpeaker = 5012;

void ClearRoute(CArmyUnitData& unit)
{
    for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, kNoHex);
}

int ClampHex(int nHexId)
{
    return nHexId == kNoHex ? kNoHex : std::clamp(nHexId, 0, kMaxHex);
}

} // namespace

int ComputeNextRouteHex(const CArmyUnitData* pUnit, int nSlot, bool bWith)
{
    if (!IsValidRecord(pUnit) || IsMarkedForAnnihilation(pUnit)) return -1;
    const int nHead = pUnit->PeekRouteHead();
    if (nHead >= kNoHex || pUnit->GetGauge(CArmyUnitData::kHoldPositionGauge) != 0) return -1;
    int nFlags = pUnit->GetOrderKind() == kOrderSkirmish ? kRouteSkirmish : (bWith ? kRouteWith : kRouteDefault);
    if (bWith && pUnit->GetOrderKind() == kOrderSkirmish) nFlags |= hex_search::kRefuseAreaHexes;
    HexRoute route;
    HexPathSearchContext context;
    context.m_pUnit = pUnit;
    const std::int32_t nWaypoint = nHead;
    if (!BuildHexRouteThroughWaypoints(route, context, pUnit->GetHexId(), &nWaypoint, 1, nFlags, nSlot)) return -1;
    if (route.m_nCount < 2) return -1;
    return ClampHex(route.m_pHexes[1]);
}

std::int64_t UpdateNextRouteHex(CArmyUnitData* pUnit, int nSlot, bool bWith)
{
    if (!IsValidRecord(pUnit) || IsMarkedForAnnihilation(pUnit)) return 0;
    const int nHead = pUnit->AdvanceRoute();
    if (nHead >= kNoHex || pUnit->GetGauge(CArmyUnitData::kHoldPositionGauge) != 0) return nHead;
    const int nNext = ComputeNextRouteHex(pUnit, nSlot, bWith);
    if (nNext >= 0) pUnit->SetNextHex(nNext);
    return 0;
}

void StandDown(CArmyUnitData* pUnit)
{
    if (!pUnit) return;
    pUnit->SetOrderKind(route_orders::kOrderStandDown);
    ClearRoute(*pUnit);
    pUnit->SetTarget(kTargetHex, pUnit->GetHexId());
    pUnit->SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
    pUnit->SetNextHex(kNoHex);
    GetRulePresentation().QueueArmyUnitLine(pUnit->GetId(), kLineStandDown, kNoHex, 0, CArmyUnitData::kNoTargetKind, 0);
}

void HoldOwnHex(CArmyUnitData* pUnit)
{
    if (!IsValidRecord(pUnit)) return;
    pUnit->SetOrderKind(route_orders::kOrderStandDown);
    pUnit->SetTarget(kTargetHex, pUnit->GetHexId());
}

void OrderReturnToHomeFoothold(CArmyUnitData* pUnit, bool bReplan, bool bAnnounce)
{
    if (!IsValidRecord(pUnit)) return;
    int nKind = CArmyUnitData::kNoTargetKind;
    int nIndex = -1;
    if (pUnit->GetLeaderPerson() && pUnit->GetHomeFoothold()) pUnit->GetLeaderHomeLocation(nKind, nIndex);
    if (nKind == kTargetCity) pUnit->SetOrderKind(CArmyUnitData::kOrderReturnHomeCity);
    if (nKind == kTargetGate) pUnit->SetOrderKind(CArmyUnitData::kOrderReturnHomeGate);
    ClearRoute(*pUnit);
    pUnit->SetTarget(nKind, nIndex < 0 ? 0 : nIndex);
    pUnit->SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
    pUnit->SetNextHex(kNoHex);
    UpdateNextRouteHex(pUnit, bReplan ? route_orders::kReplanSlot : route_orders::kStateThreadSlot, false);
    if (pUnit->GetNextHex() >= kNoHex) {
        StandDown(pUnit);
        if (!march_log::IsPlayerRulerUnit(pUnit)) return;
        ClearMessageParams();
        SetMessageParamArmyUnit(pUnit->GetId(), 0);
        march_log::WriteLine(pUnit, kMessageNoWayHome, pUnit->GetHexId(), kHomeLineSpeaker);
        return;
    }
    const CDistrictData* const pDistrict = pUnit->GetLeaderDistrict();
    if (!bAnnounce || !IsValidRecord(pDistrict) || !pDistrict->IsPlayerDistrict()) return;
    ClearMessageParams();
    SetMessageParamArmyUnit(pUnit->GetId(), 0);
    std::string reason;
    if ((pUnit->GetConditionFlags() & kConditionHomeRoute) == 0) {
        reason = GetMessageText(kTextNoReason);
    } else if (pUnit->GetMorale() < kWeakMorale) {
        reason = std::string(GetMessageText(kTextLowMorale)) + GetMessageText(kTextReasonTail);
    } else if (pUnit->GetSoldiers() < kWeakSoldiers) {
        reason = std::string(GetMessageText(kTextFewSoldiers)) + GetMessageText(kTextReasonTail);
    }
    SetMessageParamString(reason.c_str(), 0);
    march_log::WriteLine(pUnit, kMessageGoingHome, pUnit->GetHexId(), kHomeLineSpeaker);
}

bool TargetNearestAreaObject(CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit) || !pUnit->BelongsToSpecialForce()) return false;
    const int nFrom = pUnit->GetHexId();
    const CHexData* const pFrom = pRoot->GetHex(nFrom);
    if (!pFrom || nFrom > kMaxHex) return false;
    // The nearest object of a valid force in the unit's own area; else the
    // centre of the nearest area with an owner (first found on equal
    // distances).
    int nBest = kNoHex;
    int nBestDistance = 0;
    const int nArea = pFrom->GetAreaId();
    if (nArea != 0) {
        for (int nObject = 1; nObject <= record_ids::kMaxObject; ++nObject) {
            const CObjectData* const pObject = pRoot->GetObject(nObject);
            if (!IsValidRecord(pObject) || !IsValidRecord(pRoot->GetForce(pObject->GetForceId()))) continue;
            const CHexData* const pHex = pRoot->GetHex(pObject->GetHexId());
            if (!pHex || pHex->GetAreaId() != nArea || pObject->GetHexId() > kMaxHex) continue;
            const int nDistance = HexDistance(nFrom, pObject->GetHexId());
            if (nBest == kNoHex || nDistance < nBestDistance) {
                nBest = pObject->GetHexId();
                nBestDistance = nDistance;
            }
        }
    }
    if (nBest == kNoHex) {
        for (const CAreaData* const pArea : const_cast<CGorvData*>(pRoot)->GetAreaList()) {
            if (!IsValidRecord(pArea) || pArea->GetForceId() == 0) continue;
            const int nCentre = pArea->GetCentreHexId();
            if (nCentre > kMaxHex) continue;
            const int nDistance = HexDistance(nFrom, nCentre);
            if (nBest == kNoHex || nDistance < nBestDistance) {
                nBest = nCentre;
                nBestDistance = nDistance;
            }
        }
    }
    if (nBest == kNoHex) return false;
    const CObjectData* const pObject = pRoot->GetHex(nBest)->GetObjectId() != 0 ? pRoot->GetHex(nBest)->GetObject() : nullptr;
    if (!pObject) {
        pUnit->SetOrderKind(route_orders::kOrderMove);
        pUnit->SetTarget(kTargetHex, nBest);
    } else if (pObject->IsCityObject()) {
        pUnit->SetOrderKind(route_orders::kOrderAttackCity);
        pUnit->SetTarget(kTargetCity, pObject->GetId() > record_ids::kMaxCity ? 0 : pObject->GetId());
    } else if (pObject->IsGateObject()) {
        pUnit->SetOrderKind(route_orders::kOrderAttackGate);
        pUnit->SetTarget(kTargetGate, pObject->GetId() - record_ids::kGateFootholdIdOffset);
    } else {
        pUnit->SetOrderKind(route_orders::kOrderAttackObject);
        pUnit->SetTarget(kTargetObject, pObject->GetId());
    }
    return true;
}

void SwapArmyUnits(CArmyUnitData* pUnit, CArmyUnitData* pOther)
{
    if (!IsValidRecord(pUnit) || !IsValidRecord(pOther)) return;
    const CHexData* const pNext = pUnit->GetNextHexRecord();
    const CHexData* const pOtherNext = pOther->GetNextHexRecord();
    const int nCost = pNext ? pNext->GetTerrainMoveCost() : 0;
    const int nOtherCost = pOtherNext ? pOtherNext->GetTerrainMoveCost() : 0;
    EnterNextHex(pUnit, nCost);
    EnterNextHex(pOther, nOtherCost);
}

void ContinueAreaHexWork(CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit) || pUnit->GetTargetKind() != kTargetHex) return;
    const int nTarget = pUnit->GetTargetIndex();
    const int nHere = pUnit->GetHexId();
    if (nTarget < 0 || nTarget >= kNoHex || nHere < 0 || nHere >= kNoHex) return;
    const CHexData* const pTarget = pRoot->GetHex(nTarget);
    const CAreaData* const pArea = pTarget->GetArea();
    if (!IsValidRecord(pArea)) return;
    if (nHere != nTarget) {
        // Away from the target, the unit goes on only while it works an area
        // of its own force from inside it, between two marches.
        const int nTerrain = pTarget->GetTerrainId();
        if (nTerrain < kFirstFootholdTerrain || nTerrain > kLastFootholdTerrain) return;
        if (pRoot->GetHex(nHere)->GetAreaId() != pArea->GetId()) return;
        for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) {
            if (pUnit->GetRouteHex(n) != kNoHex) return;
        }
        if (pArea->GetForceId() != pUnit->GetForceId()) return;
    }
    std::vector<int> route;
    const int nNext = FindNextAreaTargetHex(pUnit, route);
    pUnit->SetTarget(kTargetHex, nNext);
    for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) {
        const int nHex = n < static_cast<int>(route.size()) ? route[static_cast<std::size_t>(n)] : kNoHex;
        pUnit->SetRouteHex(n, ClampHex(nHex));
    }
    if (nHere == pUnit->GetNextHex()) {
        pUnit->SetNextHex(kNoHex);
        UpdateNextRouteHex(pUnit, route_orders::kStateThreadSlot, false);
    }
}
