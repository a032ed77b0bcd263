#include "game/ai/nodes/troops/TroopsMarchNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/troops/TroopsMarchSteps.h"
#include "game/ai/planning/AreaSiteFunctions.h"
#include "game/ai/planning/RelayPlanners.h"
#include "game/ai/planning/TroopsAreaAttackOrders.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/ai/sort/UnitHexListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/FacilityBuilding.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace troops_march;

namespace {

using record_ids::kNoHex;
constexpr int kRelayHexes = 10;
constexpr int kArmyRelayHexes = 5;
constexpr int kRouteBuffer = 2;
constexpr int kOrderArea = 13;
constexpr int kOrderMove = 1;
constexpr int kOrderAttackObject = 6;
constexpr int kOrderAttackUnit = 7;
constexpr int kOrderWorkOnObject = 9;
constexpr int kOrderReturnCity = 11;
constexpr int kOrderReturnGate = 12;
constexpr int kTargetHex = 9;
constexpr int kTargetObject = 11;
constexpr int kTargetArmyUnit = 27;
// Distances of the foothold attack, in hexes.
constexpr int kCatchUpRangePurpose8 = 5;
constexpr int kCatchUpRangePurpose9 = 7;
constexpr int kEngageSearchRings = 5;
constexpr int kEngageScanUnits = 3;
constexpr int kEngageHoldRange = 5;
constexpr int kEngageOthersRings = 8;
constexpr int kSweepRings = 3;
constexpr int kBuildDecisionRange = 10;

CGorvData* Root()
{
    return GetGorvData();
}

CHexData* HexRecord(int nHexId)
{
    const CGorvData* const pRoot = Root();
    return pRoot && nHexId >= 0 && nHexId < kNoHex ? pRoot->GetHex(nHexId) : nullptr;
}

bool IsMapHex(int nHexId)
{
    return nHexId >= 0 && nHexId < kNoHex;
}

int OwnerOf(const CHexData& hex)
{
    const int nForce = hex.GetForceId();
    return nForce > 51 ? 0 : nForce;
}

CAreaData* AreaOfHex(int nHexId)
{
    const CHexData* const pHex = HexRecord(nHexId);
    CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
    return IsValidRecord(pArea) ? pArea : nullptr;
}

CArmyUnitData* FirstUnit(const qlib::ptr_list<CArmyUnitData*>& units)
{
    for (CArmyUnitData* const pUnit : units)
        if (pUnit) return pUnit;
    return nullptr;
}

CFootholdData* PurposeFoothold(const CTroopsData& troops)
{
    const CGorvData* const pRoot = Root();
    CFootholdData* const pFoothold = pRoot ? pRoot->FindFoothold(troops.GetTargetIndex()) : nullptr;
    return IsValidRecord(pFoothold) ? pFoothold : nullptr;
}

CPersonData* PersonById(int nPersonId)
{
    const CGorvData* const pRoot = Root();
    CPersonData* const pPerson = pRoot && nPersonId > 0 ? pRoot->FindPerson(nPersonId) : nullptr;
    return IsValidRecord(pPerson) ? pPerson : nullptr;
}

// The army unit the person leads; null when he leads none that is valid.
CArmyUnitData* UnitLedBy(int nPersonId)
{
    const CPersonData* const pLeader = PersonById(nPersonId);
    CArmyUnitData* const pUnit = pLeader ? pLeader->GetArmyUnit(true) : nullptr;
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

bool IsGoingHome(const CArmyUnitData& unit)
{
    return unit.GetOrderKind() == kOrderReturnCity || unit.GetOrderKind() == kOrderReturnGate;
}

int Strength(const CArmyUnitData* pUnit)
{
    return static_cast<int>(EvaluateArmyUnitVsFoothold(pUnit));
}

// Whether the unit's leader alone may build facility 3 on the hex.
bool LeaderCanBuild(const CArmyUnitData* pUnit, const CHexData* pHex)
{
    CPersonData* const pLeader = pUnit ? pUnit->GetLeaderPerson() : nullptr;
    const CFacilityData* const pFacility = MarchFacility();
    if (!IsValidRecord(pLeader) || !pHex || !IsValidRecord(pFacility)) return false;
    qlib::ptr_list<CPersonData*> builders;
    builders.AppendToSharedList(pLeader);
    return CanPersonListBuildFacility(builders, pHex, pFacility);
}

// The stock of the unit's home foothold covers facility 3's price.
bool HomeCanPay(const CArmyUnitData* pUnit)
{
    const CFootholdData* const pHome = pUnit ? pUnit->GetHomeFoothold() : nullptr;
    const CFacilityData* const pFacility = MarchFacility();
    if (!IsValidRecord(pHome) || !IsValidRecord(pFacility)) return false;
    return pHome->GetStock() >= pFacility->GetPrice();
}

// The valid map object on the hex, else null.
CObjectData* ObjectOn(const CHexData* pHex)
{
    CObjectData* const pObject = pHex ? pHex->GetObject() : nullptr;
    return IsValidRecord(pObject) ? pObject : nullptr;
}

bool IsComplete(const CObjectData& object)
{
    const CFacilityData* const pFacility = object.GetFacility();
    // A durability above the full one (a damaged record) counts as done, so
    // a construction never waits for a value it cannot reach.
    return IsValidRecord(pFacility) && object.GetDurability() >= pFacility->GetBuildCost();
}

// The seat hexes of the areas the hex route from one hex to another
// crosses, for nobody (route flags 1, buffer 2); false without a route.
bool RouteAreaSeats(int nFrom, int nTo, const CForceData* pParty, qlib::ptr_list<CHexData*>& seats,
                    std::vector<std::int32_t>* pRoute = nullptr)
{
    seats.ClearSharedList();
    HexRoute route;
    HexPathSearchContext context;
    context.m_pParty = pParty;
    const std::int32_t nWaypoint = nTo;
    if (!BuildHexRouteThroughWaypoints(route, context, nFrom, &nWaypoint, 1, hex_search::kTerrainCost,
                                       kRouteBuffer))
        return false;
    if (pRoute) pRoute->assign(route.m_pHexes, route.m_pHexes + route.m_nCount);
    CollectRouteAreaHexes(route.m_pHexes, route.m_nCount, seats);
    return true;
}

void OrderUnit(CArmyUnitData& unit, int nOrderKind, int nTargetKind, int nTargetIndex)
{
    unit.SetOrderKind(nOrderKind);
    unit.SetTarget(nTargetKind, nTargetIndex);
}

} // namespace

// --- The foothold attack through the relay areas ---

vexa::BehaviorTreeStatus CAttackFootholdRelayAreaAttackNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                     void* pContext)
{
    CTroopsData* pTroops = nullptr;
    SBTAttackFootholdRelayAreaAttack* pBlock = nullptr;
    if (!troops_march::TakePlan(pInstance, pContext, this, pTroops, pBlock))
        return vexa::kBehaviorTreeFailure;
    CTroopsData& troops = *pTroops;
    SBTAttackFootholdRelayAreaAttack& block = *pBlock;
    const int nForce = GetTroopsDistrictForce(troops);
    const CFootholdData* const pFoothold = PurposeFoothold(troops);
    const CAreaData* const pFootholdArea = pFoothold ? pFoothold->GetArea() : nullptr;
    const int nFootholdHex = pFoothold ? pFoothold->GetHexId() : kNoHex;
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    CArmyUnitData* const pFirst = FirstUnit(units);
    const CArmyUnitData* const pLead = troops_frame::LeadArmyUnit(troops);
    const int nThreshold = GetParam(1);

    // Arrived: a unit already stands in the foothold's area.
    if (IsValidRecord(pFootholdArea)) {
        for (const CArmyUnitData* const pUnit : units)
            if (pUnit && AreaOfHex(pUnit->GetHexId()) == pFootholdArea) return vexa::kBehaviorTreeSuccess;
    }

    // Catch-up: a hostile area the lead unit stands in and is near enough to
    // becomes the first relay area.
    CAreaData* pCaughtUp = nullptr;
    if (CAreaData* const pHere = pLead ? AreaOfHex(pLead->GetHexId()) : nullptr) {
        const int nSeat = pHere->GetCentreHexId();
        const int nDistance = HexDistance(pLead->GetHexId(), nSeat);
        const int nPurpose = troops.GetPurpose();
        const bool bNear = nPurpose == 8    ? nDistance < kCatchUpRangePurpose8
                           : nPurpose == 9  ? nDistance < kCatchUpRangePurpose9
                           : nPurpose == 11 ? false
                                            : true;
        bool bListed = false;
        for (int n = 0; n < kRelayHexes; ++n) bListed = bListed || troops.GetWaypoint(n) == nSeat;
        if (IsForceHostileTo(pHere->GetForceId(), nForce) && !pHere->IsCityHexArea() &&
            !pHere->IsHexTerrain17() && bNear && !bListed) {
            std::vector<int> relay{nSeat};
            for (int n = 0; n < kRelayHexes; ++n) {
                const int nHex = troops.GetWaypoint(n);
                if (nHex >= 1 && nHex < kNoHex) relay.push_back(nHex);
            }
            relay.resize(kRelayHexes, kNoHex);
            for (int n = 0; n < kRelayHexes; ++n) troops.SetWaypoint(n, relay[static_cast<std::size_t>(n)]);
            pCaughtUp = pHere;
        }
    }

    qlib::ptr_list<CAreaData*> relayAreas;
    CollectRelayAreas(troops, ERelayWalk::SkipEmpty, true, relayAreas);
    if (pCaughtUp && block.m_nStarted != 0) {
        // The area the march was on follows the caught-up one, so that it
        // is not skipped when the caught-up area is taken.
        block.m_pCurrentArea = pCaughtUp;
        block.m_pNextArea = NextAfter(relayAreas, pCaughtUp);
    }

    // The target must still be an enemy's.
    if (!pFoothold || !IsForceHostileTo(nForce, pFoothold->GetForceId())) {
        troops_frame::FallBackToStand(troops);
        block.Reset();
        return vexa::kBehaviorTreeFailure;
    }

    for (CArmyUnitData* const pUnit : units)
        if (pUnit) ClearArmyRelayHexes(*pUnit);
    OrderOccupation(units, pFoothold, false);

    if (block.m_nStarted == 0) {
        if (GetParam(2) != 0)
            block.m_nConstructionFlag = node_reads::ReadIntOrZero(pInstance, KeyParam(2)) != 0;
        if (GetParam(3) != 0)
            block.m_nEngagementFlag = node_reads::ReadIntOrZero(pInstance, KeyParam(3)) != 0;
        block.m_offRouteAreas.ClearSharedList();
        for (CAreaData* const pArea : relayAreas) block.m_offRouteAreas.AppendToSharedList(pArea);
        qlib::ptr_list<CHexData*> seats;
        if (pFirst && RouteAreaSeats(pFirst->GetHexId(), nFootholdHex, nullptr, seats)) {
            for (const CHexData* const pSeat : seats)
                if (pSeat) block.m_offRouteAreas.Remove(pSeat->GetArea());
        }
        if (relayAreas.IsEmpty()) return vexa::kBehaviorTreeSuccess;
        block.m_pCurrentArea = *relayAreas.begin();
        block.m_pNextArea = NextAfter(relayAreas, block.m_pCurrentArea);
        while (block.m_pCurrentArea && SeatOwner(*block.m_pCurrentArea) == nForce &&
               !Holds(block.m_offRouteAreas, block.m_pCurrentArea) &&
               AreaShare(*block.m_pCurrentArea, nForce, EShare::Own) > nThreshold) {
            RemoveRelayHexesEqualTo(troops, block.m_pCurrentArea->GetCentreHexId(), false);
            block.m_pCurrentArea = block.m_pNextArea;
            block.m_pNextArea = NextAfter(relayAreas, block.m_pCurrentArea);
        }
        block.m_nStarted = 1;
    }

    if (IsNoMarchPurpose(troops.GetPurpose())) {
        block.Reset();
        ClearTroopsRelayHexes(troops);
        return vexa::kBehaviorTreeFailure;
    }

    // A construction under way.
    if (block.m_nConstructionState == 2) {
        const CHexData* const pSite = HexRecord(block.m_nConstructionHex);
        if (!pSite) {
            block.m_nConstructionState = 4;
        } else if (const CObjectData* const pObject = ObjectOn(pSite)) {
            if (pObject->GetForceId() == nForce && IsComplete(*pObject)) {
                block.m_nConstructionState = 4;
                for (CArmyUnitData* const pUnit : units)
                    if (pUnit) pUnit->SetByteH(0);
            } else if (pObject->GetForceId() == nForce) {
                ContinueRelayConstruction(troops, block);
            }
        } else if (LeaderCanBuild(pFirst, pSite)) {
            ContinueRelayConstruction(troops, block);
        } else {
            block.m_nConstructionState = 4;
            block.m_nConstructionHex = 0;
        }
    }

    // An engagement under way ends when its enemy is gone, friendly, going
    // home or out of the troops' reach.
    if (block.m_nEngagementState == 2) {
        const CArmyUnitData* const pEnemy = UnitLedBy(block.m_nEngagedLeaderId);
        bool bOver =
            !pEnemy || !IsForceHostileTo(nForce, pEnemy->GetForceId()) || IsGoingHome(*pEnemy) || !pFirst;
        if (!bOver) {
            bool bNear = false;
            for (const CArmyUnitData* const pUnit : units)
                bNear = bNear ||
                        (pUnit && HexDistance(pUnit->GetHexId(), pEnemy->GetHexId()) <= kEngageHoldRange);
            bOver = !bNear;
        }
        if (bOver) block.m_nEngagementState = 4;
    }

    const auto Advance = [&]() {
        block.m_pCurrentArea = block.m_pNextArea;
        if (block.m_nConstructionFlag != 0 && block.m_nConstructionState == 4) block.m_nConstructionState = 0;
        block.m_pNextArea = NextAfter(relayAreas, block.m_pCurrentArea);
    };

    while (block.m_pCurrentArea && block.m_nConstructionState != 2 && block.m_nEngagementState != 2) {
        CAreaData& current = *block.m_pCurrentArea;
        const int nSeat = current.GetCentreHexId();

        // An enemy near one of the three units nearest the foothold.
        if (block.m_nEngagementFlag != 0 &&
            (block.m_nEngagementState == 0 || block.m_nEngagementState == 4)) {
            qlib::ptr_list<CArmyUnitData*> nearest;
            for (CArmyUnitData* const pUnit : units) nearest.AppendToSharedList(pUnit);
            SortArmyUnitsByDistance(nearest, nFootholdHex);
            const CArmyUnitData* pEnemy = nullptr;
            int nScanned = 0;
            qlib::ptr_list<CArmyUnitData*> around;
            for (const CArmyUnitData* const pUnit : nearest) {
                if (pEnemy || nScanned++ >= kEngageScanUnits) break;
                if (!pUnit) continue;
                pUnit->CollectArmyUnitsInRange(kEngageSearchRings, around);
                for (const CArmyUnitData* const pOther : around) {
                    if (pOther && IsForceHostileTo(pUnit->GetForceId(), pOther->GetForceId()) &&
                        !IsGoingHome(*pOther)) {
                        pEnemy = pOther;
                        break;
                    }
                }
            }
            if (pEnemy) {
                block.m_nEngagedLeaderId = pEnemy->GetLeader();
                block.m_nEngagementState = 1;
                if (block.m_nConstructionState == 2) block.m_nConstructionState = 3;
                break;
            }
        }

        // The way to an off-route area blocked by an enemy city or terrain-17
        // area: that area is given up.
        if (pFirst && AreaOfHex(pFirst->GetHexId()) != &current) {
            qlib::ptr_list<CHexData*> seats;
            std::vector<std::int32_t> route;
            bool bDropped = false;
            if (RouteAreaSeats(pFirst->GetHexId(), nSeat, nullptr, seats, &route)) {
                for (const std::int32_t nHex : route) {
                    const CHexData* const pHex = HexRecord(nHex);
                    if (!pHex) continue;
                    const CAreaData* const pArea = pHex->GetArea();
                    if (IsValidRecord(pFootholdArea) && pArea == pFootholdArea) continue;
                    if (OwnerOf(*pHex) == nForce || !IsValidRecord(pArea)) continue;
                    if (!pArea->IsHexTerrain17() && !pArea->IsCityHexArea()) continue;
                    if (Holds(block.m_offRouteAreas, &current)) {
                        block.m_offRouteAreas.Remove(&current);
                        RemoveRelayHexesEqualTo(troops, nSeat, false);
                        Advance();
                        bDropped = true;
                    }
                    break;
                }
            }
            if (bDropped) continue;
        }

        const int nSeatOwner = SeatOwner(current);
        if (nSeatOwner != nForce && IsForceHostileTo(nForce, nSeatOwner)) break;
        if (AreaShare(current, nForce, EShare::Held) <= nThreshold) break;

        // The units take what they come near: the current area once within
        // 3 rings of a unit, and any off-route area whose seat is already
        // the force's.
        qlib::ptr_list<CHexData*> ring;
        for (const CArmyUnitData* const pUnit : units) {
            if (!pUnit) continue;
            CollectHexesInRange(pUnit->GetHexId(), kSweepRings, ring);
            std::vector<const CAreaData*> seen;
            for (const CHexData* const pHex : ring) {
                CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
                if (!IsValidRecord(pArea) || std::find(seen.begin(), seen.end(), pArea) != seen.end())
                    continue;
                seen.push_back(pArea);
                if (pArea == &current) {
                    RemoveRelayHexesEqualTo(troops, nSeat, true);
                    block.m_offRouteAreas.Remove(pArea);
                }
                if (Holds(block.m_offRouteAreas, pArea) && SeatOwner(*pArea) == nForce)
                    block.m_offRouteAreas.Remove(pArea);
            }
        }
        if (Holds(block.m_offRouteAreas, &current)) break;

        // Whether to build in this area: only where every map object is the
        // force's own of category 1 or another's of category 0.
        if (block.m_nConstructionFlag != 0 && block.m_nConstructionState == 0 && pLead &&
            HexDistance(pLead->GetHexId(), nSeat) <= kBuildDecisionRange) {
            bool bQualifies = true;
            for (const CHexData* const pHex : CAreaHexIterator::RangeOf(current)) {
                const CObjectData* const pObject = ObjectOn(pHex);
                if (!pObject) continue;
                const CFacilityData* const pFacility = pObject->GetFacility();
                const int nCategory = pFacility ? pFacility->GetKind() : 0;
                const bool bOwn = pObject->GetForceId() == nForce;
                if ((bOwn && nCategory != 1) || (!bOwn && nCategory != 0)) {
                    bQualifies = false;
                    break;
                }
            }
            if (bQualifies && HomeCanPay(pFirst)) {
                block.m_nConstructionState = 1;
                break;
            }
        }
        Advance();
    }

    if (block.m_nEngagementState == 4) {
        block.m_nEngagementState = 0;
        block.m_nEngagedLeaderId = 0;
        if (block.m_nConstructionState == 3) ContinueRelayConstruction(troops, block);
    }
    if (block.m_nConstructionState == 4) block.m_nConstructionHex = kNoHex;

    if (block.m_pCurrentArea) {
        const int nConstruction = block.m_nConstructionState;
        const int nEngagement = block.m_nEngagementState;
        if ((nConstruction == 0 || nConstruction == 4) && nEngagement == 0)
            IssueAreaAttackOrders(troops, block.m_pCurrentArea);
        else if (nConstruction == 1)
            StartRelayConstruction(troops, block);
        else if (nEngagement == 1 || nEngagement == 2)
            EngageNearbyEnemyArmies(troops, block);
        return vexa::kBehaviorTreeRunning;
    }
    ClearUnitRoutes(units);
    block.Reset();
    ClearTroopsRelayHexes(troops);
    return vexa::kBehaviorTreeSuccess;
}

void CAttackFootholdRelayAreaAttackNode::StartRelayConstruction(CTroopsData& troops,
                                                                SBTAttackFootholdRelayAreaAttack& block) const
{
    const CAreaData* const pArea = block.m_pCurrentArea;
    if (!IsValidRecord(pArea)) {
        block.m_nConstructionState = 4;
        return;
    }
    const CFootholdData* const pFoothold = PurposeFoothold(troops);
    qlib::ptr_list<CHexData*> sites;
    CollectFacilityBuildHexes(pArea, PersonById(troops.GetLeaderId()), MarchFacility(), sites,
                              pFoothold ? pFoothold->GetForce() : nullptr, troops.GetDistrict());
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    for (const CArmyUnitData* const pUnit : units)
        if (pUnit) sites.Remove(HexRecord(pUnit->GetHexId()));
    if (sites.IsEmpty() || !*sites.begin()) {
        block.m_nConstructionState = 4;
        return;
    }
    const int nSite = (*sites.begin())->GetId();
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        OrderBuild(*pUnit, nSite);
        if (pUnit->GetHexId() == nSite) pUnit->SetTarget(kTargetHex, pArea->GetCentreHexId());
    }
    block.m_nConstructionState = 2;
    block.m_nConstructionHex = nSite;
}

void CAttackFootholdRelayAreaAttackNode::ContinueRelayConstruction(
    CTroopsData& troops, SBTAttackFootholdRelayAreaAttack& block) const
{
    const int nSite = IsMapHex(block.m_nConstructionHex) ? block.m_nConstructionHex : 0;
    const CHexData* const pSite = HexRecord(nSite);
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    if (!HomeCanPay(FirstUnit(units))) {
        block.m_nConstructionState = 4;
        return;
    }
    const CAreaData* const pArea = block.m_pCurrentArea;
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        if (const CObjectData* const pObject = ObjectOn(pSite)) {
            OrderUnit(*pUnit, kOrderWorkOnObject, kTargetObject, pObject->GetId());
            DropNextStepOnOwnHex(*pUnit);
            if (pUnit->GetHexId() == nSite) {
                // Step off the site so the work can go on.
                const int nAside = FirstEnterableNeighbour(nSite, pUnit->GetForceId());
                if (nAside != kNoHex) {
                    pUnit->SetNextHex(kNoHex);
                    pUnit->SetRouteHex(0, nAside);
                }
            }
            continue;
        }
        if (!LeaderCanBuild(pUnit, pSite)) {
            block.m_nConstructionState = 4;
            return;
        }
        OrderBuild(*pUnit, nSite);
        if (pUnit->GetHexId() == nSite && IsValidRecord(pArea))
            pUnit->SetTarget(kTargetHex, pArea->GetCentreHexId());
    }
    block.m_nConstructionState = 2;
    block.m_nConstructionHex = nSite;
}

void CAttackFootholdRelayAreaAttackNode::EngageNearbyEnemyArmies(
    CTroopsData& troops, SBTAttackFootholdRelayAreaAttack& block) const
{
    CArmyUnitData* const pTarget = UnitLedBy(block.m_nEngagedLeaderId);
    if (!pTarget) {
        block.m_nEngagementState = 4;
        return;
    }
    const int nForce = GetTroopsDistrictForce(troops);
    qlib::ptr_list<CArmyUnitData*> around;
    pTarget->CollectArmyUnitsInRange(kEngageOthersRings, around);
    std::vector<CArmyUnitData*> others;
    for (CArmyUnitData* const pOther : around)
        if (pOther && pOther != pTarget && IsForceHostileTo(nForce, pOther->GetForceId()))
            others.push_back(pOther);
    std::size_t nNextOther = 0;

    int nNeed = Strength(pTarget);
    int nSum = 0;
    const CArmyUnitData* pCurrent = pTarget;
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        nSum += Strength(pUnit);
        OrderUnit(*pUnit, kOrderAttackUnit, kTargetArmyUnit, pCurrent->GetId());
        if (nSum > nNeed) {
            // This enemy is outweighed: the next units go to the next one,
            // or back to the first when there is none left.
            pCurrent = pTarget;
            if (nNextOther < others.size()) {
                pCurrent = others[nNextOther++];
                nNeed = Strength(pCurrent);
                nSum = 0;
            }
        }
    }
    block.m_nEngagementState = 2;
}

// --- The area attack ---

void MarchAlongRelayHexes(CTroopsData& troops, const SBTExecuteAreaAttackNodeRuntimeData& block)
{
    const int nSeat = block.m_pCurrentArea ? block.m_pCurrentArea->GetCentreHexId() : kNoHex;
    int nFrom = kRelayHexes;
    for (int n = 0; n < kRelayHexes && nFrom == kRelayHexes; ++n)
        if (troops.GetWaypoint(n) == nSeat) nFrom = n;
    int nLast = kNoHex;
    for (int n = 0; n < kRelayHexes; ++n) {
        const int nHex = troops.GetWaypoint(n);
        if (nHex == kNoHex) break;
        if (IsMapHex(nHex)) nLast = nHex;
    }
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        DropNextStepOnOwnHex(*pUnit);
        ClearArmyRelayHexes(*pUnit);
        int nSlot = 0;
        for (int n = nFrom; n < kRelayHexes && nSlot < kArmyRelayHexes; ++n) {
            const int nHex = troops.GetWaypoint(n);
            if (!IsMapHex(nHex) || nHex == nLast) break;
            pUnit->SetRouteHex(nSlot++, nHex);
        }
    }
}

vexa::BehaviorTreeStatus CExecuteAreaAttackNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                         void* pContext)
{
    CTroopsData* pTroops = nullptr;
    SBTExecuteAreaAttackNodeRuntimeData* pBlock = nullptr;
    if (!troops_march::TakePlan(pInstance, pContext, this, pTroops, pBlock))
        return vexa::kBehaviorTreeFailure;
    CTroopsData& troops = *pTroops;
    SBTExecuteAreaAttackNodeRuntimeData& block = *pBlock;
    const int nThreshold = node_reads::ReadIntOrZero(pInstance, KeyParam(0));
    const int nForce = GetTroopsDistrictForce(troops);

    qlib::ptr_list<CAreaData*> relayAreas;
    CollectRelayAreas(troops, ERelayWalk::StopAtEmpty, true, relayAreas);
    if (block.m_nStarted == 0) {
        if (relayAreas.IsEmpty()) return vexa::kBehaviorTreeSuccess;
        block.m_pCurrentArea = *relayAreas.begin();
        block.m_pNextArea = NextAfter(relayAreas, block.m_pCurrentArea);
        block.m_nStarted = 1;
    }
    if (IsNoMarchPurpose(troops.GetPurpose())) {
        block.Reset();
        ClearTroopsRelayHexes(troops);
        return vexa::kBehaviorTreeFailure;
    }

    while (IsValidRecord(block.m_pCurrentArea)) {
        const CAreaData& current = *block.m_pCurrentArea;
        const int nSeatOwner = SeatOwner(current);
        if (nSeatOwner != nForce && IsForceHostileTo(nForce, nSeatOwner)) break;
        if (AreaShare(current, nForce, EShare::Attack) < nThreshold) break;
        block.m_pCurrentArea = block.m_pNextArea;
        block.m_pNextArea = NextAfter(relayAreas, block.m_pCurrentArea);
    }

    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    if (IsValidRecord(block.m_pCurrentArea)) {
        for (CArmyUnitData* const pUnit : units)
            if (pUnit && pUnit->GetOrderKind() == kOrderArea) pUnit->SetOrderKind(kOrderMove);
        const int nPurpose = troops.GetPurpose();
        if ((nPurpose == 13 || nPurpose == 3) && nThreshold == 0)
            MarchAlongRelayHexes(troops, block);
        else if (nPurpose == 16)
            IssueAreaAttackOrdersWithNextArea(troops, block.m_pCurrentArea, relayAreas, nThreshold);
        else if (nPurpose == 15)
            IssueSplitAreaAttackOrders(troops, block.m_pCurrentArea, block.m_pNextArea, relayAreas,
                                       nThreshold);
        else
            IssueAreaAttackOrders(troops, block.m_pCurrentArea);
        return vexa::kBehaviorTreeRunning;
    }
    ClearUnitRoutes(units);
    block.Reset();
    ClearTroopsRelayHexes(troops);
    return vexa::kBehaviorTreeSuccess;
}

// --- The area occupation ---

void StartOccupationConstruction(CTroopsData& troops, SBTExecuteAreaOccupyRuntimeData& block,
                                 const CFootholdData* pFoothold)
{
    const CAreaData* const pArea = block.m_pCurrentArea;
    if (!IsValidRecord(pArea)) {
        block.m_nConstructionState = 4;
        return;
    }
    qlib::ptr_list<CHexData*> sites;
    CollectFacilityBuildHexes(pArea, PersonById(troops.GetLeaderId()), MarchFacility(), sites,
                              pFoothold ? pFoothold->GetForce() : nullptr, troops.GetDistrict());
    if (sites.IsEmpty() || !*sites.begin()) {
        block.m_nConstructionState = 4;
        return;
    }
    const int nSite = (*sites.begin())->GetId();
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        OrderBuild(*pUnit, nSite);
        // The units stay by the site once it is built.
        pUnit->SetByteE(2);
        if (pUnit->GetHexId() == nSite) {
            const int nAside = FirstEnterableNeighbour(nSite, pUnit->GetForceId());
            if (nAside != kNoHex) pUnit->SetRouteHex(0, nAside);
            pUnit->SetNextHex(kNoHex);
        }
    }
    block.m_nConstructionState = 2;
    block.m_nConstructionHex = nSite;
}

void OccupyThroughLastAreas(CTroopsData& troops, const qlib::ptr_list<CAreaData*>& relayAreas,
                            const CFootholdData* pFoothold)
{
    const int nForce = GetTroopsDistrictForce(troops);
    std::vector<const CAreaData*> last(relayAreas.begin(), relayAreas.end());
    if (last.size() > kArmyRelayHexes) last.erase(last.begin(), last.end() - kArmyRelayHexes);
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    for (CArmyUnitData* const pUnit : units)
        if (pUnit) ClearArmyRelayHexes(*pUnit);
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        int nSlot = 0;
        for (const CAreaData* const pArea : last) {
            if (!pArea || SeatOwner(*pArea) == nForce) continue;
            pUnit->SetRouteHex(nSlot++, pArea->GetCentreHexId());
        }
    }
    OrderOccupation(units, pFoothold, true);
}

vexa::BehaviorTreeStatus CExecuteAreaOccupyNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                         void* pContext)
{
    CTroopsData* pTroops = nullptr;
    SBTExecuteAreaOccupyRuntimeData* pBlock = nullptr;
    if (!troops_march::TakePlan(pInstance, pContext, this, pTroops, pBlock))
        return vexa::kBehaviorTreeFailure;
    CTroopsData& troops = *pTroops;
    SBTExecuteAreaOccupyRuntimeData& block = *pBlock;
    const int nForce = GetTroopsDistrictForce(troops);
    const int nThreshold = GetParam(1);
    const int nPurpose = troops.GetPurpose();

    qlib::ptr_list<CAreaData*> relayAreas;
    CollectRelayAreas(troops, ERelayWalk::StopAtEmpty, false, relayAreas);
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    const CFootholdData* const pFoothold = PurposeFoothold(troops);

    // Occupying a foothold that is no longer an enemy's is over.
    if (nPurpose == 2 || (nPurpose >= 8 && nPurpose <= 11)) {
        if (!pFoothold || !IsForceHostileTo(nForce, pFoothold->GetForceId())) {
            troops_frame::FallBackToStand(troops);
            return vexa::kBehaviorTreeFailure;
        }
    }
    OrderOccupation(units, pFoothold, false);

    const auto Advance = [&]() {
        block.m_pCurrentArea = block.m_pNextArea;
        block.m_pNextArea = NextAfter(relayAreas, block.m_pCurrentArea);
    };

    if (block.m_nStarted == 0) {
        if (GetParam(2) != 0)
            block.m_nConstructionFlag = node_reads::ReadIntOrZero(pInstance, KeyParam(2)) != 0;
        if (relayAreas.IsEmpty()) return vexa::kBehaviorTreeSuccess;
        block.m_pCurrentArea = *relayAreas.begin();
        block.m_pNextArea = NextAfter(relayAreas, block.m_pCurrentArea);
        while (block.m_pCurrentArea) {
            const int nSeatOwner = SeatOwner(*block.m_pCurrentArea);
            if (nSeatOwner != nForce && IsForceHostileTo(nForce, nSeatOwner)) break;
            if (AreaShare(*block.m_pCurrentArea, nForce, EShare::Held) <= nThreshold) break;
            Advance();
        }
        block.m_nStarted = 1;
    }
    if (IsNoMarchPurpose(nPurpose)) {
        block.Reset();
        return vexa::kBehaviorTreeFailure;
    }

    if (block.m_nConstructionState == 2) {
        const CHexData* const pSite = HexRecord(block.m_nConstructionHex);
        const CObjectData* const pObject = ObjectOn(pSite);
        if (!pSite || (pObject && IsComplete(*pObject))) block.m_nConstructionState = 4;
    }

    const CArmyUnitData* const pLead = troops_frame::LeadArmyUnit(troops);
    while (block.m_pCurrentArea && block.m_nConstructionState != 2) {
        const CAreaData& current = *block.m_pCurrentArea;
        if (SeatOwner(current) != nForce) break;
        if (AreaShare(current, nForce, EShare::Own) <= nThreshold) break;
        if (block.m_nConstructionFlag != 0 && block.m_nConstructionState == 0 && pLead &&
            HexDistance(pLead->GetHexId(), current.GetCentreHexId()) <= kBuildDecisionRange) {
            block.m_nConstructionState = 1;
            break;
        }
        Advance();
    }
    if (block.m_nConstructionState == 4) block.m_nConstructionState = 0;

    if (block.m_pCurrentArea) {
        if (block.m_nConstructionState == 1 || block.m_nConstructionState == 2)
            StartOccupationConstruction(troops, block, pFoothold);
        else if (nPurpose == 11)
            OccupyThroughLastAreas(troops, relayAreas, pFoothold);
        else
            IssueAreaAttackOrders(troops, block.m_pCurrentArea);
        return vexa::kBehaviorTreeRunning;
    }
    ClearUnitRoutes(units);
    block.Reset();
    return vexa::kBehaviorTreeSuccess;
}

// --- The attack on the buildings of the relay areas ---

void OrderAllUnitsAgainstObject(CTroopsData& troops, const CObjectData& object)
{
    troops_frame::OrderAllArmyUnits(troops, kOrderAttackObject, kTargetObject, object.GetId(), true);
}

vexa::BehaviorTreeStatus CExecuteAttackAreaBuildingNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                 void* pContext)
{
    auto* const pTroops = static_cast<CTroopsData*>(pContext);
    if (!pInstance || !IsValidRecord(pTroops)) return vexa::kBehaviorTreeFailure;
    auto* const pBlock =
        static_cast<SBTExecuteAttackAreaBuildingRuntimeData*>(pInstance->TakeRuntimeData(this));
    if (!pBlock) return vexa::kBehaviorTreeFailure;
    CTroopsData& troops = *pTroops;
    SBTExecuteAttackAreaBuildingRuntimeData& block = *pBlock;
    const int nForce = GetTroopsDistrictForce(troops);
    const int nThreshold = GetParam(1);

    qlib::ptr_list<CHexData*> relayHexes;
    CollectRelayHexes(troops, relayHexes);
    if (block.m_nStarted == 0) {
        if (relayHexes.IsEmpty()) return vexa::kBehaviorTreeSuccess;
        block.m_pCurrentHex = *relayHexes.begin();
        block.m_pNextHex = NextAfter(relayHexes, block.m_pCurrentHex);
        block.m_nStarted = 1;
    }
    if (IsNoMarchPurpose(troops.GetPurpose())) {
        block.Reset();
        return vexa::kBehaviorTreeFailure;
    }

    const CObjectData* pObject = nullptr;
    while (block.m_pCurrentHex) {
        const CHexData& current = *block.m_pCurrentHex;
        pObject = ObjectOn(&current);
        if (pObject) break;
        const CAreaData* const pArea = current.GetArea();
        const bool bSeat = IsValidRecord(pArea) && pArea->GetCentreHexId() == current.GetId();
        if (bSeat) {
            if (SeatOwner(*pArea) != nForce) break;
            if (AreaShare(*pArea, nForce, EShare::Own) <= nThreshold) break;
        }
        block.m_pCurrentHex = block.m_pNextHex;
        block.m_pNextHex = NextAfter(relayHexes, block.m_pCurrentHex);
    }

    if (block.m_pCurrentHex) {
        const int nFacility = pObject ? pObject->GetFacilityId() : 0;
        if (pObject && nFacility != 1 && nFacility != 2) {
            OrderAllUnitsAgainstObject(troops, *pObject);
        } else if (const CAreaData* const pArea = block.m_pCurrentHex->GetArea(); IsValidRecord(pArea)) {
            IssueAreaSweepOrders(troops, pArea, nullptr);
        }
        return vexa::kBehaviorTreeRunning;
    }
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    ClearUnitRoutes(units);
    block.Reset();
    return vexa::kBehaviorTreeSuccess;
}

// --- The occupation route ---

vexa::BehaviorTreeStatus CDecideAreaOccupyRouteNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                             void* pContext)
{
    auto* const pTroops = static_cast<CTroopsData*>(pContext);
    if (!pInstance || !IsValidRecord(pTroops)) return vexa::kBehaviorTreeFailure;
    auto* const pOutput =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(KeyParam(0), kHeapListHexes, pInstance));
    if (!pOutput) return vexa::kBehaviorTreeFailure;
    HeapPointerList& output = *pOutput;
    output.ClearSharedList();
    const auto OutputHolds = [&output](const CHexData* pHex) {
        for (const void* const pEntry : output)
            if (pEntry == pHex) return true;
        return false;
    };
    const CTroopsData& troops = *pTroops;
    if (IsNoMarchPurpose(troops.GetPurpose())) return vexa::kBehaviorTreeFailure;

    const int nForce = GetTroopsDistrictForce(troops);
    const CGorvData* const pRoot = Root();
    qlib::ptr_list<CArmyUnitData*> units;
    troops_frame::CollectArmyUnits(troops, units);
    const CArmyUnitData* const pFirst = FirstUnit(units);
    const CFootholdData* const pHome = pFirst ? pFirst->GetHomeFoothold() : nullptr;
    const CFootholdData* const pFoothold = PurposeFoothold(troops);
    if (!IsValidRecord(pHome) || !pFoothold || !pRoot) return vexa::kBehaviorTreeFailure;
    qlib::ptr_list<CHexData*> seats;
    std::vector<std::int32_t> route;
    if (!RouteAreaSeats(pHome->GetHexId(), pFoothold->GetHexId(), pRoot->GetForce(nForce), seats, &route))
        return vexa::kBehaviorTreeFailure;

    for (CHexData* const pSeat : seats) {
        if (!pSeat) continue;
        const CAreaData* const pArea = pSeat->GetArea();
        if (!IsValidRecord(pArea)) continue;
        qlib::ptr_list<CHexData*> buildings;
        for (CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) {
            const CObjectData* const pObject = ObjectOn(pHex);
            if (!pObject || pObject->GetForceId() == nForce) continue;
            if (pObject->GetFacilityId() < 3 || pObject->GetFacilityId() > 8) continue;
            if (!Holds(buildings, pHex)) buildings.AppendToSharedList(pHex);
        }
        int nEntry = kNoHex;
        for (const std::int32_t nHex : route) {
            const CHexData* const pHex = HexRecord(nHex);
            if (pHex && pHex->GetArea() == pArea) {
                nEntry = nHex;
                break;
            }
        }
        SortHexesByDistance(buildings, nEntry);
        for (CHexData* const pHex : buildings)
            if (!OutputHolds(pHex)) output.AppendToSharedList(pHex);
        if (!pArea->IsCityHexArea() && !pArea->IsHexTerrain17() && !OutputHolds(pSeat))
            output.AppendToSharedList(pSeat);
    }
    return vexa::kBehaviorTreeSuccess;
}
