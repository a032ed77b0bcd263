#include "game/services/jobs/JobThread.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineLock.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "host/Sync.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class JobThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_contextAllocator.Init(std::size_t{16} << 20, 4));
        static constexpr vexa::SEngineContextParams kNoFileService{};
        m_pContext = vexa::AcquireEngineContext(&m_contextAllocator, &kNoFileService);
        ASSERT_NE(m_pContext, nullptr);
    }
    void TearDown() override
    {
        if (m_pContext) vexa::ReleaseLocked(m_pContext);
    }

    vexa::CContextLockedMallocAllocator m_contextAllocator;
    vexa::EngineContext* m_pContext = nullptr;
};

TEST_F(JobThreadTest, EachResumeRunsTheBodyOnceOnTheJobsThread)
{
    std::atomic<int> nRuns{0};
    std::atomic<bool> bOnOtherThread{false};
    const std::thread::id owner = std::this_thread::get_id();
    JobThread job;
    ASSERT_TRUE(job.StartFunction(
        [&] {
            bOnOtherThread = std::this_thread::get_id() != owner;
            ++nRuns;
        },
        "TestJob", vexa::kThreadPriorityIndexNormal, 0));
    EXPECT_TRUE(job.HasDoneEvent());
    // Parked until the first resume: idle, and the body has not run.
    EXPECT_EQ(job.IsDone(), 1);
    EXPECT_EQ(nRuns.load(), 0);

    for (int n = 1; n <= 3; ++n) {
        job.Resume();
        job.Wait();
        EXPECT_EQ(job.IsDone(), 1);
        EXPECT_EQ(nRuns.load(), n);
    }
    EXPECT_TRUE(bOnOtherThread.load());
    job.Stop();
    EXPECT_FALSE(job.HasThread());
    EXPECT_FALSE(job.HasDoneEvent());
    EXPECT_EQ(nRuns.load(), 3);
}

TEST_F(JobThreadTest, TheJobIsBusyFromResumeUntilTheBodyReturns)
{
    host::CEvent release(host::EEventReset::kManual, false);
    host::CEvent entered(host::EEventReset::kManual, false);
    JobThread job;
    ASSERT_TRUE(job.StartFunction(
        [&] {
            entered.Set();
            release.Wait();
        },
        "BusyJob", vexa::kThreadPriorityIndexNormal, 0));
    job.Resume();
    EXPECT_EQ(job.IsDone(), 0);
    entered.Wait();
    EXPECT_EQ(job.IsDone(), 0);
    release.Set();
    job.WaitUntilDone();
    EXPECT_EQ(job.IsDone(), 1);
}

TEST_F(JobThreadTest, StopWaitsForARunningBody)
{
    std::atomic<bool> bFinished{false};
    host::CEvent entered(host::EEventReset::kManual, false);
    JobThread job;
    ASSERT_TRUE(job.StartFunction(
        [&] {
            entered.Set();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            bFinished = true;
        },
        "SlowJob", vexa::kThreadPriorityIndexNormal, 0));
    job.Resume();
    entered.Wait();
    job.Stop();
    EXPECT_TRUE(bFinished.load());
}

TEST_F(JobThreadTest, AJobStoppedBeforeItsFirstResumeNeverRunsItsBody)
{
    std::atomic<int> nRuns{0};
    {
        JobThread job;
        ASSERT_TRUE(job.StartFunction([&] { ++nRuns; }, "NeverRun", vexa::kThreadPriorityIndexNormal, 0));
        job.Stop();
    }
    {
        JobThread job; // the destructor stops it
        ASSERT_TRUE(job.StartFunction([&] { ++nRuns; }, "NeverRun", vexa::kThreadPriorityIndexNormal, 0));
    }
    EXPECT_EQ(nRuns.load(), 0);
}

void CountRun();
std::atomic<int> g_nPlainRuns{0};
void CountRun()
{
    ++g_nPlainRuns;
}

TEST_F(JobThreadTest, APlainFunctionOrNoBodyAtAll)
{
    g_nPlainRuns = 0;
    JobThread job;
    ASSERT_TRUE(job.Start(&CountRun, "PlainJob", 0, 0));
    job.Resume();
    job.Wait();
    EXPECT_EQ(g_nPlainRuns.load(), 1);

    // A job resumed without a body reports its empty run as done.
    JobThread empty;
    ASSERT_TRUE(empty.Start(nullptr, "EmptyJob", vexa::kThreadPriorityIndexNormal, 0));
    empty.Resume();
    empty.Wait();
    EXPECT_EQ(empty.IsDone(), 1);
}

// The shared lock is made once per run (a second creation keeps it), is a
// usable recursive lock, and is let go at the end; without a context there
// is none.
TEST_F(JobThreadTest, TheSharedLockIsMadeOnceAndLetGoAtTheEnd)
{
    ASSERT_EQ(GetJobThreadSharedLock(), nullptr);
    EXPECT_FALSE(CreateJobThreadSharedLock(nullptr));
    EXPECT_EQ(GetJobThreadSharedLock(), nullptr);

    ASSERT_TRUE(CreateJobThreadSharedLock(m_pContext));
    vexa::EngineLock* const pLock = GetJobThreadSharedLock();
    ASSERT_NE(pLock, nullptr);
    EXPECT_TRUE(CreateJobThreadSharedLock(m_pContext));
    EXPECT_EQ(GetJobThreadSharedLock(), pLock) << "an existing lock is kept";
    EXPECT_EQ(pLock->GetRefCount(), 1);
    {
        vexa::EngineLockGuard guard(pLock);
        EXPECT_TRUE(pLock->TryEnter()) << "the section is recursive";
        pLock->Leave();
    }

    ReleaseJobThreadSharedLock();
    EXPECT_EQ(GetJobThreadSharedLock(), nullptr);
    ReleaseJobThreadSharedLock();
    EXPECT_EQ(GetJobThreadSharedLock(), nullptr);
}

TEST(JobThread, WithoutAnEngineContextThereIsNoThreadAndNothingHappens)
{
    ASSERT_EQ(vexa::GetEngineContext(), nullptr);
    JobThread job;
    EXPECT_FALSE(job.StartFunction([] {}, "NoContext", vexa::kThreadPriorityIndexNormal, 0));
    EXPECT_FALSE(job.HasThread());
    job.Resume();
    EXPECT_EQ(job.IsDone(), 1);
    job.Stop();
    // A job that was never started stops without doing anything.
    JobThread idle;
    idle.Stop();
    EXPECT_EQ(idle.IsDone(), 1);
}

} // namespace
