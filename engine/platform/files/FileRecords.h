#pragma once
// The tables of the file service: mounts, file records and handle slots.
// They live in the service's memory block and are shared between the calling
// threads and the device workers under the locks noted at each field.
//
// Lock order: service, then a device, then a handle slot, then a file
// record, then a mount. A device's server (its worker, or a caller serving
// its own request) takes the device lock, then a slot, then a record; the
// block cache's lock comes after a slot's.

#include "engine/platform/files/FileTypes.h"
#include "host/Directory.h"
#include "host/File.h"
#include "host/Sync.h"

#include <atomic>
#include <cstdint>

namespace vexa {

class FileDevice;
struct FileHandleRecord;

// A name tied to an OS root folder on one device. In drive mode names look
// like drive letters ("C:"), in slash mode like top-level folders ("/C").
// Each device also has an unnamed mount with an empty root that carries the
// files opened by host path and the custom files.
struct FileMount {
    std::int32_t m_nIndex = 0;
    char16_t m_szName[kFileMountNameChars] = {};
    char16_t m_szRoot[kFilePathChars] = {};
    // Below the root, '/' separators, no trailing '/', empty for the root.
    char16_t m_szCurrentDirectory[kFilePathChars] = {}; // guarded by m_lock
    FileDevice* m_pDevice = nullptr;                    // null while free
    FileHandleRecord* m_pFirstHandle = nullptr;         // guarded by m_lock
    mutable host::CCriticalSection m_lock;
    FileMount* m_pPrev = nullptr; // free or active list of the service
    FileMount* m_pNext = nullptr;

    const char16_t* GetName() const { return m_szName; }
    const char16_t* GetRoot() const { return m_szRoot; }
    FileDevice* GetDevice() const { return m_pDevice; }

    // kFileErrorAlreadyActive when bound; otherwise takes the name and root
    // (cut to their buffers), clears the current directory.
    std::int32_t Bind(FileDevice* pDevice, const char16_t* root, const char16_t* name);
    // 0 when not bound; kFileErrorBusy while handles are open on it.
    std::int32_t Unbind();
    bool IsBound() const { return m_pDevice != nullptr; }
    // The handle list: a slot is added at the tail (false when it already
    // belongs to a list) and removed from wherever it is.
    bool AddHandle(FileHandleRecord* pSlot);
    void RemoveHandle(FileHandleRecord* pSlot);
    bool HasHandles() const;
};

inline constexpr std::int32_t kFileRecordFree = 0;
inline constexpr std::int32_t kFileRecordOs = 1;
inline constexpr std::int32_t kFileRecordSearch = 2;
inline constexpr std::int32_t kFileRecordCustom = 3;

// One opened file, shared by every handle on it (the handles of OpenRange
// windows). Fields are guarded by m_lock; the OS file itself is used by the
// worker of the record's device without the lock (positional transfers)
// and closed only when no request is pending on the record.
struct FileRecord {
    host::CCriticalSection m_lock;
    std::int32_t m_nKind = kFileRecordFree;
    std::uint32_t m_nMode = 0;
    host::CFile m_file;              // the OS file (kind OS)
    host::CDirectorySearch m_search; // the OS search (kind search)
    bool m_bCustomOpen = false;      // kind custom
    char16_t m_szPath[kFilePathChars] = {}; // below the mount's root; the pattern; the custom name
    // The times of a custom file, as its interface gives them.
    FileDateTime m_creationTime;
    FileDateTime m_lastWriteTime;
    FileDateTime m_lastAccessTime;
    // The times of an OS file as the open found them, turned into local
    // calendar fields only when asked for (few files ever are).
    host::SFileTimes m_osTimes;
    std::uint64_t m_nSize = 0;
    std::uint64_t m_nCustomPosition = 0;
    std::uint32_t m_nMediaCode = 0;
    CustomFileInterface m_custom;
    void* m_pCustomUser = nullptr;
    std::uint64_t m_nCustomContext = 0;
    FileMount* m_pMount = nullptr;
    std::int32_t m_nUseCount = 0; // handles sharing the record; 0 or less: free

    bool IsOpen() const { return m_nKind == kFileRecordCustom ? m_bCustomOpen : m_file.IsOpen(); }
};

inline constexpr std::int32_t kFileSlotFree = -1;
inline constexpr std::int32_t kFileSlotFile = 0;
inline constexpr std::int32_t kFileSlotSearch = 1;
inline constexpr std::int32_t kFileSlotCustom = 2;

// One handle slot and the request it carries. Fields are guarded by m_lock
// except where noted.
struct FileHandleRecord {
    std::int32_t m_nIndex = 0;
    FileHandle m_nHandle = 0; // 0: free
    std::int32_t m_nKind = kFileSlotFree;
    std::int32_t m_nState = kFileStateFree;
    FileMount* m_pMount = nullptr;
    // Read by the worker under its device lock when it sorts its queues.
    std::atomic<std::int32_t> m_nPriority{kFileDefaultPriority};
    std::uint32_t m_nMode = 0;
    FileRecord* m_pRecord = nullptr;
    std::uint64_t m_nWindowBase = 0; // file offset of a window handle's range
    std::uint64_t m_nSize = 0;       // the window's size, or the file's size at open
    std::uint64_t m_nPosition = 0;   // relative to the window
    bool m_bWindow = false;
    void* m_pBuffer = nullptr; // the transfer buffer (a search's FileInfo)
    std::uint64_t m_nRemaining = 0;
    std::uint64_t m_nTransferOffset = 0; // relative to the window
    std::int32_t m_nError = 0;           // valid in kFileStateFailed
    // Device queue links, guarded by the device lock.
    FileHandleRecord* m_pQueuePrev = nullptr;
    FileHandleRecord* m_pQueueNext = nullptr;
    std::int32_t m_nQueue = -1;
    // Mount handle-list links, guarded by the mount's lock.
    FileHandleRecord* m_pMountPrev = nullptr;
    FileHandleRecord* m_pMountNext = nullptr;
    FileMount* m_pListMount = nullptr;
    host::CCriticalSection m_lock;
    // Reset when a request is queued, set when it ends or the slot is freed.
    host::CEvent m_completion{host::EEventReset::kManual, true};
};

} // namespace vexa
