#include "game/ai/planning/DistrictOperations.h"

#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/ai/planning/PlanningLists.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kSafetyRings = 15;
constexpr int kRouteBuffer = 2;
constexpr int kSearchingStatus = 8;

} // namespace

bool IsFootholdSafe(const CForceData& force, const CFootholdData& foothold)
{
    qlib::ptr_list<CArmyUnitData*> units;
    CollectArmyUnitsInRange(foothold.GetHex(), kSafetyRings, units);
    for (const CArmyUnitData* const pUnit : units) {
        const CForceData* const pOther = pUnit->GetForce();
        if (pOther && force.IsAllowedTarget(*pOther)) return false;
    }
    return true;
}

bool HexRouteExists(int nStartHex, int nGoalHex, const CForceData* pForce)
{
    HexPathSearchContext context;
    context.m_pParty = pForce;
    context.m_nCheckHostility = 1;
    HexRoute route;
    const std::int32_t nGoal = nGoalHex;
    return BuildHexRouteThroughWaypoints(route, context, nStartHex, &nGoal, 1, hex_search::kPassableOnly,
                                         kRouteBuffer) &&
           route.m_nCount > 0;
}

void GrowFootholdGroup(qlib::ptr_list<CFootholdData*>& group, int nWanted,
                       const qlib::ptr_list<CFootholdData*>& excluded)
{
    // The walk reaches the footholds appended during it: breadth first.
    std::vector<CFootholdData*> order(group.begin(), group.end());
    qlib::ptr_list<CFootholdData*> reachable;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const CFootholdData* const pFrom = order[i];
        if (!pFrom) continue;
        pFrom->GetReachableFootholds(reachable);
        for (CFootholdData* const pNext : reachable) {
            if (pNext->GetForceId() != pFrom->GetForceId()) continue;
            if (ListHolds(excluded, pNext) || std::find(order.begin(), order.end(), pNext) != order.end()) continue;
            group.AppendToSharedList(pNext);
            order.push_back(pNext);
            if (static_cast<int>(order.size()) == nWanted) return;
        }
    }
}

// --- Search areas ---

namespace {

void AppendSearchArea(CAreaData* pArea, const qlib::ptr_list<CAreaData*>& candidates,
                      qlib::ptr_list<CAreaData*>& areas)
{
    if (IsValidRecord(pArea) && ListHolds(candidates, pArea) && !ListHolds(areas, pArea))
        areas.AppendToSharedList(pArea);
}

// The area a searching person stands in, when it is one of the force's:
// an area location, or the area of the hex of a city or gate location.
CAreaData* SearchingPersonArea(const CPersonData& person, int nForceId)
{
    const CGorvData* const pRoot = GetGorvData();
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    person.GetLocation(type, nIndex);
    if (type == ELocationType::Area) {
        CAreaData* const pArea = pRoot->GetArea(nIndex);
        return IsValidRecord(pArea) && pArea->GetForceId() == nForceId ? pArea : nullptr;
    }
    if (type == ELocationType::City || type == ELocationType::Gate) {
        const CFootholdData* const pFoothold = type == ELocationType::City
                                                   ? static_cast<const CFootholdData*>(pRoot->GetCity(nIndex))
                                                   : static_cast<const CFootholdData*>(pRoot->GetGate(nIndex));
        if (!IsValidRecord(pFoothold) || pFoothold->GetForceId() != nForceId) return nullptr;
        return pFoothold->GetArea();
    }
    return nullptr;
}

} // namespace

int CollectSearchAreas(const CForceData* pForce, const CDistrictData* pDistrict, qlib::ptr_list<CAreaData*>& areas)
{
    areas.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pForce)) return 0;
    const int nForceId = pForce->GetId();

    qlib::ptr_list<CAreaData*> candidates;
    if (IsValidRecord(pDistrict)) {
        const int nDistrictForce = pDistrict->GetForceId();
        for (const CCityData* const pCity : CDistrictCityIterator::RangeOf(*pDistrict)) {
            for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
                if (IsValidRecord(pArea) && pArea->GetForceId() == nDistrictForce && !pArea->HasFlaggedArmyUnit())
                    candidates.AppendToSharedList(pArea);
            }
        }
    } else {
        for (CAreaData* const pArea : CForceAreaIterator::RangeOf(*pForce))
            if (IsValidRecord(pArea) && !pArea->HasFlaggedArmyUnit()) candidates.AppendToSharedList(pArea);
    }

    for (const CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!pPerson || !pPerson->HasStatus(kSearchingStatus)) continue;
        AppendSearchArea(SearchingPersonArea(*pPerson, nForceId), candidates, areas);
    }
    // Items lying undiscovered in an area, in item order.
    for (int nId = 1; nId <= record_ids::kMaxItem; ++nId) {
        const CItemData* const pItem = pRoot->GetItem(nId);
        if (!pItem || pItem->GetHolderKind() != CItemData::kLyingInArea) continue;
        const int nAreaId = pItem->GetHolderArmyUnit();
        CAreaData* const pArea = pRoot->GetArea(nAreaId > record_ids::kMaxArea ? 0 : nAreaId);
        if (IsValidRecord(pArea) && pArea->GetForceId() == nForceId) AppendSearchArea(pArea, candidates, areas);
    }
    // The areas the gems' slots name.
    for (int nId = 0; nId <= record_ids::kMaxGem; ++nId) {
        const CGemData* const pGem = pRoot->GetGem(nId);
        if (!pGem) continue;
        for (int nSlot = 0; nSlot < CGemData::kSlotCount; ++nSlot) {
            if (pGem->GetLevel(nSlot) == 0) continue;
            const int nAreaId = pGem->GetArea(nSlot);
            CAreaData* const pArea = pRoot->GetArea(nAreaId > record_ids::kMaxArea ? 0 : nAreaId);
            if (IsValidRecord(pArea) && pArea->GetForceId() == nForceId) AppendSearchArea(pArea, candidates, areas);
        }
    }
    return static_cast<int>(areas.Size());
}

// --- Transports and departures ---

void SetTransportableSoldiers(const qlib::ptr_list<CFootholdData*>& footholds, int nA, int nB, int nC)
{
    for (CFootholdData* const pFoothold : footholds) {
        if (!IsValidRecord(pFoothold)) continue;
        const int nSoldiers = pFoothold->GetSoldiers();
        pFoothold->SetTransportSoldiers(ComputeTransportBalance(*pFoothold, nA, nB, nC) > 0 ? std::min(nSoldiers, 0)
                                                                                          : std::max(nSoldiers, 0));
    }
}

void FillDepartureTactics(const CPersonData* pLeader, const CFormationData* pFormation, ArmyUnitRequest& request)
{
    request.m_tactics.fill(0);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pLeader || !pFormation) return;
    const int nFormationId = pFormation->GetId();
    std::size_t nChosen = 0;
    const auto Consider = [&](int nTacticsId) {
        if (nChosen >= request.m_tactics.size()) return;
        bool bKnown = false;
        for (int nSlot = 0; nSlot < CPersonData::kTacticsSlots; ++nSlot)
            bKnown = bKnown || pLeader->GetTacticsId(nSlot) == nTacticsId;
        const CTacticsData* const pTactics = pRoot->GetTactics(nTacticsId);
        if (!bKnown || !IsValidRecord(pTactics)) return;
        if (nFormationId < 0 || nFormationId > 31 || ((pTactics->GetFormationMask() >> nFormationId) & 1u) == 0)
            return;
        request.m_tactics[nChosen++] = nTacticsId;
    };
    // Tactics 30 is never taken along.
    for (int nId = 31; nId <= 129; ++nId) Consider(nId);
    for (int nId = 0; nId <= 29; ++nId) Consider(nId);
}
