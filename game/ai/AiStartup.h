#pragma once
// AI start-up and teardown. StartAI runs once during game start, before the
// world data root exists: it creates the AI manager, the game's behaviour-
// tree manager and the four level objects of the AI chain (force ->
// district -> troops -> army unit), configures the behaviour-tree system,
// loads the tree file "0000/bt.bin" and the AI parameter file
// "0000/param_s.bin", and clears the manager's route-cost cache. Records are
// registered only once a scenario or save is loaded (CAIManager::RegisterAll).
// StopAI runs once in the exit sequence and takes it all down again.
//
// A missing or malformed file does not stop the start: the AI then runs
// without trees or scripts, and every level without its tree runs no AI.

#include "game/ai/bt/BehaviorTreeSystem.h"

#include <cstdint>

class CQuarlBehaviorTreeManager;

inline constexpr const char* kAiTreeFileName = "0000/bt.bin";
inline constexpr const char* kAiScriptFileName = "0000/param_s.bin";

// The game's random source for the trees: it answers 1 on every call, so
// shuffles and chance nodes choose the same for the same state.
std::uint32_t AnswerOneRandom(vexa::BehaviorTreeSystem* pSystem);

// The settings the AI starts the behaviour-tree system with: the random
// source above, the condition dispatcher, no trace, the game memory
// manager's data allocator, the game's twelve memory classes with the
// overflow flag on.
vexa::BehaviorTreeSystemSettings GetGameBehaviorTreeSettings();

// 1 when the AI was started; 0 when it runs already (nothing changes then).
std::int32_t StartAI();
// Releases the scripts, every registration, the trees, the tree manager,
// the level objects and the manager, then shuts the behaviour-tree system
// down. Nothing without a running AI.
void StopAI();
// The AI manager's behaviour-tree manager; null while the AI is not running.
CQuarlBehaviorTreeManager* GetAIBehaviorTreeManager();
