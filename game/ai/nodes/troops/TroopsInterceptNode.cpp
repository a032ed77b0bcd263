#include "game/ai/nodes/troops/TroopsInterceptNode.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/nodes/troops/TroopsMarchSteps.h"
#include "game/ai/planning/RelayPlanners.h"
#include "game/ai/planning/TroopsAreaAttackOrders.h"
#include "game/ai/sort/UnitHexListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>

namespace {

using record_ids::kNoHex;
constexpr int kNoDistance = 9999;
// The caution-troops pool: entries 1..500 (entry 0 is never used).
constexpr int kLastCautionEntry = 500;
// The enemy must outweigh what the district already sends against it by
// more than this before the troops switch to it.
constexpr int kUncoveredMargin = 300;
// Hexes of drift before an enemy counts as turned away.
constexpr int kDrift = 5;
constexpr int kPlannedRelayRings = 2;
constexpr int kRouteBuffer = 2;
// No search flag: flat step costs and the plain rules, the avoid list among
// them.
constexpr int kDetourSearchFlags = 0;
constexpr int kRelaySamples = 5;
constexpr int kInterceptPurpose = 1;
constexpr int kOrderAttackUnit = 7;
constexpr int kTargetArmyUnit = 27;

// One enemy unit with the strength it takes and the strength set against it.
struct SInterceptEntry {
    CArmyUnitData* m_pArmyUnit = nullptr;
    int m_nNeed = 0;
    int m_nAssigned = 0;
};

CGorvData* Root()
{
    return GetGorvData();
}

bool IsMapHex(int nHexId)
{
    return nHexId >= 0 && nHexId < kNoHex;
}

CHexData* HexRecord(int nHexId)
{
    const CGorvData* const pRoot = Root();
    return pRoot && IsMapHex(nHexId) ? pRoot->GetHex(nHexId) : nullptr;
}

int Strength(const CArmyUnitData* pUnit)
{
    return static_cast<int>(EvaluateArmyUnitVsFoothold(pUnit));
}

bool IsGoingHome(const CArmyUnitData& unit)
{
    return unit.GetOrderKind() == 11 || unit.GetOrderKind() == 12;
}

// A distance that is meaningful only between two map hexes.
int Distance(int nHexA, int nHexB)
{
    return IsMapHex(nHexA) && IsMapHex(nHexB) ? HexDistance(nHexA, nHexB) : kNoDistance;
}

int ThreatenedHex(const CCautionTroopsData& entry)
{
    const CGorvData* const pRoot = Root();
    const CFootholdData* const pFoothold = pRoot ? pRoot->FindFoothold(entry.GetFootholdId()) : nullptr;
    return IsValidRecord(pFoothold) ? pFoothold->GetHexId() : kNoHex;
}

// The valid units of the entry that are not going home.
std::vector<CArmyUnitData*> ComingUnits(const CCautionTroopsData& entry)
{
    std::vector<CArmyUnitData*> units;
    for (CArmyUnitData* const pUnit : entry.GetArmyUnits())
        if (IsValidRecord(pUnit) && !IsGoingHome(*pUnit)) units.push_back(pUnit);
    return units;
}

// The strength the troops' district already sends against the entry: the
// units of its other troops intercepting it.
int CoveredStrength(const CTroopsData& troops, const CCautionTroopsData& entry)
{
    int nCovered = 0;
    for (const CTroopsData* const pOther : CDistrictTroopsIterator::RangeOfKey(troops.GetDistrictId())) {
        if (!pOther || pOther == &troops) continue;
        if (pOther->GetPurpose() != kInterceptPurpose || pOther->GetTargetIndex() != entry.GetId()) continue;
        qlib::ptr_list<CArmyUnitData*> units;
        pOther->GetArmyUnits(units);
        for (const CArmyUnitData* const pUnit : units) nCovered += Strength(pUnit);
    }
    return nCovered;
}

// A closer enemy troops of the same force heading for the same foothold
// and not yet covered takes the enemy's place.
CCautionTroopsData* ChooseEnemy(const CTroopsData& troops, CCautionTroopsData* pEnemy,
                                SBTExecuteInterceptRuntimeData& block)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || !IsValidRecord(pEnemy)) return pEnemy;
    const int nFoothold = pEnemy->GetFootholdId();
    const int nFootholdHex = ThreatenedHex(*pEnemy);
    int nBest = kNoDistance;
    for (const CArmyUnitData* const pUnit : pEnemy->GetArmyUnits())
        if (pUnit) nBest = std::min(nBest, Distance(pUnit->GetHexId(), nFootholdHex));
    const int nForce = pEnemy->GetForceId();
    for (int nId = 1; nId <= kLastCautionEntry; ++nId) {
        CCautionTroopsData* const pOther = pRoot->GetCautionTroops(nId);
        if (!IsValidRecord(pOther) || pOther == pEnemy || pOther->GetFootholdId() != nFoothold ||
            pOther->GetForceId() != nForce)
            continue;
        int nCloser = kNoDistance;
        for (const CArmyUnitData* const pUnit : ComingUnits(*pOther)) {
            const int nDistance = Distance(pUnit->GetHexId(), nFootholdHex);
            if (nDistance < nBest) nCloser = std::min(nCloser, nDistance);
        }
        if (nCloser == kNoDistance) continue;
        int nTotal = 0;
        for (const CArmyUnitData* const pUnit : pOther->GetArmyUnits()) nTotal += Strength(pUnit);
        if (nTotal - CoveredStrength(troops, *pOther) <= kUncoveredMargin) continue;
        pEnemy = pOther;
        nBest = nCloser;
        block.m_nTargetEntry = pOther->GetTroopsId();
    }
    return pEnemy;
}

// Purpose 7 at the lead unit's hex; the target kept without a lead unit.
void StandAtLead(CTroopsData& troops, const CArmyUnitData* pLead)
{
    troops.SetPurpose(7);
    if (pLead) troops.SetTargetIndex(pLead->GetHexId());
}

// The enemy unit the army unit of another troops of the force is set
// against: its target when that is an army unit, else its second target.
CArmyUnitData* CommittedTarget(const CArmyUnitData& unit)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot) return nullptr;
    int nId = 0;
    if (unit.GetTargetKind() == kTargetArmyUnit)
        nId = unit.GetTargetIndex();
    else if (unit.GetLockedTargetKind() == kTargetArmyUnit)
        nId = unit.GetLockedTargetIndex();
    else
        return nullptr;
    CArmyUnitData* const pTarget = pRoot->GetArmyUnit(nId > record_ids::kMaxArmyUnit ? 0 : nId);
    return IsValidRecord(pTarget) ? pTarget : nullptr;
}

// The unit's relay hexes along a route to the target around the hostile
// city areas the direct route would cross; untouched when there are none
// or no detour exists.
void RouteAroundHostileCities(CArmyUnitData& unit, const CArmyUnitData& target, int nForce)
{
    const std::int32_t nGoal = target.GetHexId();
    HexRoute route;
    HexPathSearchContext context;
    if (!BuildHexRouteThroughWaypoints(route, context, unit.GetHexId(), &nGoal, 1, hex_search::kPassableOnly,
                                       kRouteBuffer))
        return;
    qlib::ptr_list<CHexData*> seats;
    CollectRouteAreaHexes(route.m_pHexes, route.m_nCount, seats);
    const CHexData* const pTargetHex = HexRecord(nGoal);
    const CAreaData* const pTargetArea = pTargetHex ? pTargetHex->GetArea() : nullptr;
    qlib::ptr_list<CHexData*> avoid;
    bool bAvoid = false;
    for (const CHexData* const pSeat : seats) {
        const CAreaData* const pArea = pSeat ? pSeat->GetArea() : nullptr;
        if (!IsValidRecord(pArea) || pArea == pTargetArea || !pArea->IsCityHexArea()) continue;
        if (!IsForceHostileTo(pArea->GetForceId(), nForce)) continue;
        bAvoid = true;
        for (CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) avoid.AppendToSharedList(pHex);
    }
    if (!bAvoid) return;
    // The detour is searched under the plain rules at the same flat step
    // cost: the passability-only search does not look at an avoid list, so
    // under its flags the detour would be the direct route again.
    context.m_pForbidden = &avoid;
    if (!BuildHexRouteThroughWaypoints(route, context, unit.GetHexId(), &nGoal, 1, kDetourSearchFlags,
                                       kRouteBuffer))
        return;
    // Five samples spread over the detour; a short one (five hexes or
    // fewer) gives its first hex five times.
    const int nStep = (route.m_nCount - 1) / kRelaySamples;
    for (int k = 1; k <= kRelaySamples; ++k) {
        const int nHex = route.m_pHexes[k * nStep];
        unit.SetRouteHex(k - 1, nHex == kNoHex ? kNoHex : std::clamp(nHex, 0, record_ids::kMaxHex));
    }
}

} // namespace

vexa::BehaviorTreeStatus CExecuteInterceptNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    const CGorvData* const pRoot = Root();
    CTroopsData* pTroops = nullptr;
    SBTExecuteInterceptRuntimeData* pBlock = nullptr;
    if (!pRoot || !troops_march::TakePlan(pInstance, pContext, this, pTroops, pBlock))
        return vexa::kBehaviorTreeFailure;
    CTroopsData& troops = *pTroops;
    SBTExecuteInterceptRuntimeData& block = *pBlock;
    const int nRouteSwitch = node_reads::ReadIntOrZero(pInstance, KeyParam(0));
    const int nSelectSwitch = node_reads::ReadIntOrZero(pInstance, KeyParam(1));
    qlib::ptr_list<CArmyUnitData*> units;
    const int nUnits = troops_frame::CollectArmyUnits(troops, units);
    CArmyUnitData* pFirst = nullptr;
    for (CArmyUnitData* const pUnit : units)
        if (!pFirst && pUnit) pFirst = pUnit;
    const CArmyUnitData* const pLead = troops_frame::LeadArmyUnit(troops);
    const int nForce = GetTroopsDistrictForce(troops);

    const int nEnemyId = troops.GetTargetIndex();
    CCautionTroopsData* pEnemy = pRoot->GetCautionTroops(nEnemyId > kLastCautionEntry ? 0 : nEnemyId);
    pEnemy = ChooseEnemy(troops, pEnemy, block);
    const std::vector<CArmyUnitData*> enemies =
        IsValidRecord(pEnemy) ? ComingUnits(*pEnemy) : std::vector<CArmyUnitData*>{};
    const int nFootholdHex = IsValidRecord(pEnemy) ? ThreatenedHex(*pEnemy) : kNoHex;
    const int nEntryNumber = pEnemy ? pEnemy->GetTroopsId() : 0;

    if (block.m_nStarted != 0) {
        ++block.m_nTicks;
    } else {
        block.m_nTargetEntry = nEntryNumber;
        if (nSelectSwitch != 0 && nUnits > 1) block.m_nSelectedUnitId = pFirst->GetId();
        block.m_nTicks = 0;
        if (!enemies.empty()) {
            const CFootholdData* const pHome = pLead ? pLead->GetHomeFoothold() : nullptr;
            const int nHomeHex = IsValidRecord(pHome) ? pHome->GetHexId() : kNoHex;
            const int nEnemyHex = enemies.front()->GetHexId();
            if (IsMapHex(nHomeHex))
                block.m_nHomeDistance = static_cast<std::uint16_t>(Distance(nHomeHex, nEnemyHex));
            if (IsMapHex(nFootholdHex))
                block.m_nFootholdDistance = static_cast<std::uint16_t>(Distance(nEnemyHex, nFootholdHex));
        }
        block.m_nStarted = 1;
    }

    // The enemy has no unit left coming, or the entry now names another
    // enemy troops: the interception is over.
    if (enemies.empty() || block.m_nTargetEntry != nEntryNumber) {
        StandAtLead(troops, pLead);
        block.Reset();
        return vexa::kBehaviorTreeSuccess;
    }

    // Turned away: farther from the foothold than at set-up by more than
    // the drift, or farther at all while also drawing away from the troops.
    // An enemy inside a city or terrain-17 area is never counted as turned
    // away, nor one whose foothold is not on the map.
    const CArmyUnitData& leading = *enemies.front();
    const CHexData* const pEnemyHex = HexRecord(leading.GetHexId());
    const CAreaData* const pEnemyArea = pEnemyHex ? pEnemyHex->GetArea() : nullptr;
    const bool bSheltered =
        IsValidRecord(pEnemyArea) && (pEnemyArea->IsCityHexArea() || pEnemyArea->IsHexTerrain17());
    if (!bSheltered && IsMapHex(nFootholdHex)) {
        const int nToFoothold = Distance(leading.GetHexId(), nFootholdHex);
        const int nFromLead = pLead ? Distance(pLead->GetHexId(), leading.GetHexId()) : kNoDistance;
        const bool bComes =
            nToFoothold <= block.m_nFootholdDistance + kDrift &&
            !(nToFoothold > block.m_nFootholdDistance && nFromLead > block.m_nHomeDistance + kDrift);
        if (!bComes) {
            StandAtLead(troops, pLead);
            block.Reset();
            return vexa::kBehaviorTreeSuccess;
        }
    }

    if (troops_march::IsNoMarchPurpose(troops.GetPurpose())) {
        block.Reset();
        return vexa::kBehaviorTreeFailure;
    }
    if (!IsForceHostileTo(nForce, pEnemy->GetForceId())) {
        // No longer an enemy: the troops head home in plan.
        troops.SetPurpose(0);
        if (pFirst) troops.SetTargetIndex(std::clamp(pFirst->GetHomeFootholdId(), 0, 65535));
        block.Reset();
        return vexa::kBehaviorTreeFailure;
    }

    std::list<SInterceptEntry> entries;
    for (CArmyUnitData* const pUnit : enemies) entries.push_back({pUnit, Strength(pUnit), 0});
    for (const CArmyUnitData* const pOther : CForceArmyUnitIterator::RangeOfKey(nForce)) {
        if (!pOther || pOther->GetTroopsId() == troops.GetId()) continue;
        const CArmyUnitData* const pTarget = CommittedTarget(*pOther);
        if (!pTarget || !IsForceHostileTo(nForce, pTarget->GetForceId())) continue;
        for (SInterceptEntry& entry : entries)
            if (entry.m_pArmyUnit == pTarget) entry.m_nAssigned = Strength(pOther);
    }

    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        SortUnitEntriesByDistance(entries, HexRecord(pUnit->GetHexId()));
        ClearArmyRelayHexes(*pUnit);
        SInterceptEntry* pTarget = &entries.front();
        for (SInterceptEntry& entry : entries) {
            if (entry.m_nAssigned < entry.m_nNeed) {
                pTarget = &entry;
                entry.m_nAssigned += Strength(pUnit);
                break;
            }
        }
        RouteAroundHostileCities(*pUnit, *pTarget->m_pArmyUnit, nForce);
        if (nRouteSwitch != 0 && pUnit->GetRouteHex(0) == kNoHex)
            PlanArmyRelayHexesToHex(*pUnit, pTarget->m_pArmyUnit->GetHexId(), kPlannedRelayRings);
        pUnit->SetOrderKind(kOrderAttackUnit);
        pUnit->SetTarget(kTargetArmyUnit, pTarget->m_pArmyUnit->GetId());
    }
    return vexa::kBehaviorTreeRunning;
}
