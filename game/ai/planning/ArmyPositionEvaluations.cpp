#include "game/ai/planning/ArmyPositionEvaluations.h"

#include "game/ai/planning/ArmyHexPlanning.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/movement/ArmyRouteOrders.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace {

using record_ids::kNoHex;

constexpr int kRouteBuffer = 2;
constexpr int kMapWidth = 220;

// Target kinds of an army unit's order.
constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kTargetHex = 9;
constexpr int kTargetObject = 11;
constexpr int kTargetArmyUnit = 27;
// The troops purpose whose target index is a hex.
constexpr int kTroopsHexPurpose = 13;
// The behaviour after an order: go home, or stay where the order ends.
constexpr int kAfterOrderReturnHome = 1;
constexpr int kAfterOrderStay = 2;

CGorvData& Root()
{
    return *GetGorvData();
}

// Bit 0 of the unit's state (condition) flags: the unit is fighting.
bool IsFighting(const CArmyUnitData& unit)
{
    return unit.IsFlagBit0Set();
}

bool IsEnterable(const CHexData* pHex, int nForceId)
{
    return IsHexPassable(pHex, true, nForceId, false);
}

// A map object stands on its anchor hex and on every hex that carries its
// id (a gate's walls).
bool IsObjectHex(const CObjectData& object, int nHexId)
{
    if (nHexId == object.GetHexId()) return true;
    const CHexData* const pHex = nHexId >= 0 && nHexId < kNoHex ? Root().GetHex(nHexId) : nullptr;
    return pHex && pHex->GetObjectId() == object.GetId();
}

// Whether the unit can march to the hex at all. A unit already on the hex
// is there: the search is not asked (it would refuse the start when a
// hostile facility stands on it, and a unit inside a one-hex facility could
// then never be told to step out of it).
bool HasRouteTo(const CArmyUnitData& unit, int nHexId)
{
    if (unit.GetHexId() == nHexId) return true;
    HexPathSearchContext context;
    context.m_pUnit = &unit;
    HexRoute route;
    const std::int32_t nWaypoint = nHexId;
    return BuildHexRouteThroughWaypoints(route, context, unit.GetHexId(), &nWaypoint, 1, hex_search::kPassableOnly,
                                         kRouteBuffer);
}

struct SFacilityCandidate {
    CObjectData* m_pObject;
    int m_nPriority;
    int m_nDistance;
};

// Highest priority first, the nearer first on equal priority, the earlier
// first on both equal.
void OrderCandidates(std::vector<SFacilityCandidate>& candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SFacilityCandidate& a, const SFacilityCandidate& b) {
                         if (a.m_nPriority != b.m_nPriority) return a.m_nPriority > b.m_nPriority;
                         return a.m_nDistance < b.m_nDistance;
                     });
}

bool IsValidForceId(int nForceId)
{
    return nForceId >= 0 && nForceId <= 51 && IsValidRecord(Root().GetForce(nForceId));
}

// The terrain ids the leader's personalities favour; empty without one.
std::vector<int> FavouredTerrains(const CPersonData* pLeader)
{
    if (!pLeader) return {};
    for (const int nId : {69, 71, 72, 73, 74})
        if (pLeader->HasPersonality(nId)) return {8, 9, 10};
    if (pLeader->HasPersonality(70)) return {5};
    if (pLeader->HasPersonality(75)) return {5, 21, 4, 13, 12};
    if (pLeader->HasPersonality(76)) return {5, 6};
    if (pLeader->HasPersonality(65)) return {15};
    return {};
}

// The enemy's hold on the unit: either of its two targets names the unit.
bool IsEngaging(const CArmyUnitData& enemy, const CArmyUnitData& unit)
{
    const int nId = unit.GetId();
    return (enemy.GetTargetKind() == kTargetArmyUnit && enemy.GetTargetIndex() == nId) ||
           (enemy.GetLockedTargetKind() == kTargetArmyUnit && enemy.GetLockedTargetIndex() == nId);
}

// Step towards the side of the own facility that faces the reference unit.
bool StepBesideOwnFacility(CArmyUnitData& unit, const CArmyUnitData& enemy, const CObjectData& object)
{
    const bool bShelter = object.GetFacilityId() == 3 || object.GetFacilityId() == 4;
    const CArmyUnitData& reference = bShelter ? unit : enemy;
    if (IsObjectHex(object, reference.GetHexId())) return false;
    const int c1 = object.GetHexId() % kMapWidth;
    const int r1 = object.GetHexId() / kMapWidth;
    const int c2 = reference.GetHexId() % kMapWidth;
    const int r2 = reference.GetHexId() / kMapWidth;
    int nDirection = c1 == c2 ? 5 : (c1 < c2 ? 6 : 4);
    if (r2 < r1) nDirection -= 3;
    CHexData* const pSide = GetNeighborHex(object.GetHexId(), nDirection);
    if (!pSide || !IsEnterable(pSide, unit.GetForceId())) return false;
    PrependRouteHex(unit, pSide->GetId());
    return true;
}

// Out of the reach of the hostile facility the unit stands in.
bool StepOutOfHostileFacility(CArmyUnitData& unit)
{
    const int nForce = unit.GetForceId();
    qlib::ptr_list<CObjectData*> objects;
    CollectObjectsInRange(unit.GetHex(), 3, objects);
    std::vector<SFacilityCandidate> candidates;
    for (CObjectData* const pObject : objects) {
        if (!pObject || !IsValidForceId(pObject->GetForceId())) continue;
        if (!IsForceHostileTo(pObject->GetForceId(), nForce)) continue;
        const int nFacility = pObject->GetFacilityId();
        if (nFacility != 5 && nFacility != 6) continue;
        if (!HasRouteTo(unit, pObject->GetHexId())) continue;
        candidates.push_back({pObject, nFacility == 5 ? 1 : 4, HexDistance(unit.GetHexId(), pObject->GetHexId())});
    }
    if (candidates.empty()) return false;
    OrderCandidates(candidates);
    const CObjectData& object = *candidates.front().m_pObject;
    if (!IsObjectHex(object, unit.GetHexId())) return false;
    qlib::ptr_list<CHexData*> around;
    CollectHexesInRange(object.GetHexId(), 4, around);
    qlib::ptr_list<CHexData*> open;
    for (CHexData* const pHex : around) {
        if (!pHex || IsObjectHex(object, pHex->GetId())) continue;
        if (IsHexCoveredByHostileFacility(pHex, nForce) || !IsEnterable(pHex, nForce)) continue;
        open.AppendToSharedList(pHex);
    }
    if (open.IsEmpty()) return false;
    SortHexesByDistance(open, unit.GetHexId());
    PrependRouteHex(unit, (*open.begin())->GetId());
    return true;
}

} // namespace

void PrependRouteHex(CArmyUnitData& unit, int nHexId)
{
    if (unit.GetRouteHex(0) == nHexId) return;
    std::array<int, CArmyUnitData::kRouteSlots + 1> list{};
    std::size_t nCount = 0;
    list[nCount++] = nHexId;
    for (int i = 0; i < CArmyUnitData::kRouteSlots; ++i) {
        const int nEntry = unit.GetRouteHex(i);
        if (nEntry >= 0 && nEntry < kNoHex) list[nCount++] = nEntry;
    }
    for (std::size_t i = 0; i < nCount && i < CArmyUnitData::kRouteSlots; ++i) {
        const int nEntry = list[i];
        unit.SetRouteHex(static_cast<int>(i), nEntry == kNoHex ? kNoHex : std::clamp(nEntry, 0, kNoHex - 1));
    }
}

int IsHexCoveredByHostileFacility(const CHexData* pHex, int nForceId)
{
    if (!pHex) return 0;
    qlib::ptr_list<CObjectData*> objects;
    CollectObjectsInRange(pHex, 3, objects);
    for (const CObjectData* const pObject : objects) {
        if (!pObject || !IsValidForceId(pObject->GetForceId())) continue;
        if (!IsForceHostileTo(pObject->GetForceId(), nForceId)) continue;
        if (pObject->GetFacilityId() != 5 && pObject->GetFacilityId() != 6) continue;
        if (IsObjectHex(*pObject, pHex->GetId())) return 1;
    }
    return 0;
}

int EvaluateAdvantagePosition(CArmyUnitData& unit)
{
    if (!IsFighting(unit)) return 0;
    int nEnemyId = -1;
    if (unit.GetTargetKind() == kTargetArmyUnit)
        nEnemyId = unit.GetTargetIndex();
    else if (unit.GetLockedTargetKind() == kTargetArmyUnit)
        nEnemyId = unit.GetLockedTargetIndex();
    else
        return 0;

    CArmyUnitData* pEnemy = nullptr;
    for (int nDirection = 1; nDirection <= 6 && !pEnemy; ++nDirection) {
        CArmyUnitData* const pOccupant = GetArmyUnitOnHex(GetNeighborHex(unit.GetHexId(), nDirection));
        if (IsValidRecord(pOccupant) && pOccupant->GetId() == nEnemyId) pEnemy = pOccupant;
    }
    if (!pEnemy) return 0;
    if (pEnemy->GetOrderTextIndex() != kAfterOrderStay && !IsEngaging(*pEnemy, unit)) return 0;

    // Ground the leader favours.
    const std::vector<int> terrains = FavouredTerrains(unit.GetLeaderPerson());
    if (!terrains.empty()) {
        const CHexData* const pOwn = unit.GetHex();
        if (pOwn && std::find(terrains.begin(), terrains.end(), pOwn->GetTerrainId()) != terrains.end()) return 0;
        if (const CHexData* const pBetter =
                FindNearestTerrainHex(unit, 3, terrains.data(), static_cast<int>(terrains.size()))) {
            PrependRouteHex(unit, pBetter->GetId());
            return 1;
        }
    }

    // The flank of an own (or unowned) facility nearby.
    const int nForce = unit.GetForceId();
    qlib::ptr_list<CObjectData*> objects;
    CollectObjectsInRange(unit.GetHex(), 5, objects);
    std::vector<SFacilityCandidate> candidates;
    for (CObjectData* const pObject : objects) {
        if (!pObject) continue;
        if (IsValidForceId(pObject->GetForceId()) && pObject->GetForceId() != nForce) continue;
        if (!IsValidRecord(pObject->GetFacility())) continue;
        int nPriority = 0;
        switch (pObject->GetFacilityId()) {
        case 8: nPriority = 5; break;
        case 4: nPriority = 4; break;
        case 3: nPriority = 3; break;
        case 6: nPriority = 2; break;
        case 5: nPriority = 1; break;
        default: continue;
        }
        if (!HasRouteTo(unit, pObject->GetHexId())) continue;
        candidates.push_back({pObject, nPriority, HexDistance(unit.GetHexId(), pObject->GetHexId())});
    }
    if (!candidates.empty()) {
        OrderCandidates(candidates);
        if (StepBesideOwnFacility(unit, *pEnemy, *candidates.front().m_pObject)) return 1;
    }
    return StepOutOfHostileFacility(unit) ? 1 : 0;
}

int EvaluateObjectAttackingArmyPosition(CArmyUnitData& unit)
{
    const int nKind = unit.GetTargetKind();
    if (!IsFighting(unit) || (nKind != kTargetCity && nKind != kTargetGate && nKind != kTargetObject)) return 0;
    const auto rate = [nKind](const CArmyUnitData& rated) {
        if (nKind == kTargetObject) return EvaluateSiegePower(&rated, rated.GetFormation(), false);
        return EvaluateAttackOnFootholds(EvaluateArmyUnitVsFoothold(&rated), &rated, nullptr, rated.GetFormation(),
                                         false);
    };
    qlib::ptr_list<CArmyUnitData*> nearby;
    unit.CollectArmyUnitsInRange(2, nearby);
    float fBest = rate(unit);
    const CArmyUnitData* pPartner = nullptr;
    for (const CArmyUnitData* const pOther : nearby) {
        if (!pOther || pOther == &unit || pOther->GetForceId() != unit.GetForceId() || IsFighting(*pOther)) continue;
        if (pOther->GetTargetKind() != nKind || pOther->GetTargetIndex() != unit.GetTargetIndex()) continue;
        const float fRating = rate(*pOther);
        if (fRating > fBest) {
            fBest = fRating;
            pPartner = pOther;
        }
    }
    if (!pPartner) return 0;
    PrependRouteHex(unit, pPartner->GetHexId());
    return 1;
}

int EvaluateOccupyNeighborCapital(CArmyUnitData& unit)
{
    const int nForce = unit.GetForceId();
    if (const CTroopsData* const pTroops = unit.GetTroops();
        IsValidRecord(pTroops) && pTroops->GetPurpose() == kTroopsHexPurpose) {
        const int nTarget = pTroops->GetTargetIndex();
        const CHexData* const pTarget = Root().GetHex(nTarget);
        const CAreaData* const pArea = pTarget ? pTarget->GetArea() : nullptr;
        if (IsValidRecord(pArea) && pArea->GetCentreHexId() == nTarget && pArea->GetControlForceId() == nForce)
            return 0;
    }
    const CTerrainData* const pTerrain = unit.GetTerrain();
    const bool bWater = IsValidRecord(pTerrain) && pTerrain->IsWater();
    const CFormationData* const pFormation =
        Root().GetFormation(bWater ? unit.GetWaterFormation() : unit.GetLandFormation());
    const int nRadius = pFormation ? pFormation->GetParam(CFormationData::kParamMobility) / 10 : 0;
    const CForceData* const pForce = unit.GetForce();
    if (!pForce) return 0;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(unit.GetHexId(), nRadius, hexes);
    for (CHexData* const pHex : hexes) {
        const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
        if (!IsValidRecord(pArea) || pArea->GetCentreHexId() != pHex->GetId()) continue;
        if (pArea->IsCityHexArea() || pArea->IsHexTerrain17()) continue;
        const CForceData* const pOwner = pHex->GetForce();
        if (!pOwner || !pForce->IsAllowedTarget(*pOwner) || IsHexOccupiedByArmyUnit(pHex)) continue;
        PrependRouteHex(unit, pHex->GetId());
        return 1;
    }
    return 0;
}

int EvaluateRecoverLogistics(CArmyUnitData& unit)
{
    // A unit its home foothold supplies needs no way back.
    if ((unit.GetConditionFlags() & CArmyUnitData::kConditionSuppliedByHome) != 0) return 0;
    const CPersonData* const pLeader = unit.GetLeaderPerson();
    const int r = pLeader ? pLeader->GetEffectiveAbility(2) / 10 : 0;
    int nEscape = kNoHex;
    if (!FindEscapeHex(unit, r < 6 ? 2 : r - 4, nEscape)) return 0;
    if (HexDistance(unit.GetHexId(), nEscape) == 1) {
        PrependRouteHex(unit, nEscape);
    } else {
        unit.SetOrderKind(1);
        unit.SetTarget(kTargetHex, nEscape);
        for (int i = 0; i < CArmyUnitData::kRouteSlots; ++i) unit.SetRouteHex(i, kNoHex);
        unit.SetNextHex(kNoHex);
        // No second target, then the route planned afresh to the new one.
        unit.SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
        unit.SetNextHex(kNoHex);
        UpdateNextRouteHex(&unit, 0, false);
        UpdateNextRouteHex(&unit, 2, false);
    }
    unit.SetByteE(kAfterOrderReturnHome);
    return 1;
}
