#include "engine/platform/context/EngineContext.h"

#include "engine/platform/files/FileService.h"
#include "host/Clock.h"

#include <mutex>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vexa {
namespace {

// The embedded allocator's geometry: 16-byte alignment, bins from 16 bytes,
// 16 bins.
constexpr unsigned kEmbeddedAlignmentShift = 4;
constexpr unsigned kEmbeddedMinBinShift = 4;
constexpr unsigned kEmbeddedBinCount = 16;

// Frequency of the millisecond clock used without a time-stamp counter.
constexpr std::int64_t kMillisecondFrequency = 1000;

static_assert(alignof(EngineContext) <= 8, "engine allocators align blocks to at least 8 bytes");

std::atomic<EngineContext*> g_pProcessContext{nullptr};
std::atomic<PlatformInfoQuery> g_pPlatformInfoQuery{&QueryPlatformInfo};

// The start of the millisecond clock.
const std::int64_t g_nProcessStartCounter = host::QueryCounter();

// Serialises acquisitions with one another and with the shutdown of a
// context, so two threads acquiring at once get one context, and an
// acquisition never reads a context that a shutdown is freeing. Recursive:
// a context whose initialisation fails is shut down inside its acquisition,
// and members of the shutdown chain may acquire. Never destroyed: a late
// acquisition at exit still finds it.
std::recursive_mutex& CreationLock()
{
    alignas(std::recursive_mutex) static unsigned char s_storage[sizeof(std::recursive_mutex)];
    static std::recursive_mutex* const s_pLock = ::new (static_cast<void*>(s_storage)) std::recursive_mutex;
    return *s_pLock;
}

// The process context with one more reference, or null. Called under the
// creation lock, so the context cannot be freed meanwhile; one whose last
// release has happened (its shutdown waits for the lock) is not handed out
// again.
EngineContext* TakeProcessContext()
{
    EngineContext* const pContext = g_pProcessContext.load(std::memory_order_acquire);
    return pContext && TryAddRefLocked(pContext) != 0 ? pContext : nullptr;
}

// Makes a live context the process context with one more reference; null
// when it is on its way out.
EngineContext* AdoptContext(EngineContext* pContext)
{
    if (TryAddRefLocked(pContext) == 0) return nullptr;
    g_pProcessContext.store(pContext, std::memory_order_release);
    return pContext;
}

} // namespace

SPlatformInfo QueryPlatformInfo()
{
    SPlatformInfo info;
#if defined(__x86_64__) || defined(__i386__)
    unsigned nEax = 0;
    unsigned nEbx = 0;
    unsigned nEcx = 0;
    unsigned nEdx = 0;
    if (__get_cpuid(0, &nEax, &nEbx, &nEcx, &nEdx) != 0 && nEax > 0) {
        info.m_bCpuInfoAvailable = true;
        if (__get_cpuid(1, &nEax, &nEbx, &nEcx, &nEdx) != 0)
            info.m_bTimeStampCounter = (nEdx & (1u << 4)) != 0;
    }
#else
    // Other processors have no CPUID; the host's monotonic counter serves as
    // the time-stamp counter.
    info.m_bCpuInfoAvailable = true;
    info.m_bTimeStampCounter = true;
#endif
    info.m_bCounterAvailable = host::kCounterFrequency > 0;
    return info;
}

PlatformInfoQuery SetPlatformInfoQuery(PlatformInfoQuery pQuery)
{
    return g_pPlatformInfoQuery.exchange(pQuery ? pQuery : &QueryPlatformInfo);
}

void EngineContext::AddToShutdownChain(CShutdownChainLink* pLink)
{
    if (!pLink) return;
    const std::lock_guard lock(m_chainLock);
    CShutdownChainLink** ppEnd = &m_pShutdownChain;
    while (*ppEnd) {
        if (*ppEnd == pLink) return;
        ppEnd = &(*ppEnd)->m_pNextLink;
    }
    pLink->m_pNextLink = nullptr;
    *ppEnd = pLink;
}

bool EngineContext::Initialize(void* pBlock, std::size_t nBlockSize, const SEngineContextParams& params)
{
    const SPlatformInfo info = g_pPlatformInfoQuery.load()();
    m_bCpuInfoAvailable = info.m_bCpuInfoAvailable;
    m_bTimeStampCounter = info.m_bCpuInfoAvailable && info.m_bTimeStampCounter;
    const bool bUseCounter = m_bTimeStampCounter && info.m_bCounterAvailable;
    m_bUsePerformanceCounter.store(bUseCounter, std::memory_order_relaxed);
    m_nCounterFrequency.store(bUseCounter ? host::kCounterFrequency : kMillisecondFrequency,
                              std::memory_order_relaxed);

    bool bReady = true;
    if (pBlock) {
        bReady = m_embeddedAllocator.Init(pBlock, nBlockSize, kEmbeddedAlignmentShift, kEmbeddedMinBinShift,
                                          kEmbeddedBinCount);
    }
    AddRefLocked(this);
    if (bReady && params.m_nFileServiceFlags != 0) {
        bReady = CreateContextFileService(params, *m_pAllocator, &m_fileService);
    }
    if (!bReady) {
        // Shuts the context down and clears the process context.
        ReleaseLocked(this);
        return false;
    }
    return true;
}

void EngineContext::Destroy()
{
    const std::lock_guard creation(CreationLock());
    CShutdownChainLink* pLink = nullptr;
    {
        const std::lock_guard lock(m_chainLock);
        pLink = m_pShutdownChain;
        m_pShutdownChain = nullptr;
    }
    while (pLink) {
        CShutdownChainLink* const pNext = pLink->m_pNextLink;
        pLink->m_pNextLink = nullptr;
        pLink->ReleaseAtShutdown();
        pLink = pNext;
    }
    DestroyContextFileService(m_fileService, *m_pAllocator);
    m_embeddedAllocator.Detach();

    EngineContext* pSelf = this;
    g_pProcessContext.compare_exchange_strong(pSelf, nullptr, std::memory_order_acq_rel);

    IMemoryAllocator* const pAllocator = m_pAllocator;
    const bool bInBlock = m_bInBlock;
    this->~EngineContext();
    if (!bInBlock) pAllocator->Free(this);
}

SEngineContextParams MakeEngineContextParams(const FileServiceConfig& config)
{
    return SEngineContextParams{config.m_nFlags,           config.m_nHandleCount,     config.m_nExtraMounts,
                                config.m_nWorkerPriority,  config.m_nBlockCacheBytes, config.m_nMirrorEntries,
                                nullptr};
}

EngineContext* AcquireEngineContext(IMemoryAllocator* pAllocator, const SEngineContextParams* pParams)
{
    const std::lock_guard creation(CreationLock());
    if (EngineContext* const pExisting = TakeProcessContext()) return pExisting;
    if (pParams && pParams->m_pAdoptContext) return AdoptContext(pParams->m_pAdoptContext);
    if (!pAllocator || !pAllocator->IsThreadSafe()) return nullptr;

    void* const pMemory = pAllocator->Allocate(sizeof(EngineContext), &kAllocationTagEngineSystem);
    if (!pMemory) return nullptr;
    EngineContext* const pContext = ::new (pMemory) EngineContext;
    pContext->m_pAllocator = pAllocator;
    g_pProcessContext.store(pContext, std::memory_order_release);
    if (!pContext->Initialize(nullptr, 0, pParams ? *pParams : kDefaultEngineContextParams)) return nullptr;
    return pContext;
}

EngineContext* AcquireEngineContextInBlock(void* pBlock, std::size_t nBlockSize,
                                           const SEngineContextParams* pParams)
{
    const std::lock_guard creation(CreationLock());
    if (pParams && pParams->m_pAdoptContext) return AdoptContext(pParams->m_pAdoptContext);
    if (EngineContext* const pExisting = TakeProcessContext()) return pExisting;
    if (!pBlock || nBlockSize <= sizeof(EngineContext)) return nullptr;

    // The context takes the last bytes of the block, on its own alignment.
    const auto nBase = reinterpret_cast<std::uintptr_t>(pBlock);
    const std::uintptr_t nContext =
        (nBase + nBlockSize - sizeof(EngineContext)) & ~(alignof(EngineContext) - 1);
    if (nContext <= nBase) return nullptr;
    EngineContext* const pContext = ::new (reinterpret_cast<void*>(nContext)) EngineContext;
    pContext->m_pAllocator = &pContext->m_embeddedAllocator;
    pContext->m_bInBlock = true;
    g_pProcessContext.store(pContext, std::memory_order_release);
    const SEngineContextParams& params = pParams ? *pParams : kDefaultEngineContextParams;
    if (!pContext->Initialize(pBlock, nContext - nBase, params)) return nullptr;
    return pContext;
}

EngineContext* GetEngineContext()
{
    return g_pProcessContext.load(std::memory_order_acquire);
}

std::int64_t GetTimeCounter()
{
    const EngineContext* const pContext = GetEngineContext();
    const std::int64_t nCounter = host::QueryCounter();
    if (pContext && pContext->UsesPerformanceCounter()) return nCounter;
    return (nCounter - g_nProcessStartCounter) / (host::kCounterFrequency / kMillisecondFrequency);
}

std::int64_t GetTimeCounterFrequency()
{
    const EngineContext* const pContext = GetEngineContext();
    return pContext ? pContext->GetCounterFrequency() : kMillisecondFrequency;
}

} // namespace vexa
