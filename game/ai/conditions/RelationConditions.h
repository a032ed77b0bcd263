#pragma once
// The predicates that answer who belongs to whom and what lies next to
// what: forces (own, player's, allied, hostile, bordering), districts,
// persons' kinship and personalities, and footholds and areas bordering the
// agent's holdings. Each is called by DispatchAICondition with the words
// zero-padded to kConditionWordCapacity; the comment gives its id and what
// it reads (Pn a word, Vn the variable under word n's key, T(Pa,Pb) the
// record under key Pb converted by list type code Pa, A the agent force,
// D the agent district). Any failed read or invalid record is false.

#include "game/ai/conditions/ConditionDispatch.h"

// --- Forces ---

// 1: A valid, T(P0,P1) a force (not validity-tested; the none force
// counts): IsForceHostileTo (A's id, its id).
GORV_AI_CONDITION(CondAgentForceHostileTo);
// 2: A valid and T(P0,P1) (not validity-tested) are the same record.
GORV_AI_CONDITION(CondAgentForceIs);
// 9: T(P0,P1) and V2 valid forces with the same id.
GORV_AI_CONDITION(CondForceMatches);
// 15: V0 valid, A valid and not V0: a city of V0 reaches a foothold of A.
GORV_AI_CONDITION(CondForceBordersAgentForce);
// 16: V0 and A valid: A's alliance byte for V0's id is non-zero.
GORV_AI_CONDITION(CondAgentForceAlliedWith);
// 45: V0 district, V1 person: V1's former ruler is the ruler of the force
// of V0's force id byte (5014 for the none force).
GORV_AI_CONDITION(CondPersonLeftRulerOf);
// 62: V0, V1 forces: V0's relation toward V1 is at least P2; for an id of
// V1 above 51, P2 <= 0.
GORV_AI_CONDITION(CondRelationAtLeast);
// 63: V0 is the player's force.
GORV_AI_CONDITION(CondIsPlayerForce);

// --- Districts ---

// 7: the district of T(P0,P1) is the player's main district.
GORV_AI_CONDITION(CondDistrictIsPlayerMain);
// 8: the district of T(P0,P1) is D.
GORV_AI_CONDITION(CondAgentDistrictIs);
// 10: the district of T(P0,P1) and V2 have the same id.
GORV_AI_CONDITION(CondDistrictMatches);
// 64, 65: V0 is the player's ruler's district / a district of the player.
GORV_AI_CONDITION(CondIsPlayerRulerDistrict);
GORV_AI_CONDITION(CondIsPlayerDistrict);

// --- Persons ---

// 32, 33, 34: V0 governs an area / holds the second / the first post of
// his home city.
GORV_AI_CONDITION(CondPersonGovernsArea);
GORV_AI_CONDITION(CondPersonNamedByHomeCity);
GORV_AI_CONDITION(CondPersonNamedByHomeCityFirstSlot);
// 35: V0 person stands at V1 foothold (location code = foothold id).
GORV_AI_CONDITION(CondPersonAtFoothold);
// 47, 48: V1 is in V0's relation list B / A.
GORV_AI_CONDITION(CondInRelationListB);
GORV_AI_CONDITION(CondInRelationListA);
// 49: V1's kin group is V0's id. 50: V1's relation person is V0. 51: V0
// is V1's first or second linked person.
GORV_AI_CONDITION(CondKinGroupOf);
GORV_AI_CONDITION(CondRelationPersonIs);
GORV_AI_CONDITION(CondLinkedPersonIs);
// 113: a personality of V0 has an effect of kind P1. 114: V0 has the
// personality of id P1.
GORV_AI_CONDITION(CondPersonHasPersonalityEffect);
GORV_AI_CONDITION(CondPersonHasPersonality);
// 117: V1 facility needs no effect kind, or a personality of V0 person
// has it.
GORV_AI_CONDITION(CondPersonMeetsFacilityEffect);

// --- Footholds and areas ---

// 30: V0 army unit's home foothold is V1 foothold.
GORV_AI_CONDITION(CondArmyUnitHomeIs);
// 36: V0 foothold has force id 0. 39: V0 foothold is a city (id < 52).
GORV_AI_CONDITION(CondFootholdUnowned);
GORV_AI_CONDITION(CondFootholdIsCity);
// 38, 61: V0 area's hex is its city's hex / of terrain 17.
GORV_AI_CONDITION(CondAreaIsCityHex);
GORV_AI_CONDITION(CondAreaIsTerrain17);
// 6: a foothold of A neighbours V0 foothold.
GORV_AI_CONDITION(CondFootholdBordersAgentForce);
// 42: a neighbour foothold of V0 belongs to D.
GORV_AI_CONDITION(CondFootholdBordersAgentDistrict);
// 109: a neighbour area of V0 is a city hex or terrain-17 area whose
// foothold belongs to A.
GORV_AI_CONDITION(CondAreaBordersAgentFoothold);
// 112: V0 area holds a hex of a force hostile to V1, unless V1 holds all
// of it.
GORV_AI_CONDITION(CondAreaHasHostileHex);
