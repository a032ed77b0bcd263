#pragma once
// Pushing a wait state for the game flow: the state holds the flow for a
// time, named for the log, and runs its completion callback at the end.

#include "game/services/scene/WaitState.h"

#include <cstdint>
#include <functional>

// Entries are added in steps of this many when the list is full.
inline constexpr std::uint32_t kWaitStateGrowStep = 64;

// Allocates a CWaitState from the list's allocator (tag {48, 0}, aligned to
// 16), gives it the wait time, the name and the callback, and appends it.
// The callback is consumed either way. False, with the list unchanged, when
// the state or the larger entry array cannot be had.
bool PushWaitState(SWaitStateList& list, const char* pszName, float fWaitTime,
                   std::function<void()>&& callback);
