#include "engine/platform/files/FileDevice.h"

#include "engine/platform/files/FileOperations.h"

namespace vexa {
namespace {

struct SDeviceParameters {
    const char* m_pszThreadName;
    std::uint32_t m_nMediaCode;
    std::uint64_t m_nReadChunkFirst;
    std::uint64_t m_nReadChunkNext;
    std::int32_t m_nReadBurst;
    std::uint64_t m_nWriteChunkFirst;
    std::uint64_t m_nWriteChunkNext;
    std::int32_t m_nWriteBurst;
};

// The disc reads smaller first chunks and doubles them while a stream goes
// on; it does not write.
constexpr SDeviceParameters kParameters[kFileDeviceCount] = {
    {"VexaFsThread_Disc", 4, 0x20000, 0x40000, 30, 0, 0, 0},
    {"VexaFsThread_Hdd", 2, 0x80000, 0x80000, 10, 0x80000, 0x80000, 10},
    {"VexaFsThread_Nw", 0, 0x80000, 0x80000, 10, 0x80000, 0x80000, 10},
};

const SDeviceParameters& ParametersOf(std::int32_t kind)
{
    return kParameters[(kind >= 0 && kind < kFileDeviceCount) ? kind : kFileDeviceHardDisk];
}

bool IsTransferState(std::int32_t state)
{
    return state == kFileStateReadQueued || state == kFileStateWriteQueued;
}

} // namespace

FileDevice::FileDevice(std::int32_t nKind, FileBlockCache* pCache) : m_nKind(nKind), m_pCache(pCache)
{
}

FileDevice::~FileDevice()
{
    // The service stops its devices before it lets them go; should one still
    // run, its worker is ended whatever it holds, so that the thread never
    // outlives the memory it serves.
    {
        host::CCriticalSectionGuard guard(m_lock);
        m_bRunning = false;
    }
    m_wake.Set();
    m_thread.Destroy();
}

std::int32_t FileDevice::Start(std::int32_t nPriority, std::uint32_t nStackBytes)
{
    host::CCriticalSectionGuard guard(m_lock);
    if (m_bRunning) return kFileErrorAlreadyActive;
    m_mount.Bind(this, u"", u"");
    SetParameters();
    m_nLastHandle = 0;
    m_nServedCount = 0;
    m_nLastPosition = 0;
    if (!m_thread.Create([this] { return WorkerMain(); }, ParametersOf(m_nKind).m_pszThreadName, nStackBytes,
                         nPriority)) {
        m_mount.Unbind();
        return kFileErrorThread;
    }
    m_bRunning = true;
    m_thread.Resume();
    return kFileOk;
}

std::int32_t FileDevice::Stop()
{
    {
        host::CCriticalSectionGuard guard(m_lock);
        if (!m_bRunning) return kFileOk;
        if (IsBusy()) return kFileErrorBusy;
        m_bRunning = false;
    }
    m_wake.Set();
    m_thread.Wait();
    m_thread.Destroy();
    m_mount.Unbind();
    return kFileOk;
}

bool FileDevice::Enqueue(FileHandleRecord* pSlot)
{
    return Queue(pSlot, false) != EQueued::kRefused;
}

FileDevice::EQueued FileDevice::EnqueueWaited(FileHandleRecord* pSlot)
{
    return Queue(pSlot, true);
}

FileDevice::EQueued FileDevice::Queue(FileHandleRecord* pSlot, bool bServeIfIdle)
{
    host::CCriticalSectionGuard guard(m_lock);
    const std::int32_t priority = pSlot->m_nPriority.load(std::memory_order_relaxed);
    if (!m_bRunning || priority < 0 || priority >= kFilePriorityCount) return EQueued::kRefused;
    const bool bIdle = !IsBusy();
    Append(pSlot, priority);
    if (bServeIfIdle && bIdle) {
        m_bCallerServes = true;
        return EQueued::kServeOnCaller;
    }
    m_wake.Set();
    return EQueued::kQueued;
}

bool FileDevice::ServeOnCaller(FileHandleRecord* pSlot)
{
    host::CCriticalSectionGuard guard(m_lock);
    // The slot is the only request queued when the caller takes the device;
    // anything queued since is sorted in by the same rules the worker uses,
    // and the caller stops at the first step that is not its own. Once the
    // request has ended the slot is not touched again: another thread may
    // already have it.
    bool bEnded = false;
    while (m_bRunning && !bEnded) {
        Resort();
        if (PickHead() != pSlot) break;
        bEnded = ServeStep(pSlot);
    }
    m_bCallerServes = false;
    if (AnyQueued()) m_wake.Set();
    return bEnded;
}

bool FileDevice::IsRunning() const
{
    host::CCriticalSectionGuard guard(m_lock);
    return m_bRunning;
}

bool FileDevice::IsIdle() const
{
    host::CCriticalSectionGuard guard(m_lock);
    return !IsBusy();
}

std::uint32_t FileDevice::GetMediaCode() const
{
    return ParametersOf(m_nKind).m_nMediaCode;
}

const char* FileDevice::GetThreadName() const
{
    return ParametersOf(m_nKind).m_pszThreadName;
}

void FileDevice::SetParameters()
{
    const SDeviceParameters& parameters = ParametersOf(m_nKind);
    m_nReadChunkFirst = parameters.m_nReadChunkFirst;
    m_nReadChunkNext = parameters.m_nReadChunkNext;
    m_nReadBurst = parameters.m_nReadBurst;
    m_nWriteChunkFirst = parameters.m_nWriteChunkFirst;
    m_nWriteChunkNext = parameters.m_nWriteChunkNext;
    m_nWriteBurst = parameters.m_nWriteBurst;
}

std::uint32_t FileDevice::WorkerMain()
{
    RunLoop();
    return 0;
}

void FileDevice::RunLoop()
{
    for (;;) {
        m_wake.Wait();
        host::CCriticalSectionGuard guard(m_lock);
        if (!m_bRunning) return;
        // The caller that holds the device wakes the worker when it hands
        // back with work queued.
        if (m_bCallerServes) continue;
        Resort();
        if (FileHandleRecord* const slot = PickHead()) ServeStep(slot);
        // Work left: go round at once rather than wait for the next request.
        if (AnyQueued()) m_wake.Set();
    }
}

void FileDevice::Resort()
{
    for (std::int32_t queue = kFilePriorityCount - 1; queue >= 0; --queue) {
        FileHandleRecord* slot = m_pQueueHead[queue];
        while (slot != nullptr) {
            FileHandleRecord* const next = slot->m_pQueueNext;
            const std::int32_t priority = slot->m_nPriority.load(std::memory_order_relaxed);
            if (priority != queue && priority >= 0 && priority < kFilePriorityCount) {
                Remove(slot);
                Append(slot, priority);
            }
            slot = next;
        }
    }
}

FileHandleRecord* FileDevice::PickHead() const
{
    for (std::int32_t queue = kFilePriorityCount - 1; queue >= 0; --queue) {
        if (m_pQueueHead[queue] != nullptr) return m_pQueueHead[queue];
    }
    return nullptr;
}

bool FileDevice::AnyQueued() const
{
    return PickHead() != nullptr;
}

void FileDevice::Append(FileHandleRecord* pSlot, std::int32_t nQueue)
{
    pSlot->m_nQueue = nQueue;
    pSlot->m_pQueueNext = nullptr;
    pSlot->m_pQueuePrev = m_pQueueTail[nQueue];
    if (m_pQueueTail[nQueue] != nullptr) {
        m_pQueueTail[nQueue]->m_pQueueNext = pSlot;
    } else {
        m_pQueueHead[nQueue] = pSlot;
    }
    m_pQueueTail[nQueue] = pSlot;
}

void FileDevice::Remove(FileHandleRecord* pSlot)
{
    const std::int32_t queue = pSlot->m_nQueue;
    if (queue < 0) return;
    if (pSlot->m_pQueuePrev != nullptr) {
        pSlot->m_pQueuePrev->m_pQueueNext = pSlot->m_pQueueNext;
    } else {
        m_pQueueHead[queue] = pSlot->m_pQueueNext;
    }
    if (pSlot->m_pQueueNext != nullptr) {
        pSlot->m_pQueueNext->m_pQueuePrev = pSlot->m_pQueuePrev;
    } else {
        m_pQueueTail[queue] = pSlot->m_pQueuePrev;
    }
    pSlot->m_pQueuePrev = nullptr;
    pSlot->m_pQueueNext = nullptr;
    pSlot->m_nQueue = -1;
}

void FileDevice::Finish(FileHandleRecord* pSlot, std::int32_t nCode)
{
    pSlot->m_nState = nCode == kFileOk ? kFileStateReady : kFileStateFailed;
    pSlot->m_nError = nCode;
    pSlot->m_completion.Set();
}

// One step for the head slot. The device lock is held on entry and on
// return and left around every OS or custom call; the slot stays at the head
// of its queue meanwhile (nothing but this device's server takes it out, and
// a caller refuses to touch a slot whose request is queued). True when the
// request ended: the slot has left the queue and may already be bound and
// queued anew, on any device, by another thread.
bool FileDevice::ServeStep(FileHandleRecord* pSlot)
{
    std::int32_t state = kFileStateFree;
    FileHandle handle = 0;
    detail::SFileStep step;
    {
        host::CCriticalSectionGuard slotGuard(pSlot->m_lock);
        state = pSlot->m_nState;
        handle = pSlot->m_nHandle;
        detail::LoadStep(*pSlot, step);
    }
    if (IsTransferState(state)) return ServeTransfer(pSlot, handle, state, step);
    if (step.m_pRecord == nullptr ||
        (state != kFileStateOpenQueued && state != kFileStateCloseQueued && state != kFileStateFlushQueued)) {
        host::CCriticalSectionGuard slotGuard(pSlot->m_lock);
        Remove(pSlot);
        Finish(pSlot, kFileErrorCannotQueue);
        return true;
    }

    m_lock.Leave();
    std::int32_t code = kFileOk;
    if (state == kFileStateOpenQueued) {
        code = detail::OpenFile(step);
    } else if (state == kFileStateCloseQueued) {
        code = detail::CloseFile(step);
    } else {
        code = detail::FlushFile(step);
    }
    m_lock.Enter();

    if (state == kFileStateOpenQueued) {
        m_nLastHandle = handle;
        m_nServedCount = 0;
        m_nLastPosition = 0;
    } else {
        m_nLastHandle = 0;
    }
    host::CCriticalSectionGuard slotGuard(pSlot->m_lock);
    Remove(pSlot);
    if (code == kFileOk) detail::StoreStep(*pSlot, step);
    if (state == kFileStateCloseQueued && code == kFileOk) {
        detail::ReleaseSlot(*pSlot);
    } else {
        Finish(pSlot, code);
    }
    return true;
}

bool FileDevice::ServeTransfer(FileHandleRecord* pSlot, FileHandle nHandle, std::int32_t nState,
                               detail::SFileStep& step)
{
    const bool bWrite = nState == kFileStateWriteQueued;
    const bool bContinuing = nHandle == m_nLastHandle && step.m_nPosition == m_nLastPosition;
    std::uint64_t chunk = bWrite ? (bContinuing ? m_nWriteChunkNext : m_nWriteChunkFirst)
                                 : (bContinuing ? m_nReadChunkNext : m_nReadChunkFirst);
    std::int32_t burst = bWrite ? m_nWriteBurst : m_nReadBurst;
    FileRecord* const record = step.m_pRecord;
    if (record != nullptr && record->m_nKind == kFileRecordCustom) {
        // A custom file's own sizes replace the device's.
        const CustomFileInterface& custom = record->m_custom;
        const std::uint64_t own = bWrite ? (bContinuing ? custom.m_nWriteChunkNext : custom.m_nWriteChunkFirst)
                                         : (bContinuing ? custom.m_nReadChunkNext : custom.m_nReadChunkFirst);
        if (own != 0) chunk = own;
        const std::int32_t ownBurst = bWrite ? custom.m_nWriteBurst : custom.m_nReadBurst;
        if (ownBurst >= 1) burst = ownBurst;
    }

    std::int64_t result = kFileErrorCannotQueue;
    if (record != nullptr) {
        m_lock.Leave();
        result = bWrite ? detail::WriteChunk(step, chunk, m_pCache) : detail::ReadChunk(step, chunk, m_pCache);
        m_lock.Enter();
    }

    if (bContinuing) {
        ++m_nServedCount;
    } else {
        m_nLastHandle = nHandle;
        m_nServedCount = 1;
    }
    m_nLastPosition = step.m_nPosition;

    host::CCriticalSectionGuard slotGuard(pSlot->m_lock);
    detail::StoreStep(*pSlot, step);
    if (result > 0) {
        if (m_nServedCount >= burst) {
            // The burst is over: the next request of this priority gets its
            // turn, when there is one.
            const bool bOthersWait = pSlot->m_pQueuePrev != nullptr || pSlot->m_pQueueNext != nullptr;
            if (bOthersWait) {
                const std::int32_t queue = pSlot->m_nQueue;
                Remove(pSlot);
                Append(pSlot, queue);
            } else {
                m_nServedCount = 0;
            }
        }
        return false;
    }
    Remove(pSlot);
    Finish(pSlot, static_cast<std::int32_t>(result));
    return true;
}

} // namespace vexa
