#include "game/data/world/MessageParamFields.h"

#include "game/data/world/GorvData.h"
#include "game/data/world/TextNames.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/text/TextUtil.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kColourPerson = "^02";
constexpr std::string_view kColourName = "^05";
constexpr std::string_view kColourIllness = "^03";
constexpr std::string_view kColourEnd = "^00";

// Data message shown for a number that does not apply.
constexpr std::int32_t kMessageNoValue = 851;
// Person ids whose names and values messages show even while their record
// is not valid.
constexpr int kFirstAlwaysShownPerson = 2001;
constexpr int kLastAlwaysShownPerson = 2049;
// The special persons that attribute "_" tests for.
constexpr int kFirstSpecialGroupPerson = 5012;
constexpr int kLastSpecialGroupPerson = 5033;
// The scenario kind in which ages are not shown.
constexpr std::int32_t kAgelessScenarioKind = 8;

bool InRange(std::int32_t n, std::int32_t nFirst, std::int32_t nLast)
{
    return n >= nFirst && n <= nLast;
}

// Builds one operand text from pieces, cut to what the operand buffer holds.
class CFieldText {
public:
    CFieldText& Add(std::string_view piece)
    {
        const std::size_t nRoom = SOperandText::kSize - 1 - m_nLength;
        const std::size_t nCopy = piece.size() < nRoom ? piece.size() : nRoom;
        if (nCopy > 0) std::memcpy(m_szText + m_nLength, piece.data(), nCopy);
        m_nLength += nCopy;
        m_szText[m_nLength] = 0;
        return *this;
    }
    CFieldText& Add(const char* pszPiece) { return Add(std::string_view(pszPiece != nullptr ? pszPiece : "")); }
    CFieldText& AddNumber(std::int32_t n)
    {
        char szNumber[16];
        std::snprintf(szNumber, sizeof szNumber, "%d", n);
        return Add(szNumber);
    }

    // Stores the text and gives its display width, colour codes included.
    std::int32_t Store(SOperandText& text) const
    {
        text.Set(std::string_view(m_szText, m_nLength));
        return GetTextDisplayWidth(text.m_szText);
    }

private:
    char m_szText[SOperandText::kSize] = {};
    std::size_t m_nLength = 0;
};

// A name between colour codes; gives its display width.
std::int32_t ShowName(SOperandText& text, std::string_view colour, std::string_view name)
{
    return CFieldText().Add(colour).Add(name).Add(kColourEnd).Store(text);
}

std::int32_t ShowNumber(SOperandText& text, std::int32_t n)
{
    return CFieldText().AddNumber(n).Store(text);
}

// n as "%d", or data message 851 when it is 0.
void ShowNumberOrNone(SOperandText& text, std::int32_t n)
{
    if (n == 0) {
        CFieldText().Add(GetMessageText(kMessageNoValue)).Store(text);
    } else {
        ShowNumber(text, n);
    }
}

// A year as "%d"; the empty text for year 0.
void ShowYear(SOperandText& text, std::int32_t nYear)
{
    if (nYear != 0) ShowNumber(text, nYear);
}

// The person a person id names for the message functions and the records
// that name persons by word: ids above 6000 read as person 0.
CPersonData* PersonOfWord(const CGorvData& root, std::int32_t nPersonId)
{
    return root.FindPerson(nPersonId > record_ids::kMaxPersonId ? 0 : nPersonId);
}

// What a kingdom-or-force name shows: the name of the kingdom named by the
// force's kingdom id (above 100: kingdom 0) when that kingdom is valid,
// else the force's own name; the value is the kingdom id, 0 when the
// force's name was used.
std::int32_t ShowKingdomOrForceName(const CGorvData& root, const CForceData& force, SOperandText& text)
{
    const CKingdomData* const pKingdom = root.GetKingdom(force.GetKingdomId());
    if (IsValidRecord(pKingdom)) {
        ShowName(text, kColourName, pKingdom->GetName());
        return force.GetKingdomId();
    }
    ShowName(text, kColourName, force.GetName());
    return 0;
}

// ---------------------------------------------------------------------------
// pending: person record accessors that the person record does not offer
// yet. Each names the member it stands for; until then the field reads 0.

// pending: CPersonData accessor of the first of bytes J (character type).
int PendingFirstByteJ(const CPersonData& /*person*/)
{
    return 0;
}

// pending: CPersonData accessor of byte I (voice type).
int PendingVoiceType(const CPersonData& /*person*/)
{
    return 0;
}

// pending: CPersonData::GetGenderText. Data message 1173 for gender 0, 1174
// for 1, the empty text otherwise.
const char* PendingGenderText(const CPersonData& person)
{
    switch (person.GetGender()) {
    case 0: return GetMessageText(1173);
    case 1: return GetMessageText(1174);
    default: return "";
    }
}

// pending: CPersonData::GetAgeText. The age as "%d"; data message 851 when
// it is 0 or the world's scenario kind is 8 (writes into text).
void PendingShowAgeText(const CGorvData& root, const CPersonData& person, SOperandText& text)
{
    const CWorldData* const pWorld = root.GetWorldState();
    const int nAge = person.GetAge();
    if (nAge == 0 || (pWorld != nullptr && pWorld->GetScenarioKind() == kAgelessScenarioKind)) {
        CFieldText().Add(GetMessageText(kMessageNoValue)).Store(text);
    } else {
        ShowNumber(text, nAge);
    }
}

// pending: CPersonData::GetStatusText. Data message 195 + status.
const char* PendingStatusText(const CPersonData& person)
{
    return GetMessageTextCategory195(person.GetStatus());
}

// pending: CPersonData::GetStateText. Data message 236 + illness.
const char* PendingStateText(const CPersonData& person)
{
    return GetMessageTextCategory236(person.GetIllness());
}

// pending: CPersonData::GetLoyaltyText. The attachment, at most 100, as
// "%d"; data message 851 for a person not valid and for status 1 or 5, who
// owe no loyalty (writes into text).
void PendingShowLoyaltyText(const CPersonData& person, SOperandText& text)
{
    if (!person.IsValid() || person.GetStatus() == person_status::kRuler ||
        person.GetStatus() == person_status::kUnaffiliated) {
        CFieldText().Add(GetMessageText(kMessageNoValue)).Store(text);
        return;
    }
    ShowNumber(text, person.GetAttachment() < 100 ? person.GetAttachment() : 100);
}

// The id of the focus person's force (see CWorldData::GetFocusPersonForce);
// 0 without one.
int FocusPersonForceId(const CGorvData& root)
{
    const CWorldData* const pWorld = root.GetWorldState();
    const CForceData* const pForce = pWorld ? pWorld->GetFocusPersonForce() : nullptr;
    return pForce ? pForce->GetId() : 0;
}

// pending: CFootholdData::GetStockText and GetSlot16ValueText: the first
// stock (gold) and the second stock (food) as "%d".
std::int32_t PendingFirstStock(const CFootholdData& foothold)
{
    return foothold.GetGold();
}

std::int32_t PendingSecondStock(const CFootholdData& foothold)
{
    return foothold.GetFood();
}

// ---------------------------------------------------------------------------
// Persons

// Terrains that the attributes 0x8A..0x93 test the person's own unit for.
constexpr int kUnitTerrains[] = {13, 14, 12, 5, 8, 9, 10, 6, 7, 4};

std::int32_t ReadPerson(const CGorvData& root, std::int32_t nId, std::uint8_t a, SOperandText& text)
{
    if (!InRange(nId, 1, record_ids::kMaxPersonId)) return 0;
    const CPersonData* const pPerson = root.FindPerson(nId);
    if (pPerson == nullptr) return 0;
    if (!pPerson->IsValid() && !InRange(nId, kFirstAlwaysShownPerson, kLastAlwaysShownPerson)) return 0;
    const CPersonData& person = *pPerson;

    if (a >= 0x8A && a <= 0x93) {
        const CArmyUnitData* const pUnit = person.GetArmyUnit(true);
        return IsValidRecord(pUnit) && pUnit->IsOnTerrain(kUnitTerrains[a - 0x8A]);
    }

    const CForceData* const pForce = person.GetForce();
    const bool bForceValid = IsValidRecord(pForce);
    const int nStatus = person.GetStatus();
    switch (a) {
    case '2': return nId;
    case '3': return ShowName(text, kColourPerson, person.GetFullName());
    case '4': return ShowName(text, kColourPerson, person.GetFamilyName());
    case '5': return ShowName(text, kColourPerson, person.GetGivenName());
    case '6': return ShowName(text, kColourPerson, person.GetNameWithThirdName());
    case '7':
    case '8': {
        // The third name when it shows at all, else the full or given name.
        const CFieldText third = CFieldText().Add(person.GetThirdName());
        SOperandText probe;
        if (third.Store(probe) > 0) return ShowName(text, kColourPerson, person.GetThirdName());
        if (a == '7') return ShowName(text, kColourPerson, person.GetFullName());
        return ShowName(text, kColourPerson, person.GetGivenName());
    }
    case '9': return ShowName(text, kColourPerson, person.GetFullNameReading());
    case ':': return ShowName(text, kColourPerson, person.GetFamilyNameReading());
    case ';': return ShowName(text, kColourPerson, person.GetGivenNameReading());
    case '<': CFieldText().Add(PendingGenderText(person)).Store(text); return person.GetGender();
    case '=': PendingShowAgeText(root, person, text); return person.GetAge();
    case '>': ShowYear(text, person.GetBirthYear()); return person.GetBirthYear();
    case '?': ShowYear(text, person.GetAppearanceYear()); return person.GetAppearanceYear();
    case 0x40: ShowYear(text, person.GetLifespanEndYear()); return person.GetLifespanEndYear();
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
        const int nAbility = person.GetEffectiveAbility(a - 'A');
        ShowNumber(text, nAbility);
        return nAbility;
    }
    case 'n': {
        const int nAbility = person.GetEffectiveAbility(4);
        ShowNumberOrNone(text, nAbility);
        return nAbility;
    }
    case 'E': ShowNumberOrNone(text, person.GetCourtOffice()); return person.GetCourtOffice();
    case 'G': {
        if (nStatus != person_status::kRuler || pForce == nullptr) return 0;
        if (const CRankData* const pRank = pForce->GetRank(); IsValidRecord(pRank)) {
            ShowName(text, kColourName, pRank->GetName());
        }
        return pForce->GetRankId();
    }
    case 'H': CFieldText().Add(PendingStatusText(person)).Store(text); return nStatus;
    case 'I': ShowNumber(text, person.GetCompatibility()); return person.GetCompatibility();
    case 'J': return PendingFirstByteJ(person);
    case 'K':
        CFieldText().Add(GetMessageTextCategory80(PendingVoiceType(person))).Store(text);
        return PendingVoiceType(person);
    case 'L': return person.GetRuleCounter(1);
    case 'N': return person.GetRuleCounter(8);
    case 'O': return person.GetRuleCounter(9);
    case 'P': PendingShowLoyaltyText(person, text); return person.GetAttachment();
    case 'Q':
        if (bForceValid) ShowName(text, kColourName, pForce->GetName());
        return person.GetForceId();
    case 'R': return bForceValid ? ShowKingdomOrForceName(root, *pForce, text) : 0;
    case 'S': {
        const CDistrictData* const pDistrict = person.GetDistrict();
        if (IsValidRecord(pDistrict)) ShowName(text, kColourName, pDistrict->GetLeaderNameWithTitle());
        return person.GetDistrictId();
    }
    case 'T': {
        const CFootholdData* const pHome = root.FindFoothold(person.GetHomeFootholdId());
        if (IsValidRecord(pHome)) ShowName(text, kColourName, pHome->GetName());
        return person.GetHomeFootholdId();
    }
    case 'U':
        CFieldText().Add(kColourIllness).Add(PendingStateText(person)).Add(kColourEnd).Store(text);
        return person.GetIllness();
    case 'V': return person.GetGender() == 0;
    case 'W': return person.GetGender() == 1;
    case 'X': return person.IsForceKeyPerson();
    case 'Y': return nStatus == 1;
    case 'Z': return nStatus == 2;
    case '[': return nStatus == 3;
    case 'e': return nStatus == 5;
    case 'h': return nStatus == 6;
    case 'f': return nStatus == 7;
    case 'g': return nStatus == 8;
    case 'i': return nStatus == 9;
    case '\\': return person.GetKinGroup() == nId;
    case ']': return IsValidRecord(PersonOfWord(root, person.GetKinGroup()));
    case '^': return IsValidRecord(PersonOfWord(root, person.GetPartner()));
    case '_': return InRange(nId, kFirstSpecialGroupPerson, kLastSpecialGroupPerson);
    case '`': return bForceValid;
    case 'a': return person.IsOfForce51() || person.IsOfForces46To50();
    case 'b': return person.GetLocationType() == ELocationType::ArmyUnit;
    case 'c': {
        const int nForceId = person.GetForceId();
        return InRange(nForceId, 1, record_ids::kMaxForce) && pForce != nullptr && pForce->IsPlayerForce();
    }
    case 'd': return person.IsServing();
    case 'j': return !person.GetThirdName().empty();
    case 'o': {
        const CPostData* const pPost = root.GetPost(person.GetPostId());
        if (IsValidRecord(pPost)) ShowName(text, kColourName, pPost->GetName());
        return person.GetPostId();
    }
    case 'p': {
        const CPolicyData* const pPolicy = root.GetPolicy(person.GetPolicyId());
        if (IsValidRecord(pPolicy)) ShowName(text, kColourName, pPolicy->GetName());
        return person.GetPolicyId();
    }
    case 'r': {
        const CDoctrineData* const pDoctrine = root.GetDoctrine(person.GetDoctrineIdByte());
        if (IsValidRecord(pDoctrine)) ShowName(text, kColourName, pDoctrine->GetName());
        return person.GetDoctrineIdByte();
    }
    case 'q': return bForceValid && pForce->GetKingdomId() == 6;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Forces

bool HasAnyAlliance(CGorvData& root, const CForceData& force)
{
    for (const CForceData* const pOther : root.GetForceList()) {
        if (pOther != nullptr && force.GetAlliance(pOther->GetId()) != 0) return true;
    }
    return false;
}

std::int32_t ReadForce(CGorvData& root, std::int32_t nId, std::uint8_t a, SOperandText& text)
{
    // Force 0 is accepted: most attributes show nothing for it.
    if (!InRange(nId, 0, record_ids::kMaxForce)) return 0;
    const CForceData* const pForce = root.GetForce(nId);
    if (pForce == nullptr) return 0;
    const CForceData& force = *pForce;
    const bool bReal = nId >= 1;
    switch (a) {
    case '2':
        if (bReal) ShowName(text, kColourName, force.GetName());
        return nId;
    case '3':
    case '4': {
        const int k = force.GetKingdomId();
        if (!bReal) return k;
        CFieldText shown;
        shown.Add(kColourName);
        if (InRange(k, 1, record_ids::kMaxKingdom)) {
            shown.Add(GetKingdomName(k));
            if (a == '3') shown.Add(GetMessageText(CForceData::kForceSuffixMessage));
        } else {
            shown.Add(force.GetName());
        }
        shown.Add(kColourEnd).Store(text);
        return k;
    }
    case '6': {
        const CPersonData* const pRuler = force.GetRuler();
        if (!bReal || !IsValidRecord(pRuler)) return 0;
        ShowName(text, kColourPerson, pRuler->GetFullName());
        return pRuler->GetPersonId();
    }
    case '9':
        if (const CRankData* const pRank = force.GetRank(); bReal && IsValidRecord(pRank)) {
            ShowName(text, kColourName, pRank->GetName());
        }
        return force.GetRankId();
    case ':': return InRange(force.GetId(), 46, 50);
    case ';': return bReal ? force.CountDistricts() : 0;
    case '<': return force.CountCities();
    case '=': return bReal ? force.CountPersons() : 0;
    case '>': return bReal && nId == FocusPersonForceId(root);
    case '?': return bReal && HasAnyAlliance(root, force);
    case 0x40: return bReal && IsValidRecord(root.GetKingdom(force.GetKingdomId()));
    case 'A':
        if (bReal) ShowNumber(text, force.GetExperienceLevel());
        return force.GetExperienceLevel();
    case 'B': return force.IsValid();
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Districts, army units, footholds, items, areas

std::int32_t ReadDistrict(const CGorvData& root, std::int32_t nId, std::uint8_t a, SOperandText& text)
{
    if (!InRange(nId, 1, record_ids::kMaxDistrict)) return 0;
    const CDistrictData* const pDistrict = root.GetDistrict(nId);
    if (!IsValidRecord(pDistrict)) return 0;
    const CForceData* const pForce = GetForceByIdByte(*pDistrict);
    switch (a) {
    case '2': return ShowName(text, kColourPerson, pDistrict->GetLeaderNameWithTitle());
    case '3': {
        const CPersonData* const pHead = pDistrict->GetLeaderPerson();
        return IsValidRecord(pHead) ? ShowName(text, kColourPerson, pHead->GetFullName()) : 0;
    }
    case '4': return IsValidRecord(pForce) ? ShowName(text, kColourName, pForce->GetName()) : 0;
    case '5':
        if (!IsValidRecord(pForce)) return 0;
        ShowKingdomOrForceName(root, *pForce, text);
        return GetTextDisplayWidth(text.m_szText);
    default: return 0;
    }
}

std::int32_t ReadArmyUnit(const CGorvData& root, std::int32_t nId, std::uint8_t a, SOperandText& text)
{
    if (!InRange(nId, 1, record_ids::kMaxArmyUnit)) return 0;
    const CArmyUnitData* const pUnit = root.GetArmyUnit(nId);
    if (!IsValidRecord(pUnit)) return 0;
    const CArmyUnitData& unit = *pUnit;
    switch (a) {
    case '2': ShowName(text, kColourPerson, unit.GetName()); return 0;
    case 'E': return unit.GetLandFormation() == 9;
    case 'F': return unit.GetLandFormation() == 10;
    case 'G': return unit.GetLandFormation() == 8;
    case 'H': {
        const CFormationData* const pFormation = unit.GetFormation();
        return IsValidRecord(pFormation) && pFormation->GetKind() == 2;
    }
    case 'I': return unit.GetByteH() == 8;
    case 'J': return unit.GetByteH() == 11;
    case 'K': return unit.GetByteH() == 12;
    case 'L': return unit.GetByteH() == 14;
    case 'M': return record_ids::IsSpecialForceId(unit.GetLeaderDistrictId());
    default: return 0;
    }
}

std::int32_t ReadFoothold(const CGorvData& root, std::int32_t nId, std::uint8_t a, SOperandText& text)
{
    if (!InRange(nId, 1, record_ids::kMaxFootholdId)) return 0;
    const CFootholdData* const pFoothold = root.FindFoothold(nId);
    if (pFoothold == nullptr) return 0;
    const CFootholdData& foothold = *pFoothold;
    switch (a) {
    case '2': return ShowName(text, kColourName, foothold.GetName());
    case '4': {
        const CForceData* const pForce = foothold.GetForce();
        ShowName(text, kColourName, pForce != nullptr ? pForce->GetName() : std::string_view());
        return foothold.GetForceId();
    }
    case '5':
        if (const CForceData* const pForce = foothold.GetForce(); IsValidRecord(pForce)) {
            ShowKingdomOrForceName(root, *pForce, text);
        }
        return 0;
    case '6': {
        const int nDistrictId = foothold.GetDistrictId();
        const CDistrictData* const pDistrict = root.GetDistrict(nDistrictId);
        ShowName(text, kColourName, pDistrict != nullptr ? pDistrict->GetLeaderNameWithTitle() : "");
        return nDistrictId;
    }
    case '7': {
        const CPersonData* const pGovernor = PersonOfWord(root, foothold.GetGovernorId());
        if (IsValidRecord(pGovernor)) ShowName(text, kColourName, pGovernor->GetFullName());
        return foothold.GetGovernorId();
    }
    case '8':
        CFieldText().Add(kColourName).AddNumber(PendingFirstStock(foothold)).Add(kColourEnd).Store(text);
        return PendingFirstStock(foothold);
    case '9':
        CFieldText().Add(kColourName).AddNumber(PendingSecondStock(foothold)).Add(kColourEnd).Store(text);
        return PendingSecondStock(foothold);
    default: return 0;
    }
}

std::int32_t ReadItem(const CGorvData& root, std::int32_t nId, std::uint8_t a, SOperandText& text)
{
    if (!InRange(nId, 1, record_ids::kMaxItem)) return 0;
    const CItemData* const pItem = root.GetItem(nId);
    if (!IsValidRecord(pItem)) return 0;
    const CPersonData* const pOwner = GetWorldAi().GetItemHolderPerson(*pItem);
    const bool bOwnerValid = IsValidRecord(pOwner);
    const CForceData* const pForce = bOwnerValid ? pOwner->GetForce() : nullptr;
    switch (a) {
    case '2': return ShowName(text, kColourName, pItem->GetName());
    case '3': return pItem->GetByteA();
    case '4': return bOwnerValid ? CFieldText().Add(pOwner->GetFullName()).Store(text) : 0;
    case '5': return IsValidRecord(pForce) ? ShowName(text, kColourName, pForce->GetName()) : 0;
    case '6': {
        const CKingdomData* const pKingdom = pForce != nullptr ? root.GetKingdom(pForce->GetKingdomId()) : nullptr;
        return IsValidRecord(pKingdom) ? ShowName(text, kColourName, pKingdom->GetName()) : 0;
    }
    case '7': {
        const CDistrictData* const pDistrict = bOwnerValid ? pOwner->GetDistrict() : nullptr;
        return IsValidRecord(pDistrict) ? ShowName(text, kColourName, pDistrict->GetLeaderNameWithTitle()) : 0;
    }
    default: return 0;
    }
}

std::int32_t ReadArea(const CGorvData& root, std::int32_t nId, std::uint8_t a, SOperandText& text)
{
    if (!InRange(nId, 1, record_ids::kMaxArea)) return 0;
    const CAreaData* const pArea = root.GetArea(nId);
    if (!IsValidRecord(pArea)) return 0;
    switch (a) {
    case '2': return nId;
    case '3': return ShowName(text, kColourName, pArea->GetName());
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Function tests

bool TestPersons(std::uint8_t nFunction, const CPersonData& a, const CPersonData& b)
{
    switch (nFunction) {
    case '=': return IsSeniorTo(&a, &b);
    case '>': return IsJuniorTo(&a, &b);
    case '?': return RanksAtLeastAs(&a, &b);
    case 0x40: return IsInSameForce(&a, &b);
    case 'A': return SharesKinGroup(&a, &b);
    case 'B': return RefersToPerson(&a, &b);
    case 'C': return IsKinOf(&a, &b) || IsKinOf(&b, &a);
    case 'D': return SharesLinkedPerson(&a, &b);
    case 'E': return IsKinThroughLinkedPersons(&a, &b);
    case 'F': return IsParentsSibling(&a, &b, 1);
    case 'G': return IsParentsSibling(&a, &b, 2);
    case 'H': return a.GetFamilyId() == b.GetFamilyId();
    case 'I': return IsOlderThan(&a, &b);
    case 'J': return IsYoungerThan(&a, &b);
    case 'M': return a.IsInRelationListA(&b);
    case 'N': return a.IsInRelationListB(&b);
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------

std::int32_t CMessageParamFields::ReadField(EParamKind eKind, std::int32_t nId, std::uint8_t attribute,
                                            SOperandText& text)
{
    CGorvData* const pRoot = GetGorvData();
    if (pRoot == nullptr) return 0;
    switch (eKind) {
    case EParamKind::Person: return ReadPerson(*pRoot, nId, attribute, text);
    case EParamKind::Force: return ReadForce(*pRoot, nId, attribute, text);
    case EParamKind::District: return ReadDistrict(*pRoot, nId, attribute, text);
    case EParamKind::ArmyUnit: return ReadArmyUnit(*pRoot, nId, attribute, text);
    case EParamKind::Foothold: return ReadFoothold(*pRoot, nId, attribute, text);
    case EParamKind::Item: return ReadItem(*pRoot, nId, attribute, text);
    case EParamKind::Area: return ReadArea(*pRoot, nId, attribute, text);
    default: return 0;
    }
}

std::int32_t CMessageParamFields::CallFunction(std::uint8_t nFunction, std::int32_t nFirst, std::int32_t nSecond)
{
    namespace fn = message_function;
    const CGorvData* const pRoot = GetGorvData();
    if (pRoot == nullptr) return 0;
    const CGorvData& root = *pRoot;
    switch (nFunction) {
    case fn::kPersonVoice: return GetWorldPresentation().PlayPersonVoice(nSecond, nFirst, 0);
    case fn::kPersonSoundAtHex: return GetWorldPresentation().PlayPersonSoundAtHex(nSecond, nFirst);
    case fn::kPersonValid: return IsValidRecord(PersonOfWord(root, nFirst));
    case 'K': return 0;
    case 'L': {
        const CPersonData* const pPerson = PersonOfWord(root, nFirst);
        return IsValidRecord(pPerson) && InRange(nSecond, 1, record_ids::kMaxPersonality) &&
               pPerson->HasPersonality(nSecond);
    }
    case fn::kForceValid: return IsValidRecord(root.GetForce(nFirst));
    case fn::kForceRelation: {
        const CForceData* const pForce = root.GetForce(nFirst);
        const bool bIndexOk = InRange(nSecond, 0, CForceData::kForceCount - 1);
        return IsValidRecord(pForce) && bIndexOk ? pForce->GetRelation(nSecond) : 0;
    }
    case fn::kDistrictValid: return IsValidRecord(root.GetDistrict(nFirst));
    case fn::kArmyUnitValid: return IsValidRecord(root.GetArmyUnit(nFirst));
    case fn::kFootholdValid: return IsValidRecord(root.FindFoothold(nFirst));
    case fn::kItemValid: return IsValidRecord(root.GetItem(nFirst));
    case fn::kAreaValid: return IsValidRecord(root.GetArea(nFirst));
    default: break;
    }
    if (nFunction >= fn::kFirstRelationTest && nFunction <= fn::kLastRelationTest) {
        const CPersonData* const pA = PersonOfWord(root, nFirst);
        const CPersonData* const pB = PersonOfWord(root, nSecond);
        return IsValidRecord(pA) && IsValidRecord(pB) && TestPersons(nFunction, *pA, *pB);
    }
    return 0;
}

CMessageParamFields& GetWorldMessageParamFields()
{
    static CMessageParamFields s_fields;
    return s_fields;
}
