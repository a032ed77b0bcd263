#include "game/ai/conditions/ConditionDispatch.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/conditions/CommandConditions.h"
#include "game/ai/conditions/RelationConditions.h"
#include "game/ai/conditions/RouteConditions.h"
#include "game/ai/conditions/SuccessConditions.h"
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

constexpr std::array<SConditionEntry, kMaxAIConditionId> kConditions = {{
    {"CondAgentForceHostileTo", &CondAgentForceHostileTo},                       // 1
    {"CondAgentForceIs", &CondAgentForceIs},                                     // 2
    {"CondCautionEntryHasArmyUnit", &CondCautionEntryHasArmyUnit},               // 3
    {"CondCautionListHasArmyUnit", &CondCautionListHasArmyUnit},                 // 4
    {"CondHexDistanceAtMost", &CondHexDistanceAtMost},                           // 5
    {"CondFootholdBordersAgentForce", &CondFootholdBordersAgentForce},           // 6
    {"CondDistrictIsPlayerMain", &CondDistrictIsPlayerMain},                     // 7
    {"CondAgentDistrictIs", &CondAgentDistrictIs},                               // 8
    {"CondForceMatches", &CondForceMatches},                                     // 9
    {"CondDistrictMatches", &CondDistrictMatches},                               // 10
    {"CondAreaValueLevelIs", &CondAreaValueLevelIs},                             // 11
    {"CondAreaHasGovernor", &CondAreaHasGovernor},                               // 12
    {"CondCitySecondPostFilled", &CondCitySecondPostFilled},                     // 13
    {"CondCityFirstPostFilled", &CondCityFirstPostFilled},                       // 14
    {"CondForceBordersAgentForce", &CondForceBordersAgentForce},                 // 15
    {"CondAgentForceAlliedWith", &CondAgentForceAlliedWith},                     // 16
    {"CondRecordIsKind", &CondRecordIsKind},                                     // 17
    {"CondIntGreater", &CondIntGreater},                                         // 18
    {"CondIntGreaterOrEqual", &CondIntGreaterOrEqual},                           // 19
    {"CondIntAbove", &CondIntAbove},                                             // 20
    {"CondIntAtLeast", &CondIntAtLeast},                                         // 21
    {"CondRecordIsValid", &CondRecordIsValid},                                   // 22
    {"CondVariablesEqual", &CondVariablesEqual},                                 // 23
    {"CondListContains", &CondListContains},                                     // 24
    {"CondAgentForcePurposeIs", &CondAgentForcePurposeIs},                       // 25
    {"CondAgentDistrictPurposeIs", &CondAgentDistrictPurposeIs},                 // 26
    {"CondAgentTroopsPurposeIs", &CondAgentTroopsPurposeIs},                     // 27
    {"CondTroopsPurposeIs", &CondTroopsPurposeIs},                               // 28
    {"CondArmyUnitActionIs", &CondArmyUnitActionIs},                             // 29
    {"CondArmyUnitHomeIs", &CondArmyUnitHomeIs},                                 // 30
    {"CondIntIsOne", &CondIntIsOne},                                             // 31
    {"CondPersonGovernsArea", &CondPersonGovernsArea},                           // 32
    {"CondPersonNamedByHomeCity", &CondPersonNamedByHomeCity},                   // 33
    {"CondPersonNamedByHomeCityFirstSlot", &CondPersonNamedByHomeCityFirstSlot}, // 34
    {"CondPersonAtFoothold", &CondPersonAtFoothold},                             // 35
    {"CondFootholdUnowned", &CondFootholdUnowned},                               // 36
    {"CondIntEqualsValue", &CondIntEqualsValue},                                 // 37
    {"CondAreaIsCityHex", &CondAreaIsCityHex},                                   // 38
    {"CondFootholdIsCity", &CondFootholdIsCity},                                 // 39
    {"CondForceMissing", &CondForceMissing},                                     // 40
    {"CondDistrictCanTransfer", &CondDistrictCanTransfer},                       // 41
    {"CondFootholdBordersAgentDistrict", &CondFootholdBordersAgentDistrict},     // 42
    {"CondRouteCostWithin", &CondRouteCostWithin},                               // 43
    {"CondCanEmploy", &CondCanEmploy},                                           // 44
    {"CondPersonLeftRulerOf", &CondPersonLeftRulerOf},                           // 45
    {"CondIsRecruitablePerson", &CondIsRecruitablePerson},                       // 46
    {"CondInRelationListB", &CondInRelationListB},                               // 47
    {"CondInRelationListA", &CondInRelationListA},                               // 48
    {"CondKinGroupOf", &CondKinGroupOf},                                         // 49
    {"CondRelationPersonIs", &CondRelationPersonIs},                             // 50
    {"CondLinkedPersonIs", &CondLinkedPersonIs},                                 // 51
    {"CondIsEmployExecutor", &CondIsEmployExecutor},                             // 52
    {"CondEmploymentSucceeds", &CondEmploymentSucceeds},                         // 53
    {"CondForceIs51", &CondForceIs51},                                           // 54
    {"CondRouteCostWithinVariable", &CondRouteCostWithinVariable},               // 55
    {"CondRouteExists", &CondRouteExists},                                       // 56
    {"CondCanProposeGoodwill", &CondCanProposeGoodwill},                         // 57
    {"CondIsGoodwillTarget", &CondIsGoodwillTarget},                             // 58
    {"CondIsDiplomacyExecutor", &CondIsDiplomacyExecutor},                       // 59
    {"CondGoodwillAccepted", &CondGoodwillAccepted},                             // 60
    {"CondAreaIsTerrain17", &CondAreaIsTerrain17},                               // 61
    {"CondRelationAtLeast", &CondRelationAtLeast},                               // 62
    {"CondIsPlayerForce", &CondIsPlayerForce},                                   // 63
    {"CondIsPlayerRulerDistrict", &CondIsPlayerRulerDistrict},                   // 64
    {"CondIsPlayerDistrict", &CondIsPlayerDistrict},                             // 65
    {"CondCanProposeAlliance", &CondCanProposeAlliance},                         // 66
    {"CondIsAllianceTarget", &CondIsAllianceTarget},                             // 67
    {"CondCanMerchantTrade", &CondCanMerchantTrade},                             // 68
    {"CondIsMerchantExecutor", &CondIsMerchantExecutor},                         // 69
    {"CondCanSearch", &CondCanSearch},                                           // 70
    {"CondIsSearchExecutor", &CondIsSearchExecutor},                             // 71
    {"CondFootholdCanIssueCommand19", &CondFootholdCanIssueCommand19},           // 72
    {"CondIsCommand19Person", &CondIsCommand19Person},                           // 73
    {"CondCanItemCommand", &CondCanItemCommand},                                 // 74
    {"CondIsItemCommandTarget", &CondIsItemCommandTarget},                       // 75
    {"CondCanLearn", &CondCanLearn},                                             // 76
    {"CondIsLearner", &CondIsLearner},                                           // 77
    {"CondCanLearnGemTactics", &CondCanLearnGemTactics},                         // 78
    {"CondCanDualDestruction", &CondCanDualDestruction},                         // 79
    {"CondIsDualDestructionExecutor", &CondIsDualDestructionExecutor},           // 80
    {"CondIsDualDestructionTarget", &CondIsDualDestructionTarget},               // 81
    {"CondDualDestructionLikely", &CondDualDestructionLikely},                   // 82
    {"CondForceWaitDateReached", &CondForceWaitDateReached},                     // 83
    {"CondNoTargetableArmyNear", &CondNoTargetableArmyNear},                     // 84
    {"CondCanRequestAttack", &CondCanRequestAttack},                             // 85
    {"CondIsAttackRequestTarget", &CondIsAttackRequestTarget},                   // 86
    {"CondIsAttackRequestPair", &CondIsAttackRequestPair},                       // 87
    {"CondCanUnattendedHome", &CondCanUnattendedHome},                           // 88
    {"CondIsUnattendedHomeTarget", &CondIsUnattendedHomeTarget},                 // 89
    {"CondIsUnattendedHomeExecutor", &CondIsUnattendedHomeExecutor},             // 90
    {"CondUnattendedHomeLikely", &CondUnattendedHomeLikely},                     // 91
    {"CondCanEstrange", &CondCanEstrange},                                       // 92
    {"CondIsEstrangeExecutor", &CondIsEstrangeExecutor},                         // 93
    {"CondIsEstrangeTarget", &CondIsEstrangeTarget},                             // 94
    {"CondEstrangeLikely", &CondEstrangeLikely},                                 // 95
    {"CondCanHiddenPoison", &CondCanHiddenPoison},                               // 96
    {"CondIsHiddenPoisonExecutor", &CondIsHiddenPoisonExecutor},                 // 97
    {"CondIsHiddenPoisonTarget", &CondIsHiddenPoisonTarget},                     // 98
    {"CondHiddenPoisonLikely", &CondHiddenPoisonLikely},                         // 99
    {"CondCanPlacate", &CondCanPlacate},                                         // 100
    {"CondIsPlacationExecutor", &CondIsPlacationExecutor},                       // 101
    {"CondIsPlacationTarget", &CondIsPlacationTarget},                           // 102
    {"CondPlacationLikely", &CondPlacationLikely},                               // 103
    {"CondCanReturnPrisoners", &CondCanReturnPrisoners},                         // 104
    {"CondIsPrisonerReturnTarget", &CondIsPrisonerReturnTarget},                 // 105
    {"CondCanAnnulAlliance", &CondCanAnnulAlliance},                             // 106
    {"CondIsAnnulTarget", &CondIsAnnulTarget},                                   // 107
    {"CondDistrictSwitchOn", &CondDistrictSwitchOn},                             // 108
    {"CondAreaBordersAgentFoothold", &CondAreaBordersAgentFoothold},             // 109
    {"CondDistrictSettingIs", &CondDistrictSettingIs},                           // 110
    {"CondDistrictModeIs", &CondDistrictModeIs},                                 // 111
    {"CondAreaHasHostileHex", &CondAreaHasHostileHex},                           // 112
    {"CondPersonHasPersonalityEffect", &CondPersonHasPersonalityEffect},         // 113
    {"CondPersonHasPersonality", &CondPersonHasPersonality},                     // 114
    {"CondEnvironmentValueIs", &CondEnvironmentValueIs},                         // 115
    {"CondAimAtPlayer", &CondAimAtPlayer},                                       // 116
    {"CondPersonMeetsFacilityEffect", &CondPersonMeetsFacilityEffect},           // 117
    {"CondRecordSecondByteIs", &CondRecordSecondByteIs},                         // 118
    {"CondFacilityIsKind", &CondFacilityIsKind},                                 // 119
    {"CondForceRankAllows", &CondForceRankAllows},                               // 120
    {"CondForceProtectFlag", &CondForceProtectFlag},                             // 121
    {"CondSearchFinds", &CondSearchFinds},                                       // 122
    {"CondRecordFirstByteIs", &CondRecordFirstByteIs},                           // 123
    {"CondHexFacilityIsKind", &CondHexFacilityIsKind},                           // 124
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
    const CForceData* const pForce =
        GetBlackboardForce(pWords[0], static_cast<std::uint32_t>(pWords[1]), pInstance);
    return pForce && pForce->GetId() == kSpecialForceId;
}

bool DispatchAICondition(std::int32_t nConditionId, std::uint8_t /*nNegate*/,
                         vexa::BehaviorTreeInstance* pInstance, void* pContext, const std::int32_t* pWords,
                         std::int32_t nWordCount)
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
