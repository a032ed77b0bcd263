// The army-unit tree's leaves and the two army-level decisions they hand
// units to: turning on a player unit by the target city, and the
// supply-cut route's refusals.

#include "game/ai/nodes/army/ArmyNodes.h"
#include "game/ai/planning/ArmyRetargeting.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

class ArmyNodeTest : public testsupport::CAiNodeFixture {
protected:
    static constexpr int kOwnForce = 3;
    static constexpr int kEnemyForce = 5;
    static constexpr int kFriendForce = 7;
    const int kHome = HexIdAt(20, 20);

    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        SetInt("AgentType", 1);
        m_world.Force(kOwnForce).Alliance(kFriendForce, 12);
        m_world.Force(kEnemyForce);
        m_pUnit = &m_world.ForceArmyUnit(1, kOwnForce, kHome);
        m_pUnit->SetStateFlag(0, true);
        SetPointer("Unit", m_pUnit);
    }

    vexa::BehaviorTreeStatus RunAsUnit(vexa::CBehaviorTreeNode& node, void* pAgent)
    {
        return node.Execute(m_pInstance, pAgent);
    }

    std::array<int, 5> Route(const CArmyUnitData& unit) const
    {
        std::array<int, 5> route{};
        for (int n = 0; n < 5; ++n) route[n] = unit.GetRouteHex(n);
        return route;
    }

    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(ArmyNodeTest, ActionFlagsAreClearedInTheLowHalfOnlyAndRelayHexesEmptied)
{
    m_pUnit->SetAIActionFlags(0x1007E);
    EXPECT_EQ(RunAsUnit(MakeNode<CClearArmyAIActionNode>({}), m_pUnit), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pUnit->GetAIActionFlags(), 0x10000u);
    EXPECT_EQ(RunAsUnit(MakeNode<CClearArmyAIActionNode>({}), nullptr), kBehaviorTreeFailure);

    for (int n = 0; n < 5; ++n) m_pUnit->SetRouteHex(n, 100 + n);
    EXPECT_EQ(RunAsUnit(MakeNode<CClearRelayHexNode>({}), m_pUnit), kBehaviorTreeSuccess);
    EXPECT_EQ(Route(*m_pUnit), (std::array<int, 5>{48400, 48400, 48400, 48400, 48400}));
    // Not an army unit's tree: nothing to clear, still Success.
    SetInt("AgentType", 3);
    EXPECT_EQ(RunAsUnit(MakeNode<CClearRelayHexNode>({}), m_pUnit), kBehaviorTreeSuccess);
    EXPECT_EQ(RunAsUnit(MakeNode<CGetMyselfArmyNode>({KeyWord("Me")}), m_pUnit), kBehaviorTreeSuccess);
    EXPECT_TRUE(HasPointer("Me"));
    EXPECT_EQ(GetPointer("Me"), nullptr);
    SetInt("AgentType", 1);
    EXPECT_EQ(RunAsUnit(MakeNode<CGetMyselfArmyNode>({KeyWord("Me")}), m_pUnit), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Me"), m_pUnit);
}

TEST_F(ArmyNodeTest, FireOrderNeedsBothTheUnitAndTheHex)
{
    m_pUnit->SetOrderKind(1);
    m_pUnit->SetTarget(5, 2);
    auto& node = MakeNode<CCommandExecutionFireStrategyNode>({KeyWord("Unit"), KeyWord("Hex")});
    EXPECT_EQ(Run(node), kBehaviorTreeFailure);
    EXPECT_EQ(m_pUnit->GetOrderKind(), 1);
    EXPECT_EQ(m_pUnit->GetTargetKind(), 5);

    SetPointer("Hex", &m_world.Hex(HexIdAt(22, 20)));
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pUnit->GetOrderKind(), 16);
    EXPECT_EQ(m_pUnit->GetTargetKind(), 9);
    EXPECT_EQ(m_pUnit->GetTargetIndex(), HexIdAt(22, 20));
}

TEST_F(ArmyNodeTest, AttackTargetListHoldsTheHostileUnitsInTheFormationsRange)
{
    const int nNear = m_world.Hex(kHome).GetId();
    qlib::ptr_list<CHexData*> ring1;
    qlib::ptr_list<CHexData*> ring2;
    CollectHexRing(nNear, 1, ring1);
    CollectHexRing(nNear, 2, ring2);
    ASSERT_FALSE(ring1.IsEmpty());
    ASSERT_FALSE(ring2.IsEmpty());
    CArmyUnitData& enemyNear = m_world.ForceArmyUnit(2, kEnemyForce, (*ring1.begin())->GetId());
    m_world.ForceArmyUnit(3, kFriendForce, (*++ring1.begin())->GetId());
    CArmyUnitData& enemyFar = m_world.ForceArmyUnit(4, kEnemyForce, (*ring2.begin())->GetId());

    auto& node = MakeNode<CGetAttackTargetArmyListNode>({KeyWord("Unit"), KeyWord("Targets")});
    m_world.Formation(1, false);
    m_pUnit->SetLandFormation(1);
    ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
    const void* const pList = GetPointer("Targets");
    EXPECT_EQ(Elements("Targets"), (std::vector<void*>{&enemyNear}));

    // The list made on the first run is emptied and refilled, not replaced.
    m_world.Formation(1, true);
    ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Targets"), pList);
    EXPECT_EQ(Elements("Targets"), (std::vector<void*>{&enemyNear, &enemyFar}));

    m_pUnit->SetStateFlag(0, false);
    ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_TRUE(Elements("Targets").empty());
    EXPECT_EQ(Run(MakeNode<CGetAttackTargetArmyListNode>({KeyWord("None"), KeyWord("Targets")})),
              kBehaviorTreeFailure);
}

TEST_F(ArmyNodeTest, AttackTargetFootholdReachesACityAtTwoAndAGateAtThree)
{
    struct SCase {
        const char* m_pszName;
        bool m_bGate;
        int m_nDistance;
        bool m_bStored;
    };
    const SCase cases[] = {
        {"city at 2", false, 2, true},
        {"city at 3", false, 3, false},
        {"gate at 3", true, 3, true},
    };
    auto& node = MakeNode<CGetAttackTargetFootholdNode>({KeyWord("Attacker"), KeyWord("Foothold")});
    for (int i = 0; i < 3; ++i) {
        const SCase& c = cases[i];
        SCOPED_TRACE(c.m_pszName);
        // Each case far from the others, so no other foothold is in reach.
        const int nRow = 40 + 12 * i;
        CArmyUnitData& attacker = m_world.ForceArmyUnit(10 + i, kOwnForce, HexIdAt(20, nRow));
        attacker.SetStateFlag(0, true);
        SetPointer("Attacker", &attacker);
        const int nHex = HexIdAt(20 + c.m_nDistance, nRow);
        ASSERT_EQ(HexDistance(attacker.GetHexId(), nHex), c.m_nDistance);
        CFootholdData* const pFoothold =
            c.m_bGate ? static_cast<CFootholdData*>(&m_world.Gate(1, nHex)) : &m_world.City(2 + i, 2, nHex);
        m_world.Area(1 + i, 2 + i, nHex);
        SetPointer("Foothold", m_pUnit); // overwritten by every run
        ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
        EXPECT_TRUE(HasPointer("Foothold"));
        EXPECT_EQ(GetPointer("Foothold"), c.m_bStored ? pFoothold : nullptr);
        if (c.m_bStored) {
            attacker.SetStateFlag(0, false);
            ASSERT_EQ(Run(node), kBehaviorTreeSuccess);
            EXPECT_EQ(GetPointer("Foothold"), nullptr);
        }
    }
    EXPECT_EQ(Run(MakeNode<CGetAttackTargetFootholdNode>({KeyWord("None"), KeyWord("Foothold")})),
              kBehaviorTreeFailure);
}

TEST_F(ArmyNodeTest, CutSupplyAlwaysFailsAndRefusesAnAdjacentSupplyUnit)
{
    qlib::ptr_list<CHexData*> ring1;
    CollectHexRing(kHome, 1, ring1);
    qlib::ptr_list<CHexData*> result;
    // No supply unit in range.
    EXPECT_FALSE(PlanCutSupplyRoute(*m_pUnit, 3, 4, result));
    CArmyUnitData& supply = m_world.ForceArmyUnit(2, kEnemyForce, (*ring1.begin())->GetId());
    supply.SetStateFlag(1, true);
    for (int n = 0; n < 5; ++n) m_pUnit->SetRouteHex(n, 200 + n);
    EXPECT_FALSE(PlanCutSupplyRoute(*m_pUnit, 3, 4, result));
    EXPECT_EQ(Route(*m_pUnit), (std::array<int, 5>{200, 201, 202, 203, 204}));

    SetInt("Range", 3);
    SetInt("Depth", 4);
    EXPECT_EQ(Run(MakeNode<CCutSupplyNode>({KeyWord("Unit"), KeyWord("Range"), KeyWord("Depth")})),
              kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CCutSupplyNode>({KeyWord("None"), KeyWord("Range"), KeyWord("Depth")})),
              kBehaviorTreeFailure);
}

// A north-south corridor (column 50, rows 30..90) through a map that is
// otherwise impassable. An enemy supply unit stands at row 70 and its home
// city at row 30; the agent unit, at row 60 between them, can cut the
// enemy's only way home by marching north.
class CutLogisticsTest : public ArmyNodeTest {
protected:
    static constexpr int kColumn = 50;
    const int kAgentHex = HexIdAt(kColumn, 60);

    void SetUp() override
    {
        ArmyNodeTest::SetUp();
        m_world.Terrain(1, 100);
        // The reach, mobility 120 x 120 ticks x 3 / 540 = 80 hexes, puts the
        // ring the marches aim at 20 hexes out, inside the corridor.
        m_world.Terrain(2, 540);
        m_world.Terrain(9, 0);
        for (int nHex = 0; nHex < record_ids::kNoHex; ++nHex) m_world.Hex(nHex).SetTerrainId(9);
        for (int nRow = 30; nRow <= 90; ++nRow) m_world.Hex(HexIdAt(kColumn, nRow)).SetTerrainId(1);
        m_world.City(2, kEnemyForce, HexIdAt(kColumn, 30));
        CArmyUnitData& supply = m_world.ForceArmyUnit(2, kEnemyForce, HexIdAt(kColumn, 70), 2);
        supply.SetStateFlag(1, true);
        m_world.Formation(3, false);
        Root().GetFormation(3)->SetParam(CFormationData::kParamMobility, 50);
        m_pAgent = &m_world.ForceArmyUnit(3, kOwnForce, kAgentHex);
        m_pAgent->SetLandFormation(3);
        m_pAgent->SetSoldiers(3000);
        for (int n = 0; n < 5; ++n) m_pAgent->SetRouteHex(n, record_ids::kNoHex);
    }
    CGorvData& Root() const { return m_world.Root(); }

    CArmyUnitData* m_pAgent = nullptr;
};

TEST_F(CutLogisticsTest, NeedsAnAbilityOf65AndTroopsNotBesiegingThenMarchesAcrossTheEnemysWayHome)
{
    const struct {
        int nAbility0;
        int nAbility2;
        int nPurpose; // -1: the unit has no troops record
        bool bCuts;
    } cases[] = {
        {64, 64, -1, false}, // neither ability reaches 65: no evaluation at all
        {65, 0, 8, false},   // troops besieging a foothold never cut
        {64, 65, -1, true},
        {65, 0, 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nAbility0 * 1000 + c.nAbility2 * 10 + c.nPurpose);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CPersonData& leader = m_world.LeaderOf(3);
        leader.SetAbility(0, c.nAbility0);
        leader.SetAbility(2, c.nAbility2);
        if (c.nPurpose >= 0) {
            qlib::ptr_list<CArmyUnitData*> units;
            units.AppendToSharedList(m_pAgent);
            CTroopsData* const pTroops = CreateTroopsForArmyUnits(units);
            ASSERT_NE(pTroops, nullptr);
            pTroops->SetPurpose(c.nPurpose);
        }
        m_pAgent->SetAIActionFlags(0x100);
        EXPECT_EQ(RunAsUnit(MakeNode<CCutLogisticsNode>({}), m_pAgent),
                  c.bCuts ? kBehaviorTreeSuccess : kBehaviorTreeFailure);
        EXPECT_EQ(m_pAgent->GetAIActionFlags(), c.bCuts ? 0x108u : 0x100u);
        if (!c.bCuts) {
            EXPECT_EQ(Route(*m_pAgent), (std::array<int, 5>{48400, 48400, 48400, 48400, 48400}));
            continue;
        }
        // The relay hexes lead north along the corridor, away from the
        // enemy and across his way home.
        for (const int nHex : Route(*m_pAgent)) {
            ASSERT_NE(nHex, record_ids::kNoHex);
            EXPECT_EQ(nHex % 220, kColumn);
            EXPECT_LT(nHex / 220, 60);
        }
    }
}

TEST_F(ArmyNodeTest, AUnitAttackingACityTurnsOnTheFirstPlayerUnitByIt)
{
    m_world.SetPlayerForce(kEnemyForce);
    const int nCityHex = HexIdAt(21, 20);
    ASSERT_TRUE(IsAdjacentHex(kHome, nCityHex));
    m_world.City(2, 2, nCityHex);
    qlib::ptr_list<CHexData*> cityRing;
    CollectHexRing(nCityHex, 2, cityRing);
    auto it = cityRing.begin();
    const int nFirstHex = (*it)->GetId();
    const int nSecondHex = (*++it)->GetId();
    m_world.ForceArmyUnit(2, kEnemyForce, nSecondHex);
    m_world.ForceArmyUnit(3, kEnemyForce, nFirstHex);
    for (int n = 0; n < 5; ++n) m_pUnit->SetRouteHex(n, 48400);
    m_pUnit->SetOrderKind(4);

    // Against a gate the unit is never retargeted.
    m_pUnit->SetTarget(6, 1);
    EXPECT_EQ(EvaluateAttachedFoothold(*m_pUnit), 0);
    EXPECT_EQ(RunAsUnit(MakeNode<CExclusionUserArmyAttachedFootholdNode>({}), m_pUnit), kBehaviorTreeFailure);
    EXPECT_EQ(m_pUnit->GetRouteHex(0), 48400);

    m_pUnit->SetTarget(5, 2);
    m_pUnit->SetAIActionFlags(0);
    EXPECT_EQ(RunAsUnit(MakeNode<CExclusionUserArmyAttachedFootholdNode>({}), m_pUnit), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pUnit->GetAIActionFlags(), 0x20u);
    // The first of the units within 2 rings of the city, in their collected
    // order, that is the player's (the attacker itself is passed over).
    qlib::ptr_list<CArmyUnitData*> near;
    CollectArmyUnitsInRange(m_world.Root().GetHex(nCityHex), 2, near);
    int nExpected = -1;
    for (const CArmyUnitData* const pOther : near)
        if (pOther->GetForceId() == kEnemyForce) {
            nExpected = pOther->GetHexId();
            break;
        }
    ASSERT_TRUE(nExpected == nFirstHex || nExpected == nSecondHex);
    EXPECT_EQ(m_pUnit->GetRouteHex(0), nExpected);
    EXPECT_EQ(m_pUnit->GetRouteHex(1), 48400);
}

} // namespace
