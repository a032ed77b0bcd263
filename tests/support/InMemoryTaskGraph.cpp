#include "tests/support/InMemoryTaskGraph.h"

#include "engine/framework/FrameworkContext.h"

namespace testsupport {

namespace {

void FreeLinks(pelk::CFrameworkContext& context, pelk::TaskGraphLink* pLink)
{
    while (pLink != nullptr) {
        pelk::TaskGraphLink* const pNext = pLink->m_pNext;
        context.GetAllocatorA()->Free(pLink);
        pLink = pNext;
    }
}

} // namespace

CInMemoryTaskGraph::CInMemoryTaskGraph(pelk::CFrameworkContext& context) : m_context(context)
{
    m_record.m_nReferenceWord.store(0x00010001u);
    m_record.m_nStateWord.store(pelk::kBuildStagesMask);
    m_record.m_pInstance = &m_instance;
}

CInMemoryTaskGraph::~CInMemoryTaskGraph()
{
    for (pelk::TaskGraphNode& node : m_nodes) {
        FreeLinks(m_context, node.m_pSuccessors);
        FreeLinks(m_context, node.m_pPredecessors);
    }
}

pelk::TaskGraphNode* CInMemoryTaskGraph::AddNode(TaskNodeBody body, std::int32_t nDepthWeight)
{
    pelk::TaskGraphNodeRecord& record = m_records.emplace_back();
    record.m_nTypeHash = body ? pelk::kEmptyNodeTypeHash : 0;
    record.m_nDepthWeight = nDepthWeight;
    pelk::TaskGraphNode& node = m_nodes.emplace_back();
    node.m_pRecord = &record;
    if (body)
        node.m_pInstance = &m_bodies.emplace_back(std::move(body));
    node.m_pNextNode = m_instance.m_pFirstNode;
    m_instance.m_pFirstNode = &node;
    return &node;
}

bool CInMemoryTaskGraph::Link(pelk::TaskGraphNode* pFrom, pelk::TaskGraphNode* pTo)
{
    return pelk::LinkTaskGraphNodes(&m_context, pFrom, pTo);
}

bool CInMemoryTaskGraph::AnyNodeHasTask() const
{
    for (const pelk::TaskGraphNode& node : m_nodes) {
        if (node.m_pTask != nullptr)
            return true;
    }
    return false;
}

} // namespace testsupport
