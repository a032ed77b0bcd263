#include "engine/platform/memory/MemoryAllocator.h"

#include <atomic>
#include <cstring>

namespace vexa {
namespace {

std::atomic<IAllocationFailureHandler*> g_pFailureHandler{nullptr};

} // namespace

void* IMemoryAllocator::AllocateZeroed(std::size_t nSize, const SAllocationTag* pTag)
{
    void* const pBlock = Allocate(nSize, pTag);
    if (pBlock) std::memset(pBlock, 0, nSize);
    return pBlock;
}

void* IMemoryAllocator::AllocateAlignedZeroed(std::size_t nSize, std::size_t nAlignment,
                                              const SAllocationTag* pTag)
{
    void* const pBlock = AllocateAligned(nSize, nAlignment, pTag);
    if (pBlock) std::memset(pBlock, 0, nSize);
    return pBlock;
}

IMemoryAllocator* IMemoryAllocator::GetBaseAllocator()
{
    return nullptr;
}

bool IMemoryAllocator::CanServeAsHeap()
{
    return false;
}

bool IMemoryAllocator::Contains(const void*)
{
    return false;
}

IAllocationFailureHandler* SetAllocationFailureHandler(IAllocationFailureHandler* pHandler, bool bQueryOnly)
{
    if (bQueryOnly) return g_pFailureHandler.load(std::memory_order_acquire);
    g_pFailureHandler.store(pHandler, std::memory_order_release);
    return pHandler;
}

void NotifyAllocateFailed(std::size_t nSize, const SAllocationTag* pTag, IMemoryAllocator* pAllocator)
{
    if (IAllocationFailureHandler* const pHandler = g_pFailureHandler.load(std::memory_order_acquire))
        pHandler->OnAllocateFailed(nSize, pTag, pAllocator);
}

void NotifyAllocateAlignedFailed(std::size_t nSize, std::size_t nAlignment, const SAllocationTag* pTag)
{
    if (IAllocationFailureHandler* const pHandler = g_pFailureHandler.load(std::memory_order_acquire))
        pHandler->OnAllocateAlignedFailed(nSize, nAlignment, pTag);
}

void NotifyReallocateFailed(void* pBlock, std::size_t nSize, const SAllocationTag* pTag)
{
    if (IAllocationFailureHandler* const pHandler = g_pFailureHandler.load(std::memory_order_acquire))
        pHandler->OnReallocateFailed(pBlock, nSize, pTag);
}

void NotifyReallocateAlignedFailed(void* pBlock, std::size_t nSize, std::size_t nAlignment,
                                   const SAllocationTag* pTag)
{
    if (IAllocationFailureHandler* const pHandler = g_pFailureHandler.load(std::memory_order_acquire))
        pHandler->OnReallocateAlignedFailed(pBlock, nSize, nAlignment, pTag);
}

} // namespace vexa
