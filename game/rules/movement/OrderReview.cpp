#include "game/rules/movement/OrderReview.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/AreaHexChoice.h"
#include "game/rules/map/FacilityBuilding.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/movement/ArmyRouteOrders.h"
#include "game/rules/movement/MarchEnd.h"
#include "game/rules/movement/MarchLog.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using record_ids::kMaxHex;
using record_ids::kNoHex;

constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kTargetHex = 9;
constexpr int kTargetObject = 11;
constexpr int kTargetArmyUnit = 27;
// Condition values of the review.
constexpr int kConditionHeldOut = 1;
constexpr int kConditionHomeRoute = 2;
constexpr int kConditionGoesHomeWeak = 4;
constexpr int kConditionKeepsUnitTargets = 8;
constexpr int kEngageModeLockOn = 2;
constexpr int kOrderStandDown = 13;
constexpr int kChainFacilityKind = 3;
constexpr int kPassableFacilityKind = 4;
constexpr int kBehaviourTextBase = 225;
// Route options of a facility chain and of the look along a blocked way.
constexpr int kChainRouteOptions = 34;
constexpr int kBlockedRouteOptions = 113;
constexpr std::uint32_t kMessageAtTarget = 22979;
constexpr std::uint32_t kMessageAreaTaken = 22980;
constexpr std::uint32_t kMessageLockedTargetLost = 22981;
constexpr std::uint32_t kMessageLockedUnitGone = 22982;
constexpr std::uint32_t kMessageTargetTurnsHome = 22983;
constexpr std::uint32_t kMessageTargetTaken = 22984;

enum class EReview { Continue, Stop };

bool IsGoingHome(int nOrder)
{
    return nOrder == CArmyUnitData::kOrderReturnHomeCity || nOrder == CArmyUnitData::kOrderReturnHomeGate;
}

bool HasCondition(const CArmyUnitData& unit, int nValue)
{
    return (unit.GetConditionFlags() & nValue) != 0;
}

// The player log line; the caller sets the parameters beyond army unit 0.
void LogForPlayer(const CArmyUnitData& unit, std::uint32_t nMessage)
{
    if (!march_log::IsPlayerRulerUnit(&unit)) return;
    march_log::WriteLine(&unit, nMessage, unit.GetHexId());
}

void SetOrderTextParam(const CArmyUnitData& unit, int nSlot)
{
    const std::string text = GetMessageText(kBehaviourTextBase + unit.GetOrderTextIndex());
    SetMessageParamString(text.c_str(), nSlot);
}

void DropLockedTarget(CArmyUnitData& unit)
{
    unit.SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
    unit.SetNextHex(kNoHex);
    UpdateNextRouteHex(&unit, route_orders::kStateThreadSlot, false);
}

// The force of a locked target that is still there, or -1.
int LockedTargetForce(const CGorvData& root, int nKind, int nIndex)
{
    switch (nKind) {
    case kTargetCity: {
        const CCityData* const pCity = root.GetCity(nIndex);
        return IsValidRecord(pCity) ? pCity->GetForceId() : -1;
    }
    case kTargetGate: {
        const CGateData* const pGate = root.GetGate(nIndex);
        return IsValidRecord(pGate) ? pGate->GetForceId() : -1;
    }
    case kTargetObject: {
        const CObjectData* const pObject = root.GetObject(nIndex);
        return IsValidRecord(pObject) ? pObject->GetForceId() : -1;
    }
    case kTargetArmyUnit: {
        const CArmyUnitData* const pUnit = root.GetArmyUnit(nIndex);
        return IsValidRecord(pUnit) && !IsMarkedForAnnihilation(pUnit) ? pUnit->GetForceId() : -1;
    }
    default:
        return -1;
    }
}

bool IsBeingRemoved(CGorvData& root, const CObjectData* pObject)
{
    for (const CObjectData* const pHeld : root.GetDestroyedMapObjectList()) {
        if (pHeld == pObject) return true;
    }
    return false;
}

const CObjectData* ValidObjectOn(const CHexData* pHex)
{
    const CObjectData* const pObject = pHex && pHex->GetObjectId() != 0 ? pHex->GetObject() : nullptr;
    return IsValidRecord(pObject) ? pObject : nullptr;
}

// Orders 4 and 5: the target foothold taken by the unit's own force turns
// the attack into an entry (unless the unit serves a campaign).
EReview ReviewFootholdAttack(CArmyUnitData& unit, const CFootholdData* pTarget, int nEntryOrder, int nForce,
                             int nTargetForce)
{
    if (IsValidRecord(pTarget) && IsForceHostileTo(nForce, nTargetForce)) return EReview::Continue;
    if (nTargetForce == nForce && unit.GetCampaignId() == 0) {
        unit.SetOrderKind(nEntryOrder);
        unit.SetNextHex(kNoHex);
        UpdateNextRouteHex(&unit, route_orders::kStateThreadSlot, false);
        if (IsValidRecord(pTarget)) {
            ClearMessageParams();
            SetMessageParamArmyUnit(unit.GetId(), 0);
            const std::string name(pTarget->GetName());
            SetMessageParamString(name.c_str(), 0);
            LogForPlayer(unit, kMessageTargetTaken);
        }
        return EReview::Continue;
    }
    EndOrder(&unit, true);
    return EReview::Stop;
}

EReview ReviewBuildOnHex(CGorvData& root, CArmyUnitData& unit, int nForce)
{
    const int nTarget = unit.GetTargetHexId();
    const CHexData* const pHex = root.GetHex(nTarget > kMaxHex ? 0 : nTarget);
    const CFacilityData* const pFacility = unit.GetFacility();
    const CObjectData* const pObject = ValidObjectOn(pHex);
    if (pObject && IsValidRecord(pFacility) && pObject->GetFacility() == pFacility &&
        pObject->GetBuildProgress() < pFacility->GetBuildCost() &&
        (pObject->GetForceId() == nForce || pFacility->GetKind() == kChainFacilityKind)) {
        // An unfinished site of the facility: the unit joins it.
        unit.SetOrderKind(9);
        unit.SetTarget(kTargetObject, pObject->GetId());
        ReviewOrder(&unit);
        return EReview::Stop;
    }
    qlib::ptr_list<CPersonData*> builders;
    if (CPersonData* const pLeader = unit.GetLeaderPerson()) builders.AppendToSharedList(pLeader);
    const bool bMay = CanPersonListBuildFacility(builders, pHex, pFacility);
    builders.ClearSharedList();
    bool bEnd = !bMay;
    if (bMay && nTarget <= kMaxHex && HexDistance(unit.GetHexId(), nTarget) == 1) {
        bool bRouteEmpty = true;
        for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) bRouteEmpty = bRouteEmpty && unit.GetRouteHex(n) >= kNoHex;
        const CFootholdData* const pHome = unit.GetHomeFoothold();
        bEnd = bRouteEmpty && (!pHome || pHome->GetGold() < pFacility->GetPrice());
    }
    if (!bEnd) return EReview::Continue;
    unit.SetHexWordF(kNoHex);
    EndOrder(&unit, true);
    return EReview::Stop;
}

EReview ReviewBuildObject(CGorvData& root, CArmyUnitData& unit)
{
    const CObjectData* const pObject = root.GetObject(unit.GetTargetIndex());
    if (!IsValidRecord(pObject) || IsBeingRemoved(root, pObject)) {
        EndOrder(&unit, true);
        return EReview::Stop;
    }
    const CFacilityData* const pFacility = pObject->GetFacility();
    if (!pFacility || pObject->GetBuildProgress() != pFacility->GetBuildCost()) return EReview::Continue;
    if (!IsValidRecord(pFacility)) {
        EndOrder(&unit, true);
        return EReview::Stop;
    }
    const CHexData* const pGoal = unit.GetBuildGoalHex();
    const int nGoal = unit.GetBuildGoalHexId();
    if (pFacility->GetKind() == kChainFacilityKind && pGoal && nGoal <= kMaxHex && nGoal != pObject->GetHexId()) {
        // The chain goes on towards its goal hex.
        unit.SetOrderKind(8);
        unit.SetByteH(std::clamp(pFacility->GetId(), 0, record_ids::kMaxFacility));
        HexRoute route;
        HexPathSearchContext context;
        context.m_pUnit = &unit;
        const std::int32_t nWaypoint = nGoal;
        if (BuildHexRouteThroughWaypoints(route, context, pObject->GetHexId(), &nWaypoint, 1, kChainRouteOptions,
                                          route_orders::kStateThreadSlot) &&
            route.m_nCount > 1) {
            unit.SetTarget(kTargetHex, route.m_pHexes[1]);
            const int nHex = unit.GetHexId();
            unit.SetNextHex(nHex == kNoHex ? kNoHex : std::min(nHex, kMaxHex));
            return EReview::Stop;
        }
    }
    unit.SetHexWordF(kNoHex);
    EndOrder(&unit, false);
    return EReview::Stop;
}

EReview ReviewTakeArea(CGorvData& root, CArmyUnitData& unit, int nForce)
{
    if (unit.GetTargetKind() != kTargetHex || unit.GetTargetIndex() > kMaxHex) return EReview::Stop;
    if (unit.GetRouteHex(0) < kNoHex) return EReview::Stop;
    const CHexData* const pHex = root.GetHex(unit.GetTargetIndex());
    CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
    const int nAreaForce = IsValidRecord(pArea) ? pArea->GetForceId() : 0;
    if (nAreaForce != nForce && !IsForceHostileTo(nForce, nAreaForce)) {
        EndOrder(&unit, true);
        return EReview::Stop;
    }
    if (IsValidRecord(pArea)) {
        for (const CHexData* const pAreaHex : CAreaHexIterator::RangeOf(*pArea)) {
            if (pAreaHex && IsForceHostileTo(nForce, pAreaHex->GetForceId())) {
                PickNextAreaHex(&unit);
                return EReview::Stop;
            }
        }
    }
    ClearMessageParams();
    SetMessageParamArmyUnit(unit.GetId(), 0);
    if (IsValidRecord(pArea)) SetMessageParamArea(pArea->GetId(), 0);
    SetOrderTextParam(unit, 0);
    LogForPlayer(unit, kMessageAreaTaken);
    EndOrder(&unit, false);
    return EReview::Stop;
}

EReview ReviewFireAttack(CGorvData& root, CArmyUnitData& unit, int nForce)
{
    const int nTarget = unit.GetTargetHexId();
    if (nTarget > kMaxHex) return EReview::Continue;
    const CHexData* const pHex = root.GetHex(nTarget);
    const CObjectData* const pObject = ValidObjectOn(pHex);
    const int nNeeded = pObject && pObject->IsCityObject() ? 2 : 1;
    if (HexDistance(unit.GetHexId(), nTarget) != nNeeded || unit.GetRouteHex(0) < kNoHex) return EReview::Continue;
    bool bEnd = pHex->GetConditionTime() != 0;
    if (!bEnd && pObject) {
        const CFacilityData* const pFacility = pObject->GetFacility();
        bEnd = IsValidRecord(pFacility) && pFacility->GetKind() != kPassableFacilityKind &&
               !IsForceHostileTo(nForce, pObject->GetForceId());
    }
    const CTerrainData* const pTerrain = pHex->GetTerrain();
    if (!bEnd && pTerrain && pTerrain->GetConditionProne() == 0) {
        const CArmyUnitData* const pOccupant = GetArmyUnitOnHex(pHex);
        bEnd = !IsHexOccupiedByArmyUnit(pHex) ||
               (IsValidRecord(pOccupant) && !IsForceHostileTo(nForce, pOccupant->GetForceId()));
    }
    if (!bEnd) return EReview::Continue;
    EndOrder(&unit, true);
    return EReview::Stop;
}

EReview ReviewByOrder(CGorvData& root, CArmyUnitData& unit, int nForce)
{
    const int nTargetForce = unit.GetTargetForceId();
    const int nIndex = unit.GetTargetIndex();
    switch (unit.GetOrderKind()) {
    case 1:
    case 15:
        if (nIndex == unit.GetHexId() && unit.GetRouteHex(0) >= kNoHex) {
            ClearMessageParams();
            SetMessageParamArmyUnit(unit.GetId(), 0);
            SetOrderTextParam(unit, 0);
            LogForPlayer(unit, kMessageAtTarget);
            EndOrder(&unit, false);
            return EReview::Stop;
        }
        return EReview::Continue;
    case 2:
    case 3:
        if (nTargetForce == nForce) return EReview::Continue;
        EndOrder(&unit, true);
        return EReview::Stop;
    case 4:
        return ReviewFootholdAttack(unit, root.GetCity(nIndex), 2, nForce, nTargetForce);
    case 5:
        return ReviewFootholdAttack(unit, root.GetGate(nIndex), 3, nForce, nTargetForce);
    case 6: {
        const CObjectData* const pObject = root.GetObject(nIndex);
        if (IsValidRecord(pObject) && nIndex != 0 && IsForceHostileTo(nForce, nTargetForce)) return EReview::Continue;
        EndOrder(&unit, true);
        return EReview::Stop;
    }
    case 7: {
        const CArmyUnitData* const pTarget = root.GetArmyUnit(nIndex);
        const bool bGone = !IsValidRecord(pTarget) || IsMarkedForAnnihilation(pTarget) ||
                           IsArmyUnitGarrisoned(pTarget) || nIndex == 0;
        if (!bGone && IsForceHostileTo(nForce, nTargetForce)) return EReview::Continue;
        EndOrder(&unit, true);
        return EReview::Stop;
    }
    case 8:
        return ReviewBuildOnHex(root, unit, nForce);
    case 9:
        return ReviewBuildObject(root, unit);
    case 10: {
        const CObjectData* const pObject = root.GetObject(nIndex);
        if (IsValidRecord(pObject) && !IsBeingRemoved(root, pObject)) return EReview::Continue;
        EndOrder(&unit, true);
        return EReview::Stop;
    }
    case 14:
        return ReviewTakeArea(root, unit, nForce);
    case 16:
        return ReviewFireAttack(root, unit, nForce);
    default:
        return EReview::Continue;
    }
}

// A unit that is no fighting unit: transports rest or end on arrival.
void ReviewTransport(CArmyUnitData& unit)
{
    if (unit.GetUnitKind() != CArmyUnitData::kTransportUnit || unit.GetOrderKind() == kOrderStandDown) return;
    if (unit.GetNextHex() != kNoHex) {
        if (unit.GetOrderKind() == 1 && unit.GetTargetIndex() == unit.GetHexId()) EndOrder(&unit, false);
        return;
    }
    if (IsGoingHome(unit.GetOrderKind())) {
        unit.SetOrderKind(kOrderStandDown);
        unit.SetTarget(CArmyUnitData::kNoTargetKind, 0);
        return;
    }
    EndOrder(&unit, false);
}

// A gate ahead on the unit's own ground whose far side is held by hostile
// (or resting) units on every way out: the march ends.
bool IsGateExitBlocked(const CGorvData& root, const CArmyUnitData& unit, int nForce)
{
    const int nC = unit.GetHexId();
    const int nN = unit.GetNextHex() > kMaxHex ? 0 : unit.GetNextHex();
    const CHexData* const pN = root.GetHex(nN);
    if (!pN || nN == nC || pN->GetForceId() != nForce) return false;
    const CObjectData* const pGate = ValidObjectOn(pN);
    if (!pGate || !pGate->IsGateObject()) return false;
    const int nGate = pGate->GetId() - record_ids::kGateFootholdIdOffset;
    if (unit.GetOrderKind() == 3 && unit.GetTargetIndex() == nGate) return false;
    const int nDirection = nC <= kMaxHex ? GetNeighborDirection(nC, nN) : -1;
    const int nB = nDirection > 0 ? GetNeighborHexId(nN, nDirection) : kNoHex;
    if (nB > kMaxHex) return false;
    const auto IsBlocker = [nForce](const CHexData* pHex) {
        const CArmyUnitData* const pOther = pHex ? GetArmyUnitOnHex(pHex) : nullptr;
        return IsValidRecord(pOther) &&
               (IsForceHostileTo(nForce, pOther->GetForceId()) || pOther->GetOrderKind() == kOrderStandDown);
    };
    if (!IsBlocker(root.GetHex(nB))) return false;
    const CFootholdData* const pFoothold = root.FindFoothold(pGate->GetId());
    if (!pFoothold) return false;
    qlib::ptr_list<CHexData*> exits;
    pFoothold->GetSurroundingHexes(exits);
    bool bBlocked = false;
    for (int nDir = 1; nDir <= 6 && !bBlocked; ++nDir) {
        const int nX = GetNeighborHexId(nB, nDir);
        if (nX > kMaxHex) continue;
        for (const CHexData* const pExit : exits) {
            if (pExit->GetId() == nX && IsBlocker(pExit)) bBlocked = true;
        }
    }
    exits.ClearSharedList();
    return bBlocked;
}

// No next hex: a unit short of its place looks along the way for a hostile
// object that blocks it; without one its order ends.
void ReviewWithoutNextHex(CGorvData& root, CArmyUnitData& unit, int nForce)
{
    if (unit.GetNextHex() != kNoHex) return;
    const int nW = unit.AdvanceRoute();
    if (unit.GetOrderKind() == kOrderStandDown) return;
    if (IsGoingHome(unit.GetOrderKind())) {
        unit.SetOrderKind(kOrderStandDown);
        unit.SetTarget(CArmyUnitData::kNoTargetKind, 0);
        return;
    }
    const CHexData* const pW = root.GetHex(nW > kMaxHex ? 0 : nW);
    const CObjectData* const pObject = ValidObjectOn(pW);
    const int nNeeded = pObject && pObject->IsCityObject() ? 2 : 1;
    if (nW <= kMaxHex && unit.GetHexId() <= kMaxHex && HexDistance(unit.GetHexId(), nW) == nNeeded) return;
    HexRoute route;
    HexPathSearchContext context;
    context.m_pUnit = &unit;
    const std::int32_t nWaypoint = unit.AdvanceRoute();
    if (BuildHexRouteThroughWaypoints(route, context, unit.GetHexId(), &nWaypoint, 1, kBlockedRouteOptions,
                                      route_orders::kStateThreadSlot)) {
        for (int n = 0; n < route.m_nCount; ++n) {
            const int nHex = route.m_pHexes[n];
            if (nHex > kMaxHex) continue;
            const CHexData* const pHex = root.GetHex(nHex);
            const CObjectData* const pBlock = ValidObjectOn(pHex);
            if (!pBlock || pBlock->IsCityObject() || pBlock->IsGateObject()) continue;
            if (!IsForceHostileTo(nForce, pHex->GetForceId())) continue;
            unit.SetLockedTarget(kTargetObject, pHex->GetObjectId());
            return;
        }
    }
    EndOrder(&unit, false);
}

} // namespace

int CollectHostileArmyUnitsNear(const CArmyUnitData* pUnit, int nRings, qlib::ptr_list<CArmyUnitData*>& list)
{
    list.ClearSharedList();
    if (!IsValidRecord(pUnit)) return 0;
    const std::unique_ptr<qlib::ptr_list<CArmyUnitData*>> pAround = pUnit->CollectArmyUnitsAround(nRings, kNoHex);
    if (!pAround) return 0;
    int nCount = 0;
    const bool bKeepsUnitTargets = HasCondition(*pUnit, kConditionKeepsUnitTargets);
    for (CArmyUnitData* const pOther : *pAround) {
        if (!IsValidRecord(pOther) || IsMarkedForAnnihilation(pOther) || IsArmyUnitGarrisoned(pOther)) continue;
        if (!bKeepsUnitTargets && IsGoingHome(pOther->GetOrderKind())) continue;
        if (pUnit->GetTargetKind() == kTargetArmyUnit && pUnit->GetTargetIndex() == pOther->GetId()) continue;
        if (!IsForceHostileTo(pOther->GetForceId(), pUnit->GetForceId())) continue;
        list.AppendToSharedList(pOther);
        ++nCount;
    }
    pAround->ClearSharedList();
    return nCount;
}

void ReviewOrder(CArmyUnitData* pUnit)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return;
    CArmyUnitData& unit = *pUnit;
    const int nForce = unit.GetForceId();
    // 1. A locked target that is gone or no longer hostile is dropped.
    const int nLockedKind = unit.GetLockedTargetKind();
    if (nLockedKind == kTargetCity || nLockedKind == kTargetGate || nLockedKind == kTargetObject ||
        nLockedKind == kTargetArmyUnit) {
        const int nLockedForce = LockedTargetForce(*pRoot, nLockedKind, unit.GetLockedTargetIndex());
        if (nLockedForce < 0 || !IsForceHostileTo(nForce, nLockedForce)) {
            DropLockedTarget(unit);
            GetRulePresentation().QueueArmyUnitEventCommand(unit.GetId(), march_end::kEventOrderEnded, kNoHex, 0);
            ClearMessageParams();
            SetMessageParamArmyUnit(unit.GetId(), 0);
            SetOrderTextParam(unit, 0);
            LogForPlayer(unit, kMessageLockedTargetLost);
        }
    }
    const bool bFree = unit.GetGauge(CArmyUnitData::kNoAttackGauge) == 0 && unit.GetGauge(CArmyUnitData::kHoldPositionGauge) == 0 &&
                       unit.GetGauge(CArmyUnitData::kLockedTargetGauge) == 0;
    // 2. Hostiles that come near are locked onto, unless the unit's own
    // target is near too.
    if (unit.GetEngageMode() == kEngageModeLockOn && !HasCondition(unit, kConditionHeldOut) && bFree) {
        qlib::ptr_list<CArmyUnitData*> near;
        if (CollectHostileArmyUnitsNear(&unit, order_review::kLockOnRings, near) > 0) {
            const int nTarget = unit.GetTargetHexId();
            if (nTarget >= kNoHex || HexDistance(unit.GetHexId(), nTarget) > order_review::kLockOnRings) {
                LockOnNearestHostileUnit(&unit, near);
            }
        }
        near.ClearSharedList();
    }
    // 3. A weak unit goes home by itself.
    if (HasCondition(unit, kConditionGoesHomeWeak) && bFree &&
        (unit.GetMorale() < order_review::kWeakMorale || unit.GetSoldiers() < order_review::kWeakSoldiers ||
         !HasCondition(unit, kConditionHomeRoute))) {
        OrderReturnToHomeFoothold(&unit, false, true);
    }
    // 4. A locked unit that is gone or turns for home.
    const int nLocked = unit.GetLockedTargetKind();
    if (!HasCondition(unit, kConditionKeepsUnitTargets) && nLocked == kTargetArmyUnit &&
        unit.GetLockedTargetIndex() != 0) {
        const CArmyUnitData* const pTarget = pRoot->GetArmyUnit(unit.GetLockedTargetIndex());
        const bool bValid = IsValidRecord(pTarget);
        if (!bValid || IsMarkedForAnnihilation(pTarget) ||
            (IsGoingHome(pTarget->GetOrderKind()) && unit.GetGauge(CArmyUnitData::kLockedTargetGauge) == 0 &&
             unit.GetGauge(CArmyUnitData::kNoAttackGauge) == 0)) {
            DropLockedTarget(unit);
            if (bValid) {
                ClearMessageParams();
                SetMessageParamArmyUnit(unit.GetId(), 0);
                SetMessageParamArmyUnit(pTarget->GetId(), 1);
                LogForPlayer(unit, kMessageLockedUnitGone);
            }
        }
    }
    // 5. The target unit turns for home.
    if (!HasCondition(unit, kConditionKeepsUnitTargets) && nLocked == CArmyUnitData::kNoTargetKind &&
        unit.GetTargetKind() == kTargetArmyUnit && unit.GetGauge(CArmyUnitData::kNoAttackGauge) == 0) {
        const CArmyUnitData* const pTarget = pRoot->GetArmyUnit(unit.GetTargetIndex());
        if (pTarget && IsGoingHome(pTarget->GetOrderKind())) {
            ClearMessageParams();
            SetMessageParamArmyUnit(unit.GetId(), 0);
            SetMessageParamArmyUnit(pTarget->GetId(), 1);
            SetOrderTextParam(unit, 0);
            LogForPlayer(unit, kMessageTargetTurnsHome);
            EndOrder(&unit, false);
            return;
        }
    }
    // 6. By unit kind and order kind.
    if (unit.GetUnitKind() != CArmyUnitData::kFightingUnit) {
        ReviewTransport(unit);
        return;
    }
    if (ReviewByOrder(*pRoot, unit, nForce) == EReview::Stop) return;
    // 7. A blocked gate exit.
    if (IsGateExitBlocked(*pRoot, unit, nForce)) {
        EndOrder(&unit, false);
        return;
    }
    // 8. No next hex.
    ReviewWithoutNextHex(*pRoot, unit, nForce);
}

void ReviewArmyUnitOrdersStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit)) continue;
        if (IsGoingHome(pUnit->GetOrderKind()) && pUnit->GetTargetForceId() != pUnit->GetForceId()) {
            // The unit's home has changed hands.
            pUnit->SetStateFlag(march_end::kOrderRunningFlag, false);
            if (pUnit->GetCampaignId() != 0) {
                RetargetInCampaign(pUnit);
            } else {
                ApplyAfterOrderBehaviour(pUnit);
            }
        }
        if (!IsArmyUnitGarrisoned(pUnit) && !IsMarkedForAnnihilation(pUnit) && !IsGoingHome(pUnit->GetOrderKind())) {
            ReviewOrder(pUnit);
        }
    }
}

void CArmyUnitData::ReviewOrder()
{
    ::ReviewOrder(this);
}
