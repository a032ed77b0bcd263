// Which hexes an army unit may step onto, as the hex path searches ask it
// for every neighbour they look at.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"

namespace {

constexpr int kCityTerrain = 16;
constexpr int kGateTerrain = 17;
constexpr int kTargetCity = 5;
constexpr int kOrderFireAttack = 16;
constexpr int kOrderEnterCity = 2;
// A unit farther than this from a city's hex may step onto the city's
// hexes when it is aimed at the city.
constexpr int kCityApproachDistance = 2;

// pending: the city-entry rule test (city hex, 1, hex) of the movement
// rules, which decides on which of its hexes a city takes in its own units.
// Until it is built every hex of the city lets them in.
bool PassesCityEntryTest(int /*nCityHex*/, const CHexData& /*hex*/)
{
    return true;
}

bool MayEnterCityHex(const CArmyUnitData* pUnit, const CHexData& hex)
{
    if (!IsValidRecord(pUnit)) return true;
    const CCityData* const pCity = hex.GetCity();
    if (!IsValidRecord(pCity)) return false;
    if (pUnit->GetOrderKind() != kOrderFireAttack) {
        // The current target: the locked one when there is one, else the
        // order target; it must be this very city.
        const bool bLocked = pUnit->GetLockedTargetKind() != CArmyUnitData::kNoTargetKind;
        const int nKind = bLocked ? pUnit->GetLockedTargetKind() : pUnit->GetTargetKind();
        const int nIndex = bLocked ? pUnit->GetLockedTargetIndex() : pUnit->GetTargetIndex();
        if (nKind != kTargetCity || nIndex != pCity->GetFootholdId()) return false;
    }
    const int nCityHex = pCity->GetHexId();
    if (pUnit->GetHexId() > record_ids::kMaxHex || nCityHex > record_ids::kMaxHex) return false;
    if (HexDistance(pUnit->GetHexId(), nCityHex) > kCityApproachDistance) return true;
    const int nOrder = pUnit->GetOrderKind();
    return pUnit->GetForceId() == pCity->GetForceId() &&
           (nOrder == kOrderEnterCity || nOrder == CArmyUnitData::kOrderReturnHomeCity) &&
           PassesCityEntryTest(nCityHex, hex);
}

} // namespace

bool CArmyUnitData::CanEnterHex(const CArmyUnitData* pUnit, const CHexData* pHex, int nForceId,
                                bool bOwnObjectRule)
{
    if (!IsValidRecord(pHex) || !IsValidRecord(pHex->GetTerrain())) return false;
    if (IsHexPassable(pHex, false, nForceId, bOwnObjectRule)) return true;
    switch (pHex->GetTerrainId()) {
    case kCityTerrain:
        return MayEnterCityHex(pUnit, *pHex);
    case kGateTerrain: {
        const CGateData* const pGate = pHex->GetGate();
        return IsValidRecord(pGate) && pGate->GetHexId() == pHex->GetId();
    }
    default:
        return false;
    }
}
