#include "game/ai/run/TurnSteps.h"

#include "game/ai/planning/RelayPlanners.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using record_ids::kMaxHex;
using record_ids::kNoHex;

constexpr int kRouteBuffer = 2;
constexpr int kRouteSlots = CArmyUnitData::kRouteSlots;
// The detour's waypoints: four samples of the detour and the next hex.
constexpr int kDetourSamples = 4;
constexpr int kDetourParts = 5;

constexpr int kSupplyStateFlag = 1;
constexpr int kAttackStateFlag = 0;
constexpr int kFriendRings = 2;
constexpr int kPreyRings = 8;
constexpr int kMinPreyDistance = 3;
constexpr float kMinAttack = 500.0f;
constexpr float kMinMobility = 12.0f;
constexpr float kOutmatchFactor = 1.5f;
constexpr int kPursueOrder = 7;
constexpr int kArmyUnitTargetKind = 27;

constexpr int kTroopsHexPurpose = 13;

bool IsMapHexId(int nHexId)
{
    return nHexId >= 0 && nHexId <= kMaxHex;
}

CGorvData* Root()
{
    return GetGorvData();
}

const CHexData* HexRecord(int nHexId)
{
    return Root() && IsMapHexId(nHexId) ? Root()->GetHex(nHexId) : nullptr;
}

// The area of the hex when it is one in use; null for a hex in no area.
const CAreaData* AreaOfHex(int nHexId)
{
    const CHexData* const pHex = HexRecord(nHexId);
    const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
    return IsValidRecord(pArea) ? pArea : nullptr;
}

// The hex route from a to b (route flags 1, buffer 2), copied out of the
// buffer; empty without a route.
std::vector<int> HexRouteBetween(int nFrom, int nTo, const qlib::ptr_list<CHexData*>* pAvoided)
{
    HexPathSearchContext context;
    context.m_pForbidden = pAvoided;
    HexRoute route;
    const std::int32_t nWaypoint = nTo;
    if (!BuildHexRouteThroughWaypoints(route, context, nFrom, &nWaypoint, 1, hex_search::kTerrainCost, kRouteBuffer))
        return {};
    return std::vector<int>(route.m_pHexes, route.m_pHexes + route.m_nCount);
}

// An area of a force other than the unit's, other than the two the unit
// steps between.
bool IsForeignArea(const CAreaData* pArea, const CAreaData* pFrom, const CAreaData* pTo, const CForceData* pForce)
{
    return pArea && pArea != pFrom && pArea != pTo && pArea->GetForce() != pForce;
}

// Whether an army of the force may enter the hex, a unit standing there
// not counted.
bool IsOpenFor(int nHexId, int nForceId)
{
    return IsHexPassable(HexRecord(nHexId), false, nForceId, false);
}

void WriteRoute(CArmyUnitData& unit, const int* pHexes, int nCount)
{
    ClearArmyRelayHexes(unit);
    for (int n = 0; n < nCount && n < kRouteSlots; ++n) unit.SetRouteHex(n, ClampRelayHex(pHexes[n]));
}

// The attack on army units of the unit in its formation, from its base
// value in the current form.
float AttackOnUnits(const CArmyUnitData& unit)
{
    return EvaluateAttackOnUnits(EvaluateArmyUnitVsFoothold(&unit), &unit, nullptr, unit.GetFormation(), false);
}

} // namespace

int DetourArmyUnitAroundForeignAreas(CArmyAI*, CArmyUnitData& unit)
{
    const int nFrom = unit.GetHexId();
    const int nNext = unit.AdvanceRoute();
    if (!IsMapHexId(nFrom) || !IsMapHexId(nNext)) return 0;
    const CAreaData* const pFrom = AreaOfHex(nFrom);
    const CAreaData* const pTo = AreaOfHex(nNext);
    if (!pFrom || !pTo || pFrom == pTo) return 0;
    {
        qlib::ptr_list<CAreaData*> neighbours;
        pFrom->GetNeighborAreas(neighbours);
        bool bNeighbour = false;
        for (const CAreaData* const pArea : neighbours) bNeighbour = bNeighbour || pArea == pTo;
        if (!bNeighbour) return 0;
    }
    const CForceData* const pForce = unit.GetForce();
    const std::vector<int> direct = HexRouteBetween(nFrom, nNext, nullptr);
    if (direct.empty()) return 0;
    std::vector<const CAreaData*> foreign;
    for (const int nHex : direct) {
        const CAreaData* const pArea = AreaOfHex(nHex);
        if (IsForeignArea(pArea, pFrom, pTo, pForce) &&
            std::find(foreign.begin(), foreign.end(), pArea) == foreign.end())
            foreign.push_back(pArea);
    }
    if (foreign.empty()) return 0;

    qlib::ptr_list<CHexData*> avoided;
    for (const CAreaData* const pArea : foreign)
        for (CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) avoided.AppendToSharedList(pHex);
    const std::vector<int> detour = HexRouteBetween(nFrom, nNext, &avoided);
    if (detour.empty()) return 0;

    const int nForceId = unit.GetForceId();
    std::array<int, kDetourParts> waypoints;
    waypoints.fill(kNoHex);
    int nTaken = 0;
    const std::size_t nLength = detour.size();
    for (std::size_t k = 1; k <= static_cast<std::size_t>(kDetourSamples); ++k) {
        const int nCandidate = detour[k * nLength / kDetourParts];
        if (nTaken >= 1 && nCandidate == unit.GetRouteHex(nTaken - 1)) continue;
        if (IsOpenFor(nCandidate, nForceId)) waypoints[static_cast<std::size_t>(nTaken++)] = nCandidate;
    }
    if (IsOpenFor(nNext, nForceId)) waypoints[static_cast<std::size_t>(nTaken++)] = nNext;
    if (waypoints[0] == kNoHex) return 0;

    const std::vector<int> first = HexRouteBetween(nFrom, waypoints[0], nullptr);
    if (first.empty()) return 0;
    for (const int nHex : first)
        if (IsForeignArea(AreaOfHex(nHex), pFrom, pTo, pForce)) return 0;

    int nCount = 0;
    while (nCount < kDetourParts && waypoints[static_cast<std::size_t>(nCount)] != kNoHex &&
           waypoints[static_cast<std::size_t>(nCount)] != 0)
        ++nCount;
    WriteRoute(unit, waypoints.data(), nCount);
    return 1;
}

int TargetNearbyPlayerArmyUnit(CTroopsAI*, CTroopsData& troops)
{
    qlib::ptr_list<CArmyUnitData*> units;
    if (troops.GetArmyUnits(units) != 1) return 0;
    CArmyUnitData* const pUnit = *units.begin();
    if (!IsValidRecord(pUnit) || !pUnit->HasStateFlag(kSupplyStateFlag) || pUnit->HasStateFlag(kAttackStateFlag))
        return 0;
    const int nForceId = pUnit->GetForceId();
    qlib::ptr_list<CArmyUnitData*> around;
    pUnit->CollectArmyUnitsInRange(kFriendRings, around);
    for (const CArmyUnitData* const pOther : around)
        if (!pOther || !IsForceHostileTo(nForceId, pOther->GetForceId())) return 0;
    const float fAttack = AttackOnUnits(*pUnit);
    if (fAttack <= kMinAttack) return 0;

    const CWorldData* const pWorld = Root() ? Root()->GetWorldState() : nullptr;
    const CDistrictData* const pMain = pWorld ? pWorld->GetPlayerMainDistrict() : nullptr;
    if (!pMain) return 0;
    const int nMainDistrict = pMain->GetId();
    pUnit->CollectArmyUnitsInRange(kPreyRings, around);
    for (const CArmyUnitData* const pPrey : around) {
        if (!pPrey || pPrey->GetLeaderDistrictId() != nMainDistrict) continue;
        if (!IsForceHostileTo(nForceId, pPrey->GetForceId())) continue;
        if (HexDistance(pUnit->GetHexId(), pPrey->GetHexId()) <= kMinPreyDistance) continue;
        if (EvaluateArmyUnitMobility(pUnit, pUnit->GetFormation(), false) <= kMinMobility) continue;
        if (kOutmatchFactor * AttackOnUnits(*pPrey) > fAttack) continue;
        if (!TestArmyUnitCutOff(*pPrey, *pUnit)) continue;
        pUnit->SetOrderKind(kPursueOrder);
        pUnit->SetTarget(kArmyUnitTargetKind, pPrey->GetId());
        return 1;
    }
    return 0;
}

void DetourTroopsAroundAreaCentres(CTroopsAI*, CTroopsData& troops)
{
    if (troops.GetPurpose() != kTroopsHexPurpose) return;
    const int nTarget = troops.GetTargetIndex() > kMaxHex ? 0 : troops.GetTargetIndex();
    const CAreaData* const pTargetArea = AreaOfHex(nTarget);
    if (!pTargetArea || pTargetArea->GetControlForceId() != GetTroopsDistrictForce(troops)) return;
    const CForceData* const pForce = troops.GetForce();

    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    qlib::ptr_list<CHexData*> avoided;
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        const int nFrom = pUnit->GetHexId();
        const int nNext = pUnit->AdvanceRoute();
        if (!IsMapHexId(nFrom)) continue;
        const std::vector<int> route = HexRouteBetween(nFrom, nNext, nullptr);
        if (route.empty()) continue;

        // The first centre hex of a foreign area on the way, with the hexes
        // before and after it.
        std::size_t nAt = 0;
        for (; nAt < route.size(); ++nAt) {
            const CAreaData* const pArea = AreaOfHex(route[nAt]);
            if (!pArea || pArea->GetForce() == pForce || pArea == pTargetArea) continue;
            if (pArea->GetCentreHexId() != route[nAt]) continue;
            break;
        }
        if (nAt + 1 >= route.size()) continue;
        const int nCentre = route[nAt];
        const int nEntry = nAt == 0 ? nFrom : route[nAt - 1];
        const int nExit = route[nAt + 1];

        avoided.ClearSharedList();
        switch (pUnit->GetFormationTier()) {
        case 0: CollectHexesInRange(nCentre, 1, avoided); break;
        case 1: CollectHexesInRange(nCentre, 2, avoided); break;
        default: avoided.AppendToSharedList(Root()->GetHex(nCentre)); break;
        }
        avoided.Remove(Root()->GetHex(nFrom));
        const std::vector<int> detour = HexRouteBetween(nEntry, nExit, &avoided);
        if (detour.empty()) continue;
        WriteRoute(*pUnit, detour.data(), static_cast<int>(detour.size()));
    }
}
