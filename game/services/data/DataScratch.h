#pragma once
// The one shared buffer that every data file is read into. The next load
// overwrites it, so a caller copies what it keeps before loading another file.

#include <cstddef>

namespace datafiles {

// pending: the game memory manager's scratch buffer
// (GetGameMemoryManager().GetScratchBuffer(): GetIfFits and its capacity).
// Until the manager is on this branch, a block of this capacity is taken from
// the C heap on the first request and kept for the life of the program.
inline constexpr std::size_t kScratchBufferCapacity = 0x9E00000;

// The buffer when nSize does not exceed the capacity, else null (also when
// the block cannot be had).
void* GetScratchBufferIfFits(std::size_t nSize);

} // namespace datafiles
