#include "engine/framework/Containers.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pelk {

namespace {

constexpr vexa::SAllocationTag kContainerTag{vexa::kTagFramework, 0, 0};
// Stages 1-7: stage 0 is left to the build step.
constexpr std::uint32_t kStagesAfterFirst = 0x0fe00000u;
// Name hashes are copied out of the parameter this many at a time.
constexpr std::uint32_t kHashBatch = 16;

const std::uint32_t g_listBase[] = {kListTypeHash};
const std::uint32_t g_containerBase[] = {kContainerTypeHash};

const PropertyDescriptor g_arrayProperties[] = {
    {0x05000001u, kArrayMaxLengthHash, "ArrayMaxLength", ""},
    {0x05000001u, kArrayExtendLengthHash, "ArrayExtendLength", ""},
    {0x05000000u, kNodeObjectNameHashArrayHash, "NodeObjectNameHashArray", ""},
};
const PropertyDescriptor g_stackProperties[] = {
    {0x05000001u, kStackMaxDepthHash, "StackMaxDepth", ""},
    {0x05000001u, kStackExtendDepthHash, "StackExtendDepth", ""},
};

// The capacity after growing by whole steps until nMore entries fit after
// nCount; 0 when that would pass kMaxContainerEntries. A step of 0 counts
// as 1: the stored length has no defined growth otherwise.
std::uint32_t GrownCapacity(std::uint32_t nCapacity, std::uint32_t nCount, std::uint32_t nMore,
                            std::uint32_t nStep)
{
    const std::uint64_t nNeeded = std::uint64_t{nCount} + nMore;
    if (nNeeded > kMaxContainerEntries) return 0;
    const std::uint64_t nUnit = std::max<std::uint32_t>(nStep, 1);
    const std::uint64_t nShort = nNeeded - nCapacity;
    const std::uint64_t nGrown = nCapacity + (nShort + nUnit - 1) / nUnit * nUnit;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(nGrown, kMaxContainerEntries));
}

// Entry storage of nCapacity slots: a first allocation zeroed, a growth
// reallocated with the new tail zeroed. Null when the allocator refuses.
ObjectRecord** ResizeEntries(vexa::IMemoryAllocator* pAllocator, ObjectRecord** ppEntries, std::uint32_t nOld,
                             std::uint32_t nNew)
{
    if (pAllocator == nullptr) return nullptr;
    const std::size_t nBytes = sizeof(ObjectRecord*) * std::size_t{nNew};
    void* const pBlock = ppEntries == nullptr ? pAllocator->AllocateZeroed(nBytes, &kContainerTag)
                                              : pAllocator->Reallocate(ppEntries, nBytes, &kContainerTag);
    if (pBlock == nullptr) return nullptr;
    auto* const ppNew = static_cast<ObjectRecord**>(pBlock);
    if (ppEntries != nullptr) std::fill(ppNew + nOld, ppNew + nNew, nullptr);
    return ppNew;
}

struct SScopedContainerLock {
    explicit SScopedContainerLock(LockWord& lock) : m_lock(lock) { AcquireSpinLock(m_lock); }
    ~SScopedContainerLock() { ReleaseSpinLock(m_lock); }
    SScopedContainerLock(const SScopedContainerLock&) = delete;
    SScopedContainerLock& operator=(const SScopedContainerLock&) = delete;
    LockWord& m_lock;
};

} // namespace

// ---- Array -----------------------------------------------------------------

CArrayContainer::CArrayContainer(ObjectRecord** ppEntries, vexa::IMemoryAllocator* pAllocator,
                                 std::uint32_t nCapacity, std::uint32_t nCount, std::uint32_t nExtendLength)
    : m_ppEntries(ppEntries), m_pAllocator(pAllocator), m_nCapacity(nCapacity), m_nCount(nCount),
      m_nExtendLength(nExtendLength)
{
    InitSpinLock(m_lock);
}

CArrayContainer::~CArrayContainer()
{
    if (m_ppEntries != nullptr) m_pAllocator->Free(m_ppEntries);
    m_ppEntries = nullptr;
}

bool CArrayContainer::ReserveLocked(std::uint32_t nMore)
{
    if (std::uint64_t{m_nCount} + nMore <= m_nCapacity) return true;
    const std::uint32_t nCapacity = GrownCapacity(m_nCapacity, m_nCount, nMore, m_nExtendLength);
    if (nCapacity == 0) return false;
    ObjectRecord** const ppEntries = ResizeEntries(m_pAllocator, m_ppEntries, m_nCapacity, nCapacity);
    if (ppEntries == nullptr) return false;
    m_ppEntries = ppEntries;
    m_nCapacity = nCapacity;
    return true;
}

void CArrayContainer::RemoveAtLocked(std::uint32_t nIndex)
{
    std::memmove(m_ppEntries + nIndex, m_ppEntries + nIndex + 1,
                 sizeof(ObjectRecord*) * (m_nCount - nIndex - 1));
    m_ppEntries[--m_nCount] = nullptr;
}

bool CArrayContainer::Add(ObjectRecord* pRecord)
{
    return AddRange(&pRecord, 1);
}

bool CArrayContainer::AddRange(ObjectRecord* const* ppRecords, std::uint32_t nCount)
{
    SScopedContainerLock lock(m_lock);
    if (nCount == 0) return true;
    if (ppRecords == nullptr || !ReserveLocked(nCount)) return false;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        ObjectRecord* const pRecord = ppRecords[i];
        if (pRecord != nullptr) AddObjectHandle(pRecord);
        m_ppEntries[m_nCount + i] = pRecord;
    }
    m_nCount += nCount;
    return true;
}

std::uint32_t CArrayContainer::Lock()
{
    AcquireSpinLock(m_lock);
    return m_nCount;
}

void CArrayContainer::Unlock()
{
    ReleaseSpinLock(m_lock);
}

ObjectRecord* CArrayContainer::GetAt(std::uint32_t nIndex)
{
    SScopedContainerLock lock(m_lock);
    return nIndex < m_nCount ? m_ppEntries[nIndex] : nullptr;
}

std::uint32_t CArrayContainer::GetCount()
{
    SScopedContainerLock lock(m_lock);
    return m_nCount;
}

void CArrayContainer::Clear(CTask* pTask, CFrameworkContext* pContext)
{
    SScopedContainerLock lock(m_lock);
    for (std::uint32_t i = 0; i < m_nCount; ++i) {
        if (ObjectRecord* const pRecord = m_ppEntries[i]) {
            m_ppEntries[i] = nullptr;
            ReleaseObjectHandle(pRecord, pTask, pContext);
        }
    }
    m_nCount = 0;
}

void CArrayContainer::RemoveDetached(CTask* pTask, CFrameworkContext* pContext)
{
    SScopedContainerLock lock(m_lock);
    for (std::uint32_t i = m_nCount; i-- > 0;) {
        ObjectRecord* const pRecord = m_ppEntries[i];
        if (pRecord != nullptr && pRecord->m_pInstance != nullptr) continue;
        RemoveAtLocked(i);
        if (pRecord != nullptr) ReleaseObjectHandle(pRecord, pTask, pContext);
    }
}

ObjectArrayRef& CArrayContainer::GetRange(ObjectArrayRef& out, std::uint32_t nStart, std::uint32_t nCount,
                                          bool bFlag)
{
    SScopedContainerLock lock(m_lock);
    const std::uint32_t nFirst = std::min(nStart, m_nCount);
    const std::uint32_t nTaken = std::min(nCount, m_nCount - nFirst);
    out.m_ppObjects = nTaken != 0 ? m_ppEntries + nFirst : nullptr;
    out.m_nWord = (nTaken & kMaxContainerEntries) | kObjectArrayKind | (bFlag ? kObjectArrayFlag : 0u);
    return out;
}

bool AddObjectToListContainer(CArrayContainer* pContainer, CTask* pTask, CFrameworkContext* pContext,
                              ObjectRecord* pRecord)
{
    if (pContainer == nullptr || pRecord == nullptr) return false;
    SScopedContainerLock lock(pContainer->m_lock);
    std::uint32_t nFree = pContainer->m_nCount;
    for (std::uint32_t i = 0; i < pContainer->m_nCount; ++i) {
        ObjectRecord* const pEntry = pContainer->m_ppEntries[i];
        if (pEntry == pRecord) return true;
        if (nFree == pContainer->m_nCount && (pEntry == nullptr || pEntry->m_pInstance == nullptr)) nFree = i;
    }
    if (nFree < pContainer->m_nCount) {
        ObjectRecord* const pOld = pContainer->m_ppEntries[nFree];
        AddObjectHandle(pRecord);
        pContainer->m_ppEntries[nFree] = pRecord;
        if (pOld != nullptr) ReleaseObjectHandle(pOld, pTask, pContext);
        return true;
    }
    if (!pContainer->ReserveLocked(1)) return false;
    AddObjectHandle(pRecord);
    pContainer->m_ppEntries[pContainer->m_nCount++] = pRecord;
    return true;
}

void RemoveObjectFromListContainer(CArrayContainer* pContainer, CTask* pTask, CFrameworkContext* pContext,
                                   ObjectRecord* pRecord)
{
    if (pContainer == nullptr || pRecord == nullptr) return;
    SScopedContainerLock lock(pContainer->m_lock);
    for (std::uint32_t i = 0; i < pContainer->m_nCount; ++i) {
        if (pContainer->m_ppEntries[i] == pRecord) {
            pContainer->RemoveAtLocked(i);
            ReleaseObjectHandle(pRecord, pTask, pContext);
            return;
        }
    }
}

void RemoveListContainerEntryAt(CArrayContainer* pContainer, CTask* pTask, CFrameworkContext* pContext,
                                std::uint32_t nIndex)
{
    if (pContainer == nullptr) return;
    SScopedContainerLock lock(pContainer->m_lock);
    if (nIndex >= pContainer->m_nCount) return;
    ObjectRecord* const pRecord = pContainer->m_ppEntries[nIndex];
    pContainer->RemoveAtLocked(nIndex);
    if (pRecord != nullptr) ReleaseObjectHandle(pRecord, pTask, pContext);
}

void ReleaseListContainerEntryAt(CArrayContainer* pContainer, CTask* pTask, CFrameworkContext* pContext,
                                 std::uint32_t nIndex)
{
    if (pContainer == nullptr) return;
    SScopedContainerLock lock(pContainer->m_lock);
    if (nIndex >= pContainer->m_nCount) return;
    if (ObjectRecord* const pRecord = pContainer->m_ppEntries[nIndex]) {
        pContainer->m_ppEntries[nIndex] = nullptr;
        ReleaseObjectHandle(pRecord, pTask, pContext);
    }
}

ObjectRecord* GetLastListContainerEntry(CArrayContainer* pContainer)
{
    if (pContainer == nullptr || pContainer->m_nCount == 0) return nullptr;
    return pContainer->m_ppEntries[pContainer->m_nCount - 1];
}

bool CreateArrayInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                         const CreationParameterList* pParams)
{
    std::uint32_t nMaxLength = kDefaultContainerLength;
    std::uint32_t nExtendLength = kDefaultContainerLength;
    const CreationParameter* pNames = nullptr;
    if (pParams != nullptr) {
        void* const destinations[] = {&nMaxLength, &nExtendLength};
        const std::uint32_t sizes[] = {4, 4};
        ReadPropertyValues(GetArrayObjectTypeInfo(), destinations, sizes, 2, *pParams);
        pNames = FindCreationParameter(*pParams, kNodeObjectNameHashArrayHash, kValueUInt32);
    }
    const std::uint32_t nNames =
        pNames != nullptr && pNames->m_pValue != nullptr ? GetElementCount(pNames->m_nFlags) : 0;
    // The same ceiling as the growth: an array never holds more entries.
    const std::uint32_t nCapacity = std::min(std::max(nMaxLength, nNames), kMaxContainerEntries);
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorC();
    ObjectRecord** const ppEntries =
        nCapacity != 0 ? ResizeEntries(pAllocator, nullptr, 0, nCapacity) : nullptr;
    if (pAllocator == nullptr || (nCapacity != 0 && ppEntries == nullptr)) {
        ClearRecordInstance(pContext, pRecord);
        return false;
    }
    std::uint32_t nCount = 0;
    const auto* const pHashBytes =
        static_cast<const std::uint8_t*>(pNames != nullptr ? pNames->m_pValue : nullptr);
    for (std::uint32_t nFirst = 0; nFirst < nNames; nFirst += kHashBatch) {
        std::uint32_t batch[kHashBatch];
        const std::uint32_t nBatch = std::min(kHashBatch, nNames - nFirst);
        std::memcpy(batch, pHashBytes + std::size_t{nFirst} * 4, std::size_t{nBatch} * 4);
        for (std::uint32_t i = 0; i < nBatch; ++i) {
            ObjectSlot* const pSlot = AcquireObjectByNameHash(pContext, pTask, batch[i]);
            if (pSlot == nullptr) continue;
            if (ObjectRecord* const pObject = GetSlotObject(pSlot)) {
                AddObjectHandle(pObject);
                ppEntries[nCount++] = pObject;
            }
            ReleaseAcquiredObject(pSlot, pTask, pContext);
        }
    }
    void* const pBlock = pAllocator->Allocate(sizeof(CArrayContainer), &kContainerTag);
    if (pBlock == nullptr) {
        // Nothing may stay behind: the counts taken and the storage go.
        for (std::uint32_t i = 0; i < nCount; ++i) ReleaseObjectHandle(ppEntries[i], pTask, pContext);
        if (ppEntries != nullptr) pAllocator->Free(ppEntries);
        ClearRecordInstance(pContext, pRecord);
        return false;
    }
    IListContainer* const pContainer =
        new (pBlock) CArrayContainer(ppEntries, pAllocator, nCapacity, nCount, nExtendLength);
    pRecord->m_pInstance = pContainer;
    pRecord->m_nStateWord.fetch_or(kStagesAfterFirst);
    return true;
}

void DestroyArrayInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (auto* const pContainer =
            static_cast<CArrayContainer*>(static_cast<IListContainer*>(pRecord->m_pInstance))) {
        pContainer->Clear(pTask, pContext);
        vexa::IMemoryAllocator* const pAllocator = pContainer->GetAllocator();
        pContainer->~CArrayContainer();
        pAllocator->Free(pContainer);
    }
    ClearRecordInstance(pContext, pRecord);
}

bool BuildArrayElements(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        std::uint32_t& nStage, bool& bFailed)
{
    if (nStage != 0) return nStage == 1;
    auto* const pContainer = static_cast<IListContainer*>(pRecord->m_pInstance);
    if (pContainer == nullptr) {
        bFailed = true;
        return true;
    }
    // The count under the lock, the entries without it, as the list nodes
    // read them; an element's own build takes its own locks.
    const std::uint32_t nCount = pContainer->GetCount();
    bool bBuilding = false;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        ObjectRecord* const pElement = pContainer->GetAtLocked(i);
        // An array listing itself would wait for its own busy bit.
        if (pElement != nullptr && pElement != pRecord && !StepObjectBuild(pElement, pTask, pContext))
            bBuilding = true;
    }
    if (bBuilding) return false;
    nStage = 1;
    return true;
}

// ---- Stack -----------------------------------------------------------------

CObjectStack::CObjectStack(ObjectRecord** ppEntries, vexa::IMemoryAllocator* pAllocator,
                           std::uint32_t nCapacity, std::uint32_t nExtendDepth)
    : m_ppEntries(ppEntries), m_pAllocator(pAllocator), m_nCapacity(nCapacity), m_nDepth(0),
      m_nExtendDepth(nExtendDepth)
{
    InitSpinLock(m_lock);
}

CObjectStack::~CObjectStack()
{
    if (m_ppEntries != nullptr) m_pAllocator->Free(m_ppEntries);
    m_ppEntries = nullptr;
}

bool CObjectStack::Push(CFrameworkContext*, ObjectRecord* pRecord)
{
    if (pRecord == nullptr) return false;
    SScopedContainerLock lock(m_lock);
    if (m_nDepth >= m_nCapacity) {
        const std::uint32_t nCapacity = GrownCapacity(m_nCapacity, m_nDepth, 1, m_nExtendDepth);
        ObjectRecord** const ppEntries =
            nCapacity != 0 ? ResizeEntries(m_pAllocator, m_ppEntries, m_nCapacity, nCapacity) : nullptr;
        if (ppEntries == nullptr) return false;
        m_ppEntries = ppEntries;
        m_nCapacity = nCapacity;
    }
    AddObjectReference(pRecord);
    m_ppEntries[m_nDepth++] = pRecord;
    return true;
}

ObjectRecord* CObjectStack::Pop(CTask*, CFrameworkContext* pContext)
{
    SScopedContainerLock lock(m_lock);
    if (m_nDepth == 0) return nullptr;
    ObjectRecord* const pRecord = m_ppEntries[--m_nDepth];
    m_ppEntries[m_nDepth] = nullptr;
    if (pRecord != nullptr) ReleaseObjectThroughSlot(pRecord, pContext);
    return pRecord;
}

bool CObjectStack::Replace(CTask*, CFrameworkContext* pContext, ObjectRecord* pOld, ObjectRecord* pNew)
{
    if (pOld == nullptr || pNew == nullptr) return false;
    SScopedContainerLock lock(m_lock);
    for (std::uint32_t i = m_nDepth; i-- > 0;) {
        if (m_ppEntries[i] != pOld) continue;
        // The new object's references first, so replacing an object by
        // itself never lets it go.
        AddObjectReference(pNew);
        m_ppEntries[i] = pNew;
        ReleaseObjectThroughSlot(pOld, pContext);
        return true;
    }
    return false;
}

void CObjectStack::Clear(CTask*, CFrameworkContext* pContext)
{
    SScopedContainerLock lock(m_lock);
    if (m_ppEntries == nullptr) return;
    for (std::uint32_t i = m_nDepth; i-- > 0;) {
        ObjectRecord* const pRecord = m_ppEntries[i];
        m_ppEntries[i] = nullptr;
        if (pRecord != nullptr) ReleaseObjectThroughSlot(pRecord, pContext);
    }
    m_nDepth = 0;
}

bool CreateStackInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                         const CreationParameterList* pParams)
{
    std::uint32_t nMaxDepth = kDefaultContainerLength;
    std::uint32_t nExtendDepth = kDefaultContainerLength;
    if (pParams != nullptr) {
        void* const destinations[] = {&nMaxDepth, &nExtendDepth};
        const std::uint32_t sizes[] = {4, 4};
        ReadPropertyValues(GetStackObjectTypeInfo(), destinations, sizes, 2, *pParams);
    }
    // The same ceiling as the growth: a stack never holds more entries.
    nMaxDepth = std::min(nMaxDepth, kMaxContainerEntries);
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorC();
    ObjectRecord** const ppEntries =
        nMaxDepth != 0 ? ResizeEntries(pAllocator, nullptr, 0, nMaxDepth) : nullptr;
    void* const pBlock = pAllocator != nullptr && (nMaxDepth == 0 || ppEntries != nullptr)
                             ? pAllocator->Allocate(sizeof(CObjectStack), &kContainerTag)
                             : nullptr;
    if (pBlock == nullptr) {
        if (ppEntries != nullptr) pAllocator->Free(ppEntries);
        ClearRecordInstance(pContext, pRecord);
        return false;
    }
    pRecord->m_pInstance = new (pBlock) CObjectStack(ppEntries, pAllocator, nMaxDepth, nExtendDepth);
    pRecord->m_nStateWord.fetch_or(kStagesAfterFirst);
    return true;
}

void DestroyStackInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (auto* const pStack = static_cast<CObjectStack*>(pRecord->m_pInstance)) {
        pStack->Clear(pTask, pContext);
        vexa::IMemoryAllocator* const pAllocator = pStack->GetAllocator();
        pStack->~CObjectStack();
        pAllocator->Free(pStack);
    }
    ClearRecordInstance(pContext, pRecord);
}

// ---- Type infos and type tests -----------------------------------------------

CArrayTypeInfo::CArrayTypeInfo()
    : CFixedObjectTypeInfo("Array", kArrayTypeHash, g_listBase, 1, g_arrayProperties, 3)
{
}

CStackTypeInfo::CStackTypeInfo()
    : CFixedObjectTypeInfo("Stack", kStackTypeHash, g_containerBase, 1, g_stackProperties, 2)
{
}

CArrayTypeInfo* GetArrayObjectTypeInfo()
{
    static CArrayTypeInfo s_info;
    return &s_info;
}

CStackTypeInfo* GetStackObjectTypeInfo()
{
    static CStackTypeInfo s_info;
    return &s_info;
}

namespace {

bool IsOrInheritsFrom(ITypeInfo* pInfo, CFrameworkContext* pContext, std::uint32_t nHash)
{
    return pInfo != nullptr &&
           (InheritsFromTypeHash(pInfo, pContext, nHash) || pInfo->GetTypeHash() == nHash);
}

} // namespace

bool InheritsFromType3A683488(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    return InheritsFromTypeHash(pInfo, pContext, kListTypeHash);
}

bool InheritsFromArray(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    return InheritsFromTypeHash(pInfo, pContext, kArrayTypeHash);
}

bool InheritsFromStack(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    return InheritsFromTypeHash(pInfo, pContext, kStackTypeHash);
}

bool IsOrInheritsFromType3A683488(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    return IsOrInheritsFrom(pInfo, pContext, kListTypeHash);
}

bool IsOrInheritsFromArray(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    return IsOrInheritsFrom(pInfo, pContext, kArrayTypeHash);
}

bool IsOrInheritsFromStack(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    return IsOrInheritsFrom(pInfo, pContext, kStackTypeHash);
}

} // namespace pelk
