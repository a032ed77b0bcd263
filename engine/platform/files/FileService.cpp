#include "engine/platform/files/FileService.h"

#include "engine/platform/files/FileBlockCache.h"
#include "engine/platform/files/FileDevice.h"
#include "engine/platform/files/FileOperations.h"
#include "engine/platform/files/FileRecords.h"
#include "engine/platform/files/WideString.h"
#include "host/Drives.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <mutex>
#include <new>

namespace vexa {
namespace {

constexpr std::size_t kServiceAlignment = 64;
// Room to align the block and hold the service object.
constexpr std::size_t kServiceReserve = 256;
constexpr std::uint64_t kMaxFileOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// One file service per process: the engine context keeps it. A second one
// initialised while this one is active is refused.
std::atomic<FileService*> g_pActiveService{nullptr};
std::atomic<host::ECodePage> g_codePage{host::ECodePage::kAnsi};

std::size_t AlignUp(std::size_t value, std::size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

using CServiceLock = std::unique_lock<host::CCriticalSection>;
using CSlotLock = std::unique_lock<host::CCriticalSection>;

// Hands out consecutive pieces of the service's block.
class CCarver {
public:
    CCarver(void* pMemory, std::size_t nSize)
        : m_pNext(static_cast<std::byte*>(pMemory)), m_pEnd(static_cast<std::byte*>(pMemory) + nSize)
    {
    }

    template <typename T>
    T* Take(std::size_t count)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(m_pNext);
        const std::size_t pad = AlignUp(at, alignof(T)) - at;
        const std::size_t bytes = count * sizeof(T);
        if (pad > static_cast<std::size_t>(m_pEnd - m_pNext) || bytes > static_cast<std::size_t>(m_pEnd - m_pNext) - pad)
            return nullptr;
        T* const result = reinterpret_cast<T*>(m_pNext + pad);
        m_pNext += pad + bytes;
        return result;
    }

    std::byte* TakeBytes(std::size_t bytes)
    {
        if (bytes > static_cast<std::size_t>(m_pEnd - m_pNext)) return nullptr;
        std::byte* const result = m_pNext;
        m_pNext += bytes;
        return result;
    }

private:
    std::byte* m_pNext;
    std::byte* m_pEnd;
};

bool IsQueuedState(std::int32_t state)
{
    return state >= kFileStateOpenQueued && state < kFileStateFailed;
}

bool IsFileKind(std::int32_t kind)
{
    return kind == kFileSlotFile || kind == kFileSlotCustom;
}

// The codes of a call on a handle in a state that takes no new request.
std::int32_t RefusalOfState(const FileHandleRecord& slot)
{
    if (slot.m_nState == kFileStateFree) return kFileErrorNotOpen;
    if (slot.m_nState == kFileStateFailed) return slot.m_nError;
    if (IsQueuedState(slot.m_nState)) return kFileErrorBusy;
    return kFileOk;
}

} // namespace

std::int32_t FileServiceConfig::GetMountCount() const
{
    const std::int64_t count =
        static_cast<std::int64_t>(m_nExtraMounts) + ((m_nFlags & kFileServiceCurrentDrive) != 0 ? 1 : 0);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::int32_t>::max()));
}

std::size_t FileServiceConfig::GetRequiredSize() const
{
    const auto handles = static_cast<std::size_t>(std::max(m_nHandleCount, 0));
    const auto mounts = static_cast<std::size_t>(GetMountCount());
    const auto devices = static_cast<std::size_t>(std::popcount(m_nFlags & kFileServiceDeviceMask));
    std::size_t size = handles * (sizeof(FileRecord) + sizeof(FileHandleRecord)) + mounts * sizeof(FileMount) +
                       devices * sizeof(FileDevice);
    if ((m_nFlags & kFileServiceBlockCache) != 0) {
        size += AlignUp(static_cast<std::size_t>(std::max(m_nBlockCacheBytes, 0)), 64) + sizeof(FileBlockCache);
    }
    if ((m_nFlags & kFileServiceMirrorCache) != 0) {
        size += AlignUp(static_cast<std::size_t>(std::max(m_nMirrorEntries, 0)) * sizeof(FileMirrorEntry), 64) +
                sizeof(FileMirrorCache);
    }
    return size + kServiceReserve;
}

FileServiceConfig MakeApplicationFileServiceConfig()
{
    FileServiceConfig config;
    config.m_nFlags = kFileServiceDisc | kFileServiceHardDisk | kFileServiceNetwork | kFileServiceCurrentDrive |
                      kFileServiceHostPaths;
    config.m_nHandleCount = 36;
    config.m_nExtraMounts = 3;
    config.m_nWorkerPriority = 1;
    return config;
}

FileServiceConfig MakeDefaultFileServiceConfig()
{
    FileServiceConfig config;
    config.m_nFlags = kFileServiceDisc | kFileServiceHardDisk | kFileServiceNetwork | kFileServiceCurrentDrive;
    config.m_nHandleCount = 5;
    config.m_nExtraMounts = 0;
    config.m_nWorkerPriority = 1;
    return config;
}

static_assert(sizeof(FileService) + kServiceAlignment - 1 <= kServiceReserve,
              "the reserve holds the aligned service object");

std::int32_t FileService::Create(FileService** ppService, const FileServiceConfig* pConfig, void* pMemory,
                                 std::size_t nSize)
{
    if (ppService == nullptr) return kFileErrorInvalidArgument;
    *ppService = nullptr;
    if (pConfig == nullptr || pMemory == nullptr || nSize < pConfig->GetRequiredSize())
        return kFileErrorInvalidArgument;
    const auto begin = reinterpret_cast<std::uintptr_t>(pMemory);
    const std::uintptr_t at = AlignUp(begin, kServiceAlignment);
    FileService* const service = new (reinterpret_cast<void*>(at)) FileService();
    service->m_pMemoryBlock = pMemory;
    const std::size_t used = at - begin + sizeof(FileService);
    const std::int32_t code =
        service->Initialize(pConfig, reinterpret_cast<std::byte*>(pMemory) + used, nSize - used);
    if (code != kFileOk) {
        service->~FileService();
        return code;
    }
    *ppService = service;
    return kFileOk;
}

void* FileService::Destroy(FileService* pService)
{
    if (pService == nullptr) return nullptr;
    // Requests still queued end by themselves; the service goes once they have.
    while (pService->Shutdown() == kFileErrorBusy) host::SleepMs(1);
    void* const block = pService->m_pMemoryBlock;
    pService->~FileService();
    return block;
}

host::ECodePage FileService::GetCodePage()
{
    return g_codePage.load(std::memory_order_relaxed);
}

bool FileService::IsActive() const
{
    host::CCriticalSectionGuard guard(m_lock);
    return m_bActive;
}

std::int32_t FileService::Initialize(const FileServiceConfig* pConfig, void* pMemory, std::size_t nSize)
{
    if (pConfig == nullptr || pMemory == nullptr) return kFileErrorInvalidArgument;
    const FileServiceConfig& config = *pConfig;
    if (config.m_nHandleCount <= 0 || config.GetMountCount() <= 0 ||
        (config.m_nFlags & kFileServiceDeviceMask) == 0 || config.m_nWorkerPriority < -2 ||
        config.m_nWorkerPriority > 2 || config.m_nBlockCacheBytes < 0 || config.m_nMirrorEntries < 0) {
        return kFileErrorInvalidArgument;
    }
    if (nSize + kServiceReserve < config.GetRequiredSize()) return kFileErrorInvalidArgument;

    {
        CServiceLock lock(m_lock);
        FileService* expected = nullptr;
        if (m_bActive) return kFileErrorAlreadyActive;
        if (!g_pActiveService.compare_exchange_strong(expected, this)) return kFileErrorContextHasService;

        g_codePage.store((config.m_nFlags & kFileServiceUtf8) != 0 ? host::ECodePage::kUtf8 : host::ECodePage::kAnsi,
                         std::memory_order_relaxed);

        // The block cache first, then the mirror cache, the file records, the
        // handle slots, the mounts and the devices.
        constexpr std::uint32_t kDeviceFlags[kFileDeviceCount] = {kFileServiceDisc, kFileServiceHardDisk,
                                                                  kFileServiceNetwork};
        const bool bBlockCache = (config.m_nFlags & kFileServiceBlockCache) != 0;
        const bool bMirrorCache = (config.m_nFlags & kFileServiceMirrorCache) != 0;
        const std::size_t cacheBytes = AlignUp(static_cast<std::size_t>(config.m_nBlockCacheBytes), 64);
        const std::size_t mirrorBytes =
            AlignUp(static_cast<std::size_t>(config.m_nMirrorEntries) * sizeof(FileMirrorEntry), 64);
        const auto handles = static_cast<std::size_t>(config.m_nHandleCount);
        const auto mounts = static_cast<std::size_t>(config.GetMountCount());
        CCarver carver(pMemory, nSize);
        FileBlockCache* const cache = bBlockCache ? carver.Take<FileBlockCache>(1) : nullptr;
        std::byte* const pages = bBlockCache ? carver.TakeBytes(cacheBytes) : nullptr;
        FileMirrorCache* const mirror = bMirrorCache ? carver.Take<FileMirrorCache>(1) : nullptr;
        std::byte* const entries = bMirrorCache ? carver.TakeBytes(mirrorBytes) : nullptr;
        FileRecord* const records = carver.Take<FileRecord>(handles);
        FileHandleRecord* const slots = carver.Take<FileHandleRecord>(handles);
        FileMount* const mountTable = carver.Take<FileMount>(mounts);
        FileDevice* devices[kFileDeviceCount] = {};
        bool bFits = (!bBlockCache || (cache != nullptr && pages != nullptr)) &&
                     (!bMirrorCache || (mirror != nullptr && entries != nullptr)) && records != nullptr &&
                     slots != nullptr && mountTable != nullptr;
        for (std::int32_t kind = 0; kind < kFileDeviceCount; ++kind) {
            if ((config.m_nFlags & kDeviceFlags[kind]) == 0) continue;
            devices[kind] = carver.Take<FileDevice>(1);
            bFits = bFits && devices[kind] != nullptr;
        }
        if (!bFits) {
            g_pActiveService.store(nullptr);
            return kFileErrorInvalidArgument;
        }

        if (bBlockCache) {
            m_pBlockCache = new (cache) FileBlockCache();
            // A cache too small for one page stays inactive.
            m_pBlockCache->SetUp(pages, cacheBytes, kFileCachePageBytes);
        }
        if (bMirrorCache) {
            m_pMirrorCache = new (mirror) FileMirrorCache();
            m_pMirrorCache->SetUp(reinterpret_cast<FileMirrorEntry*>(entries), config.m_nMirrorEntries);
        }
        m_nRecordCount = config.m_nHandleCount;
        m_pRecords = records;
        for (std::int32_t i = 0; i < m_nRecordCount; ++i) new (m_pRecords + i) FileRecord();
        m_nSlotCount = config.m_nHandleCount;
        m_pSlots = slots;
        for (std::int32_t i = 0; i < m_nSlotCount; ++i) (new (m_pSlots + i) FileHandleRecord())->m_nIndex = i;
        m_nMountCount = config.GetMountCount();
        m_pMounts = mountTable;
        m_pFreeMounts = nullptr;
        m_pActiveMounts = nullptr;
        m_pCurrentMount = nullptr;
        for (std::int32_t i = 0; i < m_nMountCount; ++i) {
            FileMount* const mount = new (m_pMounts + i) FileMount();
            mount->m_nIndex = i;
            mount->m_pNext = m_pFreeMounts; // the last one is taken first
            if (m_pFreeMounts != nullptr) m_pFreeMounts->m_pPrev = mount;
            m_pFreeMounts = mount;
        }
        for (std::int32_t kind = 0; kind < kFileDeviceCount; ++kind) {
            m_pDevices[kind] = devices[kind] != nullptr ? new (devices[kind]) FileDevice(kind, m_pBlockCache) : nullptr;
        }
        for (FileDevice* const device : m_pDevices) {
            if (device != nullptr && device->Start(config.m_nWorkerPriority, kFileWorkerStackBytes) != kFileOk) {
                TearDown();
                g_pActiveService.store(nullptr);
                return kFileErrorThread;
            }
        }
        m_bHostPaths = (config.m_nFlags & kFileServiceHostPaths) != 0;
        m_bSlashMode = (config.m_nFlags & kFileServiceSlashMode) != 0;
        m_nSequence = 0;
        m_bActive = true;
    }

    if ((config.m_nFlags & kFileServiceCurrentDrive) != 0) {
        const std::int32_t code = MountCurrentDrive();
        if (code != kFileOk) {
            Shutdown();
            return code;
        }
    }
    return kFileOk;
}

// Mounts the drive of the process's current directory (C: in drive mode, /C
// in slash mode) and makes that directory current.
std::int32_t FileService::MountCurrentDrive()
{
    std::string current;
    if (!host::GetCurrentWindowsDirectory(current) || current.size() < 2 || current[1] != ':')
        return kFileErrorUnresolvedPath;
    char16_t directory[kFilePathChars];
    if (!host::MultiByteToUtf16(host::ECodePage::kUtf8, current, directory, kFilePathChars))
        return kFileErrorConversion;
    const char16_t root[] = {directory[0], u':', u'\0'};
    if (!m_bSlashMode) {
        const std::int32_t code = AddMount(root, root);
        if (code != kFileOk) return code;
        return SetCurrentDirectory(directory);
    }
    const char16_t name[] = {u'/', directory[0], u'\0'};
    std::int32_t code = AddMount(root, name);
    if (code != kFileOk) return code;
    // C:\Games becomes /C\Games.
    char16_t slashed[kFilePathChars + 1];
    slashed[0] = u'/';
    slashed[1] = directory[0];
    code = WideCopySeparators(slashed + 2, kFilePathChars - 1, directory + 2, u'\\');
    if (code != kFileOk) return code;
    return SetCurrentDirectory(slashed);
}

std::int32_t FileService::Shutdown()
{
    CServiceLock lock(m_lock);
    if (!m_bActive) return kFileErrorNotActive;
    for (FileDevice* const device : m_pDevices) {
        if (device != nullptr && !device->IsIdle()) return kFileErrorBusy;
    }
    m_bActive = false;
    TearDown();
    FileService* expected = this;
    g_pActiveService.compare_exchange_strong(expected, nullptr);
    return kFileOk;
}

// Closes what the slots hold and takes the tables down (service lock held,
// every queue empty).
void FileService::TearDown()
{
    for (std::int32_t i = 0; i < m_nSlotCount; ++i) {
        FileHandleRecord& slot = m_pSlots[i];
        CSlotLock slotLock(slot.m_lock);
        if (slot.m_nHandle != 0 || slot.m_pRecord != nullptr) detail::ReleaseSlot(slot);
    }
    for (FileMount* mount = m_pActiveMounts; mount != nullptr; mount = mount->m_pNext) mount->Unbind();
    for (FileDevice* const device : m_pDevices) {
        if (device != nullptr) device->Stop();
    }
    for (FileDevice*& device : m_pDevices) {
        if (device != nullptr) device->~FileDevice();
        device = nullptr;
    }
    for (std::int32_t i = 0; i < m_nSlotCount; ++i) m_pSlots[i].~FileHandleRecord();
    for (std::int32_t i = 0; i < m_nRecordCount; ++i) m_pRecords[i].~FileRecord();
    for (std::int32_t i = 0; i < m_nMountCount; ++i) m_pMounts[i].~FileMount();
    m_pSlots = nullptr;
    m_nSlotCount = 0;
    m_pRecords = nullptr;
    m_nRecordCount = 0;
    m_pMounts = nullptr;
    m_nMountCount = 0;
    m_pFreeMounts = nullptr;
    m_pActiveMounts = nullptr;
    m_pCurrentMount = nullptr;
    if (m_pMirrorCache != nullptr) {
        m_pMirrorCache->Reset();
        m_pMirrorCache->~FileMirrorCache();
        m_pMirrorCache = nullptr;
    }
    if (m_pBlockCache != nullptr) {
        m_pBlockCache->Reset();
        m_pBlockCache->~FileBlockCache();
        m_pBlockCache = nullptr;
    }
}

FileRecord* FileService::FindFreeRecord()
{
    for (std::int32_t i = 0; i < m_nRecordCount; ++i) {
        FileRecord& record = m_pRecords[i];
        host::CCriticalSectionGuard guard(record.m_lock);
        if (record.m_nUseCount <= 0) return &record;
    }
    return nullptr;
}

FileHandleRecord* FileService::FindFreeSlot()
{
    for (std::int32_t i = 0; i < m_nSlotCount; ++i) {
        FileHandleRecord& slot = m_pSlots[i];
        host::CCriticalSectionGuard guard(slot.m_lock);
        if (slot.m_nHandle == 0) return &slot;
    }
    return nullptr;
}

// The slot a handle value names, found by arithmetic alone; the caller then
// compares the value the slot holds under its lock.
FileHandleRecord* FileService::FindSlot(FileHandle nHandle) const
{
    if (nHandle < 64 || m_pSlots == nullptr) return nullptr;
    const std::uint64_t location = static_cast<std::uint64_t>(nHandle) / 64 * 8;
    const auto first = reinterpret_cast<std::uintptr_t>(m_pSlots);
    const std::uint64_t span = static_cast<std::uint64_t>(m_nSlotCount) * sizeof(FileHandleRecord);
    if (location < first || location - first >= span || (location - first) % sizeof(FileHandleRecord) != 0)
        return nullptr;
    return m_pSlots + (location - first) / sizeof(FileHandleRecord);
}

FileHandle FileService::NextHandle(const FileHandleRecord* pSlot)
{
    ++m_nSequence;
    const auto location = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pSlot));
    return static_cast<FileHandle>((location * 8) | (m_nSequence % 32));
}

FileService::CHandleLock::CHandleLock(const FileService& service, FileHandle nHandle) : m_serviceLock(service.m_lock)
{
    if (!service.m_bActive) {
        m_nCode = kFileErrorNotActive;
        return;
    }
    FileHandleRecord* const slot = service.FindSlot(nHandle);
    if (slot == nullptr) {
        m_nCode = kFileErrorInvalidHandle;
        return;
    }
    m_slotLock = CSlotLock(slot->m_lock);
    if (slot->m_nHandle != nHandle) {
        m_slotLock.unlock();
        m_nCode = kFileErrorInvalidHandle;
        return;
    }
    m_pSlot = slot;
    m_nCode = kFileOk;
}

void FileService::ReleaseSlotLocked(FileHandleRecord* pSlot)
{
    CSlotLock slotLock(pSlot->m_lock);
    detail::ReleaseSlot(*pSlot);
}

// Custom files keep every callback on their device's worker, the thread
// their open and transfers have always run on; any other waited request may
// be served by its caller.
bool FileService::MayServeOnCaller(const FileHandleRecord& slot)
{
    return slot.m_nKind != kFileSlotCustom;
}

// Queues the slot's request on the device (slot lock not held). A refused
// request leaves the slot failed with kFileErrorCannotQueue. With ppServe (a
// caller that waits next) *ppServe becomes the device when the caller holds
// it and serves the request itself in Wait, else null.
std::int32_t FileService::Enqueue(FileHandleRecord* pSlot, FileDevice* pDevice, FileDevice** ppServe)
{
    if (ppServe != nullptr) *ppServe = nullptr;
    if (pDevice != nullptr) {
        if (ppServe == nullptr) {
            if (pDevice->Enqueue(pSlot)) return kFileOk;
        } else {
            const FileDevice::EQueued queued = pDevice->EnqueueWaited(pSlot);
            if (queued == FileDevice::EQueued::kServeOnCaller) *ppServe = pDevice;
            if (queued != FileDevice::EQueued::kRefused) return kFileOk;
        }
    }
    CSlotLock slotLock(pSlot->m_lock);
    pSlot->m_nState = kFileStateFailed;
    pSlot->m_nError = kFileErrorCannotQueue;
    pSlot->m_completion.Set();
    return kFileErrorCannotQueue;
}

// Waits for the slot's request with the service lock released (the caller
// holds it exactly once). With pServe the caller holds that device and
// serves the request first, as far as the device lets it.
FileService::SWaitResult FileService::Wait(FileHandleRecord* pSlot, FileHandle nHandle, FileDevice* pServe)
{
    m_lock.Leave();
    if (pServe == nullptr || !pServe->ServeOnCaller(pSlot)) pSlot->m_completion.Wait();
    m_lock.Enter();
    SWaitResult result;
    if (!m_bActive) return result; // shut down meanwhile: the slot is gone
    CSlotLock slotLock(pSlot->m_lock);
    if (pSlot->m_nHandle != nHandle) return result;
    result.m_nState = pSlot->m_nState;
    result.m_nError = pSlot->m_nError;
    return result;
}

std::int32_t FileService::FinishWaitedOpen(FileHandleRecord* pSlot, FileHandle nHandle, FileHandle* pHandle,
                                           bool bAsync, FileDevice* pServe)
{
    if (bAsync) {
        *pHandle = nHandle;
        return kFileOk;
    }
    const SWaitResult result = Wait(pSlot, nHandle, pServe);
    if (result.m_nState == kFileStateReady) {
        *pHandle = nHandle;
        return kFileOk;
    }
    if (!m_bActive) return kFileErrorNotActive;
    CSlotLock slotLock(pSlot->m_lock);
    if (pSlot->m_nHandle == nHandle) detail::ReleaseSlot(*pSlot);
    return result.m_nState == kFileStateFailed ? result.m_nError : kFileErrorCannotQueue;
}

std::int32_t FileService::BindAndQueueOpen(FileRecord* pRecord, FileHandleRecord* pSlot, std::int32_t nSlotKind,
                                           std::uint32_t nMode, std::int32_t nPriority, FileMount* pMount,
                                           FileHandle* pHandle, FileDevice** ppServe, void* pTransfer)
{
    bool bMayServe = false;
    {
        CSlotLock slotLock(pSlot->m_lock);
        pSlot->m_nMode = nMode;
        pSlot->m_nPriority.store(nPriority, std::memory_order_relaxed);
        pSlot->m_pRecord = pRecord;
        pSlot->m_nWindowBase = 0;
        pSlot->m_nSize = 0;
        pSlot->m_nPosition = 0;
        pSlot->m_bWindow = false;
        pSlot->m_pBuffer = pTransfer; // a search's FileInfo
        pSlot->m_nKind = nSlotKind;
        pSlot->m_nState = kFileStateFree;
        pSlot->m_nError = 0;
        pSlot->m_pMount = pMount;
        *pHandle = NextHandle(pSlot);
        pSlot->m_nHandle = *pHandle;
        pMount->AddHandle(pSlot);
        pSlot->m_nState = kFileStateOpenQueued;
        pSlot->m_completion.Reset();
        bMayServe = ppServe != nullptr && MayServeOnCaller(*pSlot);
    }
    if (ppServe != nullptr) *ppServe = nullptr;
    return Enqueue(pSlot, pMount->m_pDevice, bMayServe ? ppServe : nullptr);
}

std::int32_t FileService::Open(const char* pszPath, std::uint32_t nMode, std::int32_t nPriority,
                               FileHandle* pHandle, const void* /*pReserved*/, bool bAsync)
{
    CServiceLock lock(m_lock);
    if (!m_bActive) return kFileErrorNotActive;
    if (pszPath == nullptr || pHandle == nullptr) return kFileErrorInvalidArgument;
    char16_t path[kFilePathChars];
    if (MultiByteToWide(GetCodePage(), pszPath, path, kFilePathChars) != kFileOk) return kFileErrorConversion;
    return OpenWide(path, nMode, nPriority, pHandle, bAsync);
}

std::int32_t FileService::OpenWide(const char16_t* path, std::uint32_t nMode, std::int32_t nPriority,
                                   FileHandle* pHandle, bool bAsync)
{
    FileMount* mount = nullptr;
    char16_t relative[kFilePathChars];
    relative[0] = u'\0';
    if ((nMode & kFileModeHostPath) == 0) {
        const std::int32_t code = ResolveLocked(path, &mount, relative, kFilePathChars, u'/');
        if (code != kFileOk && (nMode & kFileModeMountOnly) != 0) return code;
        // The virtual root is no file of any mount.
        if (code == kFileOk && mount == nullptr && (nMode & kFileModeMountOnly) != 0)
            return kFileErrorUnresolvedPath;
        if (code != kFileOk) mount = nullptr;
    }
    if (mount == nullptr) {
        const std::int32_t code = ResolveHostPath(path, nMode, &mount, relative);
        if (code != kFileOk) return code;
    }
    return OpenOnMount(mount, relative, nMode, nPriority, pHandle, bAsync);
}

std::int32_t FileService::OpenOnDevice(const char* pszPath, std::uint32_t nMode, std::int32_t nPriority,
                                       FileMount* pDevice, FileHandle* pHandle, bool bAsync)
{
    CServiceLock lock(m_lock);
    if (!m_bActive) return kFileErrorNotActive;
    if (pszPath == nullptr || pHandle == nullptr || pDevice == nullptr) return kFileErrorInvalidArgument;
    // Only a bound mount of this service: the pointer is the caller's, and
    // anything else would be a file record on a stranger's memory.
    FileMount* mount = m_pActiveMounts;
    while (mount != nullptr && mount != pDevice) mount = mount->m_pNext;
    if (mount == nullptr || !mount->IsBound()) return kFileErrorInvalidArgument;
    char16_t path[kFilePathChars];
    if (MultiByteToWide(GetCodePage(), pszPath, path, kFilePathChars) != kFileOk) return kFileErrorConversion;
    const char16_t* rest = path;
    while (rest[0] == u'/' || rest[0] == u'\\') ++rest;
    char16_t relative[kFilePathChars];
    const std::int32_t code = NormalizePath(u"", rest, relative, kFilePathChars, u'/');
    if (code != kFileOk) return code;
    return OpenOnMount(mount, relative, nMode, nPriority, pHandle, bAsync);
}

std::int32_t FileService::OpenOnMount(FileMount* mount, const char16_t* relative, std::uint32_t nMode,
                                      std::int32_t nPriority, FileHandle* pHandle, bool bAsync)
{
    FileRecord* const record = FindFreeRecord();
    FileHandleRecord* const slot = FindFreeSlot();
    if (record == nullptr || slot == nullptr) return kFileErrorNoFreeSlot;
    FileDevice* const device = mount->m_pDevice;
    {
        host::CCriticalSectionGuard guard(record->m_lock);
        if (record->m_nUseCount > 0) return kFileErrorCannotQueue;
        record->m_nKind = kFileRecordOs;
        record->m_nMode = nMode;
        WideCopyN(record->m_szPath, relative, WideLength(relative));
        record->m_nMediaCode = device->GetMediaCode();
        record->m_pMount = mount;
        record->m_nSize = 0;
        record->m_nUseCount = 1;
    }
    // Access 0 is refused; writing needs a device that writes.
    const std::uint32_t access = nMode & kFileAccessMask;
    if (access == 0 || ((access & kFileAccessWrite) != 0 && !device->Writes())) {
        host::CCriticalSectionGuard guard(record->m_lock);
        record->m_nKind = kFileRecordFree;
        record->m_pMount = nullptr;
        record->m_nUseCount = 0;
        return access == 0 ? kFileErrorInvalidArgument : kFileErrorNotWritable;
    }
    FileHandle handle = 0;
    FileDevice* serve = nullptr;
    const std::int32_t code =
        BindAndQueueOpen(record, slot, kFileSlotFile, nMode, nPriority, mount, &handle, bAsync ? nullptr : &serve);
    if (code != kFileOk) {
        ReleaseSlotLocked(slot);
        return code;
    }
    return FinishWaitedOpen(slot, handle, pHandle, bAsync, serve);
}

std::int32_t FileService::OpenCustom(const char* pszPath, std::uint32_t nMode, std::int32_t nPriority,
                                     const CustomFileInterface* pInterface, void* pUser, FileHandle* pHandle,
                                     bool bAsync)
{
    CServiceLock lock(m_lock);
    if (!m_bActive) return kFileErrorNotActive;
    if (pszPath == nullptr || pHandle == nullptr || pInterface == nullptr) return kFileErrorInvalidArgument;
    const CustomFileInterface& custom = *pInterface;
    if (custom.m_pfnOpen == nullptr || custom.m_pfnClose == nullptr || custom.m_pfnRead == nullptr ||
        custom.m_pfnWrite == nullptr || custom.m_pfnSeek == nullptr || custom.m_pfnGetSize == nullptr ||
        custom.m_pfnGetTimes == nullptr || custom.m_pfnFlush == nullptr) {
        return kFileErrorInvalidArgument;
    }
    char16_t path[kFilePathChars];
    if (MultiByteToWide(GetCodePage(), pszPath, path, kFilePathChars) != kFileOk) return kFileErrorConversion;
    // The media code picks the device.
    FileDevice* device = nullptr;
    if (custom.m_nMediaCode >= 0 && custom.m_nMediaCode <= 2) {
        device = m_pDevices[kFileDeviceHardDisk];
    } else if (custom.m_nMediaCode == 3) {
        device = m_pDevices[kFileDeviceNetwork];
    } else if (custom.m_nMediaCode == 4) {
        device = m_pDevices[kFileDeviceDisc];
    }
    if (device == nullptr) return kFileErrorInvalidArgument;

    FileRecord* const record = FindFreeRecord();
    FileHandleRecord* const slot = FindFreeSlot();
    if (record == nullptr || slot == nullptr) return kFileErrorNoFreeSlot;
    FileMount* const mount = device->GetMount();
    {
        host::CCriticalSectionGuard guard(record->m_lock);
        if (record->m_nUseCount > 0) return kFileErrorCannotQueue;
        record->m_nKind = kFileRecordCustom;
        record->m_nMode = nMode;
        WideCopyN(record->m_szPath, path, WideLength(path));
        record->m_nMediaCode = static_cast<std::uint32_t>(custom.m_nMediaCode);
        record->m_custom = custom;
        record->m_pCustomUser = pUser;
        record->m_nCustomContext = 0;
        record->m_bCustomOpen = false;
        record->m_pMount = mount;
        record->m_nSize = 0;
        record->m_nUseCount = 1;
    }
    FileHandle handle = 0;
    const std::int32_t code = BindAndQueueOpen(record, slot, kFileSlotCustom, nMode, nPriority, mount, &handle,
                                               nullptr);
    if (code != kFileOk) {
        ReleaseSlotLocked(slot);
        return code;
    }
    return FinishWaitedOpen(slot, handle, pHandle, bAsync, nullptr);
}

std::int32_t FileService::OpenRange(FileHandle nParent, std::uint64_t nOffset, std::uint64_t nSize,
                                    std::uint32_t nMode, std::int32_t nPriority, FileHandle* pHandle)
{
    CHandleLock access(*this, nParent);
    if (access.GetCode() == kFileErrorNotActive) return kFileErrorNotActive;
    if (pHandle == nullptr) return kFileErrorInvalidArgument;
    if (access.GetCode() != kFileOk) return access.GetCode();
    const FileHandleRecord* const parent = access.GetSlot();

    if (!IsFileKind(parent->m_nKind) || parent->m_nState == kFileStateFree ||
        parent->m_nState == kFileStateOpenQueued || parent->m_nState == kFileStateCloseQueued) {
        return kFileErrorInvalidArgument;
    }
    const std::int32_t kind = parent->m_nKind;
    FileRecord* const record = parent->m_pRecord;
    FileMount* const mount = parent->m_pMount;
    std::uint32_t parentMode = 0;
    {
        host::CCriticalSectionGuard recordGuard(record->m_lock);
        if (!record->IsOpen()) return kFileErrorInvalidArgument;
        if (parent->m_bWindow) {
            // A window of a window: inside the parent's range, rebased.
            if (nOffset > parent->m_nSize || nSize > parent->m_nSize - nOffset) return kFileErrorInvalidArgument;
            nOffset += parent->m_nWindowBase;
        }
        if (nOffset > record->m_nSize || nSize > record->m_nSize - nOffset) return kFileErrorInvalidArgument;
        parentMode = record->m_nMode;
    }
    access.UnlockSlot();
    if ((nMode & kFileAccessWrite) != 0) return kFileErrorNotWritable;
    if ((nMode & kFileAccessMask) != kFileAccessRead) return kFileErrorInvalidArgument;
    if ((parentMode & kFileAccessMask) != kFileAccessRead) return kFileErrorNotReadable;
    // A window takes no request until its first read, so a priority the
    // device queues cannot take is refused here rather than then.
    if (nPriority < 0 || nPriority >= kFilePriorityCount) return kFileErrorInvalidArgument;

    FileHandleRecord* const slot = FindFreeSlot();
    if (slot == nullptr) return kFileErrorNoFreeSlot;
    CSlotLock slotLock(slot->m_lock);
    slot->m_nKind = kind;
    slot->m_nMode = nMode & ~(kFileAccessWrite | kFileModeCreate | kFileModeKeepExisting);
    slot->m_nPriority.store(nPriority, std::memory_order_relaxed);
    slot->m_pRecord = record;
    slot->m_bWindow = true;
    slot->m_nWindowBase = nOffset;
    slot->m_nSize = nSize;
    slot->m_nPosition = 0;
    slot->m_pMount = mount;
    slot->m_nError = 0;
    mount->AddHandle(slot);
    {
        host::CCriticalSectionGuard recordGuard(record->m_lock);
        ++record->m_nUseCount;
    }
    slot->m_nHandle = NextHandle(slot);
    slot->m_nState = kFileStateReady;
    slot->m_completion.Set();
    *pHandle = slot->m_nHandle;
    return kFileOk;
}

std::int32_t FileService::Close(FileHandle* pHandle, bool bAsync)
{
    const FileHandle handle = pHandle != nullptr ? *pHandle : 0;
    CHandleLock access(*this, handle);
    if (access.GetCode() == kFileErrorNotActive) return kFileErrorNotActive;
    if (pHandle == nullptr) return kFileErrorInvalidArgument;
    if (access.GetCode() != kFileOk) return access.GetCode();
    FileHandleRecord* const slot = access.GetSlot();
    if (slot->m_nState == kFileStateFree) {
        *pHandle = 0;
        return kFileOk;
    }
    if (IsQueuedState(slot->m_nState)) return kFileErrorBusy;
    if (slot->m_nKind == kFileSlotSearch) return kFileErrorWrongKind;
    FileRecord* const record = slot->m_pRecord;
    bool bShared = false;
    {
        host::CCriticalSectionGuard recordGuard(record->m_lock);
        bShared = record->m_nUseCount > 1;
    }
    if (bShared) { // other handles keep the file open
        detail::ReleaseSlot(*slot);
        *pHandle = 0;
        return kFileOk;
    }
    FileDevice* const device = slot->m_pMount->m_pDevice;
    slot->m_nState = kFileStateCloseQueued;
    if (!device->Writes()) {
        // A device that does not write has nothing to lose by closing at
        // once on this thread.
        detail::SFileStep step;
        detail::LoadStep(*slot, step);
        detail::CloseFile(step);
        detail::ReleaseSlot(*slot);
        *pHandle = 0;
        return kFileOk;
    }
    slot->m_completion.Reset();
    const bool bMayServe = !bAsync && MayServeOnCaller(*slot);
    access.UnlockSlot();
    FileDevice* serve = nullptr;
    const std::int32_t code = Enqueue(slot, device, bMayServe ? &serve : nullptr);
    if (code != kFileOk) return code;
    if (bAsync) return kFileOk;
    const SWaitResult result = Wait(slot, handle, serve);
    if (result.m_nState == kFileStateFailed && m_bActive) {
        ReleaseSlotLocked(slot); // the close failed; the slot goes all the same
        *pHandle = 0;
        return result.m_nError;
    }
    *pHandle = 0;
    return kFileOk;
}

std::int32_t FileService::QueueTransfer(FileHandle nHandle, std::uint64_t nOffset, bool bAtPosition, void* pBuffer,
                                        std::uint64_t nCount, std::uint64_t* pQueued, bool bAsync, bool bWrite)
{
    CHandleLock access(*this, nHandle);
    if (access.GetCode() != kFileOk) return access.GetCode();
    FileHandleRecord* const slot = access.GetSlot();
    if (const std::int32_t refusal = RefusalOfState(*slot); refusal != kFileOk) return refusal;
    if (!IsFileKind(slot->m_nKind)) return kFileErrorWrongKind;
    const std::uint32_t mode = slot->m_nMode & kFileAccessMask;
    if (!bWrite && mode != kFileAccessRead && mode != (kFileAccessRead | kFileAccessWrite))
        return kFileErrorNotReadable;
    if (bWrite && (mode & kFileAccessWrite) == 0) return kFileErrorNotWritable;

    const std::uint64_t offset = bAtPosition ? slot->m_nPosition : nOffset;
    std::uint64_t count = nCount;
    if (!bWrite) {
        // Reads stop at the end of the window.
        count = offset < slot->m_nSize ? std::min(nCount, slot->m_nSize - offset) : 0;
    } else if (offset > kMaxFileOffset || nCount > kMaxFileOffset - offset) {
        return kFileErrorInvalidArgument;
    }
    if (pBuffer == nullptr && count > 0) return kFileErrorInvalidArgument;
    slot->m_pBuffer = pBuffer;
    slot->m_nRemaining = count;
    slot->m_nTransferOffset = offset;
    slot->m_nState = bWrite ? kFileStateWriteQueued : kFileStateReadQueued;
    slot->m_completion.Reset();
    FileDevice* const device = slot->m_pMount->m_pDevice;
    if (pQueued != nullptr) *pQueued = count;
    const bool bMayServe = !bAsync && MayServeOnCaller(*slot);
    access.UnlockSlot();
    FileDevice* serve = nullptr;
    const std::int32_t code = Enqueue(slot, device, bMayServe ? &serve : nullptr);
    if (code != kFileOk || bAsync) return code;
    const SWaitResult result = Wait(slot, nHandle, serve);
    if (result.m_nState == kFileStateReady) return kFileOk;
    if (result.m_nState == kFileStateFailed) return result.m_nError;
    return kFileErrorCannotQueue;
}

std::int32_t FileService::Read(FileHandle nHandle, void* pBuffer, std::uint64_t nCount, std::uint64_t* pQueued,
                               bool bAsync)
{
    return QueueTransfer(nHandle, 0, true, pBuffer, nCount, pQueued, bAsync, false);
}

std::int32_t FileService::ReadAt(FileHandle nHandle, std::uint64_t nOffset, void* pBuffer, std::uint64_t nCount,
                                 std::uint64_t* pQueued, bool bAsync)
{
    return QueueTransfer(nHandle, nOffset, false, pBuffer, nCount, pQueued, bAsync, false);
}

std::int32_t FileService::Write(FileHandle nHandle, const void* pBuffer, std::uint64_t nCount,
                                std::uint64_t* pQueued, bool bAsync)
{
    return QueueTransfer(nHandle, 0, true, const_cast<void*>(pBuffer), nCount, pQueued, bAsync, true);
}

std::int32_t FileService::Seek(FileHandle nHandle, std::int64_t nOffset, std::int32_t nOrigin,
                               std::uint64_t* pNewPosition, bool bAllowBeyondEnd)
{
    const CHandleLock access(*this, nHandle);
    if (access.GetCode() != kFileOk) return access.GetCode();
    FileHandleRecord* const slot = access.GetSlot();
    if (const std::int32_t refusal = RefusalOfState(*slot); refusal != kFileOk) return refusal;
    if (!IsFileKind(slot->m_nKind)) return kFileErrorWrongKind;
    std::uint64_t base = 0;
    switch (nOrigin) {
    case 0:
        break;
    case 1:
        base = slot->m_nPosition;
        break;
    case 2:
        base = slot->m_nSize;
        break;
    default:
        return kFileErrorInvalidArgument;
    }
    // Worked out wide enough that no sum overflows; kept within what an OS
    // file offset can be.
    const __int128 wanted = static_cast<__int128>(std::min(base, kMaxFileOffset)) + nOffset;
    std::uint64_t position = wanted < 0 ? 0 : static_cast<std::uint64_t>(std::min<__int128>(wanted, kMaxFileOffset));
    if (position > slot->m_nSize && !bAllowBeyondEnd) position = slot->m_nSize;
    slot->m_nPosition = position;
    if (pNewPosition != nullptr) *pNewPosition = position;
    return kFileOk;
}

std::int32_t FileService::Flush(FileHandle nHandle, bool bAsync)
{
    CHandleLock access(*this, nHandle);
    if (access.GetCode() != kFileOk) return access.GetCode();
    FileHandleRecord* const slot = access.GetSlot();
    FileDevice* device = nullptr;
    bool bJoin = false;
    bool bMayServe = false;
    if (slot->m_nState == kFileStateFlushQueued) {
        bJoin = true; // a flush already on its way serves this one too
    } else {
        if (const std::int32_t refusal = RefusalOfState(*slot); refusal != kFileOk) return refusal;
        if (!IsFileKind(slot->m_nKind)) return kFileErrorWrongKind;
        if ((slot->m_nMode & kFileAccessWrite) == 0) return kFileErrorNotWritable;
        slot->m_nState = kFileStateFlushQueued;
        slot->m_completion.Reset();
        device = slot->m_pMount->m_pDevice;
        bMayServe = !bAsync && MayServeOnCaller(*slot);
    }
    access.UnlockSlot();
    FileDevice* serve = nullptr;
    if (!bJoin) {
        const std::int32_t code = Enqueue(slot, device, bMayServe ? &serve : nullptr);
        if (code != kFileOk) return code;
    }
    if (bAsync) return kFileOk;
    const SWaitResult result = Wait(slot, nHandle, serve);
    if (result.m_nState == kFileStateReady) return kFileOk;
    if (result.m_nState == kFileStateFailed) return result.m_nError;
    return kFileErrorCannotQueue;
}

std::uint64_t FileService::Tell(FileHandle nHandle)
{
    const CHandleLock access(*this, nHandle);
    if (access.GetCode() != kFileOk) return 0;
    const FileHandleRecord* const slot = access.GetSlot();
    if (slot->m_nKind == kFileSlotSearch) return 0;
    if (slot->m_nState == kFileStateReadQueued || slot->m_nState == kFileStateWriteQueued)
        return slot->m_nPosition + slot->m_nRemaining;
    return slot->m_nPosition;
}

std::uint64_t FileService::GetSize(FileHandle nHandle)
{
    const CHandleLock access(*this, nHandle);
    if (access.GetCode() != kFileOk) return 0;
    const FileHandleRecord* const slot = access.GetSlot();
    if (slot->m_nKind == kFileSlotSearch) return 0;
    if (slot->m_nState == kFileStateWriteQueued)
        return std::max(slot->m_nSize, slot->m_nPosition + slot->m_nRemaining);
    return slot->m_nSize;
}

std::int32_t FileService::GetFileInfo(FileHandle nHandle, FileInfo* pInfo)
{
    if (pInfo == nullptr) return kFileErrorInvalidArgument;
    const CHandleLock access(*this, nHandle);
    if (access.GetCode() != kFileOk) return access.GetCode();
    const FileHandleRecord* const slot = access.GetSlot();
    if (slot->m_nKind == kFileSlotSearch) return kFileErrorWrongKind;
    FileRecord* const record = slot->m_pRecord;
    host::CCriticalSectionGuard recordGuard(record->m_lock);
    pInfo->m_nKind = kFileInfoKindFile;
    pInfo->m_nMediaCode = record->m_nMediaCode;
    pInfo->m_nSize = slot->m_nSize;
    if (record->m_nKind == kFileRecordOs) {
        ToFileDateTime(&pInfo->m_creationTime, record->m_osTimes.m_nCreation);
        ToFileDateTime(&pInfo->m_lastWriteTime, record->m_osTimes.m_nLastWrite);
        ToFileDateTime(&pInfo->m_lastAccessTime, record->m_osTimes.m_nLastAccess);
    } else {
        pInfo->m_creationTime = record->m_creationTime;
        pInfo->m_lastWriteTime = record->m_lastWriteTime;
        pInfo->m_lastAccessTime = record->m_lastAccessTime;
    }
    pInfo->m_szName[0] = '\0';
    if (slot->m_bWindow) return kFileOk; // a window has no name of its own
    char16_t name[kFileMountNameChars + kFilePathChars];
    std::size_t length = 0;
    if (slot->m_nKind == kFileSlotFile && slot->m_pMount != nullptr) {
        length = WideLength(slot->m_pMount->m_szName);
        std::copy_n(slot->m_pMount->m_szName, length, name);
    }
    const std::size_t pathLength = WideLength(record->m_szPath);
    std::copy_n(record->m_szPath, pathLength, name + length);
    name[length + pathLength] = u'\0';
    if (WideToMultiByte(GetCodePage(), name, pInfo->m_szName, sizeof(pInfo->m_szName)) != kFileOk)
        return kFileErrorConversion;
    return kFileOk;
}

std::int32_t FileService::GetState(FileHandle nHandle, std::int32_t* pError)
{
    const CHandleLock access(*this, nHandle);
    if (access.GetCode() == kFileErrorNotActive) return -1;
    if (access.GetCode() != kFileOk) return kFileStateFree;
    const FileHandleRecord* const slot = access.GetSlot();
    if (slot->m_nState == kFileStateFailed && pError != nullptr) *pError = slot->m_nError;
    return slot->m_nState;
}

std::int32_t FileService::GetPriority(FileHandle nHandle)
{
    const CHandleLock access(*this, nHandle);
    if (access.GetCode() != kFileOk) return kFileDefaultPriority;
    return access.GetSlot()->m_nPriority.load(std::memory_order_relaxed);
}

std::int32_t FileService::SetPriority(FileHandle nHandle, std::int32_t nPriority)
{
    const CHandleLock access(*this, nHandle);
    if (access.GetCode() != kFileOk) return access.GetCode();
    FileHandleRecord* const slot = access.GetSlot();
    if (slot->m_nState == kFileStateFree) return kFileErrorNotOpen;
    // The device indexes its queues by priority.
    if (nPriority < 0 || nPriority >= kFilePriorityCount) return kFileErrorInvalidArgument;
    slot->m_nPriority.store(nPriority, std::memory_order_relaxed);
    return kFileOk;
}

FileDevice* FileService::GetDevice(std::int32_t nKind)
{
    host::CCriticalSectionGuard guard(m_lock);
    return (nKind >= 0 && nKind < kFileDeviceCount) ? m_pDevices[nKind] : nullptr;
}

FileBlockCache* FileService::GetBlockCache()
{
    host::CCriticalSectionGuard guard(m_lock);
    return m_pBlockCache;
}

std::int32_t FileService::CountFreeRecords()
{
    host::CCriticalSectionGuard guard(m_lock);
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < m_nRecordCount; ++i) {
        host::CCriticalSectionGuard recordGuard(m_pRecords[i].m_lock);
        if (m_pRecords[i].m_nUseCount <= 0) ++count;
    }
    return count;
}

std::int32_t FileService::CountFreeSlots()
{
    host::CCriticalSectionGuard guard(m_lock);
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < m_nSlotCount; ++i) {
        host::CCriticalSectionGuard slotGuard(m_pSlots[i].m_lock);
        if (m_pSlots[i].m_nHandle == 0) ++count;
    }
    return count;
}

} // namespace vexa
