#include "game/data/records/PersonData.h"

#include "game/services/random/TempStringPool.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldServices.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Location codes: 0 none, 1..51 city, 52..61 gate, 62..561 army unit,
// 562..1061 area.
constexpr int kFirstGateCode = 52;
constexpr int kFirstArmyUnitCode = 62;
constexpr int kFirstAreaCode = 562;
constexpr int kLastLocationCode = 1061;
constexpr int kGateCodeOffset = 51;
constexpr int kArmyUnitCodeOffset = 61;
constexpr int kAreaCodeOffset = 561;

constexpr int kResetByteD = 100;
constexpr int kMaxRawAbility = 100;
constexpr int kMaxEffectiveAbility = 120;
constexpr int kMaxFifthEffectiveAbility = 100;
constexpr int kMaxPersonalityId = 200;
constexpr int kMaxStatus = 9;
// The doctrines of a person and his ruler within this many steps of each
// other count as near.
constexpr int kDoctrineNearSteps = 3;
// The free-text name must stay storable: the archive refuses texts of 1024
// bytes or more.
constexpr std::size_t kMaxCustomNameBytes = 1023;

// Percent of the raw abilities left by each illness level.
constexpr int kIllnessFactors[] = {100, 80, 50, 20};

template <class T> T ClampTo(int nValue, int nLow, int nHigh)
{
    return static_cast<T>(std::clamp(nValue, nLow, nHigh));
}

bool IsSlot(int nSlot, int nCount)
{
    return nSlot >= 0 && nSlot < nCount;
}

bool IsPersonIdInRange(int nId)
{
    return nId >= 1 && nId <= record_ids::kMaxPersonId;
}

const char* JoinTexts(std::string_view first, std::string_view second)
{
    char* const pBuffer = TakeTempStringBuffer(GetTempStringPool());
    std::snprintf(pBuffer, kTempStringBufferBytes, "%.*s%.*s", static_cast<int>(first.size()), first.data(),
                  static_cast<int>(second.size()), second.data());
    return pBuffer;
}

} // namespace

CPersonData::CPersonData()
{
    Reset();
}

bool CPersonData::IsValid() const
{
    if (GetId() == 0) return false;
    if (m_nPersonId >= kFirstSpecialId && m_nPersonId <= kLastSpecialId) return true;
    return m_nStatus != person_status::kEmpty;
}

bool CPersonData::SerializeState(ArchiveStream& stream)
{
    // Rows stored in every archive.
    stream.SerializeArray(m_szFamilyName);    // 5
    stream.SerializeArray(m_szGivenName);     // 5
    stream.SerializeArray(m_szThirdName);     // 5
    stream.SerializeArray(m_szFamilyReading); // 13
    stream.SerializeArray(m_szGivenReading);  // 13
    stream.SerializeArray(m_szThirdReading);  // 13
    stream.Serialize(m_nFaceNumber);          // u16
    stream.Serialize(m_nPersonId);            // u16
    stream.Serialize(m_nPartner);             // u16
    stream.Serialize(m_nKinGroup);            // u16
    stream.Serialize(m_nDistrictId);          // u8
    std::uint16_t nAlwaysOneWord = 1;         // written as 1, ignored when read
    stream.Serialize(nAlwaysOneWord);
    stream.Serialize(m_nHomeFoothold); // u16
    stream.Serialize(m_nLocation);     // u16
    stream.Serialize(m_nStatus);       // u8
    stream.Serialize(m_nPostId);       // u8
    if (stream.GetVersion() < kVersionPersonWordDropped) {
        std::uint16_t nObsoleteWord = 0;
        stream.Serialize(nObsoleteWord);
    }
    stream.Serialize(m_nAttachment);         // u8
    stream.Serialize(m_nWordD);              // u16
    stream.SerializeArray(m_abilities);      // 5 x u8
    stream.SerializeArray(m_abilityValuesE); // 5 x u8
    stream.SerializeArray(m_personalities);  // 9 x u8
    stream.Serialize(m_nFormationMask);      // u32
    stream.SerializeArray(m_tactics);        // 10 x u8
    stream.Serialize(m_nPolicyId);           // u8
    stream.Serialize(m_nVoiceType);          // u8
    stream.Serialize(m_nVoice);              // u8
    stream.SerializeArray(m_bytesJ);         // 2 x u8
    stream.Serialize(m_nEntryYear);          // u16
    stream.Serialize(m_nByteA);              // u8
    std::uint8_t nAlwaysOneByte = 1;         // written as 1, ignored when read
    stream.Serialize(nAlwaysOneByte);
    stream.Serialize(m_nGender);              // u8
    stream.Serialize(m_nAppearanceYear);      // u16
    stream.Serialize(m_nBirthYear);           // u16
    stream.Serialize(m_nLifespanYear);        // u16
    stream.Serialize(m_nLifespanFlag);        // u8, byte B
    stream.Serialize(m_nFamilyId);          // u16
    stream.Serialize(m_nFirstLinkedPerson);   // u16
    stream.Serialize(m_nSecondLinkedPerson);  // u16
    stream.Serialize(m_nByteC);               // u8
    stream.Serialize(m_nCompatibility);       // u8
    stream.SerializeArray(m_likedPersons);    // 8 x u16
    stream.SerializeArray(m_dislikedPersons); // 8 x u16
    stream.SerializeArray(m_abilityWords);    // 5 x u16
    stream.Serialize(m_nDoctrineId);          // u8
    stream.Serialize(m_nByteP);               // u8
    stream.SerializeArray(m_ruleCounters);    // 10 x i16
    stream.Serialize(m_nPolicyBonus);         // u8
    if (stream.IsScenario()) return IsStreamClean(stream);

    // Rows of saves only.
    stream.Serialize(m_nByteD);                   // u8
    stream.SerializeArray(m_abilityExperience);   // 5 x u32
    stream.SerializeArray(m_wordsH);              // 9 x u16
    stream.SerializeArray(m_serviceCounters);     // 6 x u16
    stream.Serialize(m_nPersonFlags);               // u8
    stream.Serialize(m_nIllness);                 // u8
    stream.Serialize(m_nGrudgePersonId);          // u16
    stream.Serialize(m_nGrudgeMonths);            // u8
    stream.Serialize(m_nCapturedFromForceId);     // u8
    stream.Serialize(m_nCaptivityMonths);         // u8
    stream.Serialize(m_nPersonalityEnableBits);   // u16
    stream.SerializeArray(m_personalityCounters); // 9 x u16
    if (stream.GetVersion() >= kVersionPersonCustomName) {
        stream.SerializeString(m_customName);
    }
    return IsStreamClean(stream);
}

bool CPersonData::SerializeFixed(ArchiveStream& stream)
{
    return IsStreamClean(stream);
}

void CPersonData::AfterLoad()
{
    for (std::uint8_t& nAbility : m_abilities) nAbility = std::min<std::uint8_t>(nAbility, kMaxRawAbility);

    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;

    if (IsServing()) {
        const CDistrictData* const pDistrict = GetDistrict();
        const CForceData* const pForce =
            pRoot->GetForce(IsValidRecord(pDistrict) ? pDistrict->GetForceId() : 0);
        const int nForceId = pForce ? pForce->GetId() : 0;
        const bool bSpecialForce = record_ids::IsSpecialForceId(nForceId);
        if (!IsValidRecord(pForce) && !bSpecialForce) {
            // His force is gone: he stays where his home foothold is, unaffiliated.
            m_nStatus = person_status::kUnaffiliated;
            m_nLocation = static_cast<std::uint16_t>(std::min<int>(m_nHomeFoothold, kLastLocationCode));
        }
    }

    const CFootholdData* const pHome = pRoot->FindFoothold(m_nHomeFoothold);
    const CDistrictData* const pDistrict = GetDistrict();
    const int nForceId = IsValidRecord(pDistrict) ? pDistrict->GetForceId() : 0;
    if (IsServing() && IsValidRecord(pHome) && nForceId >= 1 && nForceId <= record_ids::kMaxForce) {
        const int nHomeDistrict = pHome->GetDistrictId();
        if (pHome->GetForceId() != nForceId || nHomeDistrict != m_nDistrictId)
            SetDistrictId(nHomeDistrict, 0);
    }
}

void CPersonData::Reset()
{
    const std::int32_t nEvalValue = GetEvalValue();
    CPersonData blank{SBlankTag{}};
    blank.m_nByteD = kResetByteD;
    *this = blank;
    SetEvalValue(nEvalValue);
}

void CPersonData::ClearState()
{
    CPersonData kept = *this;
    Reset();
    m_nPersonId = kept.m_nPersonId;
    m_szFamilyName = kept.m_szFamilyName;
    m_szGivenName = kept.m_szGivenName;
    m_szThirdName = kept.m_szThirdName;
    m_szFamilyReading = kept.m_szFamilyReading;
    m_szGivenReading = kept.m_szGivenReading;
    m_szThirdReading = kept.m_szThirdReading;
    m_nFaceNumber = kept.m_nFaceNumber;
    m_nByteA = kept.m_nByteA;
    m_nGender = kept.m_nGender;
    m_nAppearanceYear = kept.m_nAppearanceYear;
    m_nBirthYear = kept.m_nBirthYear;
    m_nLifespanYear = kept.m_nLifespanYear;
    m_nLifespanFlag = kept.m_nLifespanFlag;
    m_nFamilyId = kept.m_nFamilyId;
    m_nFirstLinkedPerson = kept.m_nFirstLinkedPerson;
    m_nSecondLinkedPerson = kept.m_nSecondLinkedPerson;
    m_nByteC = kept.m_nByteC;
    m_nCompatibility = kept.m_nCompatibility;
    m_abilities = kept.m_abilities;
    m_nByteD = kept.m_nByteD;
    m_nDoctrineId = kept.m_nDoctrineId;
    m_nVoiceType = kept.m_nVoiceType;
    m_nVoice = kept.m_nVoice;
    m_bytesJ[0] = kept.m_bytesJ[0];
    m_nByteP = kept.m_nByteP;
}

int CPersonData::GetId() const
{
    return PoolPositionOf(this);
}

void CPersonData::SetPersonId(int nPersonId)
{
    m_nPersonId = ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

// Location.

void CPersonData::GetLocation(ELocationType& type, int& nIndex) const
{
    const int nCode = m_nLocation;
    if (nCode >= kFirstAreaCode && nCode <= kLastLocationCode) {
        type = ELocationType::Area;
        nIndex = nCode - kAreaCodeOffset;
    } else if (nCode >= kFirstArmyUnitCode && nCode < kFirstAreaCode) {
        type = ELocationType::ArmyUnit;
        nIndex = nCode - kArmyUnitCodeOffset;
    } else if (nCode >= kFirstGateCode && nCode < kFirstArmyUnitCode) {
        type = ELocationType::Gate;
        nIndex = nCode - kGateCodeOffset;
    } else if (nCode >= 1 && nCode <= record_ids::kMaxCity) {
        type = ELocationType::City;
        nIndex = nCode;
    } else {
        type = ELocationType::None;
        nIndex = 0;
    }
}

ELocationType CPersonData::GetLocationType() const
{
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    GetLocation(type, nIndex);
    return type;
}

bool CPersonData::IsInFoothold() const
{
    const ELocationType type = GetLocationType();
    return type == ELocationType::City || type == ELocationType::Gate;
}

void CPersonData::SetLocation(int nType, int nIndex)
{
    int nCode = 0;
    switch (nType) {
    case static_cast<int>(ELocationType::City):
        nCode = nIndex >= 0 && nIndex <= record_ids::kMaxCity ? nIndex : 0;
        break;
    case static_cast<int>(ELocationType::Gate):
        nCode = nIndex >= 1 && nIndex <= record_ids::kMaxGate ? nIndex + kGateCodeOffset : 0;
        break;
    case static_cast<int>(ELocationType::ArmyUnit):
        nCode = nIndex >= 1 && nIndex <= record_ids::kMaxArmyUnit ? nIndex + kArmyUnitCodeOffset : 0;
        break;
    default: // every other type names an area
        nCode = nIndex >= 1 && nIndex <= record_ids::kMaxArea ? nIndex + kAreaCodeOffset : 0;
        break;
    }
    m_nLocation = static_cast<std::uint16_t>(std::min(nCode, kLastLocationCode));
}

void CPersonData::SetLocationCode(int nCode)
{
    m_nLocation = static_cast<std::uint16_t>(std::clamp(nCode, 0, kLastLocationCode));
}

std::string_view CPersonData::GetLocationName() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return {};
    const int nCode = m_nLocation;
    if (nCode >= kFirstAreaCode && nCode <= kLastLocationCode) {
        const CAreaData* const pArea = pRoot->GetArea(nCode - kAreaCodeOffset);
        return pArea ? pArea->GetName() : std::string_view{};
    }
    if (nCode >= kFirstArmyUnitCode && nCode < kFirstAreaCode) {
        const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nCode - kArmyUnitCodeOffset);
        return pUnit ? pUnit->GetName() : std::string_view{};
    }
    if (nCode >= kFirstGateCode && nCode < kFirstArmyUnitCode) {
        const CGateData* const pGate = pRoot->GetGate(nCode - kGateCodeOffset);
        return pGate ? pGate->GetName() : std::string_view{};
    }
    const CCityData* const pCity = pRoot->GetCity(nCode);
    return pCity ? pCity->GetName() : std::string_view{};
}

void CPersonData::GetHomeFootholdLocation(ELocationType& type, int& nIndex) const
{
    const int nHome = m_nHomeFoothold;
    if (nHome >= 1 && nHome <= record_ids::kMaxCity) {
        type = ELocationType::City;
        nIndex = nHome;
    } else if (nHome >= record_ids::kFirstGateFootholdId && nHome <= record_ids::kMaxFootholdId) {
        type = ELocationType::Gate;
        nIndex = nHome - record_ids::kGateFootholdIdOffset;
    } else {
        type = ELocationType::City;
        nIndex = 0;
    }
}

void CPersonData::SetHomeFoothold(int nType, int nIndex)
{
    if (nType == static_cast<int>(ELocationType::City)) {
        m_nHomeFoothold =
            static_cast<std::uint16_t>(nIndex >= 0 && nIndex <= record_ids::kMaxCity ? nIndex : 0);
    } else if (nType == static_cast<int>(ELocationType::Gate)) {
        m_nHomeFoothold = static_cast<std::uint16_t>(
            nIndex >= 1 && nIndex <= record_ids::kMaxGate ? nIndex + record_ids::kGateFootholdIdOffset : 0);
    }
}

void CPersonData::SetHomeFootholdId(int nFootholdId)
{
    if (nFootholdId >= record_ids::kFirstGateFootholdId && nFootholdId <= record_ids::kMaxFootholdId) {
        SetHomeFoothold(static_cast<int>(ELocationType::Gate), nFootholdId - record_ids::kGateFootholdIdOffset);
    } else {
        SetHomeFoothold(static_cast<int>(ELocationType::City), nFootholdId);
    }
}

// Affiliation.

void CPersonData::SetDistrictId(int nDistrictId, int /*nFlag*/)
{
    m_nDistrictId = ClampTo<std::uint8_t>(nDistrictId, 0, record_ids::kMaxDistrict);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || m_nDistrictId == 0) return;
    const CDistrictData* const pDistrict = pRoot->GetDistrict(m_nDistrictId);
    const int nForceId = pDistrict ? pDistrict->GetForceId() : 0;
    const CWorldData* const pWorld = pRoot->GetWorldState();
    if (nForceId >= 1 && nForceId <= record_ids::kMaxForce && pWorld &&
        pWorld->GetPlayerForceId() == nForceId)
        RecheckPersonCountAchievement();
}

CDistrictData* CPersonData::GetDistrict() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetDistrict(m_nDistrictId) : nullptr;
}

CForceData* CPersonData::GetForce() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CDistrictData* const pDistrict = GetDistrict();
    return pRoot->GetForce(IsValidRecord(pDistrict) ? pDistrict->GetForceId() : 0);
}

int CPersonData::GetForceId() const
{
    const CForceData* const pForce = GetForce();
    return pForce ? pForce->GetId() : 0;
}

CPersonData* CPersonData::GetRuler() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CForceData* const pForce = GetForce();
    if (!IsValidRecord(pForce)) return pRoot->GetPersonAt(0);
    return pRoot->FindPerson(pForce->GetRulerWord());
}

bool CPersonData::IsOfForce51() const
{
    return GetForceId() == 51;
}

bool CPersonData::IsOfForces46To50() const
{
    const int nForceId = GetForceId();
    return record_ids::IsForce46To50(nForceId);
}

bool CPersonData::IsForceKeyPerson() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = GetForce();
    if (!pRoot || !IsValidRecord(pForce)) return false;
    const CPersonData* const pKey = pRoot->FindPerson(pForce->GetStrategist());
    return IsValidRecord(pKey) && pKey->m_nPersonId == m_nPersonId;
}

CArmyUnitData* CPersonData::GetArmyUnit(bool bOnlyIfLeader) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    GetLocation(type, nIndex);
    CArmyUnitData* const pUnit = pRoot->GetArmyUnit(type == ELocationType::ArmyUnit ? nIndex : 0);
    if (bOnlyIfLeader && pUnit && pUnit->GetLeader() != m_nPersonId) return pRoot->GetArmyUnit(0);
    return pUnit;
}

int CPersonData::GetArmyUnitId(bool bOnlyIfLeader) const
{
    const CArmyUnitData* const pUnit = GetArmyUnit(bOnlyIfLeader);
    return pUnit ? pUnit->GetId() : 0;
}

CCmdAction* CPersonData::GetCmdAction() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CCmdActionRegistry* const pRegistry = pRoot ? pRoot->GetOrderRegistry() : nullptr;
    if (!pRegistry) return nullptr;
    for (CCmdAction* const pAction : pRegistry->GetActiveList()) {
        if (IsValidRecord(pAction) && pAction->HasMember(m_nPersonId)) return pAction;
    }
    return nullptr;
}

bool CPersonData::IsOnOrderKind16() const
{
    const CCmdAction* const pAction = GetCmdAction();
    return IsValidRecord(pAction) && pAction->GetKind() == 16;
}

bool CPersonData::IsAwayFromHome() const
{
    if (IsServing()) {
        const int nHome = m_nHomeFoothold;
        const int nHomeCode = nHome >= 1 && nHome <= record_ids::kMaxFootholdId ? nHome : 0;
        if (m_nLocation != nHomeCode) return true;
    }
    return IsOnOrderKind16();
}

CHexData* CPersonData::GetHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    if (const CCmdAction* const pAction = GetCmdAction(); IsValidRecord(pAction))
        return pAction->GetCurrentHex();
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    GetLocation(type, nIndex);
    switch (type) {
    case ELocationType::City: {
        const CCityData* const pCity = pRoot->GetCity(nIndex);
        return pCity ? pCity->GetHex() : nullptr;
    }
    case ELocationType::Gate: {
        const CGateData* const pGate = pRoot->GetGate(nIndex);
        return pGate ? pGate->GetHex() : nullptr;
    }
    case ELocationType::Area: {
        const CAreaData* const pArea = pRoot->GetArea(nIndex);
        return pArea ? pRoot->GetHex(pArea->GetCentreHexId()) : nullptr;
    }
    case ELocationType::ArmyUnit: {
        const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nIndex);
        return pUnit ? pUnit->GetHex() : nullptr;
    }
    case ELocationType::None:
        break;
    }
    return nullptr;
}

// Status.

void CPersonData::SetStatus(int nStatus)
{
    m_nStatus = ClampTo<std::uint8_t>(nStatus, 0, kMaxStatus);
}

bool CPersonData::IsServing() const
{
    return m_nStatus >= person_status::kRuler && m_nStatus <= person_status::kLastServing;
}

bool CPersonData::MatchesStatusFilter(int nMode) const
{
    switch (nMode) {
    case 0:
        return IsServing();
    case 1:
        return m_nStatus == person_status::kCaptive;
    case 2:
        return m_nStatus == person_status::kUnaffiliated;
    case 3:
        return m_nStatus == person_status::kAppearedWithoutForce;
    case 4:
        return true;
    default:
        return false;
    }
}

// Names.

const char* CPersonData::GetFullName() const
{
    return JoinTexts(GetFamilyName(), GetGivenName());
}

const char* CPersonData::GetFullNameReading() const
{
    return JoinTexts(GetFamilyNameReading(), GetGivenNameReading());
}

const char* CPersonData::GetNameWithThirdName() const
{
    const std::string_view third = GetThirdName();
    return JoinTexts(GetFamilyName(), third.empty() ? GetGivenName() : third);
}

std::string_view CPersonData::GetCustomName() const
{
    if (m_nPersonId < kFirstCustomNameId || m_nPersonId > kLastCustomNameId) return {};
    return m_customName;
}

void CPersonData::SetCustomName(std::string_view text)
{
    if (m_nPersonId < kFirstCustomNameId || m_nPersonId > kLastCustomNameId) return;
    // The name ends at a zero byte, as a stored text does, and is cut to
    // what the archive can store, never inside a double-byte character.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    std::size_t nLength = 0;
    while (nLength < text.size()) {
        const std::size_t nStep = IsDoubleByteLead(static_cast<unsigned char>(text[nLength])) ? 2 : 1;
        if (nLength + nStep > std::min(text.size(), kMaxCustomNameBytes)) break;
        nLength += nStep;
    }
    m_customName.assign(text.data(), nLength);
}

// Relations.

int CPersonData::GetLikedPerson(int nSlot) const
{
    return IsSlot(nSlot, kLikedSlots) ? m_likedPersons[static_cast<std::size_t>(nSlot)] : 0;
}

int CPersonData::GetDislikedPerson(int nSlot) const
{
    return IsSlot(nSlot, kLikedSlots) ? m_dislikedPersons[static_cast<std::size_t>(nSlot)] : 0;
}

void CPersonData::SetLikedPerson(int nSlot, int nPersonId)
{
    if (IsSlot(nSlot, kLikedSlots))
        m_likedPersons[static_cast<std::size_t>(nSlot)] =
            ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

void CPersonData::SetDislikedPerson(int nSlot, int nPersonId)
{
    if (IsSlot(nSlot, kLikedSlots))
        m_dislikedPersons[static_cast<std::size_t>(nSlot)] =
            ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

int CPersonData::CollectRelationList(const std::array<std::uint16_t, kLikedSlots>& slots,
                                     qlib::ptr_list<CPersonData*>& list) const
{
    list.ClearSharedList();
    if (const CGorvData* const pRoot = GetGorvData()) {
        for (const std::uint16_t nId : slots) {
            CPersonData* const pPerson = pRoot->FindPerson(nId);
            if (IsValidRecord(pPerson)) list.AppendToSharedList(pPerson);
        }
    }
    return static_cast<int>(list.Size());
}

bool CPersonData::IsInRelationSlots(const std::array<std::uint16_t, kLikedSlots>& slots,
                                    const CPersonData* pOther) const
{
    if (!IsValidRecord(pOther)) return false;
    return std::find(slots.begin(), slots.end(), pOther->m_nPersonId) != slots.end();
}

void CPersonData::RemoveFromRelationSlots(std::array<std::uint16_t, kLikedSlots>& slots,
                                          const CPersonData* pOther)
{
    std::array<std::uint16_t, kLikedSlots> kept{};
    std::size_t nKept = 0;
    for (const std::uint16_t nId : slots) {
        if (!IsPersonIdInRange(nId)) continue;
        if (pOther && nId == pOther->m_nPersonId) continue;
        kept[nKept++] = nId;
    }
    slots = kept;
}

int CPersonData::GetRelationListA(qlib::ptr_list<CPersonData*>& list) const
{
    return CollectRelationList(m_likedPersons, list);
}

int CPersonData::GetRelationListB(qlib::ptr_list<CPersonData*>& list) const
{
    return CollectRelationList(m_dislikedPersons, list);
}

bool CPersonData::IsInRelationListA(const CPersonData* pOther) const
{
    return IsInRelationSlots(m_likedPersons, pOther);
}

bool CPersonData::IsInRelationListB(const CPersonData* pOther) const
{
    return IsInRelationSlots(m_dislikedPersons, pOther);
}

void CPersonData::RemoveLikedPerson(const CPersonData* pOther)
{
    RemoveFromRelationSlots(m_likedPersons, pOther);
}

void CPersonData::RemoveDislikedPerson(const CPersonData* pOther)
{
    RemoveFromRelationSlots(m_dislikedPersons, pOther);
}

void CPersonData::SetPartner(int nPersonId)
{
    m_nPartner = ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

void CPersonData::SetKinGroup(int nPersonId)
{
    m_nKinGroup = ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

void CPersonData::SetLinkedPersons(int nFirst, int nSecond)
{
    m_nFirstLinkedPerson = ClampTo<std::uint16_t>(nFirst, 0, record_ids::kMaxPersonId);
    m_nSecondLinkedPerson = ClampTo<std::uint16_t>(nSecond, 0, record_ids::kMaxPersonId);
}

void CPersonData::SetCompatibility(int nValue)
{
    m_nCompatibility = ClampTo<std::uint8_t>(nValue, 0, 149);
}

void CPersonData::SetBirthYear(int nYear)
{
    m_nBirthYear = ClampTo<std::uint16_t>(nYear, 0, 350);
}

void CPersonData::SetFamilyId(int nFamilyId)
{
    m_nFamilyId = ClampTo<std::uint16_t>(nFamilyId, 0, 0xFFFF);
}

void CPersonData::SetFamilyRank(int nRank)
{
    m_nByteC = ClampTo<std::uint8_t>(nRank, 0, 255);
}

void CPersonData::SetPersonClass(int nClass)
{
    m_bytesJ[0] = ClampTo<std::uint8_t>(nClass, 0, 255);
}

// Personalities.

int CPersonData::GetPersonalityId(int nSlot) const
{
    return IsSlot(nSlot, kPersonalitySlots) ? m_personalities[static_cast<std::size_t>(nSlot)] : 0;
}

int CPersonData::CountPersonalities() const
{
    return static_cast<int>(std::count_if(m_personalities.begin(), m_personalities.end(),
                                          [](auto nId) { return nId != 0; }));
}

void CPersonData::SetPersonality(int nSlot, int nId)
{
    if (!IsSlot(nSlot, kPersonalitySlots)) return;
    const auto nSlotIndex = static_cast<std::size_t>(nSlot);
    const auto nNewId = ClampTo<std::uint8_t>(nId, 0, kMaxPersonalityId);
    if (m_personalities[nSlotIndex] == nNewId) return;
    m_personalities[nSlotIndex] = nNewId;
    m_nPersonalityEnableBits = static_cast<std::uint16_t>(m_nPersonalityEnableBits & ~(1u << nSlot));
    m_personalityCounters[nSlotIndex] = 0;
}

bool CPersonData::HasPersonality(int nId) const
{
    return std::find(m_personalities.begin(), m_personalities.end(), nId) != m_personalities.end();
}

int CPersonData::GetPersonalities(qlib::ptr_list<CPersonalityData*>& list) const
{
    list.ClearSharedList();
    if (const CGorvData* const pRoot = GetGorvData()) {
        for (const std::uint8_t nId : m_personalities) {
            CPersonalityData* const pPersonality = pRoot->GetPersonality(nId);
            if (IsValidRecord(pPersonality)) list.AppendToSharedList(pPersonality);
        }
    }
    return static_cast<int>(list.Size());
}

bool CPersonData::IsPersonalityEnabled(int nSlot) const
{
    return IsSlot(nSlot, kPersonalitySlots) && (m_nPersonalityEnableBits >> nSlot & 1u) != 0;
}

void CPersonData::SetPersonalityEnabled(int nSlot, bool bOn)
{
    if (!IsSlot(nSlot, kPersonalitySlots)) return;
    const auto nBit = static_cast<std::uint16_t>(1u << nSlot);
    m_nPersonalityEnableBits = static_cast<std::uint16_t>(bOn ? (m_nPersonalityEnableBits | nBit)
                                                              : (m_nPersonalityEnableBits & ~nBit));
}

int CPersonData::GetPersonalityCounter(int nSlot) const
{
    return IsSlot(nSlot, kPersonalitySlots) ? m_personalityCounters[static_cast<std::size_t>(nSlot)] : 0;
}

void CPersonData::SetPersonalityCounter(int nSlot, int nValue)
{
    if (IsSlot(nSlot, kPersonalitySlots))
        m_personalityCounters[static_cast<std::size_t>(nSlot)] =
            ClampTo<std::uint16_t>(nValue, 0, kMaxPersonalityCounter);
}

// Post, doctrine and policy.

void CPersonData::SetPostId(int nPostId)
{
    m_nPostId = ClampTo<std::uint8_t>(nPostId, 0, record_ids::kMaxPost);
}

void CPersonData::SetDoctrineId(int nDoctrineId)
{
    m_nDoctrineId = ClampTo<std::uint8_t>(nDoctrineId, 0, 255);
}

CDoctrineData* CPersonData::GetDoctrine() const
{
    return GetDoctrineOfPersonId(m_nPersonId);
}

int CPersonData::GetDoctrineId() const
{
    const CDoctrineData* const pDoctrine = GetDoctrine();
    return IsValidRecord(pDoctrine) ? pDoctrine->GetId() : 0;
}

void CPersonData::SetPolicyId(int nPolicyId)
{
    m_nPolicyId = ClampTo<std::uint8_t>(nPolicyId, 0, record_ids::kMaxPolicy);
}

void CPersonData::SetPolicyBonus(int nValue)
{
    m_nPolicyBonus = ClampTo<std::uint8_t>(nValue, 0, 255);
}

int CPersonData::GetPolicyRating(int& nNearRuler, bool bRaw) const
{
    nNearRuler = 0;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    const CPolicyData* const pPolicy = pRoot->GetPolicy(m_nPolicyId);
    const int nBase = IsValidRecord(pPolicy) ? pPolicy->GetValue() + m_nPolicyBonus : 0;
    const int nRating = std::max(nBase, 1);
    if (bRaw) return nRating;

    const CForceData* const pForce = GetForce();
    const CPersonData* const pRuler =
        IsValidRecord(pForce) ? pRoot->FindPerson(pForce->GetRulerWord()) : nullptr;
    if (!IsValidRecord(pRuler) || pRuler->m_nPersonId == m_nPersonId) return nRating;

    const CDoctrineData* const pOwn = GetDoctrine();
    const CDoctrineData* const pRulers = pRuler->GetDoctrine();
    const int nOwnPosition = pOwn ? pOwn->GetPosition() : 0;
    const int nRulerPosition = pRulers ? pRulers->GetPosition() : 0;
    const int nDistance = std::abs(nOwnPosition - nRulerPosition) - kDoctrineNearSteps;
    if (nDistance < 0) nNearRuler = 1;
    return std::max(nRating + nDistance, 1);
}

// Abilities.

int CPersonData::GetAbility(int n) const
{
    return IsSlot(n, kAbilityCount) ? m_abilities[static_cast<std::size_t>(n)] : 0;
}

void CPersonData::SetAbility(int n, int nValue)
{
    if (IsSlot(n, kAbilityCount))
        m_abilities[static_cast<std::size_t>(n)] = ClampTo<std::uint8_t>(nValue, 0, kMaxRawAbility);
}

void CPersonData::SetGrudgePersonId(int nPersonId)
{
    m_nGrudgePersonId = ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

void CPersonData::SetGrudgeMonths(int nMonths)
{
    m_nGrudgeMonths = ClampTo<std::uint8_t>(nMonths, 0, 255);
}

void CPersonData::SetCapturedFromForceId(int nForceId)
{
    m_nCapturedFromForceId = ClampTo<std::uint8_t>(nForceId, 0, record_ids::kMaxForce);
}

void CPersonData::SetCaptivityMonths(int nMonths)
{
    m_nCaptivityMonths = ClampTo<std::uint8_t>(nMonths, 0, 100);
}

int CPersonData::GetServiceCounter(int n) const
{
    return n >= 0 && n < static_cast<int>(m_serviceCounters.size()) ? m_serviceCounters[static_cast<std::size_t>(n)] : 0;
}

void CPersonData::SetIllness(int nValue)
{
    m_nIllness = ClampTo<std::uint8_t>(nValue, 0, 3);
}

template <class TVisit> void CPersonData::ForEachOwnItem(TVisit&& visit) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsPersonIdInRange(m_nPersonId)) return;
    for (const CItemData* const pItem : pRoot->GetHeldItemList()) {
        if (pItem && pItem->GetHolderPerson() == m_nPersonId) visit(*pItem);
    }
}

int CPersonData::GetPositionBonus(int n) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    if (m_nStatus == person_status::kRuler) {
        const CForceData* const pForce = GetForce();
        const CRankData* const pRank = pRoot->GetRank(pForce ? pForce->GetRankId() : 0);
        return IsValidRecord(pRank) ? pRank->GetAbilityBonus(n) : 0;
    }
    const CPostData* const pPost = pRoot->GetPost(m_nPostId);
    return IsValidRecord(pPost) ? pPost->GetAbilityBonus(n) : 0;
}

int CPersonData::GetEffectiveAbility(int n) const
{
    if (!IsSlot(n, kAbilityCount)) return 0;
    const int nFactor = m_nIllness < std::size(kIllnessFactors) ? kIllnessFactors[m_nIllness] : 0;
    int nItemTerm = 0;
    bool bHasFullAbilityItem = false;
    ForEachOwnItem([&](const CItemData& item) {
        if (item.GetAbilityKind() == n + 1) nItemTerm = std::max(nItemTerm, item.GetAbilityBonus());
        if (item.GetId() == CItemData::kFullFifthAbilityItem) bHasFullAbilityItem = true;
    });
    int nSum = nItemTerm + GetPositionBonus(n) + GetAbility(n) * nFactor / 100;
    if (n == 4 && bHasFullAbilityItem) nSum = 100;
    return std::clamp(nSum, 1, n == 4 ? kMaxFifthEffectiveAbility : kMaxEffectiveAbility);
}

int CPersonData::GetEffectiveAbilityTotal() const
{
    int nTotal = 0;
    for (int n = 0; n < kAbilityCount; ++n) nTotal += GetEffectiveAbility(n);
    return nTotal;
}

int CPersonData::GetMaxEffectiveAbility() const
{
    int nMax = 0;
    for (int n = 0; n < kAbilityCount; ++n) nMax = std::max(nMax, GetEffectiveAbility(n));
    return nMax;
}

int CPersonData::GetTotalAbility(bool bRaw) const
{
    if (!bRaw) return GetEffectiveAbilityTotal();
    int nTotal = 0;
    for (const std::uint8_t nAbility : m_abilities) nTotal += nAbility;
    return nTotal;
}

void CPersonData::SetStamina(int nValue)
{
    m_nByteD = static_cast<std::uint8_t>(std::clamp(nValue, 0, 100));
}

int CPersonData::GetItemEffectValue(int nKind, bool bSum) const
{
    int nResult = 0;
    ForEachOwnItem([&](const CItemData& item) {
        if (item.GetEffectKind() != nKind) return;
        nResult = bSum ? nResult + item.GetEffectValue() : std::max(nResult, item.GetEffectValue());
    });
    return nResult;
}

int CPersonData::GetAge() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const int nYear = pWorld ? pWorld->GetCurrentDate().m_nYear : 0;
    return std::max(nYear - m_nBirthYear + 1, 0);
}

int CPersonData::GetCommandLimit() const
{
    return GetPersonRelationValue(this);
}

// Other stored values.

void CPersonData::SetFaceNumber(int nValue)
{
    m_nFaceNumber = ClampTo<std::uint16_t>(nValue, 0, 65535);
}

void CPersonData::SetGender(int nGender)
{
    m_nGender = static_cast<std::uint8_t>(nGender == 1 ? 1 : 0);
}

void CPersonData::SetAttachment(int nValue)
{
    m_nAttachment = ClampTo<std::uint8_t>(nValue, 0, 100);
}

std::uint32_t CPersonData::GetAbilityExperience(int n) const
{
    return IsSlot(n, kAbilityCount) ? m_abilityExperience[static_cast<std::size_t>(n)] : 0;
}

void CPersonData::SetAbilityExperience(int n, std::uint32_t nValue)
{
    if (IsSlot(n, kAbilityCount))
        m_abilityExperience[static_cast<std::size_t>(n)] = std::min(nValue, 9'999'999u);
}

void CPersonData::SetPersonFlags(int nFlags)
{
    m_nPersonFlags = static_cast<std::uint8_t>(nFlags);
}

void CPersonData::SetEntryYear(int nYear)
{
    m_nEntryYear = ClampTo<std::uint16_t>(nYear, 0, 350);
}

int CPersonData::GetRuleCounter(int n) const
{
    return IsSlot(n, kRuleCounters) ? m_ruleCounters[static_cast<std::size_t>(n)] : 0;
}

void CPersonData::SetRuleCounter(int n, int nValue)
{
    if (IsSlot(n, kRuleCounters))
        m_ruleCounters[static_cast<std::size_t>(n)] = ClampTo<std::int16_t>(nValue, -32768, 32767);
}

int CPersonData::GetTacticsId(int nSlot) const
{
    return IsSlot(nSlot, kTacticsSlots) ? m_tactics[static_cast<std::size_t>(nSlot)] : 0;
}

void CPersonData::SetTacticsId(int nSlot, int nTacticsId)
{
    if (!IsSlot(nSlot, kTacticsSlots)) return;
    const bool bInRange = nTacticsId >= 0 && nTacticsId <= record_ids::kMaxTactics;
    m_tactics[static_cast<std::size_t>(nSlot)] = static_cast<std::uint8_t>(bInRange ? nTacticsId : 0);
}

// The doctrine of the person a record names by its first word: a person's
// own id, or a force's ruler.
CDoctrineData* GetDoctrineOfPersonId(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CPersonData* const pPerson = pRoot->FindPerson(nPersonId);
    return pRoot->GetDoctrine(pPerson ? pPerson->GetDoctrineIdByte() : 0);
}

int CPersonData::GetAbilityValueE(int n) const
{
    return n >= 0 && n < 5 ? m_abilityValuesE[static_cast<std::size_t>(n)] : 0;
}

void CPersonData::SetAbilityValueE(int n, int nValue)
{
    if (n >= 0 && n < 5) m_abilityValuesE[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(nValue);
}

int CPersonData::GetAbilityWord(int n) const
{
    return n >= 0 && n < 5 ? m_abilityWords[static_cast<std::size_t>(n)] : 0;
}

void CPersonData::SetAbilityWord(int n, int nValue)
{
    if (n >= 0 && n < 5) m_abilityWords[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(nValue);
}
