#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineThread.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "tests/engine/platform/context/ContextTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

using namespace vexa;
using contexttest::CTestAllocator;
using contexttest::kNoFileService;

namespace {

class EngineThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pContext = AcquireEngineContext(&m_allocator, &kNoFileService);
        ASSERT_NE(m_pContext, nullptr);
        m_nContextBlocks = m_allocator.GetUsedBlockCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_allocator.GetUsedBlockCount(), m_nContextBlocks) << "a thread object was not freed";
        ReleaseLocked(m_pContext);
    }

    CTestAllocator m_allocator;
    EngineContext* m_pContext = nullptr;
    std::int64_t m_nContextBlocks = 0;
};

struct SProbe {
    std::atomic<bool> m_bRan{false};
    std::atomic<EngineThread*> m_pSeenThread{nullptr};
    std::atomic<std::uint32_t> m_nSeenThreadId{0};
    std::uint32_t m_nExitCode = 0;
    host::CEvent* m_pHold = nullptr; // when set, the entry waits for it before returning
};

std::uint32_t ProbeEntry(EngineThread* pThread, void* pUserData)
{
    auto* const pProbe = static_cast<SProbe*>(pUserData);
    pProbe->m_pSeenThread = pThread;
    pProbe->m_nSeenThreadId = host::CurrentThreadId();
    pProbe->m_bRan = true;
    if (pProbe->m_pHold) pProbe->m_pHold->Wait();
    return pProbe->m_nExitCode;
}

void WaitUntilParked(const EngineThread& thread)
{
    while (!thread.IsWaitingForStart()) host::YieldThread();
}

TEST_F(EngineThreadTest, TheEntryRunsOnlyAfterTheStartSignal)
{
    SProbe probe;
    probe.m_nExitCode = 7;
    EngineThread* const pThread = CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0, 3, "Probe");
    ASSERT_NE(pThread, nullptr);
    WaitUntilParked(*pThread);
    EXPECT_FALSE(probe.m_bRan) << "the entry ran before its creator signalled";
    EXPECT_EQ(pThread->GetRefCount(), 2) << "creator and thread each hold one";

    pThread->SignalStart();
    EXPECT_EQ(WaitThreadExit(pThread), 7u);
    EXPECT_TRUE(probe.m_bRan);
    EXPECT_EQ(probe.m_pSeenThread.load(), pThread);
    EXPECT_EQ(probe.m_nSeenThreadId.load(), pThread->GetThreadId());
    EXPECT_NE(pThread->GetThreadId(), host::CurrentThreadId());
    EXPECT_EQ(pThread->GetUserData(), &probe);
    EXPECT_EQ(ReleaseLocked(pThread), 0);
}

TEST_F(EngineThreadTest, TheNameIsKeptWholeWhateverItsLength)
{
    const std::string szLong(300, 'n');
    const char* const names[] = {"VexaFsThread_Disc", "TivorLoadingThread", "Short", "", szLong.c_str()};
    for (const char* pszName : names) {
        SProbe probe;
        EngineThread* const pThread = CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0, 3, pszName);
        ASSERT_NE(pThread, nullptr) << pszName;
        EXPECT_TRUE(pThread->HasName());
        EXPECT_STREQ(pThread->GetName(), pszName);
        pThread->SignalStart();
        WaitThreadExit(pThread);
        ReleaseLocked(pThread);
    }

    SProbe probe;
    EngineThread* const pUnnamed = CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0, 3, nullptr);
    ASSERT_NE(pUnnamed, nullptr);
    EXPECT_FALSE(pUnnamed->HasName());
    EXPECT_EQ(pUnnamed->GetName(), nullptr);
    pUnnamed->SignalStart();
    WaitThreadExit(pUnnamed);
    ReleaseLocked(pUnnamed);
}

TEST_F(EngineThreadTest, AThreadEndedFirstIsFreedByTheCreatorsRelease)
{
    SProbe probe;
    EngineThread* const pThread = CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0, 3, "Worker");
    ASSERT_NE(pThread, nullptr);
    pThread->SignalStart();
    WaitThreadExit(pThread);
    EXPECT_EQ(pThread->GetRefCount(), 1) << "the thread let go of its reference";
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), m_nContextBlocks + 1);
    EXPECT_EQ(ReleaseLocked(pThread), 0);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), m_nContextBlocks);
}

TEST_F(EngineThreadTest, AThreadReleasedByItsCreatorFirstFreesItselfWhenItEnds)
{
    host::CEvent hold(host::EEventReset::kManual, false);
    SProbe probe;
    probe.m_pHold = &hold;
    EngineThread* const pThread = CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0, 3, "Worker");
    ASSERT_NE(pThread, nullptr);
    pThread->SignalStart();
    while (!probe.m_bRan) host::YieldThread();

    m_allocator.ForgetFrees();
    EXPECT_EQ(ReleaseLocked(pThread), 1);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), m_nContextBlocks + 1) << "freed while its thread still runs";

    hold.Set();
    ASSERT_TRUE(m_allocator.WaitForFree());
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), m_nContextBlocks);
}

TEST_F(EngineThreadTest, PriorityIndicesMapToThePlatformTable)
{
    const int expected[] = {-15, -2, -1, 0, 1, 2, 15};
    for (int nIndex = 0; nIndex < kThreadPriorityIndexCount; ++nIndex) {
        EXPECT_EQ(ThreadPriorityForIndex(nIndex), expected[nIndex]) << nIndex;
        SProbe probe;
        EngineThread* const pThread = CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0x8000, nIndex, "P");
        ASSERT_NE(pThread, nullptr);
        EXPECT_EQ(pThread->GetPriority(), expected[nIndex]);
        pThread->SignalStart();
        WaitThreadExit(pThread);
        ReleaseLocked(pThread);
    }
    EXPECT_EQ(ThreadPriorityForIndex(-1), 0);
    EXPECT_EQ(ThreadPriorityForIndex(7), 0);
}

TEST_F(EngineThreadTest, CreationFailsCleanly)
{
    SProbe probe;
    EXPECT_EQ(CreateNamedThread(nullptr, &ProbeEntry, &probe, 0, 3, "X"), nullptr);
    EXPECT_EQ(CreateNamedThread(m_pContext, nullptr, &probe, 0, 3, "X"), nullptr);
    EXPECT_EQ(CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0, -1, "X"), nullptr);
    EXPECT_EQ(CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0, 7, "X"), nullptr);
    m_allocator.FailAfter(0);
    EXPECT_EQ(CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0, 3, "X"), nullptr);
    m_allocator.FailAfter(-1);
    EXPECT_FALSE(probe.m_bRan);
    EXPECT_EQ(WaitThreadExit(nullptr), host::kStillActive);
}

TEST_F(EngineThreadTest, ThreadsAreTakenFromTheContextAllocatorWithTheEngineSystemTag)
{
    SProbe probe;
    const std::int64_t nTagged = m_allocator.GetUsedSizeByTag(kTagEngineSystem);
    EngineThread* const pThread = CreateNamedThread(m_pContext, &ProbeEntry, &probe, 0, 3, "Tagged");
    ASSERT_NE(pThread, nullptr);
    EXPECT_GE(m_allocator.GetUsedSizeByTag(kTagEngineSystem) - nTagged,
              static_cast<std::int64_t>(sizeof(EngineThread) + std::strlen("Tagged") + 1));
    pThread->SignalStart();
    WaitThreadExit(pThread);
    ReleaseLocked(pThread);
}

} // namespace
