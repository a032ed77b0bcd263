// The AI's turn end to end: the demo trees read from "0000/bt.bin" at AI
// start, the demo world registered, the strategy phase prepared, then
// several turns of every computer force's AI with the calendar's rules in
// between.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/memory/PtrList.h"
#include "game/ai/AiManager.h"
#include "game/ai/AiStartup.h"
#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/run/LevelRuns.h"
#include "game/ai/run/TurnEntryPoints.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/turn/GameLoop.h"
#include "game/services/random/Random.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/MiniScenario.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldBuilder.h"
#include "tools/demodata/DemoBehaviorTrees.h"
#include "tools/demodata/DemoWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kPlayerForce = 1;
constexpr int kTurns = 5;

// Two army units in troops of their own for each computer force (2, 3, 4),
// led by officers of one of the force's cities, beside the demo units.
struct SComputerUnit {
    int m_nUnit;
    int m_nCity;
    int m_nOfficer; // after the governor
    int m_nTroops;
};
constexpr SComputerUnit kComputerUnits[] = {
    {11, 2, 3, 11}, {12, 2, 4, 11}, {13, 6, 3, 12}, {14, 6, 4, 12}, {15, 8, 3, 13}, {16, 8, 4, 13},
};

class DemoTurnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_engine.IsReady());
        ASSERT_TRUE(m_allocator.Init(16u << 20, 4));
        m_folder.WriteFile("0000/bt.bin", demodata::BuildDemoTreeFile());
        m_folder.WriteFile("0000/param_s.bin", demodata::BuildDemoScriptFile());
    }
    void TearDown() override
    {
        StopAI();
        m_world.Stop();
    }

    CGorvData& Root() const { return m_world.Root(); }
    CAIManager& Ai() const { return *GetAIManager(); }

    // The demo world with the computer forces' units, the player's force 1,
    // and the AI started on it with every record registered.
    void StartWorld()
    {
        ASSERT_TRUE(m_world.Start());
        SetRandomSeed(1);
        ASSERT_TRUE(demodata::BuildDemoWorld(Root()));
        ASSERT_TRUE(demodata::AddDemoArmyUnits(Root()));
        m_world.SetPlayerForce(kPlayerForce);
        for (const SComputerUnit& u : kComputerUnits) {
            const int nCentre = demodata::AreaCentreHex(demodata::kCityAreas[static_cast<std::size_t>(u.m_nCity - 1)]);
            const int nHex = nCentre + (u.m_nUnit % 2 == 0 ? 2 : -2);
            CArmyUnitData& unit = m_world.ArmyUnit(u.m_nUnit, demodata::GovernorOfCity(u.m_nCity) + u.m_nOfficer,
                                                   nHex, 1500);
            unit.SetTroopsId(u.m_nTroops);
        }
        ASSERT_EQ(StartAI(), 1);
        ASSERT_NE(GetAIBehaviorTreeManager()->GetTree(3), nullptr) << "the demo trees are loaded";
        Ai().UnregisterAll();
        ASSERT_EQ(Ai().RegisterAll(0), 1);
        PrepareAIForStrategyState();
    }

    // Entries left on the shared instances' blackboards.
    std::uint64_t SharedBlackboardEntries() const
    {
        std::uint64_t nCount = 0;
        const SAgentTrees& trees = Ai().GetAgentTrees();
        for (const vexa::BehaviorTreeInstance* const pInstance :
             {trees.m_pForceInstance, trees.m_pDistrictInstance, trees.m_pArmyUnitInstance}) {
            if (pInstance && pInstance->GetBlackboard()) nCount += pInstance->GetBlackboard()->GetCount();
        }
        return nCount;
    }

    struct SPoolUse {
        std::uint64_t m_nNodes;
        std::uint64_t m_nHandles;
        bool operator==(const SPoolUse&) const = default;
    };
    static SPoolUse PoolUse()
    {
        return {qlib::GetSharedListPool().GetNodesInUse(), qlib::GetSharedListPool().GetHandlesInUse()};
    }

    // kTurns turns: each computer force's AI, the player's delegated
    // districts, then the calendar to the next turn.
    void RunTurns()
    {
        // The calendar's rules change the world's own lists; the AI's turn
        // gives back every list and node it took.
        const std::uint64_t nHandles = PoolUse().m_nHandles;
        for (int nTurn = 0; nTurn < kTurns; ++nTurn) {
            const SPoolUse baseline = PoolUse();
            for (int nForce = 2; nForce <= demodata::kForceCount; ++nForce) {
                RunComputerForceTurn(*Root().GetForce(nForce));
                EXPECT_EQ(SharedBlackboardEntries(), 0u) << "turn " << nTurn << " force " << nForce;
            }
            RunPlayerTurn();
            EXPECT_EQ(SharedBlackboardEntries(), 0u) << "turn " << nTurn;
            EXPECT_EQ(PoolUse(), baseline) << "turn " << nTurn << ": the lists went back to the pool";
            CHeadlessGameLoop loop;
            loop.Start(&m_allocator);
            EXPECT_EQ(loop.RunTurns(1), 1);
            loop.Stop();
            PrepareAIForStrategyState();
        }
        EXPECT_EQ(PoolUse().m_nHandles, nHandles);
    }

    // What the turns changed, and each unit's route and orders.
    std::vector<std::string> Snapshot() const
    {
        std::vector<std::string> lines = worldbuild::SnapshotWorldState(Root());
        for (int nUnit = 1; nUnit <= 16; ++nUnit) {
            const CArmyUnitData& unit = *Root().GetArmyUnit(nUnit);
            std::string line = "unit " + std::to_string(nUnit) + " order " + std::to_string(unit.GetOrderKind()) +
                               " target " + std::to_string(unit.GetTargetKind()) + "/" +
                               std::to_string(unit.GetTargetIndex()) + " route";
            for (int n = 0; n < 5; ++n) line += " " + std::to_string(unit.GetRouteHex(n));
            lines.push_back(line);
        }
        return lines;
    }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
    mutable worldbuild::CWorldBuilder m_world;
    vexa::CMallocMemoryAllocator m_allocator;
};

TEST_F(DemoTurnTest, ComputerForcesRunFiveTurnsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(StartWorld());
    // Every computer force, district, troops and unit has an instance.
    EXPECT_EQ(Ai().GetForceCount(), static_cast<std::size_t>(demodata::kForceCount));
    EXPECT_GE(Ai().GetTroopsCount(), 4u);
    EXPECT_GE(Ai().GetArmyUnitCount(), std::size(kComputerUnits));
    const int nYear = m_world.World().GetCurrentDate().m_nYear;
    ASSERT_NO_FATAL_FAILURE(RunTurns());
    const GameDate& date = m_world.World().GetCurrentDate();
    EXPECT_GT(date.m_nYear * 100 + date.m_nMonth, nYear * 100 + 1) << "the calendar moved on";
    EXPECT_EQ(Ai().GetAIEnabled(), 1);
}

TEST_F(DemoTurnTest, SameWorldGivesTheSameTurns)
{
    ASSERT_NO_FATAL_FAILURE(StartWorld());
    ASSERT_NO_FATAL_FAILURE(RunTurns());
    const std::vector<std::string> first = Snapshot();
    StopAI();
    m_world.Stop();
    ASSERT_NO_FATAL_FAILURE(StartWorld());
    ASSERT_NO_FATAL_FAILURE(RunTurns());
    EXPECT_EQ(Snapshot(), first);
}

} // namespace
