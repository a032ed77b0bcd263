#pragma once
// The one shared buffer that every data file is read into: the game memory
// manager's scratch buffer. The next load overwrites it, so a caller copies
// what it keeps before loading another file.

#include "game/services/memory/GameMemoryManager.h"

#include <cstddef>

namespace datafiles {

inline constexpr std::size_t kScratchBufferCapacity = ScratchBuffer::kCapacity;

// The buffer when nSize does not exceed the capacity, else null (also when
// the block cannot be had).
void* GetScratchBufferIfFits(std::size_t nSize);

} // namespace datafiles
