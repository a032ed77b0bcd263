#include "game/app/states/RootStates.h"

#include "game/map/PendingMapShutdown.h"
#include "game/screens/title/PendingTitle.h"
#include "game/ui/PendingControlLayer.h"

#include "tests/support/GameStatesTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RootStatesTest : public testsupport::CGameStatesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CGameStatesTest::SetUp());
        GetMapShutdownCalls().clear();
        SetGameStartInitializationComplete(false);
    }
    void TearDown() override
    {
        CGameStatesTest::TearDown();
        SetGameStartInitializationComplete(false);
    }
};

using Names = std::vector<std::string>;

TEST_F(RootStatesTest, TheRootStartsTheGameFlowAndStartsItAgainWhenEverythingAboveHasClosed)
{
    PushGameState<CRootState>("CRootState");
    Update(); // the root enters and, on top, asks for the game's top state
    EXPECT_EQ(StackNames(), (Names{"CRootState"}));
    EXPECT_TRUE(IsControlLayerInitialized());
    EXPECT_EQ(GetControlLayerEnabled(), 1);
    Update(); // that state enters and asks for the title
    Update();
    EXPECT_EQ(StackNames(), (Names{"CRootState", "CTivorGameState", "CTitleState"}));

    RequestCloseTopState();
    RequestCloseTopState();
    Update();
    EXPECT_EQ(StackNames(), (Names{"CRootState"}));
    Update();
    Update();
    EXPECT_EQ(StackNames(), (Names{"CRootState", "CTivorGameState", "CTitleState"}));
}

TEST_F(RootStatesTest, TheGamesTopStateEndsTheInGameManagersOnlyAfterAGameStart)
{
    PushGameState<CRootState>("CRootState");
    Update();
    Update();
    Update();
    const int nSteps = CPersonLineManager::GetInstance().GetStepCount();
    Update();
    EXPECT_EQ(CPersonLineManager::GetInstance().GetStepCount(), nSteps + 1);

    // Without a completed game start nothing is ended.
    RequestCloseTopState();
    RequestCloseTopState();
    Update();
    EXPECT_TRUE(GetMapShutdownCalls().empty());

    Update();
    Update();
    ASSERT_EQ(StackNames(), (Names{"CRootState", "CTivorGameState", "CTitleState"}));
    SetGameStartInitializationComplete(true);
    const int nTitleShutdowns = GetTitleObjectShutdownCount();
    RequestCloseTopState();
    RequestCloseTopState();
    Update();
    EXPECT_EQ(GetMapShutdownCalls(),
              (std::vector<std::string>{"map layout", "person lines", "3D sound", "overlays", "unit managers"}));
    EXPECT_EQ(GetTitleObjectShutdownCount(), nTitleShutdowns + 1);
}

} // namespace
