#include "game/app/flow/TurnFlow.h"

#include "game/app/states/TutorialState.h"

#include <gtest/gtest.h>

namespace {

// The tutorial record is the game's one; each case puts it back.
class TurnFlowTest : public ::testing::Test {
protected:
    void TearDown() override { GetTutorialState() = STutorialState{}; }
};

TEST_F(TurnFlowTest, TheStopRequestPausesTheTurnOnlyOutsideATutorial)
{
    struct Case {
        int m_nRunning, m_nRequest;
        bool m_bStop;
        int m_nRequestAfter;
    };
    const Case cases[] = {
        {0, 1, true, 1},  // set outside a tutorial: the turn pauses
        {1, 1, false, 0}, // a running tutorial clears it
        {0, 0, false, 0},
    };
    for (const Case& c : cases) {
        GetTutorialState().m_nRunning = c.m_nRunning;
        GetTutorialState().m_nStopRequest = c.m_nRequest;
        EXPECT_EQ(GetGameTurnFlow().TakeTutorialStopRequest(), c.m_bStop) << c.m_nRunning << ' ' << c.m_nRequest;
        EXPECT_EQ(GetTutorialState().m_nStopRequest, c.m_nRequestAfter) << c.m_nRunning << ' ' << c.m_nRequest;
    }
}

TEST_F(TurnFlowTest, ARunningTutorialNotesTheEncirclementInRestrictionByte4)
{
    GetGameTurnFlow().NoteTutorialEncirclement();
    EXPECT_EQ(GetTutorialState().m_restrictions[4], 0);
    GetTutorialState().m_nRunning = 1;
    GetTutorialState().m_restrictions[4] = 0x40;
    GetGameTurnFlow().NoteTutorialEncirclement();
    EXPECT_EQ(GetTutorialState().m_restrictions[4], 0x60);
}

} // namespace
