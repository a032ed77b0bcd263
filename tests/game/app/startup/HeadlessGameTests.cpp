#include "game/app/startup/HeadlessGame.h"

#include "game/data/world/GorvData.h"
#include "game/screens/title/PendingTitle.h"
#include "game/services/baselib/BaseLibLog.h"
#include "tests/support/GameStatesTest.h"

#include <gtest/gtest.h>

namespace {

class HeadlessGameTest : public testsupport::CGameStatesTest {};

// The run waits for the title; with no world to load the scenario into, the
// start fails, the exit is asked for and the run counts as failed; nothing
// happens after that, and a turn limit below 1 is 1.
TEST_F(HeadlessGameTest, AStartThatCannotLoadTheScenarioEndsTheRunFailed)
{
    ASSERT_EQ(GetGorvData(), nullptr);
    baselib::CBaseLibLog log;
    CHeadlessGame game(0, log);
    CApp app;
    app.SetUpdateObserver(&game);

    game.OnGameStatesUpdated(app);
    EXPECT_FALSE(game.IsGameStarted()) << "no title on top yet";
    EXPECT_FALSE(app.IsExitRequested());

    PushGameState<CTitleState>("CTitleState");
    Update();
    game.OnGameStatesUpdated(app);
    EXPECT_TRUE(game.IsGameStarted());
    EXPECT_TRUE(game.HasFailed());
    EXPECT_FALSE(game.IsComplete());
    EXPECT_TRUE(app.IsExitRequested());
    EXPECT_FALSE(IsGameStartInitializationComplete()) << "no game was started";
    EXPECT_EQ(GetGameStateManager().GetQueueCount(), 0u) << "the title stays";

    game.OnGameStatesUpdated(app);
    EXPECT_EQ(game.GetTurnsPlayed(), 0);
    EXPECT_FALSE(game.HasGameEnded());
}

} // namespace
