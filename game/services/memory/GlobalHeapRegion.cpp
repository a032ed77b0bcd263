#include "game/services/memory/GlobalHeapRegion.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> g_nGlobalHeapInUse{0};

} // namespace

// pending: the shell's AllocateFromGlobalHeap.
void* AllocateFromGlobalHeap(std::size_t nSize, int)
{
    int nExpected = 0;
    g_nGlobalHeapInUse.compare_exchange_strong(nExpected, 1, std::memory_order_acq_rel);
    return std::malloc(nSize);
}

bool IsGlobalHeapInUse()
{
    return g_nGlobalHeapInUse.load(std::memory_order_acquire) != 0;
}
