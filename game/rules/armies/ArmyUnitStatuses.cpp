#include "game/rules/armies/ArmyUnitStatuses.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/movement/MarchLog.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace unit_status;
using record_ids::kNoHex;

constexpr int kLogKindPersonality = 0;
constexpr int kLogKindArmy = 5;
// The face of the status and modifier lines.
constexpr int kLogFace = 5012;
constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kTargetArmyUnit = 27;
constexpr int kNoTargetKind = 255;
constexpr int kMaxFootholdTargetKind = 36;
constexpr int kFirstGateObject = 52;
constexpr int kLastGateObject = 61;
constexpr int kLastCityObject = 51;
constexpr int kMaxObjectId = 3000;
constexpr int kMaxTacticsId = 130;
// The unit's line when a status takes hold: 13, 14, 15 by status.
constexpr int kFirstStatusLine = 13;

// Status names in texts: 604 status 0, 608 status 1, 606 status 2.
constexpr int kStatusText[3] = {604, 608, 606};
constexpr int kTextResisted = 1209;
constexpr int kTextStronglyResisted = 1210;
// Modifier slot names (slot 5 has none), and the words of a change.
constexpr int kModifierSlotText[5] = {559, 556, 557, 558, 560};
constexpr int kTextRose = 590;
constexpr int kTextFell = 591;
constexpr int kTextLonger = 588;
constexpr int kTextShorter = 589;

constexpr std::uint32_t kMessageUnitAllTried = 12150;
constexpr std::uint32_t kMessageUnitGeneric = 12152;
constexpr std::uint32_t kMessageUnitImmuneAll = 12155;
constexpr std::uint32_t kMessageUnitImmune = 12156;
constexpr std::uint32_t kMessageUnitResistAll = 12159;
constexpr std::uint32_t kMessageUnitResist = 12160;
constexpr std::uint32_t kMessageModifiers = 12161;
constexpr std::uint32_t kMessageModifierValue = 12162;
constexpr std::uint32_t kMessageModifierDuration = 12163;
constexpr std::uint32_t kMessageFootholdAllTried = 12149;
constexpr std::uint32_t kMessageFootholdGeneric = 12151;
constexpr std::uint32_t kMessageFootholdImmuneAll = 12153;
constexpr std::uint32_t kMessageFootholdImmune = 12154;
constexpr std::uint32_t kMessageFootholdResistAll = 12157;
constexpr std::uint32_t kMessageFootholdResist = 12158;

bool IsStatusSlot(int nSlot)
{
    return nSlot >= 0 && nSlot < CArmyUnitData::kGaugeSlots;
}

const char* StatusText(int nSlot)
{
    return GetMessageText(kStatusText[nSlot]);
}

const char* ResistanceText(int nValue)
{
    return GetMessageText(nValue > 0 ? kTextStronglyResisted : kTextResisted);
}

int ElapsedDays()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

// Formats the message with the parameters set and writes the line.
void WriteLog(int nKind, int nDistrictId, int nHexId, std::uint32_t nMessageId, bool bLastFlag = false)
{
    const char* const pszText = FormatGameMessage(nMessageId);
    AddGameLogRecord(nKind, nDistrictId, nHexId, false, ElapsedDays(), pszText ? pszText : "", "", kLogFace, false,
                     true, bLastFlag);
}

bool IsPlayerForceUnit(const CArmyUnitData& unit)
{
    const CForceData* const pForce = unit.GetForce();
    return IsValidRecord(pForce) && pForce->IsPlayerForce();
}

bool IsPlayerRulerUnit(const CArmyUnitData& unit)
{
    return march_log::IsPlayerRulerUnit(&unit);
}

// The immunity of the person (a unit's leader, a foothold's governor; null:
// none) that blocks the status: 21 (all), then 98, then 22..24 by slot; 0
// when none does.
int FindImmunity(const CPersonData* pPerson, int nSlot)
{
    if (!pPerson) return 0;
    if (HasPersonalityEffectKind(pPerson, kEffectImmuneAll)) return kEffectImmuneAll;
    if (HasPersonalityEffectKind(pPerson, kEffectStrongInfliction)) return kEffectStrongInfliction;
    if (HasPersonalityEffectKind(pPerson, kEffectImmuneFirst + nSlot)) return kEffectImmuneFirst + nSlot;
    return 0;
}

// A block by a per-status immunity is always told; a total one only when
// the caller asks.
bool IsBlockAnnounced(int nBlock, bool bImmunityLog)
{
    return (nBlock >= kEffectImmuneFirst && nBlock < kEffectImmuneFirst + 3) || bImmunityLog;
}

const CPersonData* ValidLeader(const CArmyUnitData& unit)
{
    const CPersonData* const pLeader = unit.GetLeaderPerson();
    return IsValidRecord(pLeader) ? pLeader : nullptr;
}

const CPersonData* ValidGovernor(const CFootholdData& foothold)
{
    const CPersonData* const pGovernor = foothold.GetGovernor();
    return IsValidRecord(pGovernor) ? pGovernor : nullptr;
}

// The amount left after the resistances: x = a (WB R + Ws S - WA H) / 100
// in floating point; a reduction of at least the threshold lowers the
// amount by x truncated, or by 1 (by the sign of x) where that truncates to
// 0. A resistance can cancel the amount but not turn it round: a status
// attempt never lowers a gauge that is already set.
int ResistedAmount(int nAmount, int nSlot, int nGeneral, int nSpecific, int nAttacker)
{
    const float fWeighted = static_cast<float>(kWeightGeneral * nGeneral + kWeightStatus[nSlot] * nSpecific -
                                              kWeightAttacker * nAttacker);
    const float fReduction = static_cast<float>(nAmount) * fWeighted / 100.0f;
    if (std::fabs(fReduction) < kReductionThreshold) return nAmount;
    int nReduction = static_cast<int>(fReduction);
    if (nReduction == 0) nReduction = fReduction > 0.0f ? 1 : -1;
    const int nLeft = nAmount - nReduction;
    if (nAmount >= 0 && nLeft < 0) return 0;
    if (nAmount < 0 && nLeft > 0) return 0;
    return nLeft;
}

int AttackerStrength(const CArmyUnitData* pAttacker)
{
    if (!pAttacker) return 0;
    EffectTable table{};
    pAttacker->CollectEffectValues(0, table, false);
    return table[kEffectStrongInfliction];
}

} // namespace

void GetArmyUnitOrderTarget(int& nKind, int& nId, int nHexId)
{
    nKind = kNoTargetKind;
    nId = 0;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nHexId < 0 || nHexId >= kNoHex) return;
    const CHexData* const pHex = pRoot->GetHex(nHexId);
    const int nObject = pHex->GetObjectId();
    if (nObject >= 1 && nObject <= kLastCityObject && IsValidRecord(pRoot->GetCity(nObject))) {
        nKind = kTargetCity;
        nId = nObject;
        return;
    }
    if (nObject >= kFirstGateObject && nObject <= kLastGateObject &&
        IsValidRecord(pRoot->GetGate(nObject - kLastCityObject))) {
        nKind = kTargetGate;
        nId = nObject - kLastCityObject;
        return;
    }
    const int nUnit = pHex->GetArmyUnitIndex();
    if (nUnit >= 1 && nUnit < CArmyUnitData::kNoUnit && IsValidRecord(pRoot->GetArmyUnit(nUnit))) {
        nKind = kTargetArmyUnit;
        nId = nUnit;
    }
}

// --- Condition modifiers ---

void CArmyUnitData::ApplyConditionModifier(int nSlot, int nValue, int nDuration, bool bAnnounce, int nCauseKind,
                                           int nCauseIndex)
{
    if (nSlot < 0 || nSlot >= kModifierSlots) return;
    const int v = GetModifierLevel(nSlot);
    const int t = GetModifierDuration(nSlot);
    const int a = nValue;
    const int b = nDuration;
    int nNewValue = v;
    int nNewDuration = t;
    if (v == 0) {
        if (t != 0) return;
        nNewValue = a;
        nNewDuration = b;
    } else if (t == 0 || b == 0) {
        return;
    } else if ((v > 0 && a > 0) || (v < 0 && a < 0)) {
        const long long nWeight = 1LL * b * a * a + 1LL * t * v * v;
        nNewValue = std::abs(a) > std::abs(v) ? a : v;
        nNewDuration = static_cast<int>(std::min<long long>(nWeight / (1LL * nNewValue * nNewValue), kMaxModifierDuration));
    } else {
        // Opposite signs, or a = 0: the heavier side keeps its value; v is
        // not 0 here, so neither is the value kept when a is 0.
        const long long nWeightV = (v > 0 ? 1LL : -1LL) * t * v * v;
        const long long nWeightA = (a > 0 ? 1LL : -1LL) * b * a * a;
        nNewValue = std::llabs(nWeightA) > std::llabs(nWeightV) ? a : v;
        nNewDuration = static_cast<int>(
            std::min<long long>(std::llabs(nWeightV + nWeightA) / (1LL * nNewValue * nNewValue), kMaxModifierDuration));
    }
    nNewValue = std::clamp(nNewValue, kMinModifier, kMaxModifier);
    nNewDuration = std::clamp(nNewDuration, 0, kMaxModifierDuration);
    SetCounterB(nSlot, nNewValue);
    AddToCounterSetC(nSlot, nNewDuration - t);

    if (!bAnnounce || !IsPlayerRulerUnit(*this)) return;
    const CGorvData* const pRoot = GetGorvData();
    std::string cause;
    if (nCauseKind == kCauseMapObject && nCauseIndex >= 0 && nCauseIndex <= kMaxObjectId)
        cause = pRoot->GetObject(nCauseIndex)->GetFacilityName();
    else if (nCauseKind == kCauseTactics && nCauseIndex >= 0 && nCauseIndex <= kMaxTacticsId)
        cause = pRoot->GetTactics(nCauseIndex)->GetName();
    else
        return;
    const bool bValueChanged = nNewValue != v;
    const bool bDurationChanged = nNewDuration != t;
    if (!bValueChanged && (!bDurationChanged || nCauseKind == kCauseMapObject)) return;
    ClearMessageParams();
    SetMessageParamString(cause.c_str(), 0);
    SetMessageParamArmyUnit(GetId(), 0);
    if (nSlot < 5) SetMessageParamString(GetMessageText(kModifierSlotText[nSlot]), 1);
    if (bValueChanged) {
        SetMessageParamString(GetMessageText(nNewValue > v ? kTextRose : kTextFell), 2);
        WriteLog(kLogKindArmy, GetLeaderDistrictId(), GetHexId(), kMessageModifierValue);
        return;
    }
    SetMessageParamString(GetMessageText(nNewValue > 0 ? kTextRose : kTextFell), 2);
    SetMessageParamString(GetMessageText(nNewDuration > t ? kTextLonger : kTextShorter), 3);
    WriteLog(kLogKindArmy, GetLeaderDistrictId(), GetHexId(), kMessageModifierDuration);
}

void CArmyUnitData::ApplyConditionModifiers(bool bRise, int nValue, int nDuration, const char* pszCause)
{
    for (int nSlot = 0; nSlot < 5; ++nSlot) ApplyConditionModifier(nSlot, nValue, nDuration, false, 0, 0);
    if (!IsPlayerRulerUnit(*this)) return;
    ClearMessageParams();
    SetMessageParamString(pszCause ? pszCause : "", 0);
    SetMessageParamArmyUnit(GetId(), 0);
    SetMessageParamString(GetMessageText(bRise ? kTextRose : kTextFell), 1);
    WriteLog(kLogKindArmy, GetLeaderDistrictId(), GetHexId(), kMessageModifiers);
}

// --- Statuses of army units ---

int CArmyUnitData::TryInflictStatus(const CArmyUnitData* pAttacker, int nSlot, int nAmount, int nSourceHexId,
                                    bool bGenericLog, bool bImmunityLog, const char* pszCause)
{
    if (!IsStatusSlot(nSlot)) return 0;
    const int nBlock = FindImmunity(ValidLeader(*this), nSlot);
    if (nBlock != 0) {
        if (IsPlayerForceUnit(*this) && IsBlockAnnounced(nBlock, bImmunityLog))
            LogStatusResult(nSlot, nBlock, pszCause, bGenericLog);
        return 1;
    }
    EffectTable table{};
    CollectEffectValues(0, table, false);
    const int nGeneral = table[kEffectResistAll];
    const int nAmountLeft = ResistedAmount(nAmount, nSlot, nGeneral, table[kEffectResistFirst + nSlot],
                                           AttackerStrength(pAttacker));
    const int nBefore = GetGauge(nSlot);
    AddToGauge(nSlot, nAmountLeft);
    const int nAfter = GetGauge(nSlot);
    if (nAmountLeft > 0 && nSlot == kLockedTargetGauge) {
        int nKind = 0;
        int nId = 0;
        GetArmyUnitOrderTarget(nKind, nId, nSourceHexId);
        if (nKind != kNoTargetKind) SetLockedTarget(nKind, nId);
    }
    if (nBefore < nAfter)
        GetRulePresentation().QueueArmyUnitLine(GetId(), kFirstStatusLine + nSlot, kNoHex, 0, kNoTargetKind, 0);
    if (nBefore == 0 && nAfter > 0 && IsPlayerRulerUnit(*this))
        LogStatusResult(nSlot, nGeneral > 0 ? kEffectResistAll : kEffectResistFirst + nSlot, pszCause, bGenericLog);
    return 0;
}

void CArmyUnitData::TryInflictAllStatuses(const CArmyUnitData* pAttacker, int nAmount, int nSourceHexId,
                                          const char* pszCause)
{
    int nLastBlock = 0;
    bool bAnyBlocked = false;
    for (int nSlot = 0; nSlot < kGaugeSlots; ++nSlot) {
        const int nResult =
            TryInflictStatus(pAttacker, nSlot, nAmount, nSourceHexId, nLastBlock != 0, nLastBlock == 0, pszCause);
        if (nResult != 0) {
            nLastBlock = nResult;
            bAnyBlocked = true;
        }
    }
    if (bAnyBlocked || !IsPlayerForceUnit(*this)) return;
    ClearMessageParams();
    SetMessageParamString(pszCause ? pszCause : "", 0);
    SetMessageParamArmyUnit(GetId(), 0);
    SetMessageParamString(GetMessageText(kStatusText[0]), 1);
    SetMessageParamString(GetMessageText(kStatusText[2]), 2);
    SetMessageParamString(GetMessageText(kStatusText[1]), 3);
    WriteLog(kLogKindArmy, GetLeaderDistrictId(), GetHexId(), kMessageUnitAllTried);
}

void CArmyUnitData::LogStatusResult(int nSlot, int nEffectKind, const char* pszCause, bool bGenericLog) const
{
    const CPersonData* const pLeader = ValidLeader(*this);
    const CPersonalityData* const pPersonality =
        nEffectKind != 0 && pLeader ? FindPersonalityWithEffect(pLeader, nEffectKind) : nullptr;
    ClearMessageParams();
    if (pPersonality) {
        const std::string name(pPersonality->GetName());
        SetMessageParamArmyUnit(GetId(), 0);
        SetMessageParamString(name.c_str(), 0);
        std::uint32_t nMessage = 0;
        if (nEffectKind == kEffectResistAll) {
            SetMessageParamString(ResistanceText(GetPersonalityEffectValue(pLeader, kEffectResistAll)), 1);
            nMessage = kMessageUnitResistAll;
        } else if (nEffectKind >= kEffectResistFirst && nEffectKind < kEffectResistFirst + 3) {
            SetMessageParamString(StatusText(nEffectKind - kEffectResistFirst), 1);
            SetMessageParamString(ResistanceText(GetPersonalityEffectValue(pLeader, nEffectKind)), 2);
            nMessage = kMessageUnitResist;
        } else if (nEffectKind == kEffectImmuneAll) {
            nMessage = kMessageUnitImmuneAll;
        } else if (nEffectKind >= kEffectImmuneFirst && nEffectKind < kEffectImmuneFirst + 3) {
            SetMessageParamString(StatusText(nEffectKind - kEffectImmuneFirst), 1);
            nMessage = kMessageUnitImmune;
        }
        if (nMessage != 0) WriteLog(kLogKindPersonality, GetLeaderDistrictId(), GetHexId(), nMessage);
        return;
    }
    if (!bGenericLog || !IsStatusSlot(nSlot)) return;
    SetMessageParamString(pszCause ? pszCause : "", 0);
    SetMessageParamArmyUnit(GetId(), 0);
    SetMessageParamString(StatusText(nSlot), 1);
    WriteLog(kLogKindArmy, GetLeaderDistrictId(), GetHexId(), kMessageUnitGeneric);
}

// --- Statuses of footholds ---

namespace {

// Footholds have immunities and resistances of their own only for statuses
// 0 and 2; status 1 is never blocked nor announced.
bool HasFootholdStatusEffects(int nSlot)
{
    return nSlot == 0 || nSlot == 2;
}

bool IsPlayerForceFoothold(const CFootholdData& foothold)
{
    const CForceData* const pForce = foothold.GetForce();
    return IsValidRecord(pForce) && pForce->IsPlayerForce();
}

} // namespace

int CFootholdData::TryInflictStatus(const CArmyUnitData* pAttacker, int nSlot, int nAmount, int nSourceHexId,
                                    bool bGenericLog, bool bImmunityLog, const char* pszCause)
{
    if (!IsStatusSlot(nSlot)) return 0;
    const CPersonData* const pGovernor = ValidGovernor(*this);
    const int nBlock = HasFootholdStatusEffects(nSlot) ? FindImmunity(pGovernor, nSlot) : 0;
    if (nBlock != 0) {
        if (IsPlayerForceFoothold(*this) && IsBlockAnnounced(nBlock, bImmunityLog))
            LogStatusResult(nSlot, nBlock, pszCause, bGenericLog);
        return 1;
    }
    int nGeneral = 0;
    int nAmountLeft = nAmount;
    if (pGovernor) {
        EffectTable table{};
        CollectPersonalityEffectValues(pGovernor, 0, table, true);
        nGeneral = table[kEffectResistAll];
        // Status 1 has no resistance of its own at a foothold.
        const int nSpecific = HasFootholdStatusEffects(nSlot) ? table[kEffectResistFirst + nSlot] : 0;
        nAmountLeft = ResistedAmount(nAmount, nSlot, nGeneral, nSpecific, AttackerStrength(pAttacker));
    }
    const int nBefore = GetStatus(nSlot);
    AddToStatus(nSlot, nAmountLeft);
    const int nAfter = GetStatus(nSlot);
    if (nAmountLeft > 0 && nSlot == 2) {
        int nKind = 0;
        int nId = 0;
        GetArmyUnitOrderTarget(nKind, nId, nSourceHexId);
        if (nKind != kNoTargetKind) SetStatusTarget(std::clamp(nKind, 0, kMaxFootholdTargetKind), std::clamp(nId, 0, 0xFFFF));
    }
    if (nBefore == 0 && nAfter > 0 && IsInPlayerRulerDistrict()) {
        int nKind = 0;
        if (pGovernor && HasFootholdStatusEffects(nSlot))
            nKind = nGeneral >= 1 ? kEffectResistAll : kEffectResistFirst + nSlot;
        LogStatusResult(nSlot, nKind, pszCause, bGenericLog);
    }
    return 0;
}

void CFootholdData::TryInflictAllStatuses(const CArmyUnitData* pAttacker, int nAmount, int nSourceHexId,
                                          const char* pszCause)
{
    int nLastBlock = 0;
    bool bAnyBlocked = false;
    for (int nSlot = 0; nSlot < kStatusCount; ++nSlot) {
        const int nResult =
            TryInflictStatus(pAttacker, nSlot, nAmount, nSourceHexId, nLastBlock != 0, nLastBlock == 0, pszCause);
        if (nResult != 0) {
            nLastBlock = nResult;
            bAnyBlocked = true;
        }
    }
    if (bAnyBlocked || !IsPlayerForceFoothold(*this)) return;
    ClearMessageParams();
    SetMessageParamString(pszCause ? pszCause : "", 0);
    SetMessageParamFoothold(GetFootholdId(), 0);
    SetMessageParamString(GetMessageText(kStatusText[0]), 1);
    SetMessageParamString(GetMessageText(kStatusText[2]), 2);
    WriteLog(kLogKindArmy, GetDistrictId(), GetHexId(), kMessageFootholdAllTried, true);
}

void CFootholdData::LogStatusResult(int nSlot, int nEffectKind, const char* pszCause, bool bGenericLog) const
{
    const CPersonData* const pGovernor = ValidGovernor(*this);
    const CPersonalityData* const pPersonality =
        nEffectKind != 0 && pGovernor ? FindPersonalityWithEffect(pGovernor, nEffectKind) : nullptr;
    ClearMessageParams();
    if (pPersonality) {
        const std::string name(pPersonality->GetName());
        SetMessageParamFoothold(GetFootholdId(), 0);
        SetMessageParamString(name.c_str(), 0);
        std::uint32_t nMessage = 0;
        if (nEffectKind == kEffectResistAll) {
            SetMessageParamString(StatusText(0), 1);
            SetMessageParamString(StatusText(2), 2);
            SetMessageParamString(ResistanceText(GetPersonalityEffectValue(pGovernor, kEffectResistAll)), 3);
            nMessage = kMessageFootholdResistAll;
        } else if (nEffectKind == kEffectResistFirst || nEffectKind == kEffectResistFirst + 2) {
            SetMessageParamString(StatusText(nEffectKind - kEffectResistFirst), 1);
            SetMessageParamString(ResistanceText(GetPersonalityEffectValue(pGovernor, nEffectKind)), 2);
            nMessage = kMessageFootholdResist;
        } else if (nEffectKind == kEffectImmuneAll) {
            SetMessageParamString(StatusText(0), 1);
            SetMessageParamString(StatusText(2), 2);
            nMessage = kMessageFootholdImmuneAll;
        } else if (nEffectKind == kEffectImmuneFirst || nEffectKind == kEffectImmuneFirst + 2) {
            SetMessageParamString(StatusText(nEffectKind - kEffectImmuneFirst), 1);
            nMessage = kMessageFootholdImmune;
        }
        if (nMessage != 0) WriteLog(kLogKindPersonality, GetDistrictId(), GetHexId(), nMessage);
        return;
    }
    if (!bGenericLog || !HasFootholdStatusEffects(nSlot)) return;
    SetMessageParamString(pszCause ? pszCause : "", 0);
    SetMessageParamFoothold(GetFootholdId(), 0);
    SetMessageParamString(StatusText(nSlot), 1);
    WriteLog(kLogKindArmy, GetDistrictId(), GetHexId(), kMessageFootholdGeneric);
}
