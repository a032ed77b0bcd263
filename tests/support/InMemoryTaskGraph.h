#pragma once
// A task graph held in memory for the scheduler's tests and benchmarks:
// nodes whose Execute runs a given function (a node without function is a
// synchronisation node, type 0), links from the context's general
// allocator as the graph build makes them, and a built graph object that
// holds one reference of the owner's own (word 0x00010001).

#include "engine/framework/ObjectRecord.h"
#include "engine/framework/TaskGraph.h"

#include <deque>
#include <functional>

namespace testsupport {

using TaskNodeBody = std::function<void(pelk::TaskGraphNodeTask*)>;

class CFunctionTaskNode final : public pelk::ITaskNode {
public:
    explicit CFunctionTaskNode(TaskNodeBody body) : m_body(std::move(body)) {}
    void Execute(pelk::TaskGraphNodeTask* pTask) override { m_body(pTask); }
    bool BuildNode(pelk::CTask*, pelk::CFrameworkContext*, bool&) override { return true; }

private:
    TaskNodeBody m_body;
};

class CInMemoryTaskGraph {
public:
    explicit CInMemoryTaskGraph(pelk::CFrameworkContext& context);
    // Frees the links.
    ~CInMemoryTaskGraph();
    CInMemoryTaskGraph(const CInMemoryTaskGraph&) = delete;
    CInMemoryTaskGraph& operator=(const CInMemoryTaskGraph&) = delete;

    pelk::TaskGraphNode* AddNode(TaskNodeBody body, std::int32_t nDepthWeight = 0);
    bool Link(pelk::TaskGraphNode* pFrom, pelk::TaskGraphNode* pTo);
    void SetEntry(pelk::TaskGraphNode* pEntry) { m_instance.m_pEntryNode = pEntry; }

    pelk::ObjectRecord* GetRecord() { return &m_record; }
    pelk::TaskGraphInstance& GetInstance() { return m_instance; }
    // Whether some node still holds a node task.
    bool AnyNodeHasTask() const;

private:
    pelk::CFrameworkContext& m_context;
    pelk::TaskGraphInstance m_instance;
    pelk::ObjectRecord m_record;
    std::deque<pelk::TaskGraphNodeRecord> m_records;
    std::deque<pelk::TaskGraphNode> m_nodes;
    std::deque<CFunctionTaskNode> m_bodies;
};

} // namespace testsupport
