#pragma once
// The host functions through which a script steers the framework's frame
// loop, for the framework context and the task of its run:
//   PushSceneDatabase "i_b"      pushes the scene database of the name (its
//                                build left pending); true when pushed
//   PopSceneDatabase "i_i"       pops up to n entries; the number popped
//   SyncPushSceneDatabase "_"    finishes the pending build, helping the
//                                scheduler (or yielding without a task)
//   SetNextTaskGraph "i_b"       the task graph the scheduler switches to at
//                                the next frame boundary; false when the
//                                script runs for no task of a scheduler
//   CommitToNextRender "i_b"     the object rendered from the next frame
//                                on; false when the name is unknown
//   TrySyncOfInitialization "i_b" one build step of the named object; true
//                                when nothing is left to build
//   RandomF "ii_d"               the seed advanced n times (at least once)
//                                by s = 69069 s + 1, then (s >> 16) / 65535
// Each pushes one value and returns 1, except SyncPushSceneDatabase (0).

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script {

// The seed after nSteps steps of s = 69069 s + 1 (mod 2^32), in
// logarithmic time.
std::uint32_t AdvanceRandomSeed(std::uint32_t nSeed, std::uint32_t nSteps);

} // namespace pelk::script

namespace pelk::base {

using pelk::script::ScriptHostCall;

std::uint16_t PushSceneDatabase(ScriptHostCall& call);
std::uint16_t PopSceneDatabase(ScriptHostCall& call);
std::uint16_t SyncPushSceneDatabase(ScriptHostCall& call);
std::uint16_t SetNextTaskGraph(ScriptHostCall& call);
std::uint16_t CommitToNextRender(ScriptHostCall& call);
std::uint16_t TrySyncOfInitialization(ScriptHostCall& call);
std::uint16_t RandomF(ScriptHostCall& call);

} // namespace pelk::base
