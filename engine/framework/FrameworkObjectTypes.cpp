#include "engine/framework/FrameworkObjectTypes.h"

#include "engine/framework/FixedObjectTypeInfo.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};
// Stages 1-7: a type with one build stage marks these done at creation.
constexpr std::uint32_t kStagesAfterFirst = 0x0fe00000u;
constexpr std::uint32_t kHashBatch = 16;

const std::uint8_t g_emptyMarker = 0;

const std::uint32_t g_objectCategory[] = {kObjectTypeHash};

// What the three types share: one base (the object category), no instance
// properties, nothing to export or copy.
class CFrameworkObjectTypeInfo : public CFixedObjectTypeInfo {
public:
    CFrameworkObjectTypeInfo(const char* pszName, std::uint32_t nHash, const PropertyDescriptor* pProperty)
        : CFixedObjectTypeInfo(pszName, nHash, g_objectCategory, 1, pProperty)
    {
    }

protected:
    // The parameter of the type's one property: its element count and value.
    const CreationParameter* FindOwnParameter(const CreationParameterList* pParams)
    {
        const PropertyDescriptor* const pProperty = GetOwnProperty();
        if (!pParams || !pProperty) return nullptr;
        return FindCreationParameter(*pParams, pProperty->m_nNameHash, GetValueType(pProperty->m_nFlags));
    }
    static void FailCreation(CFrameworkContext* pContext, ObjectRecord* pRecord)
    {
        ClearRecordInstance(pContext, pRecord);
    }
};

class CEmptyObjectTypeInfo final : public CFrameworkObjectTypeInfo {
public:
    CEmptyObjectTypeInfo() : CFrameworkObjectTypeInfo("Empty", kEmptyTypeHash, nullptr) {}

    bool CreateInstance(CTask*, CFrameworkContext*, ObjectRecord* pRecord,
                        const CreationParameterList*) override
    {
        pRecord->m_pInstance = const_cast<std::uint8_t*>(&g_emptyMarker);
        pRecord->m_nStateWord.fetch_or(kBuildStagesMask);
        return true;
    }
    void DestroyInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        pRecord->m_pInstance = nullptr;
        ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
    }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t& nStage, bool&) override
    {
        nStage = kBuildStageCount;
        return true;
    }
};

const PropertyDescriptor g_folderProperty{0x05000000u, kObjectNameHashArrayHash, "ObjectNameHashArray", ""};
const PropertyDescriptor g_keeperProperty{0x05000000u, kResourceNameHashArrayHash, "ResourceNameHashArray",
                                          ""};

class CFolderObjectTypeInfo final : public CFrameworkObjectTypeInfo {
public:
    CFolderObjectTypeInfo() : CFrameworkObjectTypeInfo("Folder", kFolderTypeHash, &g_folderProperty) {}

    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override
    {
        const CreationParameter* const pParameter = FindOwnParameter(pParams);
        const std::uint32_t nCount =
            pParameter && pParameter->m_pValue ? GetElementCount(pParameter->m_nFlags) : 0;
        vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
        void* const pBlock =
            pAllocator
                ? pAllocator->AllocateZeroed(
                      sizeof(FolderInstance) + sizeof(ObjectRecord*) * std::size_t{nCount}, &kFrameworkTag)
                : nullptr;
        if (!pBlock) {
            FailCreation(pContext, pRecord);
            return false;
        }
        auto* const pFolder = new (pBlock) FolderInstance;
        auto* const ppObjects = reinterpret_cast<ObjectRecord**>(pFolder + 1);
        const auto* const pHashes =
            static_cast<const std::uint8_t*>(pParameter ? pParameter->m_pValue : nullptr);
        for (std::uint32_t nFirst = 0; nFirst < nCount; nFirst += kHashBatch) {
            std::uint32_t batch[kHashBatch];
            const std::uint32_t nBatch = std::min(kHashBatch, nCount - nFirst);
            std::memcpy(batch, pHashes + std::size_t{nFirst} * 4, std::size_t{nBatch} * 4);
            for (std::uint32_t i = 0; i < nBatch; ++i) {
                ObjectRecord* pHeld = nullptr;
                if (ObjectSlot* pSlot = AcquireObjectByNameHash(pContext, pTask, batch[i])) {
                    ObjectRecord* const pObject = GetSlotObject(pSlot);
                    if (pObject && pObject->m_pInstance) {
                        AddObjectReference(pObject);
                        pHeld = pObject;
                    }
                    ReleaseAcquiredObject(pSlot, nullptr, pContext);
                }
                ppObjects[nFirst + i] = pHeld;
            }
        }
        pFolder->m_nCount = nCount;
        pFolder->m_ppObjects = ppObjects;
        pRecord->m_pInstance = pFolder;
        pRecord->m_nStateWord.fetch_or(kStagesAfterFirst);
        return true;
    }

    void DestroyInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        if (auto* pFolder = static_cast<FolderInstance*>(pRecord->m_pInstance)) {
            for (std::uint32_t i = 0; i < pFolder->m_nCount; ++i) {
                if (ObjectRecord* pHeld = pFolder->m_ppObjects[i]) {
                    pFolder->m_ppObjects[i] = nullptr;
                    ReleaseObjectThroughSlot(pHeld, pContext);
                }
            }
            pFolder->m_nCount = 0;
            pFolder->m_ppObjects = nullptr;
            pContext->GetAllocatorA()->Free(pFolder);
        }
        pRecord->m_pInstance = nullptr;
        ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
    }

    // Builds the held objects in order, one step of one object per call
    // until each is built; a held object left without an instance fails
    // the folder.
    bool BuildStep(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                   bool& bFailed) override
    {
        const auto* pFolder = static_cast<const FolderInstance*>(pRecord->m_pInstance);
        for (std::uint32_t i = 0; pFolder && i < pFolder->m_nCount; ++i) {
            ObjectRecord* const pHeld = pFolder->m_ppObjects[i];
            if (!pHeld) continue;
            if (!StepObjectBuild(pHeld, pTask, pContext)) return false;
            if (!pHeld->m_pInstance) {
                bFailed = true;
                return true;
            }
        }
        nStage = 1;
        return true;
    }
};

class CResourceKeeperObjectTypeInfo final : public CFrameworkObjectTypeInfo {
public:
    CResourceKeeperObjectTypeInfo()
        : CFrameworkObjectTypeInfo("ResourceKeeper", kResourceKeeperTypeHash, &g_keeperProperty)
    {
    }

    bool CreateInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override
    {
        const CreationParameter* const pParameter = FindOwnParameter(pParams);
        const std::uint32_t nCount =
            pParameter && pParameter->m_pValue ? GetElementCount(pParameter->m_nFlags) : 0;
        vexa::IMemoryAllocator* const pScratchAllocator = pContext->GetAllocatorB();
        const std::size_t nScratchBytes =
            (sizeof(std::uint32_t) + sizeof(ResourceSlot*)) * std::size_t{nCount};
        void* const pScratch = pScratchAllocator && nScratchBytes != 0
                                   ? pScratchAllocator->AllocateZeroed(nScratchBytes, &kFrameworkTag)
                                   : nullptr;
        if (nCount != 0 && !pScratch) {
            FailCreation(pContext, pRecord);
            return false;
        }
        auto* const ppSlots = static_cast<ResourceSlot**>(pScratch);
        auto* const pHashes = reinterpret_cast<std::uint32_t*>(ppSlots + nCount);
        if (nCount != 0) std::memcpy(pHashes, pParameter->m_pValue, std::size_t{nCount} * 4);
        ResourceTable& table = pContext->Resources();
        std::uint32_t nTaken = 0;
        bool bFailed = false;
        for (; nTaken < nCount; ++nTaken) {
            ResourceSlot* const pSlot = FindResourceSlot(table, pHashes[nTaken]);
            if (!pSlot) {
                bFailed = true;
                break;
            }
            AddResourceReference(pSlot, pContext);
            ppSlots[nTaken] = pSlot;
        }
        // A list that cannot take the slots would lose their uses: fail the
        // creation instead.
        if (!bFailed && nCount != 0 &&
            !AppendDependencies(RecordDependencies(pRecord), pContext, ppSlots, nCount))
            bFailed = true;
        if (bFailed) {
            for (std::uint32_t i = 0; i < nTaken; ++i) ReleaseResourceReference(ppSlots[i], pContext);
            FailCreation(pContext, pRecord);
            pScratchAllocator->Free(pScratch);
            return false;
        }
        pRecord->m_pInstance = pRecord;
        pRecord->m_nStateWord.fetch_or(kStagesAfterFirst);
        if (pScratch) pScratchAllocator->Free(pScratch);
        return true;
    }

    void DestroyInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        pRecord->m_pInstance = nullptr;
        ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
    }

    bool BuildStep(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                   bool&) override
    {
        if (!AreDependenciesReady(RecordDependencies(pRecord), pContext)) return false;
        nStage = 1;
        return true;
    }
};

} // namespace

const void* GetEmptyObjectMarker()
{
    return &g_emptyMarker;
}

IObjectTypeInfo* GetEmptyObjectTypeInfo()
{
    static CEmptyObjectTypeInfo s_info;
    return &s_info;
}

IObjectTypeInfo* GetFolderObjectTypeInfo()
{
    static CFolderObjectTypeInfo s_info;
    return &s_info;
}

IObjectTypeInfo* GetResourceKeeperObjectTypeInfo()
{
    static CResourceKeeperObjectTypeInfo s_info;
    return &s_info;
}

} // namespace pelk
