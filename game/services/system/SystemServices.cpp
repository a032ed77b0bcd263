#include "game/services/system/SystemServices.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <atomic>
#include <bit>
#include <cstdlib>

std::int64_t GetTimeMilliseconds()
{
    const vexa::EngineContext* const pContext = vexa::GetEngineContext();
    if (!pContext) return 0;
    const std::int64_t nFrequency = pContext->GetCounterFrequency();
    if (nFrequency <= 0) return 0;
    // Split so that the product cannot overflow for any counter value.
    const std::int64_t nCounter = vexa::GetTimeCounter();
    return nCounter / nFrequency * 1000 + nCounter % nFrequency * 1000 / nFrequency;
}

void* AllocateFromSystemHeap(std::size_t nSize)
{
    return std::aligned_alloc(16, (nSize + 15) / 16 * 16 + (nSize == 0 ? 16 : 0));
}

void FreeFromSystemHeap(void* pBlock)
{
    std::free(pBlock);
}

int FreeThroughAllocator(void* pBlock, vexa::IMemoryAllocator* pAllocator)
{
    if (pBlock && pAllocator) pAllocator->Free(pBlock);
    return 0;
}

std::uint32_t AtomicDecrementField(std::uint32_t& word, std::uint32_t nMask)
{
    if (nMask == 0) return 0;
    const std::uint32_t nLowest = nMask & (~nMask + 1);
    std::atomic_ref<std::uint32_t> atomicWord(word);
    std::uint32_t nOld = atomicWord.load();
    std::uint32_t nNew = 0;
    do {
        // Subtracting the field's lowest bit and keeping only the field
        // wraps within it (0 becomes the mask).
        nNew = (nOld & ~nMask) | ((nOld - nLowest) & nMask);
    } while (!atomicWord.compare_exchange_weak(nOld, nNew));
    return nNew & nMask;
}
