#include "game/ai/nodes/ForcePersonInfoNodes.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/RelationIterators.h"
#include "tests/support/InfoReaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

using testsupport::Records;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kAgentArmyUnit = 1;
constexpr int kAgentForce = 4;

class ForceInfoTest : public testsupport::CInfoReaderFixture {
protected:
    void SetUp() override
    {
        CInfoReaderFixture::SetUp();
        m_pForce = &m_world.Force(3).Record();
        m_world.Force(4);
        m_world.Force(5);
        m_pHome = &m_world.City(1, 3, HexIdAt(10, 10));
        m_pSecond = &m_world.City(2, 3, HexIdAt(20, 10));
        m_pForeign = &m_world.City(3, 4, HexIdAt(30, 10));
        m_pOther = &m_world.City(4, 5, HexIdAt(40, 10));
    }
    CPersonData& RulerOf(int nForce) const { return *Root().GetForce(nForce)->GetRuler(); }

    CForceData* m_pForce = nullptr;
    CCityData* m_pHome = nullptr;
    CCityData* m_pSecond = nullptr;
    CCityData* m_pForeign = nullptr;
    CCityData* m_pOther = nullptr;
};

// --- Common course ---

TEST_F(ForceInfoTest, AMissingNullOrInvalidForceFailsForEveryCodeAlsoCode20)
{
    for (const int nCode : {0, 4, 10, 20, 33}) {
        Board().RemoveByName("Record");
        auto& node = MakeNode<CVariableGetForceInfoNode>({KeyWord("Record"), nCode, KeyWord("Out")});
        EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "absent, code " << nCode;
        EXPECT_EQ(Read<CVariableGetForceInfoNode>(nullptr, nCode), kBehaviorTreeFailure) << nCode;
        EXPECT_EQ(Read<CVariableGetForceInfoNode>(Root().GetForce(0), nCode), kBehaviorTreeFailure) << nCode;
        EXPECT_EQ(Read<CVariableGetForceInfoNode>(Root().GetForce(9), nCode), kBehaviorTreeFailure) << nCode;
        EXPECT_FALSE(HasOut());
    }
    // Codes outside the table fail without writing; code 20 writes nothing.
    for (const int nCode : {-1, 34, 100}) {
        EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, nCode), kBehaviorTreeFailure) << nCode;
        EXPECT_FALSE(HasOut()) << nCode;
    }
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 20), kBehaviorTreeSuccess);
    EXPECT_FALSE(HasOut());
}

TEST_F(ForceInfoTest, IntegerCodes)
{
    m_pForce->SetValueD(-5);
    m_pForce->SetEvalValue(-77);
    m_pForce->SetGroupPoints(1, 4);
    m_pForce->SetGroupPerson(1, 0, RulerOf(3).GetPersonId());
    CRankData& rank = *Root().GetRank(2);
    rank.SetAssignedSlotCount(3);
    m_pForce->SetRankId(2);

    struct Case {
        int nCode;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {0, 3},
        {1, -5},
        {3, static_cast<std::int32_t>(m_pForce->GetForceLimit())},
        {8, -77},
        {11, 0},
        {12, m_pForce->GetGroupValue(0) - m_pForce->CountGroupMembers(0)},
        {13, m_pForce->GetGroupValue(1) - 1},
        {16, m_pForce->GetGroupValue(4) - m_pForce->CountGroupMembers(4)},
        {32, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    // A strategist of the force counts once his id word names a valid person.
    CPersonData& strategist = m_world.Officer(30, 30, 3, 1);
    m_pForce->SetStrategist(strategist.GetPersonId());
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 11), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 1);
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 24), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), &strategist);
    // A rank id above 10 reads rank 0.
    Root().GetRank(0)->SetAssignedSlotCount(9);
    m_pForce->SetRankId(11);
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 32), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 9);
}

TEST_F(ForceInfoTest, SoldierStrengthWeighsTheRulersBonusAndWritesZeroAsOne)
{
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 4), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 1) << "no soldiers anywhere";

    RulerOf(3).SetRuleCounter(0, 20); // bonus value 1
    m_pHome->SetSoldiers(1000);
    m_pHome->SetLimitedValue(80);
    m_pSecond->SetSoldiers(333);
    m_pSecond->SetLimitedValue(50);
    m_pForeign->SetSoldiers(5000);
    ASSERT_EQ(m_pHome->GetMorale(), 80);
    // ((1000 x 150 x 20) / 10000 + 1000) x 80 / 100 = 1040, and
    // ((333 x 150 x 20) / 10000 + 333) x 50 / 100 = (99 + 333) / 2 = 216.
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 4), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 1040 + 216);
}

TEST_F(ForceInfoTest, FriendshipTowardsTheForceIsRaisedByTheActingLeadersSecondBonus)
{
    CForceData& agent = m_world.Force(4);
    agent.SetRelation(3, 80);
    RulerOf(4).SetRuleCounter(1, 10); // bonus value 2
    CArmyUnitData& unit = m_world.ForceArmyUnit(7, 4, HexIdAt(50, 50));

    struct Case {
        const char* what;
        int nAgentType;
        void* pAgent;
        vexa::BehaviorTreeStatus eStatus;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {"no AgentType: no agent force", 0, &agent, kBehaviorTreeFailure, INT_MIN},
        {"a force agent: 80 + 80 x 150 x 10 / 10000", kAgentForce, &agent, kBehaviorTreeSuccess, 92},
        {"an army-unit agent names no acting leader", kAgentArmyUnit, &unit, kBehaviorTreeSuccess, 80},
        {"a force agent that is not valid", kAgentForce, Root().GetForce(0), kBehaviorTreeFailure, INT_MIN},
        {"no agent record", kAgentForce, nullptr, kBehaviorTreeFailure, INT_MIN},
    };
    for (const Case& c : cases) {
        SetAgentType(c.nAgentType);
        EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 5, c.pAgent), c.eStatus) << c.what;
        EXPECT_EQ(OutInt(), c.nExpected) << c.what;
    }
}

TEST_F(ForceInfoTest, RecordCodes)
{
    m_pForce->SetTargetForce(0, 4);
    m_pForce->SetFriendForce(0, 5);
    m_pForce->SetHostilityTarget(4, 3);
    struct Case {
        int nCode;
        const void* pExpected;
    };
    const Case cases[] = {
        {2, &RulerOf(3)},
        {6, Root().GetForce(4)},
        {7, Root().GetForce(5)},
        {18, m_pForce->GetMainDistrict()},
        {24, Root().GetPersonAt(0)},
        {29, Root().GetForce(4)},
        {30, m_pForeign},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutPointer(), c.pExpected) << c.nCode;
    }
}

TEST_F(ForceInfoTest, FootholdAndNeighbourLists)
{
    // City 1 borders 2 (own) and 3 (force 4); city 2 borders 3 and 4 (force 5).
    m_pHome->SetNeighbour(0, 2);
    m_pHome->SetNeighbour(1, 3);
    m_pSecond->SetNeighbour(0, 3);
    m_pSecond->SetNeighbour(1, 4);
    m_pSecond->SetNeighbour(2, 1);
    m_pForce->GetFootholdList(0).AppendToSharedList(m_pSecond);
    m_pForce->GetFootholdList(0).AppendToSharedList(m_pHome);
    m_pForce->GetFootholdList(1).AppendToSharedList(m_pHome);
    m_pForce->GetFootholdList(2).AppendToSharedList(m_pSecond);

    struct Case {
        int nCode;
        std::vector<void*> expected;
    };
    const Case cases[] = {
        {9, Records(Root().GetForce(4), Root().GetForce(5))},
        {10, Records(m_pHome, m_pSecond)},
        {19, Records(m_pSecond, m_pHome)},
        {21, Records(m_pHome)},
        {33, Records(m_pSecond)},
        // Hostile frontier (2, 1): neighbours of other forces, each once.
        {28, Records(m_pForeign, m_pOther)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutList(), c.expected) << c.nCode;
    }
    // The list is emptied before it is filled.
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 21), kBehaviorTreeSuccess);
    auto& again = MakeNode<CVariableGetForceInfoNode>({KeyWord("Record"), 21, KeyWord("Out")});
    EXPECT_EQ(Run(again), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(m_pHome));
}

TEST_F(ForceInfoTest, BorderingAreasSkipAnAreaReachedEarlierAsANeighbour)
{
    // Areas 1, 2 of force 3; 3 of force 4. Area 1 borders 2 and 3; area 2
    // borders 4 (force 5), but area 2 was reached as a neighbour of area 1
    // and is not examined itself.
    const auto OwnedArea = [this](int nArea, int nForce, int nColumn) -> CAreaData& {
        CAreaData& area = m_world.Area(nArea, 1, HexIdAt(nColumn, 30));
        m_world.Hex(HexIdAt(nColumn, 30)).SetForceId(nForce);
        return area;
    };
    CAreaData& first = OwnedArea(1, 3, 5);
    CAreaData& second = OwnedArea(2, 3, 7);
    CAreaData& foreign = OwnedArea(3, 4, 9);
    OwnedArea(4, 5, 11);
    first.SetNeighbour(0, 2);
    first.SetNeighbour(1, 3);
    second.SetNeighbour(0, 4);
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 22), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(&foreign));

    // Code 31: areas owned by another force whose recorded force is this one.
    foreign.SetControlForceId(3);
    second.SetControlForceId(3);
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 31), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(&foreign));
}

TEST_F(ForceInfoTest, PersonsGemsAndTargetForces)
{
    m_pForce->SetGemCount(2, 2);
    m_pForce->SetGemCount(30, 1);
    m_pForce->SetGemCount(0, 5); // gem 0 is never listed
    m_pForce->SetTargetForce(0, 4);
    m_pForce->SetTargetForce(2, 4);
    m_pForce->SetTargetForce(4, 5);
    CPersonData& officer = m_world.Officer(31, 31, 3, 1);

    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 26), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(Root().GetGem(2), Root().GetGem(2), Root().GetGem(30)));
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 27), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(Root().GetForce(4), Root().GetForce(4), Root().GetForce(5)));
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 25), kBehaviorTreeSuccess);
    std::vector<void*> persons;
    for (CPersonData* const pPerson : m_pForce->GetPersonRange(0)) persons.push_back(pPerson);
    EXPECT_EQ(OutList(), persons);
    EXPECT_NE(std::find(persons.begin(), persons.end(), &officer), persons.end());
}

TEST_F(ForceInfoTest, NearestForeignForcesWalkTheSixDirectionsAndTheRow)
{
    RulerOf(3).SetHomeFoothold(worldbuild::kHomeCity, 1); // city 1 at (10, 10)
    m_world.Hex(HexIdAt(10, 7)).SetForceId(4);            // three steps up
    m_world.Hex(HexIdAt(10, 5)).SetForceId(5);            // behind force 4: not met
    m_world.Hex(HexIdAt(7, 10)).SetForceId(5);            // the row, three to the west
    m_world.Hex(HexIdAt(14, 10)).SetForceId(3);           // its own hexes are passed
    m_world.Hex(HexIdAt(16, 10)).SetForceId(4);           // listed once
    EXPECT_EQ(Read<CVariableGetForceInfoNode>(m_pForce, 23), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(Root().GetForce(4), Root().GetForce(5)));
}

// --- Persons ---

class PersonInfoTest : public ForceInfoTest {};

TEST_F(PersonInfoTest, IntegerCodesReadThePersonsFields)
{
    CPersonData& person = m_world.Officer(40, 40, 3, 1);
    person.SetCompatibility(33);
    person.SetAttachment(71);
    for (int n = 0; n < 5; ++n) person.SetAbility(n, 50 + n);
    person.SetPersonFlags(0x81);
    for (int n = 0; n < 10; ++n) person.SetRuleCounter(n, -(n + 1) * 3);
    person.SetPostId(5);
    CPostData& post = *Root().GetPost(5);
    post.SetCommandLimit(4500);
    post.SetGrade(6);
    post.SetMoraleWeight(9);
    person.SetEvalValue(123);

    struct Case {
        int nCode;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {0, 40},
        {3, person.GetLocationCode()},
        {4, 33},
        {5, person_status::kOfficer},
        {6, 71},
        {7, person.GetEffectiveAbility(0)},
        {8, person.GetEffectiveAbility(1)},
        {9, person.GetEffectiveAbility(2)},
        {10, person.GetEffectiveAbility(3)},
        {11, person.GetEffectiveAbility(3)},
        {12, 1},
        {13, -3},
        {20, -24},
        {21, 4500},
        {24, 6},
        {25, 123},
        {26, 123},
        {27, person.GetEffectiveAbility(0) + person.GetEffectiveAbility(1) + person.GetEffectiveAbility(2) +
                 person.GetEffectiveAbility(3) + person.GetEffectiveAbility(4)},
        {30, person.IsAwayFromHome() ? 1 : 0},
        {31, -27},
        {32, -30},
        {33, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetPersonInfoNode>(&person, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutInt(), c.nExpected) << c.nCode;
    }
    for (const int nCode : {-1, 34}) {
        EXPECT_EQ(Read<CVariableGetPersonInfoNode>(&person, nCode), kBehaviorTreeFailure) << nCode;
        EXPECT_FALSE(HasOut());
    }
    EXPECT_EQ(Read<CVariableGetPersonInfoNode>(Root().GetPersonAt(0), 0), kBehaviorTreeFailure);
}

TEST_F(PersonInfoTest, APersonWithoutAPostReadsTheDefaultPostRecord)
{
    CPersonData& person = m_world.Officer(40, 40, 3, 1);
    person.SetPostId(0);
    Root().GetPost(0)->SetGrade(17);
    EXPECT_EQ(Read<CVariableGetPersonInfoNode>(&person, 24), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 17);
}

TEST_F(PersonInfoTest, RecordsAndLists)
{
    CPersonData& person = m_world.Officer(40, 40, 3, 1);
    CPersonData& liked = m_world.Officer(41, 41, 3, 1);
    CPersonData& disliked = m_world.Officer(42, 42, 4, 3);
    person.SetLikedPerson(1, 41);
    person.SetDislikedPerson(0, 42);
    person.SetFormationMask((1u << 3) | (1u << 20) | (1u << 21) | 1u);
    person.SetTacticsId(0, 7);
    person.SetTacticsId(4, 2);
    person.SetTacticsId(5, 7);

    EXPECT_EQ(Read<CVariableGetPersonInfoNode>(&person, 1), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), person.GetDistrict());
    EXPECT_EQ(Read<CVariableGetPersonInfoNode>(&person, 2), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pHome);
    struct Case {
        int nCode;
        std::vector<void*> expected;
    };
    const Case cases[] = {
        {22, Records(Root().GetFormation(3), Root().GetFormation(20))},
        {23, Records(Root().GetTactics(2), Root().GetTactics(7))},
        {28, Records(&liked)},
        {29, Records(&disliked)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read<CVariableGetPersonInfoNode>(&person, c.nCode), kBehaviorTreeSuccess) << c.nCode;
        EXPECT_EQ(OutList(), c.expected) << c.nCode;
    }
}

// --- Companions ---

TEST_F(ForceInfoTest, FriendshipBetweenTwoForces)
{
    m_pForce->SetRelation(4, 120);
    auto& node = MakeNode<CVariableGetForceFriendshipNode>({KeyWord("A"), KeyWord("B"), KeyWord("Out")});
    SetPointer("A", m_pForce);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no B";
    SetPointer("B", Root().GetForce(0));
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "B not valid";
    SetPointer("B", Root().GetForce(4));
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 120);
}

TEST_F(ForceInfoTest, DistrictListNeedsAnExistingListAndAForce)
{
    auto& node = MakeNode<CVariableGetForceDistrictListNode>({KeyWord("Force"), KeyWord("List")});
    SetPointer("Force", m_pForce);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no list";
    EXPECT_FALSE(HasPointer("List")) << "none is created";

    auto* const pList =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("List"), kHeapListDistricts, m_pInstance));
    ASSERT_NE(pList, nullptr);
    pList->AppendToSharedList(Root().GetDistrict(4));
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("List"), Records(Root().GetDistrict(3)));

    // A null force (what a variable made for a record holds before one is
    // set) fails and leaves the list alone.
    SetPointer("Force", nullptr);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure);
    EXPECT_EQ(Elements("List"), Records(Root().GetDistrict(3)));
}

TEST_F(ForceInfoTest, GameDataReadsTheDateAndTheCoalition)
{
    m_world.Date(215, 7, 21);
    m_world.Coalition(4, 5, 12, {3});
    struct Case {
        int nCode;
        std::int32_t nInt;
        const void* pRecord;
    };
    const Case cases[] = {
        {0, 215, nullptr},
        {1, 7, nullptr},
        {2, 21, nullptr},
        {3, m_world.World().GetElapsedTenDayPeriods(), nullptr},
        {4, INT_MIN, Root().GetForce(4)},
        {5, INT_MIN, Root().GetForce(5)},
    };
    for (const Case& c : cases) {
        Board().RemoveByName("Out");
        EXPECT_EQ(Run(MakeNode<CVariableGetGameDataNode>({c.nCode, KeyWord("Out")})), kBehaviorTreeSuccess);
        if (c.pRecord)
            EXPECT_EQ(OutPointer(), c.pRecord) << c.nCode;
        else
            EXPECT_EQ(OutInt(), c.nInt) << c.nCode;
    }
    EXPECT_EQ(Run(MakeNode<CVariableGetGameDataNode>({6, KeyWord("Out")})), kBehaviorTreeFailure);
}

} // namespace
