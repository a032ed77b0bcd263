#pragma once
// pending: AI start-up and shutdown, in the form the behaviour-tree system,
// the tree manager and the AI script need until the AI manager is built.
// StartAI initialises the behaviour-tree system with the game's settings,
// makes and initialises the game's tree manager with the node classes of
// the node library, and loads the AI scripts (896 scripts, 8192 elements,
// entry 0 of "0000/param_s.bin"); a missing script file leaves every script
// empty, as the game runs without it. The real start-up also loads the
// tree pack "0000/bt.bin" and makes the agents' instances. StopAI releases
// the scripts first, then the manager and the system.

#include "game/ai/bt/BehaviorTreeSystem.h"

#include <cstdint>

class CQuarlBehaviorTreeManager;

inline constexpr const char* kAiScriptFileName = "0000/param_s.bin";

// The game's random source for the trees: it answers 1 on every call, so
// Probability nodes and shuffled Sequential orders are the same every run.
std::uint32_t AnswerOneRandom(vexa::BehaviorTreeSystem* pSystem);

// The settings the AI starts the behaviour-tree system with: the random
// source above, the condition dispatcher, no trace, the game memory
// manager's data allocator as the parent, the game's twelve memory classes
// with the overflow flag on.
vexa::BehaviorTreeSystemSettings GetGameBehaviorTreeSettings();

// False when the behaviour-tree system or the manager cannot start (nothing
// is kept running then).
bool StartAI();
void StopAI();
// The game's tree manager while the AI runs, else null.
CQuarlBehaviorTreeManager* GetAIBehaviorTreeManager();
