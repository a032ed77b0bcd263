#pragma once
// A device of the file service: the disc, hard-disk or network worker. Each
// has one thread that serves the handle slots queued on it from eight
// priority queues (7 first), one step at a time for the head of the highest
// non-empty queue. A read or write step moves one chunk, so a request of
// higher priority waits at most one chunk; a stream that goes on where the
// device left it gets the larger continuing chunk, and after a burst of
// chunks a long transfer gives its turn to the next request of its priority.
//
// Who serves: the device is held by one server at a time, the worker or a
// caller that waits for its own request. A waited request that finds the
// device idle (nothing queued, nobody serving) is queued as usual and served
// by its caller, step by step under the device lock, exactly as the worker
// would; the worker is not woken. After each step the caller re-sorts the
// queues like the worker does; as soon as its request is done, or another
// request comes first (higher priority, or the next of its priority after a
// burst), it hands the device back and wakes the worker when work is queued,
// then waits for its own request like any queued caller. A request arriving
// while the device is held queues behind it and wakes the worker, which
// leaves the queues alone until the holding caller hands back.

#include "engine/platform/files/FileRecords.h"
#include "host/Sync.h"
#include "host/Thread.h"

#include <cstdint>

namespace vexa {

class FileBlockCache;
namespace detail {
struct SFileStep;
}

inline constexpr std::int32_t kFileDeviceDisc = 0;
inline constexpr std::int32_t kFileDeviceHardDisk = 1;
inline constexpr std::int32_t kFileDeviceNetwork = 2;
inline constexpr std::int32_t kFileDeviceCount = 3;

// The stack every worker asks for.
inline constexpr std::uint32_t kFileWorkerStackBytes = 128 * 1024;

class FileDevice {
public:
    FileDevice(std::int32_t nKind, FileBlockCache* pCache);
    ~FileDevice();
    FileDevice(const FileDevice&) = delete;
    FileDevice& operator=(const FileDevice&) = delete;

    // kFileErrorAlreadyActive when running; kFileErrorThread when the worker
    // cannot be created.
    std::int32_t Start(std::int32_t nPriority, std::uint32_t nStackBytes);
    // kFileErrorBusy while any queue holds a request or a caller serves one;
    // otherwise ends the worker. 0 when not running.
    std::int32_t Stop();
    // Appends the slot at the tail of the queue of its priority and wakes the
    // worker; false when the device is stopped or the priority is not 0..7.
    bool Enqueue(FileHandleRecord* pSlot);
    // The same for a caller about to wait for the request. On an idle device
    // the worker is not woken and kServeOnCaller says that the caller now
    // holds the device and must call ServeOnCaller.
    enum class EQueued { kRefused, kQueued, kServeOnCaller };
    EQueued EnqueueWaited(FileHandleRecord* pSlot);
    // Serves the queued slot on the calling thread, as the worker would,
    // until its request ends or another request comes first; then hands the
    // device back (waking the worker when work is queued). Only after
    // kServeOnCaller, once, by the thread that got it, holding no lock.
    // True when the request ended here; false when the worker finishes it.
    bool ServeOnCaller(FileHandleRecord* pSlot);

    bool IsRunning() const;
    // No request queued and nobody serving.
    bool IsIdle() const;
    // A device whose first write chunk is 0 does not write: it refuses
    // writing opens, and closes run on the caller's thread.
    bool Writes() const { return m_nWriteChunkFirst != 0; }
    std::int32_t GetKind() const { return m_nKind; }
    // 4 disc, 2 hard disk, 0 network.
    std::uint32_t GetMediaCode() const;
    const char* GetThreadName() const;
    FileMount* GetMount() { return &m_mount; }
    std::uint64_t GetReadChunkFirst() const { return m_nReadChunkFirst; }
    std::uint64_t GetReadChunkNext() const { return m_nReadChunkNext; }
    std::int32_t GetReadBurst() const { return m_nReadBurst; }
    std::int32_t GetWorkerPriority() const { return m_thread.GetPriority(); }

private:
    void SetParameters();
    std::uint32_t WorkerMain();
    void RunLoop();
    void Resort();
    FileHandleRecord* PickHead() const;
    bool AnyQueued() const;
    EQueued Queue(FileHandleRecord* pSlot, bool bServeIfIdle);
    bool IsBusy() const { return m_bCallerServes || AnyQueued(); }
    void Append(FileHandleRecord* pSlot, std::int32_t nQueue);
    void Remove(FileHandleRecord* pSlot);
    bool ServeStep(FileHandleRecord* pSlot);
    bool ServeTransfer(FileHandleRecord* pSlot, FileHandle nHandle, std::int32_t nState, detail::SFileStep& step);
    static void Finish(FileHandleRecord* pSlot, std::int32_t nCode);

    const std::int32_t m_nKind;
    FileBlockCache* const m_pCache;
    FileMount m_mount; // unnamed, empty root: host-path and custom files
    bool m_bRunning = false;
    std::uint64_t m_nReadChunkFirst = 0;
    std::uint64_t m_nReadChunkNext = 0;
    std::uint64_t m_nWriteChunkFirst = 0;
    std::uint64_t m_nWriteChunkNext = 0;
    std::int32_t m_nReadBurst = 0;
    std::int32_t m_nWriteBurst = 0;
    // The stream served last: its handle, the chunks served to it in a row
    // and its position after the last step.
    FileHandle m_nLastHandle = 0;
    std::int32_t m_nServedCount = 0;
    std::uint64_t m_nLastPosition = 0;
    // A caller serves its own request: the worker leaves the queues alone.
    bool m_bCallerServes = false;
    host::CThread m_thread;
    host::CEvent m_wake{host::EEventReset::kAuto, false};
    FileHandleRecord* m_pQueueHead[kFilePriorityCount] = {};
    FileHandleRecord* m_pQueueTail[kFilePriorityCount] = {};
    mutable host::CCriticalSection m_lock;
};

} // namespace vexa
