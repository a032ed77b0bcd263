// The rise of new forces.

#include "game/rules/forces/ForceFounding.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceFates.h"
#include "game/rules/forces/Uprisings.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/MonthlyPersonRules.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kFoundingFromTurn = 18;
constexpr int kMaxForcesForFounding = 51;
constexpr int kMinAmbition = 10;
constexpr int kMinFollowers = 3;
constexpr int kFollowerLoyalty = 85;
constexpr int kRecommendedBase = 3;
constexpr int kRecommendedSpread = 4;
constexpr int kCameraWait = 500;
constexpr int kSoundNewForce = 20;
constexpr int kEventPictureNewForce = 40;
using record_ids::kNarratorId;
constexpr int kLogKindForce = 1;
constexpr int kLogKindArmy = 5;

constexpr int kFounderSpeech = 24626;
constexpr int kFoundingDialog = 24641;
constexpr int kFoundingTitle = 24642;
constexpr int kFoundingText = 20968;
constexpr int kFollowerTitle = 24643;
constexpr int kFollowerText = 20976;

// The persons who must wait for others' deaths before they may found.
constexpr int kPerson147 = 147;
constexpr int kPerson656 = 656;
constexpr int kPerson952 = 952;

bool IsBusy(const CPersonData* pPerson)
{
    return pPerson->IsOnOrderKind16();
}

bool IsDead(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pPerson = pRoot ? pRoot->FindPerson(nPersonId) : nullptr;
    return pPerson && pPerson->HasStatus(person_status::kOutOfPlay);
}

bool WaitsForOthersDeath(int nPersonId)
{
    if (nPersonId == kPerson147) return !IsDead(kPerson952);
    if (nPersonId == kPerson656) return !IsDead(kPerson952) || !IsDead(kPerson147);
    return false;
}

bool HasOwnerlessCity(CGorvData& root)
{
    for (const CCityData* const pCity : root.GetCityList()) {
        if (IsValidRecord(pCity) && pCity->GetDistrictId() == 0) return true;
    }
    return false;
}

int HexIdOf(const CFootholdData* pFoothold)
{
    return pFoothold ? pFoothold->GetHexId() : 0;
}

void AnnounceFounding(CPersonData& founder, CCityData& city, CForceData& force)
{
    const int nFounder = founder.GetPersonId();
    const int nCity = city.GetFootholdId();
    GetRulePresentation().ShowEventPicture(kEventPictureNewForce);
    ClearMessageParams();
    SetMessageParamPerson(nFounder, 0);
    SetMessageParamFoothold(nCity, 0);
    SetMessageParamForce(force.GetId(), 0);
    const std::string dialog = FormatGameMessageText(kFoundingDialog);
    GetRuleDialogs().OpenMessageDialog(kFoundingDialog, dialog.c_str());
    GetRulePresentation().HideEventPicture();
}

} // namespace

int CPersonData::CollectFoundingFollowers(qlib::ptr_list<CPersonData*>& list) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return static_cast<int>(list.Size());
    qlib::ptr_list<CPersonData*> pool;
    for (CPersonData* const pOther : pRoot->GetPersonList()) {
        if (!pOther || pOther == this || IsBusy(pOther)) continue;
        const ELocationType type = pOther->GetLocationType();
        const bool bInFoothold = type == ELocationType::City || type == ELocationType::Gate;
        if (!pOther->HasStatus(person_status::kRuler) && bInFoothold &&
            (SharesKinGroup(this, pOther) || RefersToPerson(this, pOther))) {
            list.AppendToSharedList(pOther);
        } else if (WouldRecommend(this, pOther)) {
            pool.AppendToSharedList(pOther);
        }
    }
    if (!pool.IsEmpty()) {
        ShuffleList(pool, 0);
        const int nTake =
            std::min(static_cast<int>(pool.Size()), kRecommendedBase + RandomBelow(kRecommendedSpread));
        int nTaken = 0;
        for (CPersonData* const pOther : pool) {
            if (nTaken++ >= nTake) break;
            list.AppendToSharedList(pOther);
        }
    }
    pool.ClearSharedList();
    return static_cast<int>(list.Size());
}

bool CPersonData::CanFoundForce(qlib::ptr_list<CPersonData*>& followers) const
{
    if (!IsValidRecord(this)) return false;
    if (!HasStatus(person_status::kUnaffiliated) && !HasStatus(person_status::kAppearedWithoutForce))
        return false;
    const CCityData* const pCity = GetLocationCity(*this);
    if (!IsValidRecord(pCity) || IsValidRecord(pCity->GetForce())) return false;
    if (CityHasActiveDisaster(*pCity)) return false;
    if (CityHasIndependentArmyUnit(pCity) || CityHasRebelArmyUnit(pCity)) return false;
    if (WaitsForOthersDeath(GetPersonId())) return false;
    return CollectFoundingFollowers(followers) >= kMinFollowers;
}

CPersonData* FindForceFounder(qlib::ptr_list<CPersonData*>& followers)
{
    CGorvData* const pRoot = GetGorvData();
    followers.ClearSharedList();
    if (!pRoot) return nullptr;
    for (const int nPersonId : kFounderPriorityList) {
        CPersonData* const pPerson = pRoot->FindPerson(nPersonId);
        if (!pPerson || IsBusy(pPerson)) continue;
        followers.ClearSharedList();
        if (pPerson->CanFoundForce(followers)) return pPerson;
    }
    followers.ClearSharedList();
    CPersonData* pBest = nullptr;
    qlib::ptr_list<CPersonData*> candidateFollowers;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!pPerson || IsBusy(pPerson) || pPerson->GetAmbition() < kMinAmbition) continue;
        candidateFollowers.ClearSharedList();
        if (!pPerson->CanFoundForce(candidateFollowers)) continue;
        if (pBest && pPerson->GetAmbition() <= pBest->GetAmbition()) continue;
        pBest = pPerson;
        followers.ClearSharedList();
        for (CPersonData* const pFollower : candidateFollowers) followers.AppendToSharedList(pFollower);
    }
    candidateFollowers.ClearSharedList();
    return pBest;
}

bool RunForceFoundingStep()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || pWorld->GetElapsedTenDayPeriods() <= kFoundingFromTurn ||
        static_cast<int>(pRoot->GetForceList().Size()) >= kMaxForcesForFounding || !HasOwnerlessCity(*pRoot))
        return false;

    qlib::ptr_list<CPersonData*> followers;
    CPersonData* const pFounder = FindForceFounder(followers);
    CCityData* const pCity = pFounder ? GetLocationCity(*pFounder) : nullptr;
    CForceData* const pForce = IsValidRecord(pCity) ? pFounder->SeizeFoothold(pCity, true) : nullptr;
    if (!IsValidRecord(pForce)) {
        followers.ClearSharedList();
        return false;
    }

    SEventCamera camera;
    FocusCameraForEvent(pCity->GetHexId(), kCameraWait, camera);
    cmd_support::PlaySoundEffect(kSoundNewForce);
    const int nFounder = pFounder->GetPersonId();
    ClearMessageParams();
    SetMessageParamPerson(nFounder, 0);
    const std::string speech = FormatGameMessageText(kFounderSpeech);
    GetRuleDialogs().OpenOfficerMessageDialog(nFounder, kFounderSpeech, speech.c_str());
    AnnounceFounding(*pFounder, *pCity, *pForce);

    const CForceData* const pPlayer = pWorld->GetPlayerForce();
    const CDistrictData* const pMain = IsValidRecord(pPlayer) ? pPlayer->GetMainDistrict() : nullptr;
    const bool bLog = IsValidRecord(pMain);
    const int nAdviser = bLog ? GetDistrictSpeakerId(pMain) : 0;
    const int nSpeaker = FindValidPerson(nAdviser) ? nAdviser : kNarratorId;
    if (bLog) {
        ClearMessageParams();
        SetMessageParamPerson(nFounder, 0);
        SetMessageParamFoothold(pCity->GetFootholdId(), 0);
        const std::string title = FormatGameMessageText(kFoundingTitle);
        ClearMessageParams();
        SetMessageParamPerson(nSpeaker, 0);
        SetMessageParamPerson(pPlayer->GetRulerId(), 1);
        SetMessageParamPerson(nFounder, 2);
        SetMessageParamFoothold(pCity->GetFootholdId(), 0);
        const std::string text = FormatGameMessageText(kFoundingText);
        AddGameLogRecord(kLogKindForce, pMain->GetId(), pCity->GetHexId(), true, pWorld->GetElapsedDays(),
                         title, text, nSpeaker, false, true, false);
    }

    CDistrictData* const pDistrict = pFounder->GetDistrict();
    for (CPersonData* const pFollower : followers) {
        if (!pFollower) continue;
        if (bLog && pFollower->IsServing()) {
            ClearMessageParams();
            SetMessageParamPerson(pFollower->GetPersonId(), 0);
            SetMessageParamForce(pForce->GetId(), 0);
            const std::string title = FormatGameMessageText(kFollowerTitle);
            ClearMessageParams();
            SetMessageParamPerson(nAdviser, 0);
            const CForceData* const pOldForce = pFollower->GetForce();
            SetMessageParamPerson(IsValidRecord(pOldForce) ? pOldForce->GetRulerId() : 0, 1);
            SetMessageParamPerson(pFollower->GetPersonId(), 2);
            SetMessageParamForce(pForce->GetId(), 0);
            const std::string text = FormatGameMessageText(kFollowerText);
            AddGameLogRecord(kLogKindArmy, pMain->GetId(), HexIdOf(GetLocationCity(*pFollower)), true,
                             pWorld->GetElapsedDays(), title, text, nAdviser, false, true, false);
        }
        pFollower->JoinForceAtFoothold(pDistrict, pCity, nullptr, false);
        pFollower->MoveHomeTo(pCity);
        pFollower->SetAttachment(std::max(pFollower->GetAttachment(), kFollowerLoyalty));
    }
    followers.ClearSharedList();
    RestoreEventCamera(camera);
    return true;
}
