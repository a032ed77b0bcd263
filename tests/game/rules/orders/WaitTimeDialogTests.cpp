#include "game/data/world/RuleHooks.h"
#include "game/rules/orders/WaitTimeDialog.h"
#include "tests/support/GameStateRequestRecorder.h"
#include "tests/support/GameStatesTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class WaitTimeDialogTest : public testsupport::CGameStatesTest {
protected:
    // Runs the script in a state's update until it returns, noting in the
    // log each wait state while it is the top of the stack.
    void RunScript(const std::function<void()>& script)
    {
        RunScriptedState(script, [this] {
            const auto* const pWait = dynamic_cast<const CWaitTimeDialogState*>(GetGameStateManager().GetTopState());
            if (!pWait) return;
            m_waits.push_back(pWait->GetParam());
            m_log.push_back(std::string("shown ") + pWait->m_szName);
        });
    }

    std::vector<CWaitTimeDialogState::SParam> m_waits;
    std::vector<std::string> m_log;
};

TEST_F(WaitTimeDialogTest, PushesTheWaitAndParksTheCallerUntilItEnds)
{
    bool bSkipped = false;
    RunScript([&] {
        OpenWaitTimeDialog(500, &bSkipped, 1);
        m_log.push_back("returned");
    });
    ASSERT_EQ(m_waits.size(), 1u);
    EXPECT_EQ(m_waits[0].m_nWaitKind, 500);
    EXPECT_EQ(m_waits[0].m_pData, &bSkipped);
    EXPECT_EQ(m_waits[0].m_nValue, 1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"shown CDialogGameStateBase<CCmnWaitTimeDialog>", "returned"}));
    EXPECT_FALSE(bSkipped);

    // The rules' timed wait goes through the launcher and reports a skip,
    // which only a wait that may be skipped takes.
    SetPendingScreenAnswer(CWaitTimeDialogState::kClassName, CWaitTimeDialogState::kSkippedAnswer);
    bool bRuleSkipped = false;
    bool bFixedSkipped = false;
    RunScript([&] {
        bRuleSkipped = GetRuleDialogs().RunTimedWait(500);
        OpenWaitTimeDialog(500, &bFixedSkipped, 0);
    });
    EXPECT_TRUE(bRuleSkipped);
    EXPECT_FALSE(bFixedSkipped);
    EXPECT_EQ(m_waits.size(), 3u);
}

TEST_F(WaitTimeDialogTest, ModeOneOrNoCurrentStateDoesNotWait)
{
    {
        worldbuild::CRecordingGameStateRequests requests;
        requests.m_bModeOne = true;
        RunScript([] { OpenWaitTimeDialog(500, nullptr, 1); });
        EXPECT_TRUE(m_waits.empty());
    }
    // Outside a state's update there is no current state: nothing waits.
    OpenWaitTimeDialog(500, nullptr, 1);
    EXPECT_FALSE(GetRuleDialogs().RunTimedWait(500));
    EXPECT_FALSE(GetGameStateManager().HasPendingRequests());
}

} // namespace
