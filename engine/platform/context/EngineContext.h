#pragma once
// The process-wide engine context: it owns the engine's allocator, the clock
// settings and the file service, and it is the first engine object a program
// acquires. Further acquisitions add references; the last release shuts the
// context down.
//
//   EngineContext* pContext = AcquireEngineContext(&allocator, &params);
//   ...
//   ReleaseLocked(pContext);

#include "engine/platform/context/ContextFileService.h"
#include "engine/platform/context/Resource.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vexa {

struct FileServiceConfig;

class EngineContext;

// Creation parameters. The first six words are the file service's settings
// (flag word 0: no file service is created); the last names an existing
// context to adopt instead of making one.
struct SEngineContextParams {
    std::uint32_t m_nFileServiceFlags = 0;
    std::int32_t m_nHandleCount = 0;
    std::int32_t m_nExtraMounts = 0;
    std::int32_t m_nWorkerPriority = 0;
    std::int32_t m_nBlockCacheBytes = 0;
    std::int32_t m_nMirrorEntries = 0;
    EngineContext* m_pAdoptContext = nullptr;
};

// What a context is created with when no parameters are given: the current
// drive mounted, all three devices, five handles, worker priority 1, no
// caches.
inline constexpr SEngineContextParams kDefaultEngineContextParams{0x20007, 5, 0, 1, 0, 0, nullptr};

// What the context learns of the machine when it starts. The high-resolution
// counter is trusted only on a processor that reports a time-stamp counter;
// otherwise the engine times itself with a millisecond clock.
struct SPlatformInfo {
    bool m_bCpuInfoAvailable = false; // the processor reports leaves beyond leaf 0
    bool m_bTimeStampCounter = false; // leaf 1 reports a time-stamp counter
    bool m_bCounterAvailable = false; // the high-resolution counter gives its frequency
};

// The machine as it is: CPUID where the processor has it (elsewhere the
// monotonic counter is taken as present), and the host counter.
SPlatformInfo QueryPlatformInfo();

// Replaces how contexts created from now on learn the machine, so that a
// test can stand in a machine without a time-stamp counter. Null restores
// QueryPlatformInfo. Yields the previous query.
using PlatformInfoQuery = SPlatformInfo (*)();
PlatformInfoQuery SetPlatformInfoQuery(PlatformInfoQuery pQuery);

// An object on the context's shutdown chain: at shutdown the context calls
// ReleaseAtShutdown on each, in the order they were added, and empties the
// chain. The object may free itself from there.
class CShutdownChainLink {
public:
    virtual ~CShutdownChainLink() = default;
    virtual void ReleaseAtShutdown() = 0;

private:
    friend class EngineContext;
    CShutdownChainLink* m_pNextLink = nullptr;
};

class EngineContext final : public CLockedResource {
public:
    // The allocator every engine object of the context is taken from.
    IMemoryAllocator* GetAllocator() const { return m_pAllocator; }
    // The file service, or null when none was created.
    FileService* GetFileService() const { return m_fileService.m_pService; }

    bool IsCpuInfoAvailable() const { return m_bCpuInfoAvailable; }
    bool HasTimeStampCounter() const { return m_bTimeStampCounter; }
    // Whether GetTimeCounter reads the high-resolution counter.
    bool UsesPerformanceCounter() const { return m_bUsePerformanceCounter.load(std::memory_order_relaxed); }
    // Ticks per second of GetTimeCounter: the counter's frequency, or 1000
    // for the millisecond clock.
    std::int64_t GetCounterFrequency() const { return m_nCounterFrequency.load(std::memory_order_relaxed); }
    // Whether the context lives at the end of a block handed to it.
    bool IsInBlock() const { return m_bInBlock; }

    // Appends an object to the shutdown chain (null is ignored). An object
    // is on one chain at most and stays on it until shutdown.
    void AddToShutdownChain(CShutdownChainLink* pLink);

private:
    friend EngineContext* AcquireEngineContext(IMemoryAllocator*, const SEngineContextParams*);
    friend EngineContext* AcquireEngineContextInBlock(void*, std::size_t, const SEngineContextParams*);

    EngineContext() = default;
    ~EngineContext() override = default;

    bool Initialize(void* pBlock, std::size_t nBlockSize, const SEngineContextParams& params);
    // The shutdown: the chain first to last, the file service, the embedded
    // allocator, then the context itself; the process context is cleared.
    void Destroy() override;

    bool m_bCpuInfoAvailable = false;
    bool m_bTimeStampCounter = false;
    bool m_bInBlock = false;
    // Read by GetTimeCounter on any thread.
    std::atomic<bool> m_bUsePerformanceCounter{false};
    std::atomic<std::int64_t> m_nCounterFrequency{0};
    IMemoryAllocator* m_pAllocator = nullptr;
    // Used when the context lives in a block handed to it.
    CContextLockedAllocator m_embeddedAllocator;
    SContextFileService m_fileService;
    std::mutex m_chainLock; // guards the chain
    CShutdownChainLink* m_pShutdownChain = nullptr;
};

// The process context, acquired: an existing one gains a reference; one
// named by the parameters is adopted; otherwise a new one is made from the
// allocator, which must be thread-safe. Without parameters the defaults
// above apply. Null when no context can be had (no allocator, an allocator
// that is not thread-safe, no memory, a file service that cannot be
// created).
// The parameters of a context whose file service runs with the given
// configuration.
SEngineContextParams MakeEngineContextParams(const FileServiceConfig& config);

EngineContext* AcquireEngineContext(IMemoryAllocator* pAllocator, const SEngineContextParams* pParams);

// The same over a block of memory: the context is built in the last bytes of
// the block and the rest becomes its own allocator (alignment 16, 16 bins).
// Null for a block too small to hold the context and an allocator.
EngineContext* AcquireEngineContextInBlock(void* pBlock, std::size_t nBlockSize,
                                           const SEngineContextParams* pParams);

// The process context (no reference is taken), or null.
EngineContext* GetEngineContext();

// The engine's time counter: the high-resolution counter when the process
// context uses it, otherwise milliseconds since the process started.
std::int64_t GetTimeCounter();
// Ticks per second of GetTimeCounter: the process context's frequency, or
// 1000 (milliseconds) without a process context.
std::int64_t GetTimeCounterFrequency();

} // namespace vexa
