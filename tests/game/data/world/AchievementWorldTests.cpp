// What the achievement book learns of the world through the answers the
// world root installs.

#include "game/data/world/AchievementWorld.h"
#include "game/services/environment/GameSystemData.h"
#include "tests/game/data/world/QueryWorldTest.h"

namespace {

// Force 3 (district 4, ruler 1000) is the player's; person 1001 serves it,
// person 2000 serves force 5.
class CAchievementWorldTest : public worldtest::CQueryWorldTest {
protected:
    void SetUp() override
    {
        CQueryWorldTest::SetUp();
        if (HasFatalFailure()) return;
        MakeForce(3, 4, 1000, 10);
        MakePerson(11, 1001, 2, 4);
        MakeForce(5, 6, 2000, 20);
        World().SetPlayerForceId(3);
    }
};

TEST_F(CAchievementWorldTest, TheRootInstallsItsAnswersWhileItExists)
{
    EXPECT_EQ(GetAchievementWorld(), &GetWorldAchievementQueries());
}

TEST_F(CAchievementWorldTest, ThePlayersForceItsItemsAndDoctrine)
{
    const CWorldAchievementQueries& queries = GetWorldAchievementQueries();
    ASSERT_TRUE(queries.IsPlayerForceValid());
    EXPECT_EQ(queries.CountPlayerForcePersons(), Root().GetForce(3)->CountPersons());

    // Items held by persons of the player's force count; others do not.
    ASSERT_TRUE(CItemData::SetHolder(Root().GetItem(5), 1001, 0, 1, false));
    ASSERT_TRUE(CItemData::SetHolder(Root().GetItem(6), 1000, 0, 1, false));
    ASSERT_TRUE(CItemData::SetHolder(Root().GetItem(7), 2000, 0, 1, false));
    EXPECT_EQ(queries.CountPlayerForceItems(), 2);

    Root().FindPerson(1000)->SetDoctrineId(4);
    EXPECT_EQ(queries.GetPlayerForceDoctrine(), Root().FindPerson(1000)->GetDoctrineId());

    // Without a valid player's force nothing counts.
    World().SetPlayerForceId(9);
    EXPECT_FALSE(queries.IsPlayerForceValid());
    EXPECT_EQ(queries.CountPlayerForceItems(), 0);
    EXPECT_EQ(queries.CountPlayerForcePersons(), 0);
    EXPECT_EQ(queries.GetPlayerForceDoctrine(), 0);
}

TEST_F(CAchievementWorldTest, TheGateClosesWithTheWorldsBlockingWord)
{
    EXPECT_TRUE(GetWorldAchievementQueries().AreAchievementsAllowed());
    World().SetAchievementBlockWord(1);
    EXPECT_FALSE(GetWorldAchievementQueries().AreAchievementsAllowed());
}

} // namespace
