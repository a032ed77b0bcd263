#include "game/services/data/DataAllocation.h"

#include "game/services/baselib/GameAllocation.h"

namespace datafiles {

void* AllocateDataBlock(std::size_t nSize)
{
    return GameAllocate(nSize == 0 ? 1 : nSize);
}

void FreeDataBlock(void* pBlock)
{
    GameFree(pBlock);
}

} // namespace datafiles
