#include "game/rules/orders/CommandForecast.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CommandRatings.h"
#include "game/rules/persons/CommandRolls.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"
#include "game/services/random/TempStringPool.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Success and failure messages of kinds 2..14.
constexpr std::array<std::array<std::int32_t, 2>, 13> kMessages = {{
    {10853, 10886}, // 2 employment
    {10902, 10918}, // 3 search
    {10934, 10950}, // 4 goodwill
    {10966, 10983}, // 5 alliance
    {10999, 11005}, // 6 annul an alliance
    {11011, 11042}, // 7 surrender demand
    {11073, 11089}, // 8 prisoner return
    {11105, 11121}, // 9 attack request
    {11137, 11153}, // 10 dual destruction
    {11169, 11185}, // 11 unattended home
    {11216, 11232}, // 12 estrange
    {11263, 11279}, // 13 placation
    {11295, 11311}, // 14 hidden poison
}};

int PersonIdOf(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) ? pPerson->GetPersonId() : 0;
}

const CPersonData* RulerOf(const CForceData* pForce)
{
    return pForce ? pForce->GetRuler() : nullptr;
}

const CPersonData* RulerOfPerson(const CPersonData* pPerson)
{
    return pPerson ? RulerOf(pPerson->GetForce()) : nullptr;
}

// Kind 6: some army unit of the force stands on a hex the target force owns.
bool HasUnitOnForceHexes(CGorvData& root, const CForceData* pForce, const CForceData* pTarget)
{
    if (!pForce || !pTarget) return false;
    for (const CArmyUnitData* const pUnit : root.GetArmyUnitList()) {
        if (!pUnit || pUnit->GetForceId() != pForce->GetId()) continue;
        const CHexData* const pHex = pUnit->GetRecordHex();
        if (pHex && pHex->GetForceId() == pTarget->GetId()) return true;
    }
    return false;
}

// The evaluation of kinds 2..14: the outcome (non-zero success); fills the
// value and the parameters after the strategist's.
int Evaluate(CGorvData& root, const CForceData* pForce, int nKind, const SCommandProposalTerms* pTerms,
             const CPersonData* pActor, std::int32_t nTargetId, std::int32_t nExtraId, std::int32_t& nValue)
{
    const int nActor = PersonIdOf(pActor);
    const int nActorRuler = PersonIdOf(RulerOfPerson(pActor));
    switch (nKind) {
    case 2: {
        const CPersonData* const pTarget = root.FindPerson(nTargetId);
        SetMessageParamPerson(nActorRuler, 1);
        SetMessageParamPerson(nActor, 2);
        SetMessageParamPerson(PersonIdOf(pTarget), 3);
        return RollEmployment(pTarget, pActor, &nValue) ? 1 : 0;
    }
    case 3: {
        const CAreaData* const pArea = root.GetArea(nTargetId);
        SetMessageParamPerson(nActorRuler, 1);
        SetMessageParamPerson(nActor, 2);
        // Each search draws its own roll (-1); the person roll is not handed
        // on to the treasure search.
        int nRoll = -1;
        if (IsValidRecord(RollSearchForPerson(pActor, pArea, &nRoll))) {
            nValue = nRoll;
            return 1;
        }
        IGameData* pFound = nullptr;
        int nFoundKind = 0;
        nRoll = -1;
        if (RollSearchForTreasure(pActor, pArea, &pFound, &nFoundKind, &nRoll)) {
            nValue = nRoll;
            return 1;
        }
        return 0;
    }
    case 6: {
        const CForceData* const pTarget = root.GetForce(nTargetId);
        SetMessageParamPerson(nActorRuler, 1);
        SetMessageParamPerson(PersonIdOf(RulerOf(pTarget)), 2);
        nValue = 1;
        return HasUnitOnForceHexes(root, pForce, pTarget) ? 1 : 0;
    }
    case 4:
    case 5:
    case 7:
    case 8:
    case 9: {
        const CForceData* const pTarget = root.GetForce(nTargetId);
        SetMessageParamPerson(nActorRuler, 1);
        SetMessageParamPerson(nActor, 2);
        SetMessageParamPerson(PersonIdOf(RulerOf(pTarget)), 3);
        if (nKind == 9) SetMessageParamFoothold(nExtraId, 0);
        const SCommandProposalTerms terms = pTerms ? *pTerms : SCommandProposalTerms{};
        // The target force judges the proposal that the commanding force
        // sends through the actor.
        const bool bAccepted =
            IsValidRecord(pTarget) && pTarget->EvaluateProposalAcceptance(
                                          pActor, pForce, nKind, terms.m_nAmountA, terms.m_nAmountB, terms.m_nItemId,
                                          terms.m_nValue, terms.m_nPerson1, terms.m_nPerson2, terms.m_nPerson3,
                                          terms.m_pFoothold);
        nValue = bAccepted ? 1 : 0;
        return nValue;
    }
    case 10: {
        const CForceData* const pFirst = root.GetForce(nTargetId);
        const CForceData* const pSecond = root.GetForce(nExtraId);
        SetMessageParamPerson(nActorRuler, 1);
        SetMessageParamPerson(nActor, 2);
        SetMessageParamPerson(PersonIdOf(RulerOf(pFirst)), 3);
        SetMessageParamPerson(PersonIdOf(RulerOf(pSecond)), 4);
        nValue = pActor ? pActor->RateCommandAgainstForce(pFirst, pSecond) : 0;
        return nValue;
    }
    case 11: {
        const CCityData* const pCity = root.GetCity(nTargetId);
        SetMessageParamPerson(nActorRuler, 1);
        SetMessageParamPerson(nActor, 2);
        SetMessageParamPerson(PersonIdOf(pCity ? pCity->GetGovernor() : nullptr), 3);
        SetMessageParamPerson(PersonIdOf(RulerOf(pCity ? pCity->GetForce() : nullptr)), 4);
        SetMessageParamFoothold(pCity ? pCity->GetFootholdId() : 0, 0);
        nValue = pActor ? pActor->RateCommandAgainstFoothold(pCity) : 0;
        return nValue;
    }
    case 12: {
        const CPersonData* const pTarget = root.FindPerson(nTargetId);
        SetMessageParamPerson(nActorRuler, 1);
        SetMessageParamPerson(nActor, 2);
        SetMessageParamPerson(PersonIdOf(pTarget), 3);
        SetMessageParamPerson(PersonIdOf(RulerOfPerson(pTarget)), 4);
        nValue = pActor ? pActor->RateCommandAgainstPerson(pTarget) : 0;
        return nValue;
    }
    case 13:
    case 14: {
        const CAreaData* const pArea = root.GetArea(nTargetId);
        SetMessageParamPerson(nActorRuler, 1);
        SetMessageParamPerson(nActor, 2);
        if (nKind == 14) SetMessageParamPerson(PersonIdOf(RulerOf(pArea ? pArea->GetForce() : nullptr)), 3);
        SetMessageParamArea(pArea ? pArea->GetId() : 0, 0);
        nValue = !pActor ? 0
                 : nKind == 13 ? pActor->RateCommandAgainstArea(pArea)
                               : pActor->RateCommandAgainstAreaCity(pArea);
        return nValue;
    }
    default:
        return 0;
    }
}

} // namespace

std::int32_t command_forecast::GetSuccessMessageId(int nKind)
{
    return nKind >= kFirstKind && nKind <= kLastKind ? kMessages[static_cast<std::size_t>(nKind - kFirstKind)][0] : 0;
}

std::int32_t command_forecast::GetFailureMessageId(int nKind)
{
    return nKind >= kFirstKind && nKind <= kLastKind ? kMessages[static_cast<std::size_t>(nKind - kFirstKind)][1] : 0;
}

int CForceData::GetStrategistRate() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pStrategist = pRoot && IsValidRecord(this) ? pRoot->FindPerson(GetStrategist()) : nullptr;
    if (!IsValidRecord(pStrategist)) return 0;
    const int a = GetRatingAbility(pStrategist);
    const int nRate = 60 + std::max(a - 70, 0) + std::max(a - 90, 0);
    return std::clamp(nRate, 0, 100);
}

SCommandForecast EvaluateCommandForecast(const CForceData* pForce, int nKind, const SCommandProposalTerms* pTerms,
                                         std::int32_t nActorId, std::int32_t nTargetId, std::int32_t nExtraId)
{
    using namespace command_forecast;
    SCommandForecast result;
    CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pStrategist = pRoot && pForce ? pRoot->FindPerson(pForce->GetStrategist()) : nullptr;
    if (!IsValidRecord(pStrategist)) return result;
    if (nKind < kFirstKind || nKind > kLastKind) return result;
    const int r = pForce->GetStrategistRate();
    const bool bTruthful = IsRollBelowRate(RandomBelowSeeded(100, kRollDivisor, nActorId, nTargetId, 0, 0), r);
    ClearMessageParams();
    SetMessageParamPerson(pStrategist->GetPersonId(), 0);
    const CPersonData* const pActor = pRoot->FindPerson(nActorId);
    const bool bOutcome = Evaluate(*pRoot, pForce, nKind, pTerms, pActor, nTargetId, nExtraId, result.m_nValue) != 0;
    // Kind 6 is never misjudged.
    const bool bForecast = nKind == 6 || bTruthful ? bOutcome : !bOutcome;
    result.m_nForecast = bForecast ? 1 : 0;
    result.m_nMessageId = bForecast ? GetSuccessMessageId(nKind) : GetFailureMessageId(nKind);
    return result;
}

const char* ResolveCommandResultText(const CForceData* pForce, int nKind, std::int32_t* pForecast,
                                     std::int32_t* pValue, const SCommandProposalTerms* pTerms,
                                     std::int32_t nActorId, std::int32_t nTargetId, std::int32_t nExtraId)
{
    static const char kEmpty[] = "";
    if (pForecast) *pForecast = 0;
    if (pValue) *pValue = -1;
    const CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pStrategist = pRoot && pForce ? pRoot->FindPerson(pForce->GetStrategist()) : nullptr;
    if (!IsValidRecord(pStrategist)) return kEmpty;
    const SCommandForecast forecast = EvaluateCommandForecast(pForce, nKind, pTerms, nActorId, nTargetId, nExtraId);
    if (pForecast) *pForecast = forecast.m_nForecast;
    if (pValue) *pValue = forecast.m_nValue;
    char* const pszText = TakeTempStringBuffer(GetTempStringPool());
    if (forecast.m_nMessageId != 0) {
        const char* const pszMessage = FormatGameMessage(static_cast<std::uint32_t>(forecast.m_nMessageId));
        std::snprintf(pszText, kTempStringBufferBytes, "%s", pszMessage ? pszMessage : "");
    }
    return pszText;
}
