// The progress phase's own rule steps: the damage of hexes with a
// condition and the attrition on terrain 7.

#include "game/app/flow/ProgressRuleSteps.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/map/GameSoundPlayer.h"

#include "tests/game/data/StandInRecorder.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kAttritionTerrain = 7;

class ProgressRuleStepsTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(200, 3, 5);
        m_world.Force(2);
        m_world.Terrain(kAttritionTerrain, 100);
    }
    // An army unit of force 2 with the soldiers and wounded, on terrain 7
    // or not.
    CArmyUnitData& Unit(int nUnit, int nHexId, int nSoldiers, int nWounded, bool bTerrain7)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, 2, nHexId);
        unit.SetSoldiers(nSoldiers);
        unit.SetWoundedSoldiers(nWounded);
        if (bTerrain7) Hex(nHexId).SetTerrainId(kAttritionTerrain);
        return unit;
    }
};

// A city on a hex with a condition loses soldiers but keeps its last one;
// the area's development values fall by 10, not below 0; hexes without a
// condition are left alone.
TEST_F(ProgressRuleStepsTest, HexConditionsDamageCitiesDownToTheirLastSoldier)
{
    const int nLastHex = HexIdAt(10, 10);
    const int nBigHex = HexIdAt(20, 10);
    const int nQuietHex = HexIdAt(30, 10);
    CCityData& last = m_world.City(7, 2, nLastHex);
    CCityData& big = m_world.City(8, 2, nBigHex);
    CCityData& quiet = m_world.City(9, 2, nQuietHex);
    last.SetSoldiers(1);
    big.SetSoldiers(1000);
    quiet.SetSoldiers(1000);
    CAreaData& area = m_world.Area(3, 7, nLastHex);
    area.SetValue1(5);
    area.SetValue2(500);
    area.SetValue3(1000);
    ASSERT_EQ(Hex(nLastHex).GetArea(), &area);
    Hex(nLastHex).SetConditionTime(5);
    Hex(nBigHex).SetConditionTime(5);

    ApplyHexConditionDamage();
    EXPECT_EQ(last.GetSoldiers(), 1);
    // max(10..29, 5) / 5 soldiers.
    EXPECT_GE(big.GetSoldiers(), 1000 - 5);
    EXPECT_LE(big.GetSoldiers(), 1000 - 2);
    EXPECT_EQ(quiet.GetSoldiers(), 1000);
    EXPECT_EQ(area.GetValue1(), 0);
    EXPECT_EQ(area.GetValue2(), 490);
    EXPECT_EQ(area.GetValue3(), 990);
}

// A hex condition passes over a city whose capture is queued and over a map
// object destroyed this turn; the object of a hex with nothing else on it
// loses 2..6 of its durability.
TEST_F(ProgressRuleStepsTest, HexConditionsPassOverQueuedCapturesAndDestroyedObjects)
{
    const int nCityHex = HexIdAt(10, 10);
    CCityData& city = m_world.City(8, 2, nCityHex);
    city.SetSoldiers(1000);
    SAnnihilate capture;
    capture.m_pFoothold = Root().FindFoothold(8);
    ASSERT_TRUE(Root().AddAnnihilate(capture));
    CObjectData& standing = m_world.MapObject(200, HexIdAt(20, 10), 3);
    CObjectData& destroyed = m_world.MapObject(201, HexIdAt(30, 10), 3);
    standing.SetDurability(100);
    destroyed.SetDurability(100);
    Root().MarkMapObjectDestroyed(&destroyed);
    for (const int nHex : {nCityHex, HexIdAt(20, 10), HexIdAt(30, 10)}) Hex(nHex).SetConditionTime(4);

    ApplyHexConditionDamage();
    EXPECT_EQ(city.GetSoldiers(), 1000);
    EXPECT_GE(standing.GetDurability(), 100 - 6);
    EXPECT_LE(standing.GetDurability(), 100 - 2);
    EXPECT_EQ(destroyed.GetDurability(), 100);
}

// An army unit on a hex with a condition loses soldiers unless its leader
// has a personality that spares them (effect kind 25); its wounded shrink.
TEST_F(ProgressRuleStepsTest, HexConditionsDamageArmyUnitsUnlessTheLeaderIsSpared)
{
    CArmyUnitData& plain = Unit(1, HexIdAt(10, 10), 5000, 500, false);
    CArmyUnitData& spared = Unit(2, HexIdAt(20, 10), 5000, 0, false);
    m_world.Personality(40, 25, 1);
    m_world.LeaderOf(2).SetPersonality(0, 40);
    Hex(HexIdAt(10, 10)).SetConditionTime(3);
    Hex(HexIdAt(20, 10)).SetConditionTime(3);

    ApplyHexConditionDamage();
    EXPECT_LT(plain.GetSoldiers(), 5000);
    EXPECT_EQ(spared.GetSoldiers(), 5000);
    EXPECT_EQ(spared.GetWoundedSoldiers(), 0);
}

// On terrain 7 a unit loses soldiers, but not one whose leader has
// personality 77, nor one elsewhere.
TEST_F(ProgressRuleStepsTest, TerrainAttritionSparesPersonality77AndOtherTerrain)
{
    CArmyUnitData& exposed = Unit(1, HexIdAt(10, 10), 5000, 0, true);
    CArmyUnitData& immune = Unit(2, HexIdAt(12, 10), 5000, 300, true);
    CArmyUnitData& elsewhere = Unit(3, HexIdAt(14, 10), 5000, 300, false);
    m_world.LeaderOf(2).SetPersonality(0, 77);

    ApplyTerrainAttrition();
    // 100..199 soldiers, a part of which become wounded.
    EXPECT_LE(exposed.GetSoldiers(), 5000 - 100);
    EXPECT_GE(exposed.GetSoldiers(), 5000 - 199);
    EXPECT_EQ(immune.GetSoldiers(), 5000);
    EXPECT_EQ(immune.GetWoundedSoldiers(), 300);
    EXPECT_EQ(elsewhere.GetSoldiers(), 5000);
    EXPECT_EQ(elsewhere.GetWoundedSoldiers(), 300);
}

// The loss of wounded follows the attack on the unit before: when that
// attack brought the unit before down, the next unit keeps its wounded.
TEST_F(ProgressRuleStepsTest, TerrainAttritionCouplesAUnitToTheOneBeforeIt)
{
    const auto WoundedOfSecond = [this](int nFirstSoldiers) {
        m_world.ResetWorld();
        m_world.Date(200, 3, 5);
        m_world.Force(2);
        m_world.Terrain(kAttritionTerrain, 100);
        Unit(1, HexIdAt(10, 10), nFirstSoldiers, 0, true);
        const CArmyUnitData& second = Unit(2, HexIdAt(12, 10), 5000, 1000, true);
        ApplyTerrainAttrition();
        return second.GetWoundedSoldiers();
    };
    const int nAfterSurvivor = WoundedOfSecond(5000);
    const int nAfterDowned = WoundedOfSecond(50);
    // The same attack on the second unit in both worlds; only the loss of
    // 100..199 wounded differs.
    EXPECT_GE(nAfterDowned - nAfterSurvivor, 100);
    EXPECT_LE(nAfterDowned - nAfterSurvivor, 199);
}

} // namespace

namespace {

// The first tick of a turn plays the music of the situation as the force
// music with a 1000 ms fade (the general track while the stand-in situation
// test answers no force music); without a sound player nothing plays.
TEST_F(ProgressRuleStepsTest, TheFirstTickOfATurnPlaysTheSituationMusic)
{
    const worldtest::CSoundCallRecorder sounds;
    SetGameSoundPlayer(nullptr);
    RunProgressFlowSubStep(1, 0);
    EXPECT_TRUE(sounds.m_calls.empty());

    GameSoundPlayer player;
    SetGameSoundPlayer(&player);
    RunProgressFlowSubStep(1, 0);
    SetGameSoundPlayer(nullptr);
    const std::vector<SSoundCall> expected = {{ESoundCall::ForceMusic, 0, 1, 1000, 0}};
    EXPECT_EQ(sounds.m_calls, expected);
}

} // namespace
