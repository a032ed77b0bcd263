#include "game/rules/map/HexFire.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "game/services/random/Random.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kPlain = 1;     // the default terrain: burns only with a unit
constexpr int kForest = 2;    // condition-prone 2
constexpr int kWater = 3;     // water, condition-prone 2
constexpr int kCliffs = 4;    // cannot be entered
constexpr int kImmunity = 30; // unconditional fire immunity

TEST(HexFireRules, SpreadChanceAndBurningTime)
{
    struct Case {
        int m_nProne;
        int m_nHottest;
        int m_nChance;
    };
    const Case cases[] = {
        {0, 720, 5}, // 18 x 720 / 800 = 16.2, capped to 5
        {2, 720, 5}, {1, 720, 5}, {3, 720, 3}, // 2.7 rounds to 3
        {1, 44, 0},  // 0.495
        {1, 45, 1},  // 0.506
        {3, 133, 0}, {3, 134, 1}, // 0.49875 and 0.5025
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeSpreadChance(c.m_nProne, c.m_nHottest), c.m_nChance) << c.m_nProne << "/" << c.m_nHottest;

    EXPECT_EQ(ComputeBurningTime(0, 0), 40);
    EXPECT_EQ(ComputeBurningTime(75, 10), 75) << "(10 + 40) x 1.5";
    EXPECT_EQ(ComputeBurningTime(100, 0), 66) << "40 x 1.667, truncated";
}

// Force 3 attacks force 4. Terrains: plain (default), forest, water and
// cliffs.
class CHexFireTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Force(4);
        m_world.Terrain(kForest, 100).SetConditionProne(2);
        m_world.Terrain(kWater, 100, 2).SetConditionProne(2);
        m_world.Terrain(kCliffs, 0).SetConditionProne(1);
        CPersonalityData& immunity = m_world.Personality(kImmunity, kFireImmunityEffect, 1);
        immunity.SetDuration(CPersonalityData::kPermanentDuration);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CArmyUnitData& Unit(int nUnit, int nForce, int nHex, int nIntelligence)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, nHex);
        m_world.LeaderOf(nUnit).SetAbility(2, nIntelligence);
        for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, worldbuild::kNoHex);
        unit.SetLimitedValue(50);
        return unit;
    }
};

TEST_F(CHexFireTest, WhatCatchesFire)
{
    struct Case {
        const char* m_pszWhy;
        int m_nTerrain;
        bool m_bUnit;
        int m_nBurning;
        int m_nTime;
        int m_nExpected;
    };
    const Case cases[] = {
        {"plain without a unit", kPlain, false, 0, 100, 0},
        {"plain with a unit", kPlain, true, 0, 100, 100},
        {"forest by itself", kForest, false, 0, 100, 100},
        {"water without a unit", kWater, false, 0, 100, 0},
        {"water with a unit", kWater, true, 0, 100, 100},
        {"terrain that cannot be entered", kCliffs, false, 0, 100, 0},
        {"a hex already burning keeps its time", kForest, false, 30, 100, 30},
        {"the time is held to 720", kForest, false, 0, 900, 720},
    };
    int nColumn = 10;
    for (const Case& c : cases) {
        const int nHex = HexIdAt(nColumn, 10);
        Hex(nHex).SetTerrainId(c.m_nTerrain);
        Hex(nHex).SetConditionTime(c.m_nBurning);
        if (c.m_bUnit) Unit(nColumn, 3, nHex, 50);
        Hex(nHex).Ignite(c.m_nTime, 0);
        EXPECT_EQ(Hex(nHex).GetConditionTime(), c.m_nExpected) << c.m_pszWhy;
        nColumn += 3;
    }
}

TEST_F(CHexFireTest, ImmunityBlocksOnlyWithoutCondition)
{
    const int nHex = HexIdAt(20, 20);
    Hex(nHex).SetTerrainId(kForest);
    Unit(1, 4, nHex, 50);
    m_world.LeaderOf(1).SetPersonality(0, kImmunity);
    Hex(nHex).Ignite(100, 1);
    EXPECT_EQ(Hex(nHex).GetConditionTime(), 0);
    // With a duration (a condition) the personality does not block.
    Root().GetPersonality(kImmunity)->SetDuration(10);
    Hex(nHex).Ignite(100, 1);
    EXPECT_EQ(Hex(nHex).GetConditionTime(), 100);
}

TEST_F(CHexFireTest, SuccessAndBackfireRates)
{
    const int nTarget = HexIdAt(40, 40);
    CArmyUnitData& attacker = Unit(1, 3, HexIdAt(40, 39), 0);
    CArmyUnitData& defender = Unit(2, 4, nTarget, 100);
    CPersonData& actor = m_world.LeaderOf(1);
    EXPECT_EQ(actor.ComputeHexActionSuccessRate(&Hex(nTarget)), 5) << "0 - 50: the floor";
    EXPECT_EQ(ComputeBackfireRate(&attacker, &Hex(nTarget)), 61) << "plain 5 / 5 + 35 - 0 + 25";

    actor.SetAbility(2, 80);
    m_world.LeaderOf(2).SetAbility(2, 40);
    Hex(nTarget).SetTerrainId(kForest);
    defender.AddToGauge(0, 1);
    EXPECT_EQ(actor.ComputeHexActionSuccessRate(&Hex(nTarget)), 40 - 20 + 25 + 20);
    EXPECT_EQ(ComputeBackfireRate(&attacker, &Hex(nTarget)), 1) << "25 / 5 - 40 + 25: the floor";

    actor.SetPersonality(0, kImmunity);
    EXPECT_EQ(actor.ComputeHexActionSuccessRate(&Hex(nTarget)), 100);
    m_world.LeaderOf(2).SetPersonality(0, kImmunity);
    EXPECT_EQ(actor.ComputeHexActionSuccessRate(&Hex(nTarget)), 0) << "an immune defender";
    EXPECT_EQ(actor.ComputeHexActionSuccessRate(nullptr), 0);
}

TEST_F(CHexFireTest, AttackStepReachesCitiesFromTwoHexesAndGatesFromOne)
{
    // A foothold of force 4 on forest, its object of force 4, and an
    // attacker of force 3 (intelligence 100) on a fire order against it.
    const auto target = [&](int nObject, int nHex) {
        Root().GetObject(nObject)->SetForceId(4);
        Hex(nHex).SetTerrainId(kForest);
    };
    const auto attacker = [&](int nUnit, int nHex, int nKind, int nId) -> CArmyUnitData& {
        CArmyUnitData& unit = Unit(nUnit, 3, nHex, 100);
        unit.SetOrderKind(16);
        unit.SetTarget(nKind, nId);
        return unit;
    };
    const int nCityHex = HexIdAt(50, 50);
    m_world.City(1, 4, nCityHex);
    target(1, nCityHex);
    CArmyUnitData& cityAttacker = attacker(1, HexIdAt(50, 48), 5, 1);
    ASSERT_EQ(HexDistance(cityAttacker.GetHexId(), nCityHex), 2);
    const int nGateHex = HexIdAt(80, 50);
    m_world.Gate(1, nGateHex);
    target(52, nGateHex);
    ASSERT_EQ(HexDistance(attacker(2, HexIdAt(80, 48), 6, 1).GetHexId(), nGateHex), 2);

    ASSERT_TRUE(QueueForcedRandomResult(0));
    FireAttackStep();
    EXPECT_EQ(Hex(nCityHex).GetConditionTime(), ComputeBurningTime(100, 0));
    EXPECT_TRUE(cityAttacker.HasStateFlag(2));
    EXPECT_EQ(Hex(nGateHex).GetConditionTime(), 0) << "a gate is attacked only from the next hex";

    ClearForcedRandomResults();
    attacker(3, HexIdAt(80, 49), 6, 1);
    ASSERT_TRUE(QueueForcedRandomResult(0));
    FireAttackStep();
    EXPECT_GT(Hex(nGateHex).GetConditionTime(), 0);
}

TEST_F(CHexFireTest, AFailedAttackCanBurnTheAttackersOwnHex)
{
    const int nTarget = HexIdAt(30, 30);
    const int nOwn = HexIdAt(30, 29);
    Hex(nTarget).SetTerrainId(kForest);
    Hex(nOwn).SetTerrainId(kWater);
    CArmyUnitData& attacker = Unit(1, 3, nOwn, 0);
    // Success rate 25 (the forest's term), backfire rate 25 / 5 + 25 = 30:
    // roll 30 fails the one and meets the other.
    ASSERT_TRUE(QueueForcedRandomResult(30));
    ASSERT_TRUE(QueueForcedRandomResult(30));
    attacker.FireAttack(&Hex(nTarget));
    EXPECT_EQ(Hex(nTarget).GetConditionTime(), 0);
    EXPECT_EQ(Hex(nOwn).GetConditionTime(), 40) << "the unit's own water hex burns";
    EXPECT_EQ(attacker.GetMorale(), 48);

    // On plain ground there is no backfire.
    Hex(nOwn).SetConditionTime(0);
    Hex(nOwn).SetTerrainId(kPlain);
    ASSERT_TRUE(QueueForcedRandomResult(30));
    attacker.FireAttack(&Hex(nTarget));
    EXPECT_EQ(Hex(nOwn).GetConditionTime(), 0);
}

TEST_F(CHexFireTest, FireSpreadsToANeighbourThatCanBurn)
{
    const int nCentre = HexIdAt(60, 60);
    Hex(nCentre).SetTerrainId(kForest);
    Hex(nCentre).SetConditionTime(720);
    const int nNeighbour = HexIdAt(60, 61);
    Hex(nNeighbour).SetTerrainId(kForest);
    qlib::ptr_list<CHexData*> burning;
    burning.AppendToSharedList(&Hex(nCentre));

    ASSERT_TRUE(QueueForcedRandomResult(99)); // the 5 % roll fails
    SpreadFires(burning);
    EXPECT_EQ(Hex(nNeighbour).GetConditionTime(), 0);

    ASSERT_TRUE(QueueForcedRandomResult(0));  // succeeds
    ASSERT_TRUE(QueueForcedRandomResult(20)); // 30 + 20 = 50 % of 720
    SpreadFires(burning);
    EXPECT_EQ(Hex(nNeighbour).GetConditionTime(), 360);
    EXPECT_EQ(CountForcedRandomResults(), 0);
}

} // namespace
