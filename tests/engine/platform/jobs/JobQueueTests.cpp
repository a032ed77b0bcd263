#include "engine/platform/context/EngineContext.h"
#include "engine/platform/jobs/JobQueue.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "tests/engine/platform/context/ContextTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace vexa;
using contexttest::CTestAllocator;
using contexttest::kNoFileService;

namespace {

class JobQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pContext = AcquireEngineContext(&m_allocator, &kNoFileService);
        ASSERT_NE(m_pContext, nullptr);
        m_nContextBlocks = m_allocator.GetUsedBlockCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_allocator.GetUsedBlockCount(), m_nContextBlocks) << "the queue left memory behind";
        ReleaseLocked(m_pContext);
    }

    JobQueue* MakeQueue(std::uint32_t nCapacity, std::int32_t nWorkers)
    {
        const JobQueueConfig config{kThreadPriorityIndexNormal, nWorkers, 0};
        return CreateJobQueue(nullptr, nCapacity, &config);
    }

    CTestAllocator m_allocator;
    EngineContext* m_pContext = nullptr;
    std::int64_t m_nContextBlocks = 0;
};

// Appends its number to a list that only the worker thread writes.
class CRecordJob final : public IJob {
public:
    void Run() override
    {
        m_pOrder->push_back(m_nIndex);
        m_nThreadId = host::CurrentThreadId();
    }
    std::vector<int>* m_pOrder = nullptr;
    int m_nIndex = 0;
    std::uint32_t m_nThreadId = 0;
};

// Holds its worker until released; tells when it has started.
class CGateJob final : public IJob {
public:
    void Run() override
    {
        m_started.Set();
        m_release.Wait();
    }
    host::CEvent m_started{host::EEventReset::kManual, false};
    host::CEvent m_release{host::EEventReset::kManual, false};
};

class CCountJob final : public IJob {
public:
    void Run() override { m_nRuns.fetch_add(1); }
    std::atomic<int> m_nRuns{0};
};

TEST_F(JobQueueTest, OneWorkerRunsPostedJobsInPostingOrder)
{
    JobQueue* const pQueue = MakeQueue(32, 1);
    ASSERT_NE(pQueue, nullptr);
    EXPECT_EQ(pQueue->GetStartedWorkerCount(), 1u);
    EXPECT_EQ(pQueue->GetCapacity(), 32u);

    std::vector<int> order;
    std::vector<CRecordJob> jobs(100);
    EXPECT_EQ(pQueue->SetPendingCount(100), 0);
    for (int i = 0; i < 100; ++i) {
        jobs[i].m_pOrder = &order;
        jobs[i].m_nIndex = i;
        pQueue->Enqueue(&jobs[i]); // 100 jobs through a ring of 32: posting waits when it is full
    }
    EXPECT_EQ(pQueue->WaitUntilIdle(), 0);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_NE(jobs[0].m_nThreadId, host::CurrentThreadId()) << "jobs run on the worker";
    EXPECT_EQ(pQueue->GetQueuedJobCount(), 0u);
    EXPECT_EQ(pQueue->Release(), 0);
}

TEST_F(JobQueueTest, EnqueueOnAFullRingReturnsOnlyAfterAWorkerTakesAnEntry)
{
    JobQueue* const pQueue = MakeQueue(2, 1);
    ASSERT_NE(pQueue, nullptr);
    CGateJob gate;
    std::vector<int> order;
    CRecordJob jobs[3];
    for (int i = 0; i < 3; ++i) {
        jobs[i].m_pOrder = &order;
        jobs[i].m_nIndex = i + 1;
    }
    pQueue->SetPendingCount(4);
    pQueue->Enqueue(&gate);
    ASSERT_EQ(gate.m_started.Wait(5000), host::EWaitResult::kSignalled);
    pQueue->Enqueue(&jobs[0]);
    pQueue->Enqueue(&jobs[1]);
    ASSERT_EQ(pQueue->GetQueuedJobCount(), 2u); // full, and the only worker is held

    std::atomic<bool> bPosted{false};
    std::thread producer([&] {
        pQueue->Enqueue(&jobs[2]);
        bPosted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(bPosted.load()) << "the third post must wait for room";
    EXPECT_EQ(pQueue->GetQueuedJobCount(), 2u);

    gate.m_release.Set();
    producer.join();
    EXPECT_TRUE(bPosted.load());
    EXPECT_EQ(pQueue->WaitUntilIdle(), 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3})) << "nothing dropped or overwritten";
    pQueue->Release();
}

// Three jobs that can only finish together: each waits for the other two,
// so they pass only if the three posts woke three workers.
TEST_F(JobQueueTest, EachPostWakesASleepingWorker)
{
    JobQueue* const pQueue = MakeQueue(8, 3);
    ASSERT_NE(pQueue, nullptr);

    struct SMeetJob final : IJob {
        void Run() override
        {
            std::unique_lock lock(*m_pMutex);
            ++*m_pArrived;
            m_pCondition->notify_all();
            m_bMet = m_pCondition->wait_for(lock, std::chrono::seconds(10), [&] { return *m_pArrived == 3; });
        }
        std::mutex* m_pMutex = nullptr;
        std::condition_variable* m_pCondition = nullptr;
        int* m_pArrived = nullptr;
        bool m_bMet = false;
    };
    std::mutex mutex;
    std::condition_variable condition;
    int nArrived = 0;
    SMeetJob jobs[3];
    pQueue->SetPendingCount(3);
    for (SMeetJob& job : jobs) {
        job.m_pMutex = &mutex;
        job.m_pCondition = &condition;
        job.m_pArrived = &nArrived;
        pQueue->Enqueue(&job);
    }
    EXPECT_EQ(pQueue->WaitUntilIdle(), 0);
    for (const SMeetJob& job : jobs) EXPECT_TRUE(job.m_bMet);
    pQueue->Release();
}

TEST_F(JobQueueTest, SeveralProducersAndWorkersRunEveryJobOnce)
{
    JobQueue* const pQueue = MakeQueue(8, 4);
    ASSERT_NE(pQueue, nullptr);
    constexpr int kPerProducer = 400;
    std::vector<CCountJob> jobs(2 * kPerProducer);
    pQueue->SetPendingCount(2 * kPerProducer);
    std::thread first([&] {
        for (int i = 0; i < kPerProducer; ++i) pQueue->Enqueue(&jobs[i]);
    });
    std::thread second([&] {
        for (int i = kPerProducer; i < 2 * kPerProducer; ++i) pQueue->Enqueue(&jobs[i]);
    });
    first.join();
    second.join();
    EXPECT_EQ(pQueue->WaitUntilIdle(), 0);
    for (const CCountJob& job : jobs) ASSERT_EQ(job.m_nRuns.load(), 1);

    // A second round on the same queue, its workers asleep again.
    pQueue->SetPendingCount(10);
    for (int i = 0; i < 10; ++i) pQueue->Enqueue(&jobs[i]);
    EXPECT_EQ(pQueue->WaitUntilIdle(), 0);
    EXPECT_EQ(jobs[9].m_nRuns.load(), 2);
    pQueue->Release();
}

TEST_F(JobQueueTest, CountersGoBelowZeroForJobsBeyondTheAnnouncement)
{
    JobQueue* const pQueue = MakeQueue(4, 2);
    ASSERT_NE(pQueue, nullptr);
    CCountJob job;
    EXPECT_EQ(pQueue->SetPendingCount(2), 0);
    for (int i = 0; i < 5; ++i) pQueue->Enqueue(&job);
    EXPECT_EQ(pQueue->WaitUntilIdle(), -3);
    EXPECT_EQ(job.m_nRuns.load(), 5) << "idle means every posted job has run";
    EXPECT_EQ(pQueue->SetPendingCount(0), -3) << "yields the previous jobs-to-post count";
    pQueue->Enqueue(nullptr); // ignored
    EXPECT_EQ(pQueue->WaitUntilIdle(), 0);
    pQueue->Release();
}

TEST_F(JobQueueTest, ReleaseJoinsWorkersThatNeverRanAndThoseThatDid)
{
    JobQueue* const pIdle = MakeQueue(4, 3); // workers still at their start gates
    ASSERT_NE(pIdle, nullptr);
    EXPECT_EQ(pIdle->Release(), 0);

    JobQueue* const pBusy = MakeQueue(4, 3);
    ASSERT_NE(pBusy, nullptr);
    CCountJob job;
    pBusy->SetPendingCount(1);
    pBusy->Enqueue(&job);
    pBusy->WaitUntilIdle();
    EXPECT_EQ(pBusy->Release(), 0);
    EXPECT_EQ(job.m_nRuns.load(), 1);
}

TEST_F(JobQueueTest, CreationRefusesBadSettingsAndGivesBackWhatItTook)
{
    struct SCase {
        const char* szWhat;
        std::uint32_t nCapacity;
        JobQueueConfig config;
        int nGrants; // allocations granted before they fail (-1: all)
    };
    const SCase cases[] = {
        {"capacity 0", 0, {3, 1, 0}, -1},
        {"negative worker count", 4, {3, -1, 0}, -1},
        {"priority index above 6", 4, {7, 1, 0}, -1},
        {"priority index below 0", 4, {-1, 1, 0}, -1},
        {"no memory for the queue", 4, {3, 1, 0}, 0},
        {"no memory for the block", 4, {3, 1, 0}, 1},
        {"no memory for the ring lock", 4, {3, 1, 0}, 2},
    };
    for (const SCase& c : cases) {
        m_allocator.FailAfter(c.nGrants);
        EXPECT_EQ(CreateJobQueue(nullptr, c.nCapacity, &c.config), nullptr) << c.szWhat;
        m_allocator.FailAfter(-1);
        EXPECT_EQ(m_allocator.GetUsedBlockCount(), m_nContextBlocks) << c.szWhat;
    }
    EXPECT_EQ(CreateJobQueue(nullptr, 4, nullptr), nullptr) << "no configuration";
}

TEST_F(JobQueueTest, ThreadsThatCannotBeMadeLeaveFewerWorkers)
{
    struct SCase {
        const char* szWhat;
        int nGrants; // queue, block, lock, then one per thread
        std::uint32_t nStarted;
    };
    const SCase cases[] = {
        {"second thread refused", 4, 1},
        {"no thread at all", 3, 0},
    };
    for (const SCase& c : cases) {
        m_allocator.FailAfter(c.nGrants);
        JobQueue* const pQueue = MakeQueue(4, 3);
        m_allocator.FailAfter(-1);
        ASSERT_NE(pQueue, nullptr) << c.szWhat;
        EXPECT_EQ(pQueue->GetStartedWorkerCount(), c.nStarted) << c.szWhat;

        std::vector<int> order;
        CRecordJob jobs[6];
        pQueue->SetPendingCount(6);
        for (int i = 0; i < 6; ++i) {
            jobs[i].m_pOrder = &order;
            jobs[i].m_nIndex = i;
            pQueue->Enqueue(&jobs[i]);
        }
        EXPECT_EQ(pQueue->WaitUntilIdle(), 0) << c.szWhat;
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5})) << c.szWhat;
        const bool bRanHere = jobs[0].m_nThreadId == host::CurrentThreadId();
        EXPECT_EQ(bRanHere, c.nStarted == 0) << c.szWhat << ": without workers jobs run on the poster";
        pQueue->Release();
    }
}

TEST(JobQueueWithoutContext, CannotBeCreated)
{
    ASSERT_EQ(GetEngineContext(), nullptr);
    const JobQueueConfig config{};
    EXPECT_EQ(CreateJobQueue(nullptr, 4, &config), nullptr);
}

} // namespace
