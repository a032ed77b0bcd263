#include "engine/framework/TaskGraphObject.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceNames.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TaskGraphBuild.h"

#include <cstring>
#include <new>

namespace pelk {

namespace {

constexpr vexa::SAllocationTag kGraphObjectTag{kTaskAllocationTag, 0, 0};
// Build stages 0 and 1 to do, 2-7 done.
constexpr std::uint32_t kTaskGraphStagesDone = 0x0fc00000u;

constexpr PropertyDescriptor kTaskGraphProperty{0x05000001u, kTaskGraphFileResourceHashHash,
                                                "TaskGraphFileResourceHash", ""};

std::uint32_t ReadRecordSize(const std::uint8_t* pRecord)
{
    std::uint32_t nSize = 0;
    std::memcpy(&nSize, pRecord + 8, sizeof nSize);
    return nSize;
}

// Stage 0: the nodes and links of the loaded file. False while the file is
// not loaded or scratch memory is short (tried again), or, with bFailed
// set, when the file cannot make a graph.
bool BuildTaskGraphFromFile(TaskGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext,
                            ObjectRecord* pRecord, bool& bFailed)
{
    const DependencyList dependencies = RecordDependencies(pRecord);
    if (!AreDependenciesReady(dependencies, pContext))
        return false;
    ResourceSlot* const pFileSlot = GetFirstDependency(dependencies);
    const auto* const pFile =
        pFileSlot != nullptr ? static_cast<const TaskGraphFileIndex*>(GetResourceData(pFileSlot, pContext)) : nullptr;
    if (pFile == nullptr) {
        bFailed = true;
        return false;
    }
    const std::uint32_t nCount = pFile->m_anHeader[kTaskGraphFileNodeCountWord];
    if (nCount != 0 && pFile->m_pItems == nullptr) {
        bFailed = true;
        return false;
    }
    // The names are read while the graph's name database is loaded; a graph
    // without one has unnamed nodes.
    const NameDatabase* pNames = nullptr;
    if (const std::uint32_t nNamesKey = pFile->m_anHeader[kTaskGraphFileNameDatabaseWord]; nNamesKey != 0) {
        if (ResourceSlot* const pNamesSlot = FindResourceSlot(pContext->Resources(), nNamesKey))
            pNames = static_cast<const NameDatabase*>(GetResourceData(pNamesSlot, pContext));
    }
    vexa::IMemoryAllocator* const pScratch = pContext->GetAllocatorB();
    auto* const pItems =
        nCount != 0 && pScratch != nullptr
            ? static_cast<TaskGraphNodeItem*>(pScratch->Allocate(sizeof(TaskGraphNodeItem) * nCount, &kGraphObjectTag))
            : nullptr;
    if (nCount != 0 && pItems == nullptr)
        return false;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const std::uint8_t* const pNodeRecord = pFile->m_pItems[i].m_pRecord;
        pItems[i] = {pNodeRecord, pNodeRecord != nullptr ? ReadRecordSize(pNodeRecord) : 0};
    }
    const bool bBuilt = BuildTaskGraphNodes(instance, pTask, pContext, pItems, nCount,
                                            pFile->m_anHeader[kTaskGraphFileEntryIndexWord],
                                            pNames, bFailed);
    if (pItems != nullptr)
        pScratch->Free(pItems);
    return bBuilt;
}

} // namespace

CTaskGraphTypeInfo* GetTaskGraphObjectTypeInfo()
{
    static CTaskGraphTypeInfo s_info;
    return &s_info;
}

std::uint32_t CTaskGraphTypeInfo::EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                                      std::uint32_t nFirst)
{
    if (nFirst > 0 || nCount == 0 || pOut == nullptr)
        return 0;
    *pOut = kTaskGraphProperty;
    return 1;
}

bool CTaskGraphTypeInfo::CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                        const CreationParameterList* pParams)
{
    return CreateTaskGraphInstance(pTask, pContext, pRecord, pParams);
}

void CTaskGraphTypeInfo::DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    DestroyTaskGraphInstance(pTask, pContext, pRecord);
}

bool CTaskGraphTypeInfo::BuildStep(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                   std::uint32_t& nStage, bool& bFailed)
{
    return BuildTaskGraph(pTask, pContext, pRecord, nStage, bFailed);
}

bool CreateTaskGraphInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                             const CreationParameterList* pParams)
{
    std::uint32_t nFileHash = 0;
    if (pParams != nullptr) {
        void* const destinations[] = {&nFileHash};
        const std::uint32_t sizes[] = {4};
        ReadPropertyValues(GetTaskGraphObjectTypeInfo(), destinations, sizes, 1, *pParams);
    }
    void* const pMemory = CreateGraphFileInstance(pContext, pRecord, nFileHash, sizeof(TaskGraphInstance));
    if (pMemory == nullptr)
        return false;
    new (pMemory) TaskGraphInstance{};
    StepObjectBuild(pRecord, pTask, pContext);
    return true;
}

void* CreateGraphFileInstance(CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t nFileHash,
                              std::size_t nBytes)
{
    ResourceSlot* const pSlot = FindResourceSlot(pContext->Resources(), nFileHash);
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    if (pSlot == nullptr || pAllocator == nullptr)
        return nullptr;
    void* const pInstance = pAllocator->AllocateZeroed(nBytes, &kGraphObjectTag);
    if (pInstance == nullptr)
        return nullptr;
    AddResourceReference(pSlot, pContext);
    ResourceSlot* const slots[] = {pSlot};
    // A list that cannot take the slot would lose its use: fail instead.
    if (!AppendDependencies(RecordDependencies(pRecord), pContext, slots, 1)) {
        ReleaseResourceReference(pSlot, pContext);
        pAllocator->Free(pInstance);
        return nullptr;
    }
    pRecord->m_pInstance = pInstance;
    std::uint32_t nWord = pRecord->m_nStateWord.load();
    while (!pRecord->m_nStateWord.compare_exchange_weak(nWord, (nWord & ~kBuildStagesMask) | kTaskGraphStagesDone)) {
    }
    return pInstance;
}

bool BuildTaskGraph(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                    bool& bFailed)
{
    auto* const pInstance = static_cast<TaskGraphInstance*>(pRecord->m_pInstance);
    if (pInstance == nullptr) {
        bFailed = true;
        return true;
    }
    if (nStage == 0) {
        if (!BuildTaskGraphFromFile(*pInstance, pTask, pContext, pRecord, bFailed))
            return false;
        nStage = 1;
    }
    if (nStage == 1) {
        if (!BuildTaskGraphNodeInstances(*pInstance, pTask, pContext, bFailed))
            return false;
        nStage = 2;
    }
    return true;
}

void DestroyTaskGraphInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (auto* const pInstance = static_cast<TaskGraphInstance*>(pRecord->m_pInstance)) {
        DestroyTaskGraphNodes(*pInstance, pTask, pContext);
        pContext->GetAllocatorA()->Free(pInstance);
    }
    pRecord->m_pInstance = nullptr;
    ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
}

} // namespace pelk
