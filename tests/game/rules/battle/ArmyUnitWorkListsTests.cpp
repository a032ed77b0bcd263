// The daily battle step's protocol and the next-hex batches.

#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/battle/AttackPairing.h"
#include "tests/game/rules/battle/BattleTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace battletest {
namespace {

class BattleStepTest : public CBattleTest {
protected:
    std::vector<worldbuild::SRuleCall> Marks() const { return m_presentation.CallsNamed("ShowBattleDamageMark"); }
    // The tally of a location in the current step.
    BattleDamageTally* Tally(int nKind, int nId)
    {
        for (BattleDamageTally& tally : GetBattleWorkPools().Tallies()) {
            if (tally.kind == nKind && tally.id == nId) return &tally;
        }
        return nullptr;
    }
};

TEST_F(BattleStepTest, ADayWithoutPairsEndsAtOnceAndShowsNothing)
{
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    EXPECT_EQ(lists.RunBattleStep(), 0);
    EXPECT_EQ(lists.GetBattleWaitingFlag(), 0);
    EXPECT_TRUE(m_presentation.Calls().empty());
}

TEST_F(BattleStepTest, AStepWithPairsEndsInTheSameFrameAndShowsItsMarksThen)
{
    // Strong enough that neither falls to the first blow.
    Unit(1, 1, 10, 10, kPlainFormation, 1000);
    CArmyUnitData& enemy = Unit(2, 2, 11, 10, kPlainFormation, 1000);
    // Both stand on the map view, so their attack poses are the arrows.
    m_presentation.SetLocationPosition(27, 1, 100.0f, 0.0f, 100.0f);
    m_presentation.SetLocationPosition(27, 2, 200.0f, 0.0f, 100.0f);
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    EXPECT_EQ(lists.RunBattleStep(), 0);
    EXPECT_EQ(GetBattleWorkPools().Pairs().GetCount(), 2);
    EXPECT_EQ(GetBattleWorkPools().m_nArrowsShown, 1);
    // The pairs were resolved in this frame: each unit shows what it took.
    std::vector<worldbuild::SRuleCall> taken;
    for (const int nUnit : {1, 2}) {
        ASSERT_NE(Tally(27, nUnit), nullptr);
        EXPECT_GT(Tally(27, nUnit)->plainDamage, 0);
    }
    for (const BattleDamageTally& tally : GetBattleWorkPools().Tallies()) {
        taken.push_back({"ShowBattleDamageMark", {27, tally.id, tally.plainDamage}});
    }
    EXPECT_EQ(Marks(), taken);

    // The next day nobody meets: nothing is shown again.
    Tally(27, 2)->plainDamage = 7;
    Move(enemy, HexIdAt(40, 40));
    m_presentation.Clear();
    EXPECT_EQ(lists.RunBattleStep(), 0);
    EXPECT_TRUE(Marks().empty());
}

TEST_F(BattleStepTest, AStepInWhichATacticsDestroyedSomethingWaitsForItsEffectsToPlay)
{
    Unit(1, 1, 10, 10, kPlainFormation, 1000);
    Unit(2, 2, 11, 10, kPlainFormation, 1000);
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    CTacticsEffectManager& effects = CTacticsEffectManager::GetInstance();
    // What the resolution leaves behind when a tactics destroyed a location:
    // the destruction flag and a queued effect set. The resolution itself
    // never clears the flag: only the end of the wait does.
    effects.m_nDestructionFlag = 1;
    TacticsEffectSet* const pEffect = effects.Queue().Acquire();
    ASSERT_NE(pEffect, nullptr);

    EXPECT_EQ(lists.RunBattleStep(), 1);
    EXPECT_EQ(lists.GetBattleWaitingFlag(), 1);
    Tally(27, 2)->plainDamage = 12;
    EXPECT_EQ(lists.RunBattleStep(), 1); // still playing
    EXPECT_EQ(GetBattleWorkPools().Pairs().GetCount(), 2);
    EXPECT_TRUE(Marks().empty());

    effects.Queue().Release(pEffect);
    EXPECT_EQ(lists.RunBattleStep(), 0);
    EXPECT_EQ(effects.m_nDestructionFlag, 0);
    EXPECT_EQ(lists.GetBattleWaitingFlag(), 0);
    // The marks of the step that waited, as its tallies stand when it ends.
    ASSERT_NE(Tally(27, 1), nullptr);
    const std::int64_t nFirstTaken = Tally(27, 1)->plainDamage;
    EXPECT_GT(nFirstTaken, 0);
    std::vector<worldbuild::SRuleCall> expected;
    for (const BattleDamageTally& tally : GetBattleWorkPools().Tallies()) {
        expected.push_back({"ShowBattleDamageMark", {27, tally.id, tally.id == 2 ? 12 : nFirstTaken}});
    }
    EXPECT_EQ(Marks(), expected);
}

TEST_F(BattleStepTest, DamageMarksGoToUnitsAndFootholdsWithPlainDamageOnly)
{
    BattleWorkPools& pools = GetBattleWorkPools();
    struct Case {
        int nKind;
        int nId;
        int nPlain;
        int nTactics;
    };
    const Case tallies[] = {
        {27, 4, 5, 0}, {5, 3, 8, 0}, {5, 60, 2, 0}, {6, 2, 9, 0}, {6, 11, 1, 0}, {11, 7, 3, 0}, {27, 5, 0, 40},
    };
    for (const Case& c : tallies) {
        BattleDamageTally* const pTally = pools.FindOrAcquireTally(c.nKind, c.nId);
        pTally->plainDamage = static_cast<std::uint16_t>(c.nPlain);
        pTally->tacticsDamage = static_cast<std::uint16_t>(c.nTactics);
    }
    ShowBattleDamageMarks(pools);
    const std::vector<worldbuild::SRuleCall> expected = {
        {"ShowBattleDamageMark", {27, 4, 5}}, {"ShowBattleDamageMark", {2, 3, 8}},
        {"ShowBattleDamageMark", {2, 0, 2}},  // a city id beyond 51 reads city 0
        {"ShowBattleDamageMark", {2, 53, 9}}, {"ShowBattleDamageMark", {2, 0, 1}},
    };
    EXPECT_EQ(Marks(), expected);
}

TEST_F(BattleStepTest, EnteringTheStrategyStateCollectsTheCurrentEngagements)
{
    BattleWorkPools& pools = GetBattleWorkPools();
    EXPECT_FALSE(ResetBattleWorkPools(pools));
    Unit(1, 1, 10, 10);
    Unit(2, 2, 11, 10);
    EXPECT_TRUE(ResetBattleWorkPools(pools));
    EXPECT_EQ(pools.Pairs().GetCount(), 2);
    HideAttackArrows(pools, false);
    HideAttackArrows(pools, true);
    EXPECT_EQ(pools.m_nArrowsShown, 0);
}

TEST_F(BattleStepTest, ShutdownReleasesThePoolsAndPrepareMakesThemAgain)
{
    Unit(1, 1, 10, 10);
    Unit(2, 2, 11, 10);
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    lists.Shutdown();
    EXPECT_FALSE(GetBattleWorkPools().Pairs().IsCreated());
    EXPECT_EQ(lists.RunBattleStep(), 0); // empty pools: no pair, no crash
    ASSERT_EQ(lists.Prepare(&m_allocator), 1);
    EXPECT_EQ(lists.RunBattleStep(), 0);
    EXPECT_EQ(GetBattleWorkPools().Pairs().GetCount(), 2);
}

// --- Next hexes --------------------------------------------------------------

class NextHexTest : public CBattleTest {
protected:
    // A unit with an order target and a route whose first hex is nFirst.
    CArmyUnitData& Walker(int nUnit, int nColumn, int nFirst)
    {
        CArmyUnitData& unit = Unit(nUnit, 1, nColumn, 10);
        unit.SetTarget(9, HexIdAt(nColumn, 30));
        unit.SetRouteHex(0, nFirst);
        return unit;
    }
    // Polls until the running batch is done and applied.
    void FinishBatch(ArmyUnitWorkLists& lists)
    {
        while (lists.IsRunning()) {
            lists.UpdateNextHexThread();
            std::this_thread::yield();
        }
    }
};

TEST_F(NextHexTest, AnEmptyPendingListStartsNothing)
{
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    lists.SetSynchronous(false);
    lists.UpdateNextHexThread();
    EXPECT_FALSE(lists.IsRunning());
    EXPECT_TRUE(lists.GetWorkList().IsEmpty());
}

TEST_F(NextHexTest, ASynchronousBatchRenewsEveryLiveUnitAndSkipsDestroyedOnes)
{
    CArmyUnitData& a = Walker(1, 10, HexIdAt(10, 11));
    CArmyUnitData& held = Walker(2, 12, HexIdAt(12, 11));
    held.AddToGauge(1, 5); // holding its position
    CArmyUnitData& gone = Walker(3, 14, HexIdAt(14, 11));
    CArmyUnitData& noRoute = Walker(4, 16, kNoHex);
    noRoute.SetTarget(CArmyUnitData::kNoTargetKind, 0); // nowhere to go
    noRoute.SetNextHex(HexIdAt(17, 10));
    // Without a route a unit heads for its order target.
    CArmyUnitData& toTarget = Walker(5, 18, kNoHex);
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    for (CArmyUnitData* const pUnit : {&a, &held, &gone, &noRoute, &toTarget, &a}) lists.AddPendingUnit(pUnit);
    Root().MarkArmyUnitForAnnihilation(&gone); // destroyed after it became pending

    lists.UpdateNextHexThread();
    EXPECT_FALSE(lists.IsRunning());
    EXPECT_TRUE(lists.GetPendingList().IsEmpty());
    EXPECT_TRUE(lists.GetWorkList().IsEmpty());
    EXPECT_EQ(a.GetNextHex(), HexIdAt(10, 11));
    EXPECT_EQ(held.GetNextHex(), kNoHex);
    EXPECT_EQ(gone.GetNextHex(), kNoHex);
    EXPECT_EQ(noRoute.GetNextHex(), HexIdAt(17, 10)); // kept
    EXPECT_EQ(toTarget.GetNextHex(), HexIdAt(18, 11));
}

TEST_F(NextHexTest, AWorkerBatchIsAppliedAtThePollAfterItEndsExceptWhereTheTargetChanged)
{
    CArmyUnitData& a = Walker(1, 10, HexIdAt(10, 11));
    CArmyUnitData& retargeted = Walker(2, 12, HexIdAt(12, 11));
    CArmyUnitData& late = Walker(3, 14, HexIdAt(14, 11));
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    lists.SetSynchronous(false);
    lists.AddPendingUnit(&a);
    lists.AddPendingUnit(&retargeted);
    lists.UpdateNextHexThread();
    ASSERT_TRUE(lists.IsRunning());
    EXPECT_TRUE(lists.GetPendingList().IsEmpty());
    // The state thread runs on while the batch runs: a new order, and a
    // unit that becomes pending waits for the next batch.
    retargeted.SetTarget(9, HexIdAt(40, 40));
    lists.AddPendingUnit(&late);
    EXPECT_EQ(a.GetNextHex(), kNoHex); // nothing is written by the worker
    FinishBatch(lists);
    EXPECT_EQ(a.GetNextHex(), HexIdAt(10, 11));
    EXPECT_EQ(retargeted.GetNextHex(), kNoHex);
    EXPECT_EQ(late.GetNextHex(), kNoHex);
    EXPECT_EQ(lists.GetPendingList().Size(), 1u);

    lists.UpdateNextHexThread(); // the next batch
    FinishBatch(lists);
    EXPECT_EQ(late.GetNextHex(), HexIdAt(14, 11));
    lists.Shutdown();
    EXPECT_TRUE(lists.GetPendingList().IsEmpty());
}

} // namespace
} // namespace battletest
