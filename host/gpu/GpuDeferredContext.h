#pragma once
// Deferred contexts, the same over every back-end: each call is checked and
// recorded as a step that repeats it on the context that later executes
// the command list (the immediate context, or another deferred one). The
// pipeline state is recorded as a whole before each draw or dispatch whose
// state changed since the last, so a list replays from the default state.
//
// Maps: only a discard map of a dynamic buffer may be recorded (as on the
// old API); the bytes written are kept with the list and written at replay
// through a discard map there. Queries may begin and end on a deferred
// context; their data is asked of the immediate one.
#include "host/gpu/GpuDevice.h"

namespace host::gpu {

Result CreateDeferredGpuContext(IGpuDevice* device, GpuRef<CGpuDeferredContext>* context);

}  // namespace host::gpu
