#include "game/services/data/DataScratch.h"

#include <cstdlib>

namespace datafiles {

// pending: game memory manager's scratch buffer; see the header.
void* GetScratchBufferIfFits(std::size_t nSize)
{
    if (nSize > kScratchBufferCapacity) return nullptr;
    // Taken once and never given back, as the manager's buffer lives for the
    // whole run.
    static void* const s_pBlock = std::malloc(kScratchBufferCapacity);
    return s_pBlock;
}

} // namespace datafiles
