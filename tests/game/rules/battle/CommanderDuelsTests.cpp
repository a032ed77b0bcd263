#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/battle/CommanderDuels.h"
#include "game/rules/battle/DuelResult.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/random/Random.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

struct SStartedDuel {
    int m_nChallenger = 0;
    int m_nOpponent = 0;
    int m_nSide = 0;
    int m_nMode = 0;
    int m_nStaminaA = 0;
    int m_nStaminaB = 0;
};
std::vector<SStartedDuel> g_started;

void RecordDuel(const DuelStartParam& param)
{
    g_started.push_back({param.m_pPersonA->GetPersonId(), param.m_pPersonB->GetPersonId(),
                         param.m_nPlayerSide, param.m_nAlwaysOne, param.m_nStrengthA, param.m_nStrengthB});
}

STutorialStatus RunningTutorial()
{
    STutorialStatus status;
    status.m_bRunning = true;
    return status;
}

// Unit 1 of force 3 and unit 2 of force 4 on neighbouring hexes, 5000
// soldiers each, leaders of raw ability 1 of 70 with full stamina.
class CCommanderDuelsTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(200, 1);
        m_world.Formation(1, false);
        for (int n = 1; n <= 2; ++n) {
            CArmyUnitData& unit = m_world.ForceArmyUnit(n, n + 2, HexIdAt(50 + n, 50));
            unit.SetLandFormation(1);
            unit.SetSoldiers(5000);
            unit.SetLimitedValue(60);
            Leader(n).SetAbility(1, 70);
            Leader(n).SetStamina(100);
            Leader(n).SetLocation(27, n); // a leader stands in his unit
        }
        ClearForcedRandomResults();
        g_started.clear();
        m_pPrevious = SetDuelStarter(&RecordDuel);
    }
    void TearDown() override
    {
        SetDuelStarter(m_pPrevious);
        SetTutorialStatusQuery(nullptr);
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CArmyUnitData& Unit(int n) const { return *Root().GetArmyUnit(n); }
    CPersonData& Leader(int n) const { return m_world.LeaderOf(n); }

    DuelStarter m_pPrevious = nullptr;
};

TEST_F(CCommanderDuelsTest, EqualLeadersDuelWithSeventyIn40000)
{
    ASSERT_TRUE(CanEngageHex(Unit(1).GetHexId(), Unit(2).GetHexId())) << "the two forces are hostile";
    QueueForcedRandomResult(70);
    RunCommanderDuelStep();
    EXPECT_TRUE(g_started.empty()) << "a draw of 70 is not below 70";
    EXPECT_EQ(m_world.World().GetDuelCount(), 0);

    ClearForcedRandomResults();
    QueueForcedRandomResult(69);
    RunCommanderDuelStep();
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].m_nMode, 1);
    EXPECT_EQ(g_started[0].m_nSide, -1) << "neither is the player's";
    EXPECT_EQ(g_started[0].m_nStaminaA, 100);
    EXPECT_EQ(m_world.World().GetDuelCount(), 1);
}

TEST_F(CCommanderDuelsTest, TheChallengerNeedsRawAbility1AboveForty)
{
    Leader(1).SetAbility(1, 41);
    Leader(2).SetAbility(1, 40);
    QueueForcedRandomResult(0);
    RunCommanderDuelStep();
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].m_nChallenger, Leader(1).GetPersonId());
    EXPECT_EQ(g_started[0].m_nOpponent, Leader(2).GetPersonId());

    g_started.clear();
    Leader(1).SetAbility(1, 40);
    QueueForcedRandomResult(0);
    RunCommanderDuelStep();
    EXPECT_TRUE(g_started.empty());
    EXPECT_EQ(CountForcedRandomResults(), 1) << "nobody challenges: no roll";
}

TEST_F(CCommanderDuelsTest, TheSideNamesThePlayersUnit)
{
    m_world.SetPlayerForce(4);
    Leader(2).SetAbility(1, 40);
    QueueForcedRandomResult(0);
    RunCommanderDuelStep();
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].m_nSide, 1) << "the opponent's unit is the player's";
}

TEST_F(CCommanderDuelsTest, AWeakerChallengerLosesSeventyPointsUnlessHisBonusMakesUpForIt)
{
    // Unit 2 attacks nobody, so only unit 1 challenges: 60 - 10 = 50, and
    // 3 x 60 + 100 < 3 x 70 + 100 takes 70 more.
    Unit(2).AddToGauge(CArmyUnitData::kNoAttackGauge, 10);
    Leader(1).SetAbility(1, 60);
    QueueForcedRandomResult(0);
    RunCommanderDuelStep();
    EXPECT_TRUE(g_started.empty());

    ClearForcedRandomResults();
    Leader(1).SetRuleCounter(0, 10); // duel bonus: 3 x (60 + 10) + 100 is not below
    QueueForcedRandomResult(49);
    RunCommanderDuelStep();
    EXPECT_EQ(g_started.size(), 1u);
}

TEST_F(CCommanderDuelsTest, NoDuelInTheFourthOfAMonthInATutorialOrOnWater)
{
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
    };
    const Case cases[] = {
        {"three duels this month", [this] { m_world.World().SetDuelCount(3); }},
        {"a tutorial runs", [] { SetTutorialStatusQuery(&RunningTutorial); }},
        {"the challenger stands on water",
         [this] {
             m_world.Terrain(5, 100, CTerrainData::kFlagWater);
             Hex(Unit(1).GetHexId()).SetTerrainId(5);
             Hex(Unit(2).GetHexId()).SetTerrainId(5);
         }},
        {"terrain 7",
         [this] {
             m_world.Terrain(7, 100);
             Hex(Unit(1).GetHexId()).SetTerrainId(7);
             Hex(Unit(2).GetHexId()).SetTerrainId(7);
         }},
        {"too few soldiers",
         [this] {
             Unit(1).SetSoldiers(1000);
             Unit(2).SetSoldiers(1000);
         }},
        {"a heavy wound",
         [this] {
             Leader(1).SetWoundState(2);
             Leader(2).SetWoundState(2);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        c.m_setup();
        QueueForcedRandomResult(0);
        RunCommanderDuelStep();
        EXPECT_TRUE(g_started.empty()) << c.m_pszWhy;
    }
}

TEST_F(CCommanderDuelsTest, SpecialForcesNeverDuel)
{
    CArmyUnitData& rebel = m_world.ForceArmyUnit(3, 47, HexIdAt(52, 51));
    rebel.SetSoldiers(5000);
    rebel.SetLimitedValue(60);
    EXPECT_FALSE(rebel.CanDuel());
    EXPECT_TRUE(Unit(1).CanDuel());
}

} // namespace
