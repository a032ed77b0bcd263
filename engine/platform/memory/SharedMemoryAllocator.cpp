#include "engine/platform/memory/SharedMemoryAllocator.h"

// The interface has no code of its own; this unit keeps the header compiled
// with the library's flags.
