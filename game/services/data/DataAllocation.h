#pragma once
// Where the data-file and message code takes the blocks it keeps: the copy of
// "msggame.bin", the tables of "msgdata.bin" and the loader object.

#include <cstddef>

namespace datafiles {

// pending: the game's global heap (GameAllocate / GameFree, and GameNew for
// the loader object). Until it is on this branch the blocks come from the C
// heap; like the global heap, a failed allocation gives null.
void* AllocateDataBlock(std::size_t nSize);
// Null is ignored.
void FreeDataBlock(void* pBlock);

} // namespace datafiles
