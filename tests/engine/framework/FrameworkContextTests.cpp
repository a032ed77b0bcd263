#include "engine/framework/FrameworkContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

std::uint32_t CountRun(vexa::EngineThread*, void* pUserData)
{
    ++*static_cast<std::atomic<int>*>(pUserData);
    return 3;
}

TEST(FrameworkContext, CreatesNamedThreadsOnTheEngineContextAndHasNoFileServiceWhenItHasNone)
{
    constexpr std::size_t kBlockBytes = 256 * 1024;
    const auto pBlock = std::make_unique<std::byte[]>(kBlockBytes);
    const vexa::SEngineContextParams params{};
    vexa::EngineContext* const pEngine =
        vexa::AcquireEngineContextInBlock(pBlock.get(), kBlockBytes, &params);
    ASSERT_NE(pEngine, nullptr);

    pelk::CFrameworkContext framework(pEngine);
    EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
    pelk::SetFrameworkContext(&framework);
    EXPECT_EQ(pelk::GetFrameworkContext(), &framework);
    EXPECT_EQ(framework.GetEngineContext(), pEngine);
    EXPECT_EQ(framework.GetFileService(), nullptr);

    std::atomic<int> nRuns{0};
    vexa::EngineThread* const pThread =
        framework.CreateNamedThread(&CountRun, &nRuns, 0, 3, "TivorLoadingThread");
    ASSERT_NE(pThread, nullptr);
    EXPECT_STREQ(pThread->GetName(), "TivorLoadingThread");
    pThread->SignalStart();
    EXPECT_EQ(vexa::WaitThreadExit(pThread), 3u);
    EXPECT_EQ(nRuns.load(), 1);
    vexa::ReleaseLocked(pThread);

    pelk::SetFrameworkContext(nullptr);
    EXPECT_EQ(vexa::ReleaseLocked(pEngine), 0);
}

TEST(FrameworkContext, FrontsTheFileServiceOfTheEngineContext)
{
    constexpr std::size_t kBlockBytes = 1 << 20;
    const auto pBlock = std::make_unique<std::byte[]>(kBlockBytes);
    vexa::EngineContext* const pEngine = vexa::AcquireEngineContextInBlock(pBlock.get(), kBlockBytes, nullptr);
    ASSERT_NE(pEngine, nullptr);
    ASSERT_NE(pEngine->GetFileService(), nullptr) << "the default parameters ask for one";
    const pelk::CFrameworkContext framework(pEngine);
    EXPECT_EQ(framework.GetFileService(), pEngine->GetFileService());
    EXPECT_EQ(vexa::ReleaseLocked(pEngine), 0);
}

TEST(FrameworkContext, WithoutAnEngineContextNothingIsMade)
{
    const pelk::CFrameworkContext framework(nullptr);
    EXPECT_EQ(framework.GetFileService(), nullptr);
    std::atomic<int> nRuns{0};
    EXPECT_EQ(framework.CreateNamedThread(&CountRun, &nRuns, 0, 3, "x"), nullptr);
}

} // namespace
