#include "game/services/data/DataAllocation.h"

#include <cstdlib>

namespace datafiles {

// pending: global heap; see the header.
void* AllocateDataBlock(std::size_t nSize)
{
    return std::malloc(nSize == 0 ? 1 : nSize);
}

void FreeDataBlock(void* pBlock)
{
    std::free(pBlock);
}

} // namespace datafiles
