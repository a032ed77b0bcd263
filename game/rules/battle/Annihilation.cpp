// The annihilation of an army unit, in its fixed order of steps: the mark,
// the personality links, the leader's injury or death, the spoils, the
// leader's loyalty, the log, the morale swing around a fallen commander,
// the leader's fate, the freed captives, the released lock-ons, the
// personality reactions nearby, the unit's removal from the map, the
// victor's experience and the sound.

#include "game/rules/battle/Annihilation.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonSeizure.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace annihilation;

constexpr int kNoHex = record_ids::kNoHex;
constexpr int kAnnihilatedFlag = 1;
constexpr int kTargetAnnihilatedFlag = 2;
constexpr int kNoTargetKind = 255;
constexpr int kArmyUnitKind = 27;
constexpr int kPersonalitySlots = 9;
constexpr int kReceivedSlots = 36;
constexpr int kMaxPersonality = 200;
constexpr int kDefaultLimit = 100;
constexpr int kSpoilsPercent = 50;
constexpr int kVictorMorale = 10;
constexpr int kSwingRange = 3;
constexpr int kMaxSwing = 10;
constexpr int kHighPostGrade = 8;
constexpr int kMoraleLimitRow = 10;
constexpr int kVictorExperience = 10;
constexpr int kMaxWoundedSoldiers = 0xFFFF;
constexpr int kAttackOrder = 7;
using record_ids::kNarratorId;
constexpr int kLogKindBattle = 5;
constexpr int kMessageRoutedPlayer = 24787;
constexpr int kMessageDestroyedPlayer = 24788;
constexpr int kMessageLostToEnemy = 24789;
constexpr int kMessageDefeatedTarget = 24779;
constexpr int kMessageDefeatedEnemy = 24782;
constexpr int kMessageSwing = 24829;

bool IsPlayerRulerDistrict(const CDistrictData* pDistrict)
{
    return IsValidRecord(pDistrict) && pDistrict->IsPlayerRulerDistrict();
}

CPersonData* ValidPerson(CPersonData* pPerson)
{
    return IsValidRecord(pPerson) ? pPerson : nullptr;
}

int ElapsedDays(const CGorvData& root)
{
    const CWorldData* const pWorld = root.GetWorldState();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

// Wounded soldiers added to a foothold, kept within 0..its soldier cap.
void AddWoundedSoldiers(CFootholdData* pFoothold, int nAmount)
{
    if (!IsValidRecord(pFoothold)) return;
    const long long nNew = static_cast<long long>(pFoothold->GetWoundedSoldiers()) + nAmount;
    pFoothold->SetWoundedSoldiers(
        static_cast<int>(std::clamp<long long>(nNew, 0, std::max(pFoothold->GetSoldierCap(), 0))));
}

void WriteBattleLog(const CGorvData& root, int nMessageId, int nDistrictId, int nHexId, int nPersonId,
                    bool bFlag3, bool bFlag4)
{
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nMessageId));
    AddGameLogRecord(kLogKindBattle, nDistrictId, nHexId, false, ElapsedDays(root), pszText ? pszText : "",
                     "", nPersonId, bFlag3, bFlag4, false);
}

// Step 6: the spoils of the victor and the wounded sent home.
void HandOutSpoils(CArmyUnitData& unit, CArmyUnitData* pVictorUnit, CFootholdData* pVictorFoothold,
                   const CForceData* pVictorForce)
{
    const int nSoldiers = unit.GetSoldiers();
    const int nHalfWounded = unit.GetWoundedSoldiers() * kSpoilsPercent / 100;
    AddWoundedSoldiers(unit.GetHomeFoothold(), nHalfWounded);
    const int nLimit = pVictorForce ? static_cast<int>(pVictorForce->GetForceLimit()) : kDefaultLimit;
    if (pVictorUnit) {
        // The sum is kept within the 16-bit field it is stored in.
        const int nWounded = pVictorUnit->GetWoundedSoldiers() + nSoldiers + nHalfWounded;
        pVictorUnit->SetWoundedSoldiers(std::clamp(nWounded, 0, kMaxWoundedSoldiers));
        pVictorUnit->SetLimitedValue(std::min(pVictorUnit->GetMorale() + kVictorMorale, nLimit));
    } else if (pVictorFoothold && pVictorFoothold->GetFootholdId() <= record_ids::kMaxCity) {
        AddWoundedSoldiers(pVictorFoothold, nSoldiers);
        AddWoundedSoldiers(pVictorFoothold, nHalfWounded);
        pVictorFoothold->SetLimitedValue(std::min(pVictorFoothold->GetMorale() + kVictorMorale, nLimit));
    }
    const auto HalfOf = [](std::uint32_t nStock) {
        return static_cast<int>(static_cast<std::int32_t>(nStock) * kSpoilsPercent / 100);
    };
    const CForceData* const pVictorUnitForce = pVictorUnit ? pVictorUnit->GetForce() : nullptr;
    if (pVictorUnit && IsValidRecord(pVictorUnitForce) &&
        !record_ids::IsSpecialForceId(pVictorUnitForce->GetId())) {
        CFootholdData* const pHome = pVictorUnit->GetHomeFoothold();
        AddStockCapped(pHome, HalfOf(unit.GetGold()));
        AddSecondStockCapped(pHome, HalfOf(unit.GetFood()));
    } else if (pVictorFoothold) {
        // The setters keep each stock within 0..its cap.
        pVictorFoothold->SetGold(std::max(pVictorFoothold->GetGold() + HalfOf(unit.GetGold()), 0));
        pVictorFoothold->SetFood(std::max(pVictorFoothold->GetFood() + HalfOf(unit.GetFood()), 0));
    }
}

// Step 7: the leader's loyalty after his unit's loss.
void LowerLeaderLoyalty(CPersonData& leader)
{
    const CForceData* const pForce = leader.GetForce();
    if (!IsValidRecord(pForce) || record_ids::IsSpecialForceId(pForce->GetId())) return;
    const CPersonData* const pRuler = ValidPerson(pForce->GetRuler());
    if (!pRuler) return;
    const int nBond = GetPersonBondLevel(&leader, pRuler);
    const float fLoss = (static_cast<float>(leader.GetFidelity()) - 20.0f) * -1.0f / 5.0f +
                        (100.0f - static_cast<float>(leader.GetAttachment())) / 7.0f +
                        static_cast<float>(3 - nBond);
    int nLoss = static_cast<int>(fLoss);
    if (nLoss < 1) nLoss = 0;
    leader.SetAttachment(std::clamp(leader.GetAttachment() - nLoss, 0, 255));
}

// Step 8.2: the one battle log entry of the annihilation.
void LogAnnihilation(const CGorvData& root, CArmyUnitData& unit, CArmyUnitData* pVictorUnit, int nCause,
                     int nHex)
{
    const CDistrictData* const pDistrict = unit.GetLeaderDistrict();
    ClearMessageParams();
    if (!pVictorUnit) {
        if (!IsPlayerRulerDistrict(pDistrict)) return;
        const int nMessage = unit.GetMorale() == 0     ? kMessageRoutedPlayer
                             : unit.GetSoldiers() == 0 ? kMessageDestroyedPlayer
                                                       : 0;
        if (nMessage == 0) return;
        SetMessageParamArmyUnit(unit.GetId(), 0);
        WriteBattleLog(root, nMessage, unit.GetLeaderDistrictId(), nHex, unit.GetLeader(), true, true);
        return;
    }
    if (nCause != kCauseBattle) return;
    const CDistrictData* const pVictorDistrict = pVictorUnit->GetLeaderDistrict();
    if (IsPlayerRulerDistrict(pVictorDistrict)) {
        SetMessageParamArmyUnits(pVictorUnit->GetId(), unit.GetId(), 0, 0, 0);
        SetMessageParamForce(unit.GetForceId(), 0);
        int nMessage = kMessageDefeatedEnemy;
        if (pVictorUnit->GetOrderKind() == kAttackOrder && pVictorUnit->GetTargetKind() == kArmyUnitKind &&
            pVictorUnit->GetTargetIndex() == unit.GetId()) {
            // Byte E of the unit is its order text index (1 or 2).
            const char* const pszOrder = GetMessageTextCategory225(pVictorUnit->GetByteE());
            SetMessageParamString(pszOrder ? pszOrder : "", 0);
            nMessage = kMessageDefeatedTarget;
        }
        WriteBattleLog(root, nMessage, pVictorUnit->GetLeaderDistrictId(), nHex, pVictorUnit->GetLeader(),
                       true, true);
    } else if (IsPlayerRulerDistrict(pDistrict)) {
        SetMessageParamArmyUnits(unit.GetId(), pVictorUnit->GetId(), 0, 0, 0);
        SetMessageParamForce(pVictorUnit->GetForceId(), 0);
        WriteBattleLog(root, kMessageLostToEnemy, unit.GetLeaderDistrictId(), nHex, kNarratorId, true, true);
    }
}

// Step 9: the swing of a fallen commander, 0 when his fall moves nobody.
int ComputeSwing(const CGorvData& root, const CPersonData& leader)
{
    if (leader.HasStatus(person_status::kRuler)) {
        const CForceData* const pForce = leader.GetForce();
        const CRankData* const pRank = pForce ? pForce->GetRank() : nullptr;
        return std::min((10 - (pRank ? pRank->GetGrade() : 0)) * 2, kMaxSwing);
    }
    const CPostData* const pPost = root.GetPost(leader.GetPostId());
    if (!IsValidRecord(pPost) || pPost->GetGrade() > kHighPostGrade) return 0;
    return std::min(pPost->GetMoraleWeight() + (10 - pPost->GetGrade()), kMaxSwing);
}

void SwingMorale(const CGorvData& root, CArmyUnitData& unit, const CPersonData* pLeader,
                 CArmyUnitData* pVictorUnit, CFootholdData* pVictorFoothold, int nUnitForce, int nVictorForce,
                 int nHex)
{
    if (record_ids::IsSpecialForceId(nUnitForce) || !pLeader) return;
    const bool bRuler = pLeader->HasStatus(person_status::kRuler);
    const CPostData* const pPost = root.GetPost(pLeader->GetPostId());
    const bool bHighPost = IsValidRecord(pPost) && pPost->GetGrade() <= kHighPostGrade;
    if (!bRuler && !bHighPost) return;
    const int nSwing = ComputeSwing(root, *pLeader);
    qlib::ptr_list<CArmyUnitData*> nearby;
    unit.CollectArmyUnitsInRange(kSwingRange, nearby);
    std::vector<CArmyUnitData*> units(nearby.begin(), nearby.end());
    const bool bVictor = pVictorUnit || pVictorFoothold;
    int nChanged = 0;
    for (CArmyUnitData* const pOther : units) {
        if (!pOther || pOther == pVictorUnit || pOther->GetHexId() == nHex) continue;
        const int nForce = pOther->GetForceId();
        if (bVictor && nForce == nVictorForce) {
            ChangeArmyUnitMorale(pOther, nSwing, kNoHex, true, true);
            GetRulePresentation().PlayHexEffect(kSwingGainEffect, pOther->GetHexId(), 0);
            ++nChanged;
        } else if (nForce == nUnitForce && pOther->GetMorale() != 0) {
            ChangeArmyUnitMorale(pOther, -nSwing, kNoHex, true, true);
            GetRulePresentation().PlayHexEffect(kSwingLossEffect, pOther->GetHexId(), 0);
            ++nChanged;
        }
    }
    if (nChanged == 0) return;
    if (!IsPlayerRulerDistrict(unit.GetLeaderDistrict()) &&
        !(pVictorUnit && IsPlayerRulerDistrict(pVictorUnit->GetLeaderDistrict())) &&
        !(pVictorFoothold && IsPlayerRulerDistrict(pVictorFoothold->GetDistrict())))
        return;
    ClearMessageParams();
    SetMessageParamArmyUnit(unit.GetId(), 0);
    SetMessageParamNumber(nChanged, 0);
    const CWorldData* const pWorld = root.GetWorldState();
    const CDistrictData* const pMain = pWorld ? pWorld->GetPlayerMainDistrict() : nullptr;
    WriteBattleLog(root, kMessageSwing, pMain ? pMain->GetId() : 0, nHex, kNarratorId, false, true);
}

// Step 10: a leader who goes free.
void SetLeaderFree(CGorvData& root, CPersonData& leader, bool bSpecialForce)
{
    if (bSpecialForce) {
        root.RemoveFromPersonList(&leader);
        leader.ClearState();
        return;
    }
    if (leader.IsServing()) SendPersonHome(&leader, 0, 0);
}

void DecideLeaderFate(CGorvData& root, CPersonData* pLeader, CArmyUnitData* pVictorUnit, bool bNeverCaptured,
                      bool bSpecialForce, int nCause)
{
    if (!pLeader || nCause == kCauseLeaderSlain || pLeader->HasStatus(person_status::kOutOfPlay)) return;
    if (nCause == kCauseSilent || bNeverCaptured || !pVictorUnit) {
        SetLeaderFree(root, *pLeader, bSpecialForce);
    } else if (nCause == kCauseLeaderTaken) {
        pLeader->TakeCaptive(pVictorUnit, false, true);
    } else if (pLeader->RollCapture(pVictorUnit->GetForce())) {
        pLeader->TakeCaptive(pVictorUnit, true, true);
    } else {
        SetLeaderFree(root, *pLeader, bSpecialForce);
    }
}

// Step 12: units locked on the annihilated unit are let go.
void ReleaseLockOns(CGorvData& root, const CArmyUnitData& unit)
{
    for (CArmyUnitData* const pOther : root.GetArmyUnitList()) {
        if (!pOther || pOther->GetLockedTargetIndex() != unit.GetId() ||
            pOther->GetGauge(CArmyUnitData::kLockedTargetGauge) == 0)
            continue;
        pOther->AddToGauge(CArmyUnitData::kLockedTargetGauge, -CArmyUnitData::kMaxCounter);
        pOther->SetLockedTarget(kNoTargetKind, 0);
    }
}

// Step 13 for one unit: its leader's personalities of the trigger raise its
// morale up to the limit, or lower it (with the morale test: not below 0).
void ReactWithPersonalities(CArmyUnitData& unit, int nTrigger, int nLimit, bool bMoraleTest)
{
    const CPersonData* const pLeader = ValidPerson(unit.GetLeaderPerson());
    if (!pLeader) return;
    qlib::ptr_list<CPersonalityData*> personalities;
    if (!pLeader->CollectPersonalitiesByTrigger(nTrigger, personalities)) return;
    std::vector<const CPersonalityData*> list(personalities.begin(), personalities.end());
    for (const CPersonalityData* const pPersonality : list) {
        for (int n = 0; n < 2; ++n) {
            const int nValue = pPersonality->GetEffectAmount(n);
            if (nValue > 0) {
                unit.SetLimitedValue(std::min(unit.GetMorale() + nValue, nLimit));
            } else if (nValue < 0 && (!bMoraleTest || unit.GetMorale() != 0)) {
                ChangeArmyUnitMorale(&unit, nValue, kNoHex, true, true);
            }
            // pending: the first change marks the unit's map info layout
            // for refresh (the map's army information layout).
        }
    }
}

void ReactNearby(const CGorvData& root, CArmyUnitData& unit, int nUnitForce, int nVictorForce)
{
    qlib::ptr_list<CArmyUnitData*> nearby;
    unit.CollectArmyUnitsInRange(kSwingRange, nearby);
    std::vector<CArmyUnitData*> units(nearby.begin(), nearby.end());
    for (CArmyUnitData* const pOther : units) {
        if (!pOther || !ValidPerson(pOther->GetLeaderPerson())) continue;
        const int nForce = pOther->GetForceId();
        const CForceData* const pForce = root.GetForce(nForce);
        if (nForce == nUnitForce) {
            const bool bPlainForce = IsValidRecord(pForce) && !record_ids::IsSpecialForceId(nForce);
            const int nLimit =
                kDefaultLimit + (bPlainForce ? GetPolicyValueByCount(pForce, kMoraleLimitRow) : 0);
            ReactWithPersonalities(*pOther, kTriggerOwnUnitLost, nLimit, true);
        } else if (nVictorForce != 0 && nForce == nVictorForce &&
                   IsForceHostileTo(nVictorForce, nUnitForce)) {
            ReactWithPersonalities(*pOther, kTriggerHostileUnitLost,
                                   static_cast<int>(ComputeForceLimit(pForce)), false);
        }
    }
}

bool IsAnnihilated(CGorvData& root, const CArmyUnitData* pUnit)
{
    for (const CArmyUnitData* const pDone : root.GetAnnihilatedArmyUnitList()) {
        if (pDone == pUnit) return true;
    }
    return false;
}

} // namespace

bool CArmyUnitData::HasPersonalityEffect(int nEffectKind) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    for (int nSlot = 0; nSlot < kReceivedSlots; ++nSlot) {
        const int nId = GetMemberPersonality(nSlot);
        if (nId < 1 || nId > kMaxPersonality) continue;
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(nId);
        if (IsValidRecord(pPersonality) &&
            (pPersonality->GetEffectKind(0) == nEffectKind || pPersonality->GetEffectKind(1) == nEffectKind))
            return true;
    }
    return false;
}

void CArmyUnitData::WithdrawLeaderPersonality(int nSlot)
{
    const CGorvData* const pRoot = GetGorvData();
    CPersonData* const pLeader = GetLeaderPerson();
    if (!pRoot || !pLeader || nSlot < 0 || nSlot >= kPersonalitySlots) return;
    SetLeaderPersonalityEnabled(nSlot, false);
    SetLeaderPersonalityTimer(nSlot, 0);
    const int nPersonality = pLeader->GetPersonalityId(nSlot);
    if (nPersonality == 0) return;
    std::vector<CArmyUnitData*> receivers(BeginPersonalityList(nPersonality),
                                          EndPersonalityList(nPersonality));
    for (CArmyUnitData* const pReceiver : receivers) {
        if (!pReceiver) continue;
        for (int j = 0; j < kReceivedSlots; ++j) {
            if (pReceiver->GetMemberPerson(j) != pLeader->GetPersonId() ||
                pReceiver->GetMemberPersonality(j) != nPersonality)
                continue;
            pReceiver->SetMemberPersonality(j, 0);
            pReceiver->SetMemberPerson(j, 0);
            pReceiver->SetMemberValueB(j, 0);
        }
    }
    ClearPersonalityList(nPersonality);
    // pending: the unit's map info layout is marked for refresh.
}

void CArmyUnitData::ClearReceivedPersonalitySlot(int nSlot, bool bNotify)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nSlot < 0 || nSlot >= kReceivedSlots) return;
    if (bNotify) {
        const CPersonData* const pProjector = ValidPerson(pRoot->FindPerson(GetMemberPerson(nSlot)));
        CArmyUnitData* const pProjecting = pProjector ? pProjector->GetArmyUnit(true) : nullptr;
        if (IsValidRecord(pProjecting))
            pProjecting->RemoveFromPersonalityList(GetMemberPersonality(nSlot), this);
    }
    SetMemberPersonality(nSlot, 0);
    SetMemberPerson(nSlot, 0);
    SetMemberValueB(nSlot, 0);
}

bool CPersonData::CollectPersonalitiesByTrigger(int nTriggerKind,
                                                qlib::ptr_list<CPersonalityData*>& list) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    bool bAdded = false;
    for (int nSlot = 0; nSlot < kPersonalitySlots; ++nSlot) {
        const int nId = GetPersonalityId(nSlot);
        CPersonalityData* const pPersonality = pRoot->GetPersonality(nId > kMaxPersonality ? 0 : nId);
        if (!pPersonality || pPersonality->GetKind() != nTriggerKind) continue;
        bAdded |= AppendUniqueRecord(pPersonality, list);
    }
    return bAdded;
}

void AnnihilateArmyUnit(CArmyUnitData* pUnit, CArmyUnitData* pVictorUnit, CFootholdData* pVictorFoothold,
                        int nAnnounce, int nCause)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit) || IsAnnihilated(*pRoot, pUnit)) return;
    // State bit 1 is set while the unit's annihilation runs: a rule it calls
    // (a leader released on his way home leaves the unit he leads) does not
    // start the same annihilation again.
    if (pUnit->HasStateFlag(kAnnihilatedFlag)) return;
    CArmyUnitData& unit = *pUnit;
    const int nHex = unit.GetHexId();
    unit.SetStateFlag(kAnnihilatedFlag, true);
    if (!IsValidRecord(pVictorUnit)) pVictorUnit = nullptr;
    if (!IsValidRecord(pVictorFoothold)) pVictorFoothold = nullptr;

    CForceData* pVictorForce = nullptr;
    if (pVictorUnit) {
        pVictorForce = pVictorUnit->GetForce();
    } else if (pVictorFoothold) {
        pVictorForce = pVictorFoothold->GetForce();
    }
    if (!IsValidRecord(pVictorForce)) pVictorForce = nullptr;
    const int nVictorForce = pVictorForce ? pVictorForce->GetId() : 0;
    CPersonData* const pLeader = ValidPerson(unit.GetLeaderPerson());
    const int nUnitForce = unit.GetForceId();
    const bool bSpecialForce = record_ids::IsSpecialForceId(nUnitForce);
    const bool bNeverCaptured = unit.HasPersonalityEffect(kEffectNeverCaptured);

    for (int i = 0; i < kPersonalitySlots; ++i) unit.WithdrawLeaderPersonality(i);
    for (int j = 0; j < kReceivedSlots; ++j) unit.ClearReceivedPersonalitySlot(j, true);

    CPersonData* const pVictorLeader = pVictorUnit ? ValidPerson(pVictorUnit->GetLeaderPerson()) : nullptr;
    if (nCause != kCauseSilent && pLeader) {
        // pending: the cut-in scenes of the leader's death, of an enemy unit
        // annihilated and of the player's unit lost are queued when the
        // unit is in view of the map camera; the map has no camera yet.
        const int nEnded = nCause == kCauseLeaderSlain
                               ? pLeader->Die(pVictorLeader, kCauseLeaderSlain, false, true, nullptr, true)
                               : pLeader->RollBattleInjury(true, pVictorLeader);
        // The leader's death ended the game: nothing further is done.
        if (nEnded != 0) return;
    }

    HandOutSpoils(unit, pVictorUnit, pVictorFoothold, pVictorForce);
    if (pLeader) LowerLeaderLoyalty(*pLeader);

    if (nCause != kCauseSilent) {
        if (pVictorUnit) {
            GetRulePresentation().QueueArmyUnitLine(pVictorUnit->GetId(), kLineVictor, kNoHex,
                                                    pVictorUnit->GetLeader(), kNoTargetKind, 0);
        }
        if (nAnnounce != 0) LogAnnihilation(*pRoot, unit, pVictorUnit, nCause, nHex);
    }

    SwingMorale(*pRoot, unit, pLeader, pVictorUnit, pVictorFoothold, nUnitForce, nVictorForce, nHex);

    DecideLeaderFate(*pRoot, pLeader, pVictorUnit, bNeverCaptured, bSpecialForce, nCause);
    if (nCause != kCauseSilent && pLeader && IsValidRecord(pLeader) &&
        !pLeader->HasStatus(person_status::kOutOfPlay)) {
        GetRulePresentation().QueueArmyUnitLine(unit.GetId(), kLineLeaderSurvived, nHex,
                                                pLeader->GetPersonId(), kNoTargetKind, 0);
    }

    qlib::ptr_list<CPersonData*> captives;
    unit.CollectCaptivesInArmyUnit(captives);
    std::vector<CPersonData*> held(captives.begin(), captives.end());
    for (CPersonData* const pCaptive : held) pCaptive->ReturnToForceSeat();

    ReleaseLockOns(*pRoot, unit);
    ReactNearby(*pRoot, unit, nUnitForce, nVictorForce);

    if (nHex < kNoHex) pRoot->GetHex(nHex)->ClearArmyUnitIndex();
    pRoot->MarkArmyUnitForAnnihilation(pUnit);

    if (pVictorLeader) {
        const CArmyUnitData* const pLed = pVictorLeader->GetArmyUnit(true);
        if (IsValidRecord(pLed) && !pRoot->IsMarkedForAnnihilation(pLed))
            GainAbilityExperience(pVictorLeader, 0, kVictorExperience);
    }
    CForceData* pExperienceForce =
        pVictorFoothold ? pVictorFoothold->GetForce() : (pVictorUnit ? pVictorUnit->GetForce() : nullptr);
    if (IsValidRecord(pExperienceForce)) {
        const int nEffect =
            pVictorLeader ? GetPersonalityEffectValue(pVictorLeader, kEffectVictorExperience) : 0;
        pExperienceForce->AddExperiencePoints(unit.GetWoundedSoldiers() / 100 + nEffect * 100 / 100);
    }
    if (pVictorUnit && pVictorUnit->GetTargetKind() == kArmyUnitKind &&
        pVictorUnit->GetTargetIndex() == unit.GetId())
        pVictorUnit->SetStateFlag(kTargetAnnihilatedFlag, true);
    if (nCause != kCauseSilent) GetRulePresentation().PlaySound(kAnnihilationSound, nHex);
}
