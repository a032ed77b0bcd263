#pragma once
// The resource scheduler: the thread that loads the resource slots users
// request and unloads the ones nobody requests any more, and the loading of
// one slot from its package, its loose file or its piece file.
//
// The scheduler thread sleeps on an auto-reset wake event. Each pass first
// serves the unload request (table bit 28), then the load request (bit 27):
// it compares the requested and loaded words of the usage bitmap and calls
// the type's destroy or create slot for every differing bit. Create and
// destroy slots therefore run on the scheduler thread only.
//
// Package entries are found through the package offset table: the file
// offset of every in-package entry by slot index, in groups of 128 slots
// with one 32-bit start per group and a variable-length byte form inside.

#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/platform/files/FileTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace host {
class CEvent;
class CThread;
} // namespace host

namespace vexa {
class IInputStream;
class IMemoryAllocator;
} // namespace vexa

namespace pelk {

// Lives from CreateResourceSchedulerThread to StopResourceSchedulerThread.
struct ResourceSchedulerThread {
    host::CEvent* m_pWakeEvent = nullptr; // auto-reset, first: SignalEvent and WaitEvent use it
    host::CThread* m_pThread = nullptr;
    CFrameworkContext* m_pContext = nullptr;
};

// Storage kinds (entry flags bits 16-19) and payload codings (bits 20-25).
inline constexpr std::uint32_t kEntryStorageInPackage = 0;
inline constexpr std::uint32_t kEntryStorageLooseFile = 1;
inline constexpr std::uint32_t kEntryStoragePieceFiles = 2;
inline constexpr std::uint32_t kEntryCodingPlain = 0;
inline constexpr std::uint32_t kEntryCodingCompressed = 1;
// Compressed payloads are chains of blocks that inflate to 16 KiB each
// (the last may be shorter): u32 count, that many bytes of one zlib
// stream, ..., a count of 0.
inline constexpr std::uint32_t kResourceDecompressorBlockBytes = 0x4000;
constexpr std::uint32_t GetEntryStorageKind(std::uint32_t nFlags) { return (nFlags >> 16) & 0xfu; }
constexpr std::uint32_t GetEntryPayloadCoding(std::uint32_t nFlags) { return (nFlags >> 20) & 0x3fu; }

// Slot state bit 30: the slot's load failed for good. The table's
// load-failure bit tells waiters; this bit lets the load scans pass the
// slot by and go on loading the others. Cleared by the table's closing.
inline constexpr std::uint32_t kResourceLoadFailedForGood = 0x40000000u;

inline constexpr std::uint32_t kResourceEntryMagic = 0x50524449u;   // "IDRP"
inline constexpr std::uint32_t kResourceFileVersion = 0x30303030u;  // "0000"
inline constexpr std::uint32_t kResourceEntryHeaderBytes = 56;
inline constexpr std::uint32_t kResourceParameterRecordBytes = 12;

// The header every entry starts with (in a package, a loose file or a piece
// file), as read.
struct ResourceEntryHeader {
    std::uint32_t m_nMagic = 0;
    std::uint32_t m_nVersion = 0;
    std::uint64_t m_nEntrySize = 0;   // header + parameter block + payload
    std::uint64_t m_nPayloadSize = 0;
    std::uint64_t m_nCreationWord = 0; // handed to the type's create slot unchanged
    std::uint32_t m_nKeyHash = 0;
    std::uint32_t m_nTypeHash = 0;
    std::uint32_t m_nFlags = 0;        // storage kind, payload coding, carried bits
    std::uint32_t m_nSpare = 0;        // carried
    std::uint32_t m_nParameterCount = 0;

    std::uint64_t GetParameterBlockSize() const
    {
        return m_nEntrySize - m_nPayloadSize - kResourceEntryHeaderBytes;
    }
};

// Where the data of piece-file entries lies. Slot order follows the
// interface's slots.
class IResourceDataSource {
public:
    virtual ~IResourceDataSource() = default;
    virtual bool RegisterLocation(std::uint32_t nPackage, std::uint32_t nSlot, std::uint32_t nKeyHash,
                                  const char* pText, std::uint32_t nLength) = 0;
    virtual std::uint32_t GetStreamObjectSize(std::uint32_t nSlot) = 0;
    // The stream over the slot's complete entry, built in the memory given;
    // reports the piece file's handle and the entry's offset in it.
    virtual vexa::IInputStream* OpenStream(std::uint32_t nSlot, void* pMemory, std::uint32_t nSize,
                                           vexa::FileHandle* pFile, std::uint64_t* pOffset) = 0;
    virtual void CloseStream(std::uint32_t nSlot, vexa::IInputStream* pStream) = 0;
    virtual void SetEntryCapacity(std::uint32_t nCapacity) = 0;
    virtual void SetFailureCallback(void* pCallback) { (void)pCallback; }
    virtual bool Prepare() = 0;
};

// What the table's failure callback points at (when set): told the name of
// every file that fails to open.
class IResourceFailureCallback {
public:
    virtual ~IResourceFailureCallback() = default;
    virtual void OnFileOpenFailed(const char* const* ppName) = 0;
};

// Tells the callback (an IResourceFailureCallback, or null for silence)
// the name of a file that failed to open.
void ReportResourceFileFailure(void* pCallback, const char* pszName);

// ---- Scheduler thread ------------------------------------------------------------

// Creates the record's wake event and starts the thread (held at its start
// gate until the record is filled, then resumed). False, with nothing left
// open, when the thread cannot be created.
bool CreateResourceSchedulerThread(ResourceTable& table, ResourceSchedulerThread* pRecord,
                                   std::uint32_t nStackBytes, std::uint32_t nPriorityLevel);
// The thread's body: names the thread when the context asks for named
// threads, then runs ResourceSchedulerMain.
std::uint32_t ResourceSchedulerThreadMain(ResourceSchedulerThread* pRecord);
// Joins the thread (the caller has made ResourceSchedulerMain return) and
// closes the event.
void StopResourceSchedulerThread(ResourceTable& table, ResourceSchedulerThread* pRecord);
// Sets the record's wake event; does nothing without one.
void SignalEvent(ResourceTable& table, ResourceSchedulerThread* pRecord);
// Waits without time-out on the record's wake event.
void WaitEvent(ResourceSchedulerThread* pRecord);

// Sets running and awake; then sleeps on the event and runs a pass each
// time it wakes, until a pass ends with the stop bit set; one more pass;
// clears stop, running and awake.
void ResourceSchedulerMain(ResourceSchedulerThread* pRecord);
// Serves the unload request, then the load request, until neither is set.
void RunResourceSchedulerPass(ResourceSchedulerThread* pRecord);
void LoadRequestedSlot(ResourceSchedulerThread* pRecord, std::uint32_t nSlot, std::uint32_t nMask,
                       std::atomic<std::uint32_t>& requested, std::atomic<std::uint32_t>& loaded);
void UnloadUnrequestedSlot(ResourceSchedulerThread* pRecord, std::uint32_t nSlot, std::uint32_t nMask,
                           std::atomic<std::uint32_t>& requested, std::atomic<std::uint32_t>& loaded);

// ---- Loading one slot --------------------------------------------------------------

inline constexpr std::uint32_t kResourceLoadAttempts = 1000;

// Up to 1000 attempts, 1 ms apart; false on a permanent failure or when
// every attempt's create slot returned null.
bool LoadResourceSlotWithRetry(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nSlot);
// One attempt: true when done (bPermanentFailure tells whether it failed for
// good), false when the type's create slot returned null.
bool LoadResourceSlot(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nSlot,
                      bool& bPermanentFailure);

// The slot's entry stream after its header (read into header), built in
// pStreamMemory; reports the entry file and the offset of what follows the
// header in it. Null on failure (a failed file open reaches the failure
// callback).
vexa::IInputStream* OpenResourceStream(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nSlot,
                                       ResourceSlot* pSlot, ResourceEntryHeader& header, void* pStreamMemory,
                                       std::uint32_t nStreamBytes, vexa::FileHandle* pFile,
                                       std::uint64_t* pOffset);
void CloseResourceStream(ResourceTable& table, std::uint32_t nSlot, ResourceSlot* pSlot,
                         vexa::IInputStream* pStream);
// Memory OpenResourceStream needs for the stream of a slot.
std::uint32_t GetResourceStreamBytes(ResourceTable& table, const ResourceSlot* pSlot, std::uint32_t nSlot);

// Reads the 56 header bytes; false on a short read. nBytesRead gets what
// was read.
bool ReadResourceEntryHeader(ResourceEntryHeader& header, vexa::IInputStream& stream, std::uint64_t& nBytesRead);
// Decodes the 56 header bytes.
ResourceEntryHeader DecodeResourceEntryHeader(const std::uint8_t* pBytes);

// One parameter per record of the block (records, then values in record
// order). Null when the block is too short for its records or values, or
// the list capacity is too small.
const CreationParameterList* BuildResourceParameterList(const ResourceEntryHeader& header,
                                                        const std::uint8_t* pBlock, IResourceTypeInfo* pType,
                                                        CreationParameter* pEntries, std::uint32_t nCapacity,
                                                        CreationParameterList& list,
                                                        const ResourceNameRecord* pNames);

// ---- Package offset table ----------------------------------------------------------

inline constexpr std::uint32_t kPackageOffsetGroupSlots = 128;

// Encodes the offsets of nCount slots into one allocation of the allocator;
// null when it fails.
void* EncodePackageOffsetTable(vexa::IMemoryAllocator* pAllocator, const std::uint64_t* pOffsets,
                               std::uint32_t nCount);
// The offset of slot n; 0 for a slot beyond the table's capacity.
std::uint64_t LookupPackageOffset(const void* pTable, std::uint32_t nSlot);
void FreePackageOffsetTable(vexa::IMemoryAllocator* pAllocator, void* pTable);

} // namespace pelk
