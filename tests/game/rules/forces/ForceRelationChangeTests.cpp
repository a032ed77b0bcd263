#include "game/rules/forces/ForceRelationChange.h"

#include "game/data/records/ForceData.h"
#include "game/services/environment/ShellHooks.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ForceRelationChangeTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        for (const int nId : {1, 2, 3}) m_world.Force(nId);
        m_world.SetPlayerForce(1);
    }
    void TearDown() override
    {
        SetTutorialStatusQuery(nullptr);
        CWorldBuilderTest::TearDown();
    }
    CForceData* F(int nId) { return m_world.Root().GetForce(nId); }
    void SetBoth(int a, int b, int nValue)
    {
        F(a)->SetRelation(b, nValue);
        F(b)->SetRelation(a, nValue);
    }

    worldbuild::CRecordingRuleDialogs m_dialogs;
};

TEST_F(ForceRelationChangeTest, ResultsAndAnnouncementsFollowTheLevelAndTheFlags)
{
    struct Case {
        int a, b, nStart, nAmount;
        bool bAnnounce, bQuiet;
        int nResult;
        std::vector<std::int32_t> messages;
        const char* pszWhy;
    };
    const Case cases[] = {
        {1, 2, 45, 10, true, false, 3, {11747}, "crosses 50: the new level's message"},
        {1, 2, 45, 10, true, true, 3, {11747}, "a new level is told even when quiet"},
        {2, 1, 55, -30, true, false, 1, {11745}, "the player's force as B"},
        {1, 2, 45, 10, false, false, 3, {}, "not announced"},
        {2, 3, 45, 10, true, false, 3, {}, "two computer forces"},
        {1, 2, 40, 5, true, false, 255, {11751}, "a rise within the level"},
        {1, 2, 40, -5, true, false, 255, {11750}, "a fall within the level"},
        {1, 2, 40, -5, true, true, 255, {}, "quiet within the level"},
        {1, 2, 40, 0, true, false, 255, {}, "a change of 0 says nothing"},
        {1, 2, 195, 300, true, false, 255, {11751}, "saturates at 200: level 5 stays"},
        {1, 2, 10, -300, true, false, 0, {11744}, "saturates at 0: level 0, announced"},
    };
    for (const Case& c : cases) {
        SetBoth(c.a, c.b, c.nStart);
        m_dialogs.Clear();
        EXPECT_EQ(ChangeForceRelation(F(c.a), F(c.b), c.nAmount, c.bAnnounce, c.bQuiet), c.nResult) << c.pszWhy;
        EXPECT_EQ(m_dialogs.ShownMessages(), c.messages) << c.pszWhy;
    }
}

TEST_F(ForceRelationChangeTest, BothValuesMoveAndSaturate)
{
    F(1)->SetRelation(2, 150);
    F(2)->SetRelation(1, 20);
    ChangeForceRelation(F(1), F(2), 60, false, false);
    EXPECT_EQ(F(1)->GetRelation(2), 200);
    EXPECT_EQ(F(2)->GetRelation(1), 80);
    ChangeForceRelation(F(1), F(2), -300, false, false);
    EXPECT_EQ(F(1)->GetRelation(2), 0);
    EXPECT_EQ(F(2)->GetRelation(1), 0);
}

TEST_F(ForceRelationChangeTest, NothingIsDoneForAnInvalidOrTheSameForce)
{
    SetBoth(1, 2, 40);
    EXPECT_EQ(ChangeForceRelation(F(1), F(1), 30, true, false), 0);
    EXPECT_EQ(ChangeForceRelation(F(1), F(9), 30, true, false), 0);
    EXPECT_EQ(ChangeForceRelation(F(0), F(2), 30, true, false), 0);
    EXPECT_EQ(ChangeForceRelation(nullptr, F(2), 30, true, false), 0);
    EXPECT_EQ(F(1)->GetRelation(2), 40);
    EXPECT_EQ(F(2)->GetRelation(1), 40);
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST_F(ForceRelationChangeTest, ATutorialSilencesTheMessageButNotTheChange)
{
    SetTutorialStatusQuery([] { return STutorialStatus{true, false}; });
    SetBoth(1, 2, 45);
    EXPECT_EQ(ChangeForceRelation(F(1), F(2), 10, true, false), 3);
    EXPECT_EQ(F(1)->GetRelation(2), 55);
    EXPECT_TRUE(m_dialogs.Calls().empty());
}

TEST(AddRelation, BothSidesClampAndTheOthersValueIsReturned)
{
    worldbuild::CWorldBuilder world;
    ASSERT_TRUE(world.Start());
    CForceData& a = world.Force(1);
    CForceData& b = world.Force(2);
    struct Case {
        int nA, nB, nAmount, nNewA, nNewB;
    };
    const Case cases[] = {
        {150, 150, 300, 200, 200},
        {150, 150, -300, 0, 0},
        {10, 190, 15, 25, 200},
        {10, 190, -15, 0, 175},
    };
    for (const Case& c : cases) {
        a.SetRelation(2, c.nA);
        b.SetRelation(1, c.nB);
        EXPECT_EQ(a.AddRelation(b, c.nAmount), c.nNewB);
        EXPECT_EQ(a.GetRelation(2), c.nNewA);
        EXPECT_EQ(b.GetRelation(1), c.nNewB);
    }
}

} // namespace
