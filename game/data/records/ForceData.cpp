#include "game/data/records/ForceData.h"

#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"

#include <algorithm>

namespace {

constexpr int kDefaultColourIndex = 60;

} // namespace

int CForceData::GetId() const
{
    return PoolPositionOf(this);
}

void CForceData::Reset(bool bFull)
{
    m_nRuler = 0;
    m_nRankId = 0;
    m_nStrategist = 0;
    if (bFull) m_nColourIndex = kDefaultColourIndex;
}

void CForceData::SetRuler(int nPersonId)
{
    m_nRuler = static_cast<std::uint16_t>(std::clamp(nPersonId, 0, record_ids::kMaxPersonId));
}

int CForceData::GetRulerId() const
{
    return GetId() != 0 ? m_nRuler : kForceZeroRulerId;
}

CPersonData* CForceData::GetRuler() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindPerson(m_nRuler) : nullptr;
}

void CForceData::SetRankId(int nRankId)
{
    m_nRankId = static_cast<std::uint8_t>(std::clamp(nRankId, 0, 255));
}

CRankData* CForceData::GetRank() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetRank(m_nRankId) : nullptr;
}

void CForceData::SetStrategist(int nPersonId)
{
    m_nStrategist = static_cast<std::uint16_t>(std::clamp(nPersonId, 0, record_ids::kMaxPersonId));
}
