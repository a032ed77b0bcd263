#include "engine/framework/FrameworkContext.h"

#include "engine/framework/ObjectNameTree.h"

#include <atomic>

namespace pelk {
namespace {

std::atomic<CFrameworkContext*> g_pFrameworkContext{nullptr};

} // namespace

CFrameworkContext::~CFrameworkContext()
{
    DestroyObjectNameTree(this);
    if (m_resources.m_pSlotBlock)
        ReleaseResourceTableSlots(m_resources, this);
}

vexa::FileService* CFrameworkContext::GetFileService() const
{
    return m_pEngineContext ? m_pEngineContext->GetFileService() : nullptr;
}

vexa::EngineThread* CFrameworkContext::CreateNamedThread(vexa::EngineThreadProc pEntry, void* pUserData,
                                                         std::uint32_t nStackBytes, int nPriorityIndex,
                                                         const char* pszName) const
{
    return vexa::CreateNamedThread(m_pEngineContext, pEntry, pUserData, nStackBytes, nPriorityIndex, pszName);
}

void CFrameworkContext::SetAllocators(vexa::IMemoryAllocator* pA, vexa::IMemoryAllocator* pB,
                                      vexa::IMemoryAllocator* pC, vexa::IMemoryAllocator* pD)
{
    m_pAllocatorA = pA;
    m_pAllocatorB = pB;
    m_pAllocatorC = pC;
    m_pAllocatorD = pD;
}

std::int64_t CFrameworkContext::GetClockFrequency() const
{
    // Without a context the time counter counts milliseconds.
    const std::int64_t nFrequency = m_pEngineContext ? m_pEngineContext->GetCounterFrequency() : 0;
    return nFrequency > 0 ? nFrequency : 1000;
}

CFrameworkContext* GetFrameworkContext()
{
    return g_pFrameworkContext.load(std::memory_order_acquire);
}

void SetFrameworkContext(CFrameworkContext* pContext)
{
    g_pFrameworkContext.store(pContext, std::memory_order_release);
}

} // namespace pelk
