#pragma once
// The engine's file service: every file the game and the engine read or
// write goes through it. It hands out 64-bit handles, keeps fixed tables of
// file records, handle slots and mounts in one memory block its owner
// supplies (it allocates nothing else), maps virtual paths onto mounts, and
// carries out each open, close, read, write and flush as a request queued on
// the file's device, served from eight priority queues. A call either waits
// for its request or returns once it is queued and lets the caller poll the
// handle's state.
//
// Any thread may call it. Lock order: the service lock, a device's, a handle
// slot's, a file record's, a mount's; every wait for a request, and every
// request a caller serves itself, is made with the service lock released.
// Shutdown (and Destroy) must not overlap other calls.
//
// Who serves a request: every request is queued on its device, and one
// server at a time, the device's worker or a waiting caller, serves the
// queues. A waited request (bAsync false) that finds its device idle (no
// request queued, none being served) is served on the caller's thread, with
// no hand-off to the worker: the caller holds the device as the worker does
// (under the device lock, left around each OS call), with the same chunks,
// bursts, result codes and states. Its request stays queued until it ends,
// so a request that arrives meanwhile queues behind it in priority order and
// is served by the worker, other threads see the queued state, and Shutdown
// sees the device busy. After each step the caller re-sorts the queues like
// the worker and hands the device back as soon as another request comes
// first (higher priority, or the next of its own after a burst), then waits
// like any queued caller. A caller that finds the
// device busy queues and waits as always. Asynchronous requests, and every
// request on a custom file (its callbacks always run on the worker), go to
// the worker.
//
// Handles: (slot location x 8) | (sequence mod 32). Only values that decode
// to a slot of the table and match what it holds are accepted, without
// touching memory outside the table. The sequence has five bits, so a stale
// handle is taken for valid again after its slot has been given out 32 times
// more; that is inherent to the format.
//
// Decisions of this system:
//   - Network paths ("\\server\share\...") are refused with
//     kFileErrorUnresolvedPath: the host has no network shares. The network
//     device still serves drives that the drive table marks remote.
//   - Host-path fallback: with kFileServiceHostPaths a path that no mount
//     resolves (a missing mount, ".." above a mount's root, ...) is opened
//     as an OS path relative to the process's current directory. So the ".."
//     guard of the mounts is no sandbox; the game builds all its paths
//     itself and never passes a player's text here.

#include "engine/platform/files/FileTypes.h"
#include "host/Sync.h"
#include "host/TextConversion.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vexa {

class FileBlockCache;
class FileDevice;
class FileMirrorCache;
struct FileHandleRecord;
struct FileMount;
struct FileRecord;

struct FileServiceConfig {
    std::uint32_t m_nFlags = 0;          // kFileService... bits
    std::int32_t m_nHandleCount = 0;     // handle slots and file records; > 0
    std::int32_t m_nExtraMounts = 0;     // mount slots besides the current-drive mount
    std::int32_t m_nWorkerPriority = 0;  // OS priority of every device worker, -2..2
    std::int32_t m_nBlockCacheBytes = 0; // with kFileServiceBlockCache
    std::int32_t m_nMirrorEntries = 0;   // with kFileServiceMirrorCache
    void* m_pAdoptContext = nullptr;     // for the engine context's creation; not read here

    // Mount slots: the extra ones, and one for the current drive.
    std::int32_t GetMountCount() const;
    // The bytes FileService::Create needs for this configuration.
    std::size_t GetRequiredSize() const;
};

// The configuration the application runs with, and the one the engine
// context uses when it is given none.
FileServiceConfig MakeApplicationFileServiceConfig();
FileServiceConfig MakeDefaultFileServiceConfig();

class FileService {
public:
    // Places the service in the block (at its first 64-byte boundary) and
    // initialises it. kFileErrorInvalidArgument for null pointers or a block
    // smaller than the configuration's required size.
    static std::int32_t Create(FileService** ppService, const FileServiceConfig* pConfig, void* pMemory,
                               std::size_t nSize);
    // Shuts the service down, waiting first for requests still queued, and
    // returns the block given to Create (null for a null service).
    static void* Destroy(FileService* pService);

    // Lays the tables over the block and starts the devices (order and
    // refusals in the source). kFileErrorContextHasService when another
    // service is active in this process.
    std::int32_t Initialize(const FileServiceConfig* pConfig, void* pMemory, std::size_t nSize);
    // kFileErrorBusy (and nothing changed) while a device queue holds a
    // request; kFileErrorNotActive when not active.
    std::int32_t Shutdown();
    bool IsActive() const;

    // The process-wide code page of multi-byte paths and names.
    static host::ECodePage GetCodePage();

    // File access. Every call returns kFileErrorNotActive when the service is
    // not active and kFileErrorInvalidHandle for a handle it did not give
    // out. bAsync false waits for the request; true returns once queued.
    std::int32_t Open(const char* pszPath, std::uint32_t nMode, std::int32_t nPriority, FileHandle* pHandle,
                      const void* pReserved, bool bAsync);
    // The same open on an explicitly given device, a mount of this service
    // (the optional second device the resource table and its data source
    // fall back on): the path is taken below the mount's root whatever the
    // current mount is, leading separators ignored, "." and ".." applied and
    // never above the root. kFileErrorInvalidArgument for a mount that is
    // not one of this service's bound mounts; kFileErrorConversion when the
    // path does not convert to the wide character set.
    std::int32_t OpenOnDevice(const char* pszPath, std::uint32_t nMode, std::int32_t nPriority, FileMount* pDevice,
                              FileHandle* pHandle, bool bAsync);
    std::int32_t OpenCustom(const char* pszPath, std::uint32_t nMode, std::int32_t nPriority,
                            const CustomFileInterface* pInterface, void* pUser, FileHandle* pHandle, bool bAsync);
    // A read-only window [nOffset, nOffset + nSize) of an open file, sharing
    // its file record; ready at once.
    std::int32_t OpenRange(FileHandle nParent, std::uint64_t nOffset, std::uint64_t nSize, std::uint32_t nMode,
                           std::int32_t nPriority, FileHandle* pHandle);
    // kFileErrorWrongKind for a search handle (CloseSearch closes those).
    std::int32_t Close(FileHandle* pHandle, bool bAsync);
    std::int32_t Read(FileHandle nHandle, void* pBuffer, std::uint64_t nCount, std::uint64_t* pQueued, bool bAsync);
    // Reads at nOffset. Like every completed transfer it also advances the
    // handle's position by the bytes moved (position + n, not offset + n):
    // callers that mix ReadAt with Read rely on that.
    std::int32_t ReadAt(FileHandle nHandle, std::uint64_t nOffset, void* pBuffer, std::uint64_t nCount,
                        std::uint64_t* pQueued, bool bAsync);
    std::int32_t Write(FileHandle nHandle, const void* pBuffer, std::uint64_t nCount, std::uint64_t* pQueued,
                       bool bAsync);
    // Origin 0 start, 1 position, 2 size. A result below 0 becomes 0; past
    // the size it becomes the size unless bAllowBeyondEnd.
    std::int32_t Seek(FileHandle nHandle, std::int64_t nOffset, std::int32_t nOrigin, std::uint64_t* pNewPosition,
                      bool bAllowBeyondEnd);
    std::int32_t Flush(FileHandle nHandle, bool bAsync);
    // The position once the queued transfer ends; 0 for a search or an
    // invalid handle.
    std::uint64_t Tell(FileHandle nHandle);
    // The size (while a write is queued, what it will be); 0 for a search or
    // an invalid handle.
    std::uint64_t GetSize(FileHandle nHandle);
    std::int32_t GetFileInfo(FileHandle nHandle, FileInfo* pInfo);
    // The state; 0 for an invalid handle, -1 when the service is not active.
    // In kFileStateFailed *pError (may be null) receives the kept error.
    std::int32_t GetState(FileHandle nHandle, std::int32_t* pError);
    // kFileDefaultPriority for an invalid handle or an inactive service.
    std::int32_t GetPriority(FileHandle nHandle);
    // kFileErrorNotOpen in state 0; kFileErrorInvalidArgument outside 0..7.
    // A queued request moves to the tail of its new queue.
    std::int32_t SetPriority(FileHandle nHandle, std::int32_t nPriority);

    // Directory search. The pattern is a path whose last component may hold
    // '*' and '?' (the OS search rule: '*' matches zero or more characters).
    // When the open completes, *pInfo (may be null) holds the first match;
    // the handle then serves only CloseSearch. At the virtual root of slash
    // mode ("/d*") the mounts are listed instead, by MatchWildcard, at once
    // and without a request. kFileErrorUnresolvedPath for a pattern that
    // ends in a separator; kFileErrorNotFound when nothing in an existing
    // folder matches; kFileErrorOs for a missing folder;
    // kFileErrorNoMoreEntries when no mount matches.
    std::int32_t OpenSearch(const char* pszPattern, std::uint32_t nMode, std::int32_t nPriority, FileInfo* pInfo,
                            FileHandle* pHandle, bool bAsync);
    // *pHandle becomes 0, or keeps the value while an asynchronous close is
    // queued. kFileErrorWrongKind for a handle that is no search.
    std::int32_t CloseSearch(FileHandle* pHandle, bool bAsync);

    // Mounts and paths.
    std::int32_t AddMount(const char16_t* root, const char16_t* name);
    // The mount and the path below its root ('/' or, with bBackslash, '\'
    // separators). *ppMount may become null: the virtual root of slash mode.
    std::int32_t ResolvePath(const char16_t* path, FileMount** ppMount, char16_t* pOut, std::size_t nCapacity,
                             bool bBackslash);
    std::int32_t SetCurrentDirectory(const char16_t* path);
    FileMount* GetCurrentMount();

    // For diagnostics and tests.
    FileDevice* GetDevice(std::int32_t nKind);
    FileBlockCache* GetBlockCache();
    std::int32_t CountFreeRecords();
    std::int32_t CountFreeSlots();

private:
    FileService() = default;
    ~FileService() = default;
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;

    struct SWaitResult {
        std::int32_t m_nState = -1; // -1: the slot no longer holds the handle
        std::int32_t m_nError = 0;
    };

    // The preamble of every call on a handle: takes the service lock, finds
    // the slot the value names and locks it, and checks that it still holds
    // the value. Both locks are held until the object goes.
    class CHandleLock {
    public:
        CHandleLock(const FileService& service, FileHandle nHandle);
        // kFileErrorNotActive, kFileErrorInvalidHandle, or kFileOk with the
        // slot locked.
        std::int32_t GetCode() const { return m_nCode; }
        FileHandleRecord* GetSlot() const { return m_pSlot; }
        // Leaves the slot's lock before a request is queued; the service
        // lock stays held.
        void UnlockSlot()
        {
            if (m_slotLock.owns_lock()) m_slotLock.unlock();
        }

    private:
        std::unique_lock<host::CCriticalSection> m_serviceLock;
        std::unique_lock<host::CCriticalSection> m_slotLock;
        FileHandleRecord* m_pSlot = nullptr;
        std::int32_t m_nCode = 0;
    };

    void TearDown();
    std::int32_t MountCurrentDrive();
    std::int32_t OpenWide(const char16_t* path, std::uint32_t nMode, std::int32_t nPriority, FileHandle* pHandle,
                          bool bAsync);
    // Opens the path below the mount it was resolved to.
    std::int32_t OpenOnMount(FileMount* mount, const char16_t* relative, std::uint32_t nMode, std::int32_t nPriority,
                             FileHandle* pHandle, bool bAsync);
    std::int32_t ResolveLocked(const char16_t* path, FileMount** ppMount, char16_t* pOut, std::size_t nCapacity,
                               char16_t separator);
    std::int32_t ResolveSlash(const char16_t* path, FileMount** ppMount, char16_t* pOut, std::size_t nCapacity,
                              char16_t separator);
    std::int32_t ResolveDrive(const char16_t* path, FileMount** ppMount, char16_t* pOut, std::size_t nCapacity,
                              char16_t separator);
    std::int32_t ResolveHostPath(const char16_t* path, std::uint32_t nMode, FileMount** ppMount, char16_t* pOut);
    FileDevice* DeviceForDriveType(std::uint32_t nDriveType, std::int32_t nMissingCode, std::int32_t* pCode);
    FileMount* FindMount(const char16_t* name, std::size_t nLength, bool bIgnoreCase);
    FileRecord* FindFreeRecord();
    FileHandleRecord* FindFreeSlot();
    FileHandleRecord* FindSlot(FileHandle nHandle) const;
    FileHandle NextHandle(const FileHandleRecord* pSlot);
    std::int32_t BindAndQueueOpen(FileRecord* pRecord, FileHandleRecord* pSlot, std::int32_t nSlotKind,
                                  std::uint32_t nMode, std::int32_t nPriority, FileMount* pMount,
                                  FileHandle* pHandle, FileDevice** ppServe, void* pTransfer = nullptr);
    std::int32_t OpenSearchWide(const char16_t* pattern, std::uint32_t nMode, std::int32_t nPriority,
                                FileInfo* pInfo, FileHandle* pHandle, bool bAsync);
    std::int32_t ListMounts(const char16_t* pattern, std::int32_t nPriority, FileInfo* pInfo, FileHandle* pHandle);
    static bool MayServeOnCaller(const FileHandleRecord& slot);
    std::int32_t Enqueue(FileHandleRecord* pSlot, FileDevice* pDevice, FileDevice** ppServe = nullptr);
    SWaitResult Wait(FileHandleRecord* pSlot, FileHandle nHandle, FileDevice* pServe = nullptr);
    std::int32_t FinishWaitedOpen(FileHandleRecord* pSlot, FileHandle nHandle, FileHandle* pHandle, bool bAsync,
                                  FileDevice* pServe);
    std::int32_t QueueTransfer(FileHandle nHandle, std::uint64_t nOffset, bool bAtPosition, void* pBuffer,
                               std::uint64_t nCount, std::uint64_t* pQueued, bool bAsync, bool bWrite);
    void ReleaseSlotLocked(FileHandleRecord* pSlot);

    bool m_bActive = false;
    FileRecord* m_pRecords = nullptr;
    std::int32_t m_nRecordCount = 0;
    FileHandleRecord* m_pSlots = nullptr;
    std::int32_t m_nSlotCount = 0;
    FileMount* m_pMounts = nullptr;
    std::int32_t m_nMountCount = 0;
    FileMount* m_pFreeMounts = nullptr;   // newest first
    FileMount* m_pActiveMounts = nullptr; // newest first
    FileDevice* m_pDevices[3] = {};       // disc, hard disk, network
    bool m_bSlashMode = false;
    bool m_bHostPaths = false;
    FileMount* m_pCurrentMount = nullptr;
    FileBlockCache* m_pBlockCache = nullptr;
    FileMirrorCache* m_pMirrorCache = nullptr;
    void* m_pMemoryBlock = nullptr;
    std::uint32_t m_nSequence = 0; // advanced under the service lock
    mutable host::CCriticalSection m_lock;
};

} // namespace vexa
