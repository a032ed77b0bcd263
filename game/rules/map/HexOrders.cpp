#include "game/rules/map/HexOrders.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/map/HexGrid.h"

#include <algorithm>

namespace {

constexpr int kMaxTerrainId = 30;
constexpr int kMaxFootholdId = 61;

} // namespace

void CHexData::SetFireDuration(int nHours)
{
    if (!IsValid()) return;
    const int nStored = std::clamp(nHours, 0, kMaxFireHours);
    SetConditionTime(nStored);
    GetRulePresentation().SetHexFireMarker(GetId(), nStored > 0);
}

void CHexData::SetTerrainIdChecked(int nTerrainId)
{
    if (IsValid() && nTerrainId >= 1 && nTerrainId <= kMaxTerrainId) SetTerrainId(nTerrainId);
}

void SetHexArmyUnitAt(int nHexId, int nArmyUnitId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const bool bOnMap = nHexId >= 0 && nHexId < record_ids::kNoHex;
    pRoot->GetHex(bOnMap ? nHexId : 0)->SetArmyUnitIndex(nArmyUnitId);
}

void RegisterArmyUnitsOnHexes()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (pUnit && !IsArmyUnitGarrisoned(pUnit)) SetHexArmyUnitAt(pUnit->GetHexId(), pUnit->GetId());
    }
}

int ClampFootholdIdByKind(int nFootholdId)
{
    return nFootholdId >= 0 && nFootholdId <= kMaxFootholdId ? nFootholdId : 0;
}

void CArmyUnitData::PassHexesToPresentation(const int* pHexIds, int nCount) const
{
    if (!IsValid() || !GetVisual() || !pHexIds || nCount <= 0) return;
    GetRulePresentation().SetArmyUnitAttackHexes(GetId(), pHexIds, nCount);
}

void CArmyUnitData::RaisePresentationLevel(int nLevel) const
{
    if (IsValid() && GetVisual()) GetRulePresentation().RaiseHitReaction(GetId(), nLevel);
}
