// Occupation of area hexes.

#include "game/rules/map/AreaOccupation.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/HexRoutes.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"

#include <map>
#include <vector>

namespace {

using namespace area_occupation;

constexpr int kFirstUnit = 1;
constexpr int kLastUnit = 500;

struct SCandidateKey {
    int m_nCost;
    int m_nDistance;
};

// Whether the person takes experience for the area: he leads an army unit
// or governs an area.
bool MayGainExperience(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) && (IsValidRecord(pPerson->GetArmyUnit(true)) || GetGovernedArea(pPerson));
}

bool IsHostileUnitInArea(CGorvData& root, const CAreaData& area, int nForceId)
{
    for (const CArmyUnitData* const pUnit : root.GetArmyUnitList()) {
        if (!pUnit) continue;
        const int nHex = pUnit->GetHexId();
        if (nHex < 0 || nHex > record_ids::kMaxHex || root.GetHex(nHex)->GetAreaId() != area.GetId()) continue;
        if (IsForceHostileTo(pUnit->GetForceId(), nForceId)) return true;
    }
    return false;
}

} // namespace

int CollectSpreadHexes(const CHexData* pHex, const CForceData* pForce, bool bSameArea,
                       qlib::ptr_list<CHexData*>& list)
{
    if (!pHex || !pForce || !IsValidRecord(pHex->GetArea())) return 0;
    const int nAreaId = pHex->GetAreaId();
    const int nForceId = pForce->GetId();
    qlib::ptr_list<CHexData*> neighbours;
    CollectHexesInRange(pHex, 1, neighbours);
    int nAdded = 0;
    for (CHexData* const pNeighbour : neighbours) {
        if (!pNeighbour || pNeighbour->GetTerrainMoveCost() == 0) continue;
        if (bSameArea && pNeighbour->GetAreaId() != nAreaId) continue;
        if (!IsForceHostileTo(nForceId, pNeighbour->GetForceId())) continue;
        if (IsHexOccupiedByArmyUnit(pNeighbour) && GetArmyUnitOnHex(pNeighbour)->GetForceId() != nForceId) continue;
        if (pNeighbour->GetObjectId() != 0) continue;
        if (AppendUniqueRecord(pNeighbour, list)) ++nAdded;
    }
    return nAdded;
}

int OccupyAreaHexes(CAreaData& area)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(&area)) return 0;
    CHexData* const pCentre = area.GetRecordSecondHex();
    const CForceData* const pForce = area.GetForce();
    CPersonData* const pPerson = area.GetAssignedPerson();
    const int nCentreUnit = pCentre ? pCentre->GetArmyUnitIndex() : 0;
    const bool bUnitOnCentre = nCentreUnit >= kFirstUnit && nCentreUnit <= kLastUnit;
    const bool bPersonHolds =
        IsValidRecord(pPerson) && IsValidRecord(pForce) && pPerson->GetForce() == pForce;
    if (!pCentre || !pForce || (!bUnitOnCentre && !bPersonHolds)) return 0;
    const int nForceId = pForce->GetId();
    if (IsHostileUnitInArea(*pRoot, area, nForceId)) return 0;
    const int nGain = ComputeOccupationGain(&area);
    if (nGain <= 0) return 0;

    qlib::ptr_list<CHexData*> candidates;
    bool bOwnsHex = false;
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(area)) {
        if (!pHex || pHex->GetForceId() != nForceId) continue;
        bOwnsHex = true;
        CollectSpreadHexes(pHex, pForce, true, candidates);
    }
    if (!bOwnsHex || candidates.Size() == 0) return 0;

    std::map<const CHexData*, SCandidateKey> keys;
    qlib::ptr_list<CHexData*> route;
    for (const CHexData* const pCandidate : candidates) {
        route.ClearSharedList();
        int nCost = 0;
        if (!BuildRouteBetweenHexesWithCost(pCentre, pCandidate, false, route, nCost, 0)) nCost = kNoRouteCost;
        keys[pCandidate] = {nCost, HexDistance(pCentre->GetId(), pCandidate->GetId())};
    }
    SortRecordList(candidates, [&keys](const CHexData* pA, const CHexData* pB) {
        const SCandidateKey& a = keys.at(pA);
        const SCandidateKey& b = keys.at(pB);
        if (a.m_nCost != b.m_nCost) return a.m_nCost < b.m_nCost;
        if (a.m_nDistance != b.m_nDistance) return a.m_nDistance < b.m_nDistance;
        return pA->GetId() < pB->GetId();
    });

    int nTaken = 0;
    for (CHexData* const pHex : candidates) {
        if (nTaken >= nGain) break;
        pHex->SetForceId(nForceId);
        GetHexOwnerRecord().Record(pHex->GetId(), nForceId);
        ++nTaken;
    }

    CPersonData* const pHolder =
        IsValidRecord(pPerson) ? pPerson : pRoot->FindPerson(GetArmyUnitOnHex(pCentre)->GetLeader());
    if (nTaken > 0 && MayGainExperience(pHolder))
        GainAbilityExperience(pHolder, kExperienceAbility, nTaken / kExperienceDivisor);
    return nTaken;
}

bool RunAreaTerritoryStep()
{
    GetHexOwnerRecord().Clear();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return true;
    for (int nArea = 0; nArea <= record_ids::kMaxArea; ++nArea) {
        CAreaData* const pArea = pRoot->GetArea(nArea);
        if (pArea && IsValidRecord(pArea)) OccupyAreaHexes(*pArea);
    }
    return true;
}
