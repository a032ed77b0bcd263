#include "game/data/records/PolicyData.h"

#include "game/data/records/TableRecordHelpers.h"
#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"

using table_records::At;
using table_records::ClampByte;
using table_records::ClampWord;
using table_records::Slot;

// --- CPolicyData -----------------------------------------------------------

int CPolicyData::GetId() const
{
    return PoolPositionOf(this);
}

void CPolicyData::Reset()
{
    table_records::ResetFields(*this);
}

bool CPolicyData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);        // 11
    stream.SerializeArray(m_szTextB);       // 31
    stream.SerializeArray(m_szDescription); // 63
    stream.SerializeArray(m_effects);       // 8 x u8
    stream.Serialize(m_nIconValue);         // u8, byte A
    stream.Serialize(m_nFlags);             // u8, byte B
    stream.Serialize(m_nValue);             // u16
    return IsStreamClean(stream);
}

int CPolicyData::GetEffect(int n) const
{
    return At(m_effects, n);
}

void CPolicyData::SetEffect(int n, int nEffectId)
{
    if (std::uint8_t* const p = Slot(m_effects, n)) *p = ClampByte(nEffectId);
}

int CPolicyData::CountEffects() const
{
    int nCount = 0;
    for (const std::uint8_t nEffect : m_effects) {
        if (nEffect < 1 || nEffect > kMaxEffectId) break;
        ++nCount;
    }
    return nCount;
}

void CPolicyData::SetIconValue(int nValue)
{
    m_nIconValue = ClampByte(nValue);
}

void CPolicyData::SetFlags(int nValue)
{
    m_nFlags = ClampByte(nValue);
}

void CPolicyData::SetValue(int nValue)
{
    m_nValue = ClampWord(nValue);
}

// --- CPolicyEffectData -----------------------------------------------------

int CPolicyEffectData::GetId() const
{
    return PoolPositionOf(this);
}

void CPolicyEffectData::Reset()
{
    table_records::ResetFields(*this);
}

bool CPolicyEffectData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);        // 21
    stream.SerializeArray(m_szDescription); // 61
    stream.SerializeArray(m_values);        // 10 x u16
    return IsStreamClean(stream);
}

int CPolicyEffectData::GetValueByCount(int n) const
{
    return At(m_values, n);
}

void CPolicyEffectData::SetValueByCount(int n, int nValue)
{
    if (std::uint16_t* const p = Slot(m_values, n)) *p = ClampWord(nValue);
}

// --- CKingdomData ----------------------------------------------------------

int CKingdomData::GetId() const
{
    return PoolPositionOf(this);
}

void CKingdomData::Reset()
{
    table_records::ResetFields(*this);
}

bool CKingdomData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);        // 5
    stream.SerializeArray(m_szTextB);       // 13
    stream.SerializeArray(m_szDescription); // 61
    stream.SerializeArray(m_bytesA);        // 2 x u8
    stream.Serialize(m_nByteB);             // u8
    return IsStreamClean(stream);
}

int CKingdomData::GetByteA(int n) const
{
    return At(m_bytesA, n);
}

// --- CTacticsData ----------------------------------------------------------

int CTacticsData::GetId() const
{
    return PoolPositionOf(this);
}

void CTacticsData::Reset()
{
    table_records::ResetFields(*this);
}

bool CTacticsData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);  // 9
    stream.SerializeArray(m_szTextB); // 37
    stream.Serialize(m_nByteA);       // u8
    stream.Serialize(m_nWordA);       // u16
    stream.Serialize(m_nByteB);       // u8
    stream.SerializeArray(m_wordsB);  // 9 x u16
    stream.SerializeArray(m_bytesC);  // 5 x u8
    stream.Serialize(m_nKind);        // u8
    stream.Serialize(m_nByteD);       // u8
    for (auto& pair : m_pairs) stream.SerializeArray(pair); // pairs E, F, G: 3 x 2 x u8
    stream.Serialize(m_nByteH);       // u8
    stream.Serialize(m_nValueI);      // u32
    return IsStreamClean(stream);
}

bool CTacticsData::IsInIdRange31To130() const
{
    const int nId = GetId();
    return nId >= 31 && nId <= 130;
}

void CTacticsData::SetKind(int nKind)
{
    m_nKind = ClampByte(nKind);
}

int CTacticsData::GetCutinCategory() const
{
    // Kind 0 and every kind above 23 have no cut-in of their own.
    static constexpr std::array<std::uint8_t, 24> kCategories = {
        0,                // 0
        0,                // 1
        3, 3, 3,          // 2..4
        2, 2, 2, 2, 2,    // 5..9
        3, 3, 3, 3, 3,    // 10..14
        4,                // 15
        3,                // 16
        1,                // 17
        0,                // 18
        4, 4,             // 19, 20
        2,                // 21
        3, 3,             // 22, 23
    };
    return At(kCategories, m_nKind);
}

int CTacticsData::GetWordB(int n) const
{
    return At(m_wordsB, n);
}

int CTacticsData::GetByteC(int n) const
{
    return At(m_bytesC, n);
}

int CTacticsData::GetPair(int n, int m) const
{
    return n >= 0 && n < 3 ? At(m_pairs[static_cast<std::size_t>(n)], m) : 0;
}

int CTacticsData::GetEffectKind(int nSlot) const
{
    if (nSlot == 0) return m_nKind;
    return nSlot == 1 ? m_nByteD : 0;
}

void CTacticsData::SetEffect(int nSlot, int nKind, int nRange, int nPower, int nValue)
{
    if (nSlot != 0 && nSlot != 1) return;
    (nSlot == 0 ? m_nKind : m_nByteD) = ClampByte(nKind);
    const auto n = static_cast<std::size_t>(nSlot);
    m_pairs[0][n] = ClampByte(nRange);
    m_pairs[1][n] = ClampByte(nPower);
    m_pairs[2][n] = ClampByte(nValue);
}

// --- CFormationData --------------------------------------------------------

int CFormationData::GetId() const
{
    return PoolPositionOf(this);
}

void CFormationData::Reset()
{
    table_records::ResetFields(*this);
}

bool CFormationData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);        // 5
    stream.SerializeArray(m_szTextB);       // 13
    stream.SerializeArray(m_szTextC);       // 7
    stream.SerializeArray(m_szDescription); // 81
    stream.Serialize(m_nKind);              // u8
    stream.Serialize(m_nByteA);             // u8
    stream.SerializeArray(m_thresholds);    // 2 x u8
    stream.SerializeArray(m_bytesB);        // 5 x u8
    stream.SerializeArray(m_wordsC);        // 9 x u16
    stream.Serialize(m_nWordD);             // u16
    stream.SerializeArray(m_bytesE);        // 5 x u8
    stream.Serialize(m_nByteF);             // u8
    return IsStreamClean(stream);
}

void CFormationData::SetKind(int nKind)
{
    m_nKind = ClampByte(nKind);
}

int CFormationData::GetSoldierThreshold(int n) const
{
    return At(m_thresholds, n) * 100;
}

void CFormationData::SetThreshold(int n, int nHundreds)
{
    if (std::uint8_t* const p = Slot(m_thresholds, n)) *p = ClampByte(nHundreds);
}

int CFormationData::GetParam(int n) const
{
    if (n == kParamMobility) return m_nByteA;
    if (n == kParamFirstThreshold || n == kParamSecondThreshold) return At(m_thresholds, n - kParamFirstThreshold);
    return At(m_bytesB, n - 5);
}

void CFormationData::SetParam(int n, int nValue)
{
    if (n == kParamMobility) {
        m_nByteA = ClampByte(nValue);
    } else if (n == kParamFirstThreshold || n == kParamSecondThreshold) {
        SetThreshold(n - kParamFirstThreshold, nValue);
    } else if (std::uint8_t* const p = Slot(m_bytesB, n - 5)) {
        *p = ClampByte(nValue);
    }
}

int CFormationData::GetByteB(int n) const
{
    return At(m_bytesB, n);
}

int CFormationData::GetWordC(int n) const
{
    return At(m_wordsC, n);
}

void CFormationData::SetTacticsAptitude(int nKind, int nPercent)
{
    if (nKind < 0 || nKind >= static_cast<int>(m_wordsC.size())) return;
    m_wordsC[static_cast<std::size_t>(nKind)] = static_cast<std::uint16_t>(nPercent);
}

int CFormationData::GetByteE(int n) const
{
    return At(m_bytesE, n);
}
