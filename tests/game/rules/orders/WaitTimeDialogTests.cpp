#include "game/data/world/RuleHooks.h"
#include "game/rules/orders/WaitTimeDialog.h"
#include "tests/support/FakeGameStates.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CFakeGameStateManager;

TEST(WaitTimeDialog, PushesTheWaitAndParksTheCallerUntilItEnds)
{
    CFakeGameStateManager manager;
    bool bSkipped = false;
    OpenWaitTimeDialog(500, &bSkipped, 1);
    const auto pushes = manager.WaitPushes();
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].m_nWaitKind, 500);
    EXPECT_EQ(pushes[0].m_pData, &bSkipped);
    EXPECT_EQ(pushes[0].m_nValue, 1);
    EXPECT_EQ(manager.ParkedCount(), 1);
    EXPECT_FALSE(bSkipped);

    // The rules' timed wait goes through the launcher and reports a skip.
    manager.m_bSkipWaits = true;
    EXPECT_TRUE(GetRuleDialogs().RunTimedWait(500));
    EXPECT_EQ(manager.ParkedCount(), 2);
}

TEST(WaitTimeDialog, ModeOneOrNoCurrentStateDoesNotWait)
{
    struct Case {
        bool m_bModeOne;
        bool m_bHasCurrentState;
    };
    const Case cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        CFakeGameStateManager manager;
        manager.m_bModeOne = c.m_bModeOne;
        manager.m_bHasCurrentState = c.m_bHasCurrentState;
        OpenWaitTimeDialog(500, nullptr, 1);
        EXPECT_TRUE(manager.WaitPushes().empty());
        EXPECT_EQ(manager.ParkedCount(), 0);
    }
    // Without a game-state host nothing waits either.
    EXPECT_FALSE(GetRuleDialogs().RunTimedWait(500));
}

} // namespace
