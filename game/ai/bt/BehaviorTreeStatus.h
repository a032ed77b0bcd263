#pragma once
// The status every node's Execute answers.

#include <cstdint>

namespace vexa {

using BehaviorTreeStatus = std::int32_t;

inline constexpr BehaviorTreeStatus kBehaviorTreeNone = 0;    // no result
inline constexpr BehaviorTreeStatus kBehaviorTreeSuccess = 1; // finished successfully
inline constexpr BehaviorTreeStatus kBehaviorTreeFailure = 2; // finished unsuccessfully, or nothing to run
inline constexpr BehaviorTreeStatus kBehaviorTreeRunning = 3; // not finished: resumed on the next tick

// The Parallel node's mark for a child that could not execute at entry.
inline constexpr BehaviorTreeStatus kBehaviorTreeStatusNotExecutable = 4;

// A saved order or status array holds one entry per child of its node; a
// length above this is refused before anything is allocated, and the
// instance then checks the length against the node's child count.
inline constexpr std::int32_t kMaxSavedArrayLength = 4096;

} // namespace vexa
