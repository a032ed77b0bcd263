#include "engine/gfx/device/DisplayListSegments.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/GpuFrameTiming.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/context/EngineLock.h"
#include "engine/platform/context/Resource.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/Clock.h"
#include "host/DebugOutput.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace vexa {

using host::gpu::CGpuCommandList;
using host::gpu::CGpuQuery;
using host::gpu::GpuRef;
using host::gpu::Result;

namespace {

// Words kept free behind every reserved command: the SegmentEnd (2 words)
// of a wrapping flush and the SegmentStart (1 word) of a reopen.
constexpr std::uint32_t kFlushSlackWords = 3;
// The formatting buffer of an event text, terminator included.
constexpr std::uint32_t kGpuEventTextBytes = 1024;
// The command buffer, ring and side queue count as the device's memory.
constexpr SAllocationTag kSegmentsTag{5, 0, 0};

std::uint64_t LoadRecord(const std::uint64_t& value)
{
    return std::atomic_ref<const std::uint64_t>(value).load(std::memory_order_acquire);
}

} // namespace

bool CDisplayListSegments::Create(const DisplayListSegmentsSetup& setup)
{
    Destroy();
    const std::uint32_t* const pSizes = setup.m_config.m_anSizes;
    const std::uint32_t nBufferWords = pSizes[kSizeCommandBufferBytes] / 4;
    const std::uint32_t nReserveWords = pSizes[kSizeReserveBytes] / 4;
    // The ring never holds more segments than the semaphore can count, and a
    // fence's side index has 15 bits.
    if (!setup.m_pRenderExecutor || !setup.m_pImmediate || !setup.m_nFrameSlots || setup.m_nFrameSlots > 256 ||
        nReserveWords < 16 || nBufferWords < 2 * nReserveWords || pSizes[kSizeRingEntries] == 0 ||
        pSizes[kSizeRingEntries] >= static_cast<std::uint32_t>(kRenderSemaphoreMaximum) ||
        pSizes[kSizeSideQueueEntries] < 2 || pSizes[kSizeSideQueueEntries] > 0x7FFF ||
        pSizes[kSizeFencesPerSlot] > 256 || (pSizes[kSizeFencesPerSlot] && !setup.m_pGpu) ||
        pSizes[kSizePriorityIndex] >= 7)
        return false;
    m_setup = setup;

    m_pBase = static_cast<std::uint32_t*>(AllocateBlock(std::size_t{nBufferWords} * 4, &m_abFromHeap[0]));
    m_pRing = static_cast<DisplayListSegment*>(
        AllocateBlock(sizeof(DisplayListSegment) * pSizes[kSizeRingEntries], &m_abFromHeap[1]));
    m_pSideQueue = static_cast<SideQueueEntry*>(
        AllocateBlock(sizeof(SideQueueEntry) * pSizes[kSizeSideQueueEntries], &m_abFromHeap[2]));
    if (!m_pBase || !m_pRing || !m_pSideQueue) {
        Destroy();
        return false;
    }
    for (std::uint32_t i = 0; i < pSizes[kSizeRingEntries]; ++i) new (m_pRing + i) DisplayListSegment();
    for (std::uint32_t i = 0; i < pSizes[kSizeSideQueueEntries]; ++i) new (m_pSideQueue + i) SideQueueEntry();
    m_pEnd = m_pBase + nBufferWords;
    m_nRingEntries = pSizes[kSizeRingEntries];
    m_nSideCapacity = pSizes[kSizeSideQueueEntries];

    if (const std::uint32_t nFences = pSizes[kSizeFencesPerSlot]) {
        m_fences.resize(setup.m_nFrameSlots);
        for (std::uint32_t nSlot = 0; nSlot < setup.m_nFrameSlots; ++nSlot) {
            FenceSlot& slot = m_fences[nSlot];
            slot.m_queries.resize(nFences);
            if (IsImmediateReplay()) slot.m_markers.assign(nFences, 0);
            for (std::uint32_t i = 0; i < nFences; ++i) {
                const Result r = setup.m_pGpu->CreateQuery(host::gpu::QueryKind::Event, &slot.m_queries[i]);
                if (host::gpu::Failed(r)) {
                    ReportError(r);
                    Destroy();
                    return false;
                }
                char szName[32];
                std::snprintf(szName, sizeof szName, "DLFence[%u][%u]", nSlot, i);
                slot.m_queries[i]->SetDebugName(szName);
            }
        }
    }

    m_pSemaphore = std::make_unique<host::CSemaphore>(0, kRenderSemaphoreMaximum);
    if (!m_thread.Create([this] { return RenderThreadMain(); }, kRenderThreadName, pSizes[kSizeStackBytes],
                         kRenderThreadPriorities[pSizes[kSizePriorityIndex]]) ||
        !m_thread.Resume()) {
        Destroy();
        return false;
    }
    m_nLargestFrameBytes = 0;
    BeginRecording(0);
    return true;
}

void CDisplayListSegments::Destroy()
{
    if (m_thread.IsCreated()) {
        // One release with nothing pushed: the thread replays whatever is
        // still queued, then finds taken = pushed and returns.
        m_pSemaphore->Release(1);
        m_thread.Wait();
        m_thread.Destroy();
    }
    m_pSemaphore.reset();
    for (std::uint32_t i = 0; i < m_nSideCount; ++i) {
        const SideQueueEntry& entry = m_pSideQueue[i];
        if (entry.m_nType == kSideCommandList && entry.m_nValue != 0 && entry.m_nValue != kNoCommandList)
            GpuRef<CGpuCommandList>::Adopt(reinterpret_cast<CGpuCommandList*>(entry.m_nValue));
    }
    FreeBuffers();
    m_fences.clear();
    m_pBase = m_pEnd = m_pSegmentStart = m_pLastSegmentStart = nullptr;
    m_cursor = {};
    m_nRingEntries = m_nSideCapacity = m_nSideCount = m_nSideDone = 0;
    m_nPushed.store(0);
    m_nTaken.store(0);
    m_nBudget = -1;
}

void* CDisplayListSegments::AllocateBlock(std::size_t nBytes, bool* pbFromHeap)
{
    *pbFromHeap = false;
    if (IMemoryAllocator* const pAllocator = m_setup.m_pAllocator)
        if (void* const pBlock = pAllocator->AllocateAligned(nBytes, 16, &kSegmentsTag)) return pBlock;
    // The engine's heaps are sized for their own work: one too small for the
    // 4 MiB command buffer must not cost the device its display lists.
    *pbFromHeap = true;
    return ::operator new(nBytes, std::align_val_t{16}, std::nothrow);
}

void CDisplayListSegments::FreeBlock(void* pBlock, bool bFromHeap)
{
    if (!pBlock) return;
    if (bFromHeap)
        ::operator delete(pBlock, std::align_val_t{16});
    else
        m_setup.m_pAllocator->Free(pBlock);
}

void CDisplayListSegments::FreeBuffers()
{
    FreeBlock(m_pBase, m_abFromHeap[0]);
    FreeBlock(m_pRing, m_abFromHeap[1]);
    FreeBlock(m_pSideQueue, m_abFromHeap[2]);
    m_pBase = nullptr;
    m_pRing = nullptr;
    m_pSideQueue = nullptr;
}

void CDisplayListSegments::ReportError(Result r) const
{
    if (!m_setup.m_pErrorSink) return;
    const std::int32_t nCode = static_cast<std::int32_t>(r);
    m_setup.m_pErrorSink->ReportError(&nCode);
}

// ---- Recording --------------------------------------------------------------

std::uint32_t* CDisplayListSegments::Reserve(std::uint32_t nWords)
{
    if (!m_pBase) return nullptr;
    if (std::size_t{nWords} + kFlushSlackWords > ReserveWords()) {
        host::DebugOutput("display list: a command larger than the reserve was refused\n");
        return nullptr;
    }
    // A flush that finds less than the reserve free wraps to the base, so
    // afterwards the command fits with the slack behind it.
    if (static_cast<std::size_t>(m_pEnd - Cursor()) < std::size_t{nWords} + kFlushSlackWords) FlushDisplayList(false);
    return Cursor();
}

bool CDisplayListSegments::Record(const std::uint32_t* pWords, std::uint32_t nWords)
{
    std::uint32_t* const pAt = Reserve(nWords);
    if (!pAt) return false;
    std::memcpy(pAt, pWords, std::size_t{nWords} * 4);
    m_cursor.m_pNext = pAt + nWords;
    return true;
}

void CDisplayListSegments::BeginRecording(std::uint32_t)
{
    m_pSegmentStart = m_pLastSegmentStart = m_pBase;
    m_bOpenedBySegmentStart = false;
    // Emitters writing through the cursor stop short of the flush slack.
    m_cursor = {m_pBase, m_pEnd - kFlushSlackWords, false};
    // An emitter short of room flushes the open segment, as Reserve does.
    m_cursor.m_pOwner = this;
    m_cursor.m_pfnMakeRoom = [](ParameterCommandCursor* pCursor, std::uint32_t nWords) {
        return static_cast<CDisplayListSegments*>(pCursor->m_pOwner)->Reserve(nWords) != nullptr;
    };
    m_nBudget = static_cast<std::int32_t>(BudgetOfConfig());
    // The render thread is idle here: the render executor starts the frame
    // from the recording side's state.
    if (m_setup.m_pRecordingShadow && m_setup.m_pRenderExecutor)
        m_setup.m_pRenderExecutor->TakeRenderState(*m_setup.m_pRecordingShadow);
    m_nSideCount = m_nSideDone = 0;
    m_bSideFullLogged = false;
    ++m_nGeneration;
}

std::uint32_t CDisplayListSegments::WriteSegmentEnd()
{
    std::uint32_t* const p = Cursor();
    p[0] = CommandWord(kCmdSegmentEnd);
    p[1] = kSegmentMarkerRecorded;
    m_cursor.m_pNext = p + 2;
    return SegmentMarkerId(static_cast<std::uint32_t>(p + 1 - m_pBase), m_nGeneration);
}

bool CDisplayListSegments::HasSideRoom(std::uint32_t nEntries) const
{
    return m_nSideCapacity - m_nSideCount >= nEntries;
}

SideQueueEntry* CDisplayListSegments::PushSide(std::int32_t nType, std::uint64_t nValue)
{
    if (!m_pSideQueue || m_nSideCount >= m_nSideCapacity) return nullptr;
    SideQueueEntry* const pEntry = &m_pSideQueue[m_nSideCount++];
    pEntry->m_nType = nType;
    pEntry->m_nValue = nValue;
    return pEntry;
}

std::int32_t CDisplayListSegments::FlushDisplayList(bool bReopen)
{
    if (!m_pBase) return m_nBudget;
    std::uint32_t* pCursor = Cursor();
    const bool bEmpty = m_pSegmentStart == pCursor;
    if (bEmpty && (!bReopen || m_pSegmentStart == m_pLastSegmentStart)) return m_nBudget;
    // A reopened segment holding nothing but its SegmentStart. (A frame's
    // first segment starts at the same place without one: a one-word
    // command there is work, not a SegmentStart.)
    if (bReopen && m_bOpenedBySegmentStart && m_pSegmentStart == m_pLastSegmentStart &&
        pCursor == m_pLastSegmentStart + 1)
        return m_nBudget;

    const std::uint32_t nPushed = m_nPushed.load(std::memory_order_relaxed);
    while (nPushed - m_nTaken.load(std::memory_order_acquire) >= m_nRingEntries) {
        ++m_stats.m_nRingFullWaits;
        host::YieldThread();
    }
    if (m_pSegmentStart == m_pLastSegmentStart) ++m_stats.m_nCommandListSegments;

    std::uint32_t nMarker = 0;
    const bool bWrap = static_cast<std::size_t>(m_pEnd - pCursor) < ReserveWords();
    if (bWrap) {
        nMarker = WriteSegmentEnd();
        pCursor = Cursor();
        bReopen = true;
    }

    DisplayListSegment& segment = m_pRing[nPushed % m_nRingEntries];
    segment = {m_pSegmentStart, pCursor, m_setup.m_pRenderExecutor, nullptr};
    if (bReopen) {
        // The last side entry is kept for the frame's closing segment, so
        // that a full queue never strands the work of a deferred context.
        if (HasSideRoom(m_bClosingFrame ? 1 : 2))
            segment.m_pFenceRecord = &PushSide(kSideCommandList, 0)->m_nValue;
        else
            NoteSideQueueFull();
    }
    m_stats.m_nBytesRecorded += static_cast<std::uint64_t>(pCursor - m_pSegmentStart) * 4;
    m_nPushed.store(nPushed + 1, std::memory_order_release);
    m_pSemaphore->Release(1);

    m_pSegmentStart = pCursor;
    if (bWrap) {
        // The render thread reaching the marker has replayed every earlier
        // command, so the buffer may be written again from its base. Side
        // entries still pending may point at event texts in it: they run
        // first, in order, so that the texts are read before they go.
        while (!IsMarkerPassed(nMarker)) host::YieldThread();
        if (m_setup.m_config.m_nGpuEvents) ExecuteSideQueue(m_nSideCount, false);
        ++m_stats.m_nWraps;
        m_pSegmentStart = m_cursor.m_pNext = m_pBase;
    }
    if (bReopen) {
        m_pLastSegmentStart = Cursor();
        m_bOpenedBySegmentStart = true;
        m_cursor.m_pNext = PutWord(Cursor(), CommandWord(kCmdSegmentStart));
    }
    m_nBudget = static_cast<std::int32_t>(BudgetOfConfig());
    ++m_stats.m_nFlushes;
    return m_nBudget;
}

void CDisplayListSegments::SpendBudget()
{
    if (--m_nBudget <= 0) FlushDisplayList(false);
}

void CDisplayListSegments::NoteSideQueueFull()
{
    if (m_bSideFullLogged) return;
    m_bSideFullLogged = true;
    host::DebugOutput("display list: the side queue is full; fences and queries record nothing this frame\n");
}

// ---- GPU events -------------------------------------------------------------

bool CDisplayListSegments::BeginGpuEvent(std::uint32_t nColour, const char* pszText)
{
    if (!m_bGpuEvents || !m_pBase) return false;
    const char* const pszSafe = pszText ? pszText : "";
    const std::uint32_t nLength = static_cast<std::uint32_t>(strnlen(pszSafe, kGpuEventTextBytes - 1));
    const std::uint32_t nTextWords = (nLength + 4) / 4; // with the terminator
    if (m_setup.m_config.m_nGpuEvents) {
        if (!HasSideRoom(2)) {
            NoteSideQueueFull();
            return false;
        }
        std::uint32_t* const p = Reserve(2 + nTextWords);
        if (!p) return false;
        p[0] = CommandWord(kCmdEmbeddedText, 1 + nTextWords);
        p[1] = nColour;
        p[1 + nTextWords] = 0;
        std::memcpy(p + 2, pszSafe, nLength);
        m_cursor.m_pNext = p + 2 + nTextWords;
        FlushDisplayList(true);
        if (!HasSideRoom(2)) {
            NoteSideQueueFull();
            return false;
        }
        PushSide(kSideBeginEvent, reinterpret_cast<std::uintptr_t>(p + 1));
        return true;
    }
    std::uint32_t* const p = Reserve(2 + nTextWords);
    if (!p) return false;
    p[0] = CommandWord(kCmdBeginGpuEvent, nTextWords);
    p[1] = nColour;
    p[1 + nTextWords] = 0;
    std::memcpy(p + 2, pszSafe, nLength);
    m_cursor.m_pNext = p + 2 + nTextWords;
    return true;
}

bool CDisplayListSegments::BeginGpuEventV(std::uint32_t nColour, const char* pszFormat, std::va_list arguments)
{
    if (!m_bGpuEvents || !pszFormat) return false;
    char szText[kGpuEventTextBytes];
    std::vsnprintf(szText, sizeof szText, pszFormat, arguments);
    return BeginGpuEvent(nColour, szText);
}

bool CDisplayListSegments::BeginGpuEventFormatted(const char* pszFormat, ...)
{
    std::va_list arguments;
    va_start(arguments, pszFormat);
    const bool bRecorded = BeginGpuEventV(0, pszFormat, arguments);
    va_end(arguments);
    return bRecorded;
}

bool CDisplayListSegments::EndGpuEvent()
{
    if (!m_bGpuEvents || !m_pBase) return false;
    if (m_setup.m_config.m_nGpuEvents) {
        FlushDisplayList(true);
        if (!HasSideRoom(2)) {
            NoteSideQueueFull();
            return false;
        }
        PushSide(kSideEndEvent, 0);
        return true;
    }
    return Record(std::array{CommandWord(kCmdEndGpuEvent)}.data(), 1);
}

// ---- Markers ----------------------------------------------------------------

std::uint32_t CDisplayListSegments::InsertMarker()
{
    if (!Reserve(2)) return 0;
    return WriteSegmentEnd();
}

bool CDisplayListSegments::IsMarkerPassed(std::uint32_t nId) const
{
    if (nId == 0 || (nId >> 28) != (m_nGeneration & 0xF)) return true;
    const std::uint32_t nIndex = nId & 0x0FFFFFFFu;
    if (!m_pBase || nIndex >= static_cast<std::uint32_t>(m_pEnd - m_pBase)) return true;
    return std::atomic_ref<const std::uint32_t>(m_pBase[nIndex]).load(std::memory_order_acquire) !=
           kSegmentMarkerRecorded;
}

bool CDisplayListSegments::MarkerInOpenSegment(std::uint32_t nId) const
{
    const std::uint32_t* const pWord = m_pBase + (nId & 0x0FFFFFFFu);
    return pWord >= m_pSegmentStart && pWord < Cursor();
}

bool CDisplayListSegments::CheckMarker(std::uint32_t nId)
{
    if (IsMarkerPassed(nId)) return true;
    if (MarkerInOpenSegment(nId)) FlushDisplayList(false);
    return false;
}

void CDisplayListSegments::WaitForMarker(std::uint32_t nId)
{
    if (IsMarkerPassed(nId)) return;
    if (MarkerInOpenSegment(nId)) FlushDisplayList(false);
    while (!IsMarkerPassed(nId)) host::YieldThread();
}

// ---- Fences -----------------------------------------------------------------

std::uint64_t CDisplayListSegments::InsertFence()
{
    if (m_fences.empty()) return 0;
    const std::uint32_t nSlot = GetFrameSlot();
    FenceSlot& slot = m_fences[nSlot];
    const std::uint32_t nIndex = slot.m_nUsed++;
    if (nIndex >= slot.m_queries.size()) {
        // Handle 0 passes at once: a caller relying on it to reuse memory is
        // unprotected, so say so (once a run).
        if (!m_bFenceOverflowLogged)
            host::DebugOutput("display list: more fences in a frame than a frame slot holds; handle 0 given\n");
        m_bFenceOverflowLogged = true;
        return 0;
    }
    CGpuQuery* const pQuery = slot.m_queries[nIndex].Get();
    std::uint32_t nSideIndex = 0;
    if (IsImmediateReplay()) {
        std::uint32_t* const p = Reserve(5);
        if (!p) return 0;
        m_cursor.m_pNext = PutPointer(PutWord(p, CommandWord(kCmdEndFenceQuery)), pQuery);
        slot.m_markers[nIndex] = WriteSegmentEnd();
    } else {
        FlushDisplayList(true);
        if (!HasSideRoom(2)) {
            NoteSideQueueFull();
            return 0;
        }
        nSideIndex = m_nSideCount;
        PushSide(kSideFenceQuery, reinterpret_cast<std::uintptr_t>(pQuery));
    }
    return FenceHandle(nSlot, nIndex, nSideIndex);
}

bool CDisplayListSegments::FencePending(std::uint64_t nHandle) const
{
    const std::uint32_t nIndex = FenceHandleIndex(nHandle);
    if (IsImmediateReplay()) return !IsMarkerPassed(m_fences[GetFrameSlot()].m_markers[nIndex]);
    const std::uint32_t nSide = FenceHandleSideIndex(nHandle);
    return nSide >= m_nSideDone && nSide < m_nSideCount;
}

bool CDisplayListSegments::FenceInCurrentSlot(std::uint64_t nHandle) const
{
    if (nHandle == 0 || m_fences.empty()) return false;
    const std::uint32_t nSlot = GetFrameSlot();
    return FenceHandleSlot(nHandle) == nSlot && FenceHandleIndex(nHandle) < m_fences[nSlot].m_queries.size();
}

CDisplayListSegments::EFenceRead CDisplayListSegments::ReadFence(std::uint64_t nHandle)
{
    CGpuQuery* const pQuery = m_fences[GetFrameSlot()].m_queries[FenceHandleIndex(nHandle)].Get();
    std::uint32_t nValue = 0;
    Result r;
    {
        const EngineLockGuard lock(m_setup.m_pContextLock);
        r = m_setup.m_pImmediate->GetData(pQuery, &nValue, sizeof nValue, host::gpu::kGetDataDoNotFlush);
    }
    if (r == Result::False) return EFenceRead::kNotReady;
    if (r != Result::Ok || !nValue) {
        ReportError(r == Result::Ok ? Result::Fail : r);
        return EFenceRead::kFailed;
    }
    return EFenceRead::kPassed;
}

bool CDisplayListSegments::PollFence(std::uint64_t nHandle)
{
    // Handle 0 and fences of an earlier frame count as passed.
    if (!FenceInCurrentSlot(nHandle)) return true;
    if (FencePending(nHandle)) return false;
    return ReadFence(nHandle) != EFenceRead::kNotReady;
}

bool CDisplayListSegments::CheckFence(std::uint64_t nHandle, bool bFlush)
{
    if (PollFence(nHandle)) return true;
    if (IsImmediateReplay()) {
        CheckMarker(m_fences[GetFrameSlot()].m_markers[FenceHandleIndex(nHandle)]);
    } else if (FencePending(nHandle)) {
        ExecuteSideQueue(FenceHandleSideIndex(nHandle) + 1, false);
        if (bFlush) {
            const EngineLockGuard lock(m_setup.m_pContextLock);
            m_setup.m_pImmediate->Flush();
        }
    }
    return false;
}

void CDisplayListSegments::WaitForFence(std::uint64_t nHandle)
{
    if (CheckFence(nHandle, true)) return;
    while (FenceInCurrentSlot(nHandle)) {
        while (FencePending(nHandle)) host::YieldThread();
        if (ReadFence(nHandle) != EFenceRead::kNotReady) return;
        host::YieldThread();
    }
}

host::gpu::CGpuQuery* CDisplayListSegments::GetFenceQuery(std::uint32_t nSlot, std::uint32_t nIndex) const
{
    if (nSlot >= m_fences.size() || nIndex >= m_fences[nSlot].m_queries.size()) return nullptr;
    return m_fences[nSlot].m_queries[nIndex].Get();
}

std::uint32_t CDisplayListSegments::GetFencesUsed(std::uint32_t nSlot) const
{
    return nSlot < m_fences.size() ? m_fences[nSlot].m_nUsed : 0;
}

// ---- Side queue and frame end -----------------------------------------------

std::uint32_t CDisplayListSegments::GetFrameSlot() const
{
    if (!m_setup.m_nFrameSlots) return 0;
    if (const CGraphicsDevice* const pDevice = m_setup.m_pTimingDevice)
        return pDevice->GetFrameSlot() % m_setup.m_nFrameSlots;
    return m_nFrameSlot;
}

void CDisplayListSegments::AdvanceFrameSlot()
{
    if (CGraphicsDevice* const pDevice = m_setup.m_pTimingDevice) {
        // The device's frame slot moves with every executor of its chain;
        // the slot that comes round starts with no fences used.
        AdvanceExecutorFrameSlots(pDevice);
        PollFrameFences(GetFrameSlot());
        return;
    }
    ++m_nFrameCounter;
    m_nFrameSlot = m_nFrameCounter % m_setup.m_nFrameSlots;
    PollFrameFences(m_nFrameSlot);
}

void CDisplayListSegments::PollFrameFences(std::uint32_t nSlot)
{
    if (nSlot >= m_fences.size()) return;
    FenceSlot& slot = m_fences[nSlot];
    // Only the fences the slot's last frame issued: the others were never
    // ended and have nothing to answer.
    const std::size_t nUsed = std::min<std::size_t>(slot.m_nUsed, slot.m_queries.size());
    for (std::size_t i = 0; i < nUsed; ++i) {
        std::uint32_t nValue = 0;
        m_setup.m_pImmediate->GetData(slot.m_queries[i].Get(), &nValue, sizeof nValue, host::gpu::kGetDataDoNotFlush);
    }
    slot.m_nUsed = 0;
}

// ---- Timestamps and pipeline statistics -----------------------------------

ExecutorQueryTables* CDisplayListSegments::QueryTables() const
{
    return m_setup.m_pTimingDevice && m_pBase ? m_setup.m_pTimingDevice->GetQueryTables() : nullptr;
}

bool CDisplayListSegments::QueueQuery(std::int32_t nType, CGpuQuery* pQuery)
{
    FlushDisplayList(true);
    if (!HasSideRoom(2)) {
        NoteSideQueueFull();
        return false;
    }
    PushSide(nType, reinterpret_cast<std::uintptr_t>(pQuery));
    return true;
}

bool CDisplayListSegments::RecordQueryCommand(std::uint32_t nCommandWord, CGpuQuery* pQuery)
{
    std::uint32_t* const p = Reserve(3);
    if (!p) return false;
    m_cursor.m_pNext = PutPointer(PutWord(p, nCommandWord), pQuery);
    return true;
}

bool CDisplayListSegments::RecordTimestamp(std::uint32_t nIndex)
{
    ExecutorQueryTables* const pTables = QueryTables();
    if (!pTables || nIndex >= pTables->m_nTimestamps) return false;
    const std::uint32_t nEntry = pTables->TimestampEntry(GetFrameSlot(), nIndex);
    if (pTables->m_timestampIssued[nEntry]) return false;
    CGpuQuery* const pQuery = pTables->m_timestampQueries[nEntry].Get();
    const bool bRecorded = IsImmediateReplay() ? RecordQueryCommand(CommandWord(kCmdEndTimestampQuery), pQuery)
                                               : QueueQuery(kSideTimestampQuery, pQuery);
    if (bRecorded) pTables->m_timestampIssued[nEntry] = 1;
    return bRecorded;
}

bool CDisplayListSegments::BeginPipelineStatistics(std::uint32_t nIndex)
{
    ExecutorQueryTables* const pTables = QueryTables();
    if (!pTables || nIndex >= pTables->m_nStatistics) return false;
    const std::uint32_t nEntry = pTables->StatisticsEntry(GetFrameSlot(), nIndex);
    if (pTables->m_statisticsState[nEntry] & kStatisticsBegun) return false;
    CGpuQuery* const pQuery = pTables->m_statisticsQueries[nEntry].Get();
    const bool bRecorded = IsImmediateReplay() ? RecordQueryCommand(CommandWord(kCmdBeginEndQuery), pQuery)
                                               : QueueQuery(kSideBeginStatistics, pQuery);
    if (bRecorded) pTables->m_statisticsState[nEntry] = kStatisticsBegun;
    return bRecorded;
}

bool CDisplayListSegments::EndPipelineStatistics(std::uint32_t nIndex)
{
    ExecutorQueryTables* const pTables = QueryTables();
    if (!pTables || nIndex >= pTables->m_nStatistics) return false;
    const std::uint32_t nEntry = pTables->StatisticsEntry(GetFrameSlot(), nIndex);
    if (pTables->m_statisticsState[nEntry] != kStatisticsBegun) return false;
    CGpuQuery* const pQuery = pTables->m_statisticsQueries[nEntry].Get();
    // A begun query that cannot be ended stays begun: it is never read.
    const bool bRecorded =
        IsImmediateReplay() ? RecordQueryCommand(CommandWord(kCmdBeginEndQuery, kQueryEndFlag), pQuery)
                            : QueueQuery(kSideEndStatistics, pQuery);
    if (bRecorded) pTables->m_statisticsState[nEntry] |= kStatisticsEnded;
    return bRecorded;
}

std::uint64_t CDisplayListSegments::GetTimestamp(std::uint32_t nIndex) const
{
    const ExecutorQueryTables* const pTables = QueryTables();
    if (!pTables || nIndex >= pTables->m_nTimestamps) return 0;
    return pTables->m_timestamps[pTables->TimestampEntry(GetFrameSlot(), nIndex)];
}

std::uint64_t CDisplayListSegments::GetTimestampFrequency() const
{
    const ExecutorQueryTables* const pTables = QueryTables();
    return pTables && pTables->m_nFrequency ? pTables->m_nFrequency : 1;
}

bool CDisplayListSegments::GetPipelineStatistics(std::uint32_t nIndex, host::gpu::PipelineStatisticsData* pOut) const
{
    const ExecutorQueryTables* const pTables = QueryTables();
    if (!pOut || !pTables || nIndex >= pTables->m_nStatistics) return false;
    *pOut = pTables->m_statistics[pTables->StatisticsEntry(GetFrameSlot(), nIndex)];
    return true;
}

void CDisplayListSegments::ExecuteSideQueue(std::uint32_t nUpTo, bool bEndOfFrame, std::int64_t* pWaitTicks)
{
    std::int64_t nWait = 0;
    if (nUpTo > m_nSideCount) nUpTo = m_nSideCount;
    if (nUpTo > m_nSideDone) {
        const EngineLockGuard lock(m_setup.m_pContextLock);
        host::gpu::IGpuContext* const pContext = m_setup.m_pImmediate;
        // The frame's GPU time starts with its first side entry (immediate
        // replay starts it when BeginFrame replays).
        if (m_nSideDone == 0 && !IsImmediateReplay() && m_setup.m_pTimingDevice)
            BeginGpuFrameTiming(m_setup.m_pTimingDevice);
        for (std::uint32_t i = m_nSideDone; i < nUpTo; ++i) {
            SideQueueEntry& entry = m_pSideQueue[i];
            switch (entry.m_nType) {
            case kSideCommandList: {
                if (!LoadRecord(entry.m_nValue)) {
                    const std::int64_t nStart = host::QueryCounter();
                    while (!LoadRecord(entry.m_nValue)) host::YieldThread();
                    nWait += host::QueryCounter() - nStart;
                }
                const std::uint64_t nValue = LoadRecord(entry.m_nValue);
                if (nValue != kNoCommandList) {
                    const auto list = GpuRef<CGpuCommandList>::Adopt(reinterpret_cast<CGpuCommandList*>(nValue));
                    if (const Result r = pContext->ExecuteCommandList(list.Get(), false); host::gpu::Failed(r))
                        ReportError(r);
                }
                entry.m_nValue = 0;
                break;
            }
            case kSideFenceQuery:
            case kSideTimestampQuery:
            case kSideEndStatistics:
                pContext->End(reinterpret_cast<CGpuQuery*>(entry.m_nValue));
                break;
            case kSideBeginStatistics: pContext->Begin(reinterpret_cast<CGpuQuery*>(entry.m_nValue)); break;
            case kSideBeginEvent: {
                // The payload is the colour word, then the zero-terminated text.
                // The text is in the system code page; the context takes UTF-8.
                const auto* const pPayload = reinterpret_cast<const std::uint32_t*>(entry.m_nValue);
                const char* const pszText = reinterpret_cast<const char*>(pPayload + 1);
                char szText[kEventTextLimit * 3 + 1];
                ConvertEventText(std::string_view(pszText, strnlen(pszText, kGpuEventTextBytes)), szText,
                                 sizeof szText);
                pContext->BeginEvent(szText);
                break;
            }
            case kSideEndEvent: pContext->EndEvent(); break;
            default: break;
            }
        }
        m_nSideDone = nUpTo;
        if (bEndOfFrame) {
            // Collecting the frame's timing moves every executor's frame
            // slot and polls the fences of the slot that comes round.
            if (m_setup.m_pTimingDevice)
                CollectGpuFrameTiming(m_setup.m_pTimingDevice);
            else
                AdvanceFrameSlot();
        }
    } else if (bEndOfFrame) {
        const EngineLockGuard lock(m_setup.m_pContextLock);
        AdvanceFrameSlot();
    }
    m_stats.m_nWaitTicks += nWait;
    if (pWaitTicks) *pWaitTicks = nWait;
}

void CDisplayListSegments::EndFrame()
{
    if (!m_pBase) return;
    m_bClosingFrame = true;
    FlushDisplayList(true);
    m_bClosingFrame = false;
    ExecuteSideQueue(m_nSideCount, true, nullptr);
    m_lastStats = m_stats;
    if (m_stats.m_nBytesRecorded > m_nLargestFrameBytes) m_nLargestFrameBytes = m_stats.m_nBytesRecorded;
    m_stats = {};
    BeginRecording(0);
}

// ---- Render thread ----------------------------------------------------------

std::uint32_t CDisplayListSegments::RenderThreadMain()
{
    for (;;) {
        m_pSemaphore->Wait();
        const std::uint32_t nTaken = m_nTaken.load(std::memory_order_relaxed);
        if (nTaken == m_nPushed.load(std::memory_order_acquire)) return 0;
        const DisplayListSegment segment = m_pRing[nTaken % m_nRingEntries];
        m_nTaken.store(nTaken + 1, std::memory_order_release);
        const std::lock_guard replay(m_replayLock);
        ReplaySegment(segment);
    }
}

void CDisplayListSegments::ReplaySegment(const DisplayListSegment& segment)
{
    CDisplayListExecutor& executor = *segment.m_pExecutor;
    if (!ReplayDisplayListSegment(executor, segment.m_pStart, segment.m_pEnd))
        host::DebugOutput("display list: a segment held an unknown or truncated command; its rest was skipped\n");
    if (!segment.m_pFenceRecord) return;
    executor.FlushPrimitives();
    std::uint64_t nValue = kNoCommandList;
    if (!IsImmediateReplay()) {
        GpuRef<CGpuCommandList> list;
        const Result r = executor.GetContext()->FinishCommandList(false, &list);
        if (host::gpu::Failed(r) || !list)
            ReportError(host::gpu::Failed(r) ? r : Result::Fail);
        else
            nValue = reinterpret_cast<std::uintptr_t>(list.Detach());
    }
    std::atomic_ref<std::uint64_t>(*segment.m_pFenceRecord).store(nValue, std::memory_order_release);
}

// ---- Render state handed to the render executor ----------------------------

void CDisplayListExecutor::TakeRenderState(const CDisplayListExecutor& source)
{
    if (&source == this) return;
    m_nFillMode = source.m_nFillMode;
    m_nCullMode = source.m_nCullMode;
    m_bScissor = source.m_bScissor;
    m_bMultisample = source.m_bMultisample;
    m_bDepthBias = source.m_bDepthBias;
    m_fSlopeScaledBias = source.m_fSlopeScaledBias;
    m_fConstantBias = source.m_fConstantBias;
    for (std::uint32_t i = 0; i < kBlendTargetCount; ++i) {
        m_anWriteMasks[i] = source.m_anWriteMasks[i];
        m_abBlendEnable[i] = source.m_abBlendEnable[i];
        m_anBlendWords[i] = source.m_anBlendWords[i];
    }
    m_bDepthTest = source.m_bDepthTest;
    m_bDepthWrite = source.m_bDepthWrite;
    m_nDepthFunction = source.m_nDepthFunction;
    m_bStencil = source.m_bStencil;
    m_nStencilFunction = source.m_nStencilFunction;
    m_nStencilReference = source.m_nStencilReference;
    m_nStencilReadMask = source.m_nStencilReadMask;
    m_nStencilFail = source.m_nStencilFail;
    m_nStencilDepthFail = source.m_nStencilDepthFail;
    m_nStencilPass = source.m_nStencilPass;
    m_nStencilWriteMask = source.m_nStencilWriteMask;
    m_bAlphaTest = source.m_bAlphaTest;
    m_nAlphaFunction = source.m_nAlphaFunction;
    m_nAlphaReference = source.m_nAlphaReference;
    m_nDrawMode = source.m_nDrawMode;
    m_pCustomPixelShader = source.m_pCustomPixelShader;
    m_nClipPlaneMask = source.m_nClipPlaneMask;
    std::memcpy(m_aafClipPlanes, source.m_aafClipPlanes, sizeof m_aafClipPlanes);
    UpdateRasterizerKey();
    UpdateBlendFlags();
    UpdateDepthStencilKey();
    WriteAlphaThreshold();
    WriteClipPlanes();
}

// ---- The device's slots 5 and 6 ---------------------------------------------------------

namespace {

// The device's segments and render executor: the executor replays on a
// deferred context of its own, or on the immediate context in immediate
// replay; it has no query tables of its own.
bool CreateDisplayListObjects(CGraphicsDevice* pDevice, const DisplayListConfig& config, std::uint32_t nFrameSlots,
                          CDisplayListSegments** ppSegments, CDisplayListExecutor** ppRender)
{
    DisplayListConfig renderConfig = config;
    renderConfig.m_anSizes[kSizeTimestampsPerSlot] = 0;
    renderConfig.m_nStatisticsPerSlot = 0;
    CDisplayListExecutor* const pRender =
        CreateDeferredExecutor(pDevice, &pDevice->GetExecutorSettings(), &renderConfig, true);
    if (!pRender) return false;
    if (config.m_nImmediateReplay) pRender->UseContext(pDevice->GetImmediateContext());

    DisplayListSegmentsSetup setup;
    setup.m_config = config;
    setup.m_pGpu = pDevice->GetGpu();
    setup.m_pImmediate = pDevice->GetImmediateContext();
    setup.m_pRenderExecutor = pRender;
    setup.m_pContextLock = pDevice->GetContextLock();
    setup.m_pRecordingShadow = pDevice;
    setup.m_pErrorSink = pDevice->GetSettings().m_pErrorSink;
    setup.m_pAllocator = pDevice->GetAllocator();
    setup.m_nFrameSlots = nFrameSlots ? nFrameSlots : 1;
    setup.m_pTimingDevice = pDevice;
    auto* const pSegments = new (std::nothrow) CDisplayListSegments();
    if (!pSegments || !pSegments->Create(setup)) {
        delete pSegments;
        ReleaseLocked(pRender);
        return false;
    }
    *ppSegments = pSegments;
    *ppRender = pRender;
    return true;
}

// The render thread stops (after replaying what is queued) before the
// executor it replays on goes.
void DestroyDisplayListObjects(CDisplayListSegments** ppSegments, CDisplayListExecutor** ppRender)
{
    delete std::exchange(*ppSegments, nullptr);
    if (CDisplayListExecutor* const pRender = std::exchange(*ppRender, nullptr)) ReleaseLocked(pRender);
}

} // namespace

bool CGraphicsDevice::CreateExecutorObjects(const DisplayListConfig& config, CGraphicsDevice* pDevice,
                                            std::uint32_t nFrameSlots)
{
    if (!CDisplayListExecutor::CreateExecutorObjects(config, pDevice, nFrameSlots)) return false;
    if (pDevice != this || m_pSegments) return true;
    return CreateDisplayListObjects(this, config, nFrameSlots, &m_pSegments, &m_pRenderExecutor);
}

bool CGraphicsDevice::ResizeConstantShadow(std::uint32_t nStage, std::uint32_t nSlot, std::uint32_t nKeepBytes,
                                           std::uint32_t nNewSize)
{
    // The device's own shadow grows as any executor's; the render executor
    // is not in the chain, so its shadow is grown here too, between two
    // segments: a shader may load (and grow a slot) on another thread while
    // a frame replays from the old block.
    if (!CDisplayListExecutor::ResizeConstantShadow(nStage, nSlot, nKeepBytes, nNewSize)) return false;
    if (!m_pRenderExecutor) return true;
    const std::unique_lock<std::mutex> hold =
        m_pSegments ? m_pSegments->HoldReplay() : std::unique_lock<std::mutex>();
    return m_pRenderExecutor->ResizeConstantShadow(nStage, nSlot, nKeepBytes, nNewSize);
}

void CGraphicsDevice::ReleaseExecutorObjects()
{
    DestroyDisplayListObjects(&m_pSegments, &m_pRenderExecutor);
    CDisplayListExecutor::ReleaseExecutorObjects();
}

} // namespace vexa
