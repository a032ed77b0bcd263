#include "game/rules/persons/EmperorCity.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/Adviser.h"
#include "game/rules/persons/CaptiveTreatment.h"
#include "game/rules/persons/PersonService.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace emperor_city;

namespace {

using cmd_support::FormatText;
using cmd_support::PlaySoundEffect;
using cmd_support::World;
using record_ids::kNarratorId;

int IdOf(const CPersonData* pPerson)
{
    return cmd_support::PersonIdOf(pPerson);
}

constexpr int kMaxForceId = 51;
constexpr int kMaxFriendship = 200;
constexpr int kMaxAttachment = 255;
constexpr int kDisplacedEmperorRuler = 736;
constexpr int kTitleSix = 6;
constexpr int kFirstRoyalTitle = 38;
constexpr int kLastRoyalTitle = 43;
constexpr int kRankOne = 1;
constexpr int kMaxPersonId = record_ids::kMaxPersonId;
constexpr int kAreaLocation = 10;

constexpr int kSoundTitleSixPlayer = 4;
constexpr int kSoundFirstOutcome = 7;
constexpr int kSoundLament = 6;
constexpr int kSoundWelcome = 22;
constexpr int kSoundJoy = 4;
constexpr int kPictureEmperorTakenIn = 45;
constexpr int kPictureServiceAccepted = 39;

constexpr int kMessageQuestion = 10528;
constexpr int kMessageEmperorLeaves = 10529;
constexpr int kMessageFirstShown = 10530;
constexpr int kMessageFirstLogTitle = 10531;
constexpr int kMessageFirstLogBody = 21158;
constexpr int kMessageLament = 10532;
constexpr int kMessageForceOutrage = 10550;
constexpr int kMessageWelcome = 10567;
constexpr int kMessageSecondShown = 10572;
constexpr int kMessageSecondLogTitle = 10573;
constexpr int kMessageSecondLogBody = 21164;
constexpr int kMessageJoy = 10574;
constexpr int kMessageDispleasure = 10592;
constexpr int kMessageOffer = 24528;
constexpr int kMessageOfferDeclined = 24590;
constexpr int kMessageOfferAccepted = 24541;
constexpr int kMessageOfferThanks = 24561;
constexpr int kMessageJoinedLogTitle = 24612;
constexpr int kMessageJoinedLogBody = 20931;

constexpr int kLogKindCapture = 1;
constexpr int kLogKindJoin = 2;

int IdOf(const CForceData* pForce)
{
    return pForce ? pForce->GetId() : 0;
}

int ElapsedDays()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

bool HasHighRegard(const CPersonData* pPerson)
{
    return pPerson && pPerson->GetRuleCounter(captives::kRegardCounter) >= kHighRegard;
}

void Persons(int a, int b, int c = 0)
{
    ClearMessageParams();
    SetMessageParamPersons(a, b, c, 0, 0);
}

// The first person of the force's main district (CollectForcePersons), or
// 5012.
int FirstPersonOf(const CForceData* pForce)
{
    const CDistrictData* const pMain = IsValidRecord(pForce) ? pForce->GetMainDistrict() : nullptr;
    const CPersonData* const pFirst = IsValidRecord(pMain) ? CollectForcePersons(pMain, nullptr) : nullptr;
    return IsValidRecord(pFirst) ? pFirst->GetPersonId() : kNarratorId;
}

// The log entry of an outcome: a title and a body naming N's first person,
// its ruler and the emperor.
void LogOutcome(int nTitle, int nBody, const CForceData* pForce, const CPersonData* pRuler, const CPersonData& emperor,
                int nDistrictId, int nHexId)
{
    Persons(IdOf(pRuler), emperor.GetPersonId());
    const std::string title = FormatText(nTitle);
    const int nFirst = FirstPersonOf(pForce);
    Persons(nFirst, IdOf(pRuler), emperor.GetPersonId());
    SetMessageParamForce(IdOf(pForce), 0);
    AddGameLogRecord(kLogKindCapture, nDistrictId, nHexId, true, ElapsedDays(), title, FormatText(nBody), nFirst, false,
                     true, false);
}

std::vector<CPersonData*> PersonsWithHighRegard(const CForceData& force, bool bNoRulers, const CPersonData* pExcept)
{
    std::vector<CPersonData*> persons;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(force)) {
        if (!pPerson || pPerson == pExcept || !HasHighRegard(pPerson)) continue;
        if (bNoRulers && pPerson->HasStatus(person_status::kRuler)) continue;
        persons.push_back(pPerson);
    }
    return persons;
}

// One of the persons, chosen at random, speaks the message to the ruler
// after the sound.
void OneSpeaks(const std::vector<CPersonData*>& persons, int nSound, int nMessage, const CPersonData* pRuler)
{
    const int nPick = RandomBelow(static_cast<std::int32_t>(persons.size()));
    const CPersonData* const pSpeaker = persons[static_cast<std::size_t>(nPick)];
    PlaySoundEffect(nSound);
    Persons(pSpeaker->GetPersonId(), IdOf(pRuler));
    ShowRuleMessage(nMessage, pSpeaker->GetPersonId());
}

// Both forces' friendship towards each other becomes the value.
void SetMutualFriendship(CForceData& a, CForceData& b, int nValue)
{
    const int nClamped = std::clamp(nValue, 0, kMaxFriendship);
    a.SetRelation(b.GetId(), nClamped);
    b.SetRelation(a.GetId(), nClamped);
}

void ShuffleForces(qlib::ptr_list<CForceData*>& forces, const CForceData& newOwner)
{
    ShuffleList(forces, newOwner.GetId());
}

void FirstOutcome(CWorldData& world, CForceData& owner, CForceData* pOldOwner, CPersonData* pRuler,
                  CPersonData& emperor, int nHexId)
{
    const CPersonData* const pPlayerRuler = IsValidRecord(world.GetPlayerForce()) ? world.GetPlayerForce()->GetRuler() : nullptr;
    const bool bPlayer = owner.IsPlayerForce();
    if (bPlayer || HasHighRegard(pPlayerRuler)) {
        PlaySoundEffect(owner.IsOfKingdom6() && bPlayer ? kSoundTitleSixPlayer : kSoundFirstOutcome);
        Persons(emperor.GetPersonId(), 0);
        ShowRuleMessage(kMessageEmperorLeaves, emperor.GetPersonId());
    }
    // pending: the message parameters have no date slot yet; the date of
    // the shown text comes with them.
    Persons(IdOf(pRuler), emperor.GetPersonId());
    ShowRuleMessage(kMessageFirstShown);
    const CDistrictData* const pMain = owner.GetMainDistrict();
    LogOutcome(kMessageFirstLogTitle, kMessageFirstLogBody, &owner, pRuler, emperor, pMain ? pMain->GetId() : 0, nHexId);

    const std::vector<CPersonData*> mourners = PersonsWithHighRegard(owner, false, pRuler);
    if (!mourners.empty() && bPlayer) OneSpeaks(mourners, kSoundLament, kMessageLament, pRuler);
    for (CPersonData* const pPerson : mourners)
        pPerson->SetAttachment(std::max(pPerson->GetAttachment() - kAttachmentChange, 0));

    CGorvData* const pRoot = GetGorvData();
    qlib::ptr_list<CForceData*> outraged;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!IsValidRecord(pForce) || pForce == &owner || pForce == pOldOwner) continue;
        if (HasHighRegard(pForce->GetRuler()) && pForce->GetRelation(owner.GetId()) != 0)
            outraged.AppendToSharedList(pForce);
    }
    if (!outraged.IsEmpty()) {
        ShuffleForces(outraged, owner);
        const CPersonData* const pSpeaker = (*outraged.begin())->GetRuler();
        Persons(IdOf(pSpeaker), IdOf(pRuler));
        ShowRuleMessage(kMessageForceOutrage, IdOf(pSpeaker));
        for (CForceData* const pForce : outraged)
            SetMutualFriendship(*pForce, owner, pForce->GetRelation(owner.GetId()) + kFirstOutcomeFriendship);
    }
    outraged.ClearSharedList();
    world.SetFocusPersonId(0);
}

void SecondOutcome(CWorldData& world, CForceData& owner, CForceData* pOldOwner, CPersonData* pRuler,
                   CPersonData& emperor, int nHexId)
{
    const bool bPlayer = owner.IsPlayerForce();
    if (bPlayer) {
        PlaySoundEffect(kSoundWelcome);
        Persons(emperor.GetPersonId(), IdOf(pRuler));
        ShowRuleMessage(kMessageWelcome, emperor.GetPersonId());
    }
    GetRulePresentation().ShowEventPicture(kPictureEmperorTakenIn);
    Persons(IdOf(pRuler), emperor.GetPersonId());
    ShowRuleMessage(kMessageSecondShown);
    GetRulePresentation().HideEventPicture();
    const CDistrictData* const pPlayerMain = world.GetPlayerMainDistrict();
    LogOutcome(kMessageSecondLogTitle, kMessageSecondLogBody, &owner, pRuler, emperor,
               IsValidRecord(pPlayerMain) ? pPlayerMain->GetId() : 0, nHexId);

    const std::vector<CPersonData*> glad = PersonsWithHighRegard(owner, true, nullptr);
    if (!glad.empty() && bPlayer) OneSpeaks(glad, kSoundJoy, kMessageJoy, pRuler);
    for (CPersonData* const pPerson : glad)
        pPerson->SetAttachment(std::min(pPerson->GetAttachment() + kAttachmentChange, kMaxAttachment));

    CGorvData* const pRoot = GetGorvData();
    const bool bRulerDispleases = IdOf(pRuler) == kDisplacedEmperorRuler || !HasHighRegard(pRuler);
    qlib::ptr_list<CForceData*> displeased;
    std::vector<CForceData*> pleased;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!IsValidRecord(pForce) || pForce == &owner || pForce == pOldOwner) continue;
        const CPersonData* const pOtherRuler = pForce->GetRuler();
        if (!HasHighRegard(pOtherRuler)) continue;
        if (bRulerDispleases || (pRuler && pOtherRuler->IsInRelationListB(pRuler))) {
            displeased.AppendToSharedList(pForce);
        } else {
            pleased.push_back(pForce);
        }
    }
    if (!displeased.IsEmpty()) {
        ShuffleForces(displeased, owner);
        const CPersonData* const pSpeaker = (*displeased.begin())->GetRuler();
        Persons(IdOf(pSpeaker), IdOf(pRuler));
        ShowRuleMessage(kMessageDispleasure, IdOf(pSpeaker));
        for (CForceData* const pForce : displeased)
            SetMutualFriendship(*pForce, owner, pForce->GetRelation(owner.GetId()) + kDispleasedFriendship);
    }
    displeased.ClearSharedList();
    for (CForceData* const pForce : pleased)
        SetMutualFriendship(*pForce, owner, pForce->GetRelation(owner.GetId()) + kPleasedFriendship);
}

} // namespace

int ResolveEmperorCityCaptured(CFootholdData* pFoothold, CForceData* pOldOwner)
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = World();
    if (!pRoot || !pWorld || !IsValidRecord(pFoothold)) return 0;
    const int nEmperorId = pWorld->GetFocusPersonId();
    CPersonData* const pEmperor = nEmperorId != 0 ? pRoot->FindPerson(nEmperorId) : nullptr;
    if (!pEmperor || pEmperor->GetLocationType() != ELocationType::City) return 0;
    // F's city: a city is its own, a gate belongs to the city of its area.
    const CCityData* const pGateCity = pFoothold->GetCity();
    const int nCityId = pFoothold->GetFootholdId() <= record_ids::kMaxCity ? pFoothold->GetFootholdId()
                                                                           : (pGateCity ? pGateCity->GetFootholdId() : 0);
    if (nCityId == 0 || pEmperor->GetLocationCode() != nCityId) return 0;
    CForceData* const pOwner = pFoothold->GetForce();
    if (!IsValidRecord(pOwner)) return 0;
    CPersonData* const pRuler = pOwner->GetRuler();

    const int nTitle = pOwner->GetKingdomId();
    bool bFirst = false;
    if (pOwner->GetRankId() == kRankOne || nTitle == kTitleSix || (nTitle >= kFirstRoyalTitle && nTitle <= kLastRoyalTitle)) {
        bFirst = true;
    } else if (pOwner->IsPlayerForce()) {
        ClearMessageParams();
        SetMessageParamFoothold(pFoothold->GetFootholdId(), 0);
        SetMessageParamPerson(pEmperor->GetPersonId(), 0);
        const std::string question = FormatText(kMessageQuestion);
        bFirst = GetRuleDialogs().OpenYesNoMessageDialog(kMessageQuestion, question.c_str()) == 0;
    } else {
        bFirst = !HasHighRegard(pRuler);
    }
    const int nHexId = pFoothold->GetHexId();
    if (bFirst) {
        FirstOutcome(*pWorld, *pOwner, pOldOwner, pRuler, *pEmperor, nHexId);
    } else {
        SecondOutcome(*pWorld, *pOwner, pOldOwner, pRuler, *pEmperor, nHexId);
    }
    return 1;
}

int CPersonData::OfferService()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = World();
    if (!pRoot || !pWorld || !IsValidRecord(this)) return 0;
    ELocationType eType = ELocationType::None;
    int nAreaId = 0;
    GetLocation(eType, nAreaId);
    if (static_cast<int>(eType) != kAreaLocation) return 0;
    const CAreaData* const pArea = pRoot->GetArea(nAreaId);
    if (!IsValidRecord(pArea)) return 0;
    const int nCityId = pArea->GetCityId();
    CCityData* const pCity = pRoot->GetCity(nCityId > record_ids::kMaxCity ? 0 : nCityId);
    CForceData* const pForce = pRoot->GetForce(std::clamp(pArea->GetForceId(), 0, kMaxForceId));
    CPersonData* const pRuler = IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
    const CDistrictData* const pDistrict = pCity ? pCity->GetDistrict() : nullptr;
    if (!IsValidRecord(pCity) || !IsValidRecord(pForce)) return 0;
    const int nId = GetPersonId();

    if (IsValidRecord(pDistrict) && pDistrict->IsPlayerRulerDistrict()) {
        const CPersonData* const pStrategist = pRoot->FindPerson(pForce->GetStrategist());
        const int nSpeaker = IsValidRecord(pStrategist) ? pStrategist->GetPersonId() : kNarratorId;
        Persons(IdOf(pRuler), nId, nId);
        ShowRuleMessage(kMessageOffer, nSpeaker);
        if (GetRuleDialogs().AskServiceOffer(nId, IdOf(pRuler)) == 1) {
            Persons(nId, IdOf(pRuler));
            ShowRuleMessage(kMessageOfferDeclined, nId);
            SetGrudgeMonths(kRefusalCountdown);
            SetGrudgePersonId(std::min(IdOf(pRuler), kMaxPersonId));
            return 0;
        }
        GetRulePresentation().ShowEventPicture(kPictureServiceAccepted);
        Persons(IdOf(pRuler), nId);
        ShowRuleMessage(kMessageOfferAccepted, IdOf(pRuler));
        GetRulePresentation().HideEventPicture();
        Persons(nId, IdOf(pRuler));
        ShowRuleMessage(kMessageOfferThanks, nId);
    }
    ClearMessageParams();
    SetMessageParamForce(pForce->GetId(), 0);
    SetMessageParamPerson(nId, 0);
    const std::string title = FormatText(kMessageJoinedLogTitle);
    Persons(nId, IdOf(pRuler));
    SetMessageParamForce(pForce->GetId(), 0);
    const CHexData* const pHex = GetHex();
    AddGameLogRecord(kLogKindJoin, IsValidRecord(pDistrict) ? pDistrict->GetId() : 0, pHex ? pHex->GetId() : 0, true,
                     ElapsedDays(), title, FormatText(kMessageJoinedLogBody), nId, false, true, false);
    PlacePersonAtFoothold(this, pCity);
    return 1;
}
