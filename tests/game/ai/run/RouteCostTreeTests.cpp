// An army-unit tree that reads the move cost from each unit's home city to
// its target, run through a computer force's turn: the units of one force
// that share the pair search it once and read the area route-cost cache
// after that; with the cache switched off every unit searches.

#include "game/ai/AiManager.h"
#include "game/ai/AiStartup.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/run/LevelRuns.h"
#include "game/ai/run/TurnEntryPoints.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexRouteSearch.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldBuilder.h"
#include "tools/demodata/DemoBehaviorTrees.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using worldbuild::HexIdAt;

constexpr int kComputerForce = 2;
constexpr int kOtherForce = 3;
constexpr int kUnits = 3;
constexpr int kHomeCentre = HexIdAt(40, 40);
constexpr int kTargetCentre = HexIdAt(60, 40);
constexpr int kMoveOrder = 1;
constexpr int kHexTargetKind = 9;

class RouteCostTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_engine.IsReady());
        m_folder.WriteFile("0000/bt.bin", demodata::BuildDemoTreeFileReadingRouteCosts());
        m_folder.WriteFile("0000/param_s.bin", demodata::BuildDemoScriptFile());
        ASSERT_TRUE(m_world.Start());
        m_world.Force(1);
        m_world.Force(kComputerForce);
        m_world.Force(kOtherForce);
        m_world.SetPlayerForce(1);
        // City 2 of force 2 and city 3 of force 3 on the centres of areas 2
        // and 3; the units march from near city 2 on city 3's hex.
        m_world.City(kComputerForce, kComputerForce, kHomeCentre);
        m_world.City(kOtherForce, kOtherForce, kTargetCentre);
        m_world.Area(2, kComputerForce, kHomeCentre);
        m_world.Area(3, kOtherForce, kTargetCentre);
        m_world.Hex(kHomeCentre).SetAreaId(2);
        m_world.Hex(kTargetCentre).SetAreaId(3);
        for (int nUnit = 1; nUnit <= kUnits; ++nUnit) {
            CArmyUnitData& unit =
                m_world.ForceArmyUnit(nUnit, kComputerForce, HexIdAt(40 + nUnit, 44), kComputerForce);
            unit.SetSoldiers(1500);
            unit.SetTroopsId(1);
            unit.SetOrderKind(kMoveOrder);
            unit.SetTarget(kHexTargetKind, kTargetCentre);
        }
        ASSERT_EQ(StartAI(), 1);
        ASSERT_NE(GetAIBehaviorTreeManager()->GetTree(3), nullptr);
        GetAIManager()->UnregisterAll();
        ASSERT_EQ(GetAIManager()->RegisterAll(0), 1);
        PrepareAIForStrategyState();
    }
    void TearDown() override
    {
        if (GetAIManager()) GetAIManager()->SetMoveCostCacheEnabled(true);
        StopAI();
        m_world.Stop();
    }

    struct SCounts {
        std::uint64_t m_nHits = 0;
        std::uint64_t m_nLookups = 0;
        std::uint64_t m_nSearches = 0;
    };
    SCounts Turn() const
    {
        const CAIManager& manager = *GetAIManager();
        const SCounts before{manager.GetMoveCostCacheHits(), manager.GetMoveCostCacheLookups(), GetHexSearchCount()};
        RunComputerForceTurn(*m_world.Root().GetForce(kComputerForce));
        return {manager.GetMoveCostCacheHits() - before.m_nHits,
                manager.GetMoveCostCacheLookups() - before.m_nLookups, GetHexSearchCount() - before.m_nSearches};
    }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
    mutable worldbuild::CWorldBuilder m_world;
};

TEST_F(RouteCostTreeTest, UnitsSharingAPairSearchItOncePerTurn)
{
    const SCounts cached = Turn();
    EXPECT_EQ(cached.m_nLookups, static_cast<std::uint64_t>(kUnits)) << "one read for each unit";
    EXPECT_EQ(cached.m_nHits, static_cast<std::uint64_t>(kUnits - 1))
        << "the first unit searches, the others read its cost";
    // The next turn starts with a cleared cache: the same figures again.
    const SCounts again = Turn();
    EXPECT_EQ(again.m_nHits, cached.m_nHits);
    EXPECT_EQ(again.m_nSearches, cached.m_nSearches);

    GetAIManager()->SetMoveCostCacheEnabled(false);
    const SCounts uncached = Turn();
    EXPECT_EQ(uncached.m_nLookups, static_cast<std::uint64_t>(kUnits));
    EXPECT_EQ(uncached.m_nHits, 0u);
    EXPECT_EQ(uncached.m_nSearches, cached.m_nSearches + kUnits - 1) << "every unit searches";
}

} // namespace
