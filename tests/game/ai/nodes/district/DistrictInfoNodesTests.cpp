#include "game/ai/nodes/district/DistrictInfoNodes.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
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

constexpr int kAgentDistrict = 3;
constexpr int kAgentForce = 4;

// Force 3's district 3 holds city 1 (the agent's), district 4 of force 4
// holds city 2.
class DistrictInfoNodesTest : public testsupport::CInfoReaderFixture {
protected:
    void SetUp() override
    {
        CInfoReaderFixture::SetUp();
        m_pForce = &m_world.Force(3).Record();
        m_world.Force(4);
        m_pDistrict = Root().GetDistrict(3);
        m_pCity = &m_world.City(1, 3, HexIdAt(10, 10));
        m_pOther = &m_world.City(2, 4, HexIdAt(20, 10));
    }

    // Runs CGetMyselfDistrictInfoNode of the kind for the agent record.
    vexa::BehaviorTreeStatus Info(int nKind, void* pAgent)
    {
        Board().RemoveByName("Out");
        return MakeNode<CGetMyselfDistrictInfoNode>({nKind, KeyWord("Out")}).Execute(m_pInstance, pAgent);
    }

    CForceData* m_pForce = nullptr;
    CDistrictData* m_pDistrict = nullptr;
    CCityData* m_pCity = nullptr;
    CCityData* m_pOther = nullptr;
};

TEST_F(DistrictInfoNodesTest, TheDistrictNodeStoresTheAgentsDistrictOrNull)
{
    auto& node = MakeNode<CGetMyselfDistrictNode>({KeyWord("Out")});
    SetAgentType(kAgentDistrict);
    EXPECT_EQ(node.Execute(m_pInstance, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pDistrict);
    // A force tree has no district: the node stores null and succeeds.
    SetAgentType(kAgentForce);
    EXPECT_EQ(node.Execute(m_pInstance, m_pForce), kBehaviorTreeSuccess);
    EXPECT_TRUE(HasPointer("Out"));
    EXPECT_EQ(OutPointer(), nullptr);
}

TEST_F(DistrictInfoNodesTest, MilitaryStrengthWeighsSoldiersByTheHeadsLeaningAndTheCappedValue)
{
    SetAgentType(kAgentDistrict);
    CPersonData& head = *m_pDistrict->GetLeaderPerson();
    m_pCity->SetSoldiers(1000);
    m_pCity->SetLimitedValue(80);
    const struct {
        int nLeaning;
        std::int32_t nStrength;
    } cases[] = {
        {10, 920},                                             // (1000 + 150) x 80 / 100
        {0, 800},                                              // the soldiers by the value alone
        {-100, (1000 * 150 * -100 / 10000 + 1000) * 80 / 100}, // -400: a negative strength
    };
    for (const auto& c : cases) {
        head.SetRuleCounter(0, c.nLeaning);
        ASSERT_EQ(Info(6, m_pDistrict), kBehaviorTreeSuccess) << c.nLeaning;
        EXPECT_EQ(OutInt(), c.nStrength) << c.nLeaning;
    }
    // Soldiers that would overflow 32 bits in n x 150 x leaning still give
    // the exact figure.
    head.SetRuleCounter(0, 30000);
    m_pCity->SetSoldiers(1000000);
    m_pCity->SetLimitedValue(100);
    const std::int64_t nSoldiers = m_pCity->GetSoldiers(); // as the soldier cap allows
    ASSERT_GT(nSoldiers * 150 * 30000, INT32_MAX);
    ASSERT_EQ(Info(6, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_EQ(OutInt(), nSoldiers * 150 * 30000 / 10000 + nSoldiers);
}

TEST_F(DistrictInfoNodesTest, KindsReadTheAgentsDistrictAndOthersFailWritingNothing)
{
    SetAgentType(kAgentDistrict);
    m_pDistrict->SetPoints(4);
    m_pDistrict->SetEvalValue(-12);
    const struct {
        int nKind;
        std::int32_t nValue;
    } integers[] = {{0, 3}, {5, 4}, {12, -12}};
    for (const auto& c : integers) {
        ASSERT_EQ(Info(c.nKind, m_pDistrict), kBehaviorTreeSuccess) << c.nKind;
        EXPECT_EQ(OutInt(), c.nValue) << c.nKind;
    }
    ASSERT_EQ(Info(2, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_EQ(OutPointer(), m_pForce);
    ASSERT_EQ(Info(14, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(m_pCity));

    for (const int nKind : {3, 17, -1}) {
        EXPECT_EQ(Info(nKind, m_pDistrict), kBehaviorTreeFailure) << nKind;
        EXPECT_FALSE(HasOut()) << nKind;
    }
    // No district behind the agent, or one not in use: Failure.
    SetAgentType(kAgentForce);
    EXPECT_EQ(Info(0, m_pForce), kBehaviorTreeFailure);
    SetAgentType(kAgentDistrict);
    EXPECT_EQ(Info(0, Root().GetDistrict(0)), kBehaviorTreeFailure);
    EXPECT_FALSE(HasOut());
}

TEST_F(DistrictInfoNodesTest, NeighbouringDistrictsLeaveOutTheDistrictsOwnFootholds)
{
    SetAgentType(kAgentDistrict);
    CCityData& second = m_world.City(5, 3, HexIdAt(30, 10));
    m_pCity->SetNeighbour(0, 5);
    second.SetNeighbour(0, 1);
    ASSERT_EQ(Info(13, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_TRUE(OutList().empty());
    ASSERT_EQ(Info(16, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_TRUE(OutList().empty());

    second.SetNeighbour(1, 2);
    m_pCity->SetNeighbour(1, 2);
    ASSERT_EQ(Info(13, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(Root().GetDistrict(4)));
    ASSERT_EQ(Info(16, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_EQ(OutList(), Records(m_pOther));
}

TEST_F(DistrictInfoNodesTest, PurposeIsClampedToASignedByte)
{
    SetAgentType(kAgentDistrict);
    const struct {
        int nPurpose;
        int nStored;
    } cases[] = {{300, 127}, {-300, -128}, {127, 127}, {-128, -128}, {5, 5}, {-7, -7}};
    for (const auto& c : cases) {
        auto& node = MakeNode<CDistrictSetPurposeNode>({c.nPurpose});
        EXPECT_EQ(node.Execute(m_pInstance, m_pDistrict), kBehaviorTreeSuccess) << c.nPurpose;
        EXPECT_EQ(m_pDistrict->GetPurpose(), c.nStored) << c.nPurpose;
    }
    // Without a district the node still succeeds and changes nothing.
    SetAgentType(kAgentForce);
    auto& node = MakeNode<CDistrictSetPurposeNode>({9});
    EXPECT_EQ(node.Execute(m_pInstance, m_pForce), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pDistrict->GetPurpose(), -7);
}

TEST_F(DistrictInfoNodesTest, TacticsListTakesValidTacticsWithDuplicates)
{
    auto& node = MakeNode<CDistrictListAddTacticsNode>({KeyWord("T"), KeyWord("L")});
    // No tactics entry: Failure, and no list is made.
    EXPECT_EQ(Run(node), kBehaviorTreeFailure);
    EXPECT_FALSE(HasPointer("L"));
    CTacticsData* const pTactics = Root().GetTactics(5);
    SetPointer("T", pTactics);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("L"), Records(pTactics, pTactics));
    EXPECT_NE(FindHeapList(Key("L"), kHeapListTactics, m_pInstance), nullptr);
    // The none record and a null pointer are passed over, with Success.
    SetPointer("T", Root().GetTactics(0));
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    SetPointer("T", nullptr);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("L").size(), 2u);
    // A record under the list key is no list.
    SetPointer("L", m_pCity);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure);
}

TEST_F(DistrictInfoNodesTest, EvaluationTakesAnyRecordAndOrderListDoesNothing)
{
    auto& node = MakeNode<CSetDistrictEvaluationNode>({KeyWord("R"), KeyWord("V")});
    SetPointer("R", m_pCity);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure); // no integer
    SetInt("V", -33);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pCity->GetEvalValue(), -33);
    SetPointer("R", m_pDistrict);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pDistrict->GetEvalValue(), -33);
    SetPointer("R", nullptr);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure);

    auto& order = MakeNode<CSetOrderListNode>({1, 2, 3, 4, 5});
    EXPECT_EQ(order.Execute(nullptr, nullptr), kBehaviorTreeSuccess);
}

} // namespace
