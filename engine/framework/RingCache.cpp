#include "engine/framework/RingCache.h"

#include "engine/framework/Tasks.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/Sync.h"
#include "host/Thread.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};

} // namespace

RingCache::~RingCache()
{
    StopRingCache(*this);
}

void RingCache::Signal()
{
    if (m_pEvent) m_pEvent->Set();
}

void RingCache::Fill()
{
    while (true) {
        const std::uint32_t nState = m_nState.load(std::memory_order_acquire);
        if ((nState & (kRingCacheStop | kRingCacheResetRequest)) != 0 ||
            (nState & kRingCacheStateMask) == kRingCachePaused)
            return;
        const std::uint32_t nRead = m_nRead.load(std::memory_order_acquire);
        const std::uint32_t nWrite = m_nWrite.load(std::memory_order_relaxed);
        const std::uint32_t nFree = nWrite < nRead ? nRead - nWrite : kRingCacheBytes - (nWrite - nRead);
        const std::uint32_t nRoom = nFree > kRingCacheChunkBytes ? nFree - kRingCacheChunkBytes : 0;
        const std::uint32_t nChunk = std::min({kRingCacheChunkBytes, kRingCacheBytes - nWrite, nRoom});
        if (nChunk == 0) {
            m_nState.store((nState & ~kRingCacheStateMask) | kRingCachePaused, std::memory_order_release);
            return;
        }
        const std::uint64_t nGot = m_pSource.load()->Read(m_pBuffer, nWrite, nChunk);
        m_nWrite.store(static_cast<std::uint32_t>((nWrite + nGot) % kRingCacheBytes), std::memory_order_release);
        if (nGot < nChunk) {
            // Positions first, then the state: a reader that sees the source
            // exhausted also sees every byte written.
            std::uint32_t nOld = m_nState.load();
            while (!m_nState.compare_exchange_weak(nOld, (nOld & ~kRingCacheStateMask) | kRingCacheExhausted)) {
            }
            return;
        }
    }
}

std::uint32_t RingCache::LoadingThreadMain()
{
    while ((m_nState.load(std::memory_order_acquire) & kRingCacheStop) == 0) {
        const std::uint32_t nState = m_nState.load(std::memory_order_acquire);
        if ((nState & kRingCacheResetRequest) != 0 || !m_pSource) {
            m_nRead.store(0);
            m_nWrite.store(0);
            std::uint32_t nOld = m_nState.load();
            while (!m_nState.compare_exchange_weak(nOld, nOld & kRingCacheStop)) {
            }
        } else if ((nState & kRingCacheStartRequest) != 0) {
            std::uint32_t nOld = m_nState.load();
            while (!m_nState.compare_exchange_weak(
                nOld, (nOld & ~(kRingCacheStartRequest | kRingCacheStateMask)) | kRingCacheFilling)) {
            }
            Fill();
        }
        if ((m_nState.load() & (kRingCacheStop | kRingCacheResetRequest | kRingCacheStartRequest)) == 0 ||
            !m_pSource)
            m_pEvent->Wait();
    }
    return 0;
}

std::uint64_t RingCache::Consume(std::uint8_t* pDestination, std::uint64_t nCount)
{
    if (!m_pSource || nCount == 0) return 0;
    std::uint64_t nDone = 0;
    while (true) {
        const std::uint32_t nState = m_nState.load(std::memory_order_acquire) & kRingCacheStateMask;
        if (nState == kRingCacheIdle || nState == kRingCachePaused) {
            m_nState.fetch_or(kRingCacheStartRequest);
            Signal();
            host::YieldThread();
        }
        const std::uint32_t nRead = m_nRead.load(std::memory_order_relaxed);
        const std::uint32_t nWrite = m_nWrite.load(std::memory_order_acquire);
        if (nRead == nWrite) {
            if (nState == kRingCacheExhausted) return nDone;
            host::YieldThread();
            continue;
        }
        const std::uint32_t nAvailable = nWrite > nRead ? nWrite - nRead : kRingCacheBytes - nRead;
        const std::uint32_t nStep = static_cast<std::uint32_t>(std::min<std::uint64_t>(nAvailable, nCount - nDone));
        if (pDestination) std::memcpy(pDestination + nDone, m_pBuffer + nRead, nStep);
        m_nRead.store((nRead + nStep) % kRingCacheBytes, std::memory_order_release);
        nDone += nStep;
        if ((m_nState.load() & kRingCacheStateMask) == kRingCachePaused) Signal();
        if (nDone == nCount) return nDone;
    }
}

std::uint64_t RingCache::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    return RingCacheRead(*this, pBuffer, nOffset, nCount);
}

std::uint64_t RingCache::Skip(std::uint64_t nCount)
{
    return RingCacheSkip(*this, nCount);
}

std::uint64_t RingCacheRead(RingCache& cache, void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    return cache.Consume(static_cast<std::uint8_t*>(pBuffer) + nOffset, nCount);
}

std::uint64_t RingCacheSkip(RingCache& cache, std::uint64_t nCount)
{
    return cache.Consume(nullptr, nCount);
}

bool RingCache::ReadByte(std::uint8_t& nByte)
{
    return Consume(&nByte, 1) == 1;
}

void RingCache::Close()
{
    CloseRingCacheStream(*this);
}

bool StartRingCache(RingCache& cache, vexa::IMemoryAllocator* pAllocator, std::uint32_t nStackBytes,
                    std::uint32_t nPriorityLevel, std::uint32_t nThirdWord)
{
    (void)nThirdWord;
    if (!pAllocator || cache.m_pThread) return false;
    cache.m_pBuffer = static_cast<std::uint8_t*>(pAllocator->Allocate(kRingCacheBytes, &kFrameworkTag));
    if (!cache.m_pBuffer) return false;
    cache.m_pAllocator = pAllocator;
    cache.m_nState.store(0);
    cache.m_nRead.store(0);
    cache.m_nWrite.store(0);
    cache.m_pEvent = new (std::nothrow) host::CEvent(host::EEventReset::kAuto, false);
    cache.m_pThread = new (std::nothrow) host::CThread;
    if (!cache.m_pEvent || !cache.m_pThread ||
        !cache.m_pThread->Create([&cache] { return cache.LoadingThreadMain(); }, "PELKRingCacheLoadingThread",
                                 nStackBytes, GetThreadPriorityForLevel(nPriorityLevel))) {
        delete cache.m_pThread;
        delete cache.m_pEvent;
        cache.m_pThread = nullptr;
        cache.m_pEvent = nullptr;
        pAllocator->Free(cache.m_pBuffer);
        cache.m_pBuffer = nullptr;
        return false;
    }
    cache.m_pThread->Resume();
    return true;
}

void CloseRingCacheStream(RingCache& cache)
{
    if (cache.m_pThread) {
        cache.m_nState.fetch_or(kRingCacheResetRequest);
        cache.Signal();
        while (cache.m_nState.load() & kRingCacheResetRequest) host::YieldThread();
    }
    if (vexa::IInputStream* pSource = cache.m_pSource.exchange(nullptr)) pSource->Close();
}

void AttachRingCacheStream(RingCache& cache, vexa::IInputStream* pSource)
{
    CloseRingCacheStream(cache);
    cache.m_pSource = pSource;
    cache.m_nState.fetch_or(kRingCacheStartRequest);
    cache.Signal();
}

void StopRingCache(RingCache& cache)
{
    if (cache.m_pThread) {
        cache.m_nState.fetch_or(kRingCacheStop);
        cache.Signal();
        cache.m_pThread->Wait();
        delete cache.m_pThread;
        cache.m_pThread = nullptr;
        delete cache.m_pEvent;
        cache.m_pEvent = nullptr;
    }
    if (cache.m_pBuffer && cache.m_pAllocator) cache.m_pAllocator->Free(cache.m_pBuffer);
    cache.m_pBuffer = nullptr;
}

} // namespace pelk
