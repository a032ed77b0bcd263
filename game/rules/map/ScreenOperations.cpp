// Rule operations for the screens and the map overlays.

#include "game/rules/map/ScreenOperations.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/ColorTables.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/map/HexGrid.h"

namespace {

constexpr int kFirstLinkSlot = 3;
constexpr int kLinkSlotCount = 3;
constexpr int kAllianceOnlyFacilityKind = 4;
constexpr int kCutInYear = 194;

} // namespace

void CollectLinkedArmyUnits(const CArmyUnitData* pUnit, int nSlot, qlib::ptr_list<CArmyUnitData*>& list)
{
    if (!IsValidRecord(pUnit)) return;
    list.ClearSharedList();
    const int nEntry = nSlot - kFirstLinkSlot;
    if (nEntry < 0 || nEntry >= kLinkSlotCount) return;
    CArmyUnitData* const pLinked = pUnit->GetLinkedUnit(nEntry);
    if (!IsValidRecord(pLinked)) return;
    list.AppendToSharedList(pLinked);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(pLinked->GetHexId(), kLinkRadii[nEntry], hexes);
    for (const CHexData* const pHex : hexes) {
        if (!IsHexOccupiedByArmyUnit(pHex)) continue;
        CArmyUnitData* const pOther = pRoot->GetArmyUnit(pHex->GetArmyUnitIndex());
        if (IsValidRecord(pOther) && pOther->GetLinkedUnitId(nEntry) == pLinked->GetId())
            list.AppendToSharedList(pOther);
    }
    hexes.ClearSharedList();
}

std::uint32_t GetForceFlagColor(const CForceData* pForce, bool bAdjust)
{
    if (!pForce || pForce->GetColourIndex() > kPaletteNoneEntry)
        return GetPaletteColor(kPaletteNoneEntry, bAdjust);
    return GetThirdPaletteColor(pForce->GetColourIndex(), bAdjust);
}

std::uint32_t GetForceFlagTextColor(const CForceData* pForce, bool bAdjust)
{
    if (!pForce || pForce->GetColourIndex() > kPaletteNoneEntry)
        return GetPaletteColor(kPaletteNoneEntry, bAdjust);
    return GetFourthPaletteColor(pForce->GetColourIndex(), bAdjust);
}

bool IsBeforeYear194()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld && pWorld->GetCurrentDate().m_nYear < kCutInYear;
}

int GetAbilityItemEffectKind(int nAbility)
{
    return nAbility + 1;
}

std::uint32_t CDistrictData::GetDistrictMarkerColor() const
{
    return IsValid() ? GetMarkerColor(GetKind(), true) : GetPaletteColor(kPaletteNoneEntry, true);
}

int CDistrictData::SumCityStocks() const
{
    int nSum = 0;
    for (const CCityData* const pCity : CDistrictCityIterator::RangeOf(*this)) {
        if (pCity) nSum += pCity->GetStock();
    }
    return nSum;
}

bool CObjectData::IsShownToPlayer() const
{
    if (!IsValid()) return false;
    const int nFacility = GetFacilityId();
    if (nFacility == 1 || nFacility == 2) return false;
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return false;
    const int nForceId = GetForceId() > record_ids::kMaxForce ? 0 : GetForceId();
    const CForceData* const pPlayer = pWorld->GetPlayerForce();
    if (pPlayer && pPlayer == pRoot->GetForce(nForceId)) return true;
    const CFacilityData* const pFacility = GetFacility();
    if (IsValidRecord(pFacility) && pFacility->GetKind() == kAllianceOnlyFacilityKind)
        return IsValidRecord(pPlayer) && pPlayer->GetAlliance(nForceId) != 0;
    return true;
}
