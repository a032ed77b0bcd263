#include "game/ai/AgentBlackboard.h"
#include "game/ai/AiManager.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/run/TurnEntryPoints.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/AiManagerTestSupport.h"
#include "tests/support/AiNodeTestSupport.h"
#include "tests/game/ai/run/AgentTestTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kNoHex = record_ids::kNoHex;

// A leaf that records the agents it is ticked for.
class CRecordingLeaf final : public vexa::CBehaviorTreeLeafNode {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance*, void* pAgent) override
    {
        m_agents.push_back(pAgent);
        return vexa::kBehaviorTreeSuccess;
    }
    const char* GetName() const override { return "CRecordingLeaf"; }
    std::vector<void*> m_agents;
};

using SRecordingTree = testsupport::SAgentTestTree<CRecordingLeaf>;

// Force 3 is the player's, with its main district 3 and a delegated
// district 20; force 4 is a computer force with troops 7 (units 2 and 3).
class TurnEntryPointsTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_pAi = std::make_unique<testsupport::CTestAiManager>(false);
        m_world.Force(3);
        m_world.Force(4);
        m_world.SetPlayerForce(3);
        CDistrictData& delegated = *Root().GetDistrict(20);
        delegated.SetForceId(3);
        delegated.SetKind(2);
        delegated.SetHead(m_world.Force(3).RulerId());
        Root().AddDistrict(&delegated);
        for (const int nUnit : {2, 3}) m_world.ForceArmyUnit(nUnit, 4, HexIdAt(10 + nUnit, 10)).SetTroopsId(7);
    }
    void TearDown() override
    {
        m_pAi->Get().UnregisterAll();
        m_trees.clear();
        m_pAi.reset();
        CAiNodeFixture::TearDown();
    }

    CGorvData& Root() const { return m_world.Root(); }
    CAIManager& Ai() { return m_pAi->Get(); }
    SRecordingTree& Tree(int nAgentType)
    {
        m_trees.push_back(std::make_unique<SRecordingTree>(nAgentType));
        return *m_trees.back();
    }

    std::unique_ptr<testsupport::CTestAiManager> m_pAi;
    std::vector<std::unique_ptr<SRecordingTree>> m_trees;
};

TEST_F(TurnEntryPointsTest, PlayersMainDistrictIsLeftToHimUnlessAllAi)
{
    CDistrictData& main = *Root().GetDistrict(3);
    CDistrictData& delegated = *Root().GetDistrict(20);
    ASSERT_EQ(Root().GetWorldState()->GetPlayerMainDistrict(), &main);
    SRecordingTree& tree = Tree(kDistrictAgentType);
    Ai().AddDistrictEntry(&main, tree.m_pInstance);
    Ai().AddDistrictEntry(&delegated, tree.m_pInstance);

    RunPlayerTurn();
    EXPECT_EQ(tree.m_pLeaf->m_agents, std::vector<void*>{&delegated});

    // The run needs a prepared blackboard: the player's turn finished it.
    tree.m_pLeaf->m_agents.clear();
    Ai().PrepareDistrictBlackboard(&main);
    Ai().RunDistrictTurn(main);
    EXPECT_TRUE(tree.m_pLeaf->m_agents.empty());
    Root().GetWorldState()->SetStateFlags(1);
    Ai().RunDistrictTurn(main);
    EXPECT_EQ(tree.m_pLeaf->m_agents, std::vector<void*>{&main});
}

TEST_F(TurnEntryPointsTest, BothTurnsStartWithAnEmptyRouteCostCache)
{
    for (const bool bPlayer : {false, true}) {
        Ai().SetCachedMoveCost(1, 2, 55);
        if (bPlayer)
            RunPlayerTurn();
        else
            RunComputerForceTurn(*Root().GetForce(4));
        EXPECT_TRUE(Ai().IsMoveCostCacheClear()) << bPlayer;
    }
}

TEST_F(TurnEntryPointsTest, CampaignUnitSkipsItsTroopsTreeButEveryUnitRuns)
{
    CTroopsData& troops = *Root().GetTroops(7);
    SRecordingTree& troopsTree = Tree(kTroopsAgentType);
    SRecordingTree& unitTree = Tree(kArmyUnitAgentType);
    Ai().AddTroopsEntry(&troops, troopsTree.m_pInstance);
    CArmyUnitData& first = *Root().GetArmyUnit(2);
    CArmyUnitData& second = *Root().GetArmyUnit(3);
    Ai().AddEntry(&first, unitTree.m_pInstance);
    Ai().AddEntry(&second, unitTree.m_pInstance);

    RunComputerForceTurn(*Root().GetForce(4));
    EXPECT_EQ(troopsTree.m_pLeaf->m_agents, std::vector<void*>{&troops});
    EXPECT_EQ(unitTree.m_pLeaf->m_agents, (std::vector<void*>{&first, &second}));

    troopsTree.m_pLeaf->m_agents.clear();
    unitTree.m_pLeaf->m_agents.clear();
    second.SetCampaignId(1);
    RunComputerForceTurn(*Root().GetForce(4));
    EXPECT_TRUE(troopsTree.m_pLeaf->m_agents.empty());
    EXPECT_EQ(unitTree.m_pLeaf->m_agents, (std::vector<void*>{&first, &second}));

    Ai().UnregisterTroops(&troops); // destroys the troops' own instance
    troopsTree.m_pInstance = nullptr;
}

TEST_F(TurnEntryPointsTest, ComputerTurnRegistersUnitsThePlayerTurnDoesNot)
{
    testsupport::CTestAiManager withTrees; // shared instances to register with
    CArmyUnitData& unit = *Root().GetArmyUnit(2);
    RunComputerForceTurn(*Root().GetForce(4));
    EXPECT_NE(withTrees.Get().FindEntry(&unit), nullptr);

    // A unit of a delegated district without an instance is passed over.
    CArmyUnitData& delegatedUnit = m_world.ForceArmyUnit(5, 3, HexIdAt(30, 10));
    delegatedUnit.SetTroopsId(8);
    ASSERT_EQ(delegatedUnit.GetLeaderPerson()->GetDistrictId(), 3);
    delegatedUnit.GetLeaderPerson()->SetDistrictId(20);
    RunPlayerTurn();
    EXPECT_EQ(withTrees.Get().FindEntry(&delegatedUnit), nullptr);
    withTrees.Get().UnregisterAll();
}

class PlanArmyUnitStepTest : public TurnEntryPointsTest {
protected:
    void SetUp() override
    {
        TurnEntryPointsTest::SetUp();
        m_world.Terrain(1, 10);
        for (int nRow = 0; nRow < 30; ++nRow) {
            for (int nColumn = 0; nColumn < 30; ++nColumn) m_world.Hex(HexIdAt(nColumn, nRow)).SetTerrainId(1);
        }
        m_pUnit = Root().GetArmyUnit(2);
        for (int n = 0; n < 5; ++n) m_pUnit->SetRouteHex(n, kNoHex);
        m_pUnit->SetNextHex(777);
    }
    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(PlanArmyUnitStepTest, StepIsTheFirstRouteHexUnlessAGateOrCityObjectStandsThere)
{
    const int nCurrent = m_pUnit->GetHexId();
    m_pUnit->SetRouteHex(0, HexIdAt(18, 10));
    Ai().PlanArmyUnitStep(*m_pUnit);
    const int nStep = m_pUnit->GetNextHex();
    ASSERT_TRUE(IsAdjacentHex(nCurrent, nStep)) << nStep;
    EXPECT_LT(HexDistance(nStep, HexIdAt(18, 10)), HexDistance(nCurrent, HexIdAt(18, 10)));

    struct Case {
        int nFacility;
        int nExpected;
    };
    const Case cases[] = {{1, kNoHex}, {2, kNoHex}, {3, nStep}};
    for (const Case& c : cases) {
        m_world.MapObject(100 + c.nFacility, nStep, c.nFacility);
        m_world.Facility(c.nFacility, 4);
        m_pUnit->SetNextHex(777);
        Ai().PlanArmyUnitStep(*m_pUnit);
        EXPECT_EQ(m_pUnit->GetNextHex(), c.nExpected) << c.nFacility;
        m_world.Hex(nStep).SetObjectId(0, false);
    }
}

TEST_F(PlanArmyUnitStepTest, GoalOnTheCurrentHexKeepsTheStepAndNoGoalClearsIt)
{
    m_pUnit->SetRouteHex(0, m_pUnit->GetHexId());
    Ai().PlanArmyUnitStep(*m_pUnit);
    EXPECT_EQ(m_pUnit->GetNextHex(), 777);

    // No route and no target: no step.
    for (int n = 0; n < 5; ++n) m_pUnit->SetRouteHex(n, kNoHex);
    Ai().PlanArmyUnitStep(*m_pUnit);
    EXPECT_EQ(m_pUnit->GetNextHex(), kNoHex);

    // Return orders keep the step they have.
    for (const int nOrder : {7, 11, 12}) {
        m_pUnit->SetNextHex(777);
        m_pUnit->SetOrderKind(nOrder);
        m_pUnit->SetRouteHex(0, HexIdAt(18, 10));
        Ai().PlanArmyUnitStep(*m_pUnit);
        EXPECT_EQ(m_pUnit->GetNextHex(), 777) << nOrder;
    }
}

} // namespace
