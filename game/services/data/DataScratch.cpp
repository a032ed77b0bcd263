#include "game/services/data/DataScratch.h"

#include "game/services/baselib/GlobalHeap.h"

namespace datafiles {

void* GetScratchBufferIfFits(std::size_t nSize)
{
    return GetGameMemoryManager().GetScratchBuffer().GetIfFits(nSize);
}

} // namespace datafiles
