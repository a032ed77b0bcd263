// The steps every troops leaf shares: the lead unit, the campaign check,
// orders to all units, the fallback to standing on a hex, the clamps and
// the purpose table; and the block a plan-carrying leaf gets in its
// troops' instance.

#include "game/ai/nodes/troops/TroopsLeafNode.h"
#include "tests/support/TroopsNodeTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace troops_frame;
using worldbuild::HexIdAt;

class TroopsFrameTest : public testsupport::CTroopsNodeFixture {
protected:
    void SetUp() override
    {
        CTroopsNodeFixture::SetUp();
        m_pFirst = &m_world.ForceArmyUnit(4, 3, HexIdAt(10, 10));
        m_pSecond = &m_world.ForceArmyUnit(6, 3, HexIdAt(12, 10));
    }

    CArmyUnitData* m_pFirst = nullptr;
    CArmyUnitData* m_pSecond = nullptr;
};

TEST_F(TroopsFrameTest, LeadUnitIsTheLeadersOwnUnitElseTheFirst)
{
    CTroopsData& troops = Troops(5, {m_pFirst, m_pSecond});
    troops.SetLeaderId(m_pSecond->GetLeader());
    // The leader stands nowhere: no unit of his, the first unit leads.
    EXPECT_EQ(LeadArmyUnit(troops), m_pFirst);
    EXPECT_EQ(GetGovernorArmyUnit(troops), Root().GetArmyUnit(0));
    PlaceLeaderInUnit(*m_pSecond);
    EXPECT_EQ(LeadArmyUnit(troops), m_pSecond);
    // A person standing in a unit he does not lead leads nothing.
    m_pSecond->SetLeader(m_pFirst->GetLeader());
    EXPECT_EQ(LeadArmyUnit(troops), m_pFirst);

    CTroopsData& empty = *Root().GetTroops(9);
    EXPECT_EQ(LeadArmyUnit(empty), nullptr);
    EXPECT_EQ(FirstArmyUnit(empty), nullptr);
}

TEST_F(TroopsFrameTest, RelayHexWritesAreClampedAndBounded)
{
    CTroopsData& troops = Troops(5, {m_pFirst});
    SetTroopsRelayHex(troops, 0, 50000);
    SetTroopsRelayHex(troops, 1, 48400);
    SetTroopsRelayHex(troops, 9, -4);
    SetTroopsRelayHex(troops, 10, 7);
    SetTroopsRelayHex(troops, -1, 7);
    EXPECT_EQ(troops.GetWaypoint(0), 48399);
    EXPECT_EQ(troops.GetWaypoint(1), 48400);
    EXPECT_EQ(troops.GetWaypoint(9), 0);
    for (int n = 2; n < 9; ++n) EXPECT_NE(troops.GetWaypoint(n), 7) << n;
}

TEST_F(TroopsFrameTest, CampaignCheckLooksAtEveryUnit)
{
    CTroopsData& troops = Troops(5, {m_pFirst, m_pSecond});
    EXPECT_FALSE(HasCampaignArmyUnit(troops));
    m_pSecond->SetCampaignId(3);
    EXPECT_TRUE(HasCampaignArmyUnit(troops));
}

TEST_F(TroopsFrameTest, OrderReachesEveryUnitAndClearsTheRouteOnlyWhenAsked)
{
    CTroopsData& troops = Troops(5, {m_pFirst, m_pSecond});
    for (CArmyUnitData* const pUnit : {m_pFirst, m_pSecond}) {
        for (int n = 0; n < 5; ++n) pUnit->SetRouteHex(n, 100 + n);
        pUnit->SetNextHex(200);
    }
    OrderAllArmyUnits(troops, 6, 11, 77, false);
    for (const CArmyUnitData* const pUnit : {m_pFirst, m_pSecond}) {
        EXPECT_EQ(pUnit->GetOrderKind(), 6);
        EXPECT_EQ(pUnit->GetTargetKind(), 11);
        EXPECT_EQ(pUnit->GetTargetIndex(), 77);
        EXPECT_EQ(pUnit->GetRouteHex(4), 104);
        EXPECT_EQ(pUnit->GetNextHex(), 200);
    }
    OrderAllArmyUnits(troops, 40, 9, 300, true);
    for (const CArmyUnitData* const pUnit : {m_pFirst, m_pSecond}) {
        EXPECT_EQ(pUnit->GetOrderKind(), 16) << "order kinds stop at 16";
        for (int n = 0; n < 5; ++n) EXPECT_EQ(pUnit->GetRouteHex(n), 48400);
        EXPECT_EQ(pUnit->GetNextHex(), 48400);
    }
}

TEST_F(TroopsFrameTest, FallbackStandsOnTheFirstUnitsHexAndKeepsTheTargetWithoutUnits)
{
    CTroopsData& troops = Troops(5, {m_pFirst, m_pSecond});
    troops.SetLeaderId(m_pSecond->GetLeader());
    PlaceLeaderInUnit(*m_pSecond);
    troops.SetPurpose(3);
    troops.SetTargetIndex(42);
    FallBackToStand(troops);
    EXPECT_EQ(troops.GetPurpose(), 7);
    EXPECT_EQ(troops.GetTargetIndex(), HexIdAt(10, 10)) << "the first unit, not the lead unit";

    CTroopsData& empty = *Root().GetTroops(9);
    empty.SetPurpose(4);
    empty.SetTargetIndex(42);
    FallBackToStand(empty);
    EXPECT_EQ(empty.GetPurpose(), 7);
    EXPECT_EQ(empty.GetTargetIndex(), 42);
}

TEST(TroopsFrameRules, ClampsAndPurposeTable)
{
    struct SClamp {
        int m_nIn;
        int m_nHex;
        int m_nOrder;
        int m_nId;
    };
    const SClamp clamps[] = {
        {-3, 0, 0, 0},
        {16, 16, 16, 16},
        {17, 17, 16, 17},
        {48399, 48399, 16, 48399},
        {48400, 48400, 16, 48400},
        {48401, 48399, 16, 48401},
        {70000, 48399, 16, 65535},
    };
    for (const SClamp& c : clamps) {
        EXPECT_EQ(ClampHexId(c.m_nIn), c.m_nHex) << c.m_nIn;
        EXPECT_EQ(ClampOrderKind(c.m_nIn), c.m_nOrder) << c.m_nIn;
        EXPECT_EQ(ClampStoredId(c.m_nIn), c.m_nId) << c.m_nIn;
    }

    using E = EPurposeTarget;
    const E kinds[] = {E::Foothold, E::Caution, E::Foothold,  E::Area,     E::MapObject, E::Hex,
                       E::Hex,      E::Hex,     E::Foothold,  E::Foothold, E::Foothold,  E::Foothold,
                       E::Foothold, E::Area,    E::Area,      E::Area,     E::Area,      E::Foothold,
                       E::Foothold, E::Caution, E::MapObject, E::Area};
    for (int p = 0; p <= 21; ++p) EXPECT_EQ(PurposeTargetKind(p), kinds[p]) << p;
    EXPECT_EQ(PurposeTargetKind(22), E::None);
    EXPECT_EQ(PurposeTargetKind(-1), E::None);
    for (int p = 0; p <= 22; ++p) EXPECT_EQ(IsNoMarchPurpose(p), p == 0 || p == 7 || p == 17 || p == 18) << p;
}

// A plan leaf of the smallest block, for the instance's side of the frame.
class CTestPlanLeaf final : public CTroopsPlanLeafNode<0, SBTExecuteFacilityAttackRuntimeData> {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void*) override
    {
        SBTExecuteFacilityAttackRuntimeData* const pBlock = TakeBlock(pInstance);
        if (!pBlock) return vexa::kBehaviorTreeFailure;
        ++pBlock->m_nTargetTaken;
        return vexa::kBehaviorTreeRunning;
    }
};

TEST_F(TroopsFrameTest, PlanLeafKeepsItsOwnBlockInTheInstance)
{
    EXPECT_EQ(CTestPlanLeaf::GetRuntimeDataFactory()(nullptr), nullptr) << "no block without an allocator";
    // Outside a tree the node has no block and fails.
    CTestPlanLeaf loose;
    EXPECT_EQ(loose.Execute(m_pInstance, nullptr), vexa::kBehaviorTreeFailure);

    CTestPlanLeaf& node = MakeTreeNode<CTestPlanLeaf>({});
    const auto* const pBlock =
        static_cast<const SBTExecuteFacilityAttackRuntimeData*>(m_pInstance->PeekRuntimeData(&node));
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->m_nTargetHex, 48400);
    EXPECT_EQ(node.Execute(m_pInstance, nullptr), vexa::kBehaviorTreeRunning);
    EXPECT_EQ(node.Execute(m_pInstance, nullptr), vexa::kBehaviorTreeRunning);
    EXPECT_EQ(pBlock->m_nTargetTaken, 2);
    m_pInstance->Reset();
    EXPECT_EQ(pBlock->m_nTargetTaken, 0);
}

} // namespace
