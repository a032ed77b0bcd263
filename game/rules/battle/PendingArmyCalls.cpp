// pending: the army evaluation and route rules the battle rules call; see
// PendingArmyCalls.h.

#include "game/rules/battle/PendingArmyCalls.h"

namespace {
constexpr int kNoHex = 48400;
}

float PendingEvaluateArmyUnitMobility(const CArmyUnitData* pUnit, int nFormationId, int nIncludeTemporary)
{
    (void)pUnit;
    (void)nFormationId;
    (void)nIncludeTemporary;
    return 0.0f;
}

bool PendingBuildHexRouteThroughWaypoints(const CArmyUnitData* pUnit, int nFromHex, int nToHex, int nOptions)
{
    (void)pUnit;
    (void)nOptions;
    return nFromHex >= 0 && nFromHex < kNoHex && nToHex >= 0 && nToHex < kNoHex;
}
