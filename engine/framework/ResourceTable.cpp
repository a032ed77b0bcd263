#include "engine/framework/ResourceTable.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/LockWords.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceNames.h"
#include "engine/framework/ResourceScheduler.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/context/Resource.h"

#include <cstring>
#include <new>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};

ResourceTable& TableOf(CFrameworkContext* pContext)
{
    return pContext->Resources();
}

bool IsRunLoopRunning(CFrameworkContext* pContext)
{
    return (pContext->StateWord().load(std::memory_order_acquire) & kContextStateRunLoopStarted) != 0;
}

bool IsSlotLoaded(const ResourceSlot* pSlot)
{
    return (pSlot->m_nStateWord.load(std::memory_order_acquire) & kResourceUseCountMask) != 0 &&
           pSlot->m_pData.load(std::memory_order_acquire) != nullptr;
}

// Adds nDelta (+1 or -1) to the use count within its 24 bits, keeping the
// package and storage bits; the new count.
std::uint32_t ChangeUseCount(ResourceSlot* pSlot, std::uint32_t nDelta)
{
    std::uint32_t nOld = pSlot->m_nStateWord.load(std::memory_order_relaxed);
    std::uint32_t nNew = 0;
    do {
        nNew = (nOld & ~kResourceUseCountMask) | ((nOld + nDelta) & kResourceUseCountMask);
    } while (!pSlot->m_nStateWord.compare_exchange_weak(nOld, nNew, std::memory_order_acq_rel,
                                                        std::memory_order_relaxed));
    return nNew & kResourceUseCountMask;
}

void LockDependencies(DependencyList list)
{
    AcquireBitLock(*list.m_pLockWord, kDependencyLockBit);
}

bool IsLiveEntry(const ResourceSlot* pEntry)
{
    return reinterpret_cast<std::uintptr_t>(pEntry) > 1;
}

} // namespace

void InitResourceTable(ResourceTable& table, void* pFailureCallback)
{
    table.m_slots = MakeHashPagedTable(sizeof(ResourceSlot));
    table.m_pPackageOffsets = nullptr;
    table.m_pDataSource = nullptr;
    table.m_pPackageRecords = nullptr;
    table.m_pPackageFiles = nullptr;
    table.m_pUsage = nullptr;
    table.m_pScheduler = nullptr;
    table.m_pRingAllocator = nullptr;
    table.m_pRingMemory = nullptr;
    table.m_pRingCache = nullptr;
    table.m_pDecompressor = nullptr;
    table.m_pSecondDevice = nullptr;
    table.m_nSecondDeviceParameter = 0;
    table.m_pFailureCallback = pFailureCallback;
    table.m_nStateWord.store(0);
    table.m_pSlotBlock = nullptr;
    table.m_usage = ResourceUsageBitmap{};
    table.m_pOpenBlock = nullptr;
}

bool BuildResourceTableSlots(ResourceTable& table, CFrameworkContext* pContext, const std::uint32_t* pKeys,
                             const std::uint32_t* pTypeHashes, const std::uint32_t* pStateBits,
                             std::uint32_t nKeys)
{
    ReleaseResourceTableSlots(table, pContext);
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    if (!pAllocator) return false;
    HashPagedTable slots = MakeHashPagedTable(sizeof(ResourceSlot));
    const std::size_t nTableBytes = GetHashPagedTableSize(slots, nKeys);
    const std::uint32_t nPairs = (nKeys + 31) / 32;
    const std::size_t nBitmapBytes = std::size_t{nPairs} * 2 * sizeof(std::uint32_t);
    void* const pBlock =
        pAllocator->AllocateAligned(nTableBytes + nBitmapBytes + 4, slots.m_nPageBytes, &kFrameworkTag);
    if (!pBlock) return false;
    InitHashPagedTable(slots, nKeys, pBlock, nTableBytes);
    for (std::uint32_t i = 0; i < nKeys; ++i) {
        if (!AddHashPagedTableKey(slots, pKeys[i])) {
            pAllocator->Free(pBlock);
            return false;
        }
    }
    BuildHashPagedTableIndex(slots);
    // The value pages held the unsorted keys until now; every slot is laid
    // afresh at its key's sorted position.
    for (std::uint32_t i = 0; i < nKeys; ++i) new (GetPagedValueAt(slots, i)) ResourceSlot;
    for (std::uint32_t i = 0; i < nKeys; ++i) {
        auto* pSlot = static_cast<ResourceSlot*>(FindPagedValue(slots, pKeys[i]));
        if (!pSlot) {
            pAllocator->Free(pBlock);
            return false; // a duplicate key leaves another key without its place
        }
        pSlot->m_nTypeHash = pTypeHashes ? pTypeHashes[i] : 0;
        pSlot->m_nStateWord.store(pStateBits ? (pStateBits[i] & ~kResourceUseCountMask & 0x3fffffffu) : 0);
    }
    auto* pWords =
        reinterpret_cast<std::atomic<std::uint32_t>*>(static_cast<std::uint8_t*>(pBlock) + nTableBytes);
    for (std::uint32_t i = 0; i < nPairs * 2; ++i) new (pWords + i) std::atomic<std::uint32_t>(0);
    table.m_slots = slots;
    table.m_usage.m_pWords = pWords;
    table.m_usage.m_nPairs = nPairs;
    table.m_pUsage = &table.m_usage;
    table.m_pSlotBlock = pBlock;
    return true;
}

void ReleaseResourceTableSlots(ResourceTable& table, CFrameworkContext* pContext)
{
    if (table.m_pSlotBlock) pContext->GetAllocatorA()->Free(table.m_pSlotBlock);
    table.m_pSlotBlock = nullptr;
    table.m_slots = MakeHashPagedTable(sizeof(ResourceSlot));
    table.m_usage = ResourceUsageBitmap{};
    table.m_pUsage = nullptr;
}

ResourceSlot* FindResourceSlot(ResourceTable& table, std::uint32_t nKey)
{
    if (table.m_slots.m_nCount == 0) return nullptr;
    return static_cast<ResourceSlot*>(FindPagedValue(table.m_slots, nKey));
}

std::uint32_t GetResourceSlotIndex(const ResourceTable& table, const ResourceSlot* pSlot)
{
    const HashPagedTable& slots = table.m_slots;
    if (!slots.m_pValuePages || slots.m_nCount == 0) return kNoResourceSlot;
    const auto nAddress = reinterpret_cast<std::uintptr_t>(pSlot);
    const auto nBase = reinterpret_cast<std::uintptr_t>(slots.m_pValuePages);
    if (nAddress < nBase) return kNoResourceSlot;
    const std::uintptr_t nOffset = nAddress - nBase;
    const std::uintptr_t nPage = nOffset / slots.m_nPageBytes;
    const std::uintptr_t nInPage = nOffset % slots.m_nPageBytes;
    if (nInPage % sizeof(ResourceSlot) != 0) return kNoResourceSlot;
    const std::uintptr_t nIndex = nPage * slots.m_nValuesPerPage + nInPage / sizeof(ResourceSlot);
    return nIndex < slots.m_nCount ? static_cast<std::uint32_t>(nIndex) : kNoResourceSlot;
}

std::uint32_t PoolAddressToEntry(const ResourceTable& table, const ResourceSlot* pSlot)
{
    const std::uint32_t nIndex = GetResourceSlotIndex(table, pSlot);
    return nIndex == kNoResourceSlot ? kNoResourceSlot : LookupImplicitTreeEntry(table.m_slots, nIndex);
}

void* GetResourceData(ResourceSlot* pSlot, CFrameworkContext* pContext)
{
    if ((pSlot->m_nStateWord.load(std::memory_order_acquire) & kResourceUseCountMask) != 0) {
        if (void* pData = pSlot->m_pData.load(std::memory_order_acquire)) return pData;
    }
    if (!IsRunLoopRunning(pContext)) WakeResourceScheduler(TableOf(pContext));
    return nullptr;
}

std::uint32_t AddResourceReference(ResourceSlot* pSlot, CFrameworkContext* pContext)
{
    const std::uint32_t nCount = ChangeUseCount(pSlot, 1u);
    if (nCount == 1) MarkResourceSlotInUse(TableOf(pContext), pSlot);
    return nCount;
}

std::uint32_t ReleaseResourceReference(ResourceSlot* pSlot, CFrameworkContext* pContext)
{
    const std::uint32_t nCount = ChangeUseCount(pSlot, 0xffffffffu);
    if (nCount == 0) MarkResourceSlotUnused(TableOf(pContext), pSlot);
    return nCount;
}

std::uint32_t MarkResourceSlotInUse(ResourceTable& table, const ResourceSlot* pSlot)
{
    const std::uint32_t nIndex = GetResourceSlotIndex(table, pSlot);
    if (nIndex != kNoResourceSlot && table.m_pUsage)
        table.m_pUsage->Requested(nIndex).fetch_or(1u << (nIndex % 32), std::memory_order_acq_rel);
    return table.m_nStateWord.fetch_or(kResourceTableLoadRequest, std::memory_order_acq_rel);
}

std::uint32_t MarkResourceSlotUnused(ResourceTable& table, const ResourceSlot* pSlot)
{
    const std::uint32_t nIndex = GetResourceSlotIndex(table, pSlot);
    if (nIndex != kNoResourceSlot && table.m_pUsage)
        table.m_pUsage->Requested(nIndex).fetch_and(~(1u << (nIndex % 32)), std::memory_order_acq_rel);
    return table.m_nStateWord.fetch_or(kResourceTableUnloadRequest, std::memory_order_acq_rel);
}

bool WakeResourceScheduler(ResourceTable& table)
{
    const std::uint32_t nState = table.m_nStateWord.load(std::memory_order_acquire);
    if ((nState & (kResourceTableLoadRequest | kResourceTableUnloadRequest)) == 0 ||
        (nState & kResourceTableSchedulerAwake) != 0 || !table.m_pScheduler)
        return false;
    SignalEvent(table, table.m_pScheduler);
    return true;
}

const ResourceNameRecord* FindResourceNameRecord(ResourceSlot* pSlot, CFrameworkContext* pContext)
{
    ResourceTable& table = TableOf(pContext);
    const std::uint32_t nPackage =
        (pSlot->m_nStateWord.load() & kResourcePackageMask) >> kResourcePackageShift;
    const std::uint32_t nPackages = table.m_nStateWord.load() & kResourceTablePackageCountMask;
    if (!table.m_pPackageRecords || nPackage >= nPackages) return nullptr;
    const std::uint32_t nDatabaseKey = table.m_pPackageRecords[nPackage].m_nNameDatabaseKey;
    ResourceSlot* const pDatabaseSlot = nDatabaseKey != 0 ? FindResourceSlot(table, nDatabaseKey) : nullptr;
    const auto* const pDatabase =
        pDatabaseSlot ? static_cast<const NameDatabase*>(GetResourceData(pDatabaseSlot, pContext)) : nullptr;
    const std::uint32_t nKey = PoolAddressToEntry(table, pSlot);
    if (!pDatabase || nKey == kNoResourceSlot) return nullptr;
    const ResourceNameRecord* const* ppRecord = FindNameRecordByKey(pDatabase, nKey);
    return ppRecord ? *ppRecord : nullptr;
}

const char* GetResourceName(ResourceSlot* pSlot, CFrameworkContext* pContext)
{
    return GetNameRecordString(FindResourceNameRecord(pSlot, pContext), 0);
}

IResourceTypeInfo* LookupTypeInfoOfRecord(const ResourceSlot* pSlot, CFrameworkContext* pContext)
{
    return dynamic_cast<IResourceTypeInfo*>(FindTypeInfoByHash(pContext, pSlot->m_nTypeHash));
}

void WaitForResourceData(ResourceSlot* pSlot, CTask* pTask, CFrameworkContext* pContext)
{
    while (!GetResourceData(pSlot, pContext)) {
        if (TableOf(pContext).m_nStateWord.load(std::memory_order_acquire) & kResourceTableLoadFailed) return;
        RunPendingTaskOrYield(pTask);
    }
}

std::int32_t ReleaseResourceUnderLock(vexa::CResource* pObject)
{
    return vexa::ReleaseLocked(pObject);
}

bool AppendDependencies(DependencyList list, CFrameworkContext* pContext, ResourceSlot* const* ppSlots,
                        std::uint32_t nCount)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    auto* pBlock = pAllocator ? static_cast<DependencyNode*>(pAllocator->Allocate(
                                    sizeof(DependencyNode) * (std::size_t{nCount} + 1), &kFrameworkTag))
                              : nullptr;
    if (!pBlock) return false;
    new (pBlock) DependencyNode{DependencyBlockMarker(), nullptr};
    for (std::uint32_t i = 1; i <= nCount; ++i)
        new (pBlock + i) DependencyNode{ppSlots[i - 1], pBlock + i - 1};
    LockDependencies(list);
    pBlock[0].m_pNext = *list.m_ppHead;
    *list.m_ppHead = pBlock + nCount;
    std::uint32_t nOld = list.m_pLockWord->load(std::memory_order_relaxed);
    std::uint32_t nNew = 0;
    do {
        nNew = (nOld & ~kDependencyAppendedMask & ~kDependencyLockBit) |
               ((nOld + nCount) & kDependencyAppendedMask);
    } while (!list.m_pLockWord->compare_exchange_weak(nOld, nNew, std::memory_order_release,
                                                      std::memory_order_relaxed));
    return true;
}

void ReleaseResourceReferenceList(DependencyList list, CFrameworkContext* pContext)
{
    LockDependencies(list);
    DependencyNode* pNode = *list.m_ppHead;
    *list.m_ppHead = nullptr;
    list.m_pLockWord->fetch_and(~(kDependencyAppendedMask | kDependencyLockBit), std::memory_order_release);
    while (pNode) {
        // A block's marker is its last node in chain order, so every node
        // of a block is read before the block is freed.
        DependencyNode* const pNext = pNode->m_pNext;
        if (pNode->m_pEntry == DependencyBlockMarker())
            pContext->GetAllocatorA()->Free(pNode);
        else if (pNode->m_pEntry)
            ReleaseResourceReference(pNode->m_pEntry, pContext);
        pNode = pNext;
    }
}

ResourceSlot* GetFirstDependency(DependencyList list)
{
    for (const DependencyNode* pNode = *list.m_ppHead; pNode; pNode = pNode->m_pNext) {
        if (IsLiveEntry(pNode->m_pEntry)) return pNode->m_pEntry;
    }
    return nullptr;
}

ResourceSlot* FindNextLiveListEntry(DependencyList list, const ResourceSlot* pSlot)
{
    const DependencyNode* pNode = *list.m_ppHead;
    while (pNode && pNode->m_pEntry != pSlot) pNode = pNode->m_pNext;
    if (!pNode) return nullptr;
    for (pNode = pNode->m_pNext; pNode; pNode = pNode->m_pNext) {
        if (IsLiveEntry(pNode->m_pEntry)) return pNode->m_pEntry;
    }
    return nullptr;
}

ResourceSlot* GetDependencyAt(DependencyList list, std::uint32_t nIndex)
{
    const DependencyNode* pNode = *list.m_ppHead;
    for (std::uint32_t i = 0; pNode && i < nIndex; ++i) pNode = pNode->m_pNext;
    if (!pNode || pNode->m_pEntry == DependencyBlockMarker()) return nullptr;
    return pNode->m_pEntry;
}

bool AreDependenciesReady(DependencyList list, CFrameworkContext* pContext)
{
    for (const DependencyNode* pNode = *list.m_ppHead; pNode; pNode = pNode->m_pNext) {
        if (!IsLiveEntry(pNode->m_pEntry) || IsSlotLoaded(pNode->m_pEntry)) continue;
        if (!IsRunLoopRunning(pContext)) WakeResourceScheduler(TableOf(pContext));
        return false;
    }
    return true;
}

} // namespace pelk
