#include "game/ai/conditions/SuccessConditions.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/conditions/ConditionReads.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PendingItemPlacement.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/orders/PendingCommandScreens.h"
#include "game/rules/persons/CommandRolls.h"

using condition_reads::ReadValidVar;

namespace {

constexpr int kGradeMaySucceed = 1;
constexpr int kGradeSure = 2;
// The roll argument that makes a rule draw its own roll.
constexpr int kDrawRoll = -1;
constexpr int kAllianceRelationLevel = 5;
constexpr int kGoodwillProposal = 4;
constexpr int kTacticsSlots = 10;

const CForceData* PlayerForce()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetPlayerForce() : nullptr;
}

bool IsPlayerForceRecord(const CForceData* pForce)
{
    const CForceData* const pPlayer = PlayerForce();
    return pPlayer && pForce == pPlayer;
}

// The agent's valid district, else the main district of the force.
const CDistrictData* ActingDistrict(vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                                    const CForceData& force)
{
    const CDistrictData* const pAgentDistrict = GetAgentDistrict(pInstance, pAgent);
    return IsValidRecord(pAgentDistrict) ? pAgentDistrict : force.GetMainDistrict();
}

bool AvailableTo(const CDistrictData* pDistrict, ECommandScreenTest eTest)
{
    int nMessageId = 0;
    return IsValidRecord(pDistrict) && CanIssueScreenCommand(eTest, pDistrict, nullptr, nMessageId, 0);
}

bool GradeHolds(int nGrade, bool bAgainstPlayer)
{
    return nGrade == kGradeSure || (bAgainstPlayer && nGrade == kGradeMaySucceed);
}

// V0 force and V1 executor, both valid; the executor, else null.
const CPersonData* ReadExecutor(vexa::BehaviorTreeInstance* pInstance, const std::int32_t* pWords,
                                const CForceData*& pForce)
{
    pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    return pForce ? ReadValidVar<CPersonData>(pInstance, pWords[1]) : nullptr;
}

// Reads V0, V1 and the target T (V2) and tests availability; the rest is
// the command's grade and player rule.
template <class T, class TGrade>
bool GradedCommand(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                   ECommandScreenTest eTest, TGrade grade)
{
    const CForceData* pForce = nullptr;
    const CPersonData* const pExecutor = ReadExecutor(pInstance, pWords, pForce);
    if (!pExecutor) return false;
    const T* const pTarget = ReadValidVar<T>(pInstance, pWords[2]);
    if (!pTarget || !AvailableTo(ActingDistrict(pInstance, pAgent, *pForce), eTest)) return false;
    return grade(*pExecutor, *pTarget);
}

} // namespace

bool CondDualDestructionLikely(vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                               const std::int32_t* pWords, std::int32_t)
{
    const CForceData* pForce = nullptr;
    const CPersonData* const pExecutor = ReadExecutor(pInstance, pWords, pForce);
    if (!pExecutor) return false;
    const CForceData* const pFirst = ReadValidVar<CForceData>(pInstance, pWords[2]);
    if (!pFirst) return false;
    const CForceData* const pSecond = ReadValidVar<CForceData>(pInstance, pWords[3]);
    if (!pSecond ||
        !AvailableTo(ActingDistrict(pInstance, pAgent, *pForce), ECommandScreenTest::ForceTargetCommand))
        return false;
    const int nGrade = pExecutor->RateCommandAgainstForce(pFirst, pSecond);
    return GradeHolds(nGrade, IsPlayerForceRecord(pFirst) || IsPlayerForceRecord(pSecond));
}

bool CondUnattendedHomeLikely(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                              std::int32_t)
{
    return GradedCommand<CFootholdData>(pInstance, pAgent, pWords, ECommandScreenTest::Command23,
                                        [](const CPersonData& executor, const CFootholdData& foothold) {
                                            return GradeHolds(
                                                executor.RateCommandAgainstFoothold(foothold.GetCity()),
                                                IsPlayerForceRecord(foothold.GetForce()));
                                        });
}

bool CondEstrangeLikely(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                        std::int32_t)
{
    return GradedCommand<CPersonData>(pInstance, pAgent, pWords, ECommandScreenTest::Command24,
                                      [](const CPersonData& executor, const CPersonData& target) {
                                          return GradeHolds(executor.RateCommandAgainstPerson(&target),
                                                            IsPlayerForceRecord(target.GetForce()));
                                      });
}

bool CondHiddenPoisonLikely(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                            std::int32_t)
{
    return GradedCommand<CAreaData>(pInstance, pAgent, pWords, ECommandScreenTest::Command25,
                                    [](const CPersonData& executor, const CAreaData& area) {
                                        return GradeHolds(executor.RateCommandAgainstAreaCity(&area),
                                                          IsPlayerForceRecord(area.GetForce()));
                                    });
}

bool CondPlacationLikely(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                         std::int32_t)
{
    return GradedCommand<CAreaData>(pInstance, pAgent, pWords, ECommandScreenTest::Command26,
                                    [](const CPersonData& executor, const CAreaData& area) {
                                        return executor.RateCommandAgainstArea(&area) == kGradeMaySucceed;
                                    });
}

bool CondEmploymentSucceeds(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                            std::int32_t)
{
    const CPersonData* const pRecruiter = ReadValidVar<CPersonData>(pInstance, pWords[0]);
    if (!pRecruiter) return false;
    const CPersonData* const pPerson = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    int nRoll = kDrawRoll;
    return pPerson && RollEmployment(pPerson, pRecruiter, &nRoll);
}

bool CondSearchFinds(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                     std::int32_t)
{
    const CDistrictData* const pAgentDistrict = GetAgentDistrict(pInstance, pAgent);
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    if (!pForce) return false;
    const CPersonData* const pSearcher = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    if (!pSearcher) return false;
    const CAreaData* const pArea = ReadValidVar<CAreaData>(pInstance, pWords[2]);
    if (!pArea) return false;
    const CDistrictData* const pDistrict =
        IsValidRecord(pAgentDistrict) ? pAgentDistrict : pForce->GetMainDistrict();
    if (!AvailableTo(pDistrict, ECommandScreenTest::PersonCommand)) return false;
    int nRoll = kDrawRoll;
    if (IsValidRecord(RollSearchForPerson(pSearcher, pArea, &nRoll))) return true;
    IGameData* pFound = nullptr;
    int nKind = 0;
    nRoll = kDrawRoll;
    return RollSearchForTreasure(pSearcher, pArea, &pFound, &nKind, &nRoll);
}

bool CondGoodwillAccepted(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                          std::int32_t)
{
    const CForceData* const pReceiver = ReadValidVar<CForceData>(pInstance, pWords[0]);
    if (!pReceiver) return false;
    const CPersonData* const pEnvoy = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    if (!pEnvoy) return false;
    const CForceData* const pSender = ReadValidVar<CForceData>(pInstance, pWords[2]);
    if (!pSender) return false;
    if (GetRelationLevel(pReceiver, pSender) == kAllianceRelationLevel) return true;
    return pReceiver->EvaluateProposalAcceptance(pEnvoy, pSender, kGoodwillProposal, 0, 0, 0, 0, 0, 0, 0,
                                                 nullptr);
}

bool CondCanLearnGemTactics(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                            std::int32_t)
{
    const CGemData* const pGem = ReadValidVar<CGemData>(pInstance, pWords[0]);
    if (!pGem) return false;
    const CPersonData* const pPerson = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    const CGorvData* const pRoot = GetGorvData();
    if (!pPerson || !pRoot) return false;
    const CTacticsData* const pTaught = pRoot->GetTactics(GetGemTacticsId(pGem));
    // The known tactics run from the first slot to the first empty one;
    // later slots are not looked at.
    int nKnown = 0;
    for (; nKnown < kTacticsSlots; ++nKnown) {
        const CTacticsData* const pTactics = pRoot->GetTactics(pPerson->GetTacticsId(nKnown));
        if (!IsValidRecord(pTactics)) break;
        if (pTactics == pTaught) return false;
    }
    return nKnown < kTacticsSlots;
}
