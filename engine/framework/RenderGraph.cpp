#include "engine/framework/RenderGraph.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceNames.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/context/TimingStats.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kGraphTag{vexa::kTagFramework, 0, 0};
// Below this many parameters a node's creation list is built on the stack.
constexpr std::uint32_t kStackParameterCount = 512;

constexpr PropertyDescriptor kRenderGraphProperty{0x05000001u, kRenderGraphFileResourceHashHash,
                                                  "RenderGraphFileResourceHash", ""};

std::uint32_t ReadU32(const std::uint8_t* p)
{
    std::uint32_t n = 0;
    std::memcpy(&n, p, sizeof n);
    return n;
}

IRenderNodeTypeInfo* FindRenderNodeType(CFrameworkContext* pContext, std::uint32_t nHash)
{
    return dynamic_cast<IRenderNodeTypeInfo*>(FindTypeInfoByHash(pContext, nHash));
}

void FreeLinks(vexa::IMemoryAllocator* pAllocator, RenderGraphLink* pLink)
{
    while (pLink) {
        RenderGraphLink* const pNext = pLink->m_pNext;
        pAllocator->Free(pLink);
        pLink = pNext;
    }
}

RenderGraphInstance* InstanceOf(const ObjectRecord* pRecord)
{
    return static_cast<RenderGraphInstance*>(pRecord->m_pInstance);
}

// Stage 0: every record's node, then the links. False while the file is not
// loaded or scratch memory is short, or with bFailed set.
bool BuildRenderGraphNodes(RenderGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext,
                           ObjectRecord* pRecord, bool& bFailed)
{
    const DependencyList dependencies = RecordDependencies(pRecord);
    if (!AreDependenciesReady(dependencies, pContext)) return false;
    ResourceSlot* const pFileSlot = GetFirstDependency(dependencies);
    const auto* const pFile =
        pFileSlot ? static_cast<const TaskGraphFileIndex*>(GetResourceData(pFileSlot, pContext)) : nullptr;
    const std::uint32_t nCount = pFile ? pFile->m_anHeader[kTaskGraphFileNodeCountWord] : 0;
    if (!pFile || (nCount != 0 && !pFile->m_pItems)) {
        bFailed = true;
        return false;
    }
    const NameDatabase* pNames = nullptr;
    if (const std::uint32_t nNamesKey = pFile->m_anHeader[kTaskGraphFileNameDatabaseWord]; nNamesKey != 0) {
        if (ResourceSlot* const pNamesSlot = FindResourceSlot(pContext->Resources(), nNamesKey))
            pNames = static_cast<const NameDatabase*>(GetResourceData(pNamesSlot, pContext));
    }
    vexa::IMemoryAllocator* const pScratch = pContext->GetAllocatorB();
    auto** const ppNodes = nCount != 0 && pScratch ? static_cast<RenderGraphNode**>(pScratch->Allocate(
                                                         sizeof(RenderGraphNode*) * nCount, &kGraphTag))
                                                   : nullptr;
    if (nCount != 0 && !ppNodes) return false;
    const auto fail = [&] {
        if (ppNodes) pScratch->Free(ppNodes);
        DestroyRenderGraphNodes(instance, pContext);
        bFailed = true;
        return false;
    };
    std::vector<TaskGraphNodeItem> items(nCount);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const std::uint8_t* const pNodeRecord = pFile->m_pItems[i].m_pRecord;
        if (!pNodeRecord) return fail();
        items[i] = {pNodeRecord, ReadU32(pNodeRecord + 8)};
        TaskGraphNodeRecord record;
        std::uint32_t nSuccessors = 0;
        std::uint32_t nParameters = 0;
        if (!ReadTaskGraphNodeRecord(items[i], record, nSuccessors, nParameters)) return fail();
        const ResourceNameRecord* const* const ppNameRecord = FindNameRecordByKey(pNames, record.m_nNameKey);
        RenderGraphNode* const pNode =
            CreateRenderGraphNode(instance, pTask, pContext, items[i], ppNameRecord ? *ppNameRecord : nullptr);
        if (!pNode) return fail();
        ppNodes[i] = pNode;
    }
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const std::uint32_t nSuccessors = ReadU32(items[i].m_pRecord + 0x1c);
        for (std::uint32_t j = 0; j < nSuccessors; ++j) {
            const std::uint32_t nTo = GetTaskGraphNodeSuccessor(items[i], j);
            if (nTo >= nCount || !LinkRenderGraphNodes(pContext, ppNodes[i], ppNodes[nTo])) return fail();
        }
    }
    if (ppNodes) pScratch->Free(ppNodes);
    return true;
}

// Heights computed once per call; a node met again while its own height is
// being computed (a cycle in a damaged file) counts as a leaf.
class CRenderNodeHeights {
public:
    std::uint32_t Get(const RenderGraphNode* pNode)
    {
        if (pNode->m_nTypeHash == 0) return 1;
        const auto [it, bNew] = m_heights.try_emplace(pNode, 0);
        if (!bNew) return it->second == 0 ? 1 : it->second;
        std::uint32_t nHeight = 2;
        for (const RenderGraphLink* pLink = pNode->m_pSuccessors; pLink; pLink = pLink->m_pNext)
            nHeight = std::max(nHeight, Get(pLink->m_pNode) + 1);
        m_heights[pNode] = nHeight;
        return nHeight;
    }

private:
    std::unordered_map<const RenderGraphNode*, std::uint32_t> m_heights;
};

void VisitRenderGraphNode(RenderGraphNode* pNode, RenderGraphNode*& pTail, CRenderNodeHeights& heights)
{
    pNode->m_nHeight = static_cast<std::uint16_t>(std::min<std::uint32_t>(heights.Get(pNode), 0xffff));
    if (pNode->m_nTypeHash != 0) {
        pTail->m_pNextInOrder = pNode;
        pTail = pNode;
    }
    for (RenderGraphLink* pLink = pNode->m_pSuccessors; pLink; pLink = pLink->m_pNext) {
        RenderGraphNode* const pNext = pLink->m_pNode;
        if (pNext->m_nPendingPredecessors == 0) continue; // a cycle back to a listed node
        if (--pNext->m_nPendingPredecessors == 0 && pNext->m_nTypeHash != 0) VisitRenderGraphNode(pNext, pTail, heights);
    }
}

// Resets a profiler entry a node gives back: no name, no samples.
void ClearProfileEntry(TimingStats* pEntry)
{
    if (pEntry) pEntry->Reset(nullptr, 0);
}

} // namespace

CRenderGraphTypeInfo* GetRenderGraphObjectTypeInfo()
{
    static CRenderGraphTypeInfo s_info;
    return &s_info;
}

std::uint32_t CRenderGraphTypeInfo::EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                                        std::uint32_t nFirst)
{
    if (nFirst > 0 || nCount == 0 || !pOut) return 0;
    *pOut = kRenderGraphProperty;
    return 1;
}

std::uint32_t CRenderGraphTypeInfo::GetTypeHash()
{
    return 0x60985f9eu;
}

std::uint32_t CRenderGraphTypeInfo::GetBaseTypeHash(std::uint32_t nIndex)
{
    return nIndex == 0 ? kObjectSystemTypeHash : 0;
}

bool CRenderGraphTypeInfo::CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                          const CreationParameterList* pParams)
{
    return CreateRenderGraphInstance(pTask, pContext, pRecord, pParams);
}

void CRenderGraphTypeInfo::DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    DestroyRenderGraphInstance(pTask, pContext, pRecord);
}

bool CRenderGraphTypeInfo::BuildStep(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                     std::uint32_t& nStage, bool& bFailed)
{
    return BuildRenderGraph(pTask, pContext, pRecord, nStage, bFailed);
}

bool CreateRenderGraphInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                               const CreationParameterList* pParams)
{
    std::uint32_t nFileHash = 0;
    if (pParams) {
        void* const destinations[] = {&nFileHash};
        const std::uint32_t sizes[] = {4};
        ReadPropertyValues(GetRenderGraphObjectTypeInfo(), destinations, sizes, 1, *pParams);
    }
    void* const pMemory = CreateGraphFileInstance(pContext, pRecord, nFileHash, sizeof(RenderGraphInstance));
    if (!pMemory) return false;
    new (pMemory) RenderGraphInstance{};
    return true;
}

void DestroyRenderGraphInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (RenderGraphInstance* const pInstance = InstanceOf(pRecord)) {
        DestroyRenderGraphNodes(*pInstance, pContext);
        pContext->GetAllocatorA()->Free(pInstance);
    }
    pRecord->m_pInstance = nullptr;
    ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
}

bool BuildRenderGraph(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                      bool& bFailed)
{
    RenderGraphInstance* const pInstance = InstanceOf(pRecord);
    if (!pInstance) {
        bFailed = true;
        return true;
    }
    if (nStage == 0) {
        if (!BuildRenderGraphNodes(*pInstance, pTask, pContext, pRecord, bFailed)) return bFailed;
        nStage = 1;
    }
    for (RenderGraphNode* pNode = pInstance->m_pFirstNode; pNode && !bFailed; pNode = pNode->m_pNextNode) {
        if (pNode->m_pInstance && !pNode->m_pInstance->Build(pTask, pContext, bFailed)) return false;
    }
    nStage = 2;
    return true;
}

RenderGraphNode* CreateRenderGraphNode(RenderGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext,
                                       const TaskGraphNodeItem& item, const ResourceNameRecord* pNameRecord)
{
    TaskGraphNodeRecord record;
    std::uint32_t nSuccessors = 0;
    std::uint32_t nParameters = 0;
    if (!ReadTaskGraphNodeRecord(item, record, nSuccessors, nParameters)) return nullptr;
    IRenderNodeTypeInfo* pType = nullptr;
    if (record.m_nTypeHash != 0) {
        pType = FindRenderNodeType(pContext, record.m_nTypeHash);
        if (!pType) return nullptr;
    }
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    void* const pMemory = pAllocator ? pAllocator->Allocate(sizeof(RenderGraphNode), &kGraphTag) : nullptr;
    if (!pMemory) return nullptr;
    IRenderNode* pInstance = nullptr;
    if (pType) {
        std::array<CreationParameter, kStackParameterCount> stackEntries;
        CreationParameter* pEntries = stackEntries.data();
        vexa::IMemoryAllocator* const pScratch = pContext->GetAllocatorB() ? pContext->GetAllocatorB() : pAllocator;
        if (nParameters >= kStackParameterCount)
            pEntries = static_cast<CreationParameter*>(
                pScratch->Allocate(sizeof(CreationParameter) * nParameters, &kGraphTag));
        CreationParameterList params;
        if (pEntries && BuildObjectParameterList(item.m_pRecord, pContext, pEntries,
                                                 nParameters, pNameRecord, params))
            pInstance = pType->CreateNode(pTask, pContext, params);
        if (pEntries && pEntries != stackEntries.data()) pScratch->Free(pEntries);
        if (!pInstance) {
            pAllocator->Free(pMemory);
            return nullptr;
        }
    }
    auto* const pNode = new (pMemory) RenderGraphNode{};
    pNode->m_nTypeHash = record.m_nTypeHash;
    pNode->m_nNameKey = record.m_nNameKey;
    pNode->m_pNameRecord = pNameRecord;
    pNode->m_pInstance = pInstance;
    pNode->m_pNextNode = instance.m_pFirstNode;
    instance.m_pFirstNode = pNode;
    if (record.m_nTypeHash == 0) instance.m_pRoot = pNode;
    return pNode;
}

bool LinkRenderGraphNodes(CFrameworkContext* pContext, RenderGraphNode* pFrom, RenderGraphNode* pTo)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    if (!pAllocator) return false;
    void* const pSuccessor = pAllocator->Allocate(sizeof(RenderGraphLink), &kGraphTag);
    void* const pPredecessor = pAllocator->Allocate(sizeof(RenderGraphLink), &kGraphTag);
    if (!pSuccessor || !pPredecessor) {
        if (pSuccessor) pAllocator->Free(pSuccessor);
        if (pPredecessor) pAllocator->Free(pPredecessor);
        return false;
    }
    pFrom->m_pSuccessors = new (pSuccessor) RenderGraphLink{pTo, pFrom->m_pSuccessors};
    pTo->m_pPredecessors = new (pPredecessor) RenderGraphLink{pFrom, pTo->m_pPredecessors};
    return true;
}

void DestroyRenderGraphNodes(RenderGraphInstance& instance, CFrameworkContext* pContext)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    for (RenderGraphNode* pNode = instance.m_pFirstNode; pNode;) {
        RenderGraphNode* const pNext = pNode->m_pNextNode;
        FreeLinks(pAllocator, pNode->m_pSuccessors);
        FreeLinks(pAllocator, pNode->m_pPredecessors);
        ClearProfileEntry(pNode->m_pProfileEntry);
        if (pNode->m_pInstance) {
            if (IRenderNodeTypeInfo* const pType = FindRenderNodeType(pContext, pNode->m_nTypeHash))
                pType->DestroyNode(pContext, pNode->m_pInstance);
        }
        pNode->~RenderGraphNode();
        pAllocator->Free(pNode);
        pNode = pNext;
    }
    instance.m_pFirstNode = nullptr;
    instance.m_pRoot = nullptr;
}

std::uint32_t ComputeRenderNodeHeight(const RenderGraphNode* pNode)
{
    CRenderNodeHeights heights;
    return heights.Get(pNode);
}

bool OrderRenderGraphNodes(RenderGraphInstance* pInstance, CTask*)
{
    if (!pInstance || !pInstance->m_pRoot) return false;
    for (RenderGraphNode* pNode = pInstance->m_pFirstNode; pNode; pNode = pNode->m_pNextNode) {
        pNode->m_pNextInOrder = nullptr;
        pNode->m_nHeight = 0;
        std::uint32_t nPredecessors = 0;
        for (const RenderGraphLink* pLink = pNode->m_pPredecessors; pLink; pLink = pLink->m_pNext) ++nPredecessors;
        pNode->m_nPendingPredecessors = static_cast<std::uint16_t>(std::min<std::uint32_t>(nPredecessors, 0xffff));
    }
    CRenderNodeHeights heights;
    RenderGraphNode* pTail = pInstance->m_pRoot;
    VisitRenderGraphNode(pInstance->m_pRoot, pTail, heights);
    return true;
}

std::uint32_t AssignRenderNodeProfileEntries(RenderGraphInstance* pInstance, CFrameworkContext* pContext)
{
    TimingStats* const pEntries = pContext->GetProfilerRecords();
    const std::uint32_t nEntries = pContext->GetProfilerRecordCount();
    const auto nFrequency = static_cast<std::uint64_t>(pContext->GetClockFrequency());
    std::uint32_t k = 0;
    for (RenderGraphNode* pNode = pInstance->m_pFirstNode; pNode; pNode = pNode->m_pNextNode) {
        if (pNode->m_pInstance && !pNode->m_pInstance->SuppressesMarker()) pNode->m_nFlags |= kRenderNodeMarkerFlag;
        if (k < kRenderNodeProfileEntries && kFirstRenderNodeProfileEntry + k < nEntries) {
            TimingStats* const pEntry = &pEntries[kFirstRenderNodeProfileEntry + k];
            const char* pszName = "UnknownRenderNode";
            if (pNode->m_pNameRecord) pszName = GetNameRecordString(pNode->m_pNameRecord, 0);
            pEntry->Reset(pszName, nFrequency);
            if (pNode->m_pProfileEntry != pEntry) ClearProfileEntry(pNode->m_pProfileEntry);
            pNode->m_pProfileEntry = pEntry;
            ++k;
        }
    }
    if (k < kRenderNodeProfileEntries && kFirstRenderNodeProfileEntry + k < nEntries)
        pEntries[kFirstRenderNodeProfileEntry + k].Reset(nullptr, 0);
    return k;
}

void BeginRenderGraphFrame(RenderGraphInstance* pInstance, CFrameworkContext* pContext)
{
    if (IRenderer* const pRenderer = pContext->GetRenderer()) pRenderer->PrepareFrame(pContext);
    if (!pInstance) return;
    for (RenderGraphNode* pNode = pInstance->m_pRoot; pNode; pNode = pNode->m_pNextInOrder)
        if (pNode->m_pInstance) pNode->m_pInstance->BeginFrame(pContext);
}

RenderGraphNode* GetRenderGraphRootNode(CFrameworkContext*, RenderGraphInstance* pInstance)
{
    return pInstance ? pInstance->m_pRoot : nullptr;
}

const char* GetRenderNodeName(const RenderGraphNode* pNode)
{
    return pNode->m_pNameRecord ? GetNameRecordString(pNode->m_pNameRecord, 0) : nullptr;
}

} // namespace pelk
