#include "engine/framework/ResourceScheduler.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/framework/ResourceNames.h"
#include "engine/framework/RingCache.h"
#include "engine/framework/Tasks.h"
#include "engine/framework/TypeInfo.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/jobs/ParallelInflateStream.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/ByteOrder.h"
#include "host/Sync.h"
#include "host/Thread.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};
// Stream objects and parameter blocks up to this size live on the stack.
constexpr std::size_t kLocalBufferBytes = 0x4000;
constexpr std::size_t kLooseFileNameBytes = 1024;
// Mode word bit 31 also asks for named framework threads.
constexpr std::uint32_t kContextModeNameThreads = 0x80000000u;

// What a resource type's create and destroy slots receive: a holder whose
// first member is the framework context.
struct ResourceTypeHolder {
    CFrameworkContext* m_pContext;
};

ResourceTable& TableOf(ResourceSchedulerThread* pRecord)
{
    return pRecord->m_pContext->Resources();
}

ResourceSlot* SlotAt(ResourceTable& table, std::uint32_t nSlot)
{
    return static_cast<ResourceSlot*>(GetPagedValueAt(table.m_slots, nSlot));
}

// Memory on the stack up to kLocalBufferBytes, from the scratch allocator
// beyond that.
class ScratchBuffer {
public:
    ScratchBuffer(CFrameworkContext* pContext, std::size_t nBytes)
    {
        if (nBytes <= sizeof m_local) {
            m_pData = m_local;
            return;
        }
        m_pAllocator = pContext->GetAllocatorB() ? pContext->GetAllocatorB() : pContext->GetAllocatorA();
        if (m_pAllocator) m_pData = m_pAllocator->AllocateAligned(nBytes, 16, &kFrameworkTag);
    }
    ~ScratchBuffer()
    {
        if (m_pAllocator && m_pData) m_pAllocator->Free(m_pData);
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    std::uint8_t* Get() const { return static_cast<std::uint8_t*>(m_pData); }

private:
    alignas(16) std::uint8_t m_local[kLocalBufferBytes];
    void* m_pData = nullptr;
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
};

// Reads until nCount bytes are in or the stream gives nothing more.
std::uint64_t ReadFully(vexa::IInputStream& stream, void* pBuffer, std::uint64_t nCount)
{
    std::uint64_t nDone = 0;
    while (nDone < nCount) {
        const std::uint64_t nRead = stream.Read(pBuffer, nDone, nCount - nDone);
        if (nRead == 0) break;
        nDone += nRead;
    }
    return nDone;
}

std::uint32_t SlotStorageKind(const ResourceSlot* pSlot)
{
    const std::uint32_t nState = pSlot->m_nStateWord.load(std::memory_order_acquire);
    if (nState & kResourceLooseFile) return kEntryStorageLooseFile;
    if (nState & kResourcePieceFiles) return kEntryStoragePieceFiles;
    return kEntryStorageInPackage;
}

// The package of a slot when the table has it open, else -1.
int SlotPackage(const ResourceTable& table, const ResourceSlot* pSlot)
{
    const std::uint32_t nPackage =
        (pSlot->m_nStateWord.load(std::memory_order_acquire) & kResourcePackageMask) >> kResourcePackageShift;
    const std::uint32_t nCount = table.m_nStateWord.load(std::memory_order_acquire) & kResourceTablePackageCountMask;
    if (nPackage >= nCount || !table.m_pPackageFiles || table.m_pPackageFiles[nPackage] == 0) return -1;
    return static_cast<int>(nPackage);
}

// Scans the usage bitmap once: unloads every slot requested no more and,
// in the load scan, loads every slot requested but not loaded. False when
// the load scan stopped early for a new unload request or a load failure.
bool ScanUsage(ResourceSchedulerThread* pRecord, ResourceTable& table, bool bLoadScan)
{
    ResourceUsageBitmap& usage = table.m_usage;
    for (std::uint32_t nPair = 0; nPair < usage.m_nPairs; ++nPair) {
        std::atomic<std::uint32_t>& requested = usage.m_pWords[nPair * 2];
        std::atomic<std::uint32_t>& loaded = usage.m_pWords[nPair * 2 + 1];
        const std::uint32_t nRequested = requested.load(std::memory_order_acquire);
        std::uint32_t nDiffer = nRequested ^ loaded.load(std::memory_order_acquire);
        while (nDiffer != 0) {
            const std::uint32_t nBit = static_cast<std::uint32_t>(__builtin_ctz(nDiffer));
            const std::uint32_t nMask = 1u << nBit;
            nDiffer &= nDiffer - 1;
            const std::uint32_t nSlot = nPair * 32 + nBit;
            if ((nRequested & nMask) == 0) {
                UnloadUnrequestedSlot(pRecord, nSlot, nMask, requested, loaded);
            } else if (bLoadScan) {
                if (table.m_nStateWord.load(std::memory_order_acquire) & kResourceTableUnloadRequest) {
                    table.m_nStateWord.fetch_or(kResourceTableLoadRequest);
                    return false;
                }
                // A slot that failed for good stays requested and unloaded;
                // the scan passes it by and loads the others. (Ending every
                // scan at it and posting the load request again would spin
                // the scheduler and keep every other resource from loading
                // until the table closes.)
                if (SlotAt(table, nSlot)->m_nStateWord.load(std::memory_order_acquire) & kResourceLoadFailedForGood)
                    continue;
                LoadRequestedSlot(pRecord, nSlot, nMask, requested, loaded);
            }
        }
    }
    return true;
}

} // namespace

void ReportResourceFileFailure(void* pCallback, const char* pszName)
{
    if (pCallback) static_cast<IResourceFailureCallback*>(pCallback)->OnFileOpenFailed(&pszName);
}

// ---- Scheduler thread ------------------------------------------------------------

bool CreateResourceSchedulerThread(ResourceTable& table, ResourceSchedulerThread* pRecord,
                                   std::uint32_t nStackBytes, std::uint32_t nPriorityLevel)
{
    (void)table;
    auto* pEvent = new (std::nothrow) host::CEvent(host::EEventReset::kAuto, false);
    auto* pThread = new (std::nothrow) host::CThread;
    if (!pEvent || !pThread ||
        !pThread->Create([pRecord] { return ResourceSchedulerThreadMain(pRecord); }, "", nStackBytes,
                         GetThreadPriorityForLevel(nPriorityLevel))) {
        delete pThread;
        delete pEvent;
        return false;
    }
    pRecord->m_pWakeEvent = pEvent;
    pRecord->m_pThread = pThread;
    pThread->Resume();
    return true;
}

std::uint32_t ResourceSchedulerThreadMain(ResourceSchedulerThread* pRecord)
{
    if (pRecord->m_pContext->ModeWord().load() & kContextModeNameThreads)
        host::SetCurrentThreadName("PELKResourceScheduler");
    ResourceSchedulerMain(pRecord);
    return 0;
}

void StopResourceSchedulerThread(ResourceTable& table, ResourceSchedulerThread* pRecord)
{
    (void)table;
    if (pRecord->m_pThread) {
        pRecord->m_pThread->Wait();
        delete pRecord->m_pThread;
        pRecord->m_pThread = nullptr;
    }
    delete pRecord->m_pWakeEvent;
    pRecord->m_pWakeEvent = nullptr;
}

void SignalEvent(ResourceTable& table, ResourceSchedulerThread* pRecord)
{
    (void)table;
    if (pRecord && pRecord->m_pWakeEvent) pRecord->m_pWakeEvent->Set();
}

void WaitEvent(ResourceSchedulerThread* pRecord)
{
    if (pRecord->m_pWakeEvent) pRecord->m_pWakeEvent->Wait();
}

void ResourceSchedulerMain(ResourceSchedulerThread* pRecord)
{
    std::atomic<std::uint32_t>& state = TableOf(pRecord).m_nStateWord;
    state.fetch_or(kResourceTableSchedulerRunning | kResourceTableSchedulerAwake);
    do {
        state.fetch_and(~kResourceTableSchedulerAwake);
        WaitEvent(pRecord);
        state.fetch_or(kResourceTableSchedulerAwake);
        RunResourceSchedulerPass(pRecord);
    } while ((state.load() & kResourceTableStopRequest) == 0);
    RunResourceSchedulerPass(pRecord);
    state.fetch_and(~(kResourceTableStopRequest | kResourceTableSchedulerRunning | kResourceTableSchedulerAwake));
}

void RunResourceSchedulerPass(ResourceSchedulerThread* pRecord)
{
    ResourceTable& table = TableOf(pRecord);
    constexpr std::uint32_t kRequests = kResourceTableLoadRequest | kResourceTableUnloadRequest;
    do {
        host::YieldThread();
        for (const bool bLoadScan : {false, true}) {
            const std::uint32_t nBit = bLoadScan ? kResourceTableLoadRequest : kResourceTableUnloadRequest;
            bool bComplete = true;
            while (bComplete && (table.m_nStateWord.fetch_and(~nBit) & nBit) != 0)
                bComplete = ScanUsage(pRecord, table, bLoadScan);
            if (!bComplete) break; // the pass restarts with the unloads
        }
    } while (table.m_nStateWord.load(std::memory_order_acquire) & kRequests);
}

void UnloadUnrequestedSlot(ResourceSchedulerThread* pRecord, std::uint32_t nSlot, std::uint32_t nMask,
                           std::atomic<std::uint32_t>& requested, std::atomic<std::uint32_t>& loaded)
{
    if (requested.load(std::memory_order_acquire) & nMask) return; // requested again meanwhile
    loaded.fetch_and(~nMask);
    ResourceSlot* const pSlot = SlotAt(TableOf(pRecord), nSlot);
    void* const pData = pSlot->m_pData.exchange(nullptr);
    if (!pData) return;
    ResourceTypeHolder holder{pRecord->m_pContext};
    if (IResourceTypeInfo* pType = LookupTypeInfoOfRecord(pSlot, pRecord->m_pContext))
        pType->DestroyInstance(&holder, pData);
}

void LoadRequestedSlot(ResourceSchedulerThread* pRecord, std::uint32_t nSlot, std::uint32_t nMask,
                       std::atomic<std::uint32_t>& requested, std::atomic<std::uint32_t>& loaded)
{
    if ((requested.load(std::memory_order_acquire) & nMask) == 0) return; // released before we got here
    ResourceTable& table = TableOf(pRecord);
    if (LoadResourceSlotWithRetry(table, pRecord->m_pContext, nSlot)) {
        loaded.fetch_or(nMask);
        return;
    }
    SlotAt(table, nSlot)->m_nStateWord.fetch_or(kResourceLoadFailedForGood);
    table.m_nStateWord.fetch_or(kResourceTableLoadFailed);
    host::SleepMs(1);
}

// ---- Loading one slot --------------------------------------------------------------

bool LoadResourceSlotWithRetry(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nSlot)
{
    for (std::uint32_t nAttempt = 0; nAttempt < kResourceLoadAttempts; ++nAttempt) {
        bool bPermanentFailure = false;
        if (LoadResourceSlot(table, pContext, nSlot, bPermanentFailure)) return !bPermanentFailure;
        host::SleepMs(1);
    }
    return false;
}

std::uint32_t GetResourceStreamBytes(ResourceTable& table, const ResourceSlot* pSlot, std::uint32_t nSlot)
{
    if (SlotStorageKind(pSlot) == kEntryStoragePieceFiles && table.m_pDataSource)
        return static_cast<IResourceDataSource*>(table.m_pDataSource)->GetStreamObjectSize(nSlot);
    return sizeof(FileRegionStream);
}

bool LoadResourceSlot(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nSlot,
                      bool& bPermanentFailure)
{
    bPermanentFailure = true;
    if (nSlot >= table.m_slots.m_nCount) return true;
    ResourceSlot* const pSlot = SlotAt(table, nSlot);

    ScratchBuffer streamMemory(pContext, GetResourceStreamBytes(table, pSlot, nSlot));
    if (!streamMemory.Get()) return true;
    ResourceEntryHeader header;
    vexa::FileHandle nFile = 0;
    std::uint64_t nOffset = 0;
    vexa::IInputStream* const pStream =
        OpenResourceStream(table, pContext, nSlot, pSlot, header, streamMemory.Get(),
                           GetResourceStreamBytes(table, pSlot, nSlot), &nFile, &nOffset);
    if (!pStream) return true;
    // Everything after the header is read ahead through the ring cache when
    // the table has one; closing the ring closes the entry stream.
    vexa::IInputStream* pEntry = pStream;
    if (auto* pRing = static_cast<RingCache*>(table.m_pRingCache)) {
        AttachRingCacheStream(*pRing, pStream);
        pEntry = pRing;
    }

    // An entry whose sizes do not add up is refused rather than read with a
    // wrapped parameter block size.
    const bool bSizesValid = header.m_nEntrySize >= kResourceEntryHeaderBytes &&
                             header.m_nEntrySize - kResourceEntryHeaderBytes >= header.m_nPayloadSize;
    const std::uint64_t nBlockBytes = bSizesValid ? header.GetParameterBlockSize() : 0;
    ScratchBuffer block(pContext, bSizesValid ? static_cast<std::size_t>(nBlockBytes) : 0);
    ScratchBuffer entries(pContext, std::size_t{header.m_nParameterCount} * sizeof(CreationParameter));
    const bool bBlockRead = bSizesValid && block.Get() && entries.Get() &&
                            ReadFully(*pEntry, block.Get(), nBlockBytes) == nBlockBytes;
    IResourceTypeInfo* const pType = bBlockRead ? LookupTypeInfoOfRecord(pSlot, pContext) : nullptr;
    const ResourceNameRecord* const pNames =
        pType && (pContext->ModeWord().load() & kContextModeFetchOptionalNames) != 0
            ? FindResourceNameRecord(pSlot, pContext)
            : nullptr;
    CreationParameterList params;
    const bool bParams =
        pType && BuildResourceParameterList(header, block.Get(), pType,
                                            reinterpret_cast<CreationParameter*>(entries.Get()),
                                            header.m_nParameterCount, params, pNames) != nullptr;
    const std::uint32_t nCoding = GetEntryPayloadCoding(header.m_nFlags);
    if (!bParams) {
        pEntry->Close();
        CloseResourceStream(table, nSlot, pSlot, pStream);
        return true;
    }

    const std::uint64_t nPayloadOffset = nFile != 0 ? nOffset + nBlockBytes : 0;
    LimitedStream limited;
    vexa::IInputStream* pPayload = pEntry;
    vexa::ParallelInflateStream* pInflating = nullptr;
    if (nCoding == kEntryCodingPlain) {
        OpenLimited(limited, pEntry, header.m_nPayloadSize);
        pPayload = &limited;
    } else if (nCoding == kEntryCodingCompressed) {
        // The decompressor reads no further than the payload, so a damaged
        // chain cannot run on into the entries behind it.
        auto* pInflate = static_cast<vexa::ParallelInflateStream*>(table.m_pDecompressor);
        OpenLimited(limited, pEntry, header.m_nPayloadSize);
        if (!pInflate || !pInflate->Open(&limited, kResourceDecompressorBlockBytes)) {
            limited.Close();
            CloseResourceStream(table, nSlot, pSlot, pStream);
            return true;
        }
        pInflating = pInflate;
        pPayload = pInflate;
    }
    void* pData = nullptr;
    {
        EntryCreationStream creation(pContext, pPayload, nFile, nPayloadOffset, header.m_nCreationWord);
        ResourceTypeHolder holder{pContext};
        pData = pType->CreateInstance(&holder, &creation, &params);
        pSlot->m_pData.store(pData, std::memory_order_release);
    } // closing the creation stream closes the entry stream under it
    CloseResourceStream(table, nSlot, pSlot, pStream);
    // A payload the decompressor met a damaged block in stays damaged: no
    // retry can load it.
    if (!pData && pInflating && pInflating->HasFailed()) return true;
    bPermanentFailure = false;
    return pData != nullptr;
}

vexa::IInputStream* OpenResourceStream(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nSlot,
                                       ResourceSlot* pSlot, ResourceEntryHeader& header, void* pStreamMemory,
                                       std::uint32_t nStreamBytes, vexa::FileHandle* pFile,
                                       std::uint64_t* pOffset)
{
    *pFile = 0;
    *pOffset = 0;
    vexa::IInputStream* pStream = nullptr;
    const std::uint32_t nKind = SlotStorageKind(pSlot);
    if (nKind == kEntryStoragePieceFiles) {
        auto* pSource = static_cast<IResourceDataSource*>(table.m_pDataSource);
        if (!pSource) return nullptr;
        pStream = pSource->OpenStream(nSlot, pStreamMemory, nStreamBytes, pFile, pOffset);
        if (!pStream) return nullptr;
    } else {
        vexa::FileService* const pService = pContext->GetFileService();
        const int nPackage = SlotPackage(table, pSlot);
        if (!pService || nPackage < 0 || nStreamBytes < sizeof(FileRegionStream)) return nullptr;
        const vexa::FileHandle nPackageFile = table.m_pPackageFiles[nPackage];
        const std::int32_t nPriority = pService->GetPriority(nPackageFile);
        auto* pFileStream = new (pStreamMemory) FileRegionStream;
        bool bOpen = false;
        if (nKind == kEntryStorageInPackage) {
            const std::uint64_t nEntryOffset = LookupPackageOffset(table.m_pPackageOffsets, nSlot);
            vexa::FileInfo info;
            bOpen = pService->GetFileInfo(nPackageFile, &info) == 0 && nEntryOffset < info.m_nSize &&
                    OpenFileRegion(*pFileStream, pContext, nPackageFile, nEntryOffset,
                                   info.m_nSize - nEntryOffset, 0, nPriority);
        } else {
            const char* pszPrefix = table.m_pPackageRecords ? table.m_pPackageRecords[nPackage].m_pszDirectoryPrefix
                                                            : "";
            char szName[kLooseFileNameBytes];
            const int nLength = std::snprintf(szName, sizeof szName, "%s0x%08x.file", pszPrefix ? pszPrefix : "",
                                              PoolAddressToEntry(table, pSlot));
            bOpen = nLength > 0 && static_cast<std::size_t>(nLength) < sizeof szName &&
                    OpenFileByPath(*pFileStream, pContext, szName, 0, nPriority);
            if (!bOpen) ReportResourceFileFailure(table.m_pFailureCallback, szName);
        }
        if (!bOpen) {
            pFileStream->~FileRegionStream();
            return nullptr;
        }
        *pFile = pFileStream->GetHandle();
        pStream = pFileStream;
    }
    std::uint64_t nRead = 0;
    if (!ReadResourceEntryHeader(header, *pStream, nRead)) {
        pStream->Close();
        CloseResourceStream(table, nSlot, pSlot, pStream);
        return nullptr;
    }
    *pOffset += kResourceEntryHeaderBytes;
    return pStream;
}

void CloseResourceStream(ResourceTable& table, std::uint32_t nSlot, ResourceSlot* pSlot,
                         vexa::IInputStream* pStream)
{
    if (!pStream) return;
    pStream->Close();
    if (SlotStorageKind(pSlot) == kEntryStoragePieceFiles) {
        if (auto* pSource = static_cast<IResourceDataSource*>(table.m_pDataSource))
            pSource->CloseStream(nSlot, pStream);
        return;
    }
    static_cast<FileRegionStream*>(pStream)->~FileRegionStream();
}

ResourceEntryHeader DecodeResourceEntryHeader(const std::uint8_t* p)
{
    ResourceEntryHeader header;
    header.m_nMagic = host::LoadU32Le(p);
    header.m_nVersion = host::LoadU32Le(p + 4);
    header.m_nEntrySize = host::LoadU64Le(p + 8);
    header.m_nPayloadSize = host::LoadU64Le(p + 16);
    header.m_nCreationWord = host::LoadU64Le(p + 24);
    header.m_nKeyHash = host::LoadU32Le(p + 36);
    header.m_nTypeHash = host::LoadU32Le(p + 40);
    header.m_nFlags = host::LoadU32Le(p + 44);
    header.m_nSpare = host::LoadU32Le(p + 48);
    header.m_nParameterCount = host::LoadU32Le(p + 52);
    return header;
}

bool ReadResourceEntryHeader(ResourceEntryHeader& header, vexa::IInputStream& stream, std::uint64_t& nBytesRead)
{
    std::uint8_t bytes[kResourceEntryHeaderBytes];
    nBytesRead = ReadFully(stream, bytes, sizeof bytes);
    if (nBytesRead != sizeof bytes) return false;
    header = DecodeResourceEntryHeader(bytes);
    return true;
}

const CreationParameterList* BuildResourceParameterList(const ResourceEntryHeader& header,
                                                        const std::uint8_t* pBlock, IResourceTypeInfo* pType,
                                                        CreationParameter* pEntries, std::uint32_t nCapacity,
                                                        CreationParameterList& list,
                                                        const ResourceNameRecord* pNames)
{
    const std::uint32_t nCount = header.m_nParameterCount;
    const std::uint64_t nBlockBytes = header.GetParameterBlockSize();
    if (nCount > nCapacity || std::uint64_t{nCount} * kResourceParameterRecordBytes > nBlockBytes) return nullptr;
    const std::uint32_t nNameStrings = pNames ? GetNameRecordStringCount(pNames) : 0;
    std::uint64_t nValueOffset = std::uint64_t{nCount} * kResourceParameterRecordBytes;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const std::uint8_t* const pRecord = pBlock + std::size_t{i} * kResourceParameterRecordBytes;
        CreationParameter& entry = pEntries[i];
        entry.m_nFlags = MakeValueFlags(host::LoadU32Le(pRecord), host::LoadU32Le(pRecord + 4));
        entry.m_nNameHash = host::LoadU32Le(pRecord + 8);
        entry.m_pszName = 2 + i < nNameStrings ? GetNameRecordString(pNames, 2 + i) : nullptr;
        PropertyDescriptor property;
        entry.m_pszDescription = pType && pType->FindProperty(entry.m_nNameHash, property) ? property.m_pszSecondText
                                                                                            : nullptr;
        const std::uint64_t nValueBytes = GetParameterValueBytes(entry.m_nFlags);
        // A value reaching past the block would be read from the payload or
        // beyond the buffer: the entry is refused.
        if (nValueBytes > nBlockBytes - nValueOffset) return nullptr;
        entry.m_pValue = pBlock + nValueOffset;
        nValueOffset += nValueBytes;
    }
    list.m_nCount = nCount;
    list.m_pEntries = pEntries;
    return &list;
}

// ---- Package offset table ----------------------------------------------------------

namespace {

// The head of the table's one allocation: the group starts and the byte
// area follow it.
struct PackageOffsetTable {
    const std::uint8_t* m_pBytes;
    const std::uint32_t* m_pGroupStarts;
    std::uint32_t m_nCapacity; // groups x 128
};

std::uint32_t LeadingZeroBytes(std::uint64_t nValue)
{
    return static_cast<std::uint32_t>(__builtin_clzll(nValue)) / 8;
}

// Writes (or, with a null destination, only counts) the bytes of one group.
std::size_t EncodeGroup(const std::uint64_t* pOffsets, std::uint32_t nCount, std::uint32_t nCapacity,
                        std::uint32_t nGroup, std::uint8_t* pOut)
{
    auto OffsetAt = [&](std::uint32_t n) { return n < nCount ? pOffsets[n] : 0; };
    std::size_t nBytes = 0;
    const std::uint32_t nEnd = (nGroup + 1) * kPackageOffsetGroupSlots;
    for (std::uint32_t n = nGroup * kPackageOffsetGroupSlots; n < nEnd;) {
        const std::uint64_t nValue = OffsetAt(n);
        if (nValue != 0) {
            const std::uint32_t nZeros = LeadingZeroBytes(nValue);
            if (pOut) {
                pOut[nBytes] = static_cast<std::uint8_t>(0x80 | nZeros);
                for (std::uint32_t b = 0; b < 8 - nZeros; ++b)
                    pOut[nBytes + 1 + b] = static_cast<std::uint8_t>(nValue >> (8 * (7 - nZeros - b)));
            }
            nBytes += 9 - nZeros;
            ++n;
            continue;
        }
        std::uint32_t nRun = 1;
        while (nRun < kPackageOffsetGroupSlots && n + nRun < nCapacity && OffsetAt(n + nRun) == 0) ++nRun;
        if (pOut) pOut[nBytes] = static_cast<std::uint8_t>(nRun - 1);
        ++nBytes;
        n += nRun;
    }
    return nBytes;
}

} // namespace

void* EncodePackageOffsetTable(vexa::IMemoryAllocator* pAllocator, const std::uint64_t* pOffsets,
                               std::uint32_t nCount)
{
    if (!pAllocator) return nullptr;
    const std::uint32_t nGroups = (nCount + kPackageOffsetGroupSlots - 1) / kPackageOffsetGroupSlots;
    const std::uint32_t nCapacity = nGroups * kPackageOffsetGroupSlots;
    std::size_t nByteArea = 0;
    for (std::uint32_t g = 0; g < nGroups; ++g) nByteArea += EncodeGroup(pOffsets, nCount, nCapacity, g, nullptr);
    nByteArea = (nByteArea + 3) & ~std::size_t{3};
    const std::size_t nGroupBytes = std::size_t{nGroups} * sizeof(std::uint32_t);
    auto* pBlock = static_cast<std::uint8_t*>(
        pAllocator->AllocateZeroed(sizeof(PackageOffsetTable) + nGroupBytes + nByteArea, &kFrameworkTag));
    if (!pBlock) return nullptr;
    auto* pGroups = reinterpret_cast<std::uint32_t*>(pBlock + sizeof(PackageOffsetTable));
    std::uint8_t* const pBytes = pBlock + sizeof(PackageOffsetTable) + nGroupBytes;
    std::size_t nAt = 0;
    for (std::uint32_t g = 0; g < nGroups; ++g) {
        pGroups[g] = static_cast<std::uint32_t>(nAt);
        nAt += EncodeGroup(pOffsets, nCount, nCapacity, g, pBytes + nAt);
    }
    new (pBlock) PackageOffsetTable{pBytes, pGroups, nCapacity};
    return pBlock;
}

std::uint64_t LookupPackageOffset(const void* pTable, std::uint32_t nSlot)
{
    if (!pTable) return 0;
    const auto* pHeader = static_cast<const PackageOffsetTable*>(pTable);
    if (nSlot >= pHeader->m_nCapacity) return 0;
    const std::uint8_t* p = pHeader->m_pBytes + pHeader->m_pGroupStarts[nSlot / kPackageOffsetGroupSlots];
    const std::uint32_t nWanted = nSlot % kPackageOffsetGroupSlots;
    for (std::uint32_t nAt = 0;;) {
        const std::uint8_t nByte = *p;
        if (nByte & 0x80) {
            const std::uint32_t nZeros = nByte & 7u;
            if (nAt == nWanted) {
                std::uint64_t nValue = 0;
                for (std::uint32_t b = 0; b < 8 - nZeros; ++b) nValue = nValue << 8 | p[1 + b];
                return nValue;
            }
            p += 9 - nZeros;
            ++nAt;
            continue;
        }
        const std::uint32_t nRun = nByte + 1u;
        if (nWanted < nAt + nRun) return 0;
        ++p;
        nAt += nRun;
    }
}

void FreePackageOffsetTable(vexa::IMemoryAllocator* pAllocator, void* pTable)
{
    if (pAllocator && pTable) pAllocator->Free(pTable);
}

} // namespace pelk
