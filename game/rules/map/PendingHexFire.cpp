// pending: the hex fire rules: a hex catches fire only where its terrain
// can burn and no leader or governor with the fire immunity stands on it;
// the burning time goes to the burning countdown and the map's fire
// markers, and the unit on the hex speaks its line. The stand-in keeps the
// least of it: an enterable hex burns for the longer of its remaining time
// and the new one (at most 720).

#include "game/data/records/MapData.h"

#include <algorithm>

void CHexData::Ignite(int nBurningTime, int nFlag)
{
    (void)nFlag;
    if (GetTerrainMoveCost() == 0) return;
    const int nTime = std::clamp(nBurningTime, 0, 720);
    if (nTime > GetConditionTime()) SetConditionTime(nTime);
}
