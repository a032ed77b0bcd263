#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;

constexpr int kRulerId = worldbuild::kRulerIdBase + 3;

// Force 3; policy 5 names the tier's row 14, so a holder's policy skill is
// the force's value of that row.
class COfficerSeatsTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Policy(5, {14});
        m_world.PolicyEffect(14, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    }
    CForceData& Force() const { return *Root().GetForce(3); }
    CPersonData& Ruler() const { return *Root().FindPerson(kRulerId); }
    CPersonData& Officer(int nRecord)
    {
        return m_world.Person(nRecord, 100 + nRecord, person_status::kOfficer, 3);
    }
};

TEST_F(COfficerSeatsTest, PolicyTierFollowsTheValueOfRow14)
{
    Ruler().SetPolicyId(5);
    struct Case {
        int m_nSkill;
        int m_nTier;
    };
    const Case cases[] = {{0, 11}, {4, 11}, {5, 12}, {9, 12}, {10, 13}};
    for (const Case& c : cases) {
        Ruler().SetPolicyBonus(c.m_nSkill);
        Force().UpdatePolicy14Tier();
        EXPECT_EQ(Force().GetPolicyTier(), c.m_nTier) << "value " << c.m_nSkill;
    }
}

TEST_F(COfficerSeatsTest, DismissingTheDesignatedPersonRefreshesTheTier)
{
    CPersonData& adviser = Officer(1);
    adviser.SetPolicyId(5);
    adviser.SetPolicyBonus(10);
    Force().SetStrategist(adviser.GetPersonId());
    Force().UpdatePolicy14Tier();
    ASSERT_EQ(Force().GetPolicyTier(), 13);
    Force().SetStrategistCounter(4);

    Force().DismissDesignatedPerson();
    EXPECT_EQ(Force().GetStrategist(), 0);
    EXPECT_EQ(Force().GetStrategistCounter(), 0);
    EXPECT_EQ(Force().GetPolicyTier(), 11);
}

TEST_F(COfficerSeatsTest, RemovalEmptiesEverySeatOfThePersonButOnlyUndesignatesTheAdviser)
{
    CPersonData& officer = Officer(1);
    CPersonData& other = Officer(2);
    Force().SetGroupPerson(1, 0, officer.GetPersonId());
    Force().SetGroupMemberDelay(1, 0, 7);
    Force().SetGroupPerson(1, 4, officer.GetPersonId()); // seated twice in one group
    Force().SetGroupMemberDelay(1, 4, 8);
    Force().SetGroupPerson(3, 6, officer.GetPersonId());
    Force().SetGroupPerson(2, 1, other.GetPersonId());
    Force().SetGroupMemberDelay(2, 1, 9);

    Force().RemoveFromOfficerGroups(&officer);
    for (const auto& [nGroup, nSeat] : {std::pair{1, 0}, {1, 4}, {3, 6}}) {
        EXPECT_EQ(Force().GetGroupPerson(nGroup, nSeat), 0) << nGroup << "/" << nSeat;
        EXPECT_EQ(Force().GetGroupMemberDelay(nGroup, nSeat), 0) << nGroup << "/" << nSeat;
    }
    EXPECT_EQ(Force().GetGroupPerson(2, 1), other.GetPersonId());
    EXPECT_EQ(Force().GetGroupMemberDelay(2, 1), 9);

    // The designated person with a stale seat keeps the seat.
    Force().SetStrategist(other.GetPersonId());
    Force().RemoveFromOfficerGroups(&other);
    EXPECT_EQ(Force().GetStrategist(), 0);
    EXPECT_EQ(Force().GetGroupPerson(2, 1), other.GetPersonId());

    // Nothing for an invalid person or force.
    Force().SetGroupPerson(0, 0, other.GetPersonId());
    Force().RemoveFromOfficerGroups(Root().GetPersonAt(0));
    Root().GetForce(9)->RemoveFromOfficerGroups(&other);
    EXPECT_EQ(Force().GetGroupPerson(0, 0), other.GetPersonId());
}

TEST_F(COfficerSeatsTest, ANewRulerEmptiesTheSeatsAndOnlyAnotherDoctrineClearsThePoints)
{
    const worldbuild::CRecordingRuleDialogs dialogs;
    CPersonData& heir = Officer(1);
    CPersonData& adviser = Officer(2);
    for (int nGroup = 0; nGroup < 5; ++nGroup) {
        Force().SetGroupPerson(nGroup, 2, adviser.GetPersonId());
        Force().SetGroupMemberDelay(nGroup, 2, 3);
        Force().SetGroupPoints(nGroup, 4);
    }
    Force().SetStrategist(adviser.GetPersonId());
    Ruler().SetDoctrineId(2);
    heir.SetDoctrineId(2);

    Force().ResetForNewRuler(&heir, &Ruler());
    EXPECT_EQ(Force().GetRulerChangeCounter(), 10);
    EXPECT_EQ(Force().GetStrategist(), 0);
    for (int nGroup = 0; nGroup < 5; ++nGroup) {
        EXPECT_EQ(Force().GetGroupPerson(nGroup, 2), 0);
        EXPECT_EQ(Force().GetGroupMemberDelay(nGroup, 2), 0);
        EXPECT_EQ(Force().GetGroupPoints(nGroup), 4) << "same doctrine";
    }
    EXPECT_TRUE(dialogs.ShownMessages().empty()) << "not the player's force";

    m_world.SetPlayerForce(3);
    heir.SetDoctrineId(3);
    Force().ResetForNewRuler(&heir, &Ruler());
    for (int nGroup = 0; nGroup < 5; ++nGroup) EXPECT_EQ(Force().GetGroupPoints(nGroup), 0);
    EXPECT_EQ(dialogs.ShownMessages(), std::vector<std::int32_t>{22186});
}

TEST_F(COfficerSeatsTest, ClearingAGroupEmptiesItsSevenSeats)
{
    for (int nSeat = 0; nSeat < 7; ++nSeat) {
        Force().SetGroupPerson(4, nSeat, 100 + nSeat);
        Force().SetGroupMemberDelay(4, nSeat, nSeat + 1);
    }
    Force().SetGroupPerson(3, 0, 100);
    Force().ClearOfficerGroup(4);
    EXPECT_EQ(Force().CountGroupMembers(4), 0);
    for (int nSeat = 0; nSeat < 7; ++nSeat) EXPECT_EQ(Force().GetGroupMemberDelay(4, nSeat), 0);
    EXPECT_EQ(Force().GetGroupPerson(3, 0), 100) << "another group";
    Force().ClearOfficerGroup(5); // out of range: nothing
}

} // namespace
