#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyComposition.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using worldbuild::CWorldBuilderTest;

// Force 3 with room for four members in each group (doctrine 1 gives each
// group 4); policy 10 + g names officer group g; persons 101.. are its
// officers, person 301 an officer of force 5.
class COfficerGroupsTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Force(5);
        CDoctrineData& doctrine = *Root().GetDoctrine(1);
        doctrine.SetName("D");
        for (int nGroup = 0; nGroup < 5; ++nGroup) {
            doctrine.SetGroupBonus(nGroup, 4);
            m_world.Policy(10 + nGroup, {1}).SetIconValue(nGroup);
        }
        Root().FindPerson(worldbuild::kRulerIdBase + 3)->SetDoctrineId(1);
    }
    CForceData& Force() const { return *Root().GetForce(3); }
    // Officer of force 3 (or another force) whose policy names the group.
    CPersonData& Officer(int nRecord, int nGroup, int nForce = 3)
    {
        CPersonData& person = m_world.Person(nRecord, 100 + nRecord, person_status::kOfficer, nForce);
        person.SetPolicyId(10 + nGroup);
        return person;
    }
    static qlib::ptr_list<CPersonData*> List(std::initializer_list<CPersonData*> persons)
    {
        qlib::ptr_list<CPersonData*> list;
        for (CPersonData* const pPerson : persons) list.AppendToSharedList(pPerson);
        return list;
    }
    // The group's seven (member, tenure) pairs.
    std::vector<std::pair<int, int>> Seats(int nGroup) const
    {
        std::vector<std::pair<int, int>> seats;
        for (int nSeat = 0; nSeat < 7; ++nSeat)
            seats.emplace_back(Force().GetGroupPerson(nGroup, nSeat), Force().GetGroupMemberDelay(nGroup, nSeat));
        return seats;
    }
};

using SeatList = std::vector<std::pair<int, int>>;

TEST_F(COfficerGroupsTest, AMemberWhoStaysKeepsHisTenureNewcomersStartAtTenTheRestLoseSlotAndTenure)
{
    CPersonData& kept = Officer(1, 2);
    CPersonData& removed = Officer(2, 2);
    CPersonData& newcomer = Officer(3, 2);
    Force().SetGroupPerson(2, 0, removed.GetPersonId());
    Force().SetGroupMemberDelay(2, 0, 7);
    Force().SetGroupPerson(2, 3, kept.GetPersonId());
    Force().SetGroupMemberDelay(2, 3, 4);

    Force().AssignOfficerGroup(2, List({&newcomer, &kept}));
    EXPECT_EQ(Seats(2), (SeatList{{103, 10}, {101, 4}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
}

TEST_F(COfficerGroupsTest, ARefusedListLeavesTheGroupAndTheStrategistAsTheyWere)
{
    CPersonData& member = Officer(1, 1);
    CPersonData& strategist = Officer(2, 1);
    Force().SetGroupPerson(1, 0, member.GetPersonId());
    Force().SetGroupMemberDelay(1, 0, 6);
    Force().SetStrategist(strategist.GetPersonId());
    const SeatList before = Seats(1);

    struct Case {
        const char* m_pszWhy;
        qlib::ptr_list<CPersonData*> m_list;
    };
    CPersonData& foreign = Officer(201, 1, 5);
    CPersonData& otherGroup = Officer(3, 4);
    CPersonData& noPolicy = Officer(4, 1);
    noPolicy.SetPolicyId(40);
    CPersonData& a = Officer(5, 1);
    CPersonData& b = Officer(6, 1);
    CPersonData& c = Officer(7, 1);
    const Case cases[] = {
        {"a person of another force", List({&strategist, &foreign})},
        {"a policy of another group", List({&strategist, &otherGroup})},
        {"a policy that is not valid", List({&strategist, &noPolicy})},
        {"a person listed twice", List({&strategist, &member, &member})},
        {"five persons for four places", List({&strategist, &a, &b, &c, &member})},
    };
    for (const Case& c : cases) {
        Force().AssignOfficerGroup(1, c.m_list);
        EXPECT_EQ(Seats(1), before) << c.m_pszWhy;
        EXPECT_EQ(Force().GetStrategist(), strategist.GetPersonId()) << c.m_pszWhy;
    }
}

TEST_F(COfficerGroupsTest, InvalidEntriesAreSkippedButCountAgainstTheGroupsRoom)
{
    CPersonData& member = Officer(1, 0);
    CPersonData* const pNone = Root().GetPersonAt(0);
    Force().AssignOfficerGroup(0, List({pNone, &member, pNone}));
    EXPECT_EQ(Force().GetGroupPerson(0, 0), member.GetPersonId());
    EXPECT_EQ(Force().CountGroupMembers(0), 1);

    Force().AssignOfficerGroup(0, List({pNone, pNone, pNone, pNone, pNone}));
    EXPECT_EQ(Force().GetGroupPerson(0, 0), member.GetPersonId()) << "five entries for four places";

    Force().AssignOfficerGroup(0, {});
    EXPECT_EQ(Force().CountGroupMembers(0), 0) << "an empty list empties the group";
}

TEST_F(COfficerGroupsTest, SeatingTheStrategistEndsHisPost)
{
    CPersonData& strategist = Officer(1, 3);
    Force().SetStrategist(&strategist);
    ASSERT_EQ(Force().GetStrategist(), strategist.GetPersonId());
    Force().AssignOfficerGroup(3, List({&strategist}));
    EXPECT_EQ(Force().GetStrategist(), 0);
    EXPECT_EQ(Force().GetStrategistCounter(), 0);
    EXPECT_EQ(Force().GetGroupPerson(3, 0), strategist.GetPersonId());
}

TEST_F(COfficerGroupsTest, NamingAMemberStrategistEmptiesHisSeatButKeepsItsTenure)
{
    CPersonData& member = Officer(1, 4);
    Force().SetGroupPerson(4, 2, member.GetPersonId());
    Force().SetGroupMemberDelay(4, 2, 8);

    Force().SetStrategist(&member);
    EXPECT_EQ(Force().GetStrategist(), member.GetPersonId());
    EXPECT_EQ(Force().GetStrategistCounter(), 10);
    EXPECT_EQ(Force().GetGroupPerson(4, 2), 0);
    EXPECT_EQ(Force().GetGroupMemberDelay(4, 2), 8);

    // The present strategist again, or a person of another force: nothing.
    Force().SetStrategistCounter(3);
    Force().SetStrategist(&member);
    EXPECT_EQ(Force().GetStrategistCounter(), 3);
    Force().SetStrategist(&Officer(201, 4, 5));
    EXPECT_EQ(Force().GetStrategist(), member.GetPersonId());
}

TEST_F(COfficerGroupsTest, AllianceAndFriendshipAreWrittenBothWaysWithinTheirRanges)
{
    struct Case {
        int m_nGiven;
        int m_nAlliance;
        int m_nFriendship;
    };
    const Case cases[] = {{30, 24, 30}, {24, 24, 24}, {-3, 0, 0}, {250, 24, 200}};
    for (const Case& c : cases) {
        Force().SetAllianceValue(5, c.m_nGiven);
        Force().SetFriendshipValue(5, c.m_nGiven);
        EXPECT_EQ(Force().GetAlliance(5), c.m_nAlliance) << c.m_nGiven;
        EXPECT_EQ(Root().GetForce(5)->GetAlliance(3), c.m_nAlliance) << c.m_nGiven;
        EXPECT_EQ(Force().GetRelation(5), c.m_nFriendship) << c.m_nGiven;
        EXPECT_EQ(Root().GetForce(5)->GetRelation(3), c.m_nFriendship) << c.m_nGiven;
    }
    Force().SetAllianceValue(60, 5); // no such force: nothing to write, no fault
    EXPECT_EQ(Force().GetAlliance(5), 24);
}

TEST_F(COfficerGroupsTest, CompositionOptionsFollowTheLeadersPersonalityLaterRulesWinning)
{
    m_world.Personality(1, 1, 5);
    m_world.Personality(2, 2, 5);
    m_world.Personality(3, 3, 5);
    CPersonData& leader = Officer(1, 0);
    struct Case {
        std::initializer_list<int> m_personalities;
        std::array<std::int32_t, 4> m_options;
    };
    const Case cases[] = {
        {{}, {1, 0, 0, 2}},
        {{1}, {2, 0, 0, 2}},
        {{2}, {1, 1, 0, 2}},
        {{1, 2}, {1, 1, 0, 2}},
        {{1, 3}, {2, 0, 1, 2}},
        {{1, 2, 3}, {1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        for (int nSlot = 0; nSlot < 9; ++nSlot) leader.SetPersonality(nSlot, 0);
        int nSlot = 0;
        for (const int nId : c.m_personalities) leader.SetPersonality(nSlot++, nId);
        ArmyCompositionProposal proposal;
        proposal.m_nLeaderId = leader.GetPersonId();
        proposal.LoadDefaults();
        EXPECT_EQ(proposal.m_options, c.m_options) << c.m_personalities.size();
    }
    ArmyCompositionProposal nobody;
    nobody.m_options = {9, 9, 9, 9};
    nobody.LoadDefaults();
    EXPECT_EQ(nobody.m_options, (std::array<std::int32_t, 4>{9, 9, 9, 9}));
}

} // namespace
