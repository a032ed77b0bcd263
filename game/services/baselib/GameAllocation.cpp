#include "game/services/baselib/GameAllocation.h"

#include "game/services/baselib/GlobalHeap.h"

void* GameAllocate(std::size_t nSize)
{
    return GetGlobalHeap().Allocate(nSize);
}

void GameFree(void* pBlock)
{
    if (pBlock) GetGlobalHeap().Free(pBlock);
}
