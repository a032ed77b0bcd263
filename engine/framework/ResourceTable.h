#pragma once
// The resource table: one ResourceSlot per loadable resource of the opened
// packages, found by the resource's 32-bit key hash, plus the dependency
// lists through which objects hold the resources they use.
//
// A slot is wanted while its use count (bits 0-23 of its state word) is not
// 0. The first use and the last release flip the slot's requested bit in
// the usage bitmap and raise a request bit in the table's state word; the
// resource scheduler thread compares requested with loaded bits and loads
// or unloads. A slot counts as loaded when its use count is not 0 and its
// data pointer is set; the scheduler writes the pointer before the loaded
// bit.
//
// Slot words, bitmap words and the table state word change only through
// atomic compare-and-swap, OR and AND; any thread may add or release uses.
// The slot set, keys, type hashes and package bits are written once when the
// table is opened and never change until it is closed.
//
// A dependency list is a lock-and-count word (bit 31 write lock, bits 0-15
// entries appended, wrapping) and a chain of nodes {entry, next}. An entry
// is a slot, null (skipped by every reader) or the block marker 1, the
// first node of each allocated node block. Appending one array allocates
// one block: node 0 the marker, nodes 1..n the slots, each linked to the one
// before, so the chain reads newest block first and each block back to
// front. Readers take no lock: they run on the thread that owns the object,
// while appends and releases happen under the write lock.

#include "engine/framework/HashPagedTable.h"
#include "engine/framework/ObjectRecord.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vexa {
class CResource;
class FileService;
} // namespace vexa

namespace pelk {

class CFrameworkContext;
class CTask;
class IResourceTypeInfo;
struct ResourceNameRecord;
struct ResourceSchedulerThread;

// Slot state word.
inline constexpr std::uint32_t kResourceUseCountMask = 0x00ffffffu;
inline constexpr std::uint32_t kResourcePackageShift = 24;
inline constexpr std::uint32_t kResourcePackageMask = 0x0f000000u;
inline constexpr std::uint32_t kResourceLooseFile = 0x10000000u;  // storage kind 1
inline constexpr std::uint32_t kResourcePieceFiles = 0x20000000u; // storage kind 2

// Table state word.
inline constexpr std::uint32_t kResourceTablePackageCountMask = 0x0000001fu;
inline constexpr std::uint32_t kResourceTableStopRequest = 0x01000000u;
inline constexpr std::uint32_t kResourceTableSchedulerRunning = 0x02000000u;
inline constexpr std::uint32_t kResourceTableSchedulerAwake = 0x04000000u;
inline constexpr std::uint32_t kResourceTableLoadRequest = 0x08000000u;
inline constexpr std::uint32_t kResourceTableUnloadRequest = 0x10000000u;
inline constexpr std::uint32_t kResourceTableClosing = 0x20000000u;
inline constexpr std::uint32_t kResourceTableRegistering = 0x40000000u;
inline constexpr std::uint32_t kResourceTableLoadFailed = 0x80000000u;

// The index of a slot address outside the slot pages.
inline constexpr std::uint32_t kNoResourceSlot = 0xffffffffu;

struct ResourceSlot {
    std::atomic<std::uint32_t> m_nStateWord{0};
    std::uint32_t m_nTypeHash = 0;
    // The type's create result; null while not loaded. Written by the scheduler
    // thread while users read it.
    std::atomic<void*> m_pData{nullptr};

    std::uint32_t GetUseCount() const { return m_nStateWord.load() & kResourceUseCountMask; }
};
static_assert(sizeof(ResourceSlot) == 16, "four slots fill one 64-byte page");

// Requested bits then loaded bits, one pair of words per 32 slots: bit b of
// pair p stands for slot 32p + b. Users change only the requested words.
struct ResourceUsageBitmap {
    std::atomic<std::uint32_t>* m_pWords = nullptr;
    std::uint32_t m_nPairs = 0;

    std::atomic<std::uint32_t>& Requested(std::uint32_t nSlot) { return m_pWords[(nSlot / 32) * 2]; }
    std::atomic<std::uint32_t>& Loaded(std::uint32_t nSlot) { return m_pWords[(nSlot / 32) * 2 + 1]; }
};

// One per package place: the package file's header words as read and its
// directory prefix (the path up to its last separator; empty until the
// table is opened).
struct ResourcePackageRecord {
    std::uint32_t m_nMagic = 0;
    std::uint32_t m_nVersion = 0;
    std::uint32_t m_nHeaderSize = 0;
    std::uint32_t m_nFormat = 0;
    std::uint32_t m_nEntryCount = 0;
    std::uint32_t m_nNameDatabaseKey = 0; // the package's NameDatabaseFile resource; 0: none
    const char* m_pszDirectoryPrefix = "";
};

struct ResourceTable {
    HashPagedTable m_slots = MakeHashPagedTable(sizeof(ResourceSlot));
    void* m_pPackageOffsets = nullptr;                  // the package offset table, once opened
    void* m_pDataSource = nullptr;                      // the optional resource data source
    ResourcePackageRecord* m_pPackageRecords = nullptr; // one record per package place
    std::uint64_t* m_pPackageFiles = nullptr;           // one file handle per package place, 0 when free
    ResourceUsageBitmap* m_pUsage = nullptr;
    ResourceSchedulerThread* m_pScheduler = nullptr; // only while the table holds slots
    void* m_pRingAllocator = nullptr;
    void* m_pRingMemory = nullptr;
    void* m_pRingCache = nullptr;
    void* m_pDecompressor = nullptr;
    void* m_pSecondDevice = nullptr;
    std::uint64_t m_nSecondDeviceParameter = 0;
    void* m_pFailureCallback = nullptr;
    std::atomic<std::uint32_t> m_nStateWord{0};
    // The block that holds the slot pages and the bitmap of a table built by
    // BuildResourceTableSlots; freed by ReleaseResourceTableSlots.
    void* m_pSlotBlock = nullptr;
    ResourceUsageBitmap m_usage;
    // The block opening allocates for the scheduler record and the
    // packages' directory prefixes.
    void* m_pOpenBlock = nullptr;
};

// Clears the table, sets the page geometry (64-byte pages, 16 keys per index
// page, 4 slots per slot page) and keeps the failure callback (may be null).
void InitResourceTable(ResourceTable& table, void* pFailureCallback);

// Lays a table of nKeys slots with their usage bitmap over one block of
// allocator A: every key becomes a slot with its type hash and package and
// storage bits (bits 24-29 of pStateBits[i]; null for none). The keys must
// be distinct and none the filler key. False, with the table left empty,
// when the allocation fails or a key is refused. The packages' opening
// builds its slots this way; a table built here is freed by
// ReleaseResourceTableSlots.
bool BuildResourceTableSlots(ResourceTable& table, CFrameworkContext* pContext, const std::uint32_t* pKeys,
                             const std::uint32_t* pTypeHashes, const std::uint32_t* pStateBits,
                             std::uint32_t nKeys);
void ReleaseResourceTableSlots(ResourceTable& table, CFrameworkContext* pContext);

// The slot of a key hash, or null.
ResourceSlot* FindResourceSlot(ResourceTable& table, std::uint32_t nKey);
// The slot's index from its address; kNoResourceSlot outside the pages.
std::uint32_t GetResourceSlotIndex(const ResourceTable& table, const ResourceSlot* pSlot);
// The key hash of the slot at that address; kNoResourceSlot outside.
std::uint32_t PoolAddressToEntry(const ResourceTable& table, const ResourceSlot* pSlot);

// The data when the slot is in use and loaded; otherwise null, waking the
// scheduler unless the run loop runs (the loop wakes it itself).
void* GetResourceData(ResourceSlot* pSlot, CFrameworkContext* pContext);
// Add or drop one use; the new use count. The first use and the last
// release mark the slot in use or unused.
std::uint32_t AddResourceReference(ResourceSlot* pSlot, CFrameworkContext* pContext);
std::uint32_t ReleaseResourceReference(ResourceSlot* pSlot, CFrameworkContext* pContext);
// Set or clear the slot's requested bit, then raise the load or unload
// request bit; the table state word as it was before. A slot address
// outside the pages never touches the bitmap (the request bit is still
// raised).
std::uint32_t MarkResourceSlotInUse(ResourceTable& table, const ResourceSlot* pSlot);
std::uint32_t MarkResourceSlotUnused(ResourceTable& table, const ResourceSlot* pSlot);
// Signals the scheduler when a request is pending and it is not awake;
// true when it signalled.
bool WakeResourceScheduler(ResourceTable& table);
// The name record of the slot's resource, from its package's name database
// (which must be loaded): null when the package names no database, the
// database is not loaded or does not name the resource.
const ResourceNameRecord* FindResourceNameRecord(ResourceSlot* pSlot, CFrameworkContext* pContext);
// The resource's name (string 0 of its record), or null.
const char* GetResourceName(ResourceSlot* pSlot, CFrameworkContext* pContext);

// The slot's resource type info, or null.
IResourceTypeInfo* LookupTypeInfoOfRecord(const ResourceSlot* pSlot, CFrameworkContext* pContext);
// Returns once the slot's data is there or a load has failed; waits by
// running other tasks (or yielding without a task).
void WaitForResourceData(ResourceSlot* pSlot, CTask* pTask, CFrameworkContext* pContext);

// Drops one count of an engine object with a locked count (a resource or a
// thread object) under the engine context's lock; the last one destroys
// it. The new count.
std::int32_t ReleaseResourceUnderLock(vexa::CResource* pObject);

// Dependency lists.
struct DependencyNode {
    ResourceSlot* m_pEntry = nullptr;
    DependencyNode* m_pNext = nullptr;
};

// The two words of a dependency list where its owner keeps them (an object
// record keeps the lock-and-count word in its state word, whose other bits
// these operations leave alone).
struct DependencyList {
    std::atomic<std::uint32_t>* m_pLockWord = nullptr;
    DependencyNode** m_ppHead = nullptr;
};

// An object record's dependency list: its state word's bits 0-15 and 31
// and its chain head.
inline DependencyList RecordDependencies(ObjectRecord* pRecord)
{
    return {&pRecord->m_nStateWord, &pRecord->m_pDependencyChain};
}

inline constexpr std::uint32_t kDependencyLockBit = 0x80000000u;
inline constexpr std::uint32_t kDependencyAppendedMask = 0x0000ffffu;

// The block marker a node block starts with.
inline ResourceSlot* DependencyBlockMarker()
{
    return reinterpret_cast<ResourceSlot*>(std::uintptr_t{1});
}

// Links the slots (taking no uses: callers add one per slot first) as one
// new block in front of the list and adds nCount to the appended count.
// False, with the list unchanged, when the block cannot be allocated.
bool AppendDependencies(DependencyList list, CFrameworkContext* pContext, ResourceSlot* const* ppSlots,
                        std::uint32_t nCount);
// Detaches the whole chain, zeroes the count, then drops one use of every
// slot entry and frees every block.
void ReleaseResourceReferenceList(DependencyList list, CFrameworkContext* pContext);
ResourceSlot* GetFirstDependency(DependencyList list);
ResourceSlot* FindNextLiveListEntry(DependencyList list, const ResourceSlot* pSlot);
// The entry nIndex nodes from the head (markers and empty nodes count);
// null past the end or on a marker.
ResourceSlot* GetDependencyAt(DependencyList list, std::uint32_t nIndex);
// Every slot entry is in use and loaded; at the first that is not, false
// after waking the scheduler as GetResourceData would.
bool AreDependenciesReady(DependencyList list, CFrameworkContext* pContext);

} // namespace pelk
