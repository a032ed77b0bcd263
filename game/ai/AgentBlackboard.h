#pragma once
// pending: the AI manager's set-up and release of an agent's blackboard, in
// the least form the behaviour-tree nodes need until the AI manager runs its
// agents on the core's tree instances. The real manager does the same at
// the start and the end of each agent's decision, with its agent records.

#include "game/ai/lists/HeapList.h"

namespace vexa {
class BehaviorTreeInstance;
} // namespace vexa

// Puts an empty "HeapListInfo" registry and "AgentType" into the instance's
// blackboard, and the AI's own lists of the agent type under their fixed
// names: type 4 "TARGET_FORCE_LIST"; type 3 "CAUTION_FOOTHOLD_LIST",
// "CAUTION_TROOPS_LIST", "CAUTION_ARMY_LIST" and "AREA_OF_INFLUENCE".
// A set-up that was not released yet is released first. False, with nothing
// kept, when the instance has no blackboard or memory runs out.
bool SetUpAgentBlackboard(vexa::BehaviorTreeInstance& instance, int nAgentType);

// ReleaseHeapListEntries, which undoes the set-up, is the typed lists' own
// (game/ai/lists/HeapList.h).
