// The daily steps of the move-persons, return, disappear and employ
// actions (CmdActionKinds.h).

#include "game/data/archive/UnionData.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/CommandRolls.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>

using namespace cmd_support;

namespace {

constexpr int kMoveHour = 8;
constexpr int kArriveHour = 22;
// The highest location code a person can stand at.
constexpr int kLastLocationCode = 1061;
constexpr int kLogKindCommand = 2;

// Employ: sounds and messages.
constexpr int kSoundArrival = 8;
constexpr int kSoundSuccess = 5;
constexpr int kSoundFailure = 7;
constexpr std::int32_t kMessageEmployArrival = 23069;
constexpr std::int32_t kMessageEmploySuccess = 23084;
constexpr std::int32_t kMessageEmployedFromPlayer = 23131;
constexpr std::int32_t kMessageEmployFailure = 23128;
constexpr std::int32_t kLogEmploySuccessTitle = 23129;
constexpr std::int32_t kLogEmploySuccessBody = 20852;
constexpr std::int32_t kLogEmployFailureTitle = 23130;
constexpr std::int32_t kLogEmployFailureBody = 20862;
constexpr std::int32_t kMessageTargetLostSpoken = 23132;
constexpr std::int32_t kMessageTargetLost = 23165;
constexpr std::int32_t kLogTargetLostTitle = 23166;
constexpr std::int32_t kLogTargetLostBody = 20872;
constexpr std::int32_t kLogExecutorLostTitle = 23167;
constexpr std::int32_t kLogExecutorLostBody = 20880;
constexpr const char* kEmployTalkState = "CStrategyEmployTalkState";

// The foothold a move or return action is bound for: its first target as
// a city or gate, else city 0.
CFootholdData* TargetFoothold(const CCmdAction& action)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot) return nullptr;
    const CUnionData* const pTarget = action.GetFirstTarget();
    if (pTarget && (pTarget->GetKind() == CUnionData::kCity || pTarget->GetKind() == CUnionData::kGate))
        return static_cast<CFootholdData*>(pTarget->GetRecord());
    return pRoot->GetCity(0);
}

bool HasMembersAndTarget(const CCmdAction& action)
{
    return !action.GetMembers().IsEmpty() && action.GetFirstTarget() != nullptr;
}

int DistrictOfFoothold(const CCmdAction& action)
{
    const CFootholdData* const pHome = action.GetFoothold();
    return pHome ? pHome->GetDistrictId() : 0;
}

bool IsSpecialForce(int nForceId)
{
    return nForceId >= 46 && nForceId <= 51;
}

} // namespace

// --- Move persons ---

int CCmdActionMovePerson::Execute()
{
    const int nHour = CurrentHour();
    if (nHour == kMoveHour) {
        SetStartedFlag(1);
        return CheckContinue(0, 1) != 0 ? kExecuteEnd : kExecuteGoOn;
    }
    if (nHour != kArriveHour) return kExecuteGoOn;
    if (GetRemaining() > 1) return kExecuteGoOn;
    if (CheckContinue(1, 1) != 0) return kExecuteEnd;
    CFootholdData* const pTarget = TargetFoothold(*this);
    MoveMembersToFoothold(*this, pTarget);
    if (IsMainOrRulerDistrictAction(*this, pTarget)) RefreshMainGameLayout();
    return kExecuteEnd;
}

std::int32_t CCmdActionMovePerson::CheckContinue(int /*nMode*/, int /*nNotice*/)
{
    const CPersonData* const pLeader = LeaderOf(*this);
    const CFootholdData* const pTarget = HasMembersAndTarget(*this) ? TargetFoothold(*this) : nullptr;
    const bool bStop = !pTarget || !IsValidRecord(pTarget) || pTarget->GetForceId() == 0 ||
                       !pLeader || pTarget->GetForceId() != pLeader->GetForceId() || pTarget->IsEnemyNear() ||
                       GetAbortFlag() != 0;
    return bStop ? AbortAndStop(*this) : 0;
}

// --- Return ---

int CCmdActionReturn::Execute()
{
    if (CurrentHour() != kArriveHour) return kExecuteGoOn;
    if (CheckContinue(0, 1) != 0) return kExecuteEnd;
    if (GetStartedFlag() == 0) SetStartedFlag(1);
    if (GetRemaining() > 1) return kExecuteGoOn;
    MoveMembersToFoothold(*this, GetFoothold());
    if (IsActionOfPlayerMainDistrict(*this)) RefreshMainGameLayout();
    return kExecuteEnd;
}

std::int32_t CCmdActionReturn::CheckContinue(int /*nMode*/, int /*nNotice*/)
{
    const CGorvData* const pRoot = Root();
    const CPersonData* const pLeader = LeaderOf(*this);
    if (!pRoot || !HasMembersAndTarget(*this) || !IsValidRecord(pLeader) || !pLeader->IsServing()) {
        return AbortAndStop(*this);
    }
    const CFootholdData* const pBound = TargetFoothold(*this);
    if (pBound && pBound->GetFootholdId() == GetFootholdId() && pLeader->GetHomeFootholdId() == GetFootholdId())
        return 0;
    // The leader's home changed on the way: the journey turns towards the
    // new home from where the members are now.
    CFootholdData* const pNewHome = pRoot->FindFoothold(pLeader->GetHomeFootholdId());
    if (!IsValidRecord(pNewHome)) return 0;
    const CHexData* const pHere = GetCurrentHex();
    SetFootholdId(pNewHome->GetFootholdId());
    CUnionData target;
    if (pNewHome->GetDataType() == DataTypeCode::Gate)
        MakeUnionData(target, static_cast<CGateData*>(pNewHome));
    else
        MakeUnionData(target, static_cast<CCityData*>(pNewHome));
    AddTarget(target);
    RemoveFirstTarget();
    // With the journey restarted the current hex is the first of the old
    // route; the one read before is kept when the old route was empty.
    const CHexData* const pRestart = GetCurrentHex();
    const CHexData* const pFrom = pRestart ? pRestart : pHere;
    if (pFrom) SetStartHex(pFrom->GetId());
    BuildCmdActionRoute(*this);
    return 0;
}

// --- Disappear ---

int CCmdActionDisappear::Execute()
{
    return RunStayingStep(*this, CurrentHour(), [this] {
        CPersonData* const pLeader = LeaderOf(*this);
        if (pLeader && pLeader->IsServing()) {
            SendMembersHome();
        } else if (pLeader) {
            pLeader->SetLocationCode(std::min(GetReturnLocation(), kLastLocationCode));
        }
    });
}

std::int32_t CCmdActionDisappear::CheckContinue(int /*nMode*/, int /*nNotice*/)
{
    const CPersonData* const pLeader = LeaderOf(*this);
    const bool bStop = GetMembers().IsEmpty() || (pLeader && pLeader->GetStatus() == person_status::kOutOfPlay) ||
                       GetAbortFlag() != 0;
    return bStop ? AbortAndStop(*this) : 0;
}

// --- Employ ---

int CCmdActionEmploy::Execute()
{
    return RunStayingStep(*this, CurrentHour(), [this] { Arrive(); });
}

std::int32_t CCmdActionEmploy::CheckContinue(int /*nMode*/, int nNotice)
{
    if (!HasMembersAndTarget(*this)) {
        return AbortAndStop(*this);
    }
    const CPersonData* const pLeader = LeaderOf(*this);
    const CForceData* const pLeaderForce = pLeader ? pLeader->GetForce() : nullptr;
    const CDistrictData* const pLeaderDistrict = pLeader ? pLeader->GetDistrict() : nullptr;
    const CUnionData* const pFirst = GetFirstTarget();
    const CPersonData* const pTarget =
        pFirst->GetKind() == CUnionData::kPerson ? static_cast<CPersonData*>(pFirst->GetRecord()) : nullptr;
    if (!IsValidRecord(pLeader) || !IsValidRecord(pLeaderForce) || !IsValidRecord(pLeaderDistrict) ||
        pLeader->GetForceId() != GetHomeForceId() || pLeader->GetDistrictId() != GetDistrictId() ||
        pLeader->GetHomeFootholdId() != GetFootholdId()) {
        if (nNotice != 0) NotifyExecutorLost(pLeader, pTarget);
        return AbortAndStop(*this);
    }
    bool bLost = !IsValidRecord(pTarget);
    if (!bLost) {
        const CForceData* const pTargetForce = pTarget->GetForce();
        if (!IsValidRecord(pTargetForce)) {
            // A free person is followed only within the home force's land.
            const CHexData* const pHex = pTarget->GetHex();
            bLost = pTarget->GetStatus() == person_status::kUnaffiliated && pHex &&
                    pHex->GetForceId() != GetHomeForceId();
        } else {
            const int nTargetForce = pTargetForce->GetId();
            bLost = pTargetForce == pLeaderForce || pTarget->IsAwayFromHome() || nTargetForce != GetTargetForceId() ||
                    IsSpecialForce(nTargetForce) || pTarget->GetStatus() == person_status::kRuler ||
                    pTargetForce->IsFriendlyTo(*pLeaderForce) ||
                    !(pTarget->IsServing() || pTarget->GetStatus() == person_status::kCaptive);
        }
    }
    if (bLost) {
        if (nNotice != 0) NotifyTargetLost(*pLeader, pTarget);
        return AbortAndStop(*this);
    }
    return StopIfAbortFlagged(*this);
}

void CCmdActionEmploy::NotifyTargetLost(const CPersonData& leader, const CPersonData* pTarget) const
{
    if (!IsOfPlayerForce() || AreNoticesSilenced()) return;
    const int nLeader = leader.GetPersonId();
    const int nRuler = RulerIdOf(leader.GetForce());
    const int nTarget = PersonIdOf(pTarget);
    if (IsActionOfPlayerMainDistrict(*this)) {
        SetPersons({nLeader, nRuler, nTarget});
        ShowOfficerMessage(nLeader, kMessageTargetLostSpoken);
        ShowMessage(kMessageTargetLost);
    }
    SetPersons({nLeader, nTarget});
    const std::string title = FormatText(kLogTargetLostTitle);
    const bool bSameForce = pTarget && pTarget->GetForce() == leader.GetForce();
    SetPersons({nLeader, nRuler, nTarget});
    const std::string body = bSameForce ? std::string() : FormatText(kLogTargetLostBody);
    WriteLog(kLogKindCommand, DistrictOfFoothold(*this), 0, false, title, body, nLeader, false);
}

void CCmdActionEmploy::NotifyExecutorLost(const CPersonData* pLeader, const CPersonData* pTarget) const
{
    const CWorldData* const pWorld = World();
    const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
    if (!IsOfPlayerForce() || AreNoticesSilenced() || !IsValidRecord(pPlayer)) return;
    SetPersons({PersonIdOf(pLeader), PersonIdOf(pTarget)});
    const std::string title = FormatText(kLogExecutorLostTitle);
    SetPersons({kNarratorId, RulerIdOf(pPlayer), PersonIdOf(pTarget)});
    const std::string body = FormatText(kLogExecutorLostBody);
    WriteLog(kLogKindCommand, DistrictOfFoothold(*this), 0, false, title, body, kNarratorId, false);
}

void CCmdActionEmploy::Arrive()
{
    CPersonData* const pLeader = LeaderOf(*this);
    const CUnionData* const pFirst = GetFirstTarget();
    CPersonData* const pTarget = pFirst && pFirst->GetKind() == CUnionData::kPerson
                                     ? static_cast<CPersonData*>(pFirst->GetRecord())
                                     : nullptr;
    if (!pLeader || !pTarget) {
        SendMembersHome();
        return;
    }
    CDistrictData* const pDistrict = pLeader->GetDistrict();
    const CGorvData* const pRoot = Root();
    CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(pLeader->GetHomeFootholdId()) : nullptr;
    const CForceData* const pLeaderForce = pLeader->GetForce();
    const int nLeader = pLeader->GetPersonId();
    const int nTarget = pTarget->GetPersonId();
    const int nRuler = RulerIdOf(pLeaderForce);
    const bool bPlayerRuler = IsPlayerRulerDistrict(pDistrict);
    if (bPlayerRuler) {
        PlaySoundEffect(kSoundArrival);
        SetPersons({nTarget, nLeader});
        ShowMessage(kMessageEmployArrival);
    }
    int nRoll = GetSuccessRate();
    const bool bSuccess = RollEmployment(pTarget, pLeader, &nRoll);
    const bool bTargetOfPlayer = IsPlayerForce(pTarget->GetForce());
    const bool bLeaderOfPlayer = IsPlayerForce(pLeaderForce);
    CHexData* const pHere = GetCurrentHex();
    const int nHere = pHere ? pHere->GetId() : 0;
    if (bSuccess) {
        if (bPlayerRuler && !bTargetOfPlayer) {
            GetRuleDialogs().RunCommandScene(kEmployTalkState, nLeader, nTarget, 0, true);
            PlaySoundEffect(kSoundSuccess);
            SetPersons({nTarget});
            ShowMessage(kMessageEmploySuccess);
        } else if (!bLeaderOfPlayer && IsPlayerRulerDistrict(pTarget->GetDistrict())) {
            SetPersons({nTarget});
            SetMessageParamForce(pLeaderForce ? pLeaderForce->GetId() : 0, 0);
            ShowMessage(kMessageEmployedFromPlayer);
        }
        if (bLeaderOfPlayer || bTargetOfPlayer) {
            SetPersons({nLeader, nTarget});
            const std::string title = FormatText(kLogEmploySuccessTitle);
            SetPersons({nLeader, nRuler, nTarget});
            const std::string body = FormatText(kLogEmploySuccessBody);
            WriteLog(kLogKindCommand, pDistrict ? pDistrict->GetId() : 0, nHere, false, title, body, nLeader, true);
        }
        GainCommandResultExperience(pLeader, 2, 1);
        pTarget->JoinForceAtFoothold(pDistrict, pHome, nullptr, false);
        pTarget->ResetLoyaltyFromRuler(pLeaderForce ? pLeaderForce->GetRuler() : nullptr);
        AddMember(nTarget);
    } else {
        if (bPlayerRuler && !bTargetOfPlayer) {
            GetRuleDialogs().RunCommandScene(kEmployTalkState, nLeader, nTarget, 0, false);
            PlaySoundEffect(kSoundFailure);
            SetPersons({nTarget});
            ShowMessage(kMessageEmployFailure);
        }
        if (bLeaderOfPlayer) {
            SetPersons({nLeader, nTarget});
            const std::string title = FormatText(kLogEmployFailureTitle);
            SetPersons({nLeader, nRuler, nTarget});
            const std::string body = FormatText(kLogEmployFailureBody);
            WriteLog(kLogKindCommand, pDistrict ? pDistrict->GetId() : 0, nHere, false, title, body, nLeader, false);
        }
        GainCommandResultExperience(pLeader, 2, 2);
    }
    SendMembersHome();
}
