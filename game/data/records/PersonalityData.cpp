#include "game/data/records/PersonalityData.h"

#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>

namespace {

template <std::size_t N> bool IsIndex(int n)
{
    return n >= 0 && static_cast<std::size_t>(n) < N;
}

std::uint8_t ClampByte(int nValue)
{
    return static_cast<std::uint8_t>(std::clamp(nValue, 0, 255));
}

std::uint16_t ClampWord(int nValue)
{
    return static_cast<std::uint16_t>(std::clamp(nValue, 0, 65535));
}

} // namespace

int CPersonalityData::GetId() const
{
    return PoolPositionOf(this);
}

void CPersonalityData::Reset()
{
    m_effectKinds = {};
    m_effectValues = {};
}

int CPersonalityData::GetEffectValue(int nKind, int nDefault) const
{
    for (std::size_t i = 0; i < m_effectKinds.size(); ++i) {
        if (m_effectKinds[i] == nKind) return m_effectValues[i];
    }
    return nDefault;
}

void CPersonalityData::SetEffect(int n, int nKind, int nValue)
{
    if (!IsIndex<2>(n)) return;
    m_effectKinds[static_cast<std::size_t>(n)] = ClampByte(nKind);
    m_effectValues[static_cast<std::size_t>(n)] =
        static_cast<std::int16_t>(std::clamp(nValue, -32768, 32767));
}

int CPostData::GetId() const
{
    return PoolPositionOf(this);
}

void CPostData::Reset()
{
    m_nCommandLimit = 0;
    m_abilityBonuses = {};
}

void CPostData::SetCommandLimit(int nValue)
{
    m_nCommandLimit = ClampWord(nValue);
}

int CPostData::GetAbilityBonus(int n) const
{
    return IsIndex<kAbilityCount>(n) ? m_abilityBonuses[static_cast<std::size_t>(n)] : 0;
}

void CPostData::SetAbilityBonus(int n, int nValue)
{
    if (IsIndex<kAbilityCount>(n)) m_abilityBonuses[static_cast<std::size_t>(n)] = ClampByte(nValue);
}

int CRankData::GetId() const
{
    return PoolPositionOf(this);
}

void CRankData::Reset()
{
    m_nCommandLimit = 0;
    m_abilityBonuses = {};
}

void CRankData::SetCommandLimit(int nValue)
{
    m_nCommandLimit = ClampWord(nValue);
}

int CRankData::GetAbilityBonus(int n) const
{
    return IsIndex<kAbilityCount>(n) ? m_abilityBonuses[static_cast<std::size_t>(n)] : 0;
}

void CRankData::SetAbilityBonus(int n, int nValue)
{
    if (IsIndex<kAbilityCount>(n)) m_abilityBonuses[static_cast<std::size_t>(n)] = ClampByte(nValue);
}

int CDoctrineData::GetId() const
{
    return PoolPositionOf(this);
}

void CDoctrineData::Reset()
{
    m_szName = {};
    m_nPosition = 0;
}

void CDoctrineData::SetPosition(int nValue)
{
    m_nPosition = ClampByte(nValue);
}

void CDoctrineExpData::Reset()
{
    Set(0, 0, 0);
}

bool CDoctrineExpData::Serialize(ArchiveStream& stream)
{
    stream.Serialize(m_nThreshold);     // u32
    stream.Serialize(m_nGroupCapacity); // u8
    stream.Serialize(m_nLevelBonus);    // u8
    return stream.GetErrorCount() == 0;
}

void CDoctrineExpData::Set(std::uint32_t nThreshold, int nGroupCapacity, int nLevelBonus)
{
    m_nThreshold = nThreshold;
    m_nGroupCapacity = ClampByte(nGroupCapacity);
    m_nLevelBonus = ClampByte(nLevelBonus);
}

void CGrowthExpData::Reset()
{
    m_values = {};
}

bool CGrowthExpData::Serialize(ArchiveStream& stream)
{
    stream.SerializeArray(m_values); // 5 x u32
    return stream.GetErrorCount() == 0;
}

std::uint32_t CGrowthExpData::GetValue(int n) const
{
    return IsIndex<kAbilityCount>(n) ? m_values[static_cast<std::size_t>(n)] : 0;
}

void CGrowthExpData::SetValue(int n, std::uint32_t nValue)
{
    if (IsIndex<kAbilityCount>(n)) m_values[static_cast<std::size_t>(n)] = nValue;
}
