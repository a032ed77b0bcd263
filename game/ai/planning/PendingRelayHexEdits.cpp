// pending: the relay hex edits until the army relay route planners land.
#include "game/ai/planning/PendingRelayHexEdits.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/records/TroopsData.h"

namespace {
constexpr int kArmyRelayHexes = 5;
constexpr int kTroopsRelayHexes = 10;
} // namespace

void ClearArmyRelayHexes(CArmyUnitData& unit)
{
    for (int n = 0; n < kArmyRelayHexes; ++n) unit.SetRouteHex(n, record_ids::kNoHex);
}

void ClearTroopsRelayHexes(CTroopsData& troops)
{
    for (int n = 0; n < kTroopsRelayHexes; ++n) troops.SetWaypoint(n, record_ids::kNoHex);
}

void RemoveTroopsRelayHex(CTroopsData& troops, int k)
{
    if (k < 0) return;
    constexpr int kLast = kTroopsRelayHexes - 1;
    for (int n = k; n < kLast; ++n) troops.SetWaypoint(n, troops.GetWaypoint(n + 1));
    troops.SetWaypoint(kLast, record_ids::kNoHex);
}
