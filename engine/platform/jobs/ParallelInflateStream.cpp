#include "engine/platform/jobs/ParallelInflateStream.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/Sync.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>

namespace vexa {
namespace detail {

// Hand-over states of a worker. The reader moves a worker from idle to
// loaded and signals it; the worker moves it to inflated; the reader takes
// the result and moves it back to idle. Stop and stopped end the thread.
enum EInflateWorkerState : std::int32_t {
    kWorkerIdle = 0,
    kWorkerLoaded = 10,
    kWorkerInflated = 20,
    kWorkerStopRequested = 30,
    kWorkerStopped = 40,
};

// One "zlib_worker" and its two buffers. Between the reader's hand-over
// (state 10 plus the signal) and the worker's completion (state 20) only the
// worker touches the record and the buffers; at every other time only the
// reader does.
struct SInflateWorker {
    std::uint8_t* m_pOutput = nullptr;
    std::uint8_t* m_pInput = nullptr;
    EngineThread* m_pThread = nullptr;
    IInputStream* m_pSource = nullptr;
    std::uint32_t m_nReadPos = 0;       // next output byte the reader takes
    std::uint32_t m_nAvailable = 0;     // output bytes of the block (set by the worker)
    std::uint32_t m_nInputCapacity = 0; // bytes of the input buffer
    std::uint32_t m_nBlockSize = 0;     // compressed bytes of the block held; 0: no block
    std::uint32_t m_nMaxOutput = 0;     // the stream's block output size
    std::uint32_t m_nFollowingSize = 0; // the count behind the block; 0: it is the last
    std::int32_t m_nInflateResult = 0;  // zlib's result for the block (set by the worker)
    // The next block could not be loaded on this worker; the stream fails
    // when the reader reaches it.
    EInflateStreamError m_eLoadError = EInflateStreamError::kNone;
    std::atomic<std::int32_t> m_nState{kWorkerIdle};
};

} // namespace detail

namespace {

using detail::SInflateWorker;

constexpr SAllocationTag kBufferTag{kTagDeviceBuffers, 0, 0};
constexpr std::uint64_t kBlockSlackBytes = 128;
constexpr std::uint32_t kCountBytes = 4;
constexpr std::uint32_t kArenaAlignment = 16;

static_assert(alignof(SInflateWorker) <= 16, "worker records follow buffers rounded to 16 bytes");

struct SStreamSizes {
    std::uint64_t m_nOutput = 0; // per-worker output buffer
    std::uint64_t m_nInput = 0;  // per-worker input buffer
    std::uint64_t m_nStride = 0;
    std::uint64_t m_nTotal = 0;
};

constexpr std::uint64_t RoundUp16(std::uint64_t n)
{
    return (n + 15) & ~std::uint64_t{15};
}

// Output buffer: the block size rounded to 16. Input buffer: 1.2 times that,
// rounded to 16, which holds a block that did not compress plus zlib's
// framing and the next count. The input capacity is a 32-bit count.
bool ComputeSizes(std::uint32_t nMaxBlockOutput, std::uint32_t nWorkerCount, SStreamSizes* pSizes)
{
    if (nMaxBlockOutput == 0 || nWorkerCount == 0) return false;
    SStreamSizes sizes;
    sizes.m_nOutput = RoundUp16(nMaxBlockOutput);
    sizes.m_nInput = RoundUp16(12 * sizes.m_nOutput / 10);
    if (sizes.m_nInput > 0xFFFFFFFFu) return false;
    sizes.m_nStride = sizes.m_nOutput + sizes.m_nInput;
    std::uint64_t nBuffers = 0;
    std::uint64_t nRecords = 0;
    if (__builtin_mul_overflow(sizes.m_nStride, std::uint64_t{nWorkerCount}, &nBuffers)) return false;
    nRecords = std::uint64_t{nWorkerCount} * sizeof(SInflateWorker);
    if (__builtin_add_overflow(nBuffers, nRecords + kBlockSlackBytes, &sizes.m_nTotal)) return false;
    if (sizes.m_nTotal > static_cast<std::uint64_t>(SIZE_MAX)) return false;
    *pSizes = sizes;
    return true;
}

std::uint32_t ReadCount(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// zlib's memory for one call, handed out in zero-filled 16-byte-aligned
// pieces and never given back; once it is used up every request fails.
struct SInflateArena {
    alignas(kArenaAlignment) unsigned char m_bytes[kInflateArenaBytes];
    std::uint32_t m_nUsed = 0;
};

voidpf ArenaAlloc(voidpf pOpaque, uInt nItems, uInt nSize)
{
    auto* const pArena = static_cast<SInflateArena*>(pOpaque);
    const std::uint64_t nBytes = RoundUp16(std::uint64_t{nItems} * nSize);
    if (nBytes > kInflateArenaBytes - pArena->m_nUsed) return Z_NULL;
    unsigned char* const pPiece = pArena->m_bytes + pArena->m_nUsed;
    pArena->m_nUsed += static_cast<std::uint32_t>(nBytes);
    std::memset(pPiece, 0, nBytes);
    return pPiece;
}

void ArenaFree(voidpf /*pOpaque*/, voidpf /*pAddress*/) {}

std::uint32_t InflateWorkerEntry(EngineThread* pThread, void* pUserData)
{
    SInflateWorker& worker = *static_cast<SInflateWorker*>(pUserData);
    // The state is looked at before every wait, not only after one: the
    // reader may hand over a block right after opening the start gate, and
    // an auto-reset event that is set twice before anyone waits wakes once,
    // so that hand-over's signal may already have been spent on the gate.
    for (;;) {
        const std::int32_t nState = worker.m_nState.load(std::memory_order_acquire);
        if (nState == detail::kWorkerLoaded) {
            const SInflateBlockResult result =
                InflateBlock(worker.m_pInput, worker.m_nBlockSize, worker.m_pOutput, worker.m_nMaxOutput);
            worker.m_nAvailable = result.m_nOutputBytes;
            worker.m_nInflateResult = result.m_nCode;
            worker.m_nState.store(detail::kWorkerInflated, std::memory_order_release);
        } else if (nState == detail::kWorkerStopRequested) {
            worker.m_nState.store(detail::kWorkerStopped, std::memory_order_release);
            return 0;
        }
        pThread->WaitForSignal();
    }
}

// Waits (yielding) while the worker inflates.
std::int32_t WaitWhileLoaded(const SInflateWorker& worker)
{
    std::int32_t nState = worker.m_nState.load(std::memory_order_acquire);
    while (nState == detail::kWorkerLoaded) {
        host::YieldThread();
        nState = worker.m_nState.load(std::memory_order_acquire);
    }
    return nState;
}

} // namespace

SInflateBlockResult InflateBlock(const void* pInput, std::uint32_t nInputSize, void* pOutput,
                                 std::uint32_t nOutputCapacity)
{
    SInflateArena arena;
    z_stream stream{};
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(pInput));
    stream.avail_in = nInputSize;
    stream.next_out = static_cast<Bytef*>(pOutput);
    stream.avail_out = nOutputCapacity;
    stream.zalloc = &ArenaAlloc;
    stream.zfree = &ArenaFree;
    stream.opaque = &arena;

    SInflateBlockResult result;
    // The library's own version and structure size: the ones the stream
    // was written against (1.2.3, 88 bytes) are refused by this zlib.
    result.m_nCode = inflateInit(&stream);
    if (result.m_nCode == Z_OK) {
        result.m_nCode = inflate(&stream, Z_FINISH);
        if (result.m_nCode == Z_STREAM_END) result.m_nOutputBytes = static_cast<std::uint32_t>(stream.total_out);
        inflateEnd(&stream);
    }
    result.m_nArenaBytes = arena.m_nUsed;
    return result;
}

std::uint64_t GetParallelInflateStreamMemorySize(std::uint32_t nMaxBlockOutput, std::uint32_t nWorkerCount)
{
    SStreamSizes sizes;
    return ComputeSizes(nMaxBlockOutput, nWorkerCount, &sizes) ? sizes.m_nTotal : 0;
}

ParallelInflateStream::~ParallelInflateStream()
{
    Close();
    Release();
}

SInflateWorker& ParallelInflateStream::Worker(std::uint32_t nIndex) const
{
    assert(nIndex < m_nWorkerCount && "worker indices stay below the worker count");
    return m_pWorkers[nIndex];
}

bool ParallelInflateStream::Initialize(std::uint32_t nMaxBlockOutput, std::uint32_t nWorkerCount,
                                       IMemoryAllocator* pAllocator, const SThreadSettings* pSettings)
{
    Close();
    Release();

    EngineContext* const pContext = GetEngineContext();
    SStreamSizes sizes;
    if (pContext == nullptr || !ComputeSizes(nMaxBlockOutput, nWorkerCount, &sizes)) return false;
    if (pAllocator == nullptr) pAllocator = pContext->GetAllocator();
    if (pAllocator == nullptr) return false;
    const SThreadSettings settings = pSettings ? *pSettings : SThreadSettings{};

    void* const pBlock = pAllocator->AllocateZeroed(static_cast<std::size_t>(sizes.m_nTotal), &kBufferTag);
    if (pBlock == nullptr) return false;
    auto* const pBytes = static_cast<std::uint8_t*>(pBlock);
    m_pAllocator = pAllocator;
    m_pBlock = pBlock;
    m_pWorkers = reinterpret_cast<SInflateWorker*>(pBytes + sizes.m_nStride * nWorkerCount);
    m_nWorkerCount = nWorkerCount;
    for (std::uint32_t i = 0; i < nWorkerCount; ++i) {
        SInflateWorker* const pWorker = ::new (&m_pWorkers[i]) SInflateWorker();
        pWorker->m_pOutput = pBytes + sizes.m_nStride * i;
        pWorker->m_pInput = pWorker->m_pOutput + sizes.m_nOutput;
        pWorker->m_nInputCapacity = static_cast<std::uint32_t>(sizes.m_nInput);
    }
    for (std::uint32_t i = 0; i < nWorkerCount; ++i) {
        SInflateWorker& worker = m_pWorkers[i];
        EngineThread* const pThread = CreateNamedThread(pContext, &InflateWorkerEntry, &worker, settings.m_nStackSize,
                                                        settings.m_nPriorityIndex, "zlib_worker");
        if (pThread == nullptr) {
            Release();
            return false;
        }
        worker.m_pThread = pThread;
        pThread->SignalStart();
    }
    m_nStride = sizes.m_nStride;
    m_nMaxBlockOutput = nMaxBlockOutput;
    return true;
}

void ParallelInflateStream::Release()
{
    if (m_pBlock == nullptr) return;
    for (std::uint32_t i = 0; i < m_nWorkerCount; ++i) {
        SInflateWorker& worker = m_pWorkers[i];
        if (worker.m_pThread != nullptr) {
            // A worker is stopped only between blocks, or its completion
            // would overwrite the stop request.
            WaitWhileLoaded(worker);
            worker.m_nState.store(detail::kWorkerStopRequested, std::memory_order_release);
            worker.m_pThread->Signal();
            WaitThreadExit(worker.m_pThread);
            ReleaseLocked(worker.m_pThread);
        }
        worker.~SInflateWorker();
    }
    m_pAllocator->Free(m_pBlock);
    m_pAllocator = nullptr;
    m_pBlock = nullptr;
    m_pWorkers = nullptr;
    m_nWorkerCount = 0;
    m_nStride = 0;
    m_nMaxBlockOutput = 0;
}

bool ParallelInflateStream::Open(IInputStream* pSource, std::uint32_t nBlockOutputSize)
{
    if (m_pBlock == nullptr || pSource == nullptr) return false;
    if (nBlockOutputSize == 0 || nBlockOutputSize > m_nMaxBlockOutput) return false;
    Close();
    m_eError = EInflateStreamError::kNone;
    m_nInflateResult = 0;

    std::uint8_t count[kCountBytes];
    if (pSource->Read(count, 0, kCountBytes) != kCountBytes) return false;
    m_pSource = pSource;
    m_nBlockOutputSize = nBlockOutputSize;
    m_nCurrentWorker = 0;
    m_nNextBlockSize = ReadCount(count);
    for (std::uint32_t i = 0; i < m_nWorkerCount; ++i) {
        SInflateWorker& worker = Worker(i);
        worker.m_pSource = pSource;
        worker.m_nMaxOutput = nBlockOutputSize;
        StartNextBlock(worker, 0);
    }
    return true;
}

void ParallelInflateStream::Close()
{
    if (m_pSource != nullptr) {
        for (std::uint32_t i = 0; i < m_nWorkerCount; ++i) {
            SInflateWorker& worker = Worker(i);
            WaitWhileLoaded(worker);
            worker.m_nState.store(detail::kWorkerIdle, std::memory_order_relaxed);
            worker.m_pSource = nullptr;
            worker.m_nReadPos = 0;
            worker.m_nAvailable = 0;
            worker.m_nBlockSize = 0;
            worker.m_nFollowingSize = 0;
            worker.m_nInflateResult = 0;
            worker.m_eLoadError = EInflateStreamError::kNone;
        }
        m_pSource->Close();
    }
    m_pSource = nullptr;
    m_nBlockOutputSize = 0;
    m_nCurrentWorker = 0;
    m_nNextBlockSize = 0;
}

void ParallelInflateStream::Fail(EInflateStreamError eError, std::int32_t nInflateResult)
{
    m_eError = eError;
    m_nInflateResult = nInflateResult;
}

std::uint64_t ParallelInflateStream::StartNextBlock(SInflateWorker& worker, std::uint64_t nBlocksToPass)
{
    assert(worker.m_nBlockSize == 0 && worker.m_nState.load() == detail::kWorkerIdle &&
           "a block is handed only to a worker whose last block is used up");
    std::uint64_t nPassed = 0;
    for (;;) {
        const std::uint32_t nBlockSize = m_nNextBlockSize;
        if (nBlockSize == 0) return nPassed; // the chain has ended
        // The block and the count behind it are read in one go.
        const std::uint64_t nLoadBytes = std::uint64_t{nBlockSize} + kCountBytes;
        if (nLoadBytes > worker.m_nInputCapacity) {
            worker.m_eLoadError = EInflateStreamError::kBlockTooLarge;
            m_nNextBlockSize = 0;
            return nPassed;
        }
        if (m_pSource->Read(worker.m_pInput, 0, nLoadBytes) != nLoadBytes) {
            worker.m_eLoadError = EInflateStreamError::kSourceTruncated;
            m_nNextBlockSize = 0;
            return nPassed;
        }
        const std::uint32_t nFollowing = ReadCount(worker.m_pInput + nBlockSize);
        m_nNextBlockSize = nFollowing;
        if (nBlocksToPass > 0 && nFollowing != 0) {
            // A whole block with more behind it holds exactly the block
            // size; a skip passes over it without inflating it. The last
            // block may be shorter, so it is always inflated.
            nPassed += m_nBlockOutputSize;
            --nBlocksToPass;
            continue;
        }
        worker.m_nBlockSize = nBlockSize;
        worker.m_nFollowingSize = nFollowing;
        worker.m_nReadPos = 0;
        worker.m_nAvailable = 0;
        worker.m_nInflateResult = 0;
        worker.m_nMaxOutput = m_nBlockOutputSize;
        worker.m_nState.store(detail::kWorkerLoaded, std::memory_order_release);
        worker.m_pThread->Signal();
        return nPassed;
    }
}

bool ParallelInflateStream::AwaitCurrentWorker()
{
    if (m_eError != EInflateStreamError::kNone) return false;
    SInflateWorker& worker = Worker(m_nCurrentWorker);
    if (worker.m_eLoadError != EInflateStreamError::kNone) {
        Fail(worker.m_eLoadError);
        return false;
    }
    if (WaitWhileLoaded(worker) != detail::kWorkerInflated) return true;

    worker.m_nState.store(detail::kWorkerIdle, std::memory_order_relaxed);
    if (worker.m_nInflateResult != Z_STREAM_END) {
        Fail(EInflateStreamError::kInflateFailed, worker.m_nInflateResult);
        return false;
    }
    if (worker.m_nFollowingSize != 0 && worker.m_nAvailable != m_nBlockOutputSize) {
        // Skips count every block but the last as the block size.
        Fail(EInflateStreamError::kShortBlock);
        return false;
    }
    return true;
}

std::uint32_t ParallelInflateStream::CountOtherLoadedWorkers() const
{
    std::uint32_t nLoaded = 0;
    for (std::uint32_t i = 0; i < m_nWorkerCount; ++i)
        if (i != m_nCurrentWorker && Worker(i).m_nBlockSize != 0) ++nLoaded;
    return nLoaded;
}

std::uint64_t ParallelInflateStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    if (m_pSource == nullptr || pBuffer == nullptr) return 0;
    std::uint8_t* const pTarget = static_cast<std::uint8_t*>(pBuffer) + nOffset;
    std::uint64_t nDelivered = 0;
    while (nDelivered < nCount && AwaitCurrentWorker()) {
        SInflateWorker& worker = Worker(m_nCurrentWorker);
        const std::uint64_t nTake = std::min<std::uint64_t>(worker.m_nAvailable - worker.m_nReadPos, nCount - nDelivered);
        std::memcpy(pTarget + nDelivered, worker.m_pOutput + worker.m_nReadPos, nTake);
        worker.m_nReadPos += static_cast<std::uint32_t>(nTake);
        nDelivered += nTake;
        if (worker.m_nReadPos < worker.m_nAvailable) break;
        if (worker.m_nBlockSize == 0) break; // no block: the data has ended
        worker.m_nBlockSize = 0;
        StartNextBlock(worker, 0);
        m_nCurrentWorker = (m_nCurrentWorker + 1) % m_nWorkerCount;
    }
    return nDelivered;
}

std::uint64_t ParallelInflateStream::Skip(std::uint64_t nCount)
{
    if (m_pSource == nullptr) return 0;
    std::uint64_t nSkipped = 0;
    while (nSkipped < nCount && AwaitCurrentWorker()) {
        SInflateWorker& worker = Worker(m_nCurrentWorker);
        const std::uint64_t nTake = std::min<std::uint64_t>(worker.m_nAvailable - worker.m_nReadPos, nCount - nSkipped);
        worker.m_nReadPos += static_cast<std::uint32_t>(nTake);
        nSkipped += nTake;
        if (worker.m_nReadPos < worker.m_nAvailable) break;
        if (worker.m_nBlockSize == 0) break;
        worker.m_nBlockSize = 0;
        // The blocks the other workers hold come next and are skipped as
        // they are reached; whole blocks to skip beyond them are passed over
        // in the source without inflating them.
        const std::uint64_t nWholeBlocks = (nCount - nSkipped) / m_nBlockOutputSize;
        const std::uint32_t nHeld = CountOtherLoadedWorkers();
        nSkipped += StartNextBlock(worker, nWholeBlocks > nHeld ? nWholeBlocks - nHeld : 0);
        m_nCurrentWorker = (m_nCurrentWorker + 1) % m_nWorkerCount;
    }
    return nSkipped;
}

bool ParallelInflateStream::ReadByte(std::uint8_t& nByte)
{
    return Read(&nByte, 0, 1) == 1;
}

} // namespace vexa
