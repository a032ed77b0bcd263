// pending: the fire strategy's success rate. The real rule weighs the
// actor's ability 2 against the defender's (the governor of a city or gate
// on the hex, else the leader of the army unit there), adds the terrain's
// proneness to fire and the defender's statuses, answers 100 for an actor
// with personality effect 25 and raises the rate by his unit's effect 26.
// Stand-in: half the actor's effective ability 2, at least 5; 0 for an
// actor or hex that is not valid.

#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"

#include <algorithm>

int CPersonData::ComputeHexActionSuccessRate(const CHexData* pHex) const
{
    if (!IsValid() || !IsValidRecord(pHex)) return 0;
    constexpr int kMinimumRate = 5;
    return std::max(kMinimumRate, GetEffectiveAbility(2) / 2);
}
