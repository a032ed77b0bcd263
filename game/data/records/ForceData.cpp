#include "game/data/records/ForceData.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TableRecordHelpers.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/GorvExpData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceRules.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/random/TempStringPool.h"

#include <algorithm>
#include <cstdio>

using table_records::At;
using table_records::ClampByte;
using table_records::ClampWord;

namespace {

// The kingdom forces of the sixth kingdom belong to.
constexpr int kKingdom6 = 6;

std::uint16_t ClampPersonId(int nPersonId)
{
    return static_cast<std::uint16_t>(std::clamp(nPersonId, 0, record_ids::kMaxPersonId));
}

std::uint8_t ClampForceId(int nForceId)
{
    return static_cast<std::uint8_t>(std::clamp(nForceId, 0, record_ids::kMaxForce));
}

// The person a stored person word names: above 6000 reads as person 0.
CPersonData* PersonOfWord(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    return pRoot->FindPerson(nPersonId > record_ids::kMaxPersonId ? 0 : nPersonId);
}

bool IsGroupIndex(int nGroup)
{
    return nGroup >= 0 && nGroup < CForceData::kGroupCount;
}

} // namespace

CForceData::CForceData()
{
    Reset(true);
}

CForceData::~CForceData() = default;

int CForceData::GetId() const
{
    return PoolPositionOf(this);
}

void CForceData::ClearPlayState()
{
    DaysToGameDate(m_date, 0);
    m_nRuler = 0;
    m_nFlags = 0;
    m_nRankId = 0;
    m_nKingdomId = 0;
    m_nByteC = 0;
    m_nValueD = 0;
    m_nStrategist = 0;
    m_groups = {};
    m_gemCounts = {};
    m_nHostilityForce = 0;
    m_nHostilityFoothold = 0;
    m_nEnmityMonths = 0;
    m_nHostilityValue = 0;
    m_nExperience = 0;
    m_nByteG = 0;
    m_nWordH = 0;
    m_nStrategistCounter = 0;
    m_nValueI = 0;
    m_nWordJ = 0;
    m_wordsK = {};
    m_targetForces = {};
    m_friendForces = {};
    m_nByteN = 0;
    m_nPolicyTier = kResetPolicyTier;
}

void CForceData::Reset(bool bFull)
{
    ClearPlayState();
    m_relations = {};
    m_alliances = {};
    m_nFixedValue = 0;
    for (auto& list : m_footholdLists) list.ClearSharedList();
    if (bFull) m_nColourIndex = kDefaultColourIndex;
}

void CForceData::ClearForElimination()
{
    const CGorvData* const pRoot = GetGorvData();
    const int nId = GetId();
    for (int nOther = 0; nOther < kForceCount; ++nOther) {
        CForceData* const pOther = pRoot ? pRoot->GetForce(nOther) : nullptr;
        const auto i = static_cast<std::size_t>(nOther);
        m_alliances[i] = 0;
        m_relations[i] = 0;
        if (pOther && nId >= 0 && nId < kForceCount) {
            pOther->m_alliances[static_cast<std::size_t>(nId)] = 0;
            pOther->m_relations[static_cast<std::size_t>(nId)] = 0;
        }
    }
    ClearPlayState();
}

bool CForceData::SerializeState(ArchiveStream& stream)
{
    stream.Serialize(m_nRuler);              // u16
    stream.SerializeArray(m_relations);      // 52 x u8
    stream.Serialize(m_nRankId);             // u8
    stream.Serialize(m_nKingdomId);          // u8
    stream.Serialize(m_nColourIndex);        // u8
    stream.Serialize(m_nByteC);              // u8
    stream.Serialize(m_nValueD);             // i8
    stream.Serialize(m_nStrategist);         // u16
    std::uint16_t nOne = 1;                  // always written as 1, ignored on reading
    stream.Serialize(nOne);                  // u16
    SerializeForceGroups(m_groups, stream);  // 5 x 29
    stream.SerializeArray(m_alliances);      // 52 x u8
    stream.SerializeArray(m_gemCounts);      // 31 x u16
    stream.Serialize(m_nPolicyTier);         // u8
    stream.Serialize(m_nByteG);              // u8
    stream.Serialize(m_nWordH);              // u16
    stream.Serialize(m_nStrategistCounter);  // u16
    if (stream.IsScenario()) return IsStreamClean(stream);

    stream.Serialize(m_nFlags);              // u8
    SerializeGameDate(m_date, stream);       // 5
    stream.Serialize(m_nHostilityForce);     // u8
    stream.Serialize(m_nHostilityFoothold);  // u8
    stream.Serialize(m_nEnmityMonths);      // u8, byte F
    stream.Serialize(m_nHostilityValue);     // u16
    stream.Serialize(m_nExperience);         // u32
    stream.Serialize(m_nValueI);             // u32
    stream.SerializeArray(m_wordsK);         // 2 x u16
    stream.Serialize(m_nWordJ);              // u16
    if (stream.GetVersion() >= kVersionForceTargetLists) {
        stream.SerializeArray(m_targetForces);       // 5 x u8
        stream.SerializeArray(m_friendForces);       // 5 x u8
    }
    return IsStreamClean(stream);
}

bool CForceData::SerializeFixed(ArchiveStream& stream)
{
    stream.Serialize(m_nFixedValue); // u16
    return IsStreamClean(stream);
}

bool CForceData::IsPlayerForce() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return false;
    const int nPlayer = pWorld->GetPlayerForceId();
    return nPlayer != 0 && nPlayer == GetId();
}

bool CForceData::IsOfKingdom6() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CKingdomData* const pKingdom = pRoot ? pRoot->GetKingdom(m_nKingdomId) : nullptr;
    return IsValidRecord(pKingdom) && pKingdom->GetId() == kKingdom6;
}

// --- Ruler, names ----------------------------------------------------------

void CForceData::SetRuler(int nPersonId)
{
    m_nRuler = ClampPersonId(nPersonId);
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

CFootholdData* CForceData::GetRulerFoothold() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pRuler = PersonOfWord(m_nRuler);
    return pRoot && pRuler ? pRoot->FindFoothold(pRuler->GetHomeFootholdId()) : nullptr;
}

std::string_view CForceData::GetName() const
{
    if (!IsValid()) return {};
    const CPersonData* const pRuler = PersonOfWord(GetRulerId());
    if (!IsValidRecord(pRuler)) return {};
    const char* const pszSuffix = GetMessageText(kForceSuffixMessage);
    char* const pszBuffer = TakeTempStringBuffer(GetTempStringPool());
    std::snprintf(pszBuffer, kTempStringBufferBytes, "%s%s", pRuler->GetFullName(), pszSuffix ? pszSuffix : "");
    return pszBuffer;
}

std::string_view CForceData::GetNameReading() const
{
    if (!IsValid()) return {};
    const CPersonData* const pRuler = PersonOfWord(GetRulerId());
    if (!IsValidRecord(pRuler)) return {};
    return pRuler->GetFullNameReading();
}

// --- Plain fields ----------------------------------------------------------

void CForceData::SetFlags(int nFlags)
{
    m_nFlags = ClampByte(nFlags);
}

int CForceData::GetRelation(int nForceId) const
{
    return At(m_relations, nForceId);
}

void CForceData::SetRelation(int nForceId, int nValue)
{
    if (auto* const p = table_records::Slot(m_relations, nForceId))
        *p = static_cast<std::uint8_t>(std::clamp(nValue, 0, kMaxRelation));
}

int CForceData::GetAlliance(int nForceId) const
{
    return At(m_alliances, nForceId);
}

void CForceData::SetAlliance(int nForceId, int nValue)
{
    if (auto* const p = table_records::Slot(m_alliances, nForceId))
        *p = static_cast<std::uint8_t>(std::clamp(nValue, 0, kMaxAlliance));
}

void CForceData::SetRankId(int nRankId)
{
    m_nRankId = ClampByte(nRankId);
}

CRankData* CForceData::GetRank() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetRank(m_nRankId) : nullptr;
}

void CForceData::SetKingdomId(int nKingdomId)
{
    m_nKingdomId = ClampByte(nKingdomId);
}

void CForceData::SetColourIndex(int nIndex)
{
    m_nColourIndex = static_cast<std::uint8_t>(std::clamp(nIndex, 0, 61));
}

void CForceData::SetByteC(int nValue)
{
    m_nByteC = ClampByte(nValue);
}

void CForceData::SetValueD(int nValue)
{
    m_nValueD = static_cast<std::int8_t>(std::clamp(nValue, -128, 127));
}

void CForceData::SetStrategist(int nPersonId)
{
    m_nStrategist = ClampPersonId(nPersonId);
    m_nStrategistCounter = 0;
}

void CForceData::SetStrategistCounter(int nValue)
{
    m_nStrategistCounter = ClampWord(nValue);
}

int CForceData::GetGemCount(int nGemId) const
{
    return At(m_gemCounts, nGemId);
}

void CForceData::SetGemCount(int nGemId, int nCount)
{
    if (auto* const p = table_records::Slot(m_gemCounts, nGemId))
        *p = static_cast<std::uint16_t>(std::clamp(nCount, 0, 100));
}

void CForceData::SetPolicyTier(int nTier)
{
    m_nPolicyTier = ClampByte(nTier);
}

void CForceData::SetHostilityTarget(int nForceId, int nFootholdId)
{
    m_nHostilityForce = ClampForceId(nForceId);
    m_nHostilityFoothold = static_cast<std::uint8_t>(std::clamp(nFootholdId, 0, record_ids::kMaxFootholdId));
}

void CForceData::SetHostilityValue(int nValue)
{
    m_nHostilityValue = static_cast<std::uint16_t>(std::clamp(nValue, 0, 60000));
}

int CForceData::GetTargetForce(int n) const
{
    return At(m_targetForces, n);
}

void CForceData::SetTargetForce(int n, int nForceId)
{
    if (auto* const p = table_records::Slot(m_targetForces, n)) *p = ClampForceId(nForceId);
}

int CForceData::GetFriendForce(int n) const
{
    return At(m_friendForces, n);
}

void CForceData::SetFriendForce(int n, int nForceId)
{
    if (auto* const p = table_records::Slot(m_friendForces, n)) *p = ClampForceId(nForceId);
}

qlib::ptr_list<CFootholdData*>& CForceData::GetFootholdList(int n)
{
    return m_footholdLists[static_cast<std::size_t>(std::clamp(n, 0, 2))];
}

// --- Officer groups --------------------------------------------------------

void CForceData::SetGroupPerson(int nGroup, int nSlot, int nPersonId)
{
    if (!IsGroupIndex(nGroup) || nSlot < 0 || nSlot >= kGroupSlots) return;
    m_groups[static_cast<std::size_t>(nGroup)].m_members[static_cast<std::size_t>(nSlot)] = ClampPersonId(nPersonId);
}

int CForceData::GetGroupPerson(int nGroup, int nSlot) const
{
    return IsGroupIndex(nGroup) ? At(m_groups[static_cast<std::size_t>(nGroup)].m_members, nSlot) : 0;
}

int CForceData::GetGroupMemberDelay(int nGroup, int nSlot) const
{
    return IsGroupIndex(nGroup) ? At(m_groups[static_cast<std::size_t>(nGroup)].m_values, nSlot) : 0;
}

void CForceData::SetGroupMemberDelay(int nGroup, int nSlot, int nValue)
{
    if (!IsGroupIndex(nGroup) || nSlot < 0 || nSlot >= kGroupSlots) return;
    m_groups[static_cast<std::size_t>(nGroup)].m_values[static_cast<std::size_t>(nSlot)] =
        static_cast<std::uint16_t>(std::clamp(nValue, 0, 0xFFFF));
}

void CForceData::SetFamilyId(int nFamilyId)
{
    m_nFixedValue = static_cast<std::uint16_t>(std::clamp(nFamilyId, 0, 0xFFFF));
}

void CForceData::SetGroupPoints(int nGroup, int nPoints)
{
    if (IsGroupIndex(nGroup)) m_groups[static_cast<std::size_t>(nGroup)].m_nPoints = ClampByte(nPoints);
}

int CForceData::GetGroupPoints(int nGroup) const
{
    return IsGroupIndex(nGroup) ? m_groups[static_cast<std::size_t>(nGroup)].m_nPoints : 0;
}

int CForceData::CountGroupMembers(int nGroup) const
{
    if (!IsGroupIndex(nGroup)) return 0;
    const auto& members = m_groups[static_cast<std::size_t>(nGroup)].m_members;
    return static_cast<int>(std::count_if(members.begin(), members.end(), [](std::uint16_t nId) {
        return nId >= 1 && nId <= record_ids::kMaxPersonId;
    }));
}

int CForceData::GetGroupValue(int nGroup) const
{
    const CPersonData* const pRuler = PersonOfWord(m_nRuler);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRuler || !pRoot) return 0;
    const int nDoctrineId = pRuler->GetDoctrineIdByte();
    const CDoctrineData* const pDoctrine = pRoot->GetDoctrine(nDoctrineId > record_ids::kMaxDoctrine ? 0 : nDoctrineId);
    if (!IsValidRecord(pDoctrine)) return 0;
    return pDoctrine->GetGroupBonus(nGroup) + GetGroupPoints(nGroup);
}

int CForceData::GetGroupPolicyRating(int nGroup) const
{
    if (!IsGroupIndex(nGroup)) return 0;
    int nSum = 0;
    for (const std::uint16_t nId : m_groups[static_cast<std::size_t>(nGroup)].m_members) {
        const CPersonData* const pPerson = PersonOfWord(nId);
        if (!IsValidRecord(pPerson)) continue;
        int nNearRuler = 0;
        nSum += pPerson->GetPolicyRating(nNearRuler, false);
    }
    return nSum;
}

int CForceData::SumGroupPolicyRatings() const
{
    int nSum = 0;
    for (int nGroup = 0; nGroup < kGroupCount; ++nGroup) nSum += GetGroupPolicyRating(nGroup);
    return nSum;
}

std::string_view CForceData::GetColourLabel() const
{
    const CPersonData* const pRuler = PersonOfWord(m_nRuler);
    if (!IsValidRecord(pRuler)) return {};
    // The escape "^%02d~%d~" switches the text colour: 8 with the force's
    // display colour (plus 1) before the mark, 0 and 1 after it.
    const auto nColour = static_cast<std::int32_t>(GetForceColor(this, 0) + 1u);
    char szOn[32];
    char szOff[32];
    std::snprintf(szOn, sizeof(szOn), "^%02d~%d~", 8, static_cast<int>(nColour));
    std::snprintf(szOff, sizeof(szOff), "^%02d~%d~", 0, 1);
    char* const pszBuffer = TakeTempStringBuffer(GetTempStringPool());
    std::snprintf(pszBuffer, kTempStringBufferBytes, "%s%s%s%s", szOn, "\x81\xA1", szOff, pRuler->GetFullName());
    return pszBuffer;
}

// --- Territory -------------------------------------------------------------

int CForceData::CountCities() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    int nCount = 0;
    for (int nId = 1; nId <= record_ids::kMaxCity; ++nId) {
        const CCityData* const pCity = pRoot->GetCity(nId);
        if (IsValidRecord(pCity) && pCity->GetForceId() == GetId()) ++nCount;
    }
    return nCount;
}

std::uint32_t CForceData::GetForceLimit() const
{
    return ComputeForceLimit(this);
}

int CForceData::CountDistricts() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    int nCount = 0;
    for (int nId = 1; nId <= record_ids::kMaxDistrict; ++nId) {
        const CDistrictData* const pDistrict = pRoot->GetDistrict(nId);
        if (IsValidRecord(pDistrict) && pDistrict->GetForceId() == GetId()) ++nCount;
    }
    return nCount;
}

int CForceData::CountPersons() const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    int nCount = 0;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (IsValidRecord(pPerson) && pPerson->GetForce() == this && pPerson->MatchesStatusFilter(0)) ++nCount;
    }
    return nCount;
}

CDistrictData* CForceData::GetMainDistrict() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    for (int nId = 1; nId <= record_ids::kMaxDistrict; ++nId) {
        CDistrictData* const pDistrict = pRoot->GetDistrict(nId);
        if (!IsValidRecord(pDistrict) || pDistrict->GetForceId() != GetId()) continue;
        if (pDistrict->GetHead() == GetRulerId() || pDistrict->GetKind() == 1) return pDistrict;
    }
    return pRoot->GetDistrict(0);
}

// --- Experience ------------------------------------------------------------

void CForceData::AddExperiencePoints(int nPoints)
{
    const long long nSum = static_cast<long long>(m_nExperience) + nPoints;
    m_nExperience = static_cast<std::uint32_t>(std::clamp<long long>(nSum, 0, kMaxExperience));
}

int CForceData::GetExperienceLevel() const
{
    const CGorvExpData* const pExp = GetExpData();
    return pExp ? pExp->GetLevelForExperience(m_nExperience) : 0;
}

int CForceData::GetLevelValue() const
{
    const CGorvExpData* const pExp = GetExpData();
    return pExp ? pExp->GetLevelThreshold(GetExperienceLevel()) : 0;
}

void CForceData::GetExperienceProgress(int& nLevel, int& nInLevel, int& nSpan) const
{
    nLevel = GetExperienceLevel();
    nInLevel = 0;
    nSpan = 0;
    const CGorvExpData* const pExp = GetExpData();
    if (!pExp || nLevel >= CGorvExpData::kMaxLevel) return;
    const CDoctrineExpData* const pEntry = pExp->GetLevel(nLevel);
    const CDoctrineExpData* const pNext = pExp->GetLevel(nLevel + 1);
    if (!IsValidExpRecord(pEntry) || !IsValidExpRecord(pNext)) return;
    nInLevel = static_cast<int>(m_nExperience - pEntry->GetThreshold());
    nSpan = static_cast<int>(pNext->GetThreshold() - pEntry->GetThreshold());
}

int CForceData::GetFreeGroupCapacity() const
{
    const CGorvExpData* const pExp = GetExpData();
    int nFree = pExp ? pExp->GetLevelValue(GetExperienceLevel()) : 0;
    for (const SForceGroup& group : m_groups) nFree -= group.m_nPoints;
    return nFree;
}

// --- Lookups through stored words ------------------------------------------

CForceData* GetForceByIdByte(const CDistrictData& district)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetForce(district.GetForceId()) : nullptr;
}

CPersonData* GetPersonByIdWord(const CForceData& force)
{
    return PersonOfWord(force.GetRulerWord());
}

CPersonData* GetLinkedPerson(const CForceData& force)
{
    return PersonOfWord(force.GetStrategist());
}
