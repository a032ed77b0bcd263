#pragma once
// Where the data-file and message code takes the blocks it keeps (the copy of
// "msggame.bin", the tables of "msgdata.bin"): the game's global heap. A
// failed allocation gives null.

#include <cstddef>

namespace datafiles {

void* AllocateDataBlock(std::size_t nSize);
// Null is ignored.
void FreeDataBlock(void* pBlock);

} // namespace datafiles
