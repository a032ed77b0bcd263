#include "tests/support/CountingAllocator.h"

#include <cstdlib>

namespace testsupport {

bool CCountingAllocator::Admit()
{
    ++m_nRequests;
    if (m_nFailAfter == 0) return false;
    if (m_nFailAfter > 0) --m_nFailAfter;
    return true;
}

void* CCountingAllocator::Allocate(std::size_t nSize, const vexa::SAllocationTag*)
{
    const std::lock_guard lock(m_lock);
    if (!Admit()) return nullptr;
    void* const pBlock = std::malloc(nSize ? nSize : 1);
    if (pBlock) ++m_nLive;
    return pBlock;
}

void* CCountingAllocator::AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag*)
{
    const std::lock_guard lock(m_lock);
    if (!Admit()) return nullptr;
    if (nAlignment < sizeof(void*)) nAlignment = sizeof(void*);
    void* pBlock = nullptr;
    if (posix_memalign(&pBlock, nAlignment, nSize ? nSize : 1) != 0) return nullptr;
    ++m_nLive;
    return pBlock;
}

void* CCountingAllocator::Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag*)
{
    const std::lock_guard lock(m_lock);
    if (!Admit()) return nullptr;
    void* const pGrown = std::realloc(pBlock, nSize ? nSize : 1);
    if (pGrown && !pBlock) ++m_nLive;
    return pGrown;
}

void CCountingAllocator::Free(void* pBlock)
{
    if (!pBlock) return;
    const std::lock_guard lock(m_lock);
    --m_nLive;
    std::free(pBlock);
}

} // namespace testsupport
