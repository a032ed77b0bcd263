#include "engine/gfx/material/MaterialFeatureResource.h"
#include "engine/platform/math/Noise.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/startup/StartupGlobals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& Trace()
{
    static std::vector<std::string> s_trace;
    return s_trace;
}

void BuildFirst()
{
    Trace().push_back("build first");
}
void ExitFirst()
{
    Trace().push_back("exit first");
}
void BuildSecond()
{
    Trace().push_back("build second");
}
void ExitSecond()
{
    Trace().push_back("exit second");
}
void PrintBuildA()
{
    std::fputs("build A\n", stderr);
}
void PrintExitA()
{
    std::fputs("exit A\n", stderr);
}
void PrintBuildB()
{
    std::fputs("build B\n", stderr);
}
void PrintExitB()
{
    std::fputs("exit B\n", stderr);
}

class StartupGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShutdownStartupGlobals();
        ASSERT_TRUE(ClearRegisteredStartupGlobals());
        Trace().clear();
    }
    void TearDown() override
    {
        ShutdownStartupGlobals();
        ClearRegisteredStartupGlobals();
    }
};

TEST(PostEffectFunctorNameHash, CountsTheFirstByteTwice)
{
    EXPECT_EQ(PostEffectFunctorNameHash("AB"), 65506u); // 65 + 65 x 31 + 66 x 961
    EXPECT_EQ(PostEffectFunctorNameHash("A"), 65u + 65u * 31);
    EXPECT_EQ(PostEffectFunctorNameHash(""), 0u);
    for (const SPostEffectFunctor& functor : kPostEffectFunctors)
        EXPECT_EQ(functor.m_nNameHash, PostEffectFunctorNameHash(functor.m_pszName)) << functor.m_pszName;
    EXPECT_STREQ(kPostEffectFunctors[3].m_pszName, "ImabeBasedColorCorrect");
}

TEST_F(StartupGlobalsTest, GlobalsAreBuiltInOrderAndLetGoInReverse)
{
    ASSERT_TRUE(RegisterStartupGlobal("first", &BuildFirst, &ExitFirst));
    ASSERT_TRUE(RegisterStartupGlobal("second", &BuildSecond, &ExitSecond));
    InitStartupGlobals();
    EXPECT_EQ(GetBuiltStartupGlobalCount(), GetBuiltInStartupGlobals().size() + 2);
    // Once built, nothing more can join and nothing is built twice.
    EXPECT_FALSE(RegisterStartupGlobal("late", &BuildFirst, nullptr));
    EXPECT_FALSE(ClearRegisteredStartupGlobals());
    InitStartupGlobals();
    ShutdownStartupGlobals();
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"build first", "build second", "exit second", "exit first"}));
    EXPECT_EQ(GetBuiltStartupGlobalCount(), 0u);
}

TEST_F(StartupGlobalsTest, ExitActionsRunAtProcessExitInReverseOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RegisterStartupGlobal("A", &PrintBuildA, &PrintExitA);
            RegisterStartupGlobal("B", &PrintBuildB, &PrintExitB);
            InitStartupGlobals();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "build A\nbuild B\nexit B\nexit A\n");
}

TEST_F(StartupGlobalsTest, TheBuiltGlobalsStartEmpty)
{
    InitStartupGlobals();
    // No message file is loaded: every message formats as the empty text.
    EXPECT_FALSE(GetMessageManager().IsLoaded());
    EXPECT_STREQ(FormatGameMessage(1), "");
    EXPECT_STREQ(GetMessageText(0), "");
    EXPECT_FALSE(GetDataMessageTables().IsLoaded());
    // The pools are built by the application later: the lists have no handle.
    EXPECT_FALSE(GetGlobalPersonList().HasHandle());
    EXPECT_FALSE(GetGlobalIntList().HasHandle());
    EXPECT_TRUE(vexa::GetMaterialFeatureResourceObject().IsEmpty());

    std::array<std::uint8_t, 256> expected{};
    vexa::InitNoisePermutation(expected);
    EXPECT_TRUE(std::ranges::equal(GetGlobalNoiseTable(), expected));
}

} // namespace
