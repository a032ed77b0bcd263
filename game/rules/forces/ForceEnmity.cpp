// A force's enmity record and the coalition mark.

#include "game/rules/forces/ForceEnmity.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"

#include <algorithm>

namespace {

constexpr int kCity = 5;
constexpr int kGate = 6;
constexpr int kMapObject = 11;
constexpr int kArmyUnit = 27;
constexpr int kNone = 255;

// What AddEnmity reads of the location: its owner, the owner of the city
// it belongs to, and the terrain it lies on.
struct SLocationView {
    bool m_bValid = false;
    int m_nOwner = 0;
    int m_nCityOwner = 0;
    int m_nTerrain = 0;
};

SLocationView ViewLocation(const IGameData* pLocation)
{
    SLocationView view;
    if (!IsValidRecord(pLocation)) return view;
    if (const auto* const pFoothold = dynamic_cast<const CFootholdData*>(pLocation)) {
        view.m_bValid = true;
        view.m_nOwner = pFoothold->GetForceId();
        const CCityData* const pCity = pFoothold->GetCity();
        view.m_nCityOwner = pCity ? pCity->GetForceId() : 0;
        view.m_nTerrain = pFoothold->GetHex() ? pFoothold->GetHex()->GetTerrainId() : 0;
    } else if (const auto* const pHex = dynamic_cast<const CHexData*>(pLocation)) {
        view.m_bValid = true;
        view.m_nOwner = pHex->GetForceId();
        const CAreaData* const pArea = pHex->GetArea();
        const CCityData* const pCity = pArea ? pArea->GetCity() : nullptr;
        view.m_nCityOwner = pCity ? pCity->GetForceId() : 0;
        view.m_nTerrain = pHex->GetTerrainId();
    }
    return view;
}

} // namespace

SEnmityAmounts& GetEnmityAmounts()
{
    static SEnmityAmounts amounts;
    return amounts;
}

bool CForceData::AddEnmity(const IGameData* pLocation, int nActorForceId, int nActKind, int nDamage, bool bDirect)
{
    // 1. Only acts against cities, gates, map objects, army units or no kind.
    if (nActKind != kCity && nActKind != kGate && nActKind != kMapObject && nActKind != kArmyUnit &&
        nActKind != kNone) {
        return false;
    }
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return false;
    const CWorldData* const pWorld = pRoot->GetWorldState();

    // 2. A coalition member that has not yet acted, acting against the
    // coalition's target force.
    const int nFlags = GetFlags();
    const bool bPairCase = pWorld && pWorld->GetCoalitionTargetForceId() != 0 &&
                           (nFlags & kFlagCoalitionMember) != 0 && (nFlags & kFlagActedAgainstTarget) == 0 &&
                           nActorForceId == pWorld->GetCoalitionTargetForceId();

    // 3. Whether the act concerns the enmity record: the owner of the
    // foothold it names.
    bool bMatch = false;
    const int nEnmityForce = GetHostilityTargetForce();
    if (nEnmityForce >= 1 && nEnmityForce <= kForceCount - 1 && GetHostilityValue() < enmity::kMaxPoints) {
        const CFootholdData* const pNamed = pRoot->FindFoothold(GetHostilityTargetFoothold());
        const int nOwner = pNamed ? pNamed->GetForceId() : 0;
        const SLocationView location = ViewLocation(pLocation);
        const bool bLocationMatch =
            location.m_bValid && location.m_nOwner == nOwner && location.m_nCityOwner == nOwner;
        bMatch = nActorForceId == nOwner ? (bDirect || nDamage > 0 || bLocationMatch) : bLocationMatch;
    }

    // 4. The coalition mark.
    if (bPairCase) {
        if (bDirect) SetFlags(nFlags | kFlagActedAgainstTarget);
        if (!bMatch) return true;
    } else if (!bMatch) {
        return false;
    }

    // 5. The points.
    const SEnmityAmounts& amounts = GetEnmityAmounts();
    int nAdd = 0;
    if (nDamage > 0) {
        if (nActKind == kArmyUnit) nAdd += amounts.m_nArmyUnitDamageFactor * nDamage / 10;
        if (nActKind == kCity || nActKind == kGate || nActKind == kMapObject) {
            nAdd += amounts.m_nBuildingDamageFactor * nDamage / 10;
        }
    }
    if (bDirect) {
        if (nActKind == kCity || nActKind == kGate) nAdd += amounts.m_nFootholdAct;
        if (nActKind == kMapObject) nAdd += amounts.m_nObjectAct;
        if (nActKind == kArmyUnit) nAdd += amounts.m_nArmyUnitAct;
    }
    const SLocationView location = ViewLocation(pLocation);
    if (location.m_bValid) {
        nAdd += amounts.m_nLocationBase;
        if (location.m_nTerrain >= enmity::kFirstFootholdTerrain && location.m_nTerrain <= enmity::kLastFootholdTerrain) {
            nAdd += amounts.m_nFootholdTerrain;
        }
    }
    // 6. Within 0..60000 (the setter clamps).
    SetHostilityValue(std::clamp(GetHostilityValue() + nAdd, 0, enmity::kMaxPoints));
    return true;
}
