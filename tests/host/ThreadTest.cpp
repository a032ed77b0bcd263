#include "host/Thread.h"

#include "host/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace host {
namespace {

// Waits in these tests are bounded so that a fault fails the test instead
// of hanging it.
constexpr std::uint32_t kGuardMs = 10'000;

std::string OsNameOfCallingThread()
{
    char buffer[64] = {};
    if (::pthread_getname_np(::pthread_self(), buffer, sizeof buffer) != 0) {
        return "<getname failed>";
    }
    return buffer;
}

int NiceOfCallingThread()
{
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

TEST(Thread, EntryRunsOnlyAfterResumeAndReportsItsExitCode)
{
    CEvent entered(EEventReset::kManual);
    CEvent release(EEventReset::kManual);
    std::atomic<bool> bRan{false};
    CThread thread(
        [&] {
            bRan = true;
            entered.Set();
            release.Wait(kGuardMs);
            return 7u;
        },
        "Gate");
    ASSERT_TRUE(thread.IsCreated());

    // The thread exists (it has its id) but is parked at its gate.
    EXPECT_NE(thread.GetId(), 0u);
    EXPECT_EQ(entered.Wait(5), EWaitResult::kTimeout);
    EXPECT_FALSE(bRan);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), kStillActive);
    EXPECT_EQ(thread.Wait(0), EWaitResult::kTimeout);

    EXPECT_TRUE(thread.Resume());
    EXPECT_FALSE(thread.Resume()) << "the gate opens once";
    ASSERT_EQ(entered.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_EQ(thread.GetExitCode(), kStillActive) << "the entry is still blocked";
    EXPECT_EQ(thread.Wait(1), EWaitResult::kTimeout);

    release.Set();
    ASSERT_EQ(thread.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), 7u);
    EXPECT_EQ(thread.Wait(0), EWaitResult::kSignalled) << "an ended thread stays signalled";
}

std::uint32_t IncrementArgument(void* pArgument)
{
    return ++*static_cast<std::uint32_t*>(pArgument);
}

TEST(Thread, PlainFunctionEntryReceivesItsArgument)
{
    std::uint32_t nValue = 41;
    CThread thread;
    ASSERT_TRUE(thread.Create(&IncrementArgument, &nValue, "Plain"));
    thread.Resume();
    ASSERT_EQ(thread.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_EQ(thread.GetExitCode(), 42u);
    EXPECT_EQ(nValue, 42u);
}

TEST(Thread, EntryCapturesAreReleasedBeforeWaitReturns)
{
    auto pShared = std::make_shared<int>(0);
    CThread thread([pShared] { return static_cast<std::uint32_t>(*pShared); }, "Capture");
    thread.Resume();
    ASSERT_EQ(thread.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_EQ(pShared.use_count(), 1);
}

TEST(Thread, CreationRefusesBadRequestsAndAnObjectWithoutThreadFailsSoftly)
{
    CThread thread;
    EXPECT_FALSE(thread.Create(ThreadEntry{}, "Empty"));
    EXPECT_FALSE(thread.Create(static_cast<ThreadProc>(nullptr), nullptr, "Null"));
    EXPECT_FALSE(thread.IsCreated());
    EXPECT_EQ(thread.Wait(0), EWaitResult::kFailed);
    EXPECT_EQ(thread.Wait(kInfinite), EWaitResult::kFailed);
    EXPECT_FALSE(thread.Resume());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), kStillActive);
    EXPECT_EQ(thread.GetId(), 0u);
    EXPECT_EQ(thread.GetName(), "");

    ASSERT_TRUE(thread.Create([] { return 1u; }, "First"));
    EXPECT_FALSE(thread.Create([] { return 2u; }, "Second")) << "one thread per object";
    thread.Resume();
    ASSERT_EQ(thread.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_EQ(thread.GetExitCode(), 1u);
    EXPECT_EQ(thread.GetName(), "First");
}

TEST(Thread, NameIsKeptWholeAndTheOsNameIsCutTo15Bytes)
{
    struct Case {
        std::string name;
        std::string osName;
    };
    const Case cases[] = {
        {"AI", "AI"},
        {"StateThread0", "StateThread0"},
        {"Exactly15Bytes!", "Exactly15Bytes!"},
        {"VexaFsThread_Disc", "VexaFsThread_Di"},
        {"TivorLoadingThread", "TivorLoadingThr"},
        {"PELKRingCacheLoadingThread", "PELKRingCacheLo"},
        // "zlib_worker_" and two 2-byte characters: the cut at 15 would split
        // the second one, so it goes whole.
        {"zlib_worker_\xC3\xA4\xC3\xA4", "zlib_worker_\xC3\xA4"},
    };
    for (const Case& c : cases) {
        std::string szSeen;
        CThread thread(
            [&szSeen] {
                szSeen = OsNameOfCallingThread();
                return 0u;
            },
            c.name);
        ASSERT_TRUE(thread.IsCreated()) << c.name;
        thread.Resume();
        ASSERT_EQ(thread.Wait(kGuardMs), EWaitResult::kSignalled) << c.name;
        EXPECT_EQ(thread.GetName(), c.name);
        EXPECT_EQ(szSeen, c.osName) << c.name;
    }
}

TEST(Thread, CallingThreadCanRenameItselfAndGetsAStableId)
{
    std::string szSeen;
    std::uint32_t nIdFirst = 0;
    std::uint32_t nIdSecond = 0;
    CThread thread(
        [&] {
            nIdFirst = CurrentThreadId();
            SetCurrentThreadName("PELKTaskScheduler12");
            szSeen = OsNameOfCallingThread();
            nIdSecond = CurrentThreadId();
            return 0u;
        },
        "");
    ASSERT_TRUE(thread.IsCreated());
    EXPECT_EQ(thread.GetName(), "");
    thread.Resume();
    ASSERT_EQ(thread.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_EQ(szSeen, "PELKTaskSchedul");
    EXPECT_EQ(nIdFirst, nIdSecond);
    EXPECT_EQ(nIdFirst, thread.GetId());
    EXPECT_NE(nIdFirst, CurrentThreadId());
}

TEST(Thread, PriorityIsRecordedAndNeverFailsCreation)
{
    const int priorities[] = {kThreadPriorityIdle,        kThreadPriorityLowest,  kThreadPriorityBelowNormal,
                              kThreadPriorityNormal,      kThreadPriorityAboveNormal, kThreadPriorityHighest,
                              kThreadPriorityTimeCritical};
    for (const int nPriority : priorities) {
        CThread thread([] { return 0u; }, "Priority", 0, nPriority);
        ASSERT_TRUE(thread.IsCreated()) << nPriority;
        EXPECT_EQ(thread.GetPriority(), nPriority);
        thread.SetPriority(kThreadPriorityBelowNormal);
        EXPECT_EQ(thread.GetPriority(), kThreadPriorityBelowNormal);
        thread.Resume();
        ASSERT_EQ(thread.Wait(kGuardMs), EWaitResult::kSignalled);
        thread.SetPriority(nPriority); // after the end: recorded, not applied
        EXPECT_EQ(thread.GetPriority(), nPriority);
    }
}

TEST(Thread, IdlePriorityReachesTheOsAtCreationAndLater)
{
    // Lowering a thread's priority is always permitted, so this holds
    // without privileges.
    CThread created([] { return static_cast<std::uint32_t>(NiceOfCallingThread()); }, "Idle", 0,
                    kThreadPriorityIdle);
    created.Resume();
    ASSERT_EQ(created.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_EQ(created.GetExitCode(), 19u);

    CEvent entered;
    CEvent proceed;
    CThread changed(
        [&] {
            entered.Set();
            proceed.Wait(kGuardMs);
            return static_cast<std::uint32_t>(NiceOfCallingThread());
        },
        "Later");
    changed.Resume();
    ASSERT_EQ(entered.Wait(kGuardMs), EWaitResult::kSignalled);
    changed.SetPriority(kThreadPriorityIdle);
    proceed.Set();
    ASSERT_EQ(changed.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_EQ(changed.GetExitCode(), 19u);
}

TEST(Thread, SmallStackRequestsGetAtLeastTheMinimum)
{
    struct Case {
        std::uint32_t nRequested;
        std::size_t nAtLeast;
    };
    const Case cases[] = {
        {0x8000, kMinThreadStackBytes},
        {1, kMinThreadStackBytes},
        {2 * kMinThreadStackBytes + 1, 2 * kMinThreadStackBytes + 1},
    };
    for (const Case& c : cases) {
        std::size_t nStackBytes = 0;
        CThread thread(
            [&nStackBytes] {
                pthread_attr_t attributes;
                if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
                    ::pthread_attr_getstacksize(&attributes, &nStackBytes);
                    ::pthread_attr_destroy(&attributes);
                }
                return 0u;
            },
            "Stack", c.nRequested);
        ASSERT_TRUE(thread.IsCreated()) << c.nRequested;
        thread.Resume();
        ASSERT_EQ(thread.Wait(kGuardMs), EWaitResult::kSignalled);
        EXPECT_GE(nStackBytes, c.nAtLeast) << c.nRequested;
    }
}

TEST(Thread, DestroyingAThreadNeverResumedSkipsItsEntry)
{
    std::atomic<bool> bRan{false};
    {
        CThread thread(
            [&bRan] {
                bRan = true;
                return 0u;
            },
            "NeverResumed");
        ASSERT_TRUE(thread.IsCreated());
    }
    EXPECT_FALSE(bRan);
}

TEST(Thread, DestroyingARunningThreadWaitsForItsEntry)
{
    CEvent entered;
    CEvent release;
    std::atomic<bool> bFinished{false};
    auto pThread = std::make_unique<CThread>(
        [&] {
            entered.Set();
            release.Wait(kGuardMs);
            bFinished = true;
            return 0u;
        },
        "Joined");
    pThread->Resume();
    ASSERT_EQ(entered.Wait(kGuardMs), EWaitResult::kSignalled);
    release.Set();
    pThread.reset();
    EXPECT_TRUE(bFinished);
}

TEST(Thread, EntryMayDestroyItsOwnThreadObject)
{
    CEvent done(EEventReset::kManual);
    auto* pThread = new CThread;
    ASSERT_TRUE(pThread->Create(
        [&pThread, &done] {
            delete pThread; // cannot join itself: detaches instead
            pThread = nullptr;
            done.Set();
            return 0u;
        },
        "SelfDelete"));
    pThread->Resume();
    ASSERT_EQ(done.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_EQ(pThread, nullptr);
}

TEST(Thread, MovingKeepsTheThreadAndMovingOverOneEndsTheOld)
{
    std::atomic<bool> bOldRan{false};
    CThread moved([] { return 5u; }, "Moved");
    CThread target(
        [&bOldRan] {
            bOldRan = true;
            return 6u;
        },
        "Old");
    const std::uint32_t nId = moved.GetId();

    target = std::move(moved);
    EXPECT_FALSE(moved.IsCreated());
    EXPECT_FALSE(bOldRan) << "the replaced thread was never resumed";
    EXPECT_EQ(target.GetId(), nId);
    EXPECT_EQ(target.GetName(), "Moved");

    CThread kept(std::move(target));
    kept.Resume();
    ASSERT_EQ(kept.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_EQ(kept.GetExitCode(), 5u);
}

} // namespace
} // namespace host
