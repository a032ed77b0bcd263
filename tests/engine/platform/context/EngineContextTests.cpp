#include "engine/platform/context/EngineContext.h"
#include "host/Clock.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "tests/engine/platform/context/ContextTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vexa;
using contexttest::CTestAllocator;
using contexttest::kNoFileService;

namespace {

// Every test leaves the process without a context, so tests do not see each
// other's.
class EngineContextTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(GetEngineContext(), nullptr) << "a test left the process context behind";
        SetPlatformInfoQuery(nullptr);
    }

    CTestAllocator m_allocator;
};

TEST_F(EngineContextTest, AcquiringTwiceGivesTheSameContextAndTheLastReleaseShutsItDown)
{
    EngineContext* const pFirst = AcquireEngineContext(&m_allocator, &kNoFileService);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(GetEngineContext(), pFirst);
    EXPECT_EQ(pFirst->GetRefCount(), 1);
    EXPECT_EQ(pFirst->GetAllocator(), &m_allocator);
    EXPECT_EQ(pFirst->GetFileService(), nullptr);
    EXPECT_FALSE(pFirst->IsInBlock());

    // A later acquisition ignores its allocator and parameters.
    EngineContext* const pSecond = AcquireEngineContext(nullptr, nullptr);
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(pFirst->GetRefCount(), 2);

    EXPECT_EQ(ReleaseLocked(pFirst), 1);
    EXPECT_EQ(GetEngineContext(), pFirst);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 1);

    EXPECT_EQ(ReleaseLocked(pSecond), 0);
    EXPECT_EQ(GetEngineContext(), nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

TEST_F(EngineContextTest, AContextIsTakenFromTheAllocatorWithTheEngineSystemTag)
{
    EngineContext* const pContext = AcquireEngineContext(&m_allocator, &kNoFileService);
    ASSERT_NE(pContext, nullptr);
    EXPECT_EQ(m_allocator.GetUsedSizeByTag(kTagEngineSystem), m_allocator.GetUsedSize());
    EXPECT_GE(m_allocator.GetUsedSize(), static_cast<std::int64_t>(sizeof(EngineContext)));
    ReleaseLocked(pContext);
}

TEST_F(EngineContextTest, NoContextWithoutAThreadSafeAllocatorOrMemory)
{
    EXPECT_EQ(AcquireEngineContext(nullptr, &kNoFileService), nullptr);

    m_allocator.SetThreadSafe(false);
    EXPECT_EQ(AcquireEngineContext(&m_allocator, &kNoFileService), nullptr);
    m_allocator.SetThreadSafe(true);

    m_allocator.FailAfter(0);
    EXPECT_EQ(AcquireEngineContext(&m_allocator, &kNoFileService), nullptr);
    EXPECT_EQ(GetEngineContext(), nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

TEST_F(EngineContextTest, TheDefaultParametersAskForAFileService)
{
    EXPECT_EQ(kDefaultEngineContextParams.m_nFileServiceFlags, 0x20007u);
    EXPECT_EQ(kDefaultEngineContextParams.m_nHandleCount, 5);
    EXPECT_EQ(kDefaultEngineContextParams.m_nExtraMounts, 0);
    EXPECT_EQ(kDefaultEngineContextParams.m_nWorkerPriority, 1);
    EXPECT_EQ(kDefaultEngineContextParams.m_nBlockCacheBytes, 0);
    EXPECT_EQ(kDefaultEngineContextParams.m_nMirrorEntries, 0);
    EXPECT_EQ(kDefaultEngineContextParams.m_pAdoptContext, nullptr);
}

TEST_F(EngineContextTest, ABlockNoLargerThanTheContextGivesNone)
{
    alignas(16) static std::byte block[sizeof(EngineContext) + 64];
    EXPECT_EQ(AcquireEngineContextInBlock(block, sizeof(EngineContext), &kNoFileService), nullptr);
    EXPECT_EQ(AcquireEngineContextInBlock(block, sizeof(EngineContext) - 1, &kNoFileService), nullptr);
    EXPECT_EQ(AcquireEngineContextInBlock(nullptr, 1 << 16, &kNoFileService), nullptr);
    // Room for the context but not for an allocator beside it: none, and no
    // half-made context stays behind.
    EXPECT_EQ(AcquireEngineContextInBlock(block, sizeof block, &kNoFileService), nullptr);
    EXPECT_EQ(GetEngineContext(), nullptr);
}

TEST_F(EngineContextTest, AContextInABlockLivesAtItsEndAndAllocatesFromTheRest)
{
    constexpr std::size_t kBlockBytes = 64 * 1024;
    const auto pBlock = std::make_unique<std::byte[]>(kBlockBytes);
    std::byte* const pBegin = pBlock.get();
    std::byte* const pEnd = pBegin + kBlockBytes;

    EngineContext* const pContext = AcquireEngineContextInBlock(pBegin, kBlockBytes, &kNoFileService);
    ASSERT_NE(pContext, nullptr);
    EXPECT_TRUE(pContext->IsInBlock());
    EXPECT_EQ(GetEngineContext(), pContext);
    EXPECT_EQ(pContext->GetRefCount(), 1);
    const auto* const pContextBytes = reinterpret_cast<const std::byte*>(pContext);
    EXPECT_GE(pContextBytes, pEnd - sizeof(EngineContext) - alignof(EngineContext));
    EXPECT_LE(pContextBytes + sizeof(EngineContext), pEnd);

    IMemoryAllocator* const pAllocator = pContext->GetAllocator();
    ASSERT_NE(pAllocator, nullptr);
    EXPECT_TRUE(pAllocator->IsThreadSafe());
    void* const pObject = pAllocator->Allocate(1000, &kAllocationTagEngineSystem);
    ASSERT_NE(pObject, nullptr);
    EXPECT_GE(static_cast<std::byte*>(pObject), pBegin);
    EXPECT_LE(static_cast<std::byte*>(pObject) + 1000, pContextBytes);
    pAllocator->Free(pObject);

    // A second acquisition, in a block or not, adds a reference.
    EXPECT_EQ(AcquireEngineContextInBlock(pBegin, kBlockBytes, &kNoFileService), pContext);
    EXPECT_EQ(AcquireEngineContext(&m_allocator, &kNoFileService), pContext);
    EXPECT_EQ(pContext->GetRefCount(), 3);
    ReleaseLocked(pContext);
    ReleaseLocked(pContext);
    EXPECT_EQ(ReleaseLocked(pContext), 0);
    EXPECT_EQ(GetEngineContext(), nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

TEST_F(EngineContextTest, ParametersNamingAContextAdoptIt)
{
    EngineContext* const pContext = AcquireEngineContext(&m_allocator, &kNoFileService);
    ASSERT_NE(pContext, nullptr);
    SEngineContextParams params;
    params.m_pAdoptContext = pContext;
    alignas(16) static std::byte block[4096];
    EXPECT_EQ(AcquireEngineContextInBlock(block, sizeof block, &params), pContext);
    EXPECT_EQ(pContext->GetRefCount(), 2);
    ReleaseLocked(pContext);
    ReleaseLocked(pContext);
}

struct SClockCase {
    SPlatformInfo m_info;
    bool m_bUsesCounter;
    std::int64_t m_nFrequency;
};

SPlatformInfo g_stoodInPlatform;
SPlatformInfo StoodInPlatform()
{
    return g_stoodInPlatform;
}

TEST_F(EngineContextTest, WithoutATimeStampCounterTheClockCountsMilliseconds)
{
    const SClockCase cases[] = {
        {{true, true, true}, true, host::kCounterFrequency},
        {{true, false, true}, false, 1000}, // no time-stamp counter
        {{true, true, false}, false, 1000}, // the counter gives no frequency
        {{false, true, true}, false, 1000}, // no CPU information: the flag is not believed
    };
    for (const SClockCase& c : cases) {
        g_stoodInPlatform = c.m_info;
        SetPlatformInfoQuery(&StoodInPlatform);
        EngineContext* const pContext = AcquireEngineContext(&m_allocator, &kNoFileService);
        ASSERT_NE(pContext, nullptr);
        const std::string what = "cpu info " + std::to_string(c.m_info.m_bCpuInfoAvailable) + ", tsc " +
                                 std::to_string(c.m_info.m_bTimeStampCounter) + ", counter " +
                                 std::to_string(c.m_info.m_bCounterAvailable);
        EXPECT_EQ(pContext->IsCpuInfoAvailable(), c.m_info.m_bCpuInfoAvailable) << what;
        EXPECT_EQ(pContext->HasTimeStampCounter(),
                  c.m_info.m_bCpuInfoAvailable && c.m_info.m_bTimeStampCounter)
            << what;
        EXPECT_EQ(pContext->UsesPerformanceCounter(), c.m_bUsesCounter) << what;
        EXPECT_EQ(pContext->GetCounterFrequency(), c.m_nFrequency) << what;
        EXPECT_EQ(GetTimeCounterFrequency(), c.m_nFrequency) << what;

        // The counter runs at the frequency the context gives: over a 3 ms
        // sleep it advances by about 3 ms' worth of ticks.
        const std::int64_t nBefore = GetTimeCounter();
        host::SleepMs(3);
        const std::int64_t nElapsed = GetTimeCounter() - nBefore;
        EXPECT_GE(nElapsed, 2 * c.m_nFrequency / 1000) << what;
        EXPECT_LT(nElapsed, c.m_nFrequency) << what;
        ReleaseLocked(pContext);
    }
    // Without a process context the counter counts milliseconds, and says so.
    ASSERT_EQ(GetEngineContext(), nullptr);
    EXPECT_EQ(GetTimeCounterFrequency(), 1000);
}

TEST_F(EngineContextTest, TheHostMachineHasAHighResolutionCounter)
{
    const SPlatformInfo info = QueryPlatformInfo();
    EXPECT_TRUE(info.m_bCounterAvailable);
    EXPECT_TRUE(info.m_bCpuInfoAvailable);
}

TEST_F(EngineContextTest, GetTimeCounterReadsTheCounterWhenTheContextUsesIt)
{
    g_stoodInPlatform = {true, true, true};
    SetPlatformInfoQuery(&StoodInPlatform);
    EngineContext* const pContext = AcquireEngineContext(&m_allocator, &kNoFileService);
    ASSERT_NE(pContext, nullptr);
    const std::int64_t nBefore = GetTimeCounter();
    const std::int64_t nHost = host::QueryCounter();
    const std::int64_t nAfter = GetTimeCounter();
    EXPECT_LE(nBefore, nHost);
    EXPECT_LE(nHost, nAfter);
    ReleaseLocked(pContext);
}

class CRecordingLink final : public CShutdownChainLink {
public:
    CRecordingLink(std::vector<std::string>& calls, std::string szName)
        : m_calls(calls), m_szName(std::move(szName))
    {
    }
    void ReleaseAtShutdown() override
    {
        // The context is still the process context while its chain goes.
        m_calls.push_back(m_szName + (GetEngineContext() != nullptr ? "" : " after the context"));
    }

private:
    std::vector<std::string>& m_calls;
    std::string m_szName;
};

// A member that frees itself when released, as counted engine objects do.
class CSelfFreeingLink final : public CShutdownChainLink {
public:
    explicit CSelfFreeingLink(std::vector<std::string>& calls) : m_calls(calls) {}
    void ReleaseAtShutdown() override
    {
        m_calls.push_back("self-freeing");
        delete this;
    }

private:
    std::vector<std::string>& m_calls;
};

TEST_F(EngineContextTest, ShutdownReleasesTheChainFirstToLastOnce)
{
    std::vector<std::string> calls;
    CRecordingLink first(calls, "first");
    CRecordingLink second(calls, "second");
    CRecordingLink third(calls, "third");

    EngineContext* const pContext = AcquireEngineContext(&m_allocator, &kNoFileService);
    ASSERT_NE(pContext, nullptr);
    pContext->AddToShutdownChain(&first);
    pContext->AddToShutdownChain(new CSelfFreeingLink(calls));
    pContext->AddToShutdownChain(&second);
    pContext->AddToShutdownChain(&third);
    pContext->AddToShutdownChain(&second); // already on the chain: stays where it is
    pContext->AddToShutdownChain(nullptr);

    EXPECT_EQ(AcquireEngineContext(nullptr, nullptr), pContext);
    ReleaseLocked(pContext);
    EXPECT_TRUE(calls.empty()) << "the chain goes only with the last reference";
    ReleaseLocked(pContext);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self-freeing", "second", "third"}));
}

TEST_F(EngineContextTest, ThreadsAcquiringAndReleasingAtOnceShareOneLiveContext)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 300;
    host::CEvent go(host::EEventReset::kManual, false);
    std::atomic<int> nFailures{0};
    std::vector<std::unique_ptr<host::CThread>> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(std::make_unique<host::CThread>(
            [&] {
                go.Wait();
                for (int n = 0; n < kRounds; ++n) {
                    EngineContext* const pContext = AcquireEngineContext(&m_allocator, &kNoFileService);
                    if (!pContext || pContext->GetRefCount() < 1) {
                        ++nFailures;
                        continue;
                    }
                    // The context is live while it is held.
                    if (pContext->GetAllocator() != &m_allocator) ++nFailures;
                    ReleaseLocked(pContext);
                }
                return 0u;
            },
            "ctx"));
        threads.back()->Resume();
    }
    go.Set();
    for (auto& pThread : threads) pThread->Wait();
    EXPECT_EQ(nFailures.load(), 0);
    EXPECT_EQ(GetEngineContext(), nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

} // namespace
