#include "game/ai/nodes/troops/TroopsMarchSteps.h"

#include "game/ai/planning/RelayPlanners.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"

#include <algorithm>

namespace troops_march {

namespace {

using record_ids::kNoHex;
constexpr int kRelayHexes = 10;
constexpr int kRoughTerrain = 7;
constexpr int kMarchFacility = 3;
constexpr int kLastCityId = 51;
constexpr int kGateNumberBase = 51;
constexpr int kLastFootholdId = 61;
constexpr int kOrderArea = 13;
constexpr int kOrderOccupyCity = 4;
constexpr int kOrderOccupyGate = 5;
constexpr int kOrderBuild = 8;
constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kTargetHex = 9;

CHexData* HexRecord(int nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && nHexId >= 0 && nHexId < kNoHex ? pRoot->GetHex(nHexId) : nullptr;
}

int OwnerOf(const CHexData& hex)
{
    const int nForce = hex.GetForceId();
    return nForce > 51 ? 0 : nForce;
}

} // namespace

CTroopsData* ValidTroops(void* pContext)
{
    auto* const pTroops = static_cast<CTroopsData*>(pContext);
    return IsValidRecord(pTroops) ? pTroops : nullptr;
}

bool IsNoMarchPurpose(int nPurpose)
{
    return nPurpose == 0 || nPurpose == 7 || nPurpose == 17 || nPurpose == 18;
}

int CollectRelayAreas(const CTroopsData& troops, ERelayWalk walk, bool bDistinct,
                      qlib::ptr_list<CAreaData*>& areas)
{
    areas.ClearSharedList();
    for (int n = 0; n < kRelayHexes; ++n) {
        const int nHexId = troops.GetWaypoint(n);
        const CHexData* const pHex = HexRecord(nHexId);
        if (!pHex) {
            if (walk == ERelayWalk::StopAtEmpty) break;
            continue;
        }
        CAreaData* const pArea = pHex->GetArea();
        if (!IsValidRecord(pArea) || pArea->GetCentreHexId() != nHexId) continue;
        if (bDistinct && Holds(areas, pArea)) continue;
        areas.AppendToSharedList(pArea);
    }
    return static_cast<int>(areas.Size());
}

int CollectRelayHexes(const CTroopsData& troops, qlib::ptr_list<CHexData*>& hexes)
{
    hexes.ClearSharedList();
    for (int n = 0; n < kRelayHexes; ++n) {
        CHexData* const pHex = HexRecord(troops.GetWaypoint(n));
        if (!pHex) break;
        hexes.AppendToSharedList(pHex);
    }
    return static_cast<int>(hexes.Size());
}

int AreaShare(const CAreaData& area, int nForceId, EShare share)
{
    int nCount = 0;
    int nHexes = 0;
    for (const CHexData* const pHex : CAreaHexIterator::RangeOf(area)) {
        ++nHexes;
        const int nOwner = OwnerOf(*pHex);
        bool bCounts = nOwner == nForceId;
        if (!bCounts && share != EShare::Own) bCounts = !IsForceHostileTo(nForceId, nOwner);
        if (!bCounts && share == EShare::Attack) bCounts = pHex->GetTerrainId() == kRoughTerrain;
        if (bCounts) ++nCount;
    }
    // An area of no hexes holds no share of anything.
    return nHexes == 0 ? 0 : nCount * 100 / nHexes;
}

int SeatOwner(const CAreaData& area)
{
    const CHexData* const pSeat = HexRecord(area.GetCentreHexId());
    return pSeat ? OwnerOf(*pSeat) : 0;
}

void RemoveRelayHexesEqualTo(CTroopsData& troops, int nHexId, bool bStopAtEmpty)
{
    for (int n = 0; n < kRelayHexes;) {
        const int nRelay = troops.GetWaypoint(n);
        if (bStopAtEmpty && nRelay == kNoHex) break;
        if (nRelay == nHexId) {
            // The later hexes move down: look at the same slot again.
            RemoveTroopsRelayHex(troops, n);
            if (nHexId == kNoHex) break;
            continue;
        }
        ++n;
    }
}

void OrderOccupation(const qlib::ptr_list<CArmyUnitData*>& units, const CFootholdData* pFoothold, bool bAll)
{
    if (!IsValidRecord(pFoothold)) return;
    const int nId = pFoothold->GetFootholdId();
    if (nId < 1 || nId > kLastFootholdId) return;
    const bool bCity = nId <= kLastCityId;
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit || (!bAll && pUnit->GetOrderKind() != kOrderArea)) continue;
        pUnit->SetOrderKind(bCity ? kOrderOccupyCity : kOrderOccupyGate);
        pUnit->SetTarget(bCity ? kTargetCity : kTargetGate, bCity ? nId : nId - kGateNumberBase);
    }
}

void DropNextStepOnOwnHex(CArmyUnitData& unit)
{
    if (unit.GetNextHex() == unit.GetHexId()) unit.SetNextHex(kNoHex);
}

void ClearUnitRoutes(const qlib::ptr_list<CArmyUnitData*>& units)
{
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        ClearArmyRelayHexes(*pUnit);
        DropNextStepOnOwnHex(*pUnit);
    }
}

bool IsHexEnterable(int nHexId, int nMode, int nForceId)
{
    const CHexData* const pHex = HexRecord(nHexId);
    return pHex && IsHexPassable(pHex, nMode != 0, nForceId, false);
}

int FirstEnterableNeighbour(int nHexId, int nForceId)
{
    for (int nDirection = 1; nDirection <= 6; ++nDirection) {
        const int nNeighbour = GetNeighborHexId(nHexId, nDirection);
        if (nNeighbour != kNoHex && IsHexEnterable(nNeighbour, 0, nForceId)) return nNeighbour;
    }
    return kNoHex;
}

CFacilityData* MarchFacility()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetFacility(kMarchFacility) : nullptr;
}

void OrderBuild(CArmyUnitData& unit, int nSiteHex)
{
    const CFacilityData* const pFacility = MarchFacility();
    const int nFacility = pFacility ? std::clamp(pFacility->GetId(), 0, record_ids::kMaxFacility) : 0;
    unit.SetOrderKind(kOrderBuild);
    unit.SetTarget(kTargetHex, nSiteHex);
    unit.SetByteH(nFacility);
    unit.SetHexWordF(nSiteHex);
    DropNextStepOnOwnHex(unit);
}

} // namespace troops_march
