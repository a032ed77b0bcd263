#include "engine/platform/jobs/ParallelInflateStream.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/ByteOrder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vexa {
namespace detail {

// Hand-over states of a block slot, changed only under the shared lock. The
// reader moves a slot from idle to queued; a worker takes it (inflating)
// and moves it to inflated; the reader takes the result and moves it back
// to idle. Close moves a queued slot that no worker has taken back to idle.
enum class ESlotState : std::int32_t {
    kIdle,
    kQueued,
    kInflating,
    kInflated,
};

// One block slot and its two buffers. While the slot is queued or inflating
// only the worker that took it touches the buffers and the result fields
// (m_nAvailable, m_nInflateResult), and the reader none of them; at every
// other time only the reader does. The state itself is under the lock, so a
// change of hands orders every access before it against every one after.
struct SInflateSlot {
    std::uint8_t* m_pOutput = nullptr;
    std::uint8_t* m_pInput = nullptr;
    std::uint32_t m_nReadPos = 0;       // next output byte the reader takes
    std::uint32_t m_nAvailable = 0;     // output bytes of the block (set by the worker)
    std::uint32_t m_nInputCapacity = 0; // bytes of the input buffer
    std::uint32_t m_nBlockSize = 0;     // compressed bytes of the block held; 0: no block
    std::uint32_t m_nMaxOutput = 0;     // the stream's block output size
    std::uint32_t m_nFollowingSize = 0; // the count behind the block; 0: it is the last
    std::int32_t m_nInflateResult = 0;  // zlib's result for the block (set by the worker)
    // The next block could not be loaded into this slot; the stream fails
    // when the reader reaches it.
    EInflateStreamError m_eLoadError = EInflateStreamError::kNone;
    ESlotState m_eState = ESlotState::kIdle;
};

// One "zlib_worker" thread, its libdeflate decompressor and its own output
// buffer of the largest block, which only that thread uses once it runs.
//
// A block is inflated into the worker's own buffer and then copied into its
// slot in one go. Inflated straight into the slot, each store of the
// decompressor would meet a line the reader still holds from copying out
// the slot's previous block and wait for the other core to give it up,
// between loads of the output it has just written: that made a worker
// inflate a third slower than one thread on its own. The copy moves whole
// lines in a stream and costs a few per cent of the inflating.
struct SInflateWorker {
    EngineThread* m_pThread = nullptr;
    libdeflate_decompressor* m_pDecompressor = nullptr;
    std::uint8_t* m_pOutput = nullptr;
    SInflateShared* m_pShared = nullptr;
};

} // namespace detail

namespace {

using detail::ESlotState;
using detail::SInflateShared;
using detail::SInflateSlot;
using detail::SInflateWorker;

constexpr SAllocationTag kBufferTag{kTagDeviceBuffers, 0, 0};
constexpr std::uint64_t kBlockSlackBytes = 128;
constexpr std::uint32_t kCountBytes = 4;
constexpr std::uint32_t kArenaAlignment = 16;

static_assert(alignof(SInflateWorker) <= 16 && alignof(SInflateSlot) <= 16,
              "records follow buffers rounded to 16 bytes");
static_assert(sizeof(SInflateWorker) % alignof(SInflateSlot) == 0, "slot records follow the worker records");

struct SStreamSizes {
    std::uint64_t m_nOutput = 0; // per-slot output buffer
    std::uint64_t m_nInput = 0;  // per-slot input buffer
    std::uint64_t m_nStride = 0; // both buffers of one slot
    std::uint64_t m_nTotal = 0;
};

constexpr std::uint64_t RoundUp16(std::uint64_t n)
{
    return (n + 15) & ~std::uint64_t{15};
}

// Output buffer: the block size rounded to 16. Input buffer: 1.2 times that,
// rounded to 16, which holds a block that did not compress plus zlib's
// framing and the next count. The input capacity is a 32-bit count. Every
// worker has two slots with both buffers, one worker record and two slot
// records.
bool ComputeSizes(std::uint32_t nMaxBlockOutput, std::uint32_t nWorkerCount, SStreamSizes* pSizes)
{
    if (nMaxBlockOutput == 0 || nWorkerCount == 0) return false;
    SStreamSizes sizes;
    sizes.m_nOutput = RoundUp16(nMaxBlockOutput);
    sizes.m_nInput = RoundUp16(12 * sizes.m_nOutput / 10);
    if (sizes.m_nInput > 0xFFFFFFFFu) return false;
    sizes.m_nStride = sizes.m_nOutput + sizes.m_nInput;
    constexpr std::uint64_t nPerWorkerRecords =
        sizeof(SInflateWorker) + std::uint64_t{kInflateBlocksPerWorker} * sizeof(SInflateSlot);
    std::uint64_t nPerWorker = 0;
    std::uint64_t nAll = 0;
    if (__builtin_mul_overflow(sizes.m_nStride, std::uint64_t{kInflateBlocksPerWorker}, &nPerWorker)) return false;
    if (__builtin_add_overflow(nPerWorker, nPerWorkerRecords, &nPerWorker)) return false;
    if (__builtin_mul_overflow(nPerWorker, std::uint64_t{nWorkerCount}, &nAll)) return false;
    if (__builtin_add_overflow(nAll, kBlockSlackBytes, &sizes.m_nTotal)) return false;
    if (sizes.m_nTotal > static_cast<std::uint64_t>(SIZE_MAX)) return false;
    *pSizes = sizes;
    return true;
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

// A worker takes the oldest queued block, inflates it outside the lock and
// hands it back. It looks at the queue and the stop request under the lock
// before every wait, and the reader changes both under the lock before it
// notifies, so no wake-up is lost; the engine thread's own start event is
// used only for the start gate.
std::uint32_t InflateWorkerEntry(EngineThread* /*pThread*/, void* pUserData)
{
    SInflateWorker& worker = *static_cast<SInflateWorker*>(pUserData);
    SInflateShared& shared = *worker.m_pShared;
    std::unique_lock lock(shared.m_lock);
    for (;;) {
        shared.m_blockQueued.wait(lock, [&] { return shared.m_bStop || shared.m_nQueued != 0; });
        if (shared.m_bStop) return 0;
        const std::uint32_t nSlot = shared.m_nNextToTake;
        SInflateSlot& slot = shared.m_pSlots[nSlot];
        assert(slot.m_eState == ESlotState::kQueued && "queued blocks are a run of the ring in load order");
        shared.m_nNextToTake = (shared.m_nNextToTake + 1) % shared.m_nSlotCount;
        --shared.m_nQueued;
        slot.m_eState = ESlotState::kInflating;
        lock.unlock();

        const SInflateBlockResult result = InflateWholeBlock(worker.m_pDecompressor, slot.m_pInput,
                                                             slot.m_nBlockSize, worker.m_pOutput, slot.m_nMaxOutput);
        std::memcpy(slot.m_pOutput, worker.m_pOutput, result.m_nOutputBytes);
        slot.m_nAvailable = result.m_nOutputBytes;
        slot.m_nInflateResult = result.m_nCode;

        lock.lock();
        slot.m_eState = ESlotState::kInflated;
        // Only the reader waits for inflated blocks, and only for the one it
        // needs next; it is woken after the lock is let go, so that it does
        // not wake to wait for the lock. The stream outlives this call: it
        // joins every worker before its lock and events go away.
        if (shared.m_nAwaitedSlot == nSlot || shared.m_nAwaitedSlot == SInflateShared::kAnySlotAwaited) {
            lock.unlock();
            shared.m_blockInflated.notify_one();
            lock.lock();
        }
    }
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

SInflateBlockResult InflateWholeBlock(libdeflate_decompressor* pDecompressor, const void* pInput,
                                      std::uint32_t nInputSize, void* pOutput, std::uint32_t nOutputCapacity)
{
    std::size_t nOutput = 0;
    if (libdeflate_zlib_decompress(pDecompressor, pInput, nInputSize, pOutput, nOutputCapacity, &nOutput) ==
        LIBDEFLATE_SUCCESS) {
        SInflateBlockResult result;
        result.m_nCode = Z_STREAM_END;
        result.m_nOutputBytes = static_cast<std::uint32_t>(nOutput);
        return result;
    }
    // libdeflate names no more than bad data or too little room; the stream
    // reports zlib's finer code, so zlib runs the refused block once more.
    // Refusals are rare and end the stream, so the second pass costs nothing
    // that matters.
    return InflateBlock(pInput, nInputSize, pOutput, nOutputCapacity);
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

SInflateSlot& ParallelInflateStream::Slot(std::uint32_t nIndex) const
{
    assert(nIndex < m_nSlotCount && "slot indices stay below the slot count");
    return m_pSlots[nIndex];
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
    const std::uint32_t nSlotCount = nWorkerCount * kInflateBlocksPerWorker;
    auto* const pBytes = static_cast<std::uint8_t*>(pBlock);
    std::uint8_t* const pRecords = pBytes + sizes.m_nStride * nSlotCount;
    m_pAllocator = pAllocator;
    m_pBlock = pBlock;
    m_pWorkers = reinterpret_cast<SInflateWorker*>(pRecords);
    m_pSlots = reinterpret_cast<SInflateSlot*>(pRecords + sizeof(SInflateWorker) * nWorkerCount);
    m_nWorkerCount = nWorkerCount;
    m_nSlotCount = nSlotCount;
    for (std::uint32_t i = 0; i < nSlotCount; ++i) {
        SInflateSlot* const pSlot = ::new (&m_pSlots[i]) SInflateSlot();
        pSlot->m_pOutput = pBytes + sizes.m_nStride * i;
        pSlot->m_pInput = pSlot->m_pOutput + sizes.m_nOutput;
        pSlot->m_nInputCapacity = static_cast<std::uint32_t>(sizes.m_nInput);
    }
    for (std::uint32_t i = 0; i < nWorkerCount; ++i) {
        SInflateWorker* const pWorker = ::new (&m_pWorkers[i]) SInflateWorker();
        pWorker->m_pShared = &m_shared;
    }
    // No worker runs yet, so the shared record is set up without the lock.
    m_shared.m_pSlots = m_pSlots;
    m_shared.m_nSlotCount = nSlotCount;
    m_shared.m_nNextToTake = 0;
    m_shared.m_nQueued = 0;
    m_shared.m_nAwaitedSlot = SInflateShared::kNoSlotAwaited;
    m_shared.m_bStop = false;
    for (std::uint32_t i = 0; i < nWorkerCount; ++i) {
        SInflateWorker& worker = m_pWorkers[i];
        worker.m_pDecompressor = libdeflate_alloc_decompressor();
        worker.m_pOutput = static_cast<std::uint8_t*>(std::malloc(nMaxBlockOutput));
        if (worker.m_pDecompressor == nullptr || worker.m_pOutput == nullptr) {
            Release();
            return false;
        }
        EngineThread* const pThread = CreateNamedThread(pContext, &InflateWorkerEntry, &worker, settings.m_nStackSize,
                                                        settings.m_nPriorityIndex, "zlib_worker");
        if (pThread == nullptr) {
            Release();
            return false;
        }
        worker.m_pThread = pThread;
        pThread->SignalStart();
    }
    m_nMaxBlockOutput = nMaxBlockOutput;
    return true;
}

void ParallelInflateStream::Release()
{
    if (m_pBlock == nullptr) return;
    {
        // Close has taken back or waited for every block, so the workers
        // are all parked; they leave as soon as they see the request.
        const std::lock_guard lock(m_shared.m_lock);
        m_shared.m_bStop = true;
    }
    m_shared.m_blockQueued.notify_all();
    for (std::uint32_t i = 0; i < m_nWorkerCount; ++i) {
        SInflateWorker& worker = m_pWorkers[i];
        if (worker.m_pThread != nullptr) {
            WaitThreadExit(worker.m_pThread);
            ReleaseLocked(worker.m_pThread);
        }
        libdeflate_free_decompressor(worker.m_pDecompressor);
        std::free(worker.m_pOutput);
        worker.~SInflateWorker();
    }
    for (std::uint32_t i = 0; i < m_nSlotCount; ++i) m_pSlots[i].~SInflateSlot();
    m_pAllocator->Free(m_pBlock);
    m_shared.m_pSlots = nullptr;
    m_shared.m_nSlotCount = 0;
    m_pAllocator = nullptr;
    m_pBlock = nullptr;
    m_pWorkers = nullptr;
    m_pSlots = nullptr;
    m_nWorkerCount = 0;
    m_nSlotCount = 0;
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
    m_nCurrentSlot = 0;
    m_nNextBlockSize = host::LoadU32Le(count);
    for (std::uint32_t i = 0; i < m_nSlotCount; ++i) StartNextBlock(Slot(i), 0);
    return true;
}

void ParallelInflateStream::Close()
{
    if (m_pSource != nullptr) {
        {
            std::unique_lock lock(m_shared.m_lock);
            // Blocks no worker has taken are simply taken back; the ones
            // being inflated are waited for, since their worker writes to
            // the slot until it hands it back.
            for (std::uint32_t i = 0; i < m_nSlotCount; ++i)
                if (Slot(i).m_eState == ESlotState::kQueued) Slot(i).m_eState = ESlotState::kIdle;
            m_shared.m_nQueued = 0;
            m_shared.m_nAwaitedSlot = SInflateShared::kAnySlotAwaited;
            m_shared.m_blockInflated.wait(lock, [&] {
                return std::none_of(m_pSlots, m_pSlots + m_nSlotCount,
                                    [](const SInflateSlot& slot) { return slot.m_eState == ESlotState::kInflating; });
            });
            m_shared.m_nAwaitedSlot = SInflateShared::kNoSlotAwaited;
            m_shared.m_nNextToTake = 0;
            for (std::uint32_t i = 0; i < m_nSlotCount; ++i) Slot(i).m_eState = ESlotState::kIdle;
        }
        for (std::uint32_t i = 0; i < m_nSlotCount; ++i) {
            SInflateSlot& slot = Slot(i);
            slot.m_nReadPos = 0;
            slot.m_nAvailable = 0;
            slot.m_nBlockSize = 0;
            slot.m_nFollowingSize = 0;
            slot.m_nInflateResult = 0;
            slot.m_eLoadError = EInflateStreamError::kNone;
        }
        m_pSource->Close();
    }
    m_pSource = nullptr;
    m_nBlockOutputSize = 0;
    m_nCurrentSlot = 0;
    m_nNextBlockSize = 0;
}

void ParallelInflateStream::Fail(EInflateStreamError eError, std::int32_t nInflateResult)
{
    m_eError = eError;
    m_nInflateResult = nInflateResult;
}

std::uint64_t ParallelInflateStream::StartNextBlock(SInflateSlot& slot, std::uint64_t nBlocksToPass)
{
    assert(slot.m_nBlockSize == 0 && "a block is loaded only into a slot whose last block is used up");
    std::uint64_t nPassed = 0;
    for (;;) {
        const std::uint32_t nBlockSize = m_nNextBlockSize;
        if (nBlockSize == 0) return nPassed; // the chain has ended
        // The block and the count behind it are read in one go.
        const std::uint64_t nLoadBytes = std::uint64_t{nBlockSize} + kCountBytes;
        if (nLoadBytes > slot.m_nInputCapacity) {
            slot.m_eLoadError = EInflateStreamError::kBlockTooLarge;
            m_nNextBlockSize = 0;
            return nPassed;
        }
        if (m_pSource->Read(slot.m_pInput, 0, nLoadBytes) != nLoadBytes) {
            slot.m_eLoadError = EInflateStreamError::kSourceTruncated;
            m_nNextBlockSize = 0;
            return nPassed;
        }
        const std::uint32_t nFollowing = host::LoadU32Le(slot.m_pInput + nBlockSize);
        m_nNextBlockSize = nFollowing;
        if (nBlocksToPass > 0 && nFollowing != 0) {
            // A whole block with more behind it holds exactly the block
            // size; a skip passes over it without inflating it. The last
            // block may be shorter, so it is always inflated.
            nPassed += m_nBlockOutputSize;
            --nBlocksToPass;
            continue;
        }
        slot.m_nBlockSize = nBlockSize;
        slot.m_nFollowingSize = nFollowing;
        slot.m_nReadPos = 0;
        slot.m_nAvailable = 0;
        slot.m_nInflateResult = 0;
        slot.m_nMaxOutput = m_nBlockOutputSize;
        {
            const std::lock_guard lock(m_shared.m_lock);
            assert(slot.m_eState == ESlotState::kIdle && "the reader loads only an idle slot");
            slot.m_eState = ESlotState::kQueued;
            ++m_shared.m_nQueued;
        }
        m_shared.m_blockQueued.notify_one();
        return nPassed;
    }
}

bool ParallelInflateStream::AwaitCurrentSlot()
{
    if (m_eError != EInflateStreamError::kNone) return false;
    SInflateSlot& slot = Slot(m_nCurrentSlot);
    if (slot.m_eLoadError != EInflateStreamError::kNone) {
        Fail(slot.m_eLoadError);
        return false;
    }
    {
        std::unique_lock lock(m_shared.m_lock);
        m_shared.m_nAwaitedSlot = m_nCurrentSlot;
        m_shared.m_blockInflated.wait(lock, [&] {
            return slot.m_eState != ESlotState::kQueued && slot.m_eState != ESlotState::kInflating;
        });
        m_shared.m_nAwaitedSlot = SInflateShared::kNoSlotAwaited;
        if (slot.m_eState != ESlotState::kInflated) return true; // no block: the data has ended, or it is checked
        slot.m_eState = ESlotState::kIdle;
    }
    if (slot.m_nInflateResult != Z_STREAM_END) {
        Fail(EInflateStreamError::kInflateFailed, slot.m_nInflateResult);
        return false;
    }
    if (slot.m_nFollowingSize != 0 && slot.m_nAvailable != m_nBlockOutputSize) {
        // Skips count every block but the last as the block size.
        Fail(EInflateStreamError::kShortBlock);
        return false;
    }
    return true;
}

std::uint32_t ParallelInflateStream::CountOtherLoadedSlots() const
{
    std::uint32_t nLoaded = 0;
    for (std::uint32_t i = 0; i < m_nSlotCount; ++i)
        if (i != m_nCurrentSlot && Slot(i).m_nBlockSize != 0) ++nLoaded;
    return nLoaded;
}

std::uint64_t ParallelInflateStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    if (m_pSource == nullptr || pBuffer == nullptr) return 0;
    std::uint8_t* const pTarget = static_cast<std::uint8_t*>(pBuffer) + nOffset;
    std::uint64_t nDelivered = 0;
    while (nDelivered < nCount && AwaitCurrentSlot()) {
        SInflateSlot& slot = Slot(m_nCurrentSlot);
        const std::uint64_t nTake = std::min<std::uint64_t>(slot.m_nAvailable - slot.m_nReadPos, nCount - nDelivered);
        std::memcpy(pTarget + nDelivered, slot.m_pOutput + slot.m_nReadPos, nTake);
        slot.m_nReadPos += static_cast<std::uint32_t>(nTake);
        nDelivered += nTake;
        if (slot.m_nReadPos < slot.m_nAvailable) break;
        if (slot.m_nBlockSize == 0) break; // no block: the data has ended
        slot.m_nBlockSize = 0;
        StartNextBlock(slot, 0);
        m_nCurrentSlot = (m_nCurrentSlot + 1) % m_nSlotCount;
    }
    return nDelivered;
}

std::uint64_t ParallelInflateStream::Skip(std::uint64_t nCount)
{
    if (m_pSource == nullptr) return 0;
    std::uint64_t nSkipped = 0;
    while (nSkipped < nCount && AwaitCurrentSlot()) {
        SInflateSlot& slot = Slot(m_nCurrentSlot);
        const std::uint64_t nTake = std::min<std::uint64_t>(slot.m_nAvailable - slot.m_nReadPos, nCount - nSkipped);
        slot.m_nReadPos += static_cast<std::uint32_t>(nTake);
        nSkipped += nTake;
        if (slot.m_nReadPos < slot.m_nAvailable) break;
        if (slot.m_nBlockSize == 0) break;
        slot.m_nBlockSize = 0;
        // The blocks the other slots hold come next and are skipped as they
        // are reached; whole blocks to skip beyond them are passed over in
        // the source without inflating them.
        const std::uint64_t nWholeBlocks = (nCount - nSkipped) / m_nBlockOutputSize;
        const std::uint32_t nHeld = CountOtherLoadedSlots();
        nSkipped += StartNextBlock(slot, nWholeBlocks > nHeld ? nWholeBlocks - nHeld : 0);
        m_nCurrentSlot = (m_nCurrentSlot + 1) % m_nSlotCount;
    }
    return nSkipped;
}

bool ParallelInflateStream::ReadByte(std::uint8_t& nByte)
{
    return Read(&nByte, 0, 1) == 1;
}

} // namespace vexa
