#pragma once
// The predicates that ask whether an attempt would work, with the very rules
// that decide the outcome when the order is carried out: the success grades
// of the strategy commands, the employment and search rolls (drawn from the
// seeded generator, so the same world state gives the same answer and
// asking changes nothing), the acceptance of a goodwill mission and the
// room for a gem's tactics. Every variable named must be a valid record.
//
// Grades: 0 the attempt fails, 1 it may succeed, 2 it is sure to. A graded
// strategy condition holds at grade 2, and at grade 1 too when the target
// belongs to the player's force (the AI dares more against the player).

#include "game/ai/conditions/ConditionDispatch.h"

// 82: V0 force, V1 executor, V2 and V3 forces: dual destruction available
// to the acting district and graded against (V2, V3); the player rule when
// the player's force is V2 or V3.
GORV_AI_CONDITION(CondDualDestructionLikely);
// 91: V2 foothold: command 23 against its city; player rule by V2's force.
GORV_AI_CONDITION(CondUnattendedHomeLikely);
// 95: V2 person: command 24; player rule by V2's force.
GORV_AI_CONDITION(CondEstrangeLikely);
// 99: V2 area: command 25 against its city; player rule by V2's force.
GORV_AI_CONDITION(CondHiddenPoisonLikely);
// 103: V2 area: command 26 and the area rating 1; no player rule.
GORV_AI_CONDITION(CondPlacationLikely);
// 53: V0 recruiter, V1 person: the employment roll succeeds.
GORV_AI_CONDITION(CondEmploymentSucceeds);
// 122: V0 force, V1 searcher, V2 area: search available and the person
// roll, else the treasure roll, finds something.
GORV_AI_CONDITION(CondSearchFinds);
// 60: V0 receiving force, V1 envoy, V2 sending force: relation level 5, or
// V0 accepts a goodwill proposal (kind 4) of V2 through V1.
GORV_AI_CONDITION(CondGoodwillAccepted);
// 78: V0 gem, V1 person: his tactics lack the gem's and have room.
GORV_AI_CONDITION(CondCanLearnGemTactics);
