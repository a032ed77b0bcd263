#pragma once
// Values shared by the file service and its callers: result codes, handle
// states, open-mode and configuration bits, the file information record with
// its date-time stamps, and the interface of a file served by the caller's
// own code (a custom file).

#include "host/File.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

// A file-service handle: (slot location x 8) | (sequence mod 32); 0 is none.
using FileHandle = std::int64_t;

// Result codes. 0 is success; every failure is one of these.
inline constexpr std::int32_t kFileOk = 0;
inline constexpr std::int32_t kFileErrorInvalidArgument = -1; // null pointer, bad configuration, bad mount name, bad origin, access 0, range outside the file
inline constexpr std::int32_t kFileErrorContextHasService = -2; // a file service already lives in this process
inline constexpr std::int32_t kFileErrorAlreadyActive = -3;     // the service is active; the mount is bound; the device runs
inline constexpr std::int32_t kFileErrorNoMountSlot = -4;
inline constexpr std::int32_t kFileErrorNoFreeSlot = -5; // no free file record or handle slot
inline constexpr std::int32_t kFileErrorUnresolvedPath = -6;
inline constexpr std::int32_t kFileErrorMountExists = -7;
inline constexpr std::int32_t kFileErrorBusy = -8; // a request is queued; a mount has open handles; a queue is not empty
inline constexpr std::int32_t kFileErrorNoDevice = -10;
inline constexpr std::int32_t kFileErrorSearchDelivered = -11;
inline constexpr std::int32_t kFileErrorNotActive = -12;
inline constexpr std::int32_t kFileErrorCannotQueue = -14; // refused by the device, or a wait ended in an unexpected state
inline constexpr std::int32_t kFileErrorConversion = -15;  // text conversion failed, or a result does not fit its buffer
inline constexpr std::int32_t kFileErrorInvalidHandle = -16;
inline constexpr std::int32_t kFileErrorThread = -17;
inline constexpr std::int32_t kFileErrorWrongKind = -18;
inline constexpr std::int32_t kFileErrorNotOpen = -19;
inline constexpr std::int32_t kFileErrorShortTransfer = -21;
inline constexpr std::int32_t kFileErrorNotReadable = -22;
inline constexpr std::int32_t kFileErrorNotWritable = -23; // or the device does not write
inline constexpr std::int32_t kFileErrorNoMoreEntries = -24;
inline constexpr std::int32_t kFileErrorNotFound = -26;
inline constexpr std::int32_t kFileErrorOs = -28; // any other OS error, or the file was closed by an earlier error
inline constexpr std::int32_t kFileErrorExists = -34;

// Handle states.
inline constexpr std::int32_t kFileStateFree = 0; // free, or allocated and not yet opened
inline constexpr std::int32_t kFileStateReady = 1;
inline constexpr std::int32_t kFileStateOpenQueued = 2;
inline constexpr std::int32_t kFileStateCloseQueued = 3;
inline constexpr std::int32_t kFileStateReadQueued = 4;
inline constexpr std::int32_t kFileStateWriteQueued = 5;
inline constexpr std::int32_t kFileStateFlushQueued = 6;
inline constexpr std::int32_t kFileStateFailed = 8; // the error stays and every later transfer returns it

// Open-mode bits the service interprets; the others are stored and handed to
// custom files.
inline constexpr std::uint32_t kFileAccessRead = 0x1;
inline constexpr std::uint32_t kFileAccessWrite = 0x2;
inline constexpr std::uint32_t kFileAccessMask = 0x3;
inline constexpr std::uint32_t kFileModeCreate = 0x4;       // with write access: create (emptying an existing file)
inline constexpr std::uint32_t kFileModeKeepExisting = 0x8; // with kFileModeCreate: an existing file stays as it is
inline constexpr std::uint32_t kFileModeBlockCache = 0x40;  // serve reads from the block cache and feed it
inline constexpr std::uint32_t kFileModeMirror = 0x80;      // reserved for the mirror cache; no effect
inline constexpr std::uint32_t kFileModeHostPath = 0x1000;  // the path is a host path: no mount resolution
inline constexpr std::uint32_t kFileModeMountOnly = 0x2000; // the path must resolve through a mount

// Priorities of the device queues: 7 is served first.
inline constexpr std::int32_t kFilePriorityCount = 8;
inline constexpr std::int32_t kFileDefaultPriority = 2;

// Configuration flags of the service.
inline constexpr std::uint32_t kFileServiceDisc = 0x1;      // the disc device (CD-ROM drives)
inline constexpr std::uint32_t kFileServiceHardDisk = 0x2;  // the hard-disk device (fixed, removable and RAM drives)
inline constexpr std::uint32_t kFileServiceNetwork = 0x4;   // the network device (remote drives)
inline constexpr std::uint32_t kFileServiceDeviceMask = 0x7;
inline constexpr std::uint32_t kFileServiceSlashMode = 0x10000;     // virtual paths rooted at '/'
inline constexpr std::uint32_t kFileServiceCurrentDrive = 0x20000;  // mount the current drive, take its directory
inline constexpr std::uint32_t kFileServiceHostPaths = 0x40000;     // OS paths no mount covers are allowed
inline constexpr std::uint32_t kFileServiceBlockCache = 0x80000;
inline constexpr std::uint32_t kFileServiceMirrorCache = 0x100000;
inline constexpr std::uint32_t kFileServiceUtf8 = 0x200000; // multi-byte texts are UTF-8, else the ANSI code page

// Wide-character buffers of the service, terminator included.
inline constexpr std::size_t kFilePathChars = 1024;
inline constexpr std::size_t kFileMountNameChars = 256;
inline constexpr std::size_t kFileInfoNameBytes = 1024;

// A time stamp in local time, as the game shows and compares file times.
struct FileDateTime {
    std::uint16_t m_nYear = 0;
    std::uint8_t m_nMonth = 0; // 1..12
    std::uint8_t m_nDay = 0;   // of the month
    std::uint8_t m_nHour = 0;
    std::uint8_t m_nMinute = 0;
    std::uint8_t m_nSecond = 0;
    std::uint8_t m_nZero = 0;

    bool operator==(const FileDateTime&) const = default;
};
static_assert(sizeof(FileDateTime) == 8);

inline constexpr std::uint32_t kFileInfoKindFile = 1;
inline constexpr std::uint32_t kFileInfoKindDirectory = 2;

// What the service reports about an open file or a search match.
struct FileInfo {
    std::uint32_t m_nKind = 0;      // kFileInfoKindFile or kFileInfoKindDirectory
    std::uint32_t m_nMediaCode = 0; // 4 disc, 2 hard disk, 0 network; a custom file's own code
    std::uint64_t m_nSize = 0;
    FileDateTime m_creationTime;
    FileDateTime m_lastWriteTime;
    FileDateTime m_lastAccessTime;
    char m_szName[kFileInfoNameBytes] = {}; // multi-byte in the service's code page, terminated
};

// Converts an OS time stamp (UTC) to local calendar fields; milliseconds and
// weekday are dropped. A stamp the calendar cannot hold gives all zeros.
// Always true.
bool ToFileDateTime(FileDateTime* pOut, host::FileTime nTime);

// The service code for an OS error number of host/Error.h.
std::int32_t MapOsError(std::uint32_t nOsError);

// A file served by the caller's code (an archive member, a memory image, a
// test double). The service copies the record at open. Every operation gets
// the context its open chose and the user value given to OpenCustom; a
// result other than 0 is handed to the service's caller unchanged.
struct CustomFileInterface {
    std::int32_t m_nMediaCode = 2; // reported in FileInfo; picks the device: 0..2 hard disk, 3 network, 4 disc
    std::uint32_t m_nReserved = 0;
    std::uint64_t m_nReadChunkFirst = 0; // 0: the device's own size
    std::uint64_t m_nReadChunkNext = 0;
    std::uint64_t m_nWriteChunkFirst = 0;
    std::uint64_t m_nWriteChunkNext = 0;
    std::int32_t m_nReadBurst = 0; // below 1: the device's own limit
    std::int32_t m_nWriteBurst = 0;

    std::int32_t (*m_pfnOpen)(const char* pszName, std::uint32_t nMode, std::uint64_t* pContext, void* pUser) = nullptr;
    void (*m_pfnClose)(std::uint64_t nContext, void* pUser) = nullptr;
    std::int32_t (*m_pfnRead)(std::uint64_t nContext, void* pBuffer, std::uint64_t nCount, std::uint64_t* pRead,
                              void* pUser) = nullptr;
    std::int32_t (*m_pfnWrite)(std::uint64_t nContext, const void* pBuffer, std::uint64_t nCount,
                               std::uint64_t* pWritten, void* pUser) = nullptr;
    // Origin 0: from the start.
    std::int32_t (*m_pfnSeek)(std::uint64_t nContext, std::uint64_t nOffset, std::int32_t nOrigin,
                              std::uint64_t* pNewOffset, void* pUser) = nullptr;
    std::int32_t (*m_pfnGetSize)(std::uint64_t nContext, std::uint64_t* pSize, void* pUser) = nullptr;
    // Each out pointer may be null.
    std::int32_t (*m_pfnGetTimes)(std::uint64_t nContext, FileDateTime* pCreation, FileDateTime* pLastWrite,
                                  FileDateTime* pLastAccess, void* pUser) = nullptr;
    std::int32_t (*m_pfnFlush)(std::uint64_t nContext, void* pUser) = nullptr;
};

} // namespace vexa
