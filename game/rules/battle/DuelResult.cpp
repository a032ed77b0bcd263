// The start of a duel and its result; see DuelResult.h.

#include "game/rules/battle/DuelResult.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <string>

namespace {

using record_ids::kNoHex;
using record_ids::kNarratorId;
constexpr int kLinePersonKind = 255;
// The effect over the provoking leader when the duel starts.
constexpr int kStartEffect = 100;
constexpr float kStartEffectScale = 3.0f;
// Morale: the winner's gain, the wounded loser's loss, a draw's gain and
// the least a draw leaves.
constexpr int kWinnerMorale = 40;
constexpr int kLoserMorale = -50;
constexpr int kDrawMorale = 15;
constexpr int kDrawMoraleFloor = 20;
// A fighter in this condition or better is wounded by a duel that wore him
// down to this strength or lower.
constexpr int kWoundableCondition = 2;
constexpr int kWinnerWornOut = 30;
constexpr int kDrawWornOut = 50;
constexpr int kLoserWoundCondition = 3;
constexpr int kLoserWoundStrength = 75;
// The loser's unit morale above which his defeat was a plain one.
constexpr int kPlainDefeatMorale = 50;
// Log record kinds of the duel lines.
constexpr int kLogKindDuel = 5;
constexpr int kLogKindDuelFate = 1;

CArmyUnitData* LedUnit(const CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson)) return nullptr;
    CArmyUnitData* const pUnit = pPerson->GetArmyUnit(true);
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

int HexIdOf(const CPersonData& person)
{
    const CHexData* const pHex = person.GetHex();
    return pHex ? pHex->GetId() : kNoHex;
}

int ElapsedDays()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

void WoundIfWornOut(CPersonData* pPerson, CPersonData* pOther, int nStrength)
{
    if (pPerson->GetWoundState() < kWoundableCondition && pPerson->GetStamina() <= nStrength)
        pPerson->RollBattleInjury(false, pOther);
}

void RaiseDrawMorale(CArmyUnitData& unit)
{
    unit.AddMorale(kDrawMorale);
    unit.SetLimitedValue(std::max(unit.GetMorale(), kDrawMoraleFloor));
}

bool IsOfPlayerForce(const CPersonData& person)
{
    const CForceData* const pForce = person.GetForce();
    return IsValidRecord(pForce) && pForce->IsPlayerForce();
}

} // namespace

void StartDuel(const DuelStartParam& param)
{
    DuelResult result;
    ComputeDuelResult(result, param);
    IRulePresentation& presentation = GetRulePresentation();
    CPersonData* const pA = param.m_pPersonA;
    if (IsValidRecord(pA)) {
        if (const CHexData* const pHex = pA->GetHex())
            presentation.PlayEffectAtPosition(kStartEffect, presentation.GetHexPositionWithHeight(pHex->GetId()),
                                              kStartEffectScale);
        const CArmyUnitData* const pUnit = LedUnit(pA);
        if (pUnit && IsValidRecord(param.m_pPersonB)) {
            presentation.QueueArmyUnitLine(pUnit->GetId(), duel_lines::kChallenge, HexIdOf(*pA),
                                           param.m_pPersonB->GetPersonId(), kLinePersonKind, 0);
        }
    }
    if (param.m_nPlayerSide != -1 && param.m_nShowFlag != 0 && presentation.StartDuelScene(param, result)) return;
    ApplyDuelEnd(param, result);
}

void ApplyDuelEnd(const DuelStartParam& param, const DuelResult& result)
{
    CPersonData* const pA = param.m_pPersonA;
    CPersonData* const pB = param.m_pPersonB;
    ApplyDuelResult(pA, pB, result);
    const int nOutcomeA = result.m_sides[0].m_nOutcome;
    if (nOutcomeA == 0 || nOutcomeA == 2) {
        QueueDuelUnitEvent(pA, pB, nOutcomeA, result.m_nConsequence);
    } else if (result.m_sides[1].m_nOutcome == 0) {
        QueueDuelUnitEvent(pB, pA, 0, result.m_nConsequence);
    }
}

void ApplyDuelResult(CPersonData* pA, CPersonData* pB, const DuelResult& result)
{
    if (!IsValidRecord(pA) || !IsValidRecord(pB)) return;
    switch (result.m_sides[0].m_nOutcome) {
    case 2:
        ApplyDrawAftermath(pA, pB);
        GainDuelExperience(pA, false, pB);
        GainDuelExperience(pB, false, pA);
        return;
    case 0:
        ApplyWinnerAftermath(pA, pB);
        ApplyLoserConsequence(pA, pB, result.m_nConsequence, result.m_nPlayerResult);
        GainDuelExperience(pA, true, pB);
        GainDuelExperience(pB, false, pA);
        return;
    case 1:
        ApplyWinnerAftermath(pB, pA);
        ApplyLoserConsequence(pB, pA, result.m_nConsequence, result.m_nPlayerResult);
        GainDuelExperience(pB, true, pA);
        GainDuelExperience(pA, false, pB);
        return;
    default: return;
    }
}

void ApplyWinnerAftermath(CPersonData* pWinner, CPersonData* pLoser)
{
    WoundIfWornOut(pWinner, pLoser, kWinnerWornOut);
    pWinner->RecoverStamina();
    if (CArmyUnitData* const pUnit = LedUnit(pWinner)) pUnit->AddMorale(kWinnerMorale);
}

void ApplyLoserConsequence(CPersonData* pWinner, CPersonData* pLoser, int nConsequence, int nPlayerResult)
{
    if (nPlayerResult == 0) WriteDuelLog(0, nConsequence, pWinner, pLoser);
    else if (nPlayerResult == 1) WriteDuelLog(1, nConsequence, pLoser, pWinner);
    CArmyUnitData* const pWinnerUnit = LedUnit(pWinner);
    CArmyUnitData* const pLoserUnit = LedUnit(pLoser);
    if (!pWinnerUnit || !pLoserUnit) return;
    if (nConsequence == duel_consequence::kWounded) {
        ChangeArmyUnitMorale(pLoserUnit, kLoserMorale, pWinnerUnit->GetHexId(), true, false);
        if (pLoserUnit->GetMorale() != 0 && pLoser->GetWoundState() < kLoserWoundCondition &&
            pLoser->GetStamina() < kLoserWoundStrength)
            pLoser->RollBattleInjury(false, pWinner);
        return;
    }
    if (nConsequence != duel_consequence::kKilled && nConsequence != duel_consequence::kCaptured) return;
    SAnnihilate entry;
    entry.m_pUnit = pLoserUnit;
    entry.m_pAttackerUnit = pWinnerUnit;
    entry.m_nValue = 0;
    entry.m_nWordA = 0; // not announced
    entry.m_nWordB = nConsequence; // cause: the leader slain (1) or taken (2)
    CGorvData* const pRoot = GetGorvData();
    if (pRoot && pRoot->AddAnnihilate(entry)) return;
    AnnihilateArmyUnit(pLoserUnit, pWinnerUnit, nullptr, 0, nConsequence);
}

void ApplyDrawAftermath(CPersonData* pA, CPersonData* pB)
{
    if (IsOfPlayerForce(*pA)) WriteDuelLog(2, duel_consequence::kNone, pA, pB);
    else if (IsOfPlayerForce(*pB)) WriteDuelLog(2, duel_consequence::kNone, pB, pA);
    WoundIfWornOut(pA, pB, kDrawWornOut);
    WoundIfWornOut(pB, pA, kDrawWornOut);
    pA->RecoverStamina();
    pB->RecoverStamina();
    // Only a draw of a leader of person A's side lifts the units' morale.
    CArmyUnitData* const pUnitA = LedUnit(pA);
    if (!pUnitA) return;
    RaiseDrawMorale(*pUnitA);
    if (CArmyUnitData* const pUnitB = LedUnit(pB)) RaiseDrawMorale(*pUnitB);
}

DuelLogMessages SelectDuelLogMessages(int nKind, int nConsequence, int nLoserUnitMorale)
{
    const bool bPlain = nLoserUnitMorale > kPlainDefeatMorale;
    if (nKind == 0) {
        if (nConsequence == duel_consequence::kCaptured) return {24354, 1, kLogKindDuelFate, 21305};
        if (nConsequence == duel_consequence::kKilled) return {24355, 1, kLogKindDuelFate, 21306};
        if (bPlain) return {24353, 0, kLogKindDuel, 0};
        return {24355, 1, kLogKindDuelFate, 21306};
    }
    if (nKind == 1) {
        if (nConsequence == duel_consequence::kCaptured) return {24357, 1, kLogKindDuelFate, 21307};
        if (nConsequence == duel_consequence::kKilled) return {24359, 1, kLogKindDuelFate, 21308};
        return {bPlain ? 24356 : 24358, 0, kLogKindDuel, 0};
    }
    return {24358, 0, kLogKindDuel, 0};
}

void WriteDuelLog(int nKind, int nConsequence, const CPersonData* pP, const CPersonData* pQ)
{
    const CArmyUnitData* const pUnitP = LedUnit(pP);
    const CArmyUnitData* const pUnitQ = LedUnit(pQ);
    if (!pUnitP || !pUnitQ) return;
    // A win is plain by the beaten unit's morale, a loss by the player's own.
    const int nMorale = nKind == 0 ? pUnitQ->GetMorale() : pUnitP->GetMorale();
    const DuelLogMessages messages = SelectDuelLogMessages(nKind, nConsequence, nMorale);

    ClearMessageParams();
    SetMessageParamPerson(pP->GetPersonId(), 0);
    SetMessageParamPerson(pQ->GetPersonId(), 1);
    const char* const pszFirst = FormatGameMessage(static_cast<std::uint32_t>(messages.m_nMessage));
    const std::string first = pszFirst ? pszFirst : "";
    std::string second;
    if (messages.m_nSecondMessage != 0) {
        const CForceData* const pForce = pP->GetForce();
        SetMessageParamPerson(kNarratorId, 0);
        SetMessageParamPerson(IsValidRecord(pForce) ? pForce->GetRulerId() : 0, 1);
        SetMessageParamPerson(pP->GetPersonId(), 2);
        SetMessageParamPerson(pQ->GetPersonId(), 3);
        const char* const pszSecond = FormatGameMessage(static_cast<std::uint32_t>(messages.m_nSecondMessage));
        second = pszSecond ? pszSecond : "";
    }
    AddGameLogRecord(messages.m_nLogKind, pP->GetDistrictId(), HexIdOf(*pP), false, ElapsedDays(), first, second,
                     nKind == 1 ? kNarratorId : pP->GetPersonId(), messages.m_nFlag != 0, true, false);
}

void QueueDuelUnitEvent(const CPersonData* pP, const CPersonData* pQ, int nOutcome, int nConsequence)
{
    if (!IsValidRecord(pP) || !IsValidRecord(pQ)) return;
    const CArmyUnitData* const pUnit = LedUnit(pP);
    if (!pUnit) return;
    int nLine = 0;
    if (nOutcome == 0) nLine = duel_lines::kWon;
    else if (nOutcome == 2) nLine = duel_lines::kDraw;
    else return;
    GetRulePresentation().QueueArmyUnitLine(pUnit->GetId(), nLine, kNoHex, pQ->GetPersonId(), kLinePersonKind,
                                            nConsequence);
}
