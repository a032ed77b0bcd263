#include "game/rules/map/AreaHexChoice.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <array>

using namespace area_hex_choice;

namespace {

// The route cost between two hexes for the unit; false when no route is
// found.
bool RouteCost(const CArmyUnitData& unit, int nFrom, int nTo, int& nCost)
{
    HexPathSearchContext context;
    context.m_pUnit = &unit;
    HexRoute route;
    InitHexRouteRecord(route);
    const std::int32_t nWaypoint = nTo;
    if (!BuildHexRouteThroughWaypoints(route, context, nFrom, &nWaypoint, 1, kRouteOptions, kRouteSlot)) return false;
    nCost = route.m_nTotalCost;
    return true;
}

// A hex of the walk counts when it can be stood on (a terrain that costs
// something; no object, a passable facility or an invalid one, or the
// anchor hex of a gate that is not hostile) and is held by a force the
// unit's force may act against.
bool IsCountingHex(const CHexData& hex, int nForce)
{
    const CTerrainData* const pTerrain = hex.GetTerrain();
    if (!IsValidRecord(pTerrain) || pTerrain->GetMoveCost() == 0) return false;
    const bool bHostile = IsForceHostileTo(nForce, hex.GetForceId());
    const CObjectData* const pObject = hex.GetObject();
    if (IsValidRecord(pObject)) {
        if (pObject->IsGateObject()) {
            if (pObject->GetHexId() != hex.GetId() || bHostile) return false;
        } else {
            const CFacilityData* const pFacility = pObject->GetFacility();
            if (IsValidRecord(pFacility) && pFacility->GetKind() != 4) return false;
        }
    }
    return bHostile;
}

int SweptGain(const CArmyUnitData& unit, const CHexData& hex, int nDirection)
{
    qlib::ptr_list<CHexData*> swept;
    const int nGain = CollectHexesSweptByStep(&unit, &hex, nDirection, false, swept);
    swept.ClearSharedList();
    return nGain;
}

struct SBest {
    int m_nHex = kNoHex;
    int m_nGain = 0;
    int m_nCost = 0;
};

// One direction of the search; the list takes the walk of a new best.
void SearchDirection(const CGorvData& root, const CArmyUnitData& unit, const CHexData& start, int nDirection,
                     SBest& best, qlib::ptr_list<CHexData*>& list)
{
    const int nArea = start.GetAreaId();
    const int nForce = unit.GetForceId();
    std::array<CHexData*, kWalkSlots> walk{};
    int nCounted = 0;
    int nGain = 0;
    int nCost = 0;
    int nPrevious = start.GetId();
    int nPosition = start.GetId();
    for (;;) {
        const int nNext = GetNeighborHexId(nPosition, nDirection);
        if (nNext > record_ids::kMaxHex) return;
        CHexData* const pHex = root.GetHex(nNext);
        if (pHex->GetAreaId() != nArea) return;
        nPosition = nNext;
        if (!IsCountingHex(*pHex, nForce)) continue;
        if (nCounted < kWalkSlots) walk[static_cast<std::size_t>(nCounted)] = pHex;
        ++nCounted;
        nGain += SweptGain(unit, *pHex, nDirection);
        const int nFrom = nPrevious;
        nPrevious = nNext;
        if (nGain > 0 && nGain >= best.m_nGain) {
            int nStep = 0;
            const bool bStep = IsAdjacentHex(nFrom, nNext) ? (nStep = GetHexMoveCost(pHex), true)
                                                            : RouteCost(unit, nFrom, nNext, nStep);
            if (bStep) {
                nCost += nStep;
                const bool bWins = nGain > best.m_nGain || nCost < best.m_nCost ||
                                   (nCost == best.m_nCost && nNext < best.m_nHex);
                if (bWins) {
                    best = {nNext, nGain, nCost};
                    list.ClearSharedList();
                    for (CHexData* const pWalked : walk) {
                        if (pWalked) list.AppendToSharedList(pWalked);
                    }
                }
            }
        }
        if (nCounted >= kMaxCountingHexes) return;
    }
}

// The nearest hostile hex of the area the force may enter and reach, then
// the cheaper route, then the lower id.
int NearestHostileAreaHex(const CArmyUnitData& unit, const CHexData& start)
{
    const CAreaData* const pArea = start.GetArea();
    if (!IsValidRecord(pArea)) return kNoHex;
    const int nForce = unit.GetForceId();
    int nBest = kNoHex;
    int nBestDistance = 0;
    int nBestCost = 0;
    for (const CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) {
        if (!pHex || pHex == &start || !IsHexPassable(pHex, false, nForce, false) ||
            !IsForceHostileTo(nForce, pHex->GetForceId()))
            continue;
        const int nDistance = HexDistance(start.GetId(), pHex->GetId());
        if (nBestDistance > 0 && nDistance > nBestDistance) continue;
        int nCost = 0;
        if (!RouteCost(unit, start.GetId(), pHex->GetId(), nCost)) continue;
        if (nDistance != nBestDistance || nCost < nBestCost || (nCost == nBestCost && pHex->GetId() < nBest)) {
            nBest = pHex->GetId();
            nBestDistance = nDistance;
            nBestCost = nCost;
        }
    }
    return nBest;
}

} // namespace

int ChooseAreaHexToTake(const CArmyUnitData* pUnit, qlib::ptr_list<CHexData*>& list)
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pUnit) return kNoHex;
    const int nHere = pUnit->GetHexId();
    const CHexData* const pStart = pRoot->GetHex(nHere > record_ids::kMaxHex ? 0 : nHere);
    if (!IsValidRecord(pStart)) return kNoHex;
    SBest best;
    for (int nDirection = 1; nDirection <= 6; ++nDirection)
        SearchDirection(*pRoot, *pUnit, *pStart, nDirection, best, list);
    if (best.m_nHex != kNoHex) return best.m_nHex;
    list.ClearSharedList();
    return NearestHostileAreaHex(*pUnit, *pStart);
}

void PickNextAreaHex(CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return;
    const int nTarget = pUnit->GetTargetHexId();
    const CHexData* const pTarget = nTarget <= record_ids::kMaxHex ? pRoot->GetHex(nTarget) : nullptr;
    const CAreaData* const pArea = pTarget ? pTarget->GetArea() : nullptr;
    if (!IsValidRecord(pArea) || !pArea->HasTakeableHex(pUnit->GetForceId())) return;
    qlib::ptr_list<CHexData*> walked;
    const int nNext = ChooseAreaHexToTake(pUnit, walked);
    walked.ClearSharedList();
    if (nNext != kNoHex) pUnit->SetTarget(kTargetHex, nNext);
}

int FindNextAreaTargetHex(const CArmyUnitData* pUnit, std::vector<int>& route)
{
    route.clear();
    qlib::ptr_list<CHexData*> walked;
    const int nNext = ChooseAreaHexToTake(pUnit, walked);
    for (const CHexData* const pHex : walked) {
        if (pHex) route.push_back(pHex->GetId());
    }
    walked.ClearSharedList();
    return nNext;
}
