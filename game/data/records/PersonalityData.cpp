#include "game/data/records/PersonalityData.h"

#include "game/data/records/TableRecordHelpers.h"
#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>

using table_records::At;
using table_records::ClampByte;
using table_records::ClampWord;
using table_records::ResetFields;
using table_records::Slot;

namespace {

template <std::size_t N> bool IsIndex(int n)
{
    return n >= 0 && static_cast<std::size_t>(n) < N;
}

} // namespace

// --- CPersonalityData ------------------------------------------------------

int CPersonalityData::GetId() const
{
    return PoolPositionOf(this);
}

void CPersonalityData::Reset()
{
    ResetFields(*this);
}

bool CPersonalityData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);        // 11
    stream.SerializeArray(m_szTextB);       // 31
    stream.SerializeArray(m_szDescription); // 81
    stream.Serialize(m_nWordA);             // u16
    stream.Serialize(m_nKind);              // u8
    stream.Serialize(m_nByteB);             // u8
    stream.Serialize(m_nWordB);             // u16
    stream.Serialize(m_effectKinds[0]);     // u8
    stream.Serialize(m_effectValues[0]);    // i16
    stream.Serialize(m_effectKinds[1]);     // u8
    stream.Serialize(m_effectValues[1]);    // i16
    stream.Serialize(m_nByteC);             // u8
    stream.Serialize(m_nByteD);             // u8
    stream.Serialize(m_nValueA);            // u32
    stream.Serialize(m_nValueB);            // u32
    return IsStreamClean(stream);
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

int CPersonalityData::GetEffectKind(int n) const
{
    return At(m_effectKinds, n);
}

void CPersonalityData::SetKind(int nKind)
{
    m_nKind = ClampByte(nKind);
}

void CPersonalityData::SetTrigger(int nKind, std::int32_t nParam)
{
    m_nKind = ClampByte(nKind);
    m_nValueA = static_cast<std::uint32_t>(nParam);
}

void CPersonalityData::SetRecipientCondition(int nKind, std::int32_t nParam)
{
    m_nByteB = ClampByte(nKind);
    m_nValueB = static_cast<std::uint32_t>(nParam);
}

int CPersonalityData::GetKindWeight() const
{
    switch (m_nKind) {
    case 2: case 3: case 23: case 24:
        return 1;
    case 9: case 10: case 21: case 22: case 31: case 32: case 39: case 40:
        return kHeavyKindWeight;
    default:
        return 0;
    }
}

// --- CPostData -------------------------------------------------------------

int CPostData::GetId() const
{
    return PoolPositionOf(this);
}

void CPostData::Reset()
{
    ResetFields(*this);
}

bool CPostData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);         // 9
    stream.SerializeArray(m_szTextB);        // 25
    stream.Serialize(m_nCommandLimit);       // u16
    stream.Serialize(m_nByteA);              // u8
    stream.Serialize(m_nByteB);              // u8
    stream.SerializeArray(m_abilityBonuses); // 5 x u8
    stream.Serialize(m_nByteC);              // u8
    return IsStreamClean(stream);
}

void CPostData::SetCommandLimit(int nValue)
{
    m_nCommandLimit = ClampWord(nValue);
}

int CPostData::GetAbilityBonus(int n) const
{
    return At(m_abilityBonuses, n);
}

void CPostData::SetAbilityBonus(int n, int nValue)
{
    if (std::uint8_t* const p = Slot(m_abilityBonuses, n)) *p = ClampByte(nValue);
}

// --- CRankData -------------------------------------------------------------

int CRankData::GetId() const
{
    return PoolPositionOf(this);
}

void CRankData::Reset()
{
    ResetFields(*this);
}

bool CRankData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);         // 11
    stream.SerializeArray(m_szTextB);        // 25
    stream.SerializeArray(m_szDescription);  // 81
    stream.Serialize(m_nCommandLimit);       // u16
    stream.Serialize(m_nAssignedSlots);      // u8, byte A
    stream.SerializeArray(m_abilityBonuses); // 5 x u8
    stream.Serialize(m_nByteB);              // u8
    stream.Serialize(m_nByteC);              // u8
    return IsStreamClean(stream);
}

void CRankData::SetCommandLimit(int nValue)
{
    m_nCommandLimit = ClampWord(nValue);
}

int CRankData::GetAbilityBonus(int n) const
{
    return At(m_abilityBonuses, n);
}

void CRankData::SetAbilityBonus(int n, int nValue)
{
    if (std::uint8_t* const p = Slot(m_abilityBonuses, n)) *p = ClampByte(nValue);
}

// --- CDoctrineData ---------------------------------------------------------

int CDoctrineData::GetId() const
{
    return PoolPositionOf(this);
}

void CDoctrineData::Reset()
{
    ResetFields(*this);
}

bool CDoctrineData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);        // 7
    stream.SerializeArray(m_szTextB);       // 19
    stream.SerializeArray(m_szDescription); // 61
    stream.Serialize(m_nByteA);             // u8
    stream.SerializeArray(m_groupBonuses);  // 5 x u8
    stream.SerializeArray(m_groupTargets);  // 5 x u8
    stream.Serialize(m_nPosition);          // u8
    return IsStreamClean(stream);
}

void CDoctrineData::SetPosition(int nValue)
{
    m_nPosition = ClampByte(nValue);
}

int CDoctrineData::GetGroupBonus(int n) const
{
    return At(m_groupBonuses, n);
}

void CDoctrineData::SetGroupBonus(int n, int nValue)
{
    if (std::uint8_t* const p = Slot(m_groupBonuses, n)) *p = ClampByte(nValue);
}

int CDoctrineData::GetGroupTarget(int n) const
{
    return At(m_groupTargets, n);
}

void CDoctrineData::SetGroupTarget(int n, int nValue)
{
    if (std::uint8_t* const p = Slot(m_groupTargets, n)) *p = ClampByte(nValue);
}

// --- Experience entries ----------------------------------------------------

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
