#include "engine/framework/TaskGraphBuild.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceNames.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/context/TimingStats.h"

#include <array>
#include <cstring>
#include <new>

namespace pelk {

namespace {

constexpr vexa::SAllocationTag kGraphTag{kTaskAllocationTag, 0, 0};
// Below this many parameters the creation list is built on the stack.
constexpr std::uint32_t kStackParameterCount = 512;

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class CEmptyTaskNode final : public ITaskNode {
public:
    void Execute(TaskGraphNodeTask*) override {}
    bool BuildNode(CTask*, CFrameworkContext*, bool&) override { return true; }
};

// A node and the fields of its record, freed together.
struct SNodeBlock {
    TaskGraphNode m_node;
    TaskGraphNodeRecord m_record;
};

ITaskNodeTypeInfo* FindNodeType(CFrameworkContext* pContext, std::uint32_t nHash)
{
    return dynamic_cast<ITaskNodeTypeInfo*>(FindTypeInfoByHash(pContext, nHash));
}

void FreeLinks(vexa::IMemoryAllocator* pAllocator, TaskGraphLink* pLink)
{
    while (pLink != nullptr) {
        TaskGraphLink* const pNext = pLink->m_pNext;
        pAllocator->Free(pLink);
        pLink = pNext;
    }
}

// The node of one record, with its instance; null when the type is not a
// registered node type, the instance is refused or memory runs out.
TaskGraphNode* CreateTaskGraphNode(CTask* pTask, CFrameworkContext* pContext, const TaskGraphNodeItem& item,
                                   const TaskGraphNodeRecord& record, std::uint32_t nParameters,
                                   const ResourceNameRecord* pNameRecord)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    ITaskNodeTypeInfo* pType = nullptr;
    if (record.m_nTypeHash != 0) {
        pType = FindNodeType(pContext, record.m_nTypeHash);
        if (pType == nullptr)
            return nullptr;
    }
    void* const pMemory = pAllocator != nullptr ? pAllocator->Allocate(sizeof(SNodeBlock), &kGraphTag) : nullptr;
    if (pMemory == nullptr)
        return nullptr;
    auto* const pBlock = new (pMemory) SNodeBlock{};
    pBlock->m_record = record;
    ITaskNode* pInstance = nullptr;
    if (pType != nullptr) {
        std::array<CreationParameter, kStackParameterCount> stackEntries;
        CreationParameter* pEntries = stackEntries.data();
        vexa::IMemoryAllocator* const pScratch = pContext->GetAllocatorB() ? pContext->GetAllocatorB() : pAllocator;
        if (nParameters >= kStackParameterCount) {
            pEntries = static_cast<CreationParameter*>(
                pScratch->Allocate(sizeof(CreationParameter) * nParameters, &kGraphTag));
        }
        CreationParameterList params;
        if (pEntries != nullptr &&
            BuildObjectParameterList(item.m_pRecord, pContext, pEntries, nParameters, pNameRecord, params))
            pInstance = pType->CreateNode(pTask, pContext, params);
        if (pEntries != nullptr && pEntries != stackEntries.data())
            pScratch->Free(pEntries);
        if (pInstance == nullptr) {
            pAllocator->Free(pBlock);
            return nullptr;
        }
    }
    TaskGraphNode& node = pBlock->m_node;
    node.m_pRecord = &pBlock->m_record;
    node.m_pNameRecord = pNameRecord;
    node.m_pszName = pNameRecord != nullptr ? GetNameRecordString(pNameRecord, 0) : nullptr;
    node.m_pInstance = pInstance;
    return &node;
}

} // namespace

ITaskNode* CEmptyNodeTypeInfo::CreateNode(CTask*, CFrameworkContext* pContext, const CreationParameterList&)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    void* const pMemory = pAllocator != nullptr ? pAllocator->Allocate(sizeof(CEmptyTaskNode), &kGraphTag) : nullptr;
    return pMemory != nullptr ? new (pMemory) CEmptyTaskNode() : nullptr;
}

void CEmptyNodeTypeInfo::DestroyNode(CTask*, CFrameworkContext* pContext, ITaskNode* pNode)
{
    if (pNode == nullptr)
        return;
    pNode->~ITaskNode();
    pContext->GetAllocatorA()->Free(pNode);
}

CEmptyNodeTypeInfo* GetEmptyNodeTypeInfo()
{
    static CEmptyNodeTypeInfo s_empty(kEmptyNodeTypeHash, "Empty");
    return &s_empty;
}

CEmptyNodeTypeInfo* GetBeginEmptyNodeTypeInfo()
{
    static CEmptyNodeTypeInfo s_beginEmpty(kBeginEmptyNodeTypeHash, "BeginEmpty");
    return &s_beginEmpty;
}

CEmptyNodeTypeInfo* GetEndEmptyNodeTypeInfo()
{
    static CEmptyNodeTypeInfo s_endEmpty(kEndEmptyNodeTypeHash, "EndEmpty");
    return &s_endEmpty;
}

bool RegisterEmptyNodeTypes(CFrameworkContext* pContext)
{
    return RegisterTypeInfo(pContext, kEmptyNodeTypeHash, GetEmptyNodeTypeInfo()) &&
           RegisterTypeInfo(pContext, kBeginEmptyNodeTypeHash, GetBeginEmptyNodeTypeInfo()) &&
           RegisterTypeInfo(pContext, kEndEmptyNodeTypeHash, GetEndEmptyNodeTypeInfo());
}

bool ReadTaskGraphNodeRecord(const TaskGraphNodeItem& item, TaskGraphNodeRecord& out, std::uint32_t& nSuccessors,
                             std::uint32_t& nParameters)
{
    if (item.m_pRecord == nullptr || item.m_nBytes < kTaskGraphNodeRecordHeaderBytes)
        return false;
    const std::uint8_t* const p = item.m_pRecord;
    const std::uint32_t nSize = ReadU32(p + 0x08);
    if (nSize < kTaskGraphNodeRecordHeaderBytes || nSize > item.m_nBytes)
        return false;
    out.m_nNameKey = ReadU32(p + 0x0c);
    out.m_nTypeHash = ReadU32(p + 0x10);
    out.m_nDepthWeight = static_cast<std::int32_t>(ReadU32(p + 0x14));
    nParameters = ReadU32(p + 0x18);
    nSuccessors = ReadU32(p + 0x1c);
    // The successor list and the parameter headers must fit the record; the
    // values are checked when the parameter list is built.
    const std::uint64_t nNeeded =
        kTaskGraphNodeRecordHeaderBytes + 4ull * nSuccessors + 12ull * nParameters;
    return nNeeded <= nSize;
}

std::uint32_t GetTaskGraphNodeSuccessor(const TaskGraphNodeItem& item, std::uint32_t nIndex)
{
    return ReadU32(item.m_pRecord + kTaskGraphNodeRecordHeaderBytes + 4u * nIndex);
}

bool BuildTaskGraphNodes(TaskGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext,
                         const TaskGraphNodeItem* pItems, std::uint32_t nCount, std::uint32_t nEntryIndex,
                         const NameDatabase* pNames, bool& bFailed)
{
    vexa::IMemoryAllocator* const pScratch = pContext->GetAllocatorB();
    auto** const ppNodes = nCount != 0 && pScratch != nullptr
                               ? static_cast<TaskGraphNode**>(pScratch->Allocate(sizeof(TaskGraphNode*) * nCount, &kGraphTag))
                               : nullptr;
    if (nCount != 0 && ppNodes == nullptr)
        return false;
    auto fail = [&] {
        if (ppNodes != nullptr)
            pScratch->Free(ppNodes);
        DestroyTaskGraphNodes(instance, pTask, pContext);
        bFailed = true;
        return false;
    };
    for (std::uint32_t i = 0; i < nCount; ++i) {
        TaskGraphNodeRecord record;
        std::uint32_t nSuccessors = 0;
        std::uint32_t nParameters = 0;
        if (!ReadTaskGraphNodeRecord(pItems[i], record, nSuccessors, nParameters))
            return fail();
        // The record's stated size bounds everything read from it.
        const TaskGraphNodeItem item{pItems[i].m_pRecord, ReadU32(pItems[i].m_pRecord + 0x08)};
        const ResourceNameRecord* const* const ppNameRecord = FindNameRecordByKey(pNames, record.m_nNameKey);
        TaskGraphNode* const pNode = CreateTaskGraphNode(pTask, pContext, item, record, nParameters,
                                                         ppNameRecord != nullptr ? *ppNameRecord : nullptr);
        if (pNode == nullptr)
            return fail();
        pNode->m_pNextNode = instance.m_pFirstNode;
        instance.m_pFirstNode = pNode;
        ppNodes[i] = pNode;
        if (i == nEntryIndex && record.m_nTypeHash == 0)
            instance.m_pEntryNode = pNode;
    }
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const std::uint32_t nSuccessors = ReadU32(pItems[i].m_pRecord + 0x1c);
        for (std::uint32_t j = 0; j < nSuccessors; ++j) {
            const std::uint32_t nTo = GetTaskGraphNodeSuccessor(pItems[i], j);
            if (nTo >= nCount || !LinkTaskGraphNodes(pContext, ppNodes[i], ppNodes[nTo]))
                return fail();
        }
    }
    if (ppNodes != nullptr)
        pScratch->Free(ppNodes);
    return true;
}

bool BuildTaskGraphNodeInstances(TaskGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext,
                                 bool& bFailed)
{
    for (TaskGraphNode* pNode = instance.m_pFirstNode; pNode != nullptr && !bFailed; pNode = pNode->m_pNextNode) {
        if (pNode->m_pInstance != nullptr && !pNode->m_pInstance->BuildNode(pTask, pContext, bFailed))
            return false;
    }
    return true;
}

void DestroyTaskGraphNodes(TaskGraphInstance& instance, CTask* pTask, CFrameworkContext* pContext)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    for (TaskGraphNode* pNode = instance.m_pFirstNode; pNode != nullptr;) {
        TaskGraphNode* const pNext = pNode->m_pNextNode;
        FreeLinks(pAllocator, pNode->m_pSuccessors);
        FreeLinks(pAllocator, pNode->m_pPredecessors);
        if (pNode->m_pProfileEntry != nullptr)
            pNode->m_pProfileEntry->Reset(nullptr, 0);
        if (pNode->m_pInstance != nullptr) {
            if (ITaskNodeTypeInfo* const pType = FindNodeType(pContext, pNode->m_pRecord->m_nTypeHash))
                pType->DestroyNode(pTask, pContext, pNode->m_pInstance);
        }
        // The node is the first member of its block.
        pAllocator->Free(pNode);
        pNode = pNext;
    }
    instance.m_pFirstNode = nullptr;
    instance.m_pEntryNode = nullptr;
}

} // namespace pelk
