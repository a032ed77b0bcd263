#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"

#include <algorithm>

namespace {

template <class T> T ClampTo(int nValue, int nLow, int nHigh)
{
    return static_cast<T>(std::clamp(nValue, nLow, nHigh));
}

} // namespace

// Troops, caution entries and campaigns.

int CTroopsData::GetId() const
{
    return PoolPositionOf(this);
}

int CCautionTroopsData::GetId() const
{
    return PoolPositionOf(this);
}

int CCautionArmyUnitData::GetId() const
{
    return PoolPositionOf(this);
}

int CCampaignData::GetId() const
{
    return PoolPositionOf(this);
}
