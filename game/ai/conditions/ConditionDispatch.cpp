#include "game/ai/conditions/ConditionDispatch.h"

#include "game/ai/PendingBlackboardLookups.h"
#include "game/ai/conditions/VariableConditions.h"
#include "game/data/records/ForceData.h"

#include <algorithm>
#include <array>

namespace {

// The special force kind of the world data that id 54 asks for.
constexpr int kSpecialForceId = 51;

struct SConditionEntry {
    const char* m_pszName;
    AIConditionPredicate m_pPredicate;
};

// pending: the predicates of command availability and targets, command
// success, force, person and map relations, and hex distances and routes
// (the rows marked "pending": ids 1, 2, 5..10, 15, 16, 30, 32..36, 38, 39,
// 41..53, 55..82, 84..107, 109, 112..114, 117 and 122). Until they are built
// such a condition holds, as an undefined id does.
constexpr std::array<SConditionEntry, kMaxAIConditionId> kConditions = {{
    {"CondAgentForceHostileTo", nullptr}, // 1 pending
    {"CondAgentForceIs", nullptr}, // 2 pending
    {"CondCautionEntryHasArmyUnit", &CondCautionEntryHasArmyUnit}, // 3
    {"CondCautionListHasArmyUnit", &CondCautionListHasArmyUnit}, // 4
    {"CondHexDistanceAtMost", nullptr}, // 5 pending
    {"CondFootholdBordersAgentForce", nullptr}, // 6 pending
    {"CondDistrictIsPlayerMain", nullptr}, // 7 pending
    {"CondAgentDistrictIs", nullptr}, // 8 pending
    {"CondForceMatches", nullptr}, // 9 pending
    {"CondDistrictMatches", nullptr}, // 10 pending
    {"CondAreaValueLevelIs", &CondAreaValueLevelIs}, // 11
    {"CondAreaHasGovernor", &CondAreaHasGovernor}, // 12
    {"CondCitySecondPostFilled", &CondCitySecondPostFilled}, // 13
    {"CondCityFirstPostFilled", &CondCityFirstPostFilled}, // 14
    {"CondForceBordersAgentForce", nullptr}, // 15 pending
    {"CondAgentForceAlliedWith", nullptr}, // 16 pending
    {"CondRecordIsKind", &CondRecordIsKind}, // 17
    {"CondIntGreater", &CondIntGreater}, // 18
    {"CondIntGreaterOrEqual", &CondIntGreaterOrEqual}, // 19
    {"CondIntAbove", &CondIntAbove}, // 20
    {"CondIntAtLeast", &CondIntAtLeast}, // 21
    {"CondRecordIsValid", &CondRecordIsValid}, // 22
    {"CondVariablesEqual", &CondVariablesEqual}, // 23
    {"CondListContains", &CondListContains}, // 24
    {"CondAgentForcePurposeIs", &CondAgentForcePurposeIs}, // 25
    {"CondAgentDistrictPurposeIs", &CondAgentDistrictPurposeIs}, // 26
    {"CondAgentTroopsPurposeIs", &CondAgentTroopsPurposeIs}, // 27
    {"CondTroopsPurposeIs", &CondTroopsPurposeIs}, // 28
    {"CondArmyUnitActionIs", &CondArmyUnitActionIs}, // 29
    {"CondArmyUnitHomeIs", nullptr}, // 30 pending
    {"CondIntIsOne", &CondIntIsOne}, // 31
    {"CondPersonGovernsArea", nullptr}, // 32 pending
    {"CondPersonNamedByHomeCity", nullptr}, // 33 pending
    {"CondPersonNamedByHomeCityFirstSlot", nullptr}, // 34 pending
    {"CondPersonAtFoothold", nullptr}, // 35 pending
    {"CondFootholdUnowned", nullptr}, // 36 pending
    {"CondIntEqualsValue", &CondIntEqualsValue}, // 37
    {"CondAreaIsCityHex", nullptr}, // 38 pending
    {"CondFootholdIsCity", nullptr}, // 39 pending
    {"CondForceMissing", &CondForceMissing}, // 40
    {"CondDistrictCanTransfer", nullptr}, // 41 pending
    {"CondFootholdBordersAgentDistrict", nullptr}, // 42 pending
    {"CondRouteCostWithin", nullptr}, // 43 pending
    {"CondCanEmploy", nullptr}, // 44 pending
    {"CondPersonLeftRulerOf", nullptr}, // 45 pending
    {"CondIsRecruitablePerson", nullptr}, // 46 pending
    {"CondInRelationListB", nullptr}, // 47 pending
    {"CondInRelationListA", nullptr}, // 48 pending
    {"CondKinGroupOf", nullptr}, // 49 pending
    {"CondRelationPersonIs", nullptr}, // 50 pending
    {"CondLinkedPersonIs", nullptr}, // 51 pending
    {"CondIsEmployExecutor", nullptr}, // 52 pending
    {"CondEmploymentSucceeds", nullptr}, // 53 pending
    {"CondForceIs51", &CondForceIs51}, // 54
    {"CondRouteCostWithinVariable", nullptr}, // 55 pending
    {"CondRouteExists", nullptr}, // 56 pending
    {"CondCanProposeGoodwill", nullptr}, // 57 pending
    {"CondIsGoodwillTarget", nullptr}, // 58 pending
    {"CondIsDiplomacyExecutor", nullptr}, // 59 pending
    {"CondGoodwillAccepted", nullptr}, // 60 pending
    {"CondAreaIsTerrain17", nullptr}, // 61 pending
    {"CondRelationAtLeast", nullptr}, // 62 pending
    {"CondIsPlayerForce", nullptr}, // 63 pending
    {"CondIsPlayerRulerDistrict", nullptr}, // 64 pending
    {"CondIsPlayerDistrict", nullptr}, // 65 pending
    {"CondCanProposeAlliance", nullptr}, // 66 pending
    {"CondIsAllianceTarget", nullptr}, // 67 pending
    {"CondCanMerchantTrade", nullptr}, // 68 pending
    {"CondIsMerchantExecutor", nullptr}, // 69 pending
    {"CondCanSearch", nullptr}, // 70 pending
    {"CondIsSearchExecutor", nullptr}, // 71 pending
    {"CondFootholdCanIssueCommand19", nullptr}, // 72 pending
    {"CondIsCommand19Person", nullptr}, // 73 pending
    {"CondCanItemCommand", nullptr}, // 74 pending
    {"CondIsItemCommandTarget", nullptr}, // 75 pending
    {"CondCanLearn", nullptr}, // 76 pending
    {"CondIsLearner", nullptr}, // 77 pending
    {"CondCanLearnGemTactics", nullptr}, // 78 pending
    {"CondCanDualDestruction", nullptr}, // 79 pending
    {"CondIsDualDestructionExecutor", nullptr}, // 80 pending
    {"CondIsDualDestructionTarget", nullptr}, // 81 pending
    {"CondDualDestructionLikely", nullptr}, // 82 pending
    {"CondForceWaitDateReached", &CondForceWaitDateReached}, // 83
    {"CondNoTargetableArmyNear", nullptr}, // 84 pending
    {"CondCanRequestAttack", nullptr}, // 85 pending
    {"CondIsAttackRequestTarget", nullptr}, // 86 pending
    {"CondIsAttackRequestPair", nullptr}, // 87 pending
    {"CondCanUnattendedHome", nullptr}, // 88 pending
    {"CondIsUnattendedHomeTarget", nullptr}, // 89 pending
    {"CondIsUnattendedHomeExecutor", nullptr}, // 90 pending
    {"CondUnattendedHomeLikely", nullptr}, // 91 pending
    {"CondCanEstrange", nullptr}, // 92 pending
    {"CondIsEstrangeExecutor", nullptr}, // 93 pending
    {"CondIsEstrangeTarget", nullptr}, // 94 pending
    {"CondEstrangeLikely", nullptr}, // 95 pending
    {"CondCanHiddenPoison", nullptr}, // 96 pending
    {"CondIsHiddenPoisonExecutor", nullptr}, // 97 pending
    {"CondIsHiddenPoisonTarget", nullptr}, // 98 pending
    {"CondHiddenPoisonLikely", nullptr}, // 99 pending
    {"CondCanPlacate", nullptr}, // 100 pending
    {"CondIsPlacationExecutor", nullptr}, // 101 pending
    {"CondIsPlacationTarget", nullptr}, // 102 pending
    {"CondPlacationLikely", nullptr}, // 103 pending
    {"CondCanReturnPrisoners", nullptr}, // 104 pending
    {"CondIsPrisonerReturnTarget", nullptr}, // 105 pending
    {"CondCanAnnulAlliance", nullptr}, // 106 pending
    {"CondIsAnnulTarget", nullptr}, // 107 pending
    {"CondDistrictSwitchOn", &CondDistrictSwitchOn}, // 108
    {"CondAreaBordersAgentFoothold", nullptr}, // 109 pending
    {"CondDistrictSettingIs", &CondDistrictSettingIs}, // 110
    {"CondDistrictModeIs", &CondDistrictModeIs}, // 111
    {"CondAreaHasHostileHex", nullptr}, // 112 pending
    {"CondPersonHasPersonalityEffect", nullptr}, // 113 pending
    {"CondPersonHasPersonality", nullptr}, // 114 pending
    {"CondEnvironmentValueIs", &CondEnvironmentValueIs}, // 115
    {"CondAimAtPlayer", &CondAimAtPlayer}, // 116
    {"CondPersonMeetsFacilityEffect", nullptr}, // 117 pending
    {"CondRecordSecondByteIs", &CondRecordSecondByteIs}, // 118
    {"CondFacilityIsKind", &CondFacilityIsKind}, // 119
    {"CondForceRankAllows", &CondForceRankAllows}, // 120
    {"CondForceProtectFlag", &CondForceProtectFlag}, // 121
    {"CondSearchFinds", nullptr}, // 122 pending
    {"CondRecordFirstByteIs", &CondRecordFirstByteIs}, // 123
    {"CondHexFacilityIsKind", &CondHexFacilityIsKind}, // 124
}};

const SConditionEntry* FindEntry(std::int32_t nConditionId)
{
    if (nConditionId < 1 || nConditionId > kMaxAIConditionId) return nullptr;
    return &kConditions[static_cast<std::size_t>(nConditionId - 1)];
}

} // namespace

bool CondForceMissing(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    return !IsValidRecord(GetBlackboardForce(pWords[0], static_cast<std::uint32_t>(pWords[1]), pInstance));
}

bool CondForceIs51(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    // No validity test: the special force is asked for by its id alone.
    const CForceData* const pForce = GetBlackboardForce(pWords[0], static_cast<std::uint32_t>(pWords[1]), pInstance);
    return pForce && pForce->GetId() == kSpecialForceId;
}

bool DispatchAICondition(std::int32_t nConditionId, std::uint8_t /*nNegate*/, vexa::BehaviorTreeInstance* pInstance,
                         void* pContext, const std::int32_t* pWords, std::int32_t nWordCount)
{
    const SConditionEntry* const pEntry = FindEntry(nConditionId);
    if (!pEntry || !pEntry->m_pPredicate) return true;
    // The words go into a zero-padded block, so that no predicate reads
    // past an entry that carries fewer words than it uses.
    std::array<std::int32_t, kConditionWordCapacity> words{};
    if (pWords && nWordCount > 0)
        std::copy_n(pWords, std::min(nWordCount, kConditionWordCapacity), words.begin());
    return pEntry->m_pPredicate(pInstance, pContext, words.data(), nWordCount);
}

const char* GetAIConditionName(std::int32_t nConditionId)
{
    const SConditionEntry* const pEntry = FindEntry(nConditionId);
    return pEntry ? pEntry->m_pszName : "";
}

bool IsAIConditionBuilt(std::int32_t nConditionId)
{
    const SConditionEntry* const pEntry = FindEntry(nConditionId);
    return pEntry && pEntry->m_pPredicate;
}
