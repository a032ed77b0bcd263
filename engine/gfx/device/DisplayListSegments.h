#pragma once
// Display-list segments: the command buffer the main thread records into,
// the ring through which closed segments go to the render thread
// "SynergisticDispatcherTask", the side queue of work that must run on the
// immediate context in order with the replayed work, segment markers and
// per-frame fences.
//
// Two replay modes, chosen by the config's immediate-replay byte:
// - deferred (default): the render executor replays into its deferred
//   context; every segment closed with reopen ends with a command list that
//   the render thread hands back through a side-queue entry of type 0, and
//   the main thread executes the lists in order when it processes the side
//   queue. Fences go through the side queue too.
// - immediate: the render executor replays on the immediate context; fences
//   are recorded as EndFenceQuery commands followed by a segment marker.
//
// Threads: everything here is main-thread only except RenderThreadMain. The
// ring is single-producer (main) single-consumer (render): the main thread
// fills an entry, then stores the pushed count and releases the semaphore;
// the render thread reads the entry after its wake and then stores the
// taken count. Marker words and fence records are written once by the
// render thread and polled by the main thread with atomic loads.
//
// Bounds: every recorder reserves its words first (Reserve). When the space
// left is below the request the open segment is flushed (wrapping the
// buffer when less than the reserve is free), and a command larger than the
// reserve is refused, so recording never writes past the buffer. A full
// side queue makes fences return 0 and queries and GPU events record
// nothing (said once per frame).
//
// Memory: the command buffer, the ring and the side queue come from the
// device's allocator once, at creation (from the process heap when that
// allocator cannot give them); nothing grows per frame.

#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "host/gpu/GpuDevice.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vexa {

class CGraphicsDevice;
class DeviceErrorSink;
class EngineLock;
class IMemoryAllocator;

// The name the render thread runs under.
inline constexpr const char kRenderThreadName[] = "SynergisticDispatcherTask";
// Render-thread priorities by the config's priority index.
inline constexpr int kRenderThreadPriorities[7] = {-15, -2, -1, 0, 1, 2, 15};
// The semaphore's greatest count.
inline constexpr std::int32_t kRenderSemaphoreMaximum = 1024;

// The config's size fields by meaning.
enum EDisplayListSize : std::uint32_t {
    kSizeScreenVertices = 0,
    kSizeTimestampsPerSlot,
    kSizeCommandBufferBytes,
    kSizeReserveBytes,
    kSizeCommandBudget,
    kSizeRingEntries,
    kSizePriorityIndex,
    kSizeStackBytes,
    kSizeFencesPerSlot,
    kSizeSideQueueEntries,
};

// One ring entry: the words [start, end) replayed by an executor, and where
// the render thread hands back the segment's command list (null: none).
struct DisplayListSegment {
    std::uint32_t* m_pStart = nullptr;
    std::uint32_t* m_pEnd = nullptr;
    CDisplayListExecutor* m_pExecutor = nullptr;
    std::uint64_t* m_pFenceRecord = nullptr;
};

enum ESideQueueEntry : std::int32_t {
    kSideCommandList = 0, // value: command list from the render thread; 0 until then, all ones for none
    kSideFenceQuery,      // ends the fence query
    kSideTimestampQuery,  // ends the timestamp query
    kSideBeginEvent,      // value: address of the colour word and text in the command buffer
    kSideEndEvent,
    kSideBeginStatistics, // begins the pipeline-statistics query
    kSideEndStatistics,   // ends it
};

struct SideQueueEntry {
    std::int32_t m_nType = 0;
    std::uint64_t m_nValue = 0;
};

inline constexpr std::uint64_t kNoCommandList = ~std::uint64_t{0};

// Marker id: bits 0-27 the marker word's index from the buffer base, bits
// 28-31 the low 4 bits of the generation. 0 means no marker.
constexpr std::uint32_t SegmentMarkerId(std::uint32_t nWordIndex, std::uint32_t nGeneration)
{
    return (nWordIndex & 0x0FFFFFFFu) | ((nGeneration & 0xFu) << 28);
}

// Fence handle: bits 0-7 frame slot, 8-15 fence index in the slot, 16-30
// side-queue index of the fence's entry (0 in immediate replay), bit 31
// always set. 0 means no fence.
constexpr std::uint32_t FenceHandle(std::uint32_t nSlot, std::uint32_t nIndex, std::uint32_t nSideIndex)
{
    return ((((nSideIndex | 0xffff8000u) << 8) | (nIndex & 0xFF)) << 8) | (nSlot & 0xFF);
}
constexpr std::uint32_t FenceHandleSlot(std::uint64_t nHandle) { return nHandle & 0xFF; }
constexpr std::uint32_t FenceHandleIndex(std::uint64_t nHandle) { return (nHandle >> 8) & 0xFF; }
constexpr std::uint32_t FenceHandleSideIndex(std::uint64_t nHandle) { return (nHandle >> 16) & 0x7FFF; }

// What the segments need of their device.
struct DisplayListSegmentsSetup {
    DisplayListConfig m_config;
    host::gpu::IGpuDevice* m_pGpu = nullptr;           // makes the fence queries
    host::gpu::IGpuContext* m_pImmediate = nullptr;    // executes command lists and side entries
    CDisplayListExecutor* m_pRenderExecutor = nullptr; // replays on the render thread; the caller owns it
    EngineLock* m_pContextLock = nullptr;              // the device context lock; null: none
    const CDisplayListExecutor* m_pRecordingShadow = nullptr; // state the render executor starts frames from
    DeviceErrorSink* m_pErrorSink = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;          // the command buffer, ring and side queue (null: the heap)
    std::uint32_t m_nFrameSlots = 4;
    // The device whose frame timing, query tables and frame slot the
    // segments follow: its timing begins with the frame's side queue and is
    // collected at the frame end, which also moves its frame slot. Null:
    // the segments count frame slots themselves and record no queries.
    CGraphicsDevice* m_pTimingDevice = nullptr;
};

// Frame statistics, kept per frame with the last frame's copy.
struct DisplayListFrameStatistics {
    std::uint32_t m_nFlushes = 0;
    std::uint32_t m_nWraps = 0;
    std::uint32_t m_nRingFullWaits = 0;
    std::uint32_t m_nCommandListSegments = 0;
    std::int64_t m_nWaitTicks = 0;
    std::uint64_t m_nBytesRecorded = 0;
};

class CDisplayListSegments {
public:
    CDisplayListSegments() = default;
    ~CDisplayListSegments() { Destroy(); }
    CDisplayListSegments(const CDisplayListSegments&) = delete;
    CDisplayListSegments& operator=(const CDisplayListSegments&) = delete;

    // Makes the buffers, the fence queries and the render thread, then
    // begins recording. False (and nothing left behind) on any failure.
    bool Create(const DisplayListSegmentsSetup& setup);
    // Stops the render thread after it has replayed every queued segment,
    // releases unexecuted command lists and the queries. Safe to repeat.
    void Destroy();
    bool IsCreated() const { return m_thread.IsCreated(); }
    bool IsImmediateReplay() const { return m_setup.m_config.m_nImmediateReplay != 0; }

    // ---- Recording (main thread).
    // The open segment's cursor: emitters write at m_pNext.
    ParameterCommandCursor* GetCursor() { return &m_cursor; }
    // Room for nWords at the cursor, flushing (and wrapping) first when
    // fewer are left than the request plus the reserve's slack; null when
    // nWords exceeds the reserve (logged).
    std::uint32_t* Reserve(std::uint32_t nWords);
    // Records the words at the cursor (Reserve + copy).
    bool Record(const std::uint32_t* pWords, std::uint32_t nWords);

    // Starts a frame's recording at the buffer base; the render thread must
    // be idle (no segment pending).
    void BeginRecording(std::uint32_t nBufferIndex = 0);
    // Closes the open segment and hands it to the render thread; with
    // reopen, the segment ends with a command list and the next one begins
    // with SegmentStart. Returns the budget.
    std::int32_t FlushDisplayList(bool bReopen);
    // Counts one budgeted command (screen rectangles, copies, dispatches);
    // flushes without reopen when the budget runs out.
    void SpendBudget();
    std::int32_t GetBudget() const { return m_nBudget; }

    std::uint32_t InsertMarker();
    bool IsMarkerPassed(std::uint32_t nId) const;
    bool CheckMarker(std::uint32_t nId);
    void WaitForMarker(std::uint32_t nId);

    std::uint64_t InsertFence();
    bool PollFence(std::uint64_t nHandle);
    bool CheckFence(std::uint64_t nHandle, bool bFlush);
    void WaitForFence(std::uint64_t nHandle);

    // Processes side entries [done, up to) on the immediate context under the
    // device context lock; at the end of a frame also advances the frame
    // slot. Writes the summed command-list wait time when asked.
    void ExecuteSideQueue(std::uint32_t nUpTo, bool bEndOfFrame, std::int64_t* pWaitTicks = nullptr);
    // The frame end: flush with reopen, the whole side queue, statistics,
    // and the next frame's recording.
    void EndFrame();

    // ---- Timestamps and pipeline statistics of the timing device's query
    // tables, index i of the current frame slot. Each use is recorded once
    // a frame: immediate replay as a query command, deferred replay as a
    // side entry after a flush with reopen, so that the query sits between
    // the work recorded before and after it. Each returns whether it
    // recorded (false: no tables, index out of range, already used this
    // frame, or a full side queue).
    bool RecordTimestamp(std::uint32_t nIndex);
    bool BeginPipelineStatistics(std::uint32_t nIndex);
    bool EndPipelineStatistics(std::uint32_t nIndex);
    // The result of the last completed use of index i in this frame slot,
    // read when the slot came round (0 when none or disjoint).
    std::uint64_t GetTimestamp(std::uint32_t nIndex) const;
    // Ticks a second of those results (1 when unknown: no tables, or
    // nothing collected yet).
    std::uint64_t GetTimestampFrequency() const;
    bool GetPipelineStatistics(std::uint32_t nIndex, host::gpu::PipelineStatisticsData* pOut) const;

    // Polls once, without flushing, each fence of a frame slot used when the
    // slot last ran, and empties the slot for its next frame. Runs on the
    // immediate context's thread at the frame end (with the context lock).
    void PollFrameFences(std::uint32_t nSlot);

    // Holds off the render thread between two segments for the life of the
    // lock, so that the render executor's state may be changed from another
    // thread (a constant shadow growing while a frame replays).
    std::unique_lock<std::mutex> HoldReplay() { return std::unique_lock<std::mutex>(m_replayLock); }

    // ---- GPU events. Nothing is recorded while events are off (the
    // default). With the config's events-through-side-queue byte the text
    // goes into the command buffer as EmbeddedText and the main thread
    // begins the event in order with the replayed work; otherwise the
    // render thread does, from a BeginGpuEvent command. Texts longer than
    // 1023 bytes are cut. Each returns whether it recorded.
    void SetGpuEventsEnabled(bool bOn) { m_bGpuEvents = bOn; }
    bool BeginGpuEvent(std::uint32_t nColour, const char* pszText);
    bool BeginGpuEventV(std::uint32_t nColour, const char* pszFormat, std::va_list arguments);
    bool BeginGpuEventFormatted(const char* pszFormat, ...);
    bool EndGpuEvent();

    // ---- Inspection.
    std::uint32_t* GetBufferBase() const { return m_pBase; }
    std::uint32_t* GetBufferEnd() const { return m_pEnd; }
    std::uint32_t* GetSegmentStart() const { return m_pSegmentStart; }
    std::uint32_t GetPushedCount() const { return m_nPushed.load(std::memory_order_acquire); }
    std::uint32_t GetTakenCount() const { return m_nTaken.load(std::memory_order_acquire); }
    std::uint32_t GetSideQueueCount() const { return m_nSideCount; }
    std::uint32_t GetSideQueueDone() const { return m_nSideDone; }
    const SideQueueEntry* GetSideQueue() const { return m_pSideQueue; }
    // The current frame slot: the timing device's, else the segments' own.
    std::uint32_t GetFrameSlot() const;
    std::uint32_t GetGeneration() const { return m_nGeneration; }
    const DisplayListFrameStatistics& GetFrameStatistics() const { return m_stats; }
    const DisplayListFrameStatistics& GetLastFrameStatistics() const { return m_lastStats; }
    host::gpu::CGpuQuery* GetFenceQuery(std::uint32_t nSlot, std::uint32_t nIndex) const;
    std::uint32_t GetFencesUsed(std::uint32_t nSlot) const;

private:
    struct FenceSlot {
        std::vector<host::gpu::GpuRef<host::gpu::CGpuQuery>> m_queries;
        std::vector<std::uint32_t> m_markers; // immediate replay only
        std::uint32_t m_nUsed = 0;
    };

    std::uint32_t RenderThreadMain();
    void ReplaySegment(const DisplayListSegment& segment);
    std::uint32_t WriteSegmentEnd();
    // A new side entry; null when the queue is full (logged once per frame).
    SideQueueEntry* PushSide(std::int32_t nType, std::uint64_t nValue);
    bool HasSideRoom(std::uint32_t nEntries) const;
    void NoteSideQueueFull();
    bool MarkerInOpenSegment(std::uint32_t nId) const;
    // A fence of the current slot whose query exists (else it counts as passed).
    bool FenceInCurrentSlot(std::uint64_t nHandle) const;
    // Its marker or side entry has not been reached yet.
    bool FencePending(std::uint64_t nHandle) const;
    enum class EFenceRead { kNotReady, kPassed, kFailed };
    // Reads the fence's query under the device context lock, without
    // flushing; a failure or a false value is reported.
    EFenceRead ReadFence(std::uint64_t nHandle);
    void AdvanceFrameSlot();
    // The query tables of the timing device (null: none).
    ExecutorQueryTables* QueryTables() const;
    // A flush with reopen and a side entry for a query; false (logged) when
    // the side queue is full.
    bool QueueQuery(std::int32_t nType, host::gpu::CGpuQuery* pQuery);
    // A query command at the cursor (immediate replay).
    bool RecordQueryCommand(std::uint32_t nCommandWord, host::gpu::CGpuQuery* pQuery);
    // The buffers come from the device's allocator, or from the process
    // heap when it cannot give them.
    void* AllocateBlock(std::size_t nBytes, bool* pbFromHeap);
    void FreeBlock(void* pBlock, bool bFromHeap);
    void FreeBuffers();
    void ReportError(host::gpu::Result r) const;
    std::uint32_t* Cursor() const { return m_cursor.m_pNext; }
    std::uint32_t BudgetOfConfig() const { return m_setup.m_config.m_anSizes[kSizeCommandBudget]; }
    std::size_t ReserveWords() const { return m_setup.m_config.m_anSizes[kSizeReserveBytes] / 4; }

    DisplayListSegmentsSetup m_setup;
    std::uint32_t* m_pBase = nullptr;
    std::uint32_t* m_pEnd = nullptr;
    std::uint32_t* m_pSegmentStart = nullptr;
    std::uint32_t* m_pLastSegmentStart = nullptr;
    bool m_bOpenedBySegmentStart = false; // a SegmentStart sits at m_pLastSegmentStart
    ParameterCommandCursor m_cursor;
    std::int32_t m_nBudget = -1;

    DisplayListSegment* m_pRing = nullptr;
    std::uint32_t m_nRingEntries = 0;
    std::atomic<std::uint32_t> m_nPushed{0};
    std::atomic<std::uint32_t> m_nTaken{0};

    SideQueueEntry* m_pSideQueue = nullptr;
    bool m_abFromHeap[3] = {}; // command buffer, ring, side queue
    std::uint32_t m_nSideCapacity = 0;
    std::uint32_t m_nSideCount = 0;
    std::uint32_t m_nSideDone = 0;
    bool m_bSideFullLogged = false;
    bool m_bGpuEvents = false;
    bool m_bClosingFrame = false; // the frame's last flush may take the last side entry

    std::vector<FenceSlot> m_fences;
    bool m_bFenceOverflowLogged = false;
    std::uint32_t m_nFrameSlot = 0;
    std::uint32_t m_nFrameCounter = 0;
    std::uint32_t m_nGeneration = 0;

    DisplayListFrameStatistics m_stats;
    DisplayListFrameStatistics m_lastStats;
    std::uint64_t m_nLargestFrameBytes = 0;

    std::unique_ptr<host::CSemaphore> m_pSemaphore;
    std::mutex m_replayLock; // held by the render thread while it replays a segment
    host::CThread m_thread;
};

} // namespace vexa
