#include "engine/framework/TaskGraph.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/platform/context/TimingStats.h"
#include "host/Sync.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/InMemoryTaskGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace pelk {
namespace {

// A graph built in memory (see InMemoryTaskGraph.h) and a runner for it.
class TaskGraphTest : public ::testing::Test {
protected:
    void SetUp() override { m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr); }
    void TearDown() override { CheckAndDropGraph(); }

    // Checks that the runner let go of the graph and its tasks, frees the
    // graph and starts a fresh one on a fresh runner.
    void CheckAndDropGraph()
    {
        EXPECT_EQ(m_pGraph->GetRecord()->m_nReferenceWord.load(), 0x00010001u) << "the runner let go of the graph";
        EXPECT_FALSE(m_pGraph->AnyNodeHasTask()) << "a node task outlived its graph";
        m_pGraph = std::make_unique<testsupport::CInMemoryTaskGraph>(m_context);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0) << "tasks or runner memory leaked";
        m_runner.m_nStateWord.store(0);
        m_context.StateWord().store(0);
    }

    TaskGraphNode* AddNode(testsupport::TaskNodeBody body, std::int32_t nWeight = 0)
    {
        return m_pGraph->AddNode(std::move(body), nWeight);
    }
    TaskGraphNode* AddCounter(std::atomic<int>& counter, std::function<void()> then = {})
    {
        return AddNode([&counter, then](TaskGraphNodeTask*) {
            ++counter;
            if (then)
                then();
        });
    }
    void Link(TaskGraphNode* pFrom, TaskGraphNode* pTo) { ASSERT_TRUE(m_pGraph->Link(pFrom, pTo)); }
    void SetEntry(TaskGraphNode* pEntry) { m_pGraph->SetEntry(pEntry); }

    bool Start(std::uint32_t nWorkers)
    {
        SchedulerParameters params;
        params.m_nWorkerCount = nWorkers;
        return StartTaskGraphRunner(&m_runner, &m_context, m_pGraph->GetRecord(), params);
    }
    // Waits (at most ten seconds) for the runner to clear its running bit,
    // then joins the workers.
    bool WaitForStop()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((m_runner.m_nStateWord.load() & kRunnerRunning) != 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        StopTaskGraphRunner(&m_runner);
        return true;
    }
    void RequestStop() { m_context.StateWord().fetch_or(kContextStateStopRequested); }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    TaskGraphRunner m_runner;
    std::unique_ptr<testsupport::CInMemoryTaskGraph> m_pGraph = std::make_unique<testsupport::CInMemoryTaskGraph>(m_context);
};

TEST_F(TaskGraphTest, EveryNodeRunsOncePerFrameAndAStopTakesTwoBoundaries)
{
    constexpr int kStopAt = 150;
    for (std::uint32_t nWorkers = 1; nWorkers <= 7; ++nWorkers) {
        SCOPED_TRACE(nWorkers);
        CheckAndDropGraph();

        std::atomic<int> a{0}, b{0}, c{0}, unreachable{0};
        std::atomic<int> faults{0};
        // entry -> A -> B -> entry, and entry -> C -> B: B waits for both.
        TaskGraphNode* pEntry = AddNode({});
        TaskGraphNode* pA = AddNode([&](TaskGraphNodeTask*) {
            if (a.load() != b.load())
                ++faults;
            if (++a == kStopAt)
                RequestStop();
        });
        TaskGraphNode* pC = AddCounter(c);
        TaskGraphNode* pB = AddNode([&](TaskGraphNodeTask*) {
            ++b;
            if (b.load() != a.load() || c.load() != a.load())
                ++faults;
        });
        // Reached from A but leading nowhere back to the entry: no task.
        TaskGraphNode* pU = AddCounter(unreachable);
        Link(pEntry, pA);
        Link(pA, pB);
        Link(pB, pEntry);
        Link(pEntry, pC);
        Link(pC, pB);
        Link(pA, pU);
        SetEntry(pEntry);

        ASSERT_TRUE(Start(nWorkers));
        ASSERT_TRUE(WaitForStop());
        EXPECT_EQ(faults.load(), 0) << "a node ran before its predecessors or twice in a frame";
        // The boundary after frame 150 sees the stop and requests no graph;
        // frame 151 still runs; the boundary after it retires the graph.
        EXPECT_EQ(a.load(), kStopAt + 1);
        EXPECT_EQ(b.load(), kStopAt + 1);
        EXPECT_EQ(c.load(), kStopAt + 1);
        EXPECT_EQ(unreachable.load(), 0);
        EXPECT_EQ(pU->m_pTask, nullptr);
        EXPECT_EQ(m_runner.m_pRootTask, nullptr) << "the stopped root task was freed";
    }
}

TEST_F(TaskGraphTest, AGraphWithANodeThatCanNeverFireIsRefused)
{
    // X has no predecessor, so A would wait for it for good and no frame
    // would ever end.
    std::atomic<int> a{0}, x{0};
    TaskGraphNode* pEntry = AddNode({});
    TaskGraphNode* pA = AddCounter(a);
    TaskGraphNode* pX = AddCounter(x);
    Link(pEntry, pA);
    Link(pA, pEntry);
    Link(pX, pA);
    SetEntry(pEntry);
    ASSERT_TRUE(Start(3));
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(a.load(), 0);
    EXPECT_EQ(x.load(), 0);
}

TEST_F(TaskGraphTest, AGraphWithoutUsableEntryStopsTheRunner)
{
    struct Case {
        const char* what;
        bool entryIsSync;
        bool hasEntry;
    };
    const Case cases[] = {{"entry of non-zero type", false, true}, {"no entry", true, false}};
    for (const Case& c : cases) {
        CheckAndDropGraph();
        std::atomic<int> a{0};
        TaskGraphNode* pEntry = c.entryIsSync ? AddNode({}) : AddCounter(a);
        TaskGraphNode* pA = AddCounter(a);
        Link(pEntry, pA);
        Link(pA, pEntry);
        SetEntry(c.hasEntry ? pEntry : nullptr);
        ASSERT_TRUE(Start(2)) << c.what;
        ASSERT_TRUE(WaitForStop()) << c.what;
        EXPECT_EQ(a.load(), 0) << c.what;
    }
}

TEST_F(TaskGraphTest, ARunnerStartedWithoutGraphStopsAtItsFirstBoundary)
{
    SchedulerParameters params;
    params.m_nWorkerCount = 3;
    ASSERT_TRUE(StartTaskGraphRunner(&m_runner, &m_context, nullptr, params));
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(m_runner.m_pRootTask, nullptr);
}

TEST_F(TaskGraphTest, ParkedWorkersHoldTheFrameUntilTheRequestEnds)
{
    std::atomic<int> a{0};
    std::atomic<std::uint32_t>& state = m_context.StateWord();
    TaskGraphNode* pEntry = AddNode({});
    TaskGraphNode* pA = AddCounter(a, [&] {
        if (a.load() == 5)
            state.fetch_or(kContextStateParkRequested);
    });
    Link(pEntry, pA);
    Link(pA, pEntry);
    SetEntry(pEntry);
    ASSERT_TRUE(Start(4));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((m_runner.m_nStateWord.load() & kRunnerAllParked) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(m_runner.m_nStateWord.load() & kRunnerAllParked, 0u) << "the other workers parked";
    EXPECT_EQ(m_runner.m_nParkedWorkers.load(), 3);
    const int nParkedAt = a.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(a.load(), nParkedAt) << "no frame runs while parked";
    state.fetch_and(~kContextStateParkRequested);
    while (a.load() < nParkedAt + 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(a.load(), nParkedAt + 5) << "frames go on after the park";
    RequestStop();
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(m_runner.m_nParkedWorkers.load(), 0);
}

TEST_F(TaskGraphTest, ARequestTakesAReferenceAndGivesBackTheOneItReplaces)
{
    testsupport::CInMemoryTaskGraph other(m_context);
    ObjectRecord* const pFirst = m_pGraph->GetRecord();
    ObjectRecord* const pSecond = other.GetRecord();
    m_runner.m_pContext = &m_context;
    struct Step {
        ObjectRecord* request;
        std::uint32_t first, second;  // reference words afterwards
    };
    const Step steps[] = {
        {pFirst, 0x00020002u, 0x00010001u},
        {pFirst, 0x00020002u, 0x00010001u},  // the same graph again: one reference still
        {pSecond, 0x00010001u, 0x00020002u},
        {nullptr, 0x00010001u, 0x00010001u},
        {nullptr, 0x00010001u, 0x00010001u},
    };
    for (const Step& step : steps) {
        SetRequestedTaskGraph(&m_runner, step.request, nullptr);
        EXPECT_EQ(m_runner.m_pRequestedGraph, step.request);
        EXPECT_EQ(pFirst->m_nReferenceWord.load(), step.first);
        EXPECT_EQ(pSecond->m_nReferenceWord.load(), step.second);
    }
}

TEST_F(TaskGraphTest, ANodeSwitchesToAnotherGraphAtTheNextBoundary)
{
    testsupport::CInMemoryTaskGraph next(m_context), unused(m_context);
    std::atomic<int> first{0}, second{0};
    TaskGraphNode* pEntry = AddNode({});
    TaskGraphNode* pA = AddNode([&](TaskGraphNodeTask* pTask) {
        if (++first == 5) {
            // Replaced before the boundary: only the last request counts.
            SetRequestedTaskGraph(pTask->m_pRunner, unused.GetRecord(), pTask);
            SetRequestedTaskGraph(pTask->m_pRunner, next.GetRecord(), pTask);
        }
    });
    Link(pEntry, pA);
    Link(pA, pEntry);
    SetEntry(pEntry);
    TaskGraphNode* pNextEntry = next.AddNode({});
    TaskGraphNode* pB = next.AddNode([&](TaskGraphNodeTask*) {
        if (++second == 10)
            RequestStop();
    });
    ASSERT_TRUE(next.Link(pNextEntry, pB));
    ASSERT_TRUE(next.Link(pB, pNextEntry));
    next.SetEntry(pNextEntry);

    ASSERT_TRUE(Start(3));
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(first.load(), 5) << "the old graph ran up to the boundary";
    EXPECT_EQ(second.load(), 11) << "the new graph ran until the stop";
    EXPECT_FALSE(next.AnyNodeHasTask());
    EXPECT_EQ(next.GetRecord()->m_nReferenceWord.load(), 0x00010001u) << "the runner let go of the new graph";
    EXPECT_EQ(unused.GetRecord()->m_nReferenceWord.load(), 0x00010001u) << "the replaced request was given back";
}

// Counts the leaves of a binary spawn tree; each inner task splits in two
// children (kind 1) and waits for them.
class CSplitTask final : public CTask {
public:
    CSplitTask(int nLevels, std::atomic<int>* pLeaves) : m_nLevels(nLevels), m_pLeaves(pLeaves) {}
    CTask* Execute() override
    {
        Split(this, m_nLevels, m_pLeaves);
        return nullptr;
    }
    static void Split(CTask* pSelf, int nLevels, std::atomic<int>* pLeaves)
    {
        if (nLevels == 0) {
            ++*pLeaves;
            return;
        }
        pSelf->m_nPendingCount.store(3);
        SpawnRequest request;
        request.m_pSpawningTask = pSelf;
        request.m_pReferenceTask = pSelf;
        request.m_nKind = kSpawnChild;
        for (int i = 0; i < 2; ++i)
            EnqueueTask(pSelf->m_pWorker, AllocateTask<CSplitTask>(request, nLevels - 1, pLeaves));
        WaitForChildTasks(pSelf->m_pWorker, pSelf);
    }

private:
    int m_nLevels;
    std::atomic<int>* m_pLeaves;
};

TEST_F(TaskGraphTest, NodesSplitTheirWorkIntoChildTasksAndWaitForThem)
{
    std::atomic<int> leaves{0}, frames{0};
    std::atomic<int> faults{0};
    TaskGraphNode* pEntry = AddNode({});
    TaskGraphNode* pA = AddNode([&](TaskGraphNodeTask* pTask) {
        CSplitTask::Split(pTask, 10, &leaves);
        if (pTask->m_nPendingCount.load() != 0)
            ++faults;
        if (leaves.load() != 1024 * (frames.load() + 1))
            ++faults;
        if (++frames == 4)
            RequestStop();
    });
    Link(pEntry, pA);
    Link(pA, pEntry);
    SetEntry(pEntry);
    ASSERT_TRUE(Start(4));
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(leaves.load(), 1024 * 5);
}

TEST_F(TaskGraphTest, StartWithoutMemoryFailsWithoutThreads)
{
    m_allocator.FailAfter(0);
    EXPECT_FALSE(Start(2));
    EXPECT_EQ(m_pGraph->GetRecord()->m_nReferenceWord.load(), 0x00010001u);
    m_allocator.FailAfter(1); // the block, but not the root task
    EXPECT_FALSE(Start(2));
    EXPECT_EQ(m_runner.m_nWorkerCount, 0u);
    m_allocator.FailAfter(-1);
}

TEST_F(TaskGraphTest, NodeDepthIsTheLongestChainAheadPlusTheWeight)
{
    // sync -> p -> q -> r -> sync, p -> r; weights make q shallow.
    TaskGraphNode* pSync = AddNode({});
    auto noop = [](TaskGraphNodeTask*) {};
    TaskGraphNode* pR = AddNode(noop);
    TaskGraphNode* pQ = AddNode(noop, 3);
    TaskGraphNode* pP = AddNode(noop);
    TaskGraphNode* pLow = AddNode(noop, -50);
    Link(pSync, pP);
    Link(pP, pQ);
    Link(pQ, pR);
    Link(pR, pSync);
    Link(pP, pR);
    Link(pLow, pR);
    struct Case {
        const TaskGraphNode* node;
        std::int32_t depth;
    };
    const Case cases[] = {
        {pSync, 1}, // a synchronisation node
        {pR, 2},    // at least 2
        {pQ, 6},    // r + 1, plus 3
        {pP, 7},    // through q, deeper than through r
        {pLow, 1},  // 3 - 50 is clamped: depths below 1 have no queue
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeNodeDepth(c.node), c.depth);

    // A cycle without synchronisation node ends where it closes.
    TaskGraphNode* pX = AddNode(noop);
    TaskGraphNode* pY = AddNode(noop);
    Link(pX, pY);
    Link(pY, pX);
    EXPECT_EQ(ComputeNodeDepth(pX), 3);
}

TEST_F(TaskGraphTest, ALongChainNeedsNoDeepRecursion)
{
    // 200000 nodes in a line: the depth walk keeps its own stack.
    constexpr int kLength = 200000;
    auto noop = [](TaskGraphNodeTask*) {};
    TaskGraphNode* pEnd = AddNode({});
    TaskGraphNode* pNext = pEnd;
    for (int i = 0; i < kLength; ++i) {
        TaskGraphNode* pNode = AddNode(noop);
        Link(pNode, pNext);
        pNext = pNode;
    }
    EXPECT_EQ(ComputeNodeDepth(pNext), kLength + 1);
}

} // namespace
} // namespace pelk

namespace pelk {
namespace {

TEST_F(TaskGraphTest, NodesBorrowProfilerRecords55To105)
{
    struct Case {
        std::uint32_t records;
        int nodes;
        std::uint32_t lent;
        bool clearsNext; // the record after the last one lent is cleared
    };
    const Case cases[] = {
        {128, 3, 3, true},
        {57, 3, 2, false},   // records 55 and 56 only
        {128, 60, 51, false},
        {40, 3, 0, false},   // no record in the range
    };
    for (const Case& c : cases) {
        std::vector<TimingStats> records(c.records);
        for (TimingStats& record : records)
            record.Reset("stale", 7);
        m_context.SetProfilerRecords(records.data(), c.records);
        TaskGraphInstance instance;
        std::deque<TaskGraphNode> nodes;
        for (int i = 0; i < c.nodes; ++i) {
            TaskGraphNode& node = nodes.emplace_back();
            node.m_pszName = i == 0 ? nullptr : "Named";
            node.m_pNextNode = instance.m_pFirstNode;
            instance.m_pFirstNode = &node;
        }
        EXPECT_EQ(AssignTaskNodeProfileEntries(&instance, &m_context), c.lent) << c.records << "/" << c.nodes;
        if (c.lent != 0) {
            // The list starts with the node added last; the first node added has no name.
            EXPECT_STREQ(records[55].Read().m_pszName, "Named");
            EXPECT_EQ(nodes.back().m_pProfileEntry, &records[55]);
            EXPECT_EQ(records[55].Read().m_nClockValue, static_cast<std::uint64_t>(m_context.GetClockFrequency()));
        }
        if (c.nodes == 3 && c.lent == 3) {
            EXPECT_STREQ(records[57].Read().m_pszName, "UnknownTaskNode");
        }
        if (c.records > 55 + c.lent) {
            EXPECT_STREQ(records[55 + c.lent].Read().m_pszName, c.clearsNext ? nullptr : "stale");
        }
        EXPECT_STREQ(records[c.records > 54 ? 54 : 0].Read().m_pszName, "stale") << "records below 55 are not lent";

        // A second assignment clears what the nodes held before.
        if (c.lent == 3) {
            nodes.front().m_pNextNode = nullptr;
            instance.m_pFirstNode = &nodes.front();
            records[57].Reset("kept", 1);
            ASSERT_EQ(AssignTaskNodeProfileEntries(&instance, &m_context), 1u);
            EXPECT_EQ(nodes.front().m_pProfileEntry, &records[55]);
            EXPECT_EQ(records[56].Read().m_pszName, nullptr) << "cleared after the last one lent";
        }
    }
    m_context.SetProfilerRecords(nullptr, 0);
}

TEST_F(TaskGraphTest, AProfiledNodeRecordsOneSamplePerRun)
{
    std::vector<TimingStats> records(kProfilerTimingRecordCount);
    m_context.SetProfilerRecords(records.data(), kProfilerTimingRecordCount);
    m_context.ModeWord().fetch_or(kContextModeRunLoopFlag);
    std::atomic<int> a{0};
    TaskGraphNode* pEntry = AddNode({});
    TaskGraphNode* pA = AddCounter(a, [&] {
        if (a.load() == 3)
            RequestStop();
    });
    pA->m_pszName = "A";
    Link(pEntry, pA);
    Link(pA, pEntry);
    SetEntry(pEntry);
    ASSERT_TRUE(Start(2));
    ASSERT_TRUE(WaitForStop());
    ASSERT_EQ(pA->m_pProfileEntry, &records[55]);
    EXPECT_STREQ(records[55].Read().m_pszName, "A");
    EXPECT_EQ(records[55].Read().m_nCount, 4u);
    EXPECT_EQ(records[56].Read().m_nCount, 0u) << "the synchronisation node runs no instance";
    m_context.SetProfilerRecords(nullptr, 0);
}

} // namespace
} // namespace pelk
