#include "game/ai/nodes/troops/TroopsLeafNode.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"

#include <algorithm>

namespace troops_frame {

EPurposeTarget PurposeTargetKind(int nPurpose)
{
    switch (nPurpose) {
    case 1:
    case 19:
        return EPurposeTarget::Caution;
    case 3:
    case 13:
    case 14:
    case 15:
    case 16:
    case 21:
        return EPurposeTarget::Area;
    case 4:
    case 20:
        return EPurposeTarget::MapObject;
    case 5:
    case 6:
    case 7:
        return EPurposeTarget::Hex;
    default:
        return nPurpose >= 0 && nPurpose <= kMaxPurpose ? EPurposeTarget::Foothold : EPurposeTarget::None;
    }
}

bool IsNoMarchPurpose(int nPurpose)
{
    return nPurpose == 0 || nPurpose == kStandPurpose || nPurpose == 17 || nPurpose == 18;
}

int ClampHexId(int nHexId)
{
    return nHexId == record_ids::kNoHex ? nHexId : std::clamp(nHexId, 0, record_ids::kNoHex - 1);
}

int ClampOrderKind(int nOrderKind)
{
    return std::clamp(nOrderKind, 0, kMaxOrderKind);
}

int ClampStoredId(int nId)
{
    return std::clamp(nId, 0, kMaxStoredId);
}

int CollectArmyUnits(const CTroopsData& troops, qlib::ptr_list<CArmyUnitData*>& units)
{
    return troops.GetArmyUnits(units);
}

bool HasCampaignArmyUnit(const CTroopsData& troops)
{
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    return std::any_of(units.begin(), units.end(),
                       [](const CArmyUnitData* pUnit) { return pUnit && pUnit->GetCampaignId() != 0; });
}

CArmyUnitData* GetGovernorArmyUnit(const CTroopsData& troops)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CPersonData* const pLeader = pRoot->FindPerson(troops.GetLeaderId());
    CArmyUnitData* const pUnit = pLeader ? pLeader->GetArmyUnit(true) : nullptr;
    return pUnit ? pUnit : pRoot->GetArmyUnit(0);
}

CArmyUnitData* FirstArmyUnit(const CTroopsData& troops)
{
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    for (CArmyUnitData* const pUnit : units)
        if (pUnit) return pUnit;
    return nullptr;
}

CArmyUnitData* LeadArmyUnit(const CTroopsData& troops)
{
    CArmyUnitData* const pGoverned = GetGovernorArmyUnit(troops);
    return IsValidRecord(pGoverned) ? pGoverned : FirstArmyUnit(troops);
}

void OrderAllArmyUnits(const CTroopsData& troops, int nOrderKind, int nTargetKind, int nTargetIndex,
                       bool bClearRoute)
{
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        pUnit->SetOrderKind(ClampOrderKind(nOrderKind));
        pUnit->SetTarget(nTargetKind, nTargetIndex);
        if (!bClearRoute) continue;
        for (int n = 0; n < kUnitRelayHexes; ++n) pUnit->SetRouteHex(n, record_ids::kNoHex);
        pUnit->SetNextHex(record_ids::kNoHex);
    }
}

void SetTroopsRelayHex(CTroopsData& troops, int n, int nHexId)
{
    if (n < 0 || n >= CTroopsData::kWaypointCount) return;
    troops.SetWaypoint(n, ClampHexId(nHexId));
}

void FallBackToStand(CTroopsData& troops)
{
    troops.SetPurpose(kStandPurpose);
    if (const CArmyUnitData* const pFirst = FirstArmyUnit(troops))
        troops.SetTargetIndex(ClampStoredId(pFirst->GetHexId()));
}

} // namespace troops_frame
