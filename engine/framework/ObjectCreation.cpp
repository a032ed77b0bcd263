#include "engine/framework/ObjectCreation.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkMemory.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/RadixSort.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"

#include <cstring>
#include <new>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};
constexpr std::uint32_t kStackSortPairs = 1024;
constexpr std::uint32_t kRecordHeldFlags = 0xc0000000u;

constexpr std::size_t AlignUp(std::size_t n, std::size_t nAlignment)
{
    return (n + nAlignment - 1) & ~(nAlignment - 1);
}

std::size_t ValueAlignment(std::uint32_t nFlags)
{
    const std::uint32_t nAlignment = GetParameterValueAlignment(nFlags);
    return nAlignment == 0 ? 1 : nAlignment;
}

bool IsRecordHeld(const CreationParameter& parameter)
{
    return (parameter.m_nFlags & 0x80000000u) != 0 || parameter.m_pszDescription == nullptr;
}

struct SSortEntry {
    std::uint32_t m_nIndex;
    std::uint32_t m_nKey;
    ParameterDescriptor* m_pDescriptor;
};

// Stable insertion sort of the pairs where they lie: the fallback that
// needs no memory.
void InsertionSortPairs(std::uint32_t* pKeys, ParameterDescriptor** ppDescriptors, std::uint32_t nCount)
{
    for (std::uint32_t i = 1; i < nCount; ++i) {
        const std::uint32_t nKey = pKeys[i];
        ParameterDescriptor* const pDescriptor = ppDescriptors[i];
        std::uint32_t j = i;
        for (; j > 0 && pKeys[j - 1] > nKey; --j) {
            pKeys[j] = pKeys[j - 1];
            ppDescriptors[j] = ppDescriptors[j - 1];
        }
        pKeys[j] = nKey;
        ppDescriptors[j] = pDescriptor;
    }
}

void ReleaseDependencyObject(CFrameworkContext* pContext, ObjectRecord* pObject)
{
    if (pObject) ReleaseObjectThroughSlot(pObject, pContext);
}

} // namespace

void BuildPropertyTable(PropertyTable& table, CFrameworkContext* pContext, std::uint32_t* pKeys,
                        ParameterDescriptor** ppDescriptors, std::uint32_t nCount)
{
    SSortEntry stackEntries[kStackSortPairs];
    SSortEntry* pEntries = stackEntries;
    vexa::IMemoryAllocator* const pAllocatorB = pContext->GetAllocatorB();
    if (nCount > kStackSortPairs)
        pEntries =
            pAllocatorB
                ? static_cast<SSortEntry*>(pAllocatorB->Allocate(sizeof(SSortEntry) * nCount, &kFrameworkTag))
                : nullptr;
    auto* const pScratch =
        pEntries && nCount > 1
            ? static_cast<SSortEntry*>(AllocateSharedMemory(nullptr, sizeof(SSortEntry) * nCount))
            : nullptr;
    if (pScratch) {
        for (std::uint32_t i = 0; i < nCount; ++i) pEntries[i] = {i, pKeys[i], ppDescriptors[i]};
        RadixSortWithBuffer(pEntries, nCount, pScratch, [](const SSortEntry& entry) { return entry.m_nKey; });
        for (std::uint32_t i = 0; i < nCount; ++i) {
            pKeys[i] = pEntries[i].m_nKey;
            ppDescriptors[i] = pEntries[i].m_pDescriptor;
        }
        FreeSharedMemory(pScratch);
    } else {
        // Without its buffers the sort runs in place: an unsorted table
        // would defeat FindEntryByKey's halving search.
        InsertionSortPairs(pKeys, ppDescriptors, nCount);
    }
    if (pEntries != stackEntries && pEntries) pAllocatorB->Free(pEntries);
    table.m_ppDescriptors = ppDescriptors;
    table.m_pKeys = pKeys;
    table.m_nCount = nCount;
}

const void* GetParameterValueAddress(const ObjectRecord* pRecord, const ParameterDescriptor* pDescriptor)
{
    const auto* pBase = static_cast<const std::uint8_t*>((pDescriptor->m_nFlags & kParameterInRecord)
                                                             ? static_cast<const void*>(pRecord)
                                                             : pRecord->m_pInstance);
    return pBase ? pBase + pDescriptor->m_nOffset : nullptr;
}

ObjectRecord* CreateFrameworkObject(CFrameworkContext* pContext, CTask* pTask, IObjectTypeInfo* pType,
                                    const CreationParameterList& params, ObjectRecord* pSource)
{
    vexa::IMemoryAllocator* const pAllocatorA = pContext->GetAllocatorA();
    if (!pType || !pAllocatorA) return nullptr;
    const bool bTables = (pContext->ModeWord().load() & kContextModeKeepPropertyTables) != 0;

    // Sizes of the layout (with property tables).
    std::size_t nValueBytes = 0;
    std::uint32_t nRecordHeld = 0;
    const TypeTemplate* pTemplate = nullptr;
    std::uint32_t nTemplateCount = 0;
    std::size_t nTableOffset = 0, nKeysOffset = 0, nPointersOffset = 0, nDescriptorsOffset = 0,
                nValuesOffset = 0;
    std::uint32_t nTotal = 0;
    void* pBlock = nullptr;
    if (!bTables) {
        pBlock = pAllocatorA->AllocateZeroed(sizeof(ObjectRecord), &kFrameworkTag);
    } else {
        for (std::uint32_t i = 0; i < params.m_nCount; ++i) {
            const CreationParameter& parameter = params.m_pEntries[i];
            if (!IsRecordHeld(parameter)) continue;
            nValueBytes = AlignUp(nValueBytes, ValueAlignment(parameter.m_nFlags)) +
                          GetParameterValueBytes(parameter.m_nFlags);
            ++nRecordHeld;
        }
        pTemplate = FindTypeTemplate(pContext, pType->GetTypeHash());
        nTemplateCount = pTemplate ? pTemplate->m_nDescriptorCount : 0;
        nTotal = nTemplateCount + nRecordHeld;
        nTableOffset = AlignUp(sizeof(ObjectRecord), alignof(PropertyTable));
        nKeysOffset = nTableOffset + sizeof(PropertyTable);
        nPointersOffset = AlignUp(nKeysOffset + std::size_t{nTotal} * 4, 8);
        nDescriptorsOffset = nPointersOffset + std::size_t{nTotal} * sizeof(ParameterDescriptor*);
        nValuesOffset =
            AlignUp(nDescriptorsOffset + std::size_t{nRecordHeld} * sizeof(ParameterDescriptor), 16);
        pBlock = pAllocatorA->AllocateAlignedZeroed(nValuesOffset + nValueBytes, 16, &kFrameworkTag);
    }
    if (!pBlock) return nullptr;
    auto* const pRecord = new (pBlock) ObjectRecord;
    pRecord->m_pTypeInfo = pType;

    const bool bCreated = pSource
                              ? pType->CreateInstanceWithSource(pTask, pContext, pRecord, &params, pSource)
                              : pType->CreateInstance(pTask, pContext, pRecord, &params);
    if (!bCreated) {
        DetachObjectRecord(pRecord, pTask, pContext);
        pRecord->~ObjectRecord();
        pAllocatorA->Free(pBlock);
        return nullptr;
    }
    AddObjectReference(pRecord);

    if (bTables) {
        auto* const pBytes = static_cast<std::uint8_t*>(pBlock);
        auto* const pTable = new (pBytes + nTableOffset) PropertyTable;
        auto* const pKeys = reinterpret_cast<std::uint32_t*>(pBytes + nKeysOffset);
        auto* const ppDescriptors = reinterpret_cast<ParameterDescriptor**>(pBytes + nPointersOffset);
        auto* const pHeld = reinterpret_cast<ParameterDescriptor*>(pBytes + nDescriptorsOffset);
        for (std::uint32_t i = 0; i < nTemplateCount; ++i) {
            pKeys[i] = pTemplate->m_pDescriptors[i].m_nNameHash;
            ppDescriptors[i] = &pTemplate->m_pDescriptors[i];
        }
        std::uint32_t nPlace = nTemplateCount;
        std::size_t nValueOffset = 0;
        for (std::uint32_t i = 0; i < params.m_nCount; ++i) {
            const CreationParameter& parameter = params.m_pEntries[i];
            if (!IsRecordHeld(parameter)) continue;
            nValueOffset = AlignUp(nValueOffset, ValueAlignment(parameter.m_nFlags));
            const std::size_t nBytes = GetParameterValueBytes(parameter.m_nFlags);
            ParameterDescriptor* const pDescriptor =
                new (pHeld + (nPlace - nTemplateCount)) ParameterDescriptor;
            pDescriptor->m_nFlags = parameter.m_nFlags | kRecordHeldFlags;
            pDescriptor->m_nNameHash = parameter.m_nNameHash;
            pDescriptor->m_pNameWord = parameter.m_pszName;
            pDescriptor->m_nOffset = nValuesOffset + nValueOffset;
            if (nBytes != 0 && parameter.m_pValue)
                std::memcpy(pBytes + nValuesOffset + nValueOffset, parameter.m_pValue, nBytes);
            nValueOffset += nBytes;
            pKeys[nPlace] = parameter.m_nNameHash;
            ppDescriptors[nPlace] = pDescriptor;
            ++nPlace;
        }
        BuildPropertyTable(*pTable, pContext, pKeys, ppDescriptors, nTotal);
        pRecord->m_pPropertyTable = pTable;
    }

    SetDependencyFromParameters(pContext, pRecord);
    return pRecord;
}

void SetDependencyFromParameters(CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    ObjectRecord* pDependency = nullptr;
    if (const PropertyTable* pTable = pRecord->m_pPropertyTable) {
        ParameterDescriptor* const* ppEntry = FindEntryByKey(*pTable, kDependencyObjectParameterHash);
        const ParameterDescriptor* const pDescriptor = ppEntry ? *ppEntry : nullptr;
        if (pDescriptor && (pDescriptor->m_nFlags & kParameterInRecord) != 0 &&
            GetElementCount(pDescriptor->m_nFlags) == 1 &&
            GetValueType(pDescriptor->m_nFlags) == kValueUInt32) {
            std::uint32_t nNameHash = 0;
            std::memcpy(&nNameHash, reinterpret_cast<const std::uint8_t*>(pRecord) + pDescriptor->m_nOffset,
                        4);
            if (ObjectSlot* pSlot = AcquireObjectByNameHash(pContext, nullptr, nNameHash)) {
                pDependency = GetSlotObject(pSlot);
                if (pDependency) AddObjectReference(pDependency);
                ReleaseAcquiredObject(pSlot, nullptr, pContext);
            }
        }
    }
    ObjectRecord* const pPrevious = pRecord->m_pDependencyObject;
    pRecord->m_pDependencyObject = pDependency;
    ReleaseDependencyObject(pContext, pPrevious);
}

ObjectRecord* CreateObjectWithParameter(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nValue,
                                        IObjectTypeInfo* pType)
{
    if (!pType) return nullptr;
    PropertyDescriptor descriptor;
    pType->EnumerateProperties(&descriptor, 1, 0);
    const CreationParameter parameter{descriptor.m_nFlags, descriptor.m_nNameHash, descriptor.m_pszName,
                                      descriptor.m_pszSecondText, &nValue};
    const CreationParameterList params{1, &parameter};
    return CreateFrameworkObject(pContext, pTask, pType, params, nullptr);
}

ObjectRecord* CreateTaskGraphObject(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nResourceHash)
{
    auto* const pType = dynamic_cast<IObjectTypeInfo*>(FindTypeInfoByHash(pContext, kTaskGraphTypeHash));
    return CreateObjectWithParameter(pContext, pTask, nResourceHash, pType);
}

ObjectRecord* CreateRenderGraphObject(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nResourceHash)
{
    auto* const pType = dynamic_cast<IObjectTypeInfo*>(FindTypeInfoByHash(pContext, kRenderGraphTypeHash));
    return CreateObjectWithParameter(pContext, pTask, nResourceHash, pType);
}

void ClearRecordInstance(CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    pRecord->m_pInstance = nullptr;
    ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
}

} // namespace pelk
