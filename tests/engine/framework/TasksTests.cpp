#include "engine/framework/Tasks.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/TaskGraph.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelk {
namespace {

// A task that records its depth in a shared log when it runs.
class CLoggingTask final : public CTask {
public:
    explicit CLoggingTask(std::vector<std::int32_t>* pLog) : m_pLog(pLog) {}
    CTask* Execute() override
    {
        m_pLog->push_back(m_nDepth);
        return m_pNext;
    }
    std::vector<std::int32_t>* m_pLog;
    CTask* m_pNext = nullptr;
};

// Workers without threads, built in one block as the runner builds them:
// the tests drive the queues by hand.
class TaskSchedulerArrayTest : public ::testing::Test {
protected:
    void SetUp() override { m_context.SetAllocators(&m_allocatorA, &m_allocatorB, nullptr, nullptr); }
    void TearDown() override
    {
        for (std::uint32_t i = 0; i < m_runner.m_nWorkerCount; ++i) {
            Drain(&m_pBlock[i]);
            m_pBlock[i].~TaskWorker();
        }
        ::operator delete(m_pBlock);
        EXPECT_EQ(m_allocatorA.GetLiveBlocks(), 0) << "task memory leaked";
        EXPECT_EQ(m_allocatorB.GetLiveBlocks(), 0) << "task memory leaked";
    }

    void MakeArray(std::uint32_t nCount)
    {
        m_pBlock = static_cast<TaskWorker*>(::operator new(sizeof(TaskWorker) * nCount));
        for (std::uint32_t i = 0; i < nCount; ++i)
            new (&m_pBlock[i]) TaskWorker(&m_context, &m_runner, i);
        m_runner.m_pWorkers = m_pBlock;
        m_runner.m_nWorkerCount = nCount;
    }
    TaskWorker* W(std::uint32_t n) { return &m_pBlock[n]; }

    // A task of the given depth from allocator A, mode 0 (destroyed after running).
    CLoggingTask* NewTask(std::int32_t nDepth)
    {
        SpawnRequest request;
        request.m_pContext = &m_context;
        CLoggingTask* pTask = AllocateTask<CLoggingTask>(request, &m_log);
        pTask->m_nDepth = nDepth;
        return pTask;
    }
    static void Drain(TaskWorker* pWorker)
    {
        while (RunLocalTask(pWorker, 0)) {
        }
    }

    testsupport::CCountingAllocator m_allocatorA;
    testsupport::CCountingAllocator m_allocatorB;
    CFrameworkContext m_context{nullptr};
    TaskGraphRunner m_runner;
    TaskWorker* m_pBlock = nullptr;
    std::vector<std::int32_t> m_log;
};

TEST(TaskQueueIndex, DepthSelectsTheQueue)
{
    struct Case {
        std::int32_t depth;
        std::uint32_t queue;
    };
    const Case cases[] = {{1, 0}, {2, 1}, {127, 126}, {128, 127}, {129, 127}, {200, 127}, {0, 0}, {-5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetTaskQueueIndex(c.depth), c.queue) << "depth " << c.depth;
}

TEST(TaskWorkerCount, ZeroIsDerivedFromTheProcessorsAndNeverWrapsRound)
{
    struct Case {
        std::uint32_t requested;
        std::uint32_t processors;
        std::uint32_t workers;
    };
    const Case cases[] = {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 8, 6}, {4, 1, 4}, {3, 16, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(ResolveWorkerCount(c.requested, c.processors), c.workers)
            << c.requested << " on " << c.processors << " processors";
}

TEST(TaskThreadPriority, LevelsMapToTheSevenPriorities)
{
    const int expected[] = {-15, -2, -1, 0, 1, 2, 15};
    for (std::uint32_t level = 0; level < kThreadPriorityLevelCount; ++level)
        EXPECT_EQ(GetThreadPriorityForLevel(level), expected[level]);
    EXPECT_EQ(GetThreadPriorityForLevel(99), 15) << "a level past the table takes its last entry";
}

TEST_F(TaskSchedulerArrayTest, OwnWorkRunsDeepestFirstAndHonoursTheMinimumQueue)
{
    MakeArray(1);
    for (std::int32_t depth : {3, 1, 41, 7, 300, 40})
        EnqueueTask(W(0), NewTask(depth));
    // Minimum 40 reaches queues 40.. only: depths 300 and 41; 40 is queue 39.
    while (RunLocalTask(W(0), 40)) {
    }
    EXPECT_EQ(m_log, (std::vector<std::int32_t>{300, 41}));
    EXPECT_FALSE(RunLocalTask(W(0), 130)) << "no queue lies above 127";
    Drain(W(0));
    EXPECT_EQ(m_log, (std::vector<std::int32_t>{300, 41, 40, 7, 3, 1}));
    for (std::uint32_t w = 0; w < kTaskMaskWordCount; ++w)
        EXPECT_EQ(W(0)->GetQueueMask(w), 0u) << "a drained worker keeps no mask bit";
}

TEST_F(TaskSchedulerArrayTest, ThievesTakeTheShallowestTaskOfTheNextVictim)
{
    MakeArray(3);
    EnqueueTask(W(2), NewTask(9));
    EnqueueTask(W(2), NewTask(4));
    EnqueueTask(W(1), NewTask(60));
    // Worker 0 visits worker 1 first, then worker 2.
    ASSERT_TRUE(StealTask(&m_runner, W(0), 0));
    ASSERT_TRUE(StealTask(&m_runner, W(0), 0));
    ASSERT_TRUE(StealTask(&m_runner, W(0), 0));
    EXPECT_FALSE(StealTask(&m_runner, W(0), 0));
    Drain(W(0));
    EXPECT_EQ(m_log, (std::vector<std::int32_t>{60, 9, 4})) << "stolen tasks run in the thief's own order";
}

TEST_F(TaskSchedulerArrayTest, AStealAboveQueue127LooksOnlyAtQueue127)
{
    MakeArray(2);
    EnqueueTask(W(1), NewTask(100));
    EnqueueTask(W(1), NewTask(200));
    ASSERT_TRUE(StealTask(&m_runner, W(0), 130));
    EXPECT_FALSE(StealTask(&m_runner, W(0), 130));
    Drain(W(0));
    EXPECT_EQ(m_log, (std::vector<std::int32_t>{200}));
}

TEST_F(TaskSchedulerArrayTest, ALoneWorkerHasNoVictim)
{
    MakeArray(1);
    EnqueueTask(W(0), NewTask(5));
    EXPECT_FALSE(StealTask(&m_runner, W(0), 0)) << "a worker never steals from itself";
}

TEST_F(TaskSchedulerArrayTest, ABusyPopLockGivesNoTaskWithoutWaiting)
{
    MakeArray(2);
    CLoggingTask* pTask = NewTask(3);
    EnqueueTask(W(1), pTask);
    TaskQueue& queue = W(1)->GetQueue(2);
    ASSERT_TRUE(TryAcquireSpinLock(queue.m_popLock));
    EXPECT_EQ(W(1)->Pop(2), nullptr);
    EXPECT_FALSE(StealTask(&m_runner, W(0), 0));
    EXPECT_NE(W(1)->GetQueueMask(0) & (1u << 2), 0u) << "the queue still holds its task";
    ReleaseSpinLock(queue.m_popLock);
    EXPECT_EQ(W(1)->Pop(2), pTask);
    EXPECT_EQ(pTask->m_pQueueLink.load(), nullptr);
    DestroyTask(&m_context, pTask);
}

// A task that counts its runs and re-arms itself a fixed number of times.
class CRearmingTask final : public CTask {
public:
    CTask* Execute() override
    {
        ++m_nRuns;
        if (m_nRuns < 3) {
            SetCompletionMode(kTaskCompletionRearm);
            m_nPendingCount.store(1);
        }
        return nullptr;
    }
    int m_nRuns = 0;
};

TEST_F(TaskSchedulerArrayTest, CompletionByMode)
{
    MakeArray(1);
    SpawnRequest request;
    request.m_pContext = &m_context;
    // Mode 1 re-queues the task when its pending count comes down to 0;
    // mode 0 destroys it and reports to the parent, which is queued when
    // its own count comes down to 0.
    CLoggingTask parent(&m_log);
    parent.m_nDepth = 2;
    parent.m_nPendingCount.store(2);
    request.m_pReferenceTask = &parent;
    request.m_nKind = kSpawnChild;
    CLoggingTask* pFirst = AllocateTask<CLoggingTask>(request, &m_log);
    request.m_nAllocatorChoice = 1;
    CLoggingTask* pSecond = AllocateTask<CLoggingTask>(request, &m_log);
    EXPECT_EQ(m_allocatorB.GetLiveBlocks(), 1);
    EnqueueTask(W(0), pFirst);
    EnqueueTask(W(0), pSecond);
    ASSERT_TRUE(RunLocalTask(W(0), 0));
    EXPECT_EQ(parent.m_nPendingCount.load(), 1);
    ASSERT_TRUE(RunLocalTask(W(0), 0));
    EXPECT_EQ(m_allocatorB.GetLiveBlocks(), 0) << "a task from the second allocator goes back there";
    EXPECT_EQ(parent.m_nPendingCount.load(), 0);
    // The parent is on the queue now; it lives on the stack, so take it off
    // by hand instead of letting the scheduler destroy it.
    EXPECT_EQ(W(0)->Pop(1), &parent);

    request = SpawnRequest{};
    request.m_pContext = &m_context;
    CRearmingTask* pRearming = AllocateTask<CRearmingTask>(request);
    EnqueueTask(W(0), pRearming);
    int nRuns = 0;
    while (RunLocalTask(W(0), 0))
        ++nRuns;
    EXPECT_EQ(nRuns, 3) << "re-armed twice, destroyed after the third run";
    EXPECT_EQ(m_allocatorA.GetLiveBlocks(), 0);
}

TEST_F(TaskSchedulerArrayTest, AReturnedTaskIsQueuedNext)
{
    MakeArray(1);
    CLoggingTask* pFirst = NewTask(4);
    pFirst->m_pNext = NewTask(9);
    EnqueueTask(W(0), pFirst);
    ASSERT_TRUE(RunLocalTask(W(0), 0));
    ASSERT_TRUE(RunLocalTask(W(0), 0));
    EXPECT_EQ(m_log, (std::vector<std::int32_t>{4, 9}));
}

TEST(TaskSpawn, KindsSetParentDepthAndFlags)
{
    struct Case {
        std::int32_t kind;
        std::uint8_t choice;
        bool parentIsReference; // else the reference's own parent (kind 2) or null
        std::int32_t depth;
        std::uint32_t flags;
        bool referenceKeepsParent;
    };
    const Case cases[] = {
        {kSpawnIndependent, 0, false, 6, 0x000, true},
        {kSpawnChild, 0, true, 6, 0x010, true},
        {kSpawnChild, 1, true, 6, 0x110, true},
        {kSpawnContinuation, 0, false, 5, 0x020, false},
        {7, 0, false, 77, 0x070, true}, // other kinds leave parent and depth alone
    };
    testsupport::CCountingAllocator allocatorA;
    testsupport::CCountingAllocator allocatorB;
    CFrameworkContext context(nullptr);
    context.SetAllocators(&allocatorA, &allocatorB, nullptr, nullptr);
    std::vector<std::int32_t> log;
    for (const Case& c : cases) {
        CLoggingTask grandparent(&log);
        CLoggingTask reference(&log);
        reference.m_nDepth = 5;
        reference.m_pParent = &grandparent;
        SpawnRequest request;
        request.m_pContext = &context;
        request.m_pReferenceTask = &reference;
        request.m_nKind = c.kind;
        request.m_nAllocatorChoice = c.choice;
        void* pMemory = AllocateTaskMemory(sizeof(CLoggingTask), request);
        ASSERT_NE(pMemory, nullptr);
        auto* pTask = new (pMemory) CLoggingTask(&log);
        pTask->m_nDepth = 77;
        ApplySpawnRequest(*pTask, request);
        CTask* const expectedParent =
            c.parentIsReference ? &reference : (c.kind == kSpawnContinuation ? &grandparent : nullptr);
        EXPECT_EQ(pTask->m_pParent, expectedParent) << "kind " << c.kind;
        EXPECT_EQ(pTask->m_nDepth, c.depth) << "kind " << c.kind;
        EXPECT_EQ(pTask->m_nFlags, c.flags) << "kind " << c.kind;
        EXPECT_EQ(reference.m_pParent == &grandparent, c.referenceKeepsParent) << "kind " << c.kind;
        DestroyTask(&context, pTask);
    }
    EXPECT_EQ(allocatorA.GetLiveBlocks(), 0);
    EXPECT_EQ(allocatorB.GetLiveBlocks(), 0);
}

TEST(TaskSpawn, AFailedAllocationLeavesTheReferenceAlone)
{
    testsupport::CCountingAllocator allocator;
    allocator.FailAfter(0);
    CFrameworkContext context(nullptr);
    context.SetAllocators(&allocator, nullptr, nullptr, nullptr);
    std::vector<std::int32_t> log;
    CLoggingTask grandparent(&log);
    CLoggingTask reference(&log);
    reference.m_pParent = &grandparent;
    SpawnRequest request;
    request.m_pContext = &context;
    request.m_pReferenceTask = &reference;
    request.m_nKind = kSpawnContinuation;
    EXPECT_EQ(AllocateTask<CLoggingTask>(request, &log), nullptr);
    EXPECT_EQ(reference.m_pParent, &grandparent) << "the continuation that was never made takes nothing over";
    request.m_nAllocatorChoice = 1;
    EXPECT_EQ(AllocateTask<CLoggingTask>(request, &log), nullptr) << "no second allocator";
}

} // namespace
} // namespace pelk
