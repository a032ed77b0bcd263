#include "engine/framework/ResourcePackages.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/framework/ResourceFileTypes.h"
#include "engine/framework/RendererInterface.h"
#include "engine/framework/RingCache.h"
#include "engine/framework/SegregatedFitAllocator.h"
#include "engine/framework/TypeInfo.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/jobs/ParallelInflateStream.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/Sync.h"

#include <cstring>
#include <new>
#include <vector>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};
constexpr std::size_t kLocalBufferBytes = 0x4000;
// The ring-cache allocator: 16-byte granularity, a few size classes (it
// holds two blocks).
constexpr unsigned kRingAllocatorAlignmentShift = 4;
constexpr unsigned kRingAllocatorClassShift = 16;
constexpr unsigned kRingAllocatorClasses = 4;

bool HeadersUnchecked(CFrameworkContext* pContext)
{
    return (pContext->ModeWord().load() & kContextModeSkipDatabaseHeaderCheck) != 0;
}

std::uint32_t PackageCount(const ResourceTable& table)
{
    return table.m_nStateWord.load() & kResourceTablePackageCountMask;
}

// One entry of a package as the walk meets it.
struct WalkedEntry {
    ResourceEntryHeader m_header;
    std::uint64_t m_nOffset; // of its header in the package file
};

// Walks the entries of one package: reads each header, lets the visitor
// consume from the stream (it reports what it took), then skips the rest
// of the entry up to its 4-byte boundary. False on a short read or skip,
// or when the visitor refuses.
template <typename Visitor>
bool WalkPackage(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nPackage, Visitor visit)
{
    vexa::FileService* const pService = pContext->GetFileService();
    const ResourcePackageRecord& record = table.m_pPackageRecords[nPackage];
    const vexa::FileHandle nFile = static_cast<vexa::FileHandle>(table.m_pPackageFiles[nPackage]);
    vexa::FileInfo info;
    if (!pService || pService->GetFileInfo(nFile, &info) != 0 || info.m_nSize < record.m_nHeaderSize) return false;
    FileRegionStream stream;
    if (!OpenFileRegion(stream, pContext, nFile, record.m_nHeaderSize, info.m_nSize - record.m_nHeaderSize, 0,
                        pService->GetPriority(nFile)))
        return false;
    std::uint64_t nPosition = record.m_nHeaderSize;
    for (std::uint32_t i = 0; i < record.m_nEntryCount; ++i) {
        WalkedEntry entry{{}, nPosition};
        std::uint64_t nRead = 0;
        if (!ReadResourceEntryHeader(entry.m_header, stream, nRead)) return false;
        const std::uint64_t nRounded = (entry.m_header.m_nEntrySize + 3) & ~std::uint64_t{3};
        if (nRounded < kResourceEntryHeaderBytes) return false; // a size that cannot hold its own header
        std::uint64_t nRemaining = nRounded - kResourceEntryHeaderBytes;
        if (!visit(entry, nRemaining, stream)) return false;
        if (stream.Skip(nRemaining) != nRemaining) return false;
        nPosition += nRounded;
    }
    return true;
}

// Frees what an earlier, failed open left behind.
void DropPartialOpen(ResourceTable& table, CFrameworkContext* pContext)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    FreePackageOffsetTable(pAllocator, table.m_pPackageOffsets);
    table.m_pPackageOffsets = nullptr;
    if (table.m_pOpenBlock && pAllocator) pAllocator->Free(table.m_pOpenBlock);
    table.m_pOpenBlock = nullptr;
    ReleaseResourceTableSlots(table, pContext);
}

// Destroys the data of every slot still loaded: nobody can release it once
// the table is gone.
void DestroyRemainingData(ResourceTable& table, CFrameworkContext* pContext)
{
    struct {
        CFrameworkContext* m_pContext;
    } holder{pContext};
    for (std::uint32_t i = 0; i < table.m_slots.m_nCount; ++i) {
        auto* pSlot = static_cast<ResourceSlot*>(GetPagedValueAt(table.m_slots, i));
        void* const pData = pSlot->m_pData.exchange(nullptr);
        if (!pData) continue;
        if (IResourceTypeInfo* pType = LookupTypeInfoOfRecord(pSlot, pContext)) pType->DestroyInstance(&holder, pData);
    }
}

// The bytes one allocation of the ring-cache allocator costs beyond its
// data, measured on a small region laid out the same way.
std::size_t MeasureRingAllocationOverhead()
{
    alignas(16) std::uint8_t scratch[256];
    CSegregatedFitAllocator measure;
    if (!measure.Init(scratch, sizeof scratch, kRingAllocatorAlignmentShift, kRingAllocatorClassShift,
                      kRingAllocatorClasses))
        return 64;
    const std::size_t nBefore = measure.GetLargestFreeSize();
    if (!measure.Allocate(16, nullptr)) return 64;
    return nBefore - measure.GetLargestFreeSize();
}

// A region from the general allocator sized for the 2 MiB ring and the
// decompressor's buffers (nDecompressorBytes, 0 without one), and the
// allocator over it, 16-byte granularity.
bool CreateRingCacheAllocator(ResourceTable& table, vexa::IMemoryAllocator* pGeneral, std::uint64_t nDecompressorBytes)
{
    constexpr std::size_t kAllocations = 2;
    const std::size_t nOverhead = MeasureRingAllocationOverhead();
    const std::size_t nBytes = kRingAllocatorClasses * sizeof(void*) + kRingCacheBytes +
                               static_cast<std::size_t>(nDecompressorBytes) + (kAllocations + 1) * nOverhead + 256;
    void* const pMemory = pGeneral->AllocateAligned(nBytes, 16, &kFrameworkTag);
    if (!pMemory) return false;
    auto* pRingAllocator = new (std::nothrow) CSegregatedFitAllocator;
    if (!pRingAllocator || !pRingAllocator->Init(pMemory, nBytes, kRingAllocatorAlignmentShift,
                                                 kRingAllocatorClassShift, kRingAllocatorClasses)) {
        delete pRingAllocator;
        pGeneral->Free(pMemory);
        return false;
    }
    table.m_pRingAllocator = pRingAllocator;
    table.m_pRingMemory = pMemory;
    return true;
}

// One wait step of the closing: while the caller's thread waits for the
// scheduler, the renderer it may hold gets its command stream flushed (when
// its rendering lock is free), so that a load waiting on the renderer can
// finish; then 1 ms of sleep.
void ServiceRendererAndSleep(CFrameworkContext* pContext)
{
    if (IRenderer* pRenderer = pContext->GetRenderer()) {
        if (pRenderer->TryLockRendering(0)) {
            pRenderer->FlushRenderer(0);
            pRenderer->UnlockRendering();
        }
    }
    host::SleepMs(1);
}

} // namespace

ResourceSchedulerSettings MakeResourceSchedulerSettings(std::uint32_t nSchedulerStackBytes)
{
    ResourceSchedulerSettings settings;
    settings.m_nSchedulerStackBytes = nSchedulerStackBytes;
    settings.m_nSchedulerPriority = 3;
    settings.m_nDecompressorWorkers = 5;
    settings.m_nDecompressorPriority = 3;
    settings.m_nDecompressorStackBytes = 0x8000;
    settings.m_nRingCacheStackBytes = 0x20000;
    settings.m_nRingCachePriority = 4;
    return settings;
}

bool PrepareResourceTable(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nCount,
                          IResourceDataSource* pDataSource, void* pSecondDevice, std::uint64_t nOpenParameter)
{
    if (nCount > kMaxResourcePackages) return false;
    CloseResourceTable(table, pContext);
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    if (!pAllocator) return false;
    auto* pFiles = static_cast<std::uint64_t*>(
        pAllocator->AllocateZeroed(sizeof(std::uint64_t) * (nCount + 1), &kFrameworkTag));
    auto* pRecords = static_cast<ResourcePackageRecord*>(
        pAllocator->AllocateZeroed(sizeof(ResourcePackageRecord) * (nCount + 1), &kFrameworkTag));
    if (!pFiles || !pRecords) {
        if (pFiles) pAllocator->Free(pFiles);
        if (pRecords) pAllocator->Free(pRecords);
        return false;
    }
    for (std::uint32_t i = 0; i < nCount; ++i) new (pRecords + i) ResourcePackageRecord;
    table.m_pPackageFiles = pFiles;
    table.m_pPackageRecords = pRecords;
    table.m_pDataSource = pDataSource;
    table.m_pSecondDevice = pSecondDevice;
    table.m_nSecondDeviceParameter = nOpenParameter;
    table.m_nStateWord.store(nCount | kResourceTableRegistering);
    return true;
}

bool RegisterResourcePackage(ResourceTable& table, CFrameworkContext* pContext, const char* pszPath,
                             std::uint32_t nMode, std::int32_t nShareMode)
{
    if ((table.m_nStateWord.load() & kResourceTableRegistering) == 0 || !pszPath) return false;
    const std::uint32_t nCount = PackageCount(table);
    std::uint32_t nPlace = 0;
    while (nPlace < nCount && table.m_pPackageFiles[nPlace] != 0) ++nPlace;
    if (nPlace == nCount) return false;
    vexa::FileService* const pService = pContext->GetFileService();
    vexa::FileHandle nFile = pService ? OpenFileOnDevices(*pService, pszPath, nMode | 1u, nShareMode,
                                                           table.m_pSecondDevice)
                                      : 0;
    if (nFile == 0) {
        ReportResourceFileFailure(table.m_pFailureCallback, pszPath);
        return false;
    }
    std::uint32_t header[6] = {};
    const bool bRead = ReadResourceFileHeader(header, *pService, nFile);
    ResourcePackageRecord record;
    if (bRead) {
        record.m_nMagic = header[0];
        record.m_nVersion = header[1];
        record.m_nHeaderSize = header[2];
        record.m_nFormat = header[3];
        record.m_nEntryCount = header[4];
        record.m_nNameDatabaseKey = header[5];
    }
    const bool bAccepted = bRead && (HeadersUnchecked(pContext) ||
                                     (record.m_nMagic == kResourcePackageMagic &&
                                      record.m_nFormat == kResourcePackageFormat &&
                                      record.m_nVersion == kResourceFileVersion));
    if (!bAccepted) {
        pService->Close(&nFile, false);
        return false;
    }
    table.m_pPackageRecords[nPlace] = record;
    table.m_pPackageFiles[nPlace] = static_cast<std::uint64_t>(nFile);
    return true;
}

bool RegisterPieceEntry(ResourceTable& table, CFrameworkContext* pContext, std::uint32_t nPackage,
                        std::uint32_t nSlot, const ResourceEntryHeader& header, std::uint64_t& nRemaining,
                        vexa::IInputStream& packageStream)
{
    auto* pSource = static_cast<IResourceDataSource*>(table.m_pDataSource);
    if (!pSource) return false;
    if (header.m_nPayloadSize == 0)
        return pSource->RegisterLocation(nPackage, nSlot, header.m_nKeyHash, nullptr, 0);
    if (header.m_nEntrySize < kResourceEntryHeaderBytes + header.m_nPayloadSize) return false;
    const std::uint64_t nBytes = header.m_nEntrySize - kResourceEntryHeaderBytes;
    if (nBytes > nRemaining || header.m_nPayloadSize > 0xffffffffu) return false;
    alignas(16) std::uint8_t local[kLocalBufferBytes];
    vexa::IMemoryAllocator* const pScratch =
        pContext->GetAllocatorB() ? pContext->GetAllocatorB() : pContext->GetAllocatorA();
    std::uint8_t* pBuffer =
        nBytes <= sizeof local ? local
                               : static_cast<std::uint8_t*>(pScratch ? pScratch->Allocate(nBytes, &kFrameworkTag)
                                                                     : nullptr);
    if (!pBuffer) return false;
    std::uint64_t nRead = 0;
    while (nRead < nBytes) {
        const std::uint64_t n = packageStream.Read(pBuffer, nRead, nBytes - nRead);
        if (n == 0) break;
        nRead += n;
    }
    bool bRegistered = false;
    if (nRead == nBytes) {
        nRemaining -= nBytes;
        const std::uint8_t* const pText = pBuffer + (nBytes - header.m_nPayloadSize);
        bRegistered = pSource->RegisterLocation(nPackage, nSlot, header.m_nKeyHash, reinterpret_cast<const char*>(pText),
                                                static_cast<std::uint32_t>(header.m_nPayloadSize));
    }
    if (pBuffer != local) pScratch->Free(pBuffer);
    return bRegistered;
}

bool OpenResourceTable(ResourceTable& table, CFrameworkContext* pContext, const ResourceSchedulerSettings& settings)
{
    if ((table.m_nStateWord.load() & kResourceTableRegistering) == 0) return false;
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    vexa::FileService* const pService = pContext->GetFileService();
    if (!pAllocator || !pService) return false;
    DropPartialOpen(table, pContext);

    // The registered packages are the leading filled places.
    std::uint32_t nPackages = 0;
    while (nPackages < PackageCount(table) && table.m_pPackageFiles[nPackages] != 0) ++nPackages;
    std::uint32_t nState = table.m_nStateWord.load();
    table.m_nStateWord.store((nState & ~kResourceTablePackageCountMask) | nPackages);

    // Pass 0: every entry's key, type and storage bits.
    std::vector<std::uint32_t> keys, types, bits;
    bool bCompressed = false;
    for (std::uint32_t p = 0; p < nPackages; ++p) {
        const bool bWalked = WalkPackage(table, pContext, p, [&](const WalkedEntry& entry, std::uint64_t&, vexa::IInputStream&) {
            const ResourceEntryHeader& header = entry.m_header;
            if (!HeadersUnchecked(pContext) &&
                (header.m_nMagic != kResourceEntryMagic || header.m_nVersion != kResourceFileVersion))
                return false;
            const std::uint32_t nKind = GetEntryStorageKind(header.m_nFlags);
            if (nKind > kEntryStoragePieceFiles) return false;
            bCompressed |= GetEntryPayloadCoding(header.m_nFlags) == kEntryCodingCompressed;
            keys.push_back(header.m_nKeyHash);
            types.push_back(header.m_nTypeHash);
            bits.push_back(p << kResourcePackageShift | (nKind == kEntryStorageLooseFile ? kResourceLooseFile : 0u) |
                           (nKind == kEntryStoragePieceFiles ? kResourcePieceFiles : 0u));
            return true;
        });
        if (!bWalked) return false;
    }
    const std::uint32_t nSlots = static_cast<std::uint32_t>(keys.size());

    // The scheduler record and the directory prefixes share one block.
    std::size_t nStringBytes = 0;
    std::vector<std::size_t> prefixLengths(nPackages);
    for (std::uint32_t p = 0; p < nPackages; ++p) {
        vexa::FileInfo info;
        if (pService->GetFileInfo(static_cast<vexa::FileHandle>(table.m_pPackageFiles[p]), &info) != 0) return false;
        const char* pszName = info.m_szName;
        std::size_t nPrefix = 0;
        for (std::size_t i = 0; pszName[i] != '\0'; ++i)
            if (pszName[i] == '/' || pszName[i] == '\\') nPrefix = i + 1;
        prefixLengths[p] = nPrefix;
        nStringBytes += (nPrefix + 1 + 3) & ~std::size_t{3};
    }
    const std::size_t nRecordBytes = (sizeof(ResourceSchedulerThread) + 15) & ~std::size_t{15};
    auto* pBlock = static_cast<std::uint8_t*>(pAllocator->AllocateZeroed(nRecordBytes + nStringBytes + 4, &kFrameworkTag));
    if (!pBlock) return false;
    if (!BuildResourceTableSlots(table, pContext, keys.data(), types.data(), bits.data(), nSlots)) {
        pAllocator->Free(pBlock);
        return false;
    }
    table.m_pUsage = &table.m_usage;
    table.m_pOpenBlock = pBlock;
    char* pszStrings = reinterpret_cast<char*>(pBlock + nRecordBytes);
    for (std::uint32_t p = 0; p < nPackages; ++p) {
        vexa::FileInfo info;
        pService->GetFileInfo(static_cast<vexa::FileHandle>(table.m_pPackageFiles[p]), &info);
        std::memcpy(pszStrings, info.m_szName, prefixLengths[p]);
        pszStrings[prefixLengths[p]] = '\0';
        table.m_pPackageRecords[p].m_pszDirectoryPrefix = pszStrings;
        pszStrings += (prefixLengths[p] + 1 + 3) & ~std::size_t{3};
    }

    auto* pSource = static_cast<IResourceDataSource*>(table.m_pDataSource);
    if (pSource) {
        pSource->SetEntryCapacity(nSlots);
        pSource->SetFailureCallback(table.m_pFailureCallback);
        if (!pSource->Prepare()) return false;
    }

    // Pass 1: entry offsets by slot index and the piece-file locations.
    std::vector<std::uint64_t> offsets((nSlots + kPackageOffsetGroupSlots - 1) / kPackageOffsetGroupSlots *
                                           kPackageOffsetGroupSlots,
                                       0);
    for (std::uint32_t p = 0; p < nPackages; ++p) {
        const bool bWalked = WalkPackage(table, pContext, p,
                                         [&](const WalkedEntry& entry, std::uint64_t& nRemaining, vexa::IInputStream& stream) {
            ResourceSlot* const pSlot = FindResourceSlot(table, entry.m_header.m_nKeyHash);
            const std::uint32_t nSlot = GetResourceSlotIndex(table, pSlot);
            if (nSlot == kNoResourceSlot) return false;
            const std::uint32_t nKind = GetEntryStorageKind(entry.m_header.m_nFlags);
            if (nKind == kEntryStorageInPackage) offsets[nSlot] = entry.m_nOffset;
            if (nKind == kEntryStoragePieceFiles)
                return RegisterPieceEntry(table, pContext, p, nSlot, entry.m_header, nRemaining, stream);
            return true;
        });
        if (!bWalked) return false;
    }
    table.m_pPackageOffsets = EncodePackageOffsetTable(pAllocator, offsets.data(), nSlots);
    if (!table.m_pPackageOffsets) return false;

    // The loading machinery lives in a region of its own: the ring, and the
    // decompressor when some entry is compressed.
    if (!table.m_pRingAllocator &&
        !CreateRingCacheAllocator(table, pAllocator,
                                  bCompressed ? vexa::GetParallelInflateStreamMemorySize(
                                                    kResourceDecompressorBlockBytes, settings.m_nDecompressorWorkers)
                                              : 0))
        return false;
    auto* const pRingAllocator = static_cast<CSegregatedFitAllocator*>(table.m_pRingAllocator);
    if (bCompressed && !table.m_pDecompressor) {
        auto* pInflate = new (std::nothrow) vexa::ParallelInflateStream;
        vexa::SThreadSettings workers;
        workers.m_nPriorityIndex = static_cast<std::int32_t>(settings.m_nDecompressorPriority);
        workers.m_nStackSize = settings.m_nDecompressorStackBytes;
        if (!pInflate || !pInflate->Initialize(kResourceDecompressorBlockBytes, settings.m_nDecompressorWorkers,
                                               pRingAllocator, &workers)) {
            delete pInflate;
            return false;
        }
        table.m_pDecompressor = pInflate;
    }

    if (!table.m_pRingCache) {
        auto* pRing = new (std::nothrow) RingCache;
        if (!pRing || !StartRingCache(*pRing, pRingAllocator, settings.m_nRingCacheStackBytes,
                                      settings.m_nRingCachePriority, settings.m_nRingCacheThirdWord)) {
            delete pRing;
            return false;
        }
        table.m_pRingCache = pRing;
    }

    if (nSlots > 0) {
        auto* pRecord = new (pBlock) ResourceSchedulerThread{nullptr, nullptr, pContext};
        if (!CreateResourceSchedulerThread(table, pRecord, settings.m_nSchedulerStackBytes,
                                           settings.m_nSchedulerPriority))
            return false;
        table.m_pScheduler = pRecord;
        while ((table.m_nStateWord.load() & kResourceTableSchedulerRunning) == 0) host::SleepMs(1);
    }
    table.m_nStateWord.fetch_and(~kResourceTableRegistering);

    if (pContext->ModeWord().load() & kContextModeFetchOptionalNames) {
        std::vector<ResourceSlot*> databases;
        for (std::uint32_t i = 0; i < nSlots; ++i) {
            auto* pSlot = static_cast<ResourceSlot*>(GetPagedValueAt(table.m_slots, i));
            if (pSlot->m_nTypeHash == kNameDatabaseFileTypeHash) {
                AddResourceReference(pSlot, pContext);
                databases.push_back(pSlot);
            }
        }
        for (ResourceSlot* pSlot : databases) {
            while (!GetResourceData(pSlot, pContext)) {
                if (table.m_nStateWord.load() & kResourceTableLoadFailed) return false;
                host::SleepMs(1);
            }
        }
    }
    return true;
}

void CloseResourceTable(ResourceTable& table, CFrameworkContext* pContext)
{
    if (table.m_nStateWord.load() & kResourceTableRegistering) {
        // Registered but never opened (or a failed open): open with the
        // defaults so that the teardown below finds one shape.
        ResourceSchedulerSettings defaults;
        defaults.m_nSchedulerStackBytes = 0x4000;
        OpenResourceTable(table, pContext, defaults);
    }
    if (pContext->ModeWord().load() & kContextModeFetchOptionalNames) {
        for (std::uint32_t i = 0; i < table.m_slots.m_nCount; ++i) {
            auto* pSlot = static_cast<ResourceSlot*>(GetPagedValueAt(table.m_slots, i));
            if (pSlot->m_nTypeHash != kNameDatabaseFileTypeHash || pSlot->GetUseCount() == 0) continue;
            ReleaseResourceReference(pSlot, pContext);
            // Without a scheduler nobody would ever unload it.
            while (table.m_pScheduler && pSlot->m_pData.load() != nullptr) {
                WakeResourceScheduler(table);
                host::SleepMs(1);
            }
        }
    }
    table.m_nStateWord.fetch_or(kResourceTableClosing);
    if (ResourceSchedulerThread* pRecord = table.m_pScheduler) {
        constexpr std::uint32_t kRequests = kResourceTableLoadRequest | kResourceTableUnloadRequest;
        while ((table.m_nStateWord.load() & kRequests) != 0 &&
               (table.m_nStateWord.load() & kResourceTableSchedulerAwake) == 0) {
            SignalEvent(table, pRecord);
            ServiceRendererAndSleep(pContext);
        }
        while (table.m_nStateWord.load() & kResourceTableSchedulerAwake) ServiceRendererAndSleep(pContext);
        table.m_nStateWord.fetch_or(kResourceTableStopRequest);
        while (table.m_nStateWord.load() & kResourceTableSchedulerRunning) {
            SignalEvent(table, pRecord);
            ServiceRendererAndSleep(pContext);
        }
        StopResourceSchedulerThread(table, pRecord);
        pRecord->~ResourceSchedulerThread();
        table.m_pScheduler = nullptr;
    }
    table.m_nStateWord.fetch_and(~kResourceTableLoadFailed);
    DestroyRemainingData(table, pContext);
    if (auto* pRing = static_cast<RingCache*>(table.m_pRingCache)) {
        StopRingCache(*pRing);
        delete pRing;
        table.m_pRingCache = nullptr;
    }
    delete static_cast<vexa::ParallelInflateStream*>(table.m_pDecompressor); // stops its workers
    table.m_pDecompressor = nullptr;
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    delete static_cast<CSegregatedFitAllocator*>(table.m_pRingAllocator);
    table.m_pRingAllocator = nullptr;
    if (table.m_pRingMemory && pAllocator) pAllocator->Free(table.m_pRingMemory);
    table.m_pRingMemory = nullptr;
    vexa::FileService* const pService = pContext->GetFileService();
    if (table.m_pPackageFiles) {
        for (std::uint32_t p = 0; p < PackageCount(table); ++p) {
            vexa::FileHandle nFile = static_cast<vexa::FileHandle>(table.m_pPackageFiles[p]);
            if (nFile != 0 && pService) pService->Close(&nFile, false);
        }
        if (pAllocator) pAllocator->Free(table.m_pPackageFiles);
    }
    if (table.m_pPackageRecords && pAllocator) pAllocator->Free(table.m_pPackageRecords);
    table.m_pPackageFiles = nullptr;
    table.m_pPackageRecords = nullptr;
    DropPartialOpen(table, pContext);
    table.m_pDataSource = nullptr;
    table.m_pSecondDevice = nullptr;
    table.m_nSecondDeviceParameter = 0;
    table.m_nStateWord.fetch_and(
        ~(kResourceTablePackageCountMask | kResourceTableClosing | kResourceTableRegistering));
}

} // namespace pelk
