#include "game/rules/persons/CustomPersons.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "game/services/system/SystemServices.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

using namespace custom_persons;

namespace {

constexpr int kMaxPersonId = record_ids::kMaxPersonId;
constexpr int kMaxYear = 350;
constexpr int kComingOfAge = 14;
constexpr int kMaxCompatibility = 149;
constexpr int kMaxAbility = 100;
constexpr int kMaxDoctrine = 10;
constexpr int kMaxPolicy = 100;
constexpr int kMaxPolicyBonus = 10;
constexpr int kMaxCharacter = 16;
constexpr int kLastVoiceCharacter = 13;
constexpr int kMaxTacticsId = 130;
constexpr std::uint32_t kFlagMask = (1u << 21) - 1; // bits 0..20
constexpr int kLastFlagBit = 20;
constexpr int kMaxLocationCode = 1061;
constexpr int kMaxHomeFoothold = 61;
constexpr int kRandomCities = 46;
constexpr int kPersonRecords = 1451;
constexpr int kNotAppeared = 7;
constexpr int kAppearedWithoutForce = 8;
constexpr int kHomeCity = 5;
constexpr int kHomeGate = 6;

// The inclination rows: by character code (5..15 share one row) and by
// doctrine (0 and 7..10 are zero).
constexpr int kInclinationSlots = CPersonData::kRuleCounters;
using InclinationRow = std::array<int, kInclinationSlots>;
constexpr InclinationRow kZeroRow{};
constexpr InclinationRow kCharacterRows[] = {
    {},                                         // 0
    {20, 0, 0, 0, 0, 0, 0, -10, -10, 10},       // 1
    {10, 0, 10, 0, -10, 0, 0, 0, 0, 0},         // 2
    {10, 10, 0, -10, 0, 0, 0, -10, 0, 0},       // 3
    {10, 0, 0, 0, 0, 0, 10, 0, 0, 0},           // 4
    {0, 0, 10, 0, 0, 0, 0, 0, 0, 10},           // 5..15
    {-10, -20, 10, 0, 0, 0, 0, 0, 0, 10},       // 16
};
constexpr InclinationRow kDoctrineRows[] = {
    {},                                   // 0
    {0, 20, -10, 0, 0, 0, 0, 10, 10, 0},  // 1
    {10, -10, 0, 0, 0, 0, 10, 0, 0, 10},  // 2
    {10, 0, 0, 0, 0, 10, 0, 0, -10, 10},  // 3
    {0, 0, 10, 0, 10, 0, -10, 10, 0, 0},  // 4
    {0, 0, 0, 10, 0, -10, 10, 10, 0, -10}, // 5
    {-20, 10, 10, 0, 0, 0, 0, 0, 10, -20}, // 6
};

const InclinationRow& CharacterRow(int nCode)
{
    if (nCode >= 1 && nCode <= 4) return kCharacterRows[nCode];
    if (nCode >= 5 && nCode <= 15) return kCharacterRows[5];
    if (nCode == 16) return kCharacterRows[6];
    return kZeroRow;
}

const InclinationRow& DoctrineRow(int nDoctrine)
{
    return nDoctrine >= 1 && nDoctrine <= 6 ? kDoctrineRows[nDoctrine] : kZeroRow;
}

bool IsCustomId(int nId)
{
    return nId >= kFirstCustomId && nId <= kLastCustomId;
}

bool IsBonusId(int nId)
{
    return nId >= kFirstBonusId && nId <= kLastBonusId;
}

// The person of an id as the record words name persons: ids above 6000
// name person 0.
CPersonData* PersonOfWord(int nId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    return pRoot->FindPerson(nId > kMaxPersonId ? 0 : nId);
}

CPersonData* ValidPerson(int nId)
{
    CPersonData* const pPerson = PersonOfWord(nId);
    return IsValidRecord(pPerson) ? pPerson : nullptr;
}

bool IsParkedCustom(const CPersonData& person)
{
    return IsCustomId(person.GetPersonId()) && person.HasStatus(kOutOfPlayStatus);
}

template <std::size_t N> int ByteOf(const std::array<std::uint8_t, N>& block, int n)
{
    return n >= 0 && static_cast<std::size_t>(n) < N ? block[static_cast<std::size_t>(n)] : 0;
}

// The foothold of an id 1..61 when it is valid and carries that id.
CFootholdData* ValidFoothold(int nId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nId < 1 || nId > kMaxHomeFoothold) return nullptr;
    CFootholdData* const pFoothold = pRoot->FindFoothold(nId);
    return IsValidRecord(pFoothold) && pFoothold->GetFootholdId() == nId ? pFoothold : nullptr;
}

int RepairedHome(const CPersonData& person, const SpecialPersonRandom& random)
{
    for (const int nLinked : {person.GetFirstLinkedPerson(), person.GetSecondLinkedPerson()}) {
        const CPersonData* const pLinked = ValidPerson(nLinked);
        if (pLinked && ValidFoothold(pLinked->GetHomeFootholdId())) return pLinked->GetHomeFootholdId();
    }
    // A draw of any sign picks a city 1..46 as the game's modulo of a
    // non-negative rand would.
    const int nDraw = random ? random() : 0;
    const int nCity = static_cast<int>(static_cast<unsigned>(nDraw) % kRandomCities) + 1;
    CGorvData* const pRoot = GetGorvData();
    return pRoot && IsValidRecord(pRoot->GetCity(nCity)) ? nCity : 0;
}

void CleanRelationList(CPersonData& person, bool bListA)
{
    qlib::ptr_list<CPersonData*> list;
    if (bListA) {
        person.GetRelationListA(list);
    } else {
        person.GetRelationListB(list);
    }
    std::vector<int> kept;
    for (const CPersonData* const pOther : list) {
        if (pOther && !IsParkedCustom(*pOther)) kept.push_back(pOther->GetPersonId());
    }
    list.ClearSharedList();
    for (int nSlot = 0; nSlot < CPersonData::kLikedSlots; ++nSlot) {
        const int nId = static_cast<std::size_t>(nSlot) < kept.size() ? kept[static_cast<std::size_t>(nSlot)] : 0;
        if (bListA) {
            person.SetLikedPerson(nSlot, nId);
        } else {
            person.SetDislikedPerson(nSlot, nId);
        }
    }
}

int ResolveCompatibilityFrom(const CustomPersonTable& table, CPersonData& person, const CPersonData& origin,
                             std::set<const CPersonData*>& passed)
{
    if (!IsCustomId(person.GetPersonId()) || person.GetCompatibility() != 0) return person.GetCompatibility();
    const CustomPersonRecord* const pRecord = table.FindById(person.GetPersonId());
    if (!pRecord) return person.GetCompatibility();
    passed.insert(&person);
    CPersonData* const pSource = ValidPerson(pRecord->m_nCompatibilitySource);
    int nResult = 0;
    // A source that is the origin, or one this chain has passed already (a
    // ring that does not reach the origin), ends the chain at random.
    if (!pSource || pSource == &origin || passed.count(pSource) != 0) {
        nResult = 1 + RandomBelowSeeded(kMaxCompatibility, 1, person.GetPersonId(), 0, 0, 0);
    } else if (!IsCustomId(pSource->GetPersonId())) {
        nResult = pSource->GetCompatibility();
    } else {
        nResult = ResolveCompatibilityFrom(table, *pSource, origin, passed);
    }
    person.SetCompatibility(std::min(nResult, kMaxCompatibility));
    return person.GetCompatibility();
}

void PlaceAtHome(CPersonData& person)
{
    const int nHome = person.GetHomeFootholdId();
    if (nHome >= 0 && nHome <= record_ids::kMaxCity) {
        person.SetLocation(kHomeCity, nHome);
    } else if (nHome > record_ids::kMaxCity && nHome <= kMaxHomeFoothold) {
        person.SetLocation(kHomeGate, nHome - record_ids::kGateFootholdIdOffset);
    } else {
        person.SetLocation(kHomeGate, 0);
    }
}

void ResetLoyalty(CPersonData& person)
{
    const CDistrictData* const pDistrict = person.GetDistrict();
    if (IsValidRecord(pDistrict)) {
        const CGorvData* const pRoot = GetGorvData();
        const CForceData* const pForce = pRoot ? pRoot->GetForce(pDistrict->GetForceId()) : nullptr;
        person.ResetLoyaltyFromRuler(IsValidRecord(pForce) ? pForce->GetRuler() : nullptr);
    } else {
        person.SetAttachment(0);
    }
}

void PrepareOne(const CustomPersonTable& table, CPersonData& person, const SpecialPersonRandom& random)
{
    CGorvData* const pRoot = GetGorvData();
    const auto& listed = pRoot->GetPersonList();
    if (!person.HasStatus(kOutOfPlayStatus) && std::find(listed.begin(), listed.end(), &person) == listed.end())
        pRoot->AddToPersonList(&person);
    const bool bHomeValid = ValidFoothold(person.GetHomeFootholdId()) != nullptr;
    if (!bHomeValid && !person.HasStatus(kNotAppeared) && !person.HasStatus(kAppearedWithoutForce)) return;
    if (!IsValidRecord(person.GetDistrict())) person.SetDistrictId(0);
    if (!bHomeValid) {
        const int nHome = RepairedHome(person, random);
        if (nHome != 0) person.SetHomeFootholdId(std::min(nHome, kMaxHomeFoothold));
    }
    const int nLocation = person.GetLocationCode();
    if (nLocation < 1 || nLocation > kMaxLocationCode) PlaceAtHome(person);
    const int nLineage = person.GetFamilyId();
    if (nLineage < 1 || nLineage > kMaxPersonId) person.SetFamilyId(person.GetPersonId());
    LinkPartner(person);
    LinkSwornGroup(person);
    ResolveCompatibility(table, person, person);
    CleanRelationLists(person);
    ComputeInclinationValues(person);
    ResetLoyalty(person);
}

} // namespace

const CustomPersonRecord* CustomPersonTable::GetSlot(int nSlot) const
{
    if (nSlot < 0 || nSlot >= kSlotCount) return nullptr;
    const CustomPersonRecord* const pRecord = m_slots[static_cast<std::size_t>(nSlot)].get();
    return pRecord && pRecord->m_nId != 0 ? pRecord : nullptr;
}

const CustomPersonRecord* CustomPersonTable::FindById(int nPersonId) const
{
    return IsCustomId(nPersonId) ? GetSlot(nPersonId - kFirstCustomId) : nullptr;
}

void CustomPersonTable::SetSlot(int nSlot, const CustomPersonRecord& record)
{
    if (nSlot < 0 || nSlot >= kSlotCount) return;
    m_slots[static_cast<std::size_t>(nSlot)] = std::make_unique<CustomPersonRecord>(record);
}

void CustomPersonTable::ClearSlot(int nSlot)
{
    if (nSlot >= 0 && nSlot < kSlotCount) m_slots[static_cast<std::size_t>(nSlot)].reset();
}

void CustomPersonTable::Clear()
{
    for (auto& pSlot : m_slots) pSlot.reset();
}

CustomPersonTable& GetCustomPersonTable()
{
    static CustomPersonTable table;
    return table;
}

void ApplyCustomPersonRecords(const CustomPersonTable& table)
{
    for (int nSlot = 0; nSlot < kSlotCount; ++nSlot) {
        const CustomPersonRecord* const pRecord = table.GetSlot(nSlot);
        if (!pRecord || !IsCustomId(static_cast<int>(pRecord->m_nId))) continue;
        BuildPersonFromCustomRecord(table, pRecord, static_cast<int>(pRecord->m_nId));
    }
}

int BuildPersonFromCustomRecord(const CustomPersonTable&, const CustomPersonRecord* pRecord, int nPersonId)
{
    if (!pRecord || pRecord->m_nId == 0 || !IsCustomId(nPersonId)) return 0;
    CPersonData* const pPerson = PersonOfWord(nPersonId);
    if (!pPerson) return 0;
    CPersonData& person = *pPerson;
    const CustomPersonRecord& record = *pRecord;
    person.Reset();
    person.SetPersonId(std::clamp(nPersonId, 0, kMaxPersonId));
    person.SetShortNameA(FieldText(record.m_nameA));
    person.SetShortNameB(FieldText(record.m_nameB));
    person.SetShortNameC(FieldText(record.m_nameC));
    person.SetLongNameA(FieldText(record.m_readingA));
    person.SetLongNameB(FieldText(record.m_readingB));
    person.SetLongNameC(FieldText(record.m_readingC));

    // The reference person gives the portrait.
    person.SetFaceNumber(record.m_nReferencePerson);
    person.SetGender(std::min<int>(record.m_nGender, 1));
    person.SetAppearanceYear(std::min(record.m_nBirthYear + kComingOfAge, kMaxYear));
    person.SetBirthYear(std::min<int>(record.m_nBirthYear, kMaxYear));
    person.SetLifespanEndYear(std::min<int>(record.m_nDeathYear, kMaxYear));
    person.SetLifespanFlag(0);
    person.SetFamilyId(record.m_nLineage);
    person.SetLinkedPersons(std::min<int>(record.m_nFirstLinked, kMaxPersonId),
                            std::min<int>(record.m_nSecondLinked, kMaxPersonId));
    person.SetFamilyRank(1);
    person.SetPartner(std::min<int>(record.m_nPaired, kMaxPersonId));
    person.SetKinGroup(std::min<int>(record.m_nKinGroup, kMaxPersonId));
    person.SetCompatibility(std::min<int>(record.m_nCompatibility, kMaxCompatibility));
    for (int nSlot = 0; nSlot < CPersonData::kLikedSlots; ++nSlot) {
        const auto n = static_cast<std::size_t>(nSlot);
        person.SetLikedPerson(nSlot, std::min<int>(record.m_relationA[n], kMaxPersonId));
        person.SetDislikedPerson(nSlot, std::min<int>(record.m_relationB[n], kMaxPersonId));
    }
    person.SetStatus(kOutOfPlayStatus);

    for (int n = 0; n < 5; ++n) {
        person.SetAbility(n, std::min<int>(record.m_abilities[static_cast<std::size_t>(n)], kMaxAbility));
        person.SetAbilityValueE(n, 10);
        person.SetAbilityWord(n, 100);
    }
    person.SetStamina(100);
    for (int n = 0; n < CPersonData::kPersonalitySlots; ++n)
        person.SetPersonality(n, record.m_personalities[static_cast<std::size_t>(n)]);
    person.SetFormationMask((person.GetFormationMask() & ~kFlagMask) | (record.m_nFlags & kFlagMask));

    CGorvData* const pRoot = GetGorvData();
    for (int n = 0; n < CPersonData::kTacticsSlots; ++n) {
        const int nTactics = record.m_tactics[static_cast<std::size_t>(n)];
        const CTacticsData* const pTactics = pRoot->GetTactics(nTactics > kMaxTacticsId ? 0 : nTactics);
        if (IsValidRecord(pTactics)) person.SetTacticsId(n, std::clamp(pTactics->GetId(), 1, kMaxTacticsId));
    }
    person.SetDoctrineId(std::min<int>(record.m_nDoctrine, kMaxDoctrine));
    person.SetPolicyId(std::min<int>(record.m_nPolicy, kMaxPolicy));
    person.SetPolicyBonus(std::min<int>(record.m_nPolicyBonus, kMaxPolicyBonus));
    const int nCharacter = std::min<int>(record.m_nCharacter, kMaxCharacter);
    person.SetPersonClass(nCharacter);
    person.SetVoiceType(nCharacter >= 1 && nCharacter <= kLastVoiceCharacter ? nCharacter : 0);
    person.SetCustomName(record.m_freeText);
    return 1;
}

void ParkSpecialPersons()
{
    auto park = [](int nId) {
        if (CPersonData* const pPerson = ValidPerson(nId)) {
            pPerson->SetStatus(kOutOfPlayStatus);
            pPerson->SetDistrictId(0);
        }
    };
    for (int nId = kFirstCustomId; nId <= kLastCustomId; ++nId) park(nId);
    for (int nId = kFirstBonusId; nId <= kLastBonusId; ++nId) park(nId);
}

void PrepareSpecialPersonsForStart(const CustomPersonTable& table)
{
    std::srand(static_cast<unsigned>(GetTimeMilliseconds()));
    PrepareSpecialPersonsForStart(table, [] { return std::rand(); });
}

void PrepareSpecialPersonsForStart(const CustomPersonTable& table, const SpecialPersonRandom& random)
{
    if (!GetGorvData()) return;
    for (int nId = kFirstBonusId; nId <= kLastCustomId; ++nId) {
        if (!IsCustomId(nId) && !IsBonusId(nId)) continue;
        if (CPersonData* const pPerson = ValidPerson(nId)) PrepareOne(table, *pPerson, random);
    }
}

void LinkPartner(CPersonData& person)
{
    CPersonData* const pPartner = ValidPerson(person.GetPartner());
    if (!pPartner) return;
    if (!IsCustomId(pPartner->GetPersonId())) {
        if (CPersonData* const pFormer = ValidPerson(pPartner->GetPartner()); pFormer && pFormer != &person)
            pFormer->SetPartner(0);
        pPartner->SetPartner(person.GetPersonId());
    } else if (pPartner->HasStatus(kOutOfPlayStatus)) {
        pPartner->SetPartner(0);
        person.SetPartner(0);
    }
}

void LinkSwornGroup(CPersonData& person)
{
    CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pHead = ValidPerson(person.GetKinGroup());
    if (!pRoot || !pHead) return;
    const int nHead = pHead->GetPersonId();
    std::vector<CPersonData*> members;
    for (int nRecord = 0; nRecord < kPersonRecords; ++nRecord) {
        CPersonData* const pMember = pRoot->GetPersonAt(nRecord);
        if (!pMember) continue;
        const int nId = pMember->GetPersonId();
        if (nId != person.GetPersonId() && nId != nHead && pMember->GetKinGroup() != nHead) continue;
        if (pMember->HasStatus(kOutOfPlayStatus)) {
            pMember->SetKinGroup(0);
            continue;
        }
        members.push_back(pMember);
    }
    if (members.size() < 2) {
        for (CPersonData* const pMember : members) pMember->SetKinGroup(0);
        return;
    }
    const CPersonData* pEldest = members.front();
    for (const CPersonData* const pMember : members) {
        if (pMember->GetBirthYear() < pEldest->GetBirthYear()) pEldest = pMember;
    }
    const int nEldest = pEldest->GetPersonId();
    for (CPersonData* const pMember : members) pMember->SetKinGroup(nEldest);
}

int ResolveCompatibility(const CustomPersonTable& table, CPersonData& person, const CPersonData& origin)
{
    std::set<const CPersonData*> passed;
    return ResolveCompatibilityFrom(table, person, origin, passed);
}

void CleanRelationLists(CPersonData& person)
{
    CleanRelationList(person, true);
    CleanRelationList(person, false);
}

void ComputeInclinationValues(CPersonData& person)
{
    if (!IsCustomId(person.GetPersonId())) return;
    const InclinationRow& character = CharacterRow(person.GetPersonClass());
    const InclinationRow& doctrine = DoctrineRow(person.GetDoctrineIdByte());
    for (int n = 0; n < kInclinationSlots; ++n) {
        const auto j = static_cast<std::size_t>(n);
        person.SetRuleCounter(n, std::clamp(character[j] + doctrine[j], -kInclinationLimit, kInclinationLimit));
    }
}

CPersonData* GetFirstLinkedPersonOf(const CPersonData& person)
{
    return PersonOfWord(person.GetFirstLinkedPerson());
}

CPersonData* GetSecondLinkedPersonOf(const CPersonData& person)
{
    return PersonOfWord(person.GetSecondLinkedPerson());
}

CPersonData* GetPairedPersonOf(const CPersonData& person)
{
    return PersonOfWord(person.GetPartner());
}

CPersonData* GetKinGroupPersonOf(const CPersonData& person)
{
    return PersonOfWord(person.GetKinGroup());
}

std::string custom_record::FullName(const CustomPersonRecord& record)
{
    return std::string(FieldText(record.m_nameA)) + std::string(FieldText(record.m_nameB));
}

std::string custom_record::FullReading(const CustomPersonRecord& record)
{
    return std::string(FieldText(record.m_readingA)) + std::string(FieldText(record.m_readingB));
}

std::string custom_record::NameC(const CustomPersonRecord& record)
{
    return std::string(FieldText(record.m_nameC));
}

std::string custom_record::ReadingC(const CustomPersonRecord& record)
{
    return std::string(FieldText(record.m_readingC));
}

int custom_record::Ability(const CustomPersonRecord& record, int n)
{
    return ByteOf(record.m_abilities, n);
}

int custom_record::Personality(const CustomPersonRecord& record, int n)
{
    return ByteOf(record.m_personalities, n);
}

int custom_record::Tactics(const CustomPersonRecord& record, int n)
{
    return ByteOf(record.m_tactics, n);
}

CPersonData* custom_record::CompatibilitySourcePerson(const CustomPersonRecord& record)
{
    return PersonOfWord(record.m_nCompatibilitySource);
}

CPolicyData* custom_record::PolicyRecord(const CustomPersonRecord& record)
{
    CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetPolicy(record.m_nPolicy > kMaxPolicy ? 0 : record.m_nPolicy) : nullptr;
}

int custom_record::PolicyLevel(const CustomPersonRecord& record)
{
    const CPolicyData* const pPolicy = PolicyRecord(record);
    if (!IsValidRecord(pPolicy)) return 1;
    return std::max(pPolicy->GetValue() + record.m_nPolicyBonus, 1);
}

int custom_record::Flag(const CustomPersonRecord& record, int n)
{
    if (n < 0 || n > kLastFlagBit) return 0;
    return static_cast<int>((record.m_nFlags >> n) & 1u);
}
