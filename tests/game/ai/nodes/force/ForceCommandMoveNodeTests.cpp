// The officer move of the force tree: who takes part, the surplus share,
// the pairing of donors and receivers, its turn bound and order limit.

#include "game/ai/nodes/force/ForceCommandMoveNode.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "tests/game/ai/nodes/force/ForceCommandTest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kMovePerson = 1;

class ForceCommandMoveTest : public forcetest::CForceCommandTest {
protected:
    // Officers of the district at home in the city, person ids from nFirst
    // on, abilities 0 and 1 falling from 90 by 2 for each: the first is the
    // ablest.
    std::vector<int> Officers(int nFirst, int nCount, int nDistrict, int nCity)
    {
        std::vector<int> ids;
        for (int n = 0; n < nCount; ++n) {
            CPersonData& person = m_world.Officer(nFirst + n, nFirst + n, nDistrict, nCity);
            person.SetAbility(0, 90 - 2 * n);
            person.SetAbility(1, 90 - 2 * n);
            ids.push_back(nFirst + n);
        }
        return ids;
    }

    // The listed footholds under "Listed" (an empty list when none).
    void Listed(std::initializer_list<CFootholdData*> footholds)
    {
        auto* const pList = static_cast<HeapPointerList*>(
            GetOrCreateHeapList(Key("Listed"), kHeapListFootholds, m_pInstance));
        ASSERT_NE(pList, nullptr);
        pList->ClearSharedList();
        for (CFootholdData* const pFoothold : footholds) pList->AppendToSharedList(pFoothold);
    }

    // Targets A, B and C on the blackboard and the node over "Listed".
    CForceCommandMoveNode& Node(int nA, int nB, int nC)
    {
        SetInt("A", nA);
        SetInt("B", nB);
        SetInt("C", nC);
        return MakeNode<CForceCommandMoveNode>({KeyWord("Listed"), KeyWord("Unused1"), KeyWord("Unused2"),
                                                KeyWord("A"), KeyWord("B"), KeyWord("C")});
    }
};

TEST_F(ForceCommandMoveTest, FailsWithoutAListAForceOrTwoFootholds)
{
    CCityData& home = m_world.City(1, kOwnForce, HexIdAt(10, 10));
    Officers(100, 6, kOwnForce, 1);
    auto& node = Node(0, 0, 0);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "no list under the key";
    Listed({});
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "a single foothold";
    m_world.City(2, kOwnForce, HexIdAt(20, 10));
    EXPECT_EQ(RunAsForce(node, Root().GetForce(0)), kBehaviorTreeFailure) << "force not valid";
    EXPECT_EQ(RunAsForce(node, nullptr), kBehaviorTreeFailure) << "no agent force";
    EXPECT_TRUE(Actions(kMovePerson).empty());

    // Word 6 names the force to work on; one that is not valid leaves the
    // agent force.
    SetPointer("Chosen", Root().GetForce(0));
    auto& chosen = MakeNode<CForceCommandMoveNode>(
        {KeyWord("Listed"), 0, 0, KeyWord("A"), KeyWord("B"), KeyWord("C"), KeyWord("Chosen")});
    EXPECT_EQ(RunAsForce(chosen), kBehaviorTreeSuccess);
    ASSERT_EQ(Actions(kMovePerson).size(), 1u);
    EXPECT_EQ(Actions(kMovePerson)[0]->GetTarget(), Root().GetCity(2));
    EXPECT_EQ(home.GetFootholdId(), 1);
}

TEST_F(ForceCommandMoveTest, OnePairingSendsAtMostHalfTheNeedRoundedUpAndNeverTheRulerOrTheHead)
{
    // City 1 holds 14 officers and the ruler (15 persons), city 2 none. B =
    // 0: the surplus 15 over 3 raises both targets to 5, so city 2 needs 5
    // and city 1 can give 10; m counts down as persons join: 3 go.
    m_world.City(1, kOwnForce, HexIdAt(10, 10));
    m_world.City(2, kOwnForce, HexIdAt(20, 10));
    const std::vector<int> officers = Officers(100, 14, kOwnForce, 1);
    Ruler().SetLocation(worldbuild::kHomeCity, 1);
    Ruler().SetHomeFoothold(worldbuild::kHomeCity, 1);
    Ruler().SetAbility(0, 100);
    Ruler().SetAbility(1, 100);
    Listed({});
    EXPECT_EQ(RunAsForce(Node(0, 0, 0)), kBehaviorTreeSuccess);
    const std::vector<CCmdAction*> moves = Actions(kMovePerson);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(Members(*moves[0]), (std::vector<int>{officers[0], officers[1], officers[2]}));
    EXPECT_EQ(moves[0]->GetTarget(), Root().GetCity(2));
    EXPECT_EQ(moves[0]->GetStartHexId(), HexIdAt(10, 10));

    // Run again: the three under way count at city 2 and no longer at their
    // home, so city 2 needs only 1 or 2 more and one person goes.
    EXPECT_EQ(RunAsForce(Node(0, 0, 0)), kBehaviorTreeSuccess);
    const std::vector<CCmdAction*> again = Actions(kMovePerson);
    ASSERT_EQ(again.size(), 2u);
    const CCmdAction& second = *(again[0] == moves[0] ? again[1] : again[0]);
    EXPECT_EQ(Members(second), (std::vector<int>{officers[3]}));
}

TEST_F(ForceCommandMoveTest, AListedDonorGivesItsLeastAbleDownToItsMinimum)
{
    // Listed city 1 (one area: minimum 3) with 5 officers, target A = 0;
    // city 2 with none, target B = 4 (S - T = 1: no share). Need 4, give 5 - 3
    // = 2: the two least able go.
    m_world.City(1, kOwnForce, HexIdAt(10, 10));
    m_world.Area(1, 1, HexIdAt(10, 10));
    m_world.City(2, kOwnForce, HexIdAt(20, 10));
    const std::vector<int> officers = Officers(100, 5, kOwnForce, 1);
    Listed({Root().GetCity(1)});
    EXPECT_EQ(RunAsForce(Node(0, 4, 0)), kBehaviorTreeSuccess);
    const std::vector<CCmdAction*> moves = Actions(kMovePerson);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(Members(*moves[0]), (std::vector<int>{officers[4], officers[3]}));
}

TEST_F(ForceCommandMoveTest, ThePositiveSurplusRaisesOnlyTheCitiesTargets)
{
    // City 1 with P officers, a gate of city 1 and city 2 without any; H = 3.
    // The persons that go to city 2 show its target.
    struct Case {
        int m_nB;
        int m_nC;
        int m_nOfficers;
        std::size_t m_nSent;
    };
    const Case cases[] = {
        // S - T = 10 - 2 - 1 = 7: each city's target rises by 2 to 3, need
        // 3: 2 persons (1 without the rise). The gate's target stays 1.
        {1, 1, 10, 2},
        // S - T = 10 - 10 - 4 = -4: no change; need 5: 3 persons.
        {5, 4, 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "B " << c.m_nB << " C " << c.m_nC);
        m_world.ResetWorld();
        m_world.Force(kOwnForce);
        District(kOwnForce).SetPoints(10);
        m_world.City(1, kOwnForce, HexIdAt(10, 10));
        m_world.Area(1, 1, HexIdAt(10, 10));
        m_world.City(2, kOwnForce, HexIdAt(30, 10));
        CGateData& gate = m_world.Gate(1, HexIdAt(14, 10));
        m_world.Area(2, 1, HexIdAt(14, 10));
        m_world.Hex(HexIdAt(14, 10)).SetForceId(kOwnForce);
        ASSERT_EQ(gate.GetForceId(), kOwnForce);
        Officers(100, c.m_nOfficers, kOwnForce, 1);
        Listed({});
        EXPECT_EQ(RunAsForce(Node(0, c.m_nB, c.m_nC)), kBehaviorTreeSuccess);
        const std::vector<CCmdAction*> moves = Actions(kMovePerson);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(Members(*moves[0]).size(), c.m_nSent);
        EXPECT_EQ(moves[0]->GetTarget(), Root().GetCity(2));
    }
}

TEST_F(ForceCommandMoveTest, ThePlayersMainDistrictIsLeftOutOfTheWholeCalculation)
{
    m_world.SetPlayerForce(kOwnForce);
    // City 1 of the main district holds 10 officers; district 13 of the
    // force holds city 2 (10 officers) and city 3 (none).
    CDistrictData& second = District(13);
    second.SetForceId(kOwnForce);
    second.SetKind(2);
    second.SetHead(Ruler().GetPersonId());
    second.SetPoints(10);
    Root().AddDistrict(&second);
    m_world.City(1, kOwnForce, HexIdAt(10, 10));
    m_world.City(2, 13, HexIdAt(20, 10));
    Officers(100, 10, kOwnForce, 1);
    const std::vector<int> donors = Officers(200, 10, 13, 2);
    Listed({});
    auto& node = Node(0, 0, 0);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "only city 2 takes part";

    // With city 3: S = 10, H = 3, both targets 3: city 3 needs 3 and gets
    // 2 of city 2. Counting city 1 would have sent 3 of city 1.
    m_world.City(3, 13, HexIdAt(30, 10));
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    const std::vector<CCmdAction*> moves = Actions(kMovePerson);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(Members(*moves[0]), (std::vector<int>{donors[0], donors[1]}));
    EXPECT_EQ(moves[0]->GetTarget(), Root().GetCity(3));
}

TEST_F(ForceCommandMoveTest, ADonorWithoutCommandsStallsTheLoopUntilItsTurnLimit)
{
    m_world.City(1, kOwnForce, HexIdAt(10, 10));
    m_world.City(2, kOwnForce, HexIdAt(20, 10));
    Officers(100, 6, kOwnForce, 1);
    Listed({});
    District(kOwnForce).SetPoints(0);
    auto& node = Node(0, 0, 0);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    EXPECT_TRUE(Actions(kMovePerson).empty());
    EXPECT_EQ(District(kOwnForce).GetPoints(), 0);

    District(kOwnForce).SetPoints(1);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Actions(kMovePerson).size(), 1u);
}

TEST_F(ForceCommandMoveTest, AtMostThreeOrdersLeaveEvenWhenReceiversRemainShort)
{
    // Cities 1..4 hold 4 officers each, cities 5..8 none; B = 2: four
    // pairings would each send one person.
    for (int nCity = 1; nCity <= 8; ++nCity) m_world.City(nCity, kOwnForce, HexIdAt(10 * nCity, 10));
    for (int nCity = 1; nCity <= 4; ++nCity) Officers(100 * nCity, 4, kOwnForce, nCity);
    Listed({});
    EXPECT_EQ(RunAsForce(Node(0, 2, 0)), kBehaviorTreeSuccess);
    const std::vector<CCmdAction*> moves = Actions(kMovePerson);
    ASSERT_EQ(moves.size(), 3u);
    for (const CCmdAction* const pMove : moves) EXPECT_EQ(Members(*pMove).size(), 1u);
}

} // namespace
