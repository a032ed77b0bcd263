#include "game/ai/conditions/ConditionDispatch.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/conditions/RelationConditions.h"
#include "game/ai/conditions/RouteConditions.h"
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
    {"CondDistrictCanTransfer", nullptr}, // pending: id 41, holds until built
    {"CondFootholdBordersAgentDistrict", &CondFootholdBordersAgentDistrict}, // 42
    {"CondRouteCostWithin", &CondRouteCostWithin},                           // 43
    {"CondCanEmploy", nullptr},                                          // pending: id 44, holds until built
    {"CondPersonLeftRulerOf", &CondPersonLeftRulerOf},                   // 45
    {"CondIsRecruitablePerson", nullptr},                                // pending: id 46, holds until built
    {"CondInRelationListB", &CondInRelationListB},                       // 47
    {"CondInRelationListA", &CondInRelationListA},                       // 48
    {"CondKinGroupOf", &CondKinGroupOf},                                 // 49
    {"CondRelationPersonIs", &CondRelationPersonIs},                     // 50
    {"CondLinkedPersonIs", &CondLinkedPersonIs},                         // 51
    {"CondIsEmployExecutor", nullptr},                                   // pending: id 52, holds until built
    {"CondEmploymentSucceeds", nullptr},                                 // pending: id 53, holds until built
    {"CondForceIs51", &CondForceIs51},                                   // 54
    {"CondRouteCostWithinVariable", &CondRouteCostWithinVariable},       // 55
    {"CondRouteExists", &CondRouteExists},                               // 56
    {"CondCanProposeGoodwill", nullptr},                                 // pending: id 57, holds until built
    {"CondIsGoodwillTarget", nullptr},                                   // pending: id 58, holds until built
    {"CondIsDiplomacyExecutor", nullptr},                                // pending: id 59, holds until built
    {"CondGoodwillAccepted", nullptr},                                   // pending: id 60, holds until built
    {"CondAreaIsTerrain17", &CondAreaIsTerrain17},                       // 61
    {"CondRelationAtLeast", &CondRelationAtLeast},                       // 62
    {"CondIsPlayerForce", &CondIsPlayerForce},                           // 63
    {"CondIsPlayerRulerDistrict", &CondIsPlayerRulerDistrict},           // 64
    {"CondIsPlayerDistrict", &CondIsPlayerDistrict},                     // 65
    {"CondCanProposeAlliance", nullptr},                                 // pending: id 66, holds until built
    {"CondIsAllianceTarget", nullptr},                                   // pending: id 67, holds until built
    {"CondCanMerchantTrade", nullptr},                                   // pending: id 68, holds until built
    {"CondIsMerchantExecutor", nullptr},                                 // pending: id 69, holds until built
    {"CondCanSearch", nullptr},                                          // pending: id 70, holds until built
    {"CondIsSearchExecutor", nullptr},                                   // pending: id 71, holds until built
    {"CondFootholdCanIssueCommand19", nullptr},                          // pending: id 72, holds until built
    {"CondIsCommand19Person", nullptr},                                  // pending: id 73, holds until built
    {"CondCanItemCommand", nullptr},                                     // pending: id 74, holds until built
    {"CondIsItemCommandTarget", nullptr},                                // pending: id 75, holds until built
    {"CondCanLearn", nullptr},                                           // pending: id 76, holds until built
    {"CondIsLearner", nullptr},                                          // pending: id 77, holds until built
    {"CondCanLearnGemTactics", nullptr},                                 // pending: id 78, holds until built
    {"CondCanDualDestruction", nullptr},                                 // pending: id 79, holds until built
    {"CondIsDualDestructionExecutor", nullptr},                          // pending: id 80, holds until built
    {"CondIsDualDestructionTarget", nullptr},                            // pending: id 81, holds until built
    {"CondDualDestructionLikely", nullptr},                              // pending: id 82, holds until built
    {"CondForceWaitDateReached", &CondForceWaitDateReached},             // 83
    {"CondNoTargetableArmyNear", &CondNoTargetableArmyNear},             // 84
    {"CondCanRequestAttack", nullptr},                                   // pending: id 85, holds until built
    {"CondIsAttackRequestTarget", nullptr},                              // pending: id 86, holds until built
    {"CondIsAttackRequestPair", nullptr},                                // pending: id 87, holds until built
    {"CondCanUnattendedHome", nullptr},                                  // pending: id 88, holds until built
    {"CondIsUnattendedHomeTarget", nullptr},                             // pending: id 89, holds until built
    {"CondIsUnattendedHomeExecutor", nullptr},                           // pending: id 90, holds until built
    {"CondUnattendedHomeLikely", nullptr},                               // pending: id 91, holds until built
    {"CondCanEstrange", nullptr},                                        // pending: id 92, holds until built
    {"CondIsEstrangeExecutor", nullptr},                                 // pending: id 93, holds until built
    {"CondIsEstrangeTarget", nullptr},                                   // pending: id 94, holds until built
    {"CondEstrangeLikely", nullptr},                                     // pending: id 95, holds until built
    {"CondCanHiddenPoison", nullptr},                                    // pending: id 96, holds until built
    {"CondIsHiddenPoisonExecutor", nullptr},                             // pending: id 97, holds until built
    {"CondIsHiddenPoisonTarget", nullptr},                               // pending: id 98, holds until built
    {"CondHiddenPoisonLikely", nullptr},                                 // pending: id 99, holds until built
    {"CondCanPlacate", nullptr},                                         // pending: id 100, holds until built
    {"CondIsPlacationExecutor", nullptr},                                // pending: id 101, holds until built
    {"CondIsPlacationTarget", nullptr},                                  // pending: id 102, holds until built
    {"CondPlacationLikely", nullptr},                                    // pending: id 103, holds until built
    {"CondCanReturnPrisoners", nullptr},                                 // pending: id 104, holds until built
    {"CondIsPrisonerReturnTarget", nullptr},                             // pending: id 105, holds until built
    {"CondCanAnnulAlliance", nullptr},                                   // pending: id 106, holds until built
    {"CondIsAnnulTarget", nullptr},                                      // pending: id 107, holds until built
    {"CondDistrictSwitchOn", &CondDistrictSwitchOn},                     // 108
    {"CondAreaBordersAgentFoothold", &CondAreaBordersAgentFoothold},     // 109
    {"CondDistrictSettingIs", &CondDistrictSettingIs},                   // 110
    {"CondDistrictModeIs", &CondDistrictModeIs},                         // 111
    {"CondAreaHasHostileHex", &CondAreaHasHostileHex},                   // 112
    {"CondPersonHasPersonalityEffect", &CondPersonHasPersonalityEffect}, // 113
    {"CondPersonHasPersonality", &CondPersonHasPersonality},             // 114
    {"CondEnvironmentValueIs", &CondEnvironmentValueIs},                 // 115
    {"CondAimAtPlayer", &CondAimAtPlayer},                               // 116
    {"CondPersonMeetsFacilityEffect", &CondPersonMeetsFacilityEffect},   // 117
    {"CondRecordSecondByteIs", &CondRecordSecondByteIs},                 // 118
    {"CondFacilityIsKind", &CondFacilityIsKind},                         // 119
    {"CondForceRankAllows", &CondForceRankAllows},                       // 120
    {"CondForceProtectFlag", &CondForceProtectFlag},                     // 121
    {"CondSearchFinds", nullptr},                                        // pending: id 122, holds until built
    {"CondRecordFirstByteIs", &CondRecordFirstByteIs},                   // 123
    {"CondHexFacilityIsKind", &CondHexFacilityIsKind},                   // 124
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
