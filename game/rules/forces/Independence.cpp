// District heads and governors breaking away: the check of a force, the
// independence itself with its followers, and the turn step; and the camera
// the independence events use.

#include "game/rules/forces/ForceFates.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/PersonLoyalty.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonRules.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cmd_support::FormatText;
using cmd_support::PersonIdOf;
using cmd_support::World;

// The check.
constexpr int kMinCities = 3;
constexpr int kTraitDivisor = 4;
constexpr int kContentLimit = 90;
constexpr int kAmbitious = 10;
constexpr int kCompatibilityGap = 10;
constexpr int kChanceBase = 75;
constexpr int kExcludedBonus = 15;
constexpr int kKingdom6Ruler = 607;
constexpr int kKingdom6Penalty = 10;
constexpr int kFirstPost = 1;

// The followers.
constexpr int kFollowerLoyaltyLimit = 80;
constexpr int kFollowerLoyaltyFloor = 85;
constexpr int kDisplacedMessageChance = 20;

// Presentation.
constexpr int kNoHexSound = record_ids::kNoHex;
constexpr int kSoundPlayerLoss = 7;
constexpr int kSoundOtherLoss = 8;
constexpr int kSoundDeclaration = 20;
constexpr int kSoundFollowers = 6;
constexpr int kPictureIndependence = 24;
constexpr int kMessageDeclaration = 24667;
constexpr int kMessageIndependence = 24673;
constexpr int kMessageLog = 24674;
constexpr int kMessageLogSecond = 20993;
constexpr int kMessageFollowers = 24675;
constexpr int kMessageFollowersLog = 24688;
constexpr int kMessageFollowersLogSecond = 21010;
constexpr int kMessageFollowerJoins = 24689;
constexpr int kMessageDisplaced = 24711;
constexpr int kLogKindForce = 1;
using record_ids::kNarratorId;

int HexIdOf(const CPersonData& person)
{
    const CHexData* const pHex = person.GetHex();
    return pHex ? pHex->GetId() : 0;
}

const CPersonData* PlayerRuler()
{
    const CWorldData* const pWorld = World();
    const CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    return IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
}

// The player force's designated person speaks the independence news, the
// narrator when there is none.
int NewsSpeakerId()
{
    const CWorldData* const pWorld = World();
    const CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    const CGorvData* const pRoot = GetGorvData();
    if (pRoot && IsValidRecord(pForce) && IsValidRecord(pRoot->FindPerson(pForce->GetStrategist())))
        return pForce->GetStrategist();
    return kNarratorId;
}

void LogForceNews(int nDistrictId, int nHexId, const std::string& first, const std::string& second, int nSpeaker)
{
    const CWorldData* const pWorld = World();
    AddGameLogRecord(kLogKindForce, nDistrictId, nHexId, true, pWorld ? pWorld->GetElapsedDays() : 0, first,
                     second, nSpeaker, true, true, false);
}

bool HoldsPost(const CPersonData& person)
{
    return person.GetPostId() >= kFirstPost && person.GetPostId() <= record_ids::kMaxPost;
}

// Whether the district head or governor may rebel against the ruler.
bool IsIndependenceCandidate(const CPersonData& person, const CPersonData* pRuler, const CPersonData* pExcluded)
{
    if (pExcluded && &person == pExcluded) return false;
    if (!person.HasStatus(person_status::kDistrictHead) && !person.HasStatus(person_status::kGovernor)) return false;
    if (person.GetPartner() == PersonIdOf(pRuler)) return false;
    if (SharesKinGroup(&person, pRuler) || IsFirstLinkedPerson(&person, pRuler) ||
        IsSecondLinkedPerson(&person, pRuler) || IsKinOf(pRuler, &person))
        return false;
    if (person.GetLocationType() != ELocationType::City || person.GetCmdAction()) return false;
    if (person.GetFidelity() / kTraitDivisor + person.GetAttachment() >= kContentLimit) return false;
    return person.GetAmbition() >= kAmbitious || person.IsInRelationListB(pRuler) ||
           GetCompatibilityGap(&person, pRuler) > kCompatibilityGap;
}

// Those who dislike the ruler first, then the less loyal, then (both in
// posts) the higher post, then the lower id.
bool RebelsBefore(const CPersonData* pA, const CPersonData* pB, const CPersonData* pRuler)
{
    const bool bDislikesA = pA->IsInRelationListB(pRuler);
    const bool bDislikesB = pB->IsInRelationListB(pRuler);
    if (bDislikesA != bDislikesB) return bDislikesA;
    if (pA->GetAttachment() != pB->GetAttachment()) return pA->GetAttachment() < pB->GetAttachment();
    if (HoldsPost(*pA) && HoldsPost(*pB) && pA->GetPostId() != pB->GetPostId())
        return pA->GetPostId() > pB->GetPostId();
    return pA->GetPersonId() < pB->GetPersonId();
}

// The rebel's kin and spouse always follow. Anyone else follows only when
// discontented (at the rebel's home, disliking the ruler or of low
// loyalty), when he and the rebel each name the other in their disliked
// lists, and when his join decision agrees.
bool Follows(const CPersonData& person, const CPersonData& rebel, const CPersonData* pRuler,
             const CForceData& newForce)
{
    if (SharesKinGroup(&person, &rebel) || person.GetPartner() == rebel.GetPersonId()) return true;
    const bool bDiscontented = person.GetHomeFootholdId() == rebel.GetHomeFootholdId() ||
                               person.IsInRelationListB(pRuler) || person.GetAttachment() < kFollowerLoyaltyLimit;
    return bDiscontented && person.IsInRelationListB(&rebel) && rebel.IsInRelationListB(&person) &&
           DecideToJoinLeader(&person, &rebel, &newForce);
}

bool FollowsBefore(const CPersonData* pA, const CPersonData* pB, const CPersonData& rebel)
{
    const bool bKinA = SharesKinGroup(pA, &rebel);
    const bool bKinB = SharesKinGroup(pB, &rebel);
    if (bKinA != bKinB) return bKinA;
    const bool bSpouseA = pA->GetPartner() == rebel.GetPersonId();
    const bool bSpouseB = pB->GetPartner() == rebel.GetPersonId();
    if (bSpouseA != bSpouseB) return bSpouseA;
    if (pA->GetPostId() != pB->GetPostId()) return pA->GetPostId() < pB->GetPostId();
    return pA->GetPersonId() < pB->GetPersonId();
}

void AnnounceIndependence(const CForceData& force, const CPersonData& rebel, const CFootholdData& home)
{
    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlaySound(force.IsPlayerForce() ? kSoundPlayerLoss : kSoundOtherLoss, kNoHexSound);
    ClearMessageParams();
    SetMessageParamPerson(rebel.GetPersonId(), 0);
    SetMessageParamForce(force.GetId(), 0);
    ShowRuleMessage(kMessageDeclaration, rebel.GetPersonId());
    presentation.PlaySound(kSoundDeclaration, kNoHexSound);
    presentation.ShowEventPicture(kPictureIndependence);
    ClearMessageParams();
    SetMessageParamPerson(rebel.GetPersonId(), 0);
    SetMessageParamForce(force.GetId(), 0);
    SetMessageParamFoothold(home.GetFootholdId(), 0);
    ShowRuleMessage(kMessageIndependence);
    presentation.HideEventPicture();

    if (!IsValidRecord(PlayerRuler())) return;
    const std::string first = FormatText(kMessageLog);
    const int nSpeaker = NewsSpeakerId();
    ClearMessageParams();
    SetMessageParamPersons(nSpeaker, PersonIdOf(PlayerRuler()), rebel.GetPersonId(), 0, 0);
    SetMessageParamFoothold(home.GetFootholdId(), 0);
    SetMessageParamForce(force.GetId(), 0);
    const std::string second = FormatText(kMessageLogSecond);
    const CDistrictData* const pMain = force.GetMainDistrict();
    LogForceNews(pMain ? pMain->GetId() : 0, HexIdOf(rebel), first, second, nSpeaker);
}

void AnnounceFollowers(const CForceData& force, const CPersonData& first, const CPersonData& rebel)
{
    if (force.IsPlayerForce()) {
        GetRulePresentation().PlaySound(kSoundFollowers, kNoHexSound);
        ClearMessageParams();
        SetMessageParamPersons(first.GetPersonId(), rebel.GetPersonId(), 0, 0, 0);
        ShowRuleMessage(kMessageFollowers, first.GetPersonId());
    }
    if (!IsValidRecord(PlayerRuler())) return;
    ClearMessageParams();
    SetMessageParamPersons(first.GetPersonId(), rebel.GetPersonId(), 0, 0, 0);
    SetMessageParamForce(first.GetForceId(), 0);
    const std::string text = FormatText(kMessageFollowersLog);
    const int nSpeaker = NewsSpeakerId();
    ClearMessageParams();
    SetMessageParamPersons(nSpeaker, PersonIdOf(PlayerRuler()), first.GetPersonId(), rebel.GetPersonId(), 0);
    const std::string second = FormatText(kMessageFollowersLogSecond);
    const CDistrictData* const pMain = force.GetMainDistrict();
    LogForceNews(pMain ? pMain->GetId() : 0, HexIdOf(rebel), text, second, nSpeaker);
}

} // namespace

void FocusCameraForEvent(int nHexId, int nWait, SEventCamera& saved)
{
    IRulePresentation& presentation = GetRulePresentation();
    saved.m_nWait = nWait;
    presentation.GetMapCameraView(saved.m_view);
    saved.m_bValid = true;
    presentation.FocusMapCameraOnHex(nHexId, nWait, force_fates::kEventCameraZoomLevel);
    GetRuleDialogs().RunTimedWait(nWait);
}

void RestoreEventCamera(const SEventCamera& saved)
{
    if (saved.m_bValid) GetRulePresentation().SetMapCameraView(saved.m_view);
}

int CForceData::TryIndependence(CPersonData* pExcluded)
{
    if (!IsValidRecord(this) || CountCities() < kMinCities) return 0;
    const CPersonData* const pRuler = GetRuler();
    const CPersonData* const pOut = IsValidRecord(pExcluded) ? pExcluded : nullptr;
    std::vector<CPersonData*> candidates;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*this, 0)) {
        if (IsIndependenceCandidate(*pPerson, pRuler, pOut)) candidates.push_back(pPerson);
    }
    if (candidates.empty()) return 0;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [pRuler](const CPersonData* pA, const CPersonData* pB) { return RebelsBefore(pA, pB, pRuler); });
    CPersonData* const pRebel = candidates.front();

    int nChance = pRebel->GetAmbition() / kTraitDivisor + (pOut ? kExcludedBonus : 0) + kChanceBase;
    if (IsOfKingdom6() && PersonIdOf(pRuler) == kKingdom6Ruler) nChance -= kKingdom6Penalty;
    nChance -= pRebel->GetFidelity() / kTraitDivisor + pRebel->GetAttachment();
    if (!RollPercent(std::clamp(nChance, 0, 100))) return 0;
    return RunIndependence(pRebel, pExcluded);
}

int CForceData::RunIndependence(CPersonData* pRebel, CPersonData* pExcluded)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pRebel)) return 0;
    CFootholdData* const pHome = pRoot->FindFoothold(pRebel->GetHomeFootholdId());
    const int nHomeId = IsValidRecord(pHome) ? pHome->GetFootholdId() : 0;
    // Only a city can be seized; a rebel at home in a gate founds nothing.
    if (nHomeId < 1 || nHomeId > record_ids::kMaxCity) return 0;
    CCityData* const pCity = pRoot->GetCity(nHomeId);
    CPersonData* const pRuler = GetRuler();
    const CPersonData* const pOut = IsValidRecord(pExcluded) ? pExcluded : nullptr;

    CForceData* const pNewForce = pRebel->SeizeFoothold(pCity, false);
    if (!IsValidRecord(pNewForce)) return 0;

    SEventCamera camera;
    FocusCameraForEvent(pCity->GetHexId(), force_fates::kIndependenceCameraWait, camera);
    AnnounceIndependence(*this, *pRebel, *pCity);

    // The followers.
    std::vector<CPersonData*> followers;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*this, 0)) {
        if (pPerson == pOut || pPerson == pRebel || pPerson == pRuler || pPerson->IsAwayFromHome()) continue;
        if (Follows(*pPerson, *pRebel, pRuler, *pNewForce)) followers.push_back(pPerson);
    }
    if (!followers.empty()) {
        std::stable_sort(followers.begin(), followers.end(), [pRebel](const CPersonData* pA, const CPersonData* pB) {
            return FollowsBefore(pA, pB, *pRebel);
        });
        CPersonData* const pFirst = followers.front();
        AnnounceFollowers(*this, *pFirst, *pRebel);
        qlib::ptr_list<CPersonData*> list;
        for (CPersonData* const pFollower : followers) list.AppendToSharedList(pFollower);
        bool bSpoken = false;
        for (CPersonData* const pFollower : followers) {
            pFollower->JoinForceAtFoothold(pRebel->GetDistrict(), pCity, &list, false);
            if (pFollower != pFirst && !bSpoken) {
                bSpoken = true;
                ClearMessageParams();
                SetMessageParamPersons(pFollower->GetPersonId(), pRebel->GetPersonId(), 0, 0, 0);
                ShowRuleMessage(kMessageFollowerJoins, pFollower->GetPersonId());
            }
            if (CArmyUnitData* const pUnit = pFollower->GetArmyUnit(true); IsValidRecord(pUnit)) {
                AnnihilateArmyUnit(pUnit, nullptr, nullptr, 0, annihilation::kCauseSilent);
            } else {
                pFollower->MoveHomeTo(pCity);
            }
            pFollower->SetAttachment(std::max(pFollower->GetAttachment(), kFollowerLoyaltyFloor));
        }
    }

    // Everyone else at the seized city finds a new seat in his force.
    std::vector<CPersonData*> displaced;
    for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pCity, 0)) {
        if (pPerson == pOut || pPerson == pRebel) continue;
        if (std::find(followers.begin(), followers.end(), pPerson) != followers.end()) continue;
        displaced.push_back(pPerson);
    }
    for (CPersonData* const pPerson : displaced) {
        pPerson->FindNewSeat();
        if (RollPercent(kDisplacedMessageChance)) {
            ClearMessageParams();
            SetMessageParamPersons(pPerson->GetPersonId(), PersonIdOf(pPerson->GetRuler()), pRebel->GetPersonId(), 0,
                                   0);
            ShowRuleMessage(kMessageDisplaced, pPerson->GetPersonId());
        }
    }

    std::vector<CDistrictData*> districts;
    for (CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(*this)) districts.push_back(pDistrict);
    for (CDistrictData* const pDistrict : districts) pDistrict->Reorganize(nullptr, 0);
    SetRelation(pNewForce->GetId(), 0);
    pNewForce->SetRelation(GetId(), 0);
    RestoreEventCamera(camera);
    return 1;
}

int RunIndependenceStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    std::vector<CForceData*> forces;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (pForce && !record_ids::IsSpecialForceId(pForce->GetId())) forces.push_back(pForce);
    }
    for (CForceData* const pForce : forces) {
        // An independence earlier in the step may have ended a force.
        if (IsValidRecord(pForce)) pForce->TryIndependence(nullptr);
    }
    return 1;
}
