#include "engine/framework/ObjectRecord.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/TypeInfo.h"

#include <cassert>

namespace pelk {
namespace {

std::uint32_t AcquireRecordLock(std::atomic<std::uint32_t>& word, std::uint32_t nMask, CTask* pTask)
{
    return pTask ? AcquireBitLockYielding(word, nMask, pTask) : AcquireBitLock(word, nMask);
}

void FreeFrameworkBlock(CFrameworkContext* pContext, void* pBlock)
{
    vexa::IMemoryAllocator* pAllocator = pContext ? pContext->GetAllocatorA() : nullptr;
    assert(pAllocator && "records and slots come from allocator A of the context");
    if (pAllocator)
        pAllocator->Free(pBlock);
}

void DetachAndFree(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext)
{
    DetachObjectRecord(pRecord, pTask, pContext);
    pRecord->~ObjectRecord();
    FreeFrameworkBlock(pContext, pRecord);
}

// Releases the dependency object and destroys the instance: what the last
// strong reference and a failed build step both do.
void DestroyRecordInstance(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext)
{
    if (ObjectRecord* pDependency = pRecord->m_pDependencyObject) {
        pRecord->m_pDependencyObject = nullptr;
        ReleaseObjectThroughSlot(pDependency, pContext);
    }
    if (pRecord->m_pTypeInfo)
        pRecord->m_pTypeInfo->DestroyInstance(pTask, pContext, pRecord);
    // Holders of plain references test the instance for null; a type that
    // forgot to clear it must not leave them a freed instance.
    pRecord->m_pInstance = nullptr;
}

} // namespace

std::uint32_t AcquireBitLock(std::atomic<std::uint32_t>& word, std::uint32_t nMask)
{
    std::uint32_t nValue = word.load(std::memory_order_relaxed);
    for (;;) {
        while ((nValue & nMask) != 0)
            nValue = word.load(std::memory_order_relaxed);
        if (word.compare_exchange_weak(nValue, nValue | nMask, std::memory_order_acquire, std::memory_order_relaxed))
            return nValue;
    }
}

std::uint32_t AcquireBitLockYielding(std::atomic<std::uint32_t>& word, std::uint32_t nMask, CTask* pTask)
{
    std::uint32_t nValue = word.load(std::memory_order_relaxed);
    for (;;) {
        while ((nValue & nMask) != 0) {
            RunPendingTaskOrYield(pTask);
            nValue = word.load(std::memory_order_relaxed);
        }
        if (word.compare_exchange_strong(nValue, nValue | nMask, std::memory_order_acquire,
                                         std::memory_order_relaxed))
            return nValue;
        RunPendingTaskOrYield(pTask);
    }
}

std::uint32_t AddObjectReference(ObjectRecord* pRecord)
{
    std::uint32_t nOld = pRecord->m_nReferenceWord.load(std::memory_order_relaxed);
    std::uint32_t nNew = 0;
    do {
        assert((nOld & kReferenceCountMask) < kReferenceCountMask && (nOld & kStrongCountMask) < kStrongCountMask &&
               "reference counts are 15-bit");
        nNew = (((nOld & kReferenceCountMask) + 1) & kReferenceCountMask) |
               (((nOld & kStrongCountMask) + kStrongCountUnit) & kStrongCountMask);
    } while (!pRecord->m_nReferenceWord.compare_exchange_weak(nOld, nNew, std::memory_order_acq_rel,
                                                              std::memory_order_relaxed));
    return nNew >> 16;
}

std::uint32_t AddObjectHandle(ObjectRecord* pRecord)
{
    std::uint32_t nOld = pRecord->m_nReferenceWord.load(std::memory_order_relaxed);
    std::uint32_t nNew = 0;
    do {
        assert((nOld & kReferenceCountMask) < kReferenceCountMask && "reference counts are 15-bit");
        nNew = (nOld & kStrongCountMask) | (((nOld & kReferenceCountMask) + 1) & kReferenceCountMask);
    } while (!pRecord->m_nReferenceWord.compare_exchange_weak(nOld, nNew, std::memory_order_acq_rel,
                                                              std::memory_order_relaxed));
    return nNew & kReferenceCountMask;
}

std::uint32_t ReleaseObjectReference(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext)
{
    std::uint32_t nOld = pRecord->m_nReferenceWord.load(std::memory_order_relaxed);
    std::uint32_t nNew = 0;
    do {
        assert((nOld & kReferenceCountMask) != 0 && (nOld & kStrongCountMask) != 0 &&
               "releasing a strong reference that is not held");
        nNew = (((nOld & kStrongCountMask) - kStrongCountUnit) & kStrongCountMask) |
               (((nOld & kReferenceCountMask) - 1) & kReferenceCountMask);
    } while (!pRecord->m_nReferenceWord.compare_exchange_weak(nOld, nNew, std::memory_order_acq_rel,
                                                              std::memory_order_relaxed));
    const std::uint32_t nStrong = nNew >> 16;
    if (nStrong == 0 && pRecord->m_pInstance)
        DestroyRecordInstance(pRecord, pTask, pContext);
    if (nNew == 0)
        DetachAndFree(pRecord, pTask, pContext);
    return nStrong;
}

std::uint32_t ReleaseObjectHandle(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext)
{
    std::uint32_t nOld = pRecord->m_nReferenceWord.load(std::memory_order_relaxed);
    std::uint32_t nNew = 0;
    do {
        assert((nOld & kReferenceCountMask) != 0 && "releasing a reference that is not held");
        nNew = (nOld & kStrongCountMask) | (((nOld & kReferenceCountMask) - 1) & kReferenceCountMask);
    } while (!pRecord->m_nReferenceWord.compare_exchange_weak(nOld, nNew, std::memory_order_acq_rel,
                                                              std::memory_order_relaxed));
    if (nNew == 0)
        DetachAndFree(pRecord, pTask, pContext);
    return nNew & kReferenceCountMask;
}

std::uint32_t ReleaseSlotObjectReference(ObjectSlot* pSlot, CTask* pTask, CFrameworkContext* pContext)
{
    const SceneDatabaseState* pOwner = pSlot->m_pOwner;
    if (!pOwner || !pOwner->IsOnDemand())
        return pSlot->m_pObject ? ReleaseObjectReference(pSlot->m_pObject, pTask, pContext) : 0;
    // An on-demand acquisition of the same name takes this lock too, so it
    // never sees the object half destroyed.
    AcquireRecordLock(pSlot->m_nLockWord, kSlotWriteLockBit, pTask);
    const std::uint32_t nStrong = pSlot->m_pObject ? ReleaseObjectReference(pSlot->m_pObject, pTask, pContext) : 0;
    ReleaseBitLock(pSlot->m_nLockWord, kSlotWriteLockBit);
    return nStrong;
}

std::uint32_t ReleaseObjectThroughSlot(ObjectRecord* pRecord, CFrameworkContext* pContext)
{
    if (ObjectSlot* pSlot = pRecord->m_pFirstSlot)
        return ReleaseSlotObjectReference(pSlot, nullptr, pContext);
    return ReleaseObjectReference(pRecord, nullptr, pContext);
}

ObjectRecord* GetSlotObject(const ObjectSlot* pSlot)
{
    return pSlot->m_pOwner ? pSlot->m_pObject : nullptr;
}

std::uint32_t GetSlotNameHash(const ObjectSlot* pSlot)
{
    return pSlot->m_pNameEntry ? pSlot->m_pNameEntry->m_nNameHash : 0;
}

const void* GetSlotNameWord(const ObjectSlot* pSlot)
{
    return pSlot->m_pNameEntry ? pSlot->m_pNameEntry->m_pNameWord : nullptr;
}

ResourceSlot* GetSlotOwnerFile(ObjectSlot* pSlot, CTask* pTask)
{
    AcquireRecordLock(pSlot->m_nLockWord, kSlotLinkLockBit, pTask);
    ResourceSlot* pFile = pSlot->m_pOwner ? pSlot->m_pOwner->m_pDatabaseFile : nullptr;
    ReleaseBitLock(pSlot->m_nLockWord, kSlotLinkLockBit);
    return pFile;
}

void LockObjectSlotList(ObjectRecord* pRecord, CTask* pTask)
{
    AcquireRecordLock(pRecord->m_nStateWord, kObjectSlotListLockBit, pTask);
}

void UnlockObjectSlotList(ObjectRecord* pRecord)
{
    ReleaseBitLock(pRecord->m_nStateWord, kObjectSlotListLockBit);
}

void LinkSlotToObject(ObjectRecord* pRecord, ObjectSlot* pSlot)
{
    pSlot->m_pObject = pRecord;
    pSlot->m_pPrevOfObject = nullptr;
    pSlot->m_pNextOfObject = pRecord->m_pFirstSlot;
    if (pRecord->m_pFirstSlot)
        pRecord->m_pFirstSlot->m_pPrevOfObject = pSlot;
    pRecord->m_pFirstSlot = pSlot;
}

void UnlinkSlotFromObject(CFrameworkContext* pContext, ObjectSlot* pSlot)
{
    if (ObjectRecord* pRecord = pSlot->m_pObject) {
        if (pSlot->m_pPrevOfObject)
            pSlot->m_pPrevOfObject->m_pNextOfObject = pSlot->m_pNextOfObject;
        else
            pRecord->m_pFirstSlot = pSlot->m_pNextOfObject;
        if (pSlot->m_pNextOfObject)
            pSlot->m_pNextOfObject->m_pPrevOfObject = pSlot->m_pPrevOfObject;
        pSlot->m_pPrevOfObject = nullptr;
        pSlot->m_pNextOfObject = nullptr;
        pSlot->m_pObject = nullptr;
    }
    if (!pSlot->m_pOwner) {
        pSlot->~ObjectSlot();
        FreeFrameworkBlock(pContext, pSlot);
    }
}

void DetachObjectRecord(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext)
{
    LockObjectSlotList(pRecord, pTask);
    while (pRecord->m_pFirstSlot)
        UnlinkSlotFromObject(pContext, pRecord->m_pFirstSlot);
    UnlockObjectSlotList(pRecord);
    if (PropertyTable* pTable = pRecord->m_pPropertyTable) {
        pTable->m_ppDescriptors = nullptr;
        pTable->m_pKeys = nullptr;
        pTable->m_nCount = 0;
        pRecord->m_pPropertyTable = nullptr;
    }
    pRecord->m_pTypeInfo = nullptr;
    pRecord->m_pInstance = nullptr;
}

bool BeginObjectBuildStage(ObjectRecord* pRecord, CTask* pTask, std::uint32_t& nStage)
{
    if ((pRecord->m_nStateWord.load(std::memory_order_acquire) & kBuildStagesMask) == kBuildStagesMask)
        return false;
    const std::uint32_t nWord = AcquireRecordLock(pRecord->m_nStateWord, kObjectBusyBit, pTask);
    const std::uint32_t nDone = (nWord & kBuildStagesMask) >> kBuildStageShift;
    if (nDone == 0xffu) {
        ReleaseBitLock(pRecord->m_nStateWord, kObjectBusyBit);
        return false;
    }
    std::uint32_t nFirst = 0;
    while (nDone & (1u << nFirst))
        ++nFirst;
    nStage = nFirst;
    return true;
}

std::uint32_t EndObjectBuildStage(ObjectRecord* pRecord, std::uint32_t nStage)
{
    const std::uint32_t nCount = nStage < kBuildStageCount ? nStage : kBuildStageCount;
    const std::uint32_t nAdded = ((1u << nCount) - 1u) << kBuildStageShift;
    std::uint32_t nOld = pRecord->m_nStateWord.load(std::memory_order_relaxed);
    while (!pRecord->m_nStateWord.compare_exchange_weak(nOld, nOld | nAdded, std::memory_order_acq_rel,
                                                        std::memory_order_relaxed)) {
    }
    return pRecord->m_nStateWord.fetch_and(~kObjectBusyBit, std::memory_order_release);
}

bool StepObjectBuild(ObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext)
{
    std::uint32_t nStage = 0;
    if (!BeginObjectBuildStage(pRecord, pTask, nStage))
        return true;
    bool bFailed = false;
    bool bBuilt = true;
    if (pRecord->m_pTypeInfo)
        bBuilt = pRecord->m_pTypeInfo->BuildStep(pTask, pContext, pRecord, nStage, bFailed);
    else
        nStage = kBuildStageCount; // a detached record has nothing left to build
    if (!bFailed) {
        EndObjectBuildStage(pRecord, nStage);
        return bBuilt;
    }
    DestroyRecordInstance(pRecord, pTask, pContext);
    EndObjectBuildStage(pRecord, kBuildStageCount);
    return true;
}

} // namespace pelk
