#include "game/data/records/DistrictData.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/random/TempStringPool.h"

#include <algorithm>
#include <cstdio>

namespace {

template <class T> T ClampTo(int nValue, int nLow, int nHigh)
{
    return static_cast<T>(std::clamp(nValue, nLow, nHigh));
}

// The icon group of the district-kind icons in an inline icon escape.
constexpr int kDistrictIconGroup = 9;

} // namespace

// Districts.

bool CDistrictData::IsValid() const
{
    return GetId() != 0 && m_nForceId != 0 && m_nKind != 0 && m_nHead != 0;
}

int CDistrictData::GetId() const
{
    return PoolPositionOf(this);
}

void CDistrictData::Reset()
{
    m_nForceId = 0;
    m_nKind = 0;
    m_nHead = 0;
    m_nPoints = 0;
    m_bytesA = {0, 0, 1, 0, 0, 0, 255};
    m_nMask = kResetMask;
    m_nByteB = 0;
    m_nByteC = 0;
    m_nByteD = 0;
    m_nAISwitchByte = 0xFF;
    m_nAISwitchWord = kResetMask;
    m_nAISetting = 1;
    m_aiModes = {};
}

bool CDistrictData::SerializeState(ArchiveStream& stream)
{
    stream.Serialize(m_nForceId); // u8
    stream.Serialize(m_nKind);    // u8
    stream.Serialize(m_nHead);    // u16
    if (stream.GetVersion() < kVersionDistrictBytesAtEnd) { // bytes A at their old place, dropped
        std::array<std::uint8_t, 7> obsolete{};
        stream.SerializeArray(obsolete);
    }
    if (!stream.IsScenario()) {
        stream.Serialize(m_nPoints); // u8
        stream.Serialize(m_nMask);   // u32
        stream.Serialize(m_nByteB);  // u8
        stream.Serialize(m_nByteC);  // u8
        stream.Serialize(m_nByteD);  // u8
        if (stream.GetVersion() >= kVersionDistrictBytesAtEnd) stream.SerializeArray(m_bytesA); // 7 x u8
    }
    return IsStreamClean(stream);
}

void CDistrictData::AfterLoad()
{
    if (!IsValid()) Reset();
}

void CDistrictData::SetForceId(int nForceId)
{
    m_nForceId = ClampTo<std::uint8_t>(nForceId, 0, record_ids::kMaxForce);
}

void CDistrictData::SetKind(int nKind)
{
    m_nKind = ClampTo<std::uint8_t>(nKind, 0, 255);
}

void CDistrictData::SetHead(int nPersonId)
{
    m_nHead = ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

void CDistrictData::SetPoints(int nPoints)
{
    m_nPoints = ClampTo<std::uint8_t>(nPoints, 0, kMaxPoints);
}

int CDistrictData::GetByteA(int nIndex) const
{
    return nIndex >= 0 && nIndex < 7 ? m_bytesA[static_cast<std::size_t>(nIndex)] : 0;
}

void CDistrictData::SetByteA(int nIndex, int nValue)
{
    if (nIndex >= 0 && nIndex < 7) m_bytesA[static_cast<std::size_t>(nIndex)] = static_cast<std::uint8_t>(nValue);
}

void CDistrictData::SetTarget(int nKind, int nId)
{
    m_bytesA[6] = static_cast<std::uint8_t>(nKind);
    m_bytesA[5] = static_cast<std::uint8_t>(nId);
}

void CDistrictData::CompleteTarget()
{
    m_bytesA[4] = 1;
    m_bytesA[5] = 0;
    m_bytesA[6] = kNoTarget;
}

bool CDistrictData::TargetsFoothold(int nFootholdId) const
{
    const int nId = GetTargetId();
    switch (GetTargetKind()) {
    case 2: return nId == nFootholdId;
    case 5: return nId >= 1 && nId <= record_ids::kMaxCity && nId == nFootholdId;
    case 6: return nId >= 1 && nId <= record_ids::kMaxGate && nId + record_ids::kGateFootholdIdOffset == nFootholdId;
    default: return false;
    }
}

bool CDistrictData::IsActive() const
{
    return GetId() != 0 && m_nForceId != 0 && m_nKind != 0;
}

CPersonData* CDistrictData::GetLeaderPerson() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    CPersonData* const pPerson = pRoot->FindPerson(m_nHead);
    return pPerson ? pPerson : pRoot->GetPersonAt(0);
}

bool CDistrictData::IsHeadRuler() const
{
    const CPersonData* const pHead = GetLeaderPerson();
    return IsValidRecord(pHead) && pHead->GetStatus() == person_status::kRuler;
}

bool CDistrictData::IsPlayerDistrict() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const CForceData* const pPlayer = pRoot->GetForce(pRoot->GetWorldState()->GetPlayerForceId());
    return IsValidRecord(pPlayer) && pPlayer->GetId() == m_nForceId;
}

bool CDistrictData::IsPlayerRulerDistrict() const
{
    return IsPlayerDistrict() && IsHeadRuler();
}

CFootholdData* CDistrictData::GetSeatFoothold() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CPersonData* const pHead = GetLeaderPerson();
    return pRoot->FindFoothold(pHead ? pHead->GetHomeFootholdId() : 0);
}

// pending: the title of a person's name (AppendTitleMessage848, text
// measurement and number texts). Until it is built the name goes unchanged.
const char* CDistrictData::GetLeaderNameWithTitle() const
{
    char* const pszText = TakeTempStringBuffer(GetTempStringPool());
    if (!pszText) return "";
    pszText[0] = '\0';
    const CPersonData* const pHead = GetLeaderPerson();
    if (!IsValidRecord(pHead)) return pszText;
    const std::string_view family = pHead->GetFamilyName();
    const std::string_view given = pHead->GetGivenName();
    std::snprintf(pszText, kTempStringBufferBytes, "%.*s%.*s", static_cast<int>(family.size()), family.data(),
                  static_cast<int>(given.size()), given.data());
    return pszText;
}

// pending: FormatIconEscape (text measurement); the inline icon escape is
// written here in its documented form "^%02d~%d~".
const char* CDistrictData::GetLabel() const
{
    const char* const pszName = GetLeaderNameWithTitle();
    char* const pszText = TakeTempStringBuffer(GetTempStringPool());
    if (!pszText) return pszName;
    char szIcon[32];
    std::snprintf(szIcon, sizeof(szIcon), "^%02d~%d~", kDistrictIconGroup, GetWorldPresentation().GetTextureIdOfKind(m_nKind));
    std::snprintf(pszText, kTempStringBufferBytes, "%s%s", pszName, szIcon);
    return pszText;
}

int CDistrictData::CountPersons() const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nSelf = GetId();
    int nCount = 0;
    for (const CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (pPerson && pPerson->GetDistrictId() == nSelf && pPerson->MatchesStatusFilter(0)) ++nCount;
    }
    return nCount;
}

int CDistrictData::CountCities() const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nSelf = GetId();
    int nCount = 0;
    for (const CCityData* const pCity : pRoot->GetCityList()) {
        if (IsValidRecord(pCity) && pCity->GetDistrictId() == nSelf) ++nCount;
    }
    return nCount;
}

// States and regions.

int CStateData::GetId() const
{
    return PoolPositionOf(this);
}

void CStateData::SetRegionId(int nRegionId)
{
    m_nRegionId = static_cast<std::uint8_t>(std::clamp(nRegionId, 0, record_ids::kMaxRegion));
}

bool CStateData::SerializeState(ArchiveStream& stream)
{
    if (!stream.IsScenario()) stream.Serialize(m_nStateValue); // u8
    return IsStreamClean(stream);
}

bool CStateData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);     // 9
    stream.SerializeArray(m_szReading);  // 13
    stream.SerializeArray(m_stateBytes); // 5 x u8
    stream.Serialize(m_nRegionId);       // u8
    return IsStreamClean(stream);
}

int CStateData::GetStateByte(int nIndex) const
{
    return nIndex >= 0 && nIndex < 5 ? m_stateBytes[static_cast<std::size_t>(nIndex)] : 0;
}

int CRegionData::GetId() const
{
    return PoolPositionOf(this);
}

bool CRegionData::SerializeFixed(ArchiveStream& stream)
{
    stream.SerializeArray(m_szName);    // 5
    stream.SerializeArray(m_szReading); // 13
    return IsStreamClean(stream);
}
