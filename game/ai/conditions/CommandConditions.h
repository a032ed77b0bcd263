#pragma once
// The predicates that ask the command screens' own questions for the AI:
// is a command available to the district now, is a record one of its
// targets, may a person carry it out. Each calls the screens' availability
// test and candidate list (game/rules/orders/PendingCommandScreens.h) with
// the AI's district in place of the player's, so the AI never issues a
// command the rules would refuse the player. The lists are rebuilt on every
// call (sort flag 0) and searched by pointer.
//
// District asked: "main" is the main district of V0 (a force); "acting" is
// the agent's district when valid, else that main district. Every variable
// named must be a valid record; any failure is false.

#include "game/ai/conditions/ConditionDispatch.h"

// --- Diplomacy (V0 a force, the main district asked) ---
// 57, 66, 106, 104, 85: goodwill, alliance, annulment, prisoner return,
// attack request available.
GORV_AI_CONDITION(CondCanProposeGoodwill);
GORV_AI_CONDITION(CondCanProposeAlliance);
GORV_AI_CONDITION(CondCanAnnulAlliance);
GORV_AI_CONDITION(CondCanReturnPrisoners);
GORV_AI_CONDITION(CondCanRequestAttack);
// 58, 67: available and V1 force in the target list.
GORV_AI_CONDITION(CondIsGoodwillTarget);
GORV_AI_CONDITION(CondIsAllianceTarget);
// 107, 105: V1 force in the target list (no availability test).
GORV_AI_CONDITION(CondIsAnnulTarget);
GORV_AI_CONDITION(CondIsPrisonerReturnTarget);
// 59: V1 person among the diplomacy executors (no availability test).
GORV_AI_CONDITION(CondIsDiplomacyExecutor);
// 86: attack request available and V1 one of the forces that may be asked.
GORV_AI_CONDITION(CondIsAttackRequestTarget);
// 87: as 86, and V2 one of the forces V1 may be asked to attack.
GORV_AI_CONDITION(CondIsAttackRequestPair);

// --- Strategy (V0 a force, the acting district asked) ---
// 79, 88, 92, 96, 100, 70: dual destruction, unattended home,
// estrangement, hidden poison, placation, search available.
GORV_AI_CONDITION(CondCanDualDestruction);
GORV_AI_CONDITION(CondCanUnattendedHome);
GORV_AI_CONDITION(CondCanEstrange);
GORV_AI_CONDITION(CondCanHiddenPoison);
GORV_AI_CONDITION(CondCanPlacate);
GORV_AI_CONDITION(CondCanSearch);
// 80: available and V1 person a free person. 81: available and V1 force a
// target (mode 0). 71: search available and V1 a searcher.
GORV_AI_CONDITION(CondIsDualDestructionExecutor);
GORV_AI_CONDITION(CondIsDualDestructionTarget);
GORV_AI_CONDITION(CondIsSearchExecutor);
// 89: the city of V1 foothold (a gate's city) is a target. 94: V1 person,
// 98: V1 area (hostile border areas), 102: V1 area; no availability test.
GORV_AI_CONDITION(CondIsUnattendedHomeTarget);
GORV_AI_CONDITION(CondIsEstrangeTarget);
GORV_AI_CONDITION(CondIsHiddenPoisonTarget);
GORV_AI_CONDITION(CondIsPlacationTarget);
// 90, 93, 97, 101: one test: V1 person a free person of the district.
GORV_AI_CONDITION(CondIsUnattendedHomeExecutor);
GORV_AI_CONDITION(CondIsEstrangeExecutor);
GORV_AI_CONDITION(CondIsHiddenPoisonExecutor);
GORV_AI_CONDITION(CondIsPlacationExecutor);

// --- Personnel and districts ---
// 44: V0 district may employ. 52: V1 person an employment executor of V0.
GORV_AI_CONDITION(CondCanEmploy);
GORV_AI_CONDITION(CondIsEmployExecutor);
// 46: V1 person recruitable by V0 force.
GORV_AI_CONDITION(CondIsRecruitablePerson);
// 74: item command available to the main district; 75: and V1 a target.
GORV_AI_CONDITION(CondCanItemCommand);
GORV_AI_CONDITION(CondIsItemCommandTarget);
// 76: V0 may learn at its main district. 77: V1 may learn at his own
// district and is available to V0.
GORV_AI_CONDITION(CondCanLearn);
GORV_AI_CONDITION(CondIsLearner);
// 68: V0 city may trade. 69: and V1 person is available there.
GORV_AI_CONDITION(CondCanMerchantTrade);
GORV_AI_CONDITION(CondIsMerchantExecutor);
// 72: V1 foothold may issue command 19 (V0 any valid record). 73: the
// foothold of V1's home foothold id may, and V1 is one of its persons.
GORV_AI_CONDITION(CondFootholdCanIssueCommand19);
GORV_AI_CONDITION(CondIsCommand19Person);
// 41: some foothold of V0 district may send a transfer (status 0).
GORV_AI_CONDITION(CondDistrictCanTransfer);
