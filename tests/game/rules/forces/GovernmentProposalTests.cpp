#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/GorvExpData.h"
#include "game/services/environment/ShellHooks.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;

constexpr int kRuler3 = worldbuild::kRulerIdBase + 3;

STutorialStatus TutorialDesignating147()
{
    STutorialStatus status;
    status.m_bRunning = true;
    status.m_restrictions[5] = 0x02;
    return status;
}

// Force 3 with a policy capacity of 100 (level 1 from 0 points: bonus 70 + 30) and two
// seats in every officer group (doctrine 1). Policy 10 + g sits in group g
// and raises row g + 1; policy 20 raises rows 1 and 7 and sits in group 0.
class CGovernmentProposalTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        ASSERT_TRUE(CreateExpData() && GetExpData()->GetLevel(1));
        GetExpData()->GetLevel(1)->Set(0, 0, 70);
        CDoctrineData& doctrine = *Root().GetDoctrine(1);
        doctrine.SetName("D");
        for (int nGroup = 0; nGroup < 5; ++nGroup) {
            doctrine.SetGroupBonus(nGroup, 2);
            m_world.PolicyEffect(nGroup + 1, {1});
            m_world.Policy(10 + nGroup, {nGroup + 1}).SetIconValue(nGroup);
        }
        m_world.PolicyEffect(7, {1});
        m_world.Policy(20, {1, 7}).SetIconValue(0);
        Root().FindPerson(kRuler3)->SetDoctrineId(1);
    }
    void TearDown() override
    {
        SetTutorialStatusQuery(nullptr);
        CWorldBuilderTest::TearDown();
    }
    CForceData& Force() const { return *Root().GetForce(3); }
    CPersonData& Officer(int nRecord, int nPolicy, int nSkill, int nAbility2 = 50)
    {
        CPersonData& person = m_world.Person(nRecord, 100 + nRecord, person_status::kOfficer, 3);
        person.SetPolicyId(nPolicy);
        person.SetPolicyBonus(nSkill);
        person.SetAbility(2, nAbility2);
        return person;
    }
    // The proposal's designated person; the groups' person ids kept in
    // m_groups (the lists are made while the world runs).
    CPersonData* Propose()
    {
        std::array<qlib::ptr_list<CPersonData*>, 5> groups;
        CPersonData* const pDesignated = Force().ProposeGovernment(groups);
        for (std::size_t n = 0; n < groups.size(); ++n) {
            m_groups[n].clear();
            for (const CPersonData* const pPerson : groups[n]) m_groups[n].push_back(pPerson->GetPersonId());
            groups[n].ClearSharedList();
        }
        return pDesignated;
    }
    std::vector<int> Group(int n) const { return m_groups[static_cast<std::size_t>(n)]; }
    std::array<std::vector<int>, 5> m_groups;
};

TEST_F(CGovernmentProposalTest, TheDesignatedPersonIsTheBestOfAbility2FromSeventyWithTiesToTheLowerId)
{
    Officer(1, 10, 1, 85);
    Officer(2, 10, 1, 85);
    EXPECT_EQ(Propose(), Root().FindPerson(101));
    Officer(3, 10, 1, 90);
    EXPECT_EQ(Propose(), Root().FindPerson(103));
    for (const int nRecord : {1, 2, 3}) Root().FindPerson(100 + nRecord)->SetAbility(2, 69);
    EXPECT_EQ(Propose(), nullptr);
    EXPECT_EQ(Group(0), (std::vector<int>{101, 102})) << "the groups are filled all the same";
}

TEST_F(CGovernmentProposalTest, ATutorialDesignatesPerson147)
{
    Officer(1, 10, 1, 95);
    m_world.Person(47, 147, person_status::kOfficer, 3);
    SetTutorialStatusQuery(&TutorialDesignating147);
    EXPECT_EQ(Propose(), Root().FindPerson(147));
}

TEST_F(CGovernmentProposalTest, TheRowCeilingPassesOverInTheFirstPassAndTheSecondSeatsByRating)
{
    Root().FindPerson(kRuler3)->SetPolicyId(20);
    Root().FindPerson(kRuler3)->SetPolicyBonus(6); // rows 1 and 7 at 6
    Officer(1, 20, 5);                             // 6 + 5 > 10: passed over first
    Officer(2, 11, 3);                             // row 2: seated first
    EXPECT_EQ(Propose(), nullptr);
    EXPECT_EQ(Group(1), (std::vector<int>{102}));
    EXPECT_EQ(Group(0), (std::vector<int>{101})) << "the second pass: row 1 at 6 is below 10";
}

TEST_F(CGovernmentProposalTest, AGroupWithoutSeatsAndAPolicyBeyondTheGroupsStayEmpty)
{
    Root().GetDoctrine(1)->SetGroupBonus(4, 0);
    Officer(1, 14, 1);
    m_world.Policy(30, {1}).SetIconValue(5);
    Officer(2, 30, 1);
    Propose();
    for (int n = 0; n < 5; ++n) EXPECT_TRUE(Group(n).empty()) << n;
}

} // namespace
