#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"

#include <algorithm>

namespace {

template <class T> T ClampTo(int nValue, int nLow, int nHigh)
{
    return static_cast<T>(std::clamp(nValue, nLow, nHigh));
}

} // namespace

// Army units.

int CArmyUnitData::GetId() const
{
    return PoolPositionOf(this);
}

void CArmyUnitData::Reset()
{
    m_nUnitState = 0;
    m_nLeader = 0;
    m_nHex = 0;
}

void CArmyUnitData::SetUnitState(int nState)
{
    m_nUnitState = ClampTo<std::uint8_t>(nState, 0, 255);
}

void CArmyUnitData::SetLeader(int nPersonId)
{
    m_nLeader = ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

void CArmyUnitData::SetHexId(int nHexId)
{
    m_nHex = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

CHexData* CArmyUnitData::GetHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetHex(m_nHex) : nullptr;
}
