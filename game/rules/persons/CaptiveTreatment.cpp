#include "game/rules/persons/CaptiveTreatment.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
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
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/Adviser.h"
#include "game/rules/persons/CommandRolls.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/environment/Environment.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace captives;

namespace {

using cmd_support::FormatText;
using cmd_support::PlaySoundEffect;
using cmd_support::Root;
using cmd_support::World;
using record_ids::kNarratorId;

bool IsPlayer(const CForceData* pForce)
{
    return cmd_support::IsPlayerForce(pForce);
}

int IdOf(const CPersonData* pPerson)
{
    return cmd_support::PersonIdOf(pPerson);
}

constexpr int kPlainOfficerPost = 73;
constexpr int kMaxHomeFoothold = 61;
constexpr int kMaxLocationCode = 1061;
constexpr int kMaxForceId = 51;
constexpr int kMaxYear = 350;
constexpr int kExecutionCause = 2;

// The fixed pairs of persons who never spare each other: the captive (or
// captured ruler) and the rulers he dies by.
struct SFatalPair {
    int m_nCaptive;
    int m_nRuler;
};
constexpr SFatalPair kFatalPairs[] = {
    {987, 521}, {987, 952}, {736, 952}, {521, 952}, {521, 35},
};
// Captured rulers who are always executed, and the ruler whose own regard
// does not condemn a captured ruler (nor does a captured one's condemn him).
constexpr int kAlwaysExecutedRulers[] = {607, 659, 664};
constexpr int kRegardExempt = 952;
constexpr int kRankOne = 1;

// Sounds of the treatment.
constexpr int kSoundJoinedPlayer = 4;
constexpr int kSoundRefusal = 6;
constexpr int kSoundExecution = 23;

// Messages.
constexpr int kMessageItemTaken = 10608;
constexpr int kMessageJoined = 10698;
constexpr int kMessageJoinedPlayerTitle = 10716;
constexpr int kMessageJoinedPlayerBody = 21223;
constexpr int kMessageJoinedFromPlayerTitle = 10717;
constexpr int kMessageJoinedFromPlayerBody = 21228;
constexpr int kMessageReleased = 10769;
constexpr int kMessageReleasedByPlayer = 10787;
constexpr int kMessageReleasedToPlayer = 10788;
constexpr int kMessageRulerReleased = 10804;
constexpr int kMessageRulerReleasedTitle = 10822;
constexpr int kMessageRulerReleasedBody = 21145;

constexpr int kLogKindTreatment = 0;
constexpr int kLogKindCapture = 1;
constexpr int kLogKindJoin = 2;

int ElapsedDays()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

int CurrentYear()
{
    const CWorldData* const pWorld = World();
    return pWorld ? std::clamp<int>(pWorld->GetCurrentDate().m_nYear, 0, kMaxYear) : 0;
}

int IdOf(const CForceData* pForce)
{
    return pForce ? pForce->GetId() : 0;
}

int HexIdOf(const CPersonData& person)
{
    const CHexData* const pHex = person.GetHex();
    return pHex ? pHex->GetId() : 0;
}

CPersonData* RulerOf(const CForceData* pForce)
{
    return IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
}

// The friendship of a force towards another force id (0..51; any other id
// reads as force 0).
int FriendshipOf(const CForceData* pForce, int nOtherForceId)
{
    if (!IsValidRecord(pForce)) return 0;
    return pForce->GetRelation(nOtherForceId >= 0 && nOtherForceId <= kMaxForceId ? nOtherForceId : 0);
}

bool IsFatalPair(int nCaptive, int nRuler)
{
    return std::any_of(std::begin(kFatalPairs), std::end(kFatalPairs), [&](const SFatalPair& pair) {
        return pair.m_nCaptive == nCaptive && pair.m_nRuler == nRuler;
    });
}

// The first person of the player's main district (the face of the player's
// log lines), 5012 without one.
int PlayerSpeakerId()
{
    const CWorldData* const pWorld = World();
    const CDistrictData* const pMain = pWorld ? pWorld->GetPlayerMainDistrict() : nullptr;
    if (!IsValidRecord(pMain)) return kNarratorId;
    const CPersonData* const pFirst = CollectForcePersons(pMain, nullptr);
    return IsValidRecord(pFirst) ? pFirst->GetPersonId() : kNarratorId;
}

// A text spoken by the person: shown with bShow, copied to pTextOut.
void Speak(int nPersonId, int nMessageId, const std::string& text, bool bShow, std::string* pTextOut)
{
    if (bShow) GetRuleDialogs().OpenOfficerMessageDialog(nPersonId, nMessageId, text.c_str());
    if (pTextOut) *pTextOut = text;
}

// The foothold's location code and home foothold id, within their fields.
void PlaceInFoothold(CPersonData& person, const CFootholdData& foothold)
{
    person.SetLocationCode(std::min(foothold.GetFootholdId(), kMaxLocationCode));
    person.SetHomeFootholdId(std::min(foothold.GetFootholdId(), kMaxHomeFoothold));
}

int SalaryPointsOf(const CFootholdData& foothold)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot) return 0;
    int nPoints = 0;
    for (const CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(foothold)) {
        if (!pPerson) continue;
        const CPostData* const pPost = pRoot->GetPost(pPerson->GetPostId());
        if (pPost) nPoints += pPost->GetSalary();
    }
    return nPoints;
}

// Every item of every captive goes to the district head of the foothold.
void ConfiscateItems(const CFootholdData& foothold, const std::vector<CPersonData*>& captives)
{
    CGorvData* const pRoot = Root();
    const CDistrictData* const pDistrict = foothold.GetDistrict();
    CPersonData* const pHead = pRoot && IsValidRecord(pDistrict) ? pRoot->FindPerson(pDistrict->GetHead()) : nullptr;
    if (!IsValidRecord(pHead)) return;
    const CForceData* const pForce = foothold.GetForce();
    const CPersonData* const pRuler = RulerOf(pForce);
    const CDistrictData* const pRulerDistrict = pRuler ? pRuler->GetDistrict() : nullptr;
    for (CPersonData* const pCaptive : captives) {
        // The walk is over a copy: each hand-over changes the holder list.
        std::vector<CItemData*> items;
        for (CItemData* const pItem : CPersonItemIterator::RangeOf(*pCaptive)) {
            if (pItem) items.push_back(pItem);
        }
        for (CItemData* const pItem : items) {
            // The holder kind 1 (held by a person) is the confiscation mark.
            CItemData::SetHolder(pItem, pHead->GetPersonId(), 0, CItemData::kHeldByPerson, false);
            ClearMessageParams();
            SetMessageParamPersons(pHead->GetPersonId(), pCaptive->GetPersonId(), 0, 0, 0);
            const std::string name(pItem->GetName());
            SetMessageParamString(name.c_str(), 0);
            AddGameLogRecord(kLogKindTreatment, pRulerDistrict ? pRulerDistrict->GetId() : 0, 0, false, ElapsedDays(),
                             FormatText(kMessageItemTaken), "", IdOf(pRuler), false, false, false);
        }
    }
}

// The computer's decision for one captive: true when he was employed,
// executed or released, false to keep him.
bool DecideCaptive(CPersonData& captive, CFootholdData& foothold, const CPersonData* pRuler, int nOption,
                   int nLeaderId)
{
    const int nCaptiveId = captive.GetPersonId();
    const int nRulerId = IdOf(pRuler);
    if (nOption != kOptionNoExecution &&
        ((pRuler && pRuler->IsInRelationListB(&captive)) || IsFatalPair(nCaptiveId, nRulerId))) {
        captive.ExecuteCaptive(&foothold, false, nullptr);
        return true;
    }
    if (pRuler && RollEmployment(&captive, pRuler, nullptr)) {
        captive.EmployCaptive(&foothold, true, false, nullptr);
        return true;
    }
    if (!CanKeepCaptives(foothold)) {
        captive.ReleaseCaptive(&foothold, false, nullptr);
        return true;
    }
    if (nOption == kOptionNoExecution || !pRuler) return false;
    if (FriendshipOf(foothold.GetForce(), captive.GetForceId()) > kFriendshipLimit) return false;
    if (SharesKinGroup(&captive, pRuler) || pRuler->IsInRelationListA(&captive)) return false;
    const int nKeeping = pRuler->GetRuleCounter(kKeepingCounter);
    const int nBest = captive.GetMaxEffectiveAbility();
    if (nKeeping >= 0 && nKeeping + nBest >= kKeepingThreshold) return false;
    int nChance = kExecutionBase + (nOption == kOptionHarsh ? kExecutionBonusOption2 : kExecutionBonusOther);
    nChance -= std::max(50, captive.GetTotalAbility(false) / 5) / 2;
    if (captive.GetGender() == 1) nChance -= kGenderReduction;
    nChance -= std::clamp(nBest, 30, 100);
    nChance = std::max(nChance, 0);
    if (RandomBelowSeeded(100, 10, nCaptiveId, nLeaderId, 0, 0) < nChance) {
        captive.ExecuteCaptive(&foothold, false, nullptr);
        return true;
    }
    return false;
}

} // namespace

bool captives::CanKeepCaptives(const CFootholdData& foothold)
{
    if (foothold.GetFootholdId() <= record_ids::kMaxCity) {
        const CGorvData* const pRoot = Root();
        const CCityData* const pCity = pRoot ? pRoot->GetCity(foothold.GetFootholdId()) : nullptr;
        const long long nIncome = pCity ? pCity->GetMonthlyGoldIncome() : 0;
        return static_cast<long long>(foothold.GetStock()) + nIncome >=
               static_cast<long long>(foothold.GetMonthlyGoldSpent()) + kCityKeepMargin;
    }
    qlib::ptr_list<CPersonData*> held;
    const int nHeld = foothold.CollectCaptives(held);
    held.ClearSharedList();
    const long long nNeed = static_cast<long long>(kKeepCostPerCaptive) * (nHeld + 1) +
                            static_cast<long long>(kKeepCostPerPostPoint) * SalaryPointsOf(foothold);
    return foothold.GetStock() >= nNeed;
}

bool ProcessArmyUnitCaptives(CArmyUnitData* pUnit, CFootholdData* pFoothold)
{
    if (!IsValidRecord(pUnit) || !IsValidRecord(pFoothold)) return false;
    qlib::ptr_list<CPersonData*> list;
    pUnit->CollectCaptivesInArmyUnit(list);
    std::vector<CPersonData*> captives;
    for (CPersonData* const pCaptive : list) {
        if (pCaptive) captives.push_back(pCaptive);
    }
    list.ClearSharedList();
    if (captives.empty()) return false;

    ConfiscateItems(*pFoothold, captives);
    const int nLeaderId = pUnit->GetLeader();
    if (IsPlayer(pFoothold->GetForce())) {
        if (!GetRuleDialogs().IsGameStateModeOne()) GetRuleDialogs().RunPrisonerTreatment(pFoothold->GetFootholdId(), nLeaderId);
    } else {
        const CPersonData* const pRuler = RulerOf(pFoothold->GetForce());
        const int nOption = GetEnvironment().GetCaptiveTreatmentOption();
        for (CPersonData* const pCaptive : captives) {
            if (!DecideCaptive(*pCaptive, *pFoothold, pRuler, nOption, nLeaderId)) pCaptive->ImprisonCaptive(pFoothold);
        }
    }
    for (CPersonData* const pCaptive : captives)
        pCaptive->SetPersonFlags(pCaptive->GetPersonFlags() & ~CPersonData::kFlagRefusedEmployment);
    return true;
}

int CPersonData::EmployCaptive(CFootholdData* pFoothold, bool bSkipRoll, bool bShow, std::string* pTextOut)
{
    if (!IsValidRecord(this) || !IsValidRecord(pFoothold)) return 0;
    CForceData* const pForce = pFoothold->GetForce();
    const CPersonData* const pRuler = RulerOf(pForce);
    if (!bSkipRoll && !(pRuler && RollEmployment(this, pRuler, nullptr))) {
        PlaySoundEffect(kSoundRefusal);
        const char* const pszLine = GetRuleDialogs().GetRefusalLine(GetPersonId());
        Speak(GetPersonId(), 0, pszLine ? pszLine : "", bShow, pTextOut);
        SetPersonFlags(GetPersonFlags() | kFlagRefusedEmployment);
        return 0;
    }
    const CForceData* const pOwnForce = GetForce();
    const bool bFootholdPlayer = IsPlayer(pForce);
    const bool bCaptivePlayer = IsPlayer(pOwnForce);
    if (bFootholdPlayer || bCaptivePlayer) {
        PlaySoundEffect(bFootholdPlayer ? kSoundJoinedPlayer : kSoundRefusal);
        ClearMessageParams();
        SetMessageParamPersons(GetPersonId(), IdOf(pRuler), 0, 0, 0);
        Speak(GetPersonId(), kMessageJoined, FormatText(kMessageJoined), bShow, pTextOut);
        const CDistrictData* const pDistrict = pFoothold->GetDistrict();
        const int nDistrictId = pDistrict ? pDistrict->GetId() : 0;
        if (bFootholdPlayer) {
            ClearMessageParams();
            SetMessageParamPerson(GetPersonId(), 0);
            const std::string title = FormatText(kMessageJoinedPlayerTitle);
            ClearMessageParams();
            SetMessageParamPerson(GetPersonId(), 2);
            AddGameLogRecord(kLogKindJoin, nDistrictId, pFoothold->GetHexId(), true, ElapsedDays(), title,
                             FormatText(kMessageJoinedPlayerBody), PlayerSpeakerId(), false, true, false);
        } else {
            ClearMessageParams();
            SetMessageParamPerson(GetPersonId(), 0);
            SetMessageParamForces(IdOf(pOwnForce), IdOf(pForce), 0, 0, 0);
            const std::string title = FormatText(kMessageJoinedFromPlayerTitle);
            AddGameLogRecord(kLogKindCapture, nDistrictId, pFoothold->GetHexId(), true, ElapsedDays(), title,
                             FormatText(kMessageJoinedFromPlayerBody), kNarratorId, false, true, false);
        }
    }
    SetStatus(person_status::kOfficer);
    SetDistrictId(pFoothold->GetDistrictId());
    SetPostId(kPlainOfficerPost);
    PlaceInFoothold(*this, *pFoothold);
    ResetLoyaltyFromRuler(pRuler);
    SetPersonFlags(GetPersonFlags() | kFlagEngaged);
    SetEntryYear(CurrentYear());
    return 1;
}

int CPersonData::ExecuteCaptive(CFootholdData* pFoothold, bool bShow, std::string* pTextOut)
{
    if (!IsValidRecord(this) || !IsValidRecord(pFoothold)) return 1;
    CForceData* const pForce = pFoothold->GetForce();
    if (IsPlayer(pForce) || IsPlayer(GetForce())) PlaySoundEffect(kSoundExecution);
    Die(RulerOf(pForce), kExecutionCause, true, bShow, pTextOut, true);
    return 1;
}

int CPersonData::ImprisonCaptive(CFootholdData* pFoothold)
{
    if (IsValidRecord(pFoothold)) PlaceInFoothold(*this, *pFoothold);
    return 1;
}

int CPersonData::ReleaseCaptive(CFootholdData* pFoothold, bool bShow, std::string* pTextOut)
{
    if (!IsValidRecord(this) || !IsValidRecord(pFoothold)) return 1;
    CForceData* const pForce = pFoothold->GetForce();
    const CPersonData* const pRuler = RulerOf(pForce);
    CForceData* const pOwnForce = GetForce();
    if (IsPlayer(pForce) || IsPlayer(pOwnForce)) {
        ClearMessageParams();
        SetMessageParamPersons(GetPersonId(), IdOf(pRuler), 0, 0, 0);
        Speak(GetPersonId(), kMessageReleased, FormatText(kMessageReleased), bShow, pTextOut);
        ClearMessageParams();
        SetMessageParamPerson(GetPersonId(), 0);
        int nMessage = kMessageReleasedByPlayer;
        if (!IsPlayer(pForce)) {
            PlaySoundEffect(kSoundJoinedPlayer);
            SetMessageParamForce(IdOf(pForce), 0);
            nMessage = kMessageReleasedToPlayer;
        }
        const CDistrictData* const pDistrict = pFoothold->GetDistrict();
        AddGameLogRecord(kLogKindTreatment, pDistrict ? pDistrict->GetId() : 0, pFoothold->GetHexId(), false,
                         ElapsedDays(), FormatText(nMessage), "", kNarratorId, false, true, false);
    }
    ChangeForceRelation(pForce, pOwnForce, kReleaseFriendshipGain, false, false);
    ReturnToForceSeat();
    return 1;
}

int CPersonData::DecideCapturedRulerFate(CForceData* pCapturingForce)
{
    if (!IsValidRecord(this)) return 1;
    CForceData* const pForce = GetForce();
    CPersonData* const pCaptor = RulerOf(pCapturingForce);
    const int nId = GetPersonId();
    const int nCaptorId = IdOf(pCaptor);
    bool bExecute = false;
    if (IsPlayer(pCapturingForce)) {
        bExecute = GetRuleDialogs().AskCapturedRulerTreatment(nId, IdOf(pCapturingForce)) != 1;
    } else {
        bool bCondemned = false;
        if (IsValidRecord(pCapturingForce) && pCapturingForce->GetRankId() == kRankOne &&
            GetRuleCounter(kRegardCounter) > 0 && nCaptorId != kRegardExempt)
            bCondemned = true;
        if (IsValidRecord(pForce) && pForce->GetRankId() == kRankOne && pCaptor &&
            pCaptor->GetRuleCounter(kRegardCounter) > 0 && nId != kRegardExempt)
            bCondemned = true;
        if (bCondemned || (pCaptor && pCaptor->IsInRelationListB(this)) ||
            std::find(std::begin(kAlwaysExecutedRulers), std::end(kAlwaysExecutedRulers), nId) !=
                std::end(kAlwaysExecutedRulers) ||
            IsFatalPair(nId, nCaptorId)) {
            bExecute = true;
        } else {
            const int nFriendship = FriendshipOf(pCapturingForce, IdOf(pForce));
            const bool bSpared =
                pCaptor && (pCaptor->GetFirstLinkedPerson() == nId || pCaptor->GetSecondLinkedPerson() == nId ||
                            SharesKinGroup(this, pCaptor) || nFriendship > kFriendshipLimit ||
                            GetFamilyId() == nCaptorId || GetFirstLinkedPerson() == nCaptorId ||
                            GetSecondLinkedPerson() == nCaptorId || pCaptor->IsInRelationListA(this));
            if (!bSpared) {
                const int nBest = std::max(GetMaxEffectiveAbility(), 30);
                int nChance = kRulerExecutionBase;
                if (nBest >= kRulerStrongAbility)
                    nChance = 100 - (pCaptor ? pCaptor->GetRuleCounter(kKeepingCounter) : 0) - nBest;
                if (GetEnvironment().GetCaptiveTreatmentOption() == kOptionNoExecution) nChance += kRulerOption3Bonus;
                if (GetGender() == 1) nChance -= kRulerGenderReduction;
                nChance -= nFriendship / kRulerFriendshipDivisor;
                bExecute = RandomBelowSeeded(100, 10, nId, nCaptorId, 0, 0) < std::clamp(nChance, 0, 100);
            }
        }
    }

    if (bExecute) {
        ChangeForceRelation(pCapturingForce, pForce, kRulerExecutionPenalty, true, false);
        Die(pCaptor, kExecutionCause, true, true, nullptr, true);
        return 1;
    }

    ClearMessageParams();
    SetMessageParamPersons(nId, nCaptorId, 0, 0, 0);
    Speak(nId, kMessageRulerReleased, FormatText(kMessageRulerReleased), true, nullptr);
    ClearMessageParams();
    SetMessageParamForce(IdOf(pCapturingForce), 0);
    SetMessageParamPerson(nId, 0);
    const std::string title = FormatText(kMessageRulerReleasedTitle);
    const int nSpeaker = PlayerSpeakerId();
    const CWorldData* const pWorld = World();
    ClearMessageParams();
    SetMessageParamPersons(nSpeaker, IdOf(RulerOf(pWorld ? pWorld->GetPlayerForce() : nullptr)), nId, 0, 0);
    SetMessageParamForce(IdOf(pCapturingForce), 0);
    const CDistrictData* const pMain = IsValidRecord(pForce) ? pForce->GetMainDistrict() : nullptr;
    AddGameLogRecord(kLogKindCapture, pMain ? pMain->GetId() : 0, HexIdOf(*this), true, ElapsedDays(), title,
                     FormatText(kMessageRulerReleasedBody), nSpeaker, true, true, false);
    if (GetRuleCounter(kReleaseCounter) >= 0)
        ChangeForceRelation(pCapturingForce, pForce, kRulerReleaseGain, false, false);
    const ELocationType eType = GetLocationType();
    if ((eType == ELocationType::City || eType == ELocationType::Gate) &&
        GetLocationCode() == GetHomeFootholdId()) {
        SettleAtHome();
    } else {
        ReturnToHomeFoothold();
    }
    return 1;
}

int CPersonData::ReturnToHomeFoothold()
{
    CGorvData* const pRoot = Root();
    if (!pRoot || !IsValidRecord(this)) return 0;
    const CForceData* const pForce = GetForce();
    const int nHomeId = GetHomeFootholdId();
    const CFootholdData* const pHome =
        nHomeId >= 1 && nHomeId <= kMaxHomeFoothold ? pRoot->FindFoothold(nHomeId) : nullptr;
    if (!IsValidRecord(pForce) || !IsValidRecord(pHome) || pHome->GetFootholdId() != nHomeId ||
        pHome->GetForce() != pForce) {
        ReleaseFromForce(nullptr, nullptr);
        return 0;
    }
    if (HexIdOf(*this) == pHome->GetHexId()) {
        SetLocationCode(std::min(nHomeId, kMaxLocationCode));
        return 0;
    }
    qlib::ptr_list<CPersonData*> persons;
    persons.AppendToSharedList(this);
    SendPersonsHome(persons, pForce->IsPlayerForce() ? 1 : 0);
    persons.ClearSharedList();
    return 1;
}
