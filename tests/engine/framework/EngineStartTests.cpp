#include "engine/framework/EngineStart.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineStart, StartsTheContextItsFileServiceAndTheProcessFrameworkAndStopsThemInReverse)
{
    pelk::CEngineStart engine;
    EXPECT_TRUE(engine.Stop()) << "nothing started, nothing kept";
    for (int nRound = 0; nRound < 2; ++nRound) {
        ASSERT_TRUE(engine.Start(vexa::MakeApplicationFileServiceConfig())) << "round " << nRound;
        vexa::EngineContext* const pContext = engine.GetEngineContext();
        ASSERT_NE(engine.GetFileService(), nullptr);
        EXPECT_EQ(vexa::GetEngineContext(), pContext) << "it is the process's context";
        ASSERT_NE(pelk::GetFrameworkContext(), nullptr);
        EXPECT_EQ(pelk::GetFrameworkContext()->GetFileService(), engine.GetFileService());

        EXPECT_TRUE(engine.Start(vexa::MakeApplicationFileServiceConfig())) << "a second start is a no-op";
        EXPECT_EQ(engine.GetEngineContext(), pContext);

        EXPECT_TRUE(engine.Stop());
        EXPECT_FALSE(engine.IsStarted());
        EXPECT_EQ(engine.GetFileService(), nullptr);
        EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
        EXPECT_EQ(vexa::GetEngineContext(), nullptr);
    }
}

TEST(EngineStart, AFailedStartLeavesNothingStarted)
{
    vexa::FileServiceConfig noFileService = vexa::MakeApplicationFileServiceConfig();
    noFileService.m_nFlags = 0;
    struct Case {
        const char* pszWhat;
        vexa::FileServiceConfig config;
        std::size_t nAllocatorBytes;
    };
    const Case cases[] = {
        {"no room for the context", vexa::MakeApplicationFileServiceConfig(), 256},
        {"no room for the file service's tables", vexa::MakeApplicationFileServiceConfig(), 16 << 10},
        {"a context without a file service", noFileService, pelk::kEngineStartAllocatorBytes},
    };
    for (const Case& c : cases) {
        pelk::CEngineStart engine;
        EXPECT_FALSE(engine.Start(c.config, c.nAllocatorBytes)) << c.pszWhat;
        EXPECT_FALSE(engine.IsStarted()) << c.pszWhat;
        EXPECT_EQ(pelk::GetFrameworkContext(), nullptr) << c.pszWhat;
        EXPECT_EQ(vexa::GetEngineContext(), nullptr) << c.pszWhat;
    }
}

TEST(EngineStart, StopSaysWhenAnotherHolderKeepsTheContext)
{
    pelk::CEngineStart engine;
    ASSERT_TRUE(engine.Start(vexa::MakeApplicationFileServiceConfig()));
    vexa::EngineContext* const pOther = vexa::AcquireEngineContext(nullptr, nullptr);
    ASSERT_EQ(pOther, engine.GetEngineContext()) << "an existing context gains a reference";
    EXPECT_FALSE(engine.Stop());
    EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
    EXPECT_EQ(vexa::GetEngineContext(), pOther);
    EXPECT_EQ(vexa::ReleaseLocked(pOther), 0);
}

} // namespace
