// Appearance, illness and natural death of persons.

#include "game/rules/persons/PersonLifecycle.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using cmd_support::FormatText;
using cmd_support::World;

using namespace person_lifecycle;

constexpr int kDisappearKind = 16;
constexpr int kIllnessDeathDivisor = 10;
constexpr int kAgeDivisorBefore = 3;
constexpr int kAgeDivisorAfter = 10;
constexpr int kMaxWoundState = 3;
constexpr int kHeavyWound = 2;
constexpr int kLightWound = 1;
constexpr int kCriticalWound = 3;
constexpr int kIllnessYearsDivisor = 10;

constexpr int kLogKindNotice = 0;
constexpr int kMessageAppearance = 24377;
constexpr int kMessageAppearanceGreeting = 24378;
constexpr int kMessageAppearanceLog = 24417;
constexpr int kMessageFallenIll = 24467;
constexpr int kMessageHealed = 24468;
constexpr int kPictureAppearanceMale = 7;
constexpr int kPictureAppearanceFemale = 8;

// The order in which the deaths of a step are carried out: rulers last.
constexpr std::array<int, 7> kIllnessDeathOrder = {8, 5, 6, 4, 3, 2, 1};
constexpr std::array<int, 7> kOldAgeDeathOrder = {5, 6, 8, 4, 3, 2, 1};

// pending: the lifespan option's number among the game options is not yet
// mapped; the value kept here (normal lifespans until set) stands in for
// it, and the game options will give it.
int g_nLifespanOption = kLifespanNormal;

int CurrentYear()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetCurrentDate().m_nYear : 0;
}

int TurnCount()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetElapsedTenDayPeriods() : 0;
}

int LifetimeSetting()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetLifetimeSetting() : 0;
}

int ElapsedDays()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

int HexIdOf(const CPersonData& person)
{
    const CHexData* const pHex = person.GetHex();
    return pHex ? pHex->GetId() : 0;
}

bool IsPlayerPerson(const CPersonData& person)
{
    const CForceData* const pForce = person.GetForce();
    return IsValidRecord(pForce) && pForce->IsPlayerForce();
}

// A person on a disappear order of his own is out of the world's sight.
bool IsLeftOut(const CPersonData& person)
{
    const CCmdAction* const pAction = person.GetCmdAction();
    if (!IsValidRecord(pAction) || pAction->GetKind() != kDisappearKind) return false;
    const qlib::list<int>& members = pAction->GetMembers();
    return !members.IsEmpty() && *members.begin() == person.GetPersonId();
}

bool HasNoLifeStatus(const CPersonData& person)
{
    return person.HasStatus(person_status::kEmpty) || person.HasStatus(person_status::kNotAppeared) ||
           person.HasStatus(person_status::kOutOfPlay);
}

void LogNotice(const CPersonData& person, const std::string& text)
{
    AddGameLogRecord(kLogKindNotice, person.GetDistrictId(), HexIdOf(person), false, ElapsedDays(), text, "",
                     person.GetPersonId(), false, true, false);
}

void LogPersonNotice(const CPersonData& person, int nMessageId)
{
    ClearMessageParams();
    SetMessageParamPerson(person.GetPersonId(), 0);
    LogNotice(person, FormatText(nMessageId));
}

int StatusRank(const CPersonData& person, const std::array<int, 7>& order)
{
    const auto it = std::find(order.begin(), order.end(), person.GetStatus());
    return static_cast<int>(it - order.begin());
}

// Carries the deaths out in the order given (then by the smaller id); 0
// when one of them ended the game.
int CarryOutDeaths(std::vector<CPersonData*>& dying, const std::array<int, 7>& order)
{
    std::stable_sort(dying.begin(), dying.end(), [&order](const CPersonData* pA, const CPersonData* pB) {
        const int nRankA = StatusRank(*pA, order);
        const int nRankB = StatusRank(*pB, order);
        if (nRankA != nRankB) return nRankA < nRankB;
        return pA->GetPersonId() < pB->GetPersonId();
    });
    for (CPersonData* const pPerson : dying) {
        // An earlier death (a ruler's succession, an elimination) may have
        // taken the person out already.
        if (!IsValidRecord(pPerson) || pPerson->HasStatus(person_status::kOutOfPlay)) continue;
        if (pPerson->Die(nullptr, 0, true, true, nullptr, true) != 0) return 0;
    }
    return 1;
}

std::vector<CPersonData*> PersonsInPlay()
{
    std::vector<CPersonData*> persons;
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return persons;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (pPerson) persons.push_back(pPerson);
    }
    return persons;
}

// The name order of the appearance announcements: family-name reading,
// family name, given-name reading, given name (byte by byte), then the id.
bool NameBefore(const CPersonData* pA, const CPersonData* pB)
{
    if (const int n = pA->GetFamilyNameReading().compare(pB->GetFamilyNameReading()); n != 0) return n < 0;
    if (const int n = pA->GetFamilyName().compare(pB->GetFamilyName()); n != 0) return n < 0;
    if (const int n = pA->GetGivenNameReading().compare(pB->GetGivenNameReading()); n != 0) return n < 0;
    if (const int n = pA->GetGivenName().compare(pB->GetGivenName()); n != 0) return n < 0;
    return pA->GetPersonId() < pB->GetPersonId();
}

// The person stands undiscovered in a random city (in one of its areas),
// or waits for the next year when there is no city.
void AppearUndiscovered(CGorvData& root, CPersonData& person)
{
    person.SetDistrictId(0);
    person.SetStatus(person_status::kAppearedWithoutForce);
    person.SetAttachment(0);
    const int nCity = PickAppearanceCity(&person, nullptr);
    const CCityData* const pCity = nCity >= 1 ? root.GetCity(nCity) : nullptr;
    if (!IsValidRecord(pCity)) {
        person.SetStatus(person_status::kNotAppeared);
        return;
    }
    person.SetHomeFootholdId(nCity);
    person.SetLocation(static_cast<int>(ELocationType::Area), PickAppearanceArea(&person, pCity));
    root.AddToPersonList(&person);
}

// The first serving person at home in the foothold whose healing effect is
// not 0.
int HealerEffect(const CFootholdData& home)
{
    for (const CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(home, 0)) {
        if (pPerson->IsAwayFromHome()) continue;
        const int nEffect = GetPersonalityEffectValue(pPerson, kHealerEffect);
        if (nEffect != 0) return nEffect;
    }
    return 0;
}

} // namespace

int GetLifespanOption()
{
    return g_nLifespanOption;
}

void SetLifespanOption(int nOption)
{
    g_nLifespanOption = nOption;
}

int GetEffectiveLifespanEnd(const CPersonData& person)
{
    int nEnd = person.GetLifespanEndYear();
    if (GetLifespanOption() == kLifespanLonger) nEnd += kLongerLifespanYears;
    if (person.GetLifespanFlag() == 1) nEnd += kLifespanFlagYears;
    nEnd += person.GetItemEffectValue(kLifeItemEffect, false);
    if ((person.GetPersonFlags() & kPersonFlagLongLife) != 0) nEnd += kLongerLifespanYears;
    return nEnd;
}

// --- Appearance ---

CPersonData* CPersonData::FindAppearanceSponsor() const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    constexpr int kNoRank = 5;
    CPersonData* pBest = nullptr;
    int nBestRank = kNoRank;
    for (CPersonData* const pOther : pRoot->GetPersonList()) {
        if (!pOther || pOther == this) continue;
        const int nId = pOther->GetPersonId();
        if (GetPartner() != 0 && nId == GetPartner()) return pOther;
        const bool bRuler = pOther->HasStatus(person_status::kRuler);
        int nRank = kNoRank;
        if (GetFirstLinkedPerson() != 0 && nId == GetFirstLinkedPerson()) {
            nRank = 1;
        } else if (GetSecondLinkedPerson() != 0 && nId == GetSecondLinkedPerson()) {
            nRank = 2;
        } else if (bRuler && SharesLinkedPerson(this, pOther)) {
            nRank = 3;
        } else if (bRuler && pOther->GetFamilyId() == GetFamilyId()) {
            nRank = 4;
        }
        if (nRank == kNoRank) continue;
        // Among rulers of one rank the elder, the earlier found on a tie.
        const bool bBetter = nRank < nBestRank ||
                             (nRank == nBestRank && nRank >= 3 && pOther->GetBirthYear() < pBest->GetBirthYear());
        if (bBetter) {
            pBest = pOther;
            nBestRank = nRank;
        }
    }
    return pBest;
}

int PickAppearanceCity(const CPersonData*, const CAreaData* pArea)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    if (IsValidRecord(pArea)) return pArea->GetCityId();
    const auto& cities = pRoot->GetCityList();
    const int nCount = static_cast<int>(cities.Size());
    if (nCount == 0) return 0;
    const int nPick = RandomBelow(nCount);
    int n = 0;
    for (const CCityData* const pCity : cities) {
        if (n++ == nPick) return pCity ? pCity->GetFootholdId() : 0;
    }
    return 0;
}

int PickAppearanceArea(const CPersonData*, const CCityData* pCity)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pCity)) return 0;
    std::vector<int> areas;
    for (const CAreaData* const pArea : pRoot->GetAreaList()) {
        if (pArea && pArea->GetHomeCity() == pCity->GetFootholdId()) areas.push_back(pArea->GetId());
    }
    if (areas.empty()) return 0;
    return areas[static_cast<std::size_t>(RandomBelow(static_cast<int>(areas.size())))];
}

int CPersonData::AnnounceAppearance()
{
    const CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pSponsor = pRoot ? pRoot->FindPerson(GetSponsorPersonId()) : nullptr;
    SetSponsorPersonId(0);
    const CForceData* const pForce = GetForce();
    if (!IsValidRecord(pForce) || !pForce->IsPlayerForce()) return 0;

    IRulePresentation& presentation = GetRulePresentation();
    ClearMessageParams();
    SetMessageParamPersons(IsValidRecord(pSponsor) ? pSponsor->GetPersonId() : 0, GetPersonId(), 0, 0, 0);
    ShowRuleMessage(kMessageAppearance);
    presentation.ShowEventPicture(GetGender() == 0 ? kPictureAppearanceMale : kPictureAppearanceFemale);
    const CPersonData* const pRuler = pForce->GetRuler();
    ClearMessageParams();
    SetMessageParamPersons(GetPersonId(), IsValidRecord(pRuler) ? pRuler->GetPersonId() : 0, 0, 0, 0);
    ShowRuleMessage(kMessageAppearanceGreeting, GetPersonId());
    presentation.HideEventPicture();
    ClearMessageParams();
    SetMessageParamPerson(GetPersonId(), 0);
    SetMessageParamForce(pForce->GetId(), 0);
    LogNotice(*this, FormatText(kMessageAppearanceLog));
    return 1;
}

int RunPersonAppearanceStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    const int nYear = CurrentYear();
    std::vector<CPersonData*> announced;
    for (int nRecord = 1; nRecord < static_cast<int>(pRoot->GetPoolTable<CPersonData>().size()); ++nRecord) {
        CPersonData* const pPerson = pRoot->GetPersonAt(nRecord);
        if (!pPerson || !pPerson->HasStatus(person_status::kNotAppeared)) continue;
        if (pPerson->GetAppearanceYear() > nYear || IsLeftOut(*pPerson)) continue;
        CPersonData* const pSponsor = pPerson->FindAppearanceSponsor();
        const bool bSponsorInForce =
            IsValidRecord(pSponsor) && (pSponsor->IsServing() || pSponsor->HasStatus(person_status::kCaptive));
        if (!bSponsorInForce) {
            AppearUndiscovered(*pRoot, *pPerson);
            continue;
        }
        if (pPerson->JoinSponsorForce(pSponsor) != 0 && IsPlayerPerson(*pPerson)) {
            pPerson->SetSponsorPersonId(pSponsor->GetPersonId());
            announced.push_back(pPerson);
        }
        pRoot->AddToPersonList(pPerson);
    }
    std::stable_sort(announced.begin(), announced.end(), NameBefore);
    for (CPersonData* const pPerson : announced) pPerson->AnnounceAppearance();
    return 1;
}

// --- Illness ---

int CPersonData::GetFallIllChance(int nLifespanEnd) const
{
    if (GetLifespanOption() == kLifespanOff || HasNoLifeStatus(*this) || GetWoundState() != 0) return 0;
    const int nBase = (CurrentYear() - nLifespanEnd + 1) * kFallIllPercentPerYear;
    const int nRelief = GetPersonalityEffectValue(this, kFallIllReliefEffect);
    return std::clamp(nBase - nRelief * nBase / 100, 0, 100);
}

int CPersonData::GetRecoveryChance() const
{
    if (!IsValidRecord(this) || HasNoLifeStatus(*this) || GetWoundState() == 0) return 0;
    const int nOption = GetLifespanOption();
    int nBase = nOption != kLifespanOff ? 100 - GetAge() : 0;
    if (nOption == kLifespanLonger) nBase += kRecoveryBonusPerOption;
    if (nOption == kLifespanOff) nBase += 2 * kRecoveryBonusPerOption;
    nBase = std::clamp(nBase, 0, 100);

    const CForceData* const pForce = GetForce();
    const int nPolicy = IsValidRecord(pForce) ? GetPolicyValueByCount(pForce, kRecoveryPolicyRow) : 0;
    int nHealer = 0;
    if (IsServing()) {
        const CGorvData* const pRoot = GetGorvData();
        const CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(GetHomeFootholdId()) : nullptr;
        nHealer = IsValidRecord(pHome) ? HealerEffect(*pHome) : 0;
    }
    int nHealerTerm = 0;
    if (nHealer > 0) nHealerTerm = std::max(1, nHealer * nBase / 100);
    if (nHealer < 0) nHealerTerm = std::min(-1, nHealer * nBase / 100);
    return std::clamp(nHealerTerm + nPolicy * nBase / 100 + nBase, 0, 100);
}

int CPersonData::GetIllnessDeathChance(int nLifespanEnd) const
{
    if (GetLifespanOption() == kLifespanOff || HasNoLifeStatus(*this) || GetWoundState() != kCriticalWound) return 0;
    const int nDivisor = nLifespanEnd < CurrentYear() ? kAgeDivisorAfter : kAgeDivisorBefore;
    return std::max(1, GetAge() / nDivisor);
}

int RunIllnessStep()
{
    const int nYear = CurrentYear();
    const bool bSpared = TurnCount() < kSparedTurns + 1;
    std::vector<CPersonData*> fallenIll;
    std::vector<CPersonData*> healed;
    std::vector<CPersonData*> dying;
    for (CPersonData* const pPerson : PersonsInPlay()) {
        if (IsLeftOut(*pPerson)) continue;
        const int nEnd = GetEffectiveLifespanEnd(*pPerson);
        if (RollPercent(bSpared ? 0 : pPerson->GetFallIllChance(nEnd))) {
            const int nHeavyChance = std::clamp((nYear - pPerson->GetAppearanceYear()) / kIllnessYearsDivisor, 0, 100);
            pPerson->SetWoundState(RollPercent(nHeavyChance) ? kHeavyWound : kLightWound);
            if (IsPlayerPerson(*pPerson)) fallenIll.push_back(pPerson);
        } else if (RollPercent(pPerson->GetRecoveryChance())) {
            pPerson->SetWoundState(std::clamp(pPerson->GetWoundState() - 1, 0, kMaxWoundState));
            if (IsPlayerPerson(*pPerson)) healed.push_back(pPerson);
        } else {
            const int nRoll =
                RandomBelowSeeded(100, kIllnessDeathDivisor, pPerson->GetPersonId(), pPerson->GetLocationCode(), 0, 0);
            if (IsRollBelowRate(nRoll, pPerson->GetIllnessDeathChance(nEnd))) dying.push_back(pPerson);
        }
    }
    for (const CPersonData* const pPerson : fallenIll) LogPersonNotice(*pPerson, kMessageFallenIll);
    for (const CPersonData* const pPerson : healed) LogPersonNotice(*pPerson, kMessageHealed);
    return CarryOutDeaths(dying, kIllnessDeathOrder);
}

// --- Old age and the age limit ---

int CPersonData::GetOldAgeDeathChance() const
{
    if (!IsValidRecord(this)) return 0;
    const int nYears = CurrentYear() - GetLifespanEndYear();
    const bool bLonger = GetLifespanOption() == kLifespanLonger;
    int nRisk = 0;
    if (GetLifespanFlag() == 1) {
        nRisk = bLonger ? nYears - 24 : nYears - 4;
    } else {
        nRisk = bLonger ? 4 * nYears - 76 : 4 * nYears + 4;
    }
    return std::clamp((GetWoundState() + 1) * nRisk, 0, 100);
}

int RunOldAgeStep()
{
    if (LifetimeSetting() == 2 || GetLifespanOption() >= kLifespanOff || TurnCount() <= kSparedTurns) return 1;
    const int nYear = CurrentYear();
    std::vector<CPersonData*> dying;
    for (CPersonData* const pPerson : PersonsInPlay()) {
        if (pPerson->GetPersonId() >= kFirstDeathlessId || pPerson->HasStatus(person_status::kOutOfPlay)) continue;
        if (IsLeftOut(*pPerson)) continue;
        // The items that lengthen a life are those of the life effect.
        const int nBonus = pPerson->GetItemEffectValue(kLifeItemEffect, false);
        if (pPerson->GetLifespanEndYear() + nBonus > nYear) continue;
        if (RollPercent(pPerson->GetOldAgeDeathChance())) dying.push_back(pPerson);
    }
    return CarryOutDeaths(dying, kOldAgeDeathOrder);
}

int RunAgeLimitStep()
{
    if (LifetimeSetting() == 2) return 1;
    std::vector<CPersonData*> dying;
    for (CPersonData* const pPerson : PersonsInPlay()) {
        const int nId = pPerson->GetPersonId();
        if (nId >= kFirstDeathlessId && nId <= kLastDeathlessId) continue;
        if (pPerson->GetAge() >= kAgeLimit) dying.push_back(pPerson);
    }
    return CarryOutDeaths(dying, kOldAgeDeathOrder);
}
