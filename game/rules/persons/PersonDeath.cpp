// Death of a person and the succession of rulers.

#include "game/rules/persons/PersonDeath.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/persons/Adviser.h"
#include "game/rules/persons/MonthlyDepartures.h"
#include "game/rules/persons/PersonLoyalty.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <string>
#include <vector>

namespace {

using namespace person_death;

constexpr int kNarratorId = adviser::kNarratorId;
constexpr int kPlainOfficerPost = 73;
constexpr int kNoHexSound = record_ids::kNoHex;
constexpr int kPersonRecords = 1451;

constexpr int kLogKindNotice = 0;
constexpr int kLogKindDeath = 1;

// Death.
constexpr int kPictureDeathMale = 4;
constexpr int kPictureDeathFemale = 5;
constexpr int kPictureHighDeath = 6;
constexpr int kSoundDeath = 21;
constexpr int kMessageDeathDuel = 10212;
constexpr int kMessageDeathBattle = 10220;
constexpr int kMessageDeath = 10319;
constexpr int kMessageDeathNotice = 10344;
constexpr int kMessageLogFreeDeathBattle = 10351;
constexpr int kMessageLogFreeDeath = 10349;
constexpr int kMessageLogDuel = 10347;
constexpr int kMessageLogBattle = 10348;
constexpr int kMessageLog = 10345;
constexpr int kMessageLogSecondDuel = 21073;
constexpr int kMessageLogSecondBattle = 21100;
constexpr int kMessageLogSecond = 21045;
constexpr int kStatusNameMessage = 195;

// Succession.
constexpr int kMessageChooseSuccessor = 10358;
constexpr int kTitleChooseSuccessor = 1195;
constexpr int kMessageSuccession = 10360;
constexpr int kMessageLogSuccession = 10434;
constexpr int kMessageLogSuccessionSecond = 21204;
constexpr int kSoundSuccession = 5;
constexpr int kPictureSuccession = 31;
// A player who never picks a successor (a dialog that cannot be shown
// answers none every time) would hold the state thread for ever; after
// this many refusals the first candidate succeeds.
constexpr int kMaxSuccessorPrompts = 64;

// The seventh succession test.
constexpr int kSeniorAmbition = 10;
constexpr int kSeniorPostAbove = 24;
constexpr int kSeniorYears = 5;

// Coalition.
constexpr int kMessageLeaderLog = 10352;
constexpr int kMessageLeaderLogSecond = 10353;
constexpr int kMessageLeaderDeath = 10354;
constexpr int kMessageTargetLog = 10355;
constexpr int kMessageTargetLogSecond = 10356;
constexpr int kMessageTargetDeath = 10357;
constexpr int kScenarioTargetRuler = 736;
constexpr int kScenarioLeaderRuler = 35;
constexpr int kScenarioMemberRuler = 521;
constexpr int kScenarioFlag = 3;
constexpr int kScenarioBlockFlag = 5;
constexpr int kScenarioDateEntry = 3;
constexpr int kScenarioDays = 720;

// Diplomacy actions (kinds 4..9) carry a gift item that stays promised.
constexpr int kFirstDiplomacyKind = 4;
constexpr int kLastDiplomacyKind = 9;

CWorldData* World()
{
    CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

int ElapsedDays()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

int PersonIdOf(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) ? pPerson->GetPersonId() : 0;
}

const CPostData* PostOf(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    const CPostData* const pPost = pRoot ? pRoot->GetPost(person.GetPostId()) : nullptr;
    return IsValidRecord(pPost) ? pPost : nullptr;
}

// The post grade (smaller is higher); an invalid post ranks last.
int PostGrade(const CPersonData& person)
{
    const CPostData* const pPost = PostOf(person);
    return pPost ? pPost->GetGrade() : 255;
}

bool IsHighOfficer(const CPersonData& person)
{
    const CPostData* const pPost = PostOf(person);
    return pPost && pPost->GetGrade() < kHighPostGrade;
}

const CPersonData* PlayerRuler()
{
    const CWorldData* const pWorld = World();
    const CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    return IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
}

// The adviser of the player's main district (5012 without one).
int PlayerAdviserId()
{
    const CWorldData* const pWorld = World();
    return pWorld ? GetAdviserId(pWorld->GetPlayerMainDistrict()) : kNarratorId;
}

int HexIdOf(const CPersonData& person)
{
    const CHexData* const pHex = person.GetHex();
    return pHex ? pHex->GetId() : 0;
}

int HexOfHome(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    const CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(person.GetHomeFootholdId()) : nullptr;
    return IsValidRecord(pHome) ? pHome->GetHexId() : 0;
}

// The city of a foothold: a city is its own (its hex need not lie in one of
// its areas); a gate's is the city of its area.
const CCityData* CityOf(const CGorvData& root, const CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return nullptr;
    const int nId = pFoothold->GetFootholdId();
    if (nId >= 1 && nId <= record_ids::kMaxCity) return root.GetCity(nId);
    return pFoothold->GetCity();
}

// The items a person holds, taken out of the held-item list's walk so that
// handing them on can change the list.
// An item promised by his running diplomacy action (nPromised, 0 for none)
// stays where it is and is left out.
std::vector<CItemData*> HeldItems(const CPersonData& person, int nPromised)
{
    std::vector<CItemData*> items;
    for (CItemData* const pItem : CPersonItemIterator::RangeOf(person)) {
        if (pItem && (nPromised == 0 || pItem->GetId() != nPromised)) items.push_back(pItem);
    }
    return items;
}

// The item lies in a random area of the city; a city without areas (or no
// city) leaves it nowhere, where RandomBelow(0) would have no answer. It
// leaves the held-item list either way.
void LayItemInCity(CItemData* pItem, const CCityData* pCity)
{
    std::vector<const CAreaData*> areas;
    if (IsValidRecord(pCity)) {
        for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) areas.push_back(pArea);
    }
    if (areas.empty()) {
        CItemData::SetHolder(pItem, 0, 0, CItemData::kHeldByNobody, true);
        return;
    }
    const auto nPick = static_cast<std::size_t>(RandomBelow(static_cast<std::int32_t>(areas.size())));
    CItemData::SetHolder(pItem, 0, areas[nPick]->GetId(), CItemData::kHeldByArmyUnit, true);
}

void GiveItem(CItemData* pItem, const CPersonData& heir)
{
    CItemData::SetHolder(pItem, heir.GetPersonId(), 0, CItemData::kHeldByPerson, false);
}

// The gift item of the person's running diplomacy action (0 for none).
int PromisedItemId(const CPersonData& person)
{
    const CCmdAction* const pAction = person.GetCmdAction();
    if (!pAction) return 0;
    const int nKind = pAction->GetKind();
    if (nKind < kFirstDiplomacyKind || nKind > kLastDiplomacyKind) return 0;
    const auto* const pDiplomacy = dynamic_cast<const CCmdActionDiplomacy*>(pAction);
    return pDiplomacy ? pDiplomacy->GetGiftItemId() : 0;
}

void Log(int nKind, int nDistrict, int nHex, bool bMark, const std::string& first, const std::string& second,
         int nSpeaker, bool b3, bool b4, bool b5)
{
    AddGameLogRecord(nKind, nDistrict, nHex, bMark, ElapsedDays(), first, second, nSpeaker, b3, b4, b5);
}

// The announcement and log of a death (step 2 of Die).
void AnnounceDeath(CPersonData& person, const CPersonData* pKiller, int nCause, int nStatus, bool bHigh,
                   const CForceData* pForce, bool bShow, std::string* pTextOut, bool bLog)
{
    IRulePresentation& presentation = GetRulePresentation();
    const bool bPlayerForce = IsValidRecord(pForce) && pForce->IsPlayerForce();
    const bool bNotable = nStatus == person_status::kRuler || bHigh || bPlayerForce;
    const int nKiller = PersonIdOf(pKiller);

    const bool bPicture = nCause == kCauseNatural && nStatus != person_status::kCaptive && bNotable && bShow;
    if (bPicture) presentation.ShowEventPicture(person.GetGender() == 0 ? kPictureDeathMale : kPictureDeathFemale);
    ClearMessageParams();
    SetMessageParamPerson(person.GetPersonId(), 0);
    if (nCause != kCauseNatural && nKiller != 0) SetMessageParamPerson(nKiller, 1);
    const int nDeathMessage =
        nCause == kCauseDuel ? kMessageDeathDuel : nCause == kCauseBattle ? kMessageDeathBattle : kMessageDeath;
    if (bShow) ShowRuleMessage(nDeathMessage, person.GetPersonId());
    if (pTextOut) *pTextOut = FormatGameMessageText(nDeathMessage);
    if (bPicture) presentation.HideEventPicture();

    if (nStatus == person_status::kRuler || bHigh) presentation.ShowEventPicture(kPictureHighDeath);
    if (bNotable) {
        presentation.PlaySound(kSoundDeath, kNoHexSound);
        ClearMessageParams();
        SetMessageParamForce(IsValidRecord(pForce) ? pForce->GetId() : 0, 0);
        std::string title;
        if (nStatus == person_status::kRuler) {
            const char* const pszStatus = GetMessageTextCategory195(nStatus);
            title = pszStatus ? pszStatus : "";
        } else if (const CPostData* const pPost = PostOf(person); pPost && person.GetPostId() != kPlainOfficerPost) {
            title = std::string(pPost->GetName());
        }
        SetMessageParamString(title.c_str(), 0);
        SetMessageParamPerson(person.GetPersonId(), 0);
        const CWorldData* const pWorld = World();
        SetMessageParamNumber(pWorld ? pWorld->GetCurrentDate().m_nYear : 0, 0);
        SetMessageParamNumber(pWorld ? pWorld->GetCurrentDate().m_nMonth : 0, 1);
        ShowRuleMessage(kMessageDeathNotice);
    }
    if (nStatus == person_status::kRuler || bHigh) presentation.HideEventPicture();

    if (!bLog) return;
    int nSpeaker = PlayerAdviserId();
    if (nSpeaker == person.GetPersonId()) nSpeaker = kNarratorId;
    ClearMessageParams();
    if (nStatus < person_status::kRuler || nStatus > person_status::kLastServing) {
        SetMessageParamPerson(person.GetPersonId(), 0);
        const std::string text = FormatGameMessageText(nCause == kCauseBattle ? kMessageLogFreeDeathBattle : kMessageLogFreeDeath);
        Log(kLogKindNotice, 0, 0, false, text, "", kNarratorId, false, false, false);
        return;
    }
    SetMessageParamPerson(person.GetPersonId(), 0);
    if (nKiller != 0) SetMessageParamPerson(nKiller, 1);
    const std::string first =
        FormatGameMessageText(nCause == kCauseDuel ? kMessageLogDuel : nCause == kCauseBattle ? kMessageLogBattle : kMessageLog);
    ClearMessageParams();
    SetMessageParamPersons(nSpeaker, PersonIdOf(PlayerRuler()), nKiller, person.GetPersonId(), 0);
    const std::string second = FormatGameMessageText(nCause == kCauseDuel     ? kMessageLogSecondDuel
                                    : nCause == kCauseBattle ? kMessageLogSecondBattle
                                                             : kMessageLogSecond);
    const CDistrictData* const pMain = IsValidRecord(pForce) ? pForce->GetMainDistrict() : nullptr;
    Log(kLogKindDeath, IsValidRecord(pMain) ? pMain->GetId() : 0, HexIdOf(person), false, first, second, nSpeaker,
        true, true, false);
}

// --- Orders of the succession and the heirs ---

// Successor order, relative to the dead ruler.
struct SSuccessorOrder {
    const CPersonData* m_pDead;
    bool operator()(const CPersonData* pA, const CPersonData* pB) const
    {
        if (pA->GetGender() != pB->GetGender()) return pA->GetGender() == 0;
        if (pA->GetBirthYear() != pB->GetBirthYear()) return pA->GetBirthYear() < pB->GetBirthYear();
        const bool bParentA = IsParentOf(pA, m_pDead);
        if (bParentA != IsParentOf(pB, m_pDead)) return bParentA;
        const bool bGrandA = IsKinThroughLinkedPersons(pA, m_pDead);
        if (bGrandA != IsKinThroughLinkedPersons(pB, m_pDead)) return bGrandA;
        const int nGradeA = PostGrade(*pA);
        const int nGradeB = PostGrade(*pB);
        if (nGradeA != nGradeB) return nGradeA < nGradeB;
        return pA->GetPersonId() < pB->GetPersonId();
    }
};

// Item heir order, relative to the dead person.
struct SItemHeirOrder {
    const CPersonData* m_pDead;
    bool operator()(const CPersonData* pA, const CPersonData* pB) const
    {
        const bool bChildA = IsParentOf(m_pDead, pA);
        if (bChildA != IsParentOf(m_pDead, pB)) return bChildA;
        const int nFamily = m_pDead->GetFamilyId();
        const bool bFamilyA = nFamily != 0 && pA->GetFamilyId() == nFamily;
        if (bFamilyA != (nFamily != 0 && pB->GetFamilyId() == nFamily)) return bFamilyA;
        const bool bSwornA = SharesKinGroup(pA, m_pDead);
        if (bSwornA != SharesKinGroup(pB, m_pDead)) return bSwornA;
        const bool bLikedA = m_pDead->IsInRelationListA(pA);
        if (bLikedA != m_pDead->IsInRelationListA(pB)) return bLikedA;
        if (pA->GetBirthYear() != pB->GetBirthYear()) return pA->GetBirthYear() < pB->GetBirthYear();
        return pA->GetPersonId() < pB->GetPersonId();
    }
};

bool ByPostGradeThenId(const CPersonData* pA, const CPersonData* pB)
{
    const int nGradeA = PostGrade(*pA);
    const int nGradeB = PostGrade(*pB);
    if (nGradeA != nGradeB) return nGradeA < nGradeB;
    return pA->GetPersonId() < pB->GetPersonId();
}

using SuccessionTest = bool (*)(const CPersonData*, const CPersonData*);

bool SeniorHeirTest(const CPersonData* pCandidate, const CPersonData*)
{
    return IsSeniorHeirCandidate(pCandidate);
}

constexpr SuccessionTest kSuccessionTests[] = {
    IsSameFamilyChildOf, IsSiblingOf, IsServingRelativeOf, IsSwornSiblingOf,
    IsSpouseOf,          IsListedHeir, SeniorHeirTest,      IsLikedBy,
};

CPersonData* FixedHeir(const CPersonData& dead, const CForceData& force)
{
    const CWorldData* const pWorld = World();
    if (!pWorld || pWorld->GetFixedHeirSetting() == 0) return nullptr;
    for (const SFixedHeir& pair : kFixedHeirs) {
        if (pair.m_nRulerId != dead.GetPersonId()) continue;
        CPersonData* const pHeir = FindValidPerson(pair.m_nHeirId);
        if (pHeir && pHeir->IsServing() && pHeir->GetForceId() == force.GetId()) return pHeir;
        return nullptr;
    }
    return nullptr;
}

CPersonData* ChooseComputerSuccessor(const CPersonData& dead, const CForceData& force,
                                     const qlib::ptr_list<CPersonData*>& candidates)
{
    if (CPersonData* const pHeir = FixedHeir(dead, force)) return pHeir;
    for (const SuccessionTest test : kSuccessionTests) {
        qlib::ptr_list<CPersonData*> passed;
        for (CPersonData* const pCandidate : candidates) {
            if (test(pCandidate, &dead)) passed.AppendToSharedList(pCandidate);
        }
        if (passed.IsEmpty()) continue;
        SortRecordList(passed, SSuccessorOrder{&dead});
        return *passed.begin();
    }
    CPersonData* pBest = nullptr;
    int nBest = 0;
    for (CPersonData* const pCandidate : candidates) {
        const int nTotal = pCandidate->GetTotalAbility(false);
        if (!pBest || nTotal > nBest) {
            pBest = pCandidate;
            nBest = nTotal;
        }
    }
    return pBest;
}

CPersonData* ChoosePlayerSuccessor(const CForceData& force, const qlib::ptr_list<CPersonData*>& candidates)
{
    const int nCount = static_cast<int>(candidates.Size());
    int nChoice = -1;
    for (int nPrompt = 0; nPrompt < kMaxSuccessorPrompts && (nChoice < 0 || nChoice >= nCount); ++nPrompt) {
        ClearMessageParams();
        SetMessageParamForce(force.GetId(), 0);
        ShowRuleMessage(kMessageChooseSuccessor);
        nChoice = GetRuleDialogs().ChooseCandidate(kTitleChooseSuccessor, nCount);
    }
    if (nChoice < 0 || nChoice >= nCount) nChoice = 0;
    int nIndex = 0;
    for (CPersonData* const pCandidate : candidates) {
        if (nIndex++ == nChoice) return pCandidate;
    }
    return nullptr;
}

// The officers who reject the new ruler leave (step 10 of the succession).
void RunLeaveRolls(const CPersonData& dead, CPersonData& successor, CForceData& force,
                   const qlib::ptr_list<CPersonData*>& members)
{
    std::vector<CPersonData*> leaving;
    for (CPersonData* const pMember : members) {
        if (pMember == &dead || !RollLeaveForce(pMember)) continue;
        if (!force.IsPlayerForce()) {
            pMember->ReleaseFromForce(&successor, nullptr);
        } else {
            leaving.push_back(pMember);
        }
    }
    IRulePresentation& presentation = GetRulePresentation();
    for (CPersonData* const pMember : leaving) {
        presentation.ShowEventPicture(monthly_departures::kDeparturePicture);
        presentation.PlaySound(monthly_departures::kDepartureSound, kNoHexSound);
        AnnounceOfficerDeparture(*pMember, successor, force);
        pMember->ReleaseFromForce(&successor, nullptr);
    }
}

// The items the person still holds, but the promised one, go to the killer,
// else to his closest kin of his force, else lie in his home city.
void HandOverItemsExcept(CPersonData& person, CPersonData* pKiller, int nPromised)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(&person)) return;
    const std::vector<CItemData*> items = HeldItems(person, nPromised);
    if (items.empty()) return;
    CPersonData* pHeir = IsValidRecord(pKiller) ? pKiller : nullptr;
    if (!pHeir) {
        const int nForce = person.GetForceId();
        qlib::ptr_list<CPersonData*> candidates;
        for (CPersonData* const pOther : pRoot->GetPersonList()) {
            if (!pOther || pOther == &person || pOther->GetForceId() != nForce) continue;
            if (!IsParentOf(&person, pOther) && pOther->GetPartner() != person.GetPersonId() &&
                !SharesKinGroup(pOther, &person))
                continue;
            if (person.IsInRelationListB(pOther)) continue;
            const int nStatus = pOther->GetStatus();
            if (nStatus == person_status::kCaptive || nStatus == person_status::kNotAppeared ||
                nStatus == person_status::kOutOfPlay)
                continue;
            candidates.AppendToSharedList(pOther);
        }
        if (!candidates.IsEmpty()) {
            SortRecordList(candidates, SItemHeirOrder{&person});
            pHeir = *candidates.begin();
        }
    }
    const CCityData* const pCity = CityOf(*pRoot, pRoot->FindFoothold(person.GetHomeFootholdId()));
    for (CItemData* const pItem : items) {
        if (pHeir) {
            GiveItem(pItem, *pHeir);
        } else {
            LayItemInCity(pItem, pCity);
        }
    }
}

} // namespace

bool IsSeniorHeirCandidate(const CPersonData* pCandidate)
{
    if (!pCandidate) return false;
    const CWorldData* const pWorld = World();
    const int nYear = pWorld ? pWorld->GetCurrentDate().m_nYear : 0;
    return pCandidate->GetAmbition() >= kSeniorAmbition && pCandidate->GetPostId() > kSeniorPostAbove &&
           nYear - pCandidate->GetEntryYear() >= kSeniorYears;
}

void CPersonData::ClearServiceBlock()
{
    ClearServiceCounters();
    SetPersonFlags(0);
    SetWoundState(0);
    SetGrudgePersonId(0);
    SetGrudgeMonths(0);
    SetCapturedFromForceId(0);
    SetEntryYear(0);
    SetCaptivityMonths(0);
}

void CPersonData::HandOverItems(CPersonData* pKiller)
{
    HandOverItemsExcept(*this, pKiller, PromisedItemId(*this));
}

int CPersonData::Die(CPersonData* pKiller, int nCause, bool bDissolveUnit, bool bShow, std::string* pTextOut,
                     bool bLog)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return 0;
    if (!IsValidRecord(pKiller)) pKiller = nullptr;

    // 1. What the death changes is decided by the person as he was.
    CFootholdData* const pHome = pRoot->FindFoothold(GetHomeFootholdId());
    CFootholdData* const pHomeValid = IsValidRecord(pHome) ? pHome : nullptr;
    const CCityData* const pHomeCity = CityOf(*pRoot, pHomeValid);
    const int nStatus = GetStatus();
    const bool bHigh = IsHighOfficer(*this);
    CForceData* const pForce = IsValidRecord(GetForce()) ? GetForce() : nullptr;
    const int nGroupHead = GetKinGroup();
    const bool bServing = IsServing();

    // 2. The announcement and the log.
    const CWorldData* const pWorld = pRoot->GetWorldState();
    const int nPlayerForce = pWorld ? pWorld->GetPlayerForceId() : 0;
    const CHexData* const pHex = GetHex();
    const bool bCaptiveOnPlayerHex = nStatus == person_status::kCaptive && pHex && nPlayerForce != 0 &&
                                     pHex->GetForceId() == nPlayerForce;
    const bool bPlayerForce = pForce && pForce->IsPlayerForce();
    if (nStatus == person_status::kRuler || bHigh || bPlayerForce || bCaptiveOnPlayerHex)
        AnnounceDeath(*this, pKiller, nCause, nStatus, bHigh, pForce, bShow, pTextOut, bLog);

    // 3. Posts, seats and the player's slots.
    if (bServing) {
        ClearPosts(nullptr, nullptr);
        if (pForce) pForce->RemoveFromOfficerGroups(this);
        if (pForce && pForce->IsPlayerForce()) RemoveFromAssignedSlots();
    }
    // 4. The unit he leads goes with him.
    CArmyUnitData* const pUnit = GetArmyUnit(true);
    if (bDissolveUnit && IsValidRecord(pUnit) && !pRoot->IsMarkedForAnnihilation(pUnit) &&
        pUnit->GetLeaderPerson() == this)
        AnnihilateArmyUnit(pUnit, nullptr, nullptr, 0, annihilation::kCauseSilent);
    // 5. His command action. The gift his diplomacy action carries stays
    // promised to it: it is remembered before he leaves the action, so that
    // no hand-over below gives it away.
    const int nPromised = PromisedItemId(*this);
    if (CCmdAction* const pAction = GetCmdAction()) pAction->RemoveMember(GetPersonId());

    // 6. Whether a ruler's force ends with him.
    bool bForceEnds = false;
    if (nStatus == person_status::kRuler && pForce) {
        bForceEnds = pForce->CountCities() == 0 || pForce->CountPersons() == 1 ||
                     (pForce->CountCities() == 1 && GetLocationType() == ELocationType::City &&
                      nCause == kCauseBattle);
    }
    // 7. The killer's force is resented.
    if (pKiller && !bForceEnds && pForce) {
        CForceData* const pKillerForce = pKiller->GetForce();
        if (IsValidRecord(pKillerForce)) {
            const bool bRuler = nStatus == person_status::kRuler;
            const int nLoss = bRuler ? kRelationLossRuler : bHigh ? kRelationLossHighOfficer : kRelationLossOther;
            ChangeForceRelation(pForce, pKillerForce, -nLoss, bRuler || bHigh, false);
        }
    }

    // 8. By the old status.
    CDistrictData* pReviewDistrict = nullptr;
    if (nStatus == person_status::kRuler) {
        OnCoalitionLeaderDeath(this);
        OnCoalitionTargetRulerDeath(this, pKiller);
        if (bForceEnds && pForce) {
            if (pForce->Eliminate(nullptr, false) != 0) return nStatus;
            if (!pKiller) {
                for (CItemData* const pItem : HeldItems(*this, nPromised)) LayItemInCity(pItem, pHomeCity);
            }
        } else if (pForce) {
            CPersonData* const pSuccessor = ChooseSuccessor();
            if (!pKiller && pSuccessor) {
                for (CItemData* const pItem : HeldItems(*this, nPromised)) GiveItem(pItem, *pSuccessor);
            }
        }
    } else if (nStatus == person_status::kDistrictHead) {
        CDistrictData* const pDistrict = GetDistrict();
        if (IsValidRecord(pDistrict)) {
            CDistrictData* const pMain = pForce ? pForce->GetMainDistrict() : nullptr;
            if (pDistrict->CountPersons() == 1 && IsValidRecord(pMain) && pMain != pDistrict) {
                pDistrict->HandOverTo(pMain, false);
            } else {
                pReviewDistrict = pDistrict;
            }
        }
    } else if (nStatus == person_status::kCaptive && pHomeValid) {
        const CForceData* const pHolder = pHomeValid->GetForce();
        const CPersonData* const pHolderRuler = IsValidRecord(pHolder) ? pHolder->GetRuler() : nullptr;
        if (IsValidRecord(pHolderRuler)) {
            for (CItemData* const pItem : HeldItems(*this, nPromised)) GiveItem(pItem, *pHolderRuler);
        }
    }

    // 9.-11. His items, his service, his status.
    HandOverItemsExcept(*this, pKiller, nPromised);
    ClearServiceBlock();
    SetStatus(person_status::kOutOfPlay);

    // 12.-13. Ties: his sworn group, his spouse, the lists that name him.
    qlib::ptr_list<CPersonData*> sworn;
    const int nPersonId = GetPersonId();
    for (int nRecord = 0; nRecord < kPersonRecords; ++nRecord) {
        CPersonData* const pOther = pRoot->GetPersonAt(nRecord);
        if (!pOther || pOther == this) continue;
        const int nGroup = pOther->GetKinGroup();
        if (nGroupHead >= 1 && nGroupHead <= record_ids::kMaxPersonId && nGroup == nGroupHead)
            sworn.AppendToSharedList(pOther);
        if (pOther->GetPartner() == nPersonId) pOther->SetPartner(0);
        pOther->RemoveLikedPerson(this);
        pOther->RemoveDislikedPerson(this);
    }
    // The dead keep their record but belong to no group and no marriage; a
    // group id left on him would count him as a member, and make him its
    // head, at the next death in the group.
    SetKinGroup(0);
    SetPartner(0);
    if (sworn.Size() == 1) {
        (*sworn.begin())->SetKinGroup(0);
    } else if (sworn.Size() > 1 && nGroupHead == nPersonId) {
        SortRecordList(sworn, record_orders::OldestFirst);
        const int nNewHead = (*sworn.begin())->GetPersonId();
        for (CPersonData* const pMember : sworn) pMember->SetKinGroup(nNewHead);
    }

    // 14.-16. His foothold's governor, his district's review, the list.
    if (pHomeValid) pHomeValid->SetGovernor(pHomeValid->ChooseGovernor());
    if (pReviewDistrict) pReviewDistrict->Reorganize(nullptr, 0);
    pRoot->RemoveFromPersonList(this);
    return 0;
}

CPersonData* CPersonData::ChooseSuccessor()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return nullptr;
    CForceData* const pForce = GetForce();
    if (!IsValidRecord(pForce)) return nullptr;
    // 1. A force of one person or no city ends.
    if (pForce->CountPersons() == 1 || pForce->CountCities() == 0) {
        pForce->Eliminate(nullptr, false);
        return nullptr;
    }
    // 2.-5. The candidates and the choice.
    qlib::ptr_list<CPersonData*> candidates;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pForce, 0)) {
        if (pPerson != this) candidates.AppendToSharedList(pPerson);
    }
    CPersonData* pSuccessor = nullptr;
    if (candidates.Size() == 1) {
        pSuccessor = *candidates.begin();
    } else if (pForce->IsPlayerForce()) {
        pSuccessor = ChoosePlayerSuccessor(*pForce, candidates);
    } else {
        pSuccessor = ChooseComputerSuccessor(*this, *pForce, candidates);
    }
    if (!pSuccessor) {
        // Nobody serves but the ruler although the force counted more: it
        // ends as a force of one would.
        pForce->Eliminate(nullptr, false);
        return nullptr;
    }

    // 6.-7. The announcement and the log.
    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlaySound(kSoundSuccession, kNoHexSound);
    presentation.ShowEventPicture(kPictureSuccession);
    ClearMessageParams();
    SetMessageParamPerson(pSuccessor->GetPersonId(), 0);
    SetMessageParamPerson(GetPersonId(), 1);
    ShowRuleMessage(kMessageSuccession, pSuccessor->GetPersonId());
    presentation.HideEventPicture();
    const int nSpeaker = pForce->IsPlayerForce() ? PlayerAdviserId() : kNarratorId;
    ClearMessageParams();
    SetMessageParamPerson(pSuccessor->GetPersonId(), 0);
    SetMessageParamPerson(GetPersonId(), 1);
    SetMessageParamForce(pForce->GetId(), 0);
    const std::string first = FormatGameMessageText(kMessageLogSuccession);
    ClearMessageParams();
    SetMessageParamPersons(nSpeaker, PersonIdOf(PlayerRuler()), pSuccessor->GetPersonId(), GetPersonId(), 0);
    const std::string second = FormatGameMessageText(kMessageLogSuccessionSecond);
    Log(kLogKindDeath, GetDistrictId(), HexOfHome(*pSuccessor), true, first, second, nSpeaker, true, true, false);
    if (pForce->IsPlayerForce()) presentation.PlaySound(kSoundSuccession, kNoHexSound);

    // 8.-10. The new ruler, the independence check, the leave rolls.
    qlib::ptr_list<CPersonData*> members;
    InstallSuccessor(pSuccessor, members);
    SortRecordList(members, ByPostGradeThenId);
    pForce->TryIndependence(this);
    RunLeaveRolls(*this, *pSuccessor, *pForce, members);

    // 11.-12. Every district reviewed, the force's values reset.
    std::vector<CDistrictData*> districts;
    for (CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(*pForce)) districts.push_back(pDistrict);
    for (CDistrictData* const pDistrict : districts) pDistrict->Reorganize(nullptr, 0);
    pForce->ResetForNewRuler(pSuccessor, this);
    presentation.RefreshForceColours();
    return pSuccessor;
}

void CPersonData::InstallSuccessor(CPersonData* pSuccessor, qlib::ptr_list<CPersonData*>& members)
{
    members.ClearSharedList();
    CForceData* const pForce = GetForce();
    if (!IsValidRecord(this) || !IsValidRecord(pSuccessor) || !IsValidRecord(pForce)) return;
    pForce->SetRuler(pSuccessor->GetPersonId());
    pSuccessor->SetStatus(person_status::kRuler);
    pSuccessor->SetPostId(kPlainOfficerPost);
    pSuccessor->SetAttachment(ComputeBaseLoyalty(pSuccessor, pForce, false));
    if (pForce->GetStrategist() == pSuccessor->GetPersonId()) pForce->SetStrategist(0);

    CDistrictData* const pOwnDistrict = GetDistrict();
    CDistrictData* const pHeirDistrict = pSuccessor->GetDistrict();
    if (pHeirDistrict != pOwnDistrict && IsValidRecord(pHeirDistrict) && IsValidRecord(pOwnDistrict))
        pHeirDistrict->HandOverTo(pOwnDistrict, false);

    SetStatus(person_status::kOfficer);
    const int nOwnDistrict = GetDistrictId();
    SetDistrictId(0);
    if (CDistrictData* const pDistrict = pSuccessor->GetDistrict(); IsValidRecord(pDistrict))
        pDistrict->Reorganize(nullptr, 0);
    SetDistrictId(nOwnDistrict);

    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pForce, 4)) {
        pPerson->SetAttachment(ComputeBaseLoyalty(pPerson, pForce, true));
        members.AppendToSharedList(pPerson);
    }
    // pending: for the player's force the main top bar, the strategy
    // state's report lines and the map's info panels are refreshed by the
    // game flow's layouts once they exist.
}

void OnCoalitionLeaderDeath(const CPersonData* pPerson)
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || !pPerson) return;
    const int nLeader = pWorld->GetCoalitionLeaderForceId();
    if (nLeader < 1 || nLeader > record_ids::kMaxForce) return;
    const CForceData* const pLeader = pRoot->GetForce(nLeader);
    if (pLeader->GetRulerId() != pPerson->GetPersonId()) return;
    const CForceData* const pTarget = pRoot->GetForce(pWorld->GetCoalitionTargetForceId());
    if (!IsValidRecord(pTarget)) return;
    if (IsValidRecord(pWorld->GetPlayerForce())) {
        ClearMessageParams();
        SetMessageParamForce(pTarget->GetId(), 0);
        const std::string first = FormatGameMessageText(kMessageLeaderLog);
        ClearMessageParams();
        SetMessageParamPersons(kNarratorId, PersonIdOf(PlayerRuler()), pLeader->GetRulerId(), 0, 0);
        SetMessageParamForce(pTarget->GetId(), 0);
        const std::string second = FormatGameMessageText(kMessageLeaderLogSecond);
        Log(kLogKindDeath, 0, 0, true, first, second, kNarratorId, false, false, false);
    }
    ClearMessageParams();
    SetMessageParamPerson(pPerson->GetPersonId(), 0);
    SetMessageParamForce(pTarget->GetId(), 0);
    ShowRuleMessage(kMessageLeaderDeath);
    DissolveCoalition(false);
}

void OnCoalitionTargetRulerDeath(const CPersonData* pPerson, const CPersonData* pKiller)
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || !pPerson) return;
    const int nTarget = pWorld->GetCoalitionTargetForceId();
    if (nTarget < 1 || nTarget > record_ids::kMaxForce) return;
    const CForceData* const pTarget = pRoot->GetForce(nTarget);
    if (!IsValidRecord(pTarget) || pTarget->GetRulerId() != pPerson->GetPersonId()) return;
    const CForceData* const pKillerForce = IsValidRecord(pKiller) ? pKiller->GetForce() : nullptr;
    if (IsValidRecord(pKillerForce) && pKillerForce->IsCoalitionMember()) {
        // The coalition has succeeded.
        pRoot->GetForce(pKillerForce->GetId())->CompleteCoalition();
        return;
    }
    if (IsValidRecord(pWorld->GetPlayerForce())) {
        ClearMessageParams();
        SetMessageParamForce(pTarget->GetId(), 0);
        const std::string first = FormatGameMessageText(kMessageTargetLog);
        ClearMessageParams();
        SetMessageParamPersons(kNarratorId, PersonIdOf(PlayerRuler()), pPerson->GetPersonId(), 0, 0);
        SetMessageParamForce(pTarget->GetId(), 0);
        const std::string second = FormatGameMessageText(kMessageTargetLogSecond);
        Log(kLogKindDeath, 0, 0, true, first, second, kNarratorId, false, false, false);
    }
    ClearMessageParams();
    SetMessageParamPerson(pPerson->GetPersonId(), 0);
    SetMessageParamForce(pTarget->GetId(), 0);
    ShowRuleMessage(kMessageTargetDeath);
    DissolveCoalition(false);
}

void CheckScenarioCoalitionFlag()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || (pWorld->GetScenarioFlags() & kScenarioCoalitionBit) != 0) return;
    const CForceData* const pTarget = pRoot->GetForce(pWorld->GetCoalitionTargetForceId());
    const CForceData* const pLeader = pRoot->GetForce(pWorld->GetCoalitionLeaderForceId());
    if (!IsValidRecord(pTarget) || !IsValidRecord(pLeader)) return;
    if (pTarget->GetRulerId() != kScenarioTargetRuler || pLeader->GetRulerId() != kScenarioLeaderRuler) return;
    const CPersonData* const pMember = FindValidPerson(kScenarioMemberRuler);
    if (!pMember || !pMember->HasStatus(person_status::kRuler)) return;
    const CForceData* const pMemberForce = pMember->GetForce();
    if (!IsValidRecord(pMemberForce) || !pMemberForce->IsCoalitionMember()) return;
    if (!pWorld->TestFlag(kScenarioFlag) || pWorld->TestFlag(kScenarioBlockFlag)) return;
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    pWorld->UnpackDateEntry(kScenarioDateEntry, nYear, nMonth, nDay);
    GameDate then{};
    MakeGameDate(then, nYear, nMonth, nDay, 0);
    if (GameDateToDays(pWorld->GetCurrentDate()) - GameDateToDays(then) >= kScenarioDays) return;
    if (!FindValidPerson(pWorld->GetFocusPersonId())) return;
    pWorld->SetScenarioFlags(pWorld->GetScenarioFlags() | kScenarioCoalitionBit);
}
