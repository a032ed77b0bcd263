#pragma once
// The predicates that measure the hex map: the distance between two
// places, whether a route joins them and whether it is cheap enough, and
// whether army units another force may target stand near a place. A place
// is the hex of a typed variable T(Pa,Pb) (GetBlackboardHexId; 48400 for
// none). Route costs between two areas' main hexes (areas below 500) go
// through the AI manager's area route-cost cache, cleared at each computer
// force's turn, which the move-cost node shares.

#include "game/ai/conditions/ConditionDispatch.h"

#include <cstdint>

class CForceData;

// 5: both hexes of T(P0,P1), T(P2,P3) exist and lie at most P4 steps apart.
GORV_AI_CONDITION(CondHexDistanceAtMost);
// 43: a route from T(P0,P1) to T(P2,P3) costs at most P4.
GORV_AI_CONDITION(CondRouteCostWithin);
// 55: the same with the limit read from the integer variable V4.
GORV_AI_CONDITION(CondRouteCostWithinVariable);
// 56: a route joins the hexes for the agent force (none without one).
GORV_AI_CONDITION(CondRouteExists);
// 84: V2 valid force: no army unit within P3 rings of T(P0,P1) is of a
// force V2 may target.
GORV_AI_CONDITION(CondNoTargetableArmyNear);

// The cost of the cheapest route from hex A to hex B within the limit, as
// ids 43 and 55 answer it: true with the cost when one exists. Pairs of
// area main hexes (areas below 500) are read from and written to the
// cache; they need a force, and without one the answer is false.
bool FindRouteCostWithin(int nHexA, int nHexB, std::int32_t nLimit, const CForceData* pAgentForce,
                         std::int32_t& nCost);
