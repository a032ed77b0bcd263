#pragma once
// The predicates that compare blackboard variables with each other or with
// literal words, test list membership, and test one field of one record (a
// purpose, an AI action, a district switch, setting or mode, a rank flag, a
// record kind, a date). Each is called by DispatchAICondition with the
// words zero-padded to kConditionWordCapacity; the comment gives its id and
// what it reads (Pn a word, Vn the variable under word n's key).

#include "game/ai/conditions/ConditionDispatch.h"

#include <cstdint>

class IGameData;

// 3: V0 caution-troops entry, V1 record (V1 tested first): V1 is in V0's army-unit list.
GORV_AI_CONDITION(CondCautionEntryHasArmyUnit);

// 4: V0 list of caution-troops entries (not tested), V1 valid: V1 is in some entry's list.
GORV_AI_CONDITION(CondCautionListHasArmyUnit);

// 11: V0 area; count 2: P1 level of the first value; else P1 selector 0..2, P2 level.
GORV_AI_CONDITION(CondAreaValueLevelIs);

// 12: V0 area with a governor (person id 1..6000).
GORV_AI_CONDITION(CondAreaHasGovernor);

// 13: V0 foothold whose city has a person in its second post.
GORV_AI_CONDITION(CondCitySecondPostFilled);

// 14: V0 foothold whose city has a person in its first post.
GORV_AI_CONDITION(CondCityFirstPostFilled);

// 17: V0's data type is the kind of list type code P1 (0..10).
GORV_AI_CONDITION(CondRecordIsKind);

// 18: V0 > V1 (integers).
GORV_AI_CONDITION(CondIntGreater);

// 19: V0 >= V1 (integers).
GORV_AI_CONDITION(CondIntGreaterOrEqual);

// 20: V0 > P1.
GORV_AI_CONDITION(CondIntAbove);

// 21: V0 >= P1.
GORV_AI_CONDITION(CondIntAtLeast);

// 22: V0 is a valid record.
GORV_AI_CONDITION(CondRecordIsValid);

// 23: V0 = V1 as two integers, else as two pointers; a mixed pair is false.
GORV_AI_CONDITION(CondVariablesEqual);

// 24: P0 list type code, V1 element, V2 list: the list holds the element.
GORV_AI_CONDITION(CondListContains);

// 25: the agent force's purpose is P0.
GORV_AI_CONDITION(CondAgentForcePurposeIs);

// 26: the agent district's purpose is P0.
GORV_AI_CONDITION(CondAgentDistrictPurposeIs);

// 27: the agent troops' purpose is P0.
GORV_AI_CONDITION(CondAgentTroopsPurposeIs);

// 28: V0 troops whose purpose is P1.
GORV_AI_CONDITION(CondTroopsPurposeIs);

// 29: V0 army unit whose AI action is P1.
GORV_AI_CONDITION(CondArmyUnitActionIs);

// 31: V0 = 1.
GORV_AI_CONDITION(CondIntIsOne);

// 37: V0 = P1.
GORV_AI_CONDITION(CondIntEqualsValue);

// 83: V0 force whose diplomacy wait date the current date has reached.
GORV_AI_CONDITION(CondForceWaitDateReached);

// 108: V0 district whose AI switch of selector P1 (0..17) is on.
GORV_AI_CONDITION(CondDistrictSwitchOn);

// 110: V0 district whose setting byte is P1 + 1 (P1 0..4).
GORV_AI_CONDITION(CondDistrictSettingIs);

// 111: V0 district whose mode byte of selector P1 (0 first, 1 third, 2 second) is the value of P2.
GORV_AI_CONDITION(CondDistrictModeIs);

// 115: environment value 5 equals P0 (for values 0, 1 and 2).
GORV_AI_CONDITION(CondEnvironmentValueIs);

// 116: V0 district: the player's own, or the player holds P1 per cent of the footholds, or a seeded draw.
GORV_AI_CONDITION(CondAimAtPlayer);

// 118: V0's second byte is P1.
GORV_AI_CONDITION(CondRecordSecondByteIs);

// 119: V0 facility of kind P1 (0..10).
GORV_AI_CONDITION(CondFacilityIsKind);

// 120: V0 force (not tested) whose rank has flag bit P1 (0..3).
GORV_AI_CONDITION(CondForceRankAllows);

// 121: V0 (not tested) carries the mutual protection flag.
GORV_AI_CONDITION(CondForceProtectFlag);

// 123: V0's (not tested) first byte is P1 + 1.
GORV_AI_CONDITION(CondRecordFirstByteIs);

// 124: V0 hex (not tested) whose map object is the facility of kind P1 (0..10).
GORV_AI_CONDITION(CondHexFacilityIsKind);

// The two bytes right after a record's common header, for the kinds whose
// layout starts with two bytes the trees test: an army unit (its kind, 1
// field army or 2 transport, then the low byte of its leader id) and a
// district (its force id, then its number within the force). False for
// other kinds, whose leading bytes no tree tests.
bool GetRecordLeadingBytes(const IGameData& record, int& nFirst, int& nSecond);
