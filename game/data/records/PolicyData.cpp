#include "game/data/records/PolicyData.h"

#include "game/data/world/GorvData.h"

#include <algorithm>

int CPolicyData::GetId() const
{
    return PoolPositionOf(this);
}

void CPolicyData::SetValue(int nValue)
{
    m_nValue = static_cast<std::uint16_t>(std::clamp(nValue, 0, 65535));
}

int CPolicyEffectData::GetId() const
{
    return PoolPositionOf(this);
}

int CKingdomData::GetId() const
{
    return PoolPositionOf(this);
}

int CTacticsData::GetId() const
{
    return PoolPositionOf(this);
}

int CFormationData::GetId() const
{
    return PoolPositionOf(this);
}
