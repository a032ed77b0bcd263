#pragma once
// A decompressing input stream that runs ahead of its reader. The packed
// resource files are a chain of independently compressed blocks:
//
//   u32 LE  N0, then N0 bytes of one complete zlib stream,
//   u32 LE  N1, then N1 bytes, ... and a count of 0 at the end.
//
// Every block but the last inflates to exactly the block output size given
// to Open; the last may be shorter. The stream keeps two blocks in flight
// per "zlib_worker" thread: the reader loads blocks from the source into a
// ring of 2 W block slots, the W workers take them in load order, each
// inflating a whole block in one libdeflate call into a buffer of its own
// and copying it into the slot, and the reader copies the blocks out in
// order, sleeping while the one it needs is still being inflated. So while
// the loader copies the bytes of one block the next 2 W - 1 are loaded or
// being inflated:
//
//   ParallelInflateStream stream;
//   if (!stream.Initialize(64 * 1024, 2, nullptr, nullptr)) return false;
//   if (!stream.Open(&fileStream, 64 * 1024)) return false;
//   stream.Read(buffer, 0, size);
//
// A block that cannot be used (corrupt data, a block larger than the stream
// was sized for, a source that ends inside the chain, a block other than
// the last that is short of the block size) fails the stream at the byte
// where that block begins: every byte before it is delivered, and from then
// on Read and Skip yield 0 and GetError tells why, until the next Open.
// A refused block is reported with zlib's result code for it, whichever
// library refused it (see InflateWholeBlock).
//
// Thread safety: one thread owns the stream and calls every member; the
// workers touch only the block slots handed to them.

#include "engine/platform/context/EngineThread.h"
#include "engine/platform/streams/Stream.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

struct libdeflate_decompressor;

namespace vexa {

class IMemoryAllocator;

// The threads a stream starts: priority index (EngineThread.h) and stack
// size in bytes. A per-thread processor number is not used on this system.
struct SThreadSettings {
    std::int32_t m_nPriorityIndex = kThreadPriorityIndexNormal;
    std::uint32_t m_nStackSize = 0x8000;
};

// Why an open stream stopped delivering bytes.
enum class EInflateStreamError : std::int32_t {
    kNone = 0,
    kInflateFailed = 1,    // a block would not inflate (GetInflateResult has zlib's code for it)
    kBlockTooLarge = 2,    // a block's bytes and the next count exceed the input buffer
    kSourceTruncated = 3,  // the source ended inside a block or before the next count
    kShortBlock = 4,       // a block other than the last inflated to less than the block size
};

// The outcome of inflating one block in one finishing call.
struct SInflateBlockResult {
    std::int32_t m_nCode = 0;          // zlib's result (Z_STREAM_END when the block is whole)
    std::uint32_t m_nOutputBytes = 0;  // bytes produced when the block is whole, else 0
    std::uint32_t m_nArenaBytes = 0;   // arena bytes zlib asked for and was given
};

// The bytes of the per-call arena zlib's state is taken from. One finishing
// call into an output buffer large enough for the whole block needs no
// sliding window, so zlib's inflate state (about 7 KiB) is all it asks for;
// a block that does not fit the output makes zlib ask for a 32 KiB window,
// which the arena refuses, and the block fails with Z_MEM_ERROR.
inline constexpr std::uint32_t kInflateArenaBytes = 10240;

// Inflates one complete zlib stream from pInput into pOutput in one call,
// with zlib's memory taken from an arena on the calling thread's stack.
SInflateBlockResult InflateBlock(const void* pInput, std::uint32_t nInputSize, void* pOutput,
                                 std::uint32_t nOutputCapacity);

// Inflates one complete zlib stream from pInput into pOutput in one call
// with libdeflate, the way the stream's workers do. A stream libdeflate
// accepts gives Z_STREAM_END and its size (and no arena bytes); one it
// refuses is inflated again by InflateBlock and that result is returned, so
// a failure carries exactly the code zlib gives it (Z_DATA_ERROR for bad
// data, Z_MEM_ERROR for a stream that is cut or does not fit the output,
// Z_BUF_ERROR for one cut inside its checksum, ...). Bytes behind the end
// of the stream are ignored, as zlib ignores them. pDecompressor must not
// be in use on another thread.
SInflateBlockResult InflateWholeBlock(libdeflate_decompressor* pDecompressor, const void* pInput,
                                      std::uint32_t nInputSize, void* pOutput, std::uint32_t nOutputCapacity);

// Blocks in flight per worker thread: while a worker inflates one block the
// next one waits loaded for it, so a worker never waits for the reader to
// copy a block out and load another.
inline constexpr std::uint32_t kInflateBlocksPerWorker = 2;

namespace detail {
struct SInflateSlot;
struct SInflateWorker;

// What the reader and the workers share, all under m_lock: the state of
// every block slot, the queue of loaded blocks (a run of the slot ring in
// load order, from m_nNextToTake) and the stop request.
struct SInflateShared {
    std::mutex m_lock;
    std::condition_variable m_blockQueued;   // workers wait here for a block or the stop request
    std::condition_variable m_blockInflated; // the reader waits here for a block to be inflated
    SInflateSlot* m_pSlots = nullptr;
    std::uint32_t m_nSlotCount = 0;
    std::uint32_t m_nNextToTake = 0; // slot of the oldest block no worker has taken
    std::uint32_t m_nQueued = 0;     // blocks loaded and not yet taken
    // The slot the reader sleeps on (kAnySlotAwaited while Close waits for
    // every block being inflated, kNoSlotAwaited while it sleeps on none): a
    // worker wakes the reader only for it, not for every block it ends.
    std::uint32_t m_nAwaitedSlot = kNoSlotAwaited;
    bool m_bStop = false;

    static constexpr std::uint32_t kNoSlotAwaited = 0xFFFFFFFFu;
    static constexpr std::uint32_t kAnySlotAwaited = 0xFFFFFFFEu;
};
} // namespace detail

class ParallelInflateStream : public IInputStream {
public:
    ParallelInflateStream() = default;
    // Closes, stops and joins the workers and frees the block.
    ~ParallelInflateStream() override;
    ParallelInflateStream(const ParallelInflateStream&) = delete;
    ParallelInflateStream& operator=(const ParallelInflateStream&) = delete;

    // Sizes the stream for blocks of up to nMaxBlockOutput decompressed bytes
    // and starts nWorkerCount "zlib_worker" threads (settings null: priority
    // index 3, 32 KiB stack). The buffers come from pAllocator (null: the
    // engine context's) in one zero-filled block, tag {3, 0}; each worker's
    // libdeflate decompressor (about 10 KiB) and the output buffer it
    // inflates into (nMaxBlockOutput bytes) come from the C heap. Whatever
    // the stream held before is closed and released first. False, holding
    // nothing, for a size or worker count of 0, sizes too large, no memory
    // or a thread that cannot be made.
    bool Initialize(std::uint32_t nMaxBlockOutput, std::uint32_t nWorkerCount, IMemoryAllocator* pAllocator,
                    const SThreadSettings* pSettings);

    // Reads the first count from pSource and loads a block into every slot
    // (two per worker) for the workers to inflate. False when the stream is
    // not initialised, the block size is 0 or above the maximum, or fewer
    // than 4 bytes come. A first count of 0 opens a stream with nothing to
    // read. The stream reads pSource from here on and closes it on Close.
    bool Open(IInputStream* pSource, std::uint32_t nBlockOutputSize);

    // Takes back the blocks no worker has started, waits for the ones being
    // inflated, forgets every block and closes the source.
    void Close() override;
    std::uint64_t Skip(std::uint64_t nCount) override;
    bool ReadByte(std::uint8_t& nByte) override;
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    bool IsInitialized() const { return m_pBlock != nullptr; }
    bool IsOpen() const { return m_pSource != nullptr; }
    std::uint32_t GetWorkerCount() const { return m_nWorkerCount; }
    std::uint32_t GetMaxBlockOutputSize() const { return m_nMaxBlockOutput; }
    std::uint32_t GetBlockOutputSize() const { return m_nBlockOutputSize; }

    // Whether the open stream met a block it could not use, and which; kept
    // through Close, cleared by the next Open.
    bool HasFailed() const { return m_eError != EInflateStreamError::kNone; }
    EInflateStreamError GetError() const { return m_eError; }
    // zlib's result for the block that failed to inflate (0 otherwise).
    std::int32_t GetInflateResult() const { return m_nInflateResult; }

private:
    // Stops every worker thread, frees the decompressors and the block; the
    // stream is left uninitialised.
    void Release();
    detail::SInflateSlot& Slot(std::uint32_t nIndex) const;
    // Waits until the current slot's block is inflated and checks it; false
    // once the stream has failed.
    bool AwaitCurrentSlot();
    // Loads the next block of the source into an idle slot and queues it for
    // the workers, first passing over up to nBlocksToPass whole blocks
    // without inflating them; yields the decompressed bytes passed over.
    std::uint64_t StartNextBlock(detail::SInflateSlot& slot, std::uint64_t nBlocksToPass);
    // Blocks in flight or with bytes left in slots other than the current.
    std::uint32_t CountOtherLoadedSlots() const;
    void Fail(EInflateStreamError eError, std::int32_t nInflateResult = 0);

    detail::SInflateShared m_shared;
    IMemoryAllocator* m_pAllocator = nullptr;
    IInputStream* m_pSource = nullptr;
    void* m_pBlock = nullptr;
    detail::SInflateWorker* m_pWorkers = nullptr;
    detail::SInflateSlot* m_pSlots = nullptr;
    std::uint32_t m_nBlockOutputSize = 0;
    std::uint32_t m_nWorkerCount = 0;
    std::uint32_t m_nSlotCount = 0;
    std::uint32_t m_nCurrentSlot = 0;
    std::uint32_t m_nNextBlockSize = 0;
    std::uint32_t m_nMaxBlockOutput = 0;
    EInflateStreamError m_eError = EInflateStreamError::kNone;
    std::int32_t m_nInflateResult = 0;
};

// The bytes Initialize takes for these settings: both buffers of each of
// the two block slots of every worker, the worker and slot records and 128
// bytes of slack; 0 for a size or worker count of 0 or sizes that the
// stream cannot address.
std::uint64_t GetParallelInflateStreamMemorySize(std::uint32_t nMaxBlockOutput, std::uint32_t nWorkerCount);

} // namespace vexa
