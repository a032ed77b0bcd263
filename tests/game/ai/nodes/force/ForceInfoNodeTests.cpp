// The force tree's information leaf: the kinds that differ from the general
// force reader (own relation, military strength weight, rank level, outer
// footholds added to the list) and the common failures.

#include "game/ai/nodes/force/ForceInfoNode.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "tests/support/InfoReaderTestSupport.h"

#include <gtest/gtest.h>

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

class ForceInfoNodeTest : public testsupport::CInfoReaderFixture {
protected:
    void SetUp() override
    {
        CInfoReaderFixture::SetUp();
        SetAgentType(kAgentForce);
        m_pForce = &m_world.Force(3).Record();
        m_world.Force(4);
        m_pHome = &m_world.City(1, 3, HexIdAt(10, 10));
        m_pSecond = &m_world.City(2, 3, HexIdAt(20, 10));
        m_pForeign = &m_world.City(3, 4, HexIdAt(30, 10));
    }

    // Runs the node of the kind for the agent record and reports its answer.
    vexa::BehaviorTreeStatus Ask(int nKind, void* pAgent)
    {
        auto& node = MakeNode<CGetMyselfForceInfoNode>({nKind, KeyWord("Out")});
        return node.Execute(m_pInstance, pAgent);
    }
    vexa::BehaviorTreeStatus Ask(int nKind) { return Ask(nKind, m_pForce); }

    CPersonData& Ruler() const { return *m_pForce->GetRuler(); }

    CForceData* m_pForce = nullptr;
    CCityData* m_pHome = nullptr;
    CCityData* m_pSecond = nullptr;
    CCityData* m_pForeign = nullptr;
};

TEST_F(ForceInfoNodeTest, FailsWithoutAValidForceOrForAKindOutsideTheTableAndKind20StoresNothing)
{
    for (const int nKind : {0, 4, 10, 20, 28}) {
        EXPECT_EQ(Ask(nKind, nullptr), kBehaviorTreeFailure) << nKind;
        EXPECT_EQ(Ask(nKind, m_world.Root().GetForce(0)), kBehaviorTreeFailure) << nKind;
        EXPECT_EQ(Ask(nKind, m_world.Root().GetForce(9)), kBehaviorTreeFailure) << nKind;
        EXPECT_FALSE(HasOut()) << nKind;
    }
    for (const int nKind : {-1, 34, 1000}) {
        EXPECT_EQ(Ask(nKind), kBehaviorTreeFailure) << nKind;
        EXPECT_FALSE(HasOut()) << nKind;
    }
    EXPECT_EQ(Ask(20), kBehaviorTreeSuccess);
    EXPECT_FALSE(HasOut());
}

TEST_F(ForceInfoNodeTest, IntegerAndRecordKinds)
{
    m_pForce->SetValueD(-5);
    m_pForce->SetEvalValue(-77);
    m_pForce->SetTargetForce(0, 4);
    m_pForce->SetFriendForce(0, 0); // an empty slot names the none force
    Root().GetRank(2)->SetGrade(6);
    Root().GetRank(2)->SetAssignedSlotCount(3);
    m_pForce->SetRankId(2);
    m_pForce->SetHostilityTarget(4, 3);

    const struct {
        int m_nKind;
        std::int32_t m_nExpected;
    } integers[] = {{0, 3},   {1, -5}, {3, static_cast<std::int32_t>(m_pForce->GetForceLimit())},
                    {8, -77}, {11, 0}, {32, 6}};
    for (const auto& c : integers) {
        EXPECT_EQ(Ask(c.m_nKind), kBehaviorTreeSuccess) << c.m_nKind;
        EXPECT_EQ(OutInt(), c.m_nExpected) << c.m_nKind;
    }
    const struct {
        int m_nKind;
        const void* m_pExpected;
    } records[] = {{2, &Ruler()},
                   {6, Root().GetForce(4)},
                   {7, Root().GetForce(0)},
                   {18, m_pForce->GetMainDistrict()},
                   {29, Root().GetForce(4)},
                   {30, m_pForeign}};
    for (const auto& c : records) {
        EXPECT_EQ(Ask(c.m_nKind), kBehaviorTreeSuccess) << c.m_nKind;
        EXPECT_EQ(OutPointer(), c.m_pExpected) << c.m_nKind;
    }
    // A rank id above 10 reads rank 0.
    Root().GetRank(0)->SetGrade(9);
    m_pForce->SetRankId(11);
    EXPECT_EQ(Ask(32), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 9);
}

TEST_F(ForceInfoNodeTest, FreeOfficerPlacesAddTheDoctrineBonusAndTheCountByteLessTheMembers)
{
    CDoctrineData& doctrine = *Root().GetDoctrine(2);
    doctrine.SetName("Rule");
    doctrine.SetGroupBonus(1, 1);
    Ruler().SetDoctrineId(2);
    m_pForce->SetGroupPoints(1, 3);
    for (int n = 0; n < 4; ++n)
        m_pForce->SetGroupPerson(1, n, m_world.Officer(40 + n, 40 + n, 3, 1).GetPersonId());
    m_pForce->SetGroupPoints(4, 2);

    EXPECT_EQ(Ask(13), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 0) << "bonus 1 + count 3 - 4 members";
    EXPECT_EQ(Ask(16), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 2);
}

TEST_F(ForceInfoNodeTest, OwnRelationIsWeightedByTheActingLeaderOfTheAgentType)
{
    m_pForce->SetRelation(3, 100);
    Ruler().SetRuleCounter(1, 20); // relation bonus
    // Force agent: 100 + 100 x 150 x 20 / 10000 = 130.
    EXPECT_EQ(Ask(5), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 130);

    // An army-unit agent has no acting leader: the plain byte.
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, HexIdAt(12, 10), 1);
    m_world.LeaderOf(1).SetRuleCounter(1, 50);
    SetAgentType(kAgentArmyUnit);
    EXPECT_EQ(Ask(5, &unit), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 100);

    // A negative bonus lowers the value, truncating towards zero.
    SetAgentType(kAgentForce);
    m_pForce->SetRelation(3, 99);
    Ruler().SetRuleCounter(1, -1);
    EXPECT_EQ(Ask(5), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 99 - 1);
}

TEST_F(ForceInfoNodeTest, MilitaryStrengthWeighsTheSoldierBonusByFifteen)
{
    EXPECT_EQ(Ask(4), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 0) << "no soldiers: 0 stays 0";

    Ruler().SetRuleCounter(0, 200); // soldier bonus
    m_pHome->SetSoldiers(1000);
    m_pHome->SetLimitedValue(80);
    m_pSecond->SetSoldiers(333);
    m_pSecond->SetLimitedValue(50);
    m_pForeign->SetSoldiers(5000);
    m_pForeign->SetLimitedValue(100);
    ASSERT_EQ(m_pHome->GetMorale(), 80);
    // (1000 x 15 x 200 / 10000 + 1000) x 80 / 100 = 1040 and
    // (333 x 15 x 200 / 10000 + 333) x 50 / 100 = (99 + 333) / 2 = 216.
    EXPECT_EQ(Ask(4), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), 1040 + 216);

    // A soldier bonus whose product with the soldiers leaves 32 bits.
    m_pHome->SetSoldiers(2000000);
    m_pHome->SetLimitedValue(100);
    m_pSecond->SetSoldiers(0);
    Ruler().SetRuleCounter(0, 30000);
    const std::int64_t nSoldiers = m_pHome->GetSoldiers();
    const std::int64_t nBonus = Ruler().GetRuleCounter(0);
    ASSERT_GT(nSoldiers * 15 * nBonus, std::int64_t{INT32_MAX});
    EXPECT_EQ(Ask(4), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), nSoldiers * 15 * nBonus / 10000 + nSoldiers);
}

TEST_F(ForceInfoNodeTest, GemsRepeatByTheirCount)
{
    m_pForce->SetGemCount(5, 2);
    m_pForce->SetGemCount(30, 1);
    EXPECT_EQ(Ask(26), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(Root().GetGem(5), Root().GetGem(5), Root().GetGem(30)));
}

TEST_F(ForceInfoNodeTest, OuterFootholdsAddToTheListEachOnceWhileOtherListKindsEmptyItFirst)
{
    // Front foothold city 1 borders city 2 (own), city 3 (foreign); city 2
    // borders city 3 as well.
    m_pHome->SetNeighbour(0, 2);
    m_pHome->SetNeighbour(1, 3);
    m_pSecond->SetNeighbour(0, 3);
    m_pForce->GetFootholdList(0).AppendToSharedList(m_pHome);
    m_pForce->GetFootholdList(0).AppendToSharedList(m_pSecond);

    CCityData& earlier = m_world.City(7, 4, HexIdAt(50, 10));
    auto* const pList =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Out"), kHeapListFootholds, m_pInstance));
    ASSERT_NE(pList, nullptr);
    pList->AppendToSharedList(&earlier);
    for (int nRun = 0; nRun < 2; ++nRun) {
        EXPECT_EQ(Ask(28), kBehaviorTreeSuccess);
        EXPECT_EQ(OutList(), Records(&earlier, m_pForeign)) << "run " << nRun;
    }
    // Kind 19 (the front footholds themselves) empties the list first.
    EXPECT_EQ(Ask(19), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(m_pHome, m_pSecond));
    m_pForce->GetFootholdList(0).ClearSharedList();

    // A key that holds a record rather than a list gives Failure.
    Board().RemoveByName("Out");
    SetPointer("Out", m_pForce);
    EXPECT_EQ(Ask(28), kBehaviorTreeFailure);
}

} // namespace
