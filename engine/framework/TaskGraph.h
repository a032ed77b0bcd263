#pragma once
// Task graphs and the runner that drives them.
//
// A task graph is a set of nodes joined by "runs before" links. Every node
// reachable backwards from the graph's entry node owns one persistent node
// task that runs once per frame, as soon as all its predecessors have run
// in that frame. The runner's root task takes the entry node's place and
// marks the frame boundary: there it switches graphs, parks the workers on
// request and stops the graph.
//
// Frame protocol. A node task's pending count is its predecessor count
// plus 1 when it is re-armed; the scheduler's own decrement after Execute
// takes the 1, so the task is queued again exactly when all predecessors
// have reported in the next frame. On a graph switch every node task of
// the old graph runs once more in skip mode, passes the skip on to its
// successors and retires; the root waits until the live-node count is 0
// before it builds the new graph's tasks.
//
// Node depth is the longest chain still ahead of a node (plus its depth
// weight), so the workers' deepest-first order runs the critical path
// first.

#include "engine/framework/Tasks.h"

#include <atomic>
#include <cstdint>

struct TimingStats;

namespace pelk {

class CFrameworkContext;
struct ObjectRecord;
struct ResourceNameRecord;
struct TaskGraphNode;
class TaskGraphNodeTask;

// The type hash of the TaskGraph object type.
inline constexpr std::uint32_t kTaskGraphTypeHash = 0xaf57014d;
// Built-in node types.
inline constexpr std::uint32_t kEmptyNodeTypeHash = 0x4ca4c271;
inline constexpr std::uint32_t kBeginEmptyNodeTypeHash = 0xbcaacb02;
inline constexpr std::uint32_t kEndEmptyNodeTypeHash = 0xfcfe3e10;

// Node task state word.
inline constexpr std::uint32_t kNodeStateSkip = 0x80000000u;
inline constexpr std::uint32_t kNodeStatePredecessorMask = 0x00ffffffu;

// A node's code: Execute runs once per frame with the node task; BuildNode
// is asked until it reports the node ready.
class ITaskNode {
public:
    virtual ~ITaskNode() = default;
    virtual void Execute(TaskGraphNodeTask* pTask) = 0;
    virtual bool BuildNode(CTask* pTask, CFrameworkContext* pContext, bool& bFailed) = 0;
};

// The fields of a node record of a task-graph file that the graph reads.
struct TaskGraphNodeRecord {
    std::uint32_t m_nNameKey = 0;
    std::uint32_t m_nTypeHash = 0;    // 0: a synchronisation node without instance
    std::int32_t m_nDepthWeight = 0;  // added to the computed depth
};

struct TaskGraphLink {
    TaskGraphNode* m_pNode = nullptr;
    TaskGraphLink* m_pNext = nullptr;
};

struct TaskGraphNode {
    TaskGraphNode* m_pNextNode = nullptr; // the graph's node list
    TaskGraphLink* m_pSuccessors = nullptr;
    TaskGraphLink* m_pPredecessors = nullptr;
    const TaskGraphNodeRecord* m_pRecord = nullptr;
    const ResourceNameRecord* m_pNameRecord = nullptr; // from the graph's name database, if any
    const char* m_pszName = nullptr; // the first text of the node's name record, if any
    ITaskNode* m_pInstance = nullptr;
    TaskGraphNodeTask* m_pTask = nullptr;
    TimingStats* m_pProfileEntry = nullptr;
};

struct TaskGraphInstance {
    TaskGraphNode* m_pEntryNode = nullptr;
    TaskGraphNode* m_pFirstNode = nullptr;
};

class TaskGraphNodeTask final : public CTask {
public:
    TaskGraphNodeTask(TaskGraphRunner* pRunner, TaskGraphNode* pNode) : m_pRunner(pRunner), m_pNode(pNode) {}
    CTask* Execute() override;

    std::atomic<std::uint32_t> m_nStateWord{0}; // bit 31 skip, bits 0-23 predecessor count
    // Whether the node fires every frame: every node whose predecessors all
    // do, starting from the root.
    bool m_bSteady = false;
    TaskGraphRunner* m_pRunner;
    TaskGraphNode* m_pNode;
};

// The current graph and the requested graph each hold one reference of
// their own (also when they are the same object). The requested graph may
// be replaced from any thread through SetRequestedTaskGraph; the runner
// reads and clears it under m_requestLock.
struct TaskGraphRunner {
    CFrameworkContext* m_pContext = nullptr;
    ObjectRecord* m_pCurrentGraph = nullptr;
    ObjectRecord* m_pRequestedGraph = nullptr;
    LockWord m_requestLock{0};
    TaskWorker* m_pWorkers = nullptr; // followed in the same block by the synthetic root node
    TaskGraphNodeTask* m_pRootTask = nullptr;
    TaskGraphNode* m_pRootNode = nullptr;
    std::uint32_t m_nWorkerCount = 0;
    std::atomic<std::int32_t> m_nParkedWorkers{0};
    std::atomic<std::uint32_t> m_nStateWord{0};
    void* m_pBlock = nullptr;
};

// The longest chain ahead of a node: 1 for a synchronisation node, else
// max(2, successor depth + 1) plus the depth weight, never below 1 (a
// weight negative enough to go lower would leave the task without a
// queue). Each node's depth is computed once per call, so a graph with
// many joined paths costs linear time; cycles end at a node whose depth is
// being computed, which counts as a synchronisation node.
std::int32_t ComputeNodeDepth(const TaskGraphNode* pNode);

// Links from -> to (successor of from, predecessor of to); false, with
// nothing linked, when a link cannot be allocated.
bool LinkTaskGraphNodes(CFrameworkContext* pContext, TaskGraphNode* pFrom, TaskGraphNode* pTo);

// Creates node tasks backwards from the node (the root task already sits
// on it); the number created, or -1 when a task cannot be allocated (the
// tasks made so far stay attached for DestroyNodeTasks).
std::int32_t CreateNodeTasks(TaskGraphRunner* pRunner, TaskGraphNode* pNode);
// Marks the tasks that fire every frame (see m_bSteady) and returns their
// number, the root's excluded. A node that waits on nothing (other than the
// root) or on a node that never fires, never fires itself; since every node
// with a task leads forward to the root, such a node would hold up the
// frame boundary for good (and a graph switch would wait for it forever),
// so a graph whose root is not steady is refused.
std::uint32_t MarkSteadyNodeTasks(TaskGraphRunner* pRunner, TaskGraphInstance* pInstance);
// Frees every node task of the graph except the root's and detaches them;
// used when a graph cannot be started.
void DestroyNodeTasks(TaskGraphRunner* pRunner, TaskGraphInstance* pInstance);
// Queues the synchronisation nodes' tasks (other than the root's) on the
// root task's worker; the number queued.
std::uint32_t QueueSyncNodeTasks(TaskGraphRunner* pRunner, TaskGraphInstance* pInstance);
// The Execute of every node task: a task in skip mode passes the skip on
// and retires; otherwise the node's instance runs (the root task holds the
// frame boundary instead), the task re-arms for the next frame and reports
// to its successors.
CTask* ExecuteTaskGraphNode(TaskGraphNodeTask* pTask);
// Reports the task's node to its successors; the successor that became
// ready and is the task itself is returned instead of queued.
CTask* NotifyNodeSuccessors(TaskGraphNodeTask* pTask, bool bSkip, TaskGraphRunner* pRunner);
// Lends the context's profiler records 55 to 105 to the graph's nodes in
// list order (never past the context's last record), each reset to the
// node's name ("UnknownTaskNode" without one) and the clock frequency; a
// record a node held before is cleared. Unless all 51 were lent, the record
// after the last one lent is cleared too. The number lent.
std::uint32_t AssignTaskNodeProfileEntries(TaskGraphInstance* pInstance, CFrameworkContext* pContext);

// Runs at every frame boundary inside the root task; true when the graph
// stops.
bool BeginTaskGraphFrame(TaskGraphRunner* pRunner, TaskGraphNodeTask* pRootTask);

// Makes the graph (null: none, which stops the runner) the one the next
// frame boundary switches to, taking a reference for it and releasing the
// reference of the graph it replaces. Safe from any thread.
void SetRequestedTaskGraph(TaskGraphRunner* pRunner, ObjectRecord* pGraph, CTask* pTask);

bool StartTaskGraphRunner(TaskGraphRunner* pRunner, CFrameworkContext* pContext, ObjectRecord* pGraph,
                          const SchedulerParameters& params);
void StopTaskGraphRunner(TaskGraphRunner* pRunner);

// The processor count the operating system lets this process use.
std::uint32_t GetProcessorCount();

} // namespace pelk
