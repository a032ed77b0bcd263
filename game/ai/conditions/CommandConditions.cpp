#include "game/ai/conditions/CommandConditions.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/conditions/ConditionReads.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/HostileBorderAreas.h"
#include "game/rules/orders/PendingCommandScreens.h"

using condition_reads::ReadValidVar;

namespace {

using Test = ECommandScreenTest;
using List = ECommandScreenList;

// How the district asked is found from V0 (a force).
enum class EAsked { Main, Acting };

// The valid main district of a force, else null.
CDistrictData* MainDistrictOf(const CForceData& force)
{
    CDistrictData* const pDistrict = force.GetMainDistrict();
    return IsValidRecord(pDistrict) ? pDistrict : nullptr;
}

// V0 as a valid force and the district asked for it; null when either
// fails. The acting district is the agent's own when valid (troops and
// army-unit trees), else the force's main district (force trees).
CDistrictData* AskedDistrict(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                             EAsked eAsked)
{
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    if (!pForce) return nullptr;
    if (eAsked == EAsked::Acting) {
        CDistrictData* const pAgentDistrict = GetAgentDistrict(pInstance, pAgent);
        if (IsValidRecord(pAgentDistrict)) return pAgentDistrict;
    }
    return MainDistrictOf(*pForce);
}

bool Available(Test eTest, const IGameData* pAsked, const IGameData* pSecond = nullptr)
{
    int nMessageId = 0;
    return pAsked && CanIssueScreenCommand(eTest, pAsked, pSecond, nMessageId, 0);
}

bool InList(List eList, const IGameData* pAsked, const IGameData* pRecord,
            const IGameData* pArgument = nullptr)
{
    if (!pAsked || !pRecord) return false;
    qlib::ptr_list<IGameData*> list;
    CollectScreenCandidates(eList, pAsked, pArgument, list, 0);
    for (const IGameData* const pCandidate : list) {
        if (pCandidate == pRecord) {
            list.ClearSharedList();
            return true;
        }
    }
    list.ClearSharedList();
    return false;
}

// The command is available to the district asked for V0.
bool CanIssue(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords, EAsked eAsked,
              Test eTest)
{
    return Available(eTest, AskedDistrict(pInstance, pAgent, pWords, eAsked));
}

// V1 (a valid record of class T) is in the list of the district asked for
// V0; with an availability test first when the row names one.
template <class T>
bool IsCandidate(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                 EAsked eAsked, List eList, const Test* pTest)
{
    const CDistrictData* const pDistrict = AskedDistrict(pInstance, pAgent, pWords, eAsked);
    if (!pDistrict) return false;
    const T* const pRecord = ReadValidVar<T>(pInstance, pWords[1]);
    if (!pRecord) return false;
    if (pTest && !Available(*pTest, pDistrict)) return false;
    return InList(eList, pDistrict, pRecord);
}

template <class T>
bool IsCandidate(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                 EAsked eAsked, List eList, Test eTest)
{
    return IsCandidate<T>(pInstance, pAgent, pWords, eAsked, eList, &eTest);
}

template <class T>
bool IsCandidate(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                 EAsked eAsked, List eList)
{
    return IsCandidate<T>(pInstance, pAgent, pWords, eAsked, eList, nullptr);
}

// V1 person among the free persons of the acting district (ids 90, 93, 97,
// 101).
bool IsStrategyExecutor(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords)
{
    return IsCandidate<CPersonData>(pInstance, pAgent, pWords, EAsked::Acting, List::FreePersons);
}

} // namespace

// --- Diplomacy ---

#define GORV_AI_CONDITION_DEFINE(name)                                                                       \
    bool name(vexa::BehaviorTreeInstance* pInstance, [[maybe_unused]] void* pAgent,                          \
              const std::int32_t* pWords, std::int32_t)

GORV_AI_CONDITION_DEFINE(CondCanProposeGoodwill)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Main, Test::Command27);
}
GORV_AI_CONDITION_DEFINE(CondCanProposeAlliance)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Main, Test::Command28);
}
GORV_AI_CONDITION_DEFINE(CondCanAnnulAlliance)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Main, Test::Command29);
}
GORV_AI_CONDITION_DEFINE(CondCanReturnPrisoners)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Main, Test::Command30);
}
GORV_AI_CONDITION_DEFINE(CondCanRequestAttack)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Main, Test::RulerForceCommand);
}
GORV_AI_CONDITION_DEFINE(CondIsGoodwillTarget)
{
    return IsCandidate<CForceData>(pInstance, pAgent, pWords, EAsked::Main, List::Command27Targets,
                                   Test::Command27);
}
GORV_AI_CONDITION_DEFINE(CondIsAllianceTarget)
{
    return IsCandidate<CForceData>(pInstance, pAgent, pWords, EAsked::Main, List::Command28Targets,
                                   Test::Command28);
}
GORV_AI_CONDITION_DEFINE(CondIsAnnulTarget)
{
    return IsCandidate<CForceData>(pInstance, pAgent, pWords, EAsked::Main, List::Command29Targets);
}
GORV_AI_CONDITION_DEFINE(CondIsPrisonerReturnTarget)
{
    return IsCandidate<CForceData>(pInstance, pAgent, pWords, EAsked::Main, List::Command30Targets);
}
GORV_AI_CONDITION_DEFINE(CondIsDiplomacyExecutor)
{
    return IsCandidate<CPersonData>(pInstance, pAgent, pWords, EAsked::Main, List::FreePersonsB);
}
GORV_AI_CONDITION_DEFINE(CondIsAttackRequestTarget)
{
    return IsCandidate<CForceData>(pInstance, pAgent, pWords, EAsked::Main, List::RulerTargetForces,
                                   Test::RulerForceCommand);
}
GORV_AI_CONDITION_DEFINE(CondIsAttackRequestPair)
{
    if (!CondIsAttackRequestTarget(pInstance, pAgent, pWords, 0)) return false;
    const CDistrictData* const pDistrict = AskedDistrict(pInstance, pAgent, pWords, EAsked::Main);
    const CForceData* const pAsked = ReadValidVar<CForceData>(pInstance, pWords[1]);
    const CForceData* const pTarget = ReadValidVar<CForceData>(pInstance, pWords[2]);
    return pTarget && InList(List::ForcesRelatedTo, pDistrict, pTarget, pAsked);
}

// --- Strategy ---

GORV_AI_CONDITION_DEFINE(CondCanDualDestruction)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Acting, Test::ForceTargetCommand);
}
GORV_AI_CONDITION_DEFINE(CondCanUnattendedHome)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Acting, Test::Command23);
}
GORV_AI_CONDITION_DEFINE(CondCanEstrange)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Acting, Test::Command24);
}
GORV_AI_CONDITION_DEFINE(CondCanHiddenPoison)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Acting, Test::Command25);
}
GORV_AI_CONDITION_DEFINE(CondCanPlacate)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Acting, Test::Command26);
}
GORV_AI_CONDITION_DEFINE(CondCanSearch)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Acting, Test::PersonCommand);
}
GORV_AI_CONDITION_DEFINE(CondIsDualDestructionExecutor)
{
    return IsCandidate<CPersonData>(pInstance, pAgent, pWords, EAsked::Acting, List::FreePersons,
                                    Test::ForceTargetCommand);
}
GORV_AI_CONDITION_DEFINE(CondIsDualDestructionTarget)
{
    return IsCandidate<CForceData>(pInstance, pAgent, pWords, EAsked::Acting, List::TargetForces,
                                   Test::ForceTargetCommand);
}
GORV_AI_CONDITION_DEFINE(CondIsSearchExecutor)
{
    return IsCandidate<CPersonData>(pInstance, pAgent, pWords, EAsked::Acting, List::FreePersonsPlain,
                                    Test::PersonCommand);
}
GORV_AI_CONDITION_DEFINE(CondIsUnattendedHomeTarget)
{
    const CDistrictData* const pDistrict = AskedDistrict(pInstance, pAgent, pWords, EAsked::Acting);
    if (!pDistrict) return false;
    const CFootholdData* const pFoothold = ReadValidVar<CFootholdData>(pInstance, pWords[1]);
    // A gate counts as its city.
    return pFoothold && InList(List::Command23Cities, pDistrict, pFoothold->GetCity());
}
GORV_AI_CONDITION_DEFINE(CondIsEstrangeTarget)
{
    return IsCandidate<CPersonData>(pInstance, pAgent, pWords, EAsked::Acting, List::Command24Targets);
}
GORV_AI_CONDITION_DEFINE(CondIsHiddenPoisonTarget)
{
    const CDistrictData* const pDistrict = AskedDistrict(pInstance, pAgent, pWords, EAsked::Acting);
    if (!pDistrict) return false;
    const CAreaData* const pArea = ReadValidVar<CAreaData>(pInstance, pWords[1]);
    if (!pArea) return false;
    qlib::ptr_list<CAreaData*> areas;
    CollectHostileBorderAreas(pDistrict, areas, 0);
    bool bFound = false;
    for (const CAreaData* const pCandidate : areas) {
        if (pCandidate == pArea) {
            bFound = true;
            break;
        }
    }
    areas.ClearSharedList();
    return bFound;
}
GORV_AI_CONDITION_DEFINE(CondIsPlacationTarget)
{
    return IsCandidate<CAreaData>(pInstance, pAgent, pWords, EAsked::Acting, List::Command26Targets);
}
GORV_AI_CONDITION_DEFINE(CondIsUnattendedHomeExecutor)
{
    return IsStrategyExecutor(pInstance, pAgent, pWords);
}
GORV_AI_CONDITION_DEFINE(CondIsEstrangeExecutor)
{
    return IsStrategyExecutor(pInstance, pAgent, pWords);
}
GORV_AI_CONDITION_DEFINE(CondIsHiddenPoisonExecutor)
{
    return IsStrategyExecutor(pInstance, pAgent, pWords);
}
GORV_AI_CONDITION_DEFINE(CondIsPlacationExecutor)
{
    return IsStrategyExecutor(pInstance, pAgent, pWords);
}

// --- Personnel and districts ---

GORV_AI_CONDITION_DEFINE(CondCanEmploy)
{
    return Available(Test::ThirdBarCommandC, ReadValidVar<CDistrictData>(pInstance, pWords[0]));
}
GORV_AI_CONDITION_DEFINE(CondIsEmployExecutor)
{
    const CDistrictData* const pDistrict = ReadValidVar<CDistrictData>(pInstance, pWords[0]);
    if (!pDistrict) return false;
    return InList(List::FreePersonsPlainCopy, pDistrict, ReadValidVar<CPersonData>(pInstance, pWords[1]));
}
GORV_AI_CONDITION_DEFINE(CondIsRecruitablePerson)
{
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    if (!pForce) return false;
    const CPersonData* const pPerson = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    if (!pPerson) return false;
    qlib::ptr_list<CPersonData*> persons;
    pForce->CollectRecruitablePersons(persons, 0);
    bool bFound = false;
    for (const CPersonData* const pCandidate : persons) {
        if (pCandidate == pPerson) {
            bFound = true;
            break;
        }
    }
    persons.ClearSharedList();
    return bFound;
}
GORV_AI_CONDITION_DEFINE(CondCanItemCommand)
{
    return CanIssue(pInstance, pAgent, pWords, EAsked::Main, Test::ThirdBarCommandA);
}
GORV_AI_CONDITION_DEFINE(CondIsItemCommandTarget)
{
    return IsCandidate<CPersonData>(pInstance, pAgent, pWords, EAsked::Main, List::ThirdBarCommandATargets,
                                    Test::ThirdBarCommandA);
}
GORV_AI_CONDITION_DEFINE(CondCanLearn)
{
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    return pForce && Available(Test::ThirdBarCommandB, MainDistrictOf(*pForce), pForce);
}
GORV_AI_CONDITION_DEFINE(CondIsLearner)
{
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    if (!pForce) return false;
    const CPersonData* const pPerson = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    if (!pPerson) return false;
    const CDistrictData* const pDistrict = pPerson->GetDistrict();
    return IsValidRecord(pDistrict) && Available(Test::ThirdBarCommandB, pDistrict, pForce) &&
           InList(List::ForceAvailablePersons, pForce, pPerson);
}
GORV_AI_CONDITION_DEFINE(CondCanMerchantTrade)
{
    return Available(Test::HasCommandCandidates, ReadValidVar<CCityData>(pInstance, pWords[0]));
}
GORV_AI_CONDITION_DEFINE(CondIsMerchantExecutor)
{
    const CCityData* const pCity = ReadValidVar<CCityData>(pInstance, pWords[0]);
    if (!pCity) return false;
    const CPersonData* const pPerson = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    return pPerson && Available(Test::HasCommandCandidates, pCity) &&
           InList(List::CityAvailablePersons, pCity, pPerson);
}
GORV_AI_CONDITION_DEFINE(CondFootholdCanIssueCommand19)
{
    if (!ReadValidVar<IGameData>(pInstance, pWords[0])) return false;
    return Available(Test::Command19, ReadValidVar<CFootholdData>(pInstance, pWords[1]));
}
GORV_AI_CONDITION_DEFINE(CondIsCommand19Person)
{
    if (!ReadValidVar<IGameData>(pInstance, pWords[0])) return false;
    const CPersonData* const pPerson = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    const CGorvData* const pRoot = GetGorvData();
    if (!pPerson || !pRoot) return false;
    // The foothold the look-up gives for the home foothold id, whatever it is.
    const CFootholdData* const pFoothold = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
    return Available(Test::Command19, pFoothold) && InList(List::Command19Persons, pFoothold, pPerson);
}
GORV_AI_CONDITION_DEFINE(CondDistrictCanTransfer)
{
    const CDistrictData* const pDistrict = ReadValidVar<CDistrictData>(pInstance, pWords[0]);
    if (!pDistrict) return false;
    // Every foothold is asked, as the screen does, and one that can send is
    // enough.
    bool bCan = false;
    for (const CFootholdData* const pFoothold : CDistrictFootholdIterator::RangeOf(*pDistrict)) {
        if (CheckTransferAvailability(pFoothold) == 0) bCan = true;
    }
    return bCan;
}

#undef GORV_AI_CONDITION_DEFINE
