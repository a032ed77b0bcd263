#pragma once
// An agent's blackboard: what the AI puts into it before the agent's tree
// runs (the agent type, an empty list register and the AI's own lists of
// the agent type) and the release of every typed list afterwards. The AI
// manager does both around each agent's run (CAIManager::Prepare*
// and Finish*); a troops instance is prepared once, when it is made.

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
bool PrepareAgentBlackboard(vexa::BehaviorTreeInstance& instance, int nAgentType);

// ReleaseHeapListEntries, which undoes the set-up, is the typed lists' own
// (game/ai/lists/HeapList.h).
