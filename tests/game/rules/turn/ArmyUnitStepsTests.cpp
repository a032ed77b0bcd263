// The periodic army unit steps: links, leader personalities, occupation and
// the status decay.

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/turn/TurnRuleSteps.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kOther = 4;

class ArmyUnitStepsTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kForce);
        m_world.Force(kOther);
        m_world.SetPlayerForce(kForce);
    }
    // Unit n of a force at a column of row 10, its leader's first ability
    // deciding the link order.
    CArmyUnitData& Unit(int nUnit, int nForce, int nColumn, int nAbility = 50)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, HexIdAt(nColumn, 10));
        m_world.LeaderOf(nUnit).SetAbility(0, nAbility);
        return unit;
    }
    std::array<int, 3> Links(int nUnit) const
    {
        const CArmyUnitData& unit = *Root().GetArmyUnit(nUnit);
        return {unit.GetLinkedUnitId(0), unit.GetLinkedUnitId(1), unit.GetLinkedUnitId(2)};
    }
    int LogCount() const { return m_world.World().GetLogRingPosition(); }
};

using LinkSet = std::array<int, 3>;

TEST_F(ArmyUnitStepsTest, UnitsLinkAroundTheStrongestLeaderByRange)
{
    Unit(1, kForce, 10);
    Unit(2, kForce, 11, 90); // the strongest: the hub
    Unit(3, kForce, 13);
    Unit(4, kForce, 16);     // five hexes from the hub
    Unit(5, kForce, 12).SetCampaignId(1);
    Unit(6, kOther, 9);      // another district
    RecomputeArmyUnitLinks();
    EXPECT_EQ(Links(2), (LinkSet{2, 2, 2}));
    EXPECT_EQ(Links(1), (LinkSet{2, 2, 2}));
    EXPECT_EQ(Links(3), (LinkSet{2, 2, 2}));
    EXPECT_EQ(Links(4), (LinkSet{4, 2, 2})) << "out of reach of slot 0: its own hub there";
    EXPECT_EQ(Links(5), (LinkSet{5, 5, 5})) << "a unit in a campaign links only with campaign units";
    EXPECT_EQ(Links(6), (LinkSet{6, 6, 6}));
}

TEST_F(ArmyUnitStepsTest, LinksAreRebuiltAndSkipUnitsAtHomeOrNotFighting)
{
    m_world.City(1, kForce, HexIdAt(20, 10));
    CArmyUnitData& home = m_world.ForceArmyUnit(1, kForce, HexIdAt(20, 10), 1);
    home.SetLinkedUnit(0, 9);
    CArmyUnitData& hub = Unit(2, kForce, 21, 90);
    hub.SetLinkedUnit(1, 7); // stale: cleared first
    Unit(3, kForce, 22).SetUnitKind(CArmyUnitData::kTransportUnit);
    RecomputeArmyUnitLinks();
    EXPECT_EQ(Links(1), (LinkSet{9, 0, 0})) << "a unit kept at home is left as it is";
    EXPECT_EQ(Links(2), (LinkSet{2, 2, 2}));
    EXPECT_EQ(Links(3), (LinkSet{0, 0, 0})) << "a transport is cleared but never linked";
}

TEST_F(ArmyUnitStepsTest, LeaderOrderPutsTheRulerFirstThenTheStrongerLeader)
{
    CArmyUnitData& strong = Unit(1, kForce, 10, 90);
    CArmyUnitData& weak = Unit(2, kForce, 12, 40);
    EXPECT_TRUE(CompareArmyUnitLeaders(&strong, &weak));
    EXPECT_FALSE(CompareArmyUnitLeaders(&weak, &strong));
    EXPECT_FALSE(CompareArmyUnitLeaders(&strong, &strong));
    m_world.LeaderOf(1).SetStatus(person_status::kOfficer);
    EXPECT_TRUE(CompareArmyUnitLeaders(&weak, &strong)) << "a ruler goes first";
    // Equal in every test: the lower person id.
    m_world.LeaderOf(2).SetStatus(person_status::kOfficer);
    m_world.LeaderOf(2).SetAbility(0, 90);
    EXPECT_TRUE(CompareArmyUnitLeaders(&strong, &weak));
}

TEST_F(ArmyUnitStepsTest, TimedLeaderPersonalitiesRunDownAndSwitchOffAtZero)
{
    CArmyUnitData& unit = Unit(1, kForce, 10);
    CPersonData& leader = m_world.LeaderOf(1);
    m_world.Personality(5, 4, 10).SetDuration(100);
    m_world.Personality(6, 4, 10).SetDuration(100);
    leader.SetPersonality(0, 5);
    leader.SetPersonality(1, 6);
    unit.SetLeaderPersonalityEnabled(0, true);
    unit.SetLeaderPersonalityEnabled(1, true);
    leader.SetPersonalityCounter(0, 0);
    leader.SetPersonalityCounter(1, 720);
    // A received personality with one hour left, and one with none.
    CArmyUnitData& receiver = Unit(2, kForce, 12);
    receiver.SetMemberPersonality(0, 6);
    receiver.SetMemberPerson(0, leader.GetPersonId());
    receiver.SetMemberValueB(0, 1);
    receiver.SetMemberPersonality(1, 5);
    receiver.SetMemberPerson(1, leader.GetPersonId());
    receiver.SetMemberValueB(1, 0);

    UpdateArmyUnitPersonalities();
    EXPECT_FALSE(leader.IsPersonalityEnabled(0)) << "timer 0: off at the next tick";
    EXPECT_TRUE(leader.IsPersonalityEnabled(1));
    EXPECT_EQ(leader.GetPersonalityCounter(1), 719);
    EXPECT_EQ(receiver.GetMemberPersonality(0), 6);
    EXPECT_EQ(receiver.GetMemberValueB(0), 0);
    EXPECT_EQ(receiver.GetMemberPersonality(1), 0) << "no time left: the slot is emptied";
    UpdateArmyUnitPersonalities();
    EXPECT_EQ(receiver.GetMemberPersonality(0), 0);
}

TEST_F(ArmyUnitStepsTest, TimersAboveTheMaximumStartAgainFrom720)
{
    CArmyUnitData& unit = Unit(1, kForce, 10);
    m_world.Personality(5, 4, 10).SetDuration(100);
    CArmyUnitData& receiver = Unit(2, kForce, 12);
    receiver.SetMemberPersonality(0, 5);
    receiver.SetMemberPerson(0, unit.GetLeader());
    receiver.SetMemberValueB(0, 800);
    UpdateArmyUnitPersonalities();
    EXPECT_EQ(receiver.GetMemberValueB(0), 720);
}

TEST_F(ArmyUnitStepsTest, StatusesAndModifiersRunOutWithARecoveryLineForTheRulersDistrict)
{
    CArmyUnitData& unit = Unit(1, kForce, 10);
    Root().GetDistrict(kForce)->SetHead(unit.GetLeader()); // his district is the player ruler's
    ASSERT_TRUE(Root().GetDistrict(kForce)->IsPlayerRulerDistrict());
    CArmyUnitData& other = Unit(2, kOther, 20);
    for (CArmyUnitData* const pUnit : {&unit, &other}) {
        pUnit->AddToGauge(0, 1);
        pUnit->AddToGauge(2, 5);
    }
    unit.ApplyConditionModifier(0, 3, 1, false, 0, 0);
    unit.ApplyConditionModifier(5, -2, 4, false, 0, 0);
    const int nStart = LogCount();
    DecayStatusesStep();
    EXPECT_EQ(unit.GetGauge(0), 0);
    EXPECT_EQ(unit.GetGauge(2), 4);
    EXPECT_EQ(LogCount(), nStart + 1) << "only the ruler's district hears of the recovery";
    EXPECT_EQ(Root().GetLog(LogCount())->GetPersonId(), unit.GetLeader());
    EXPECT_EQ(other.GetGauge(0), 0);
    EXPECT_EQ(unit.GetModifierLevel(0), 0) << "its last hour gone, the value goes too";
    EXPECT_EQ((std::pair{unit.GetModifierLevel(5), unit.GetModifierDuration(5)}), (std::pair{-2, 3}));
    DecayStatusesStep();
    EXPECT_EQ(LogCount(), nStart + 1) << "a gauge already at 0 says nothing";
}

TEST_F(ArmyUnitStepsTest, AUnitWithItsWayHomeOpenLowersATacticsWait)
{
    CArmyUnitData& unit = Unit(1, kForce, 10);
    unit.AddToCounterSetA(0, 0);
    unit.AddToCounterSetA(1, 5);
    unit.AddToCounterSetA(2, 5);
    unit.DecayStatusAndModifiers();
    EXPECT_EQ(unit.GetCounterA(1), 5) << "no open way home: nothing rests";
    unit.SetConditionFlags(2);
    unit.DecayStatusAndModifiers();
    EXPECT_EQ((std::array{unit.GetCounterA(0), unit.GetCounterA(1), unit.GetCounterA(2)}), (std::array{0, 5, 5}))
        << "counter 0, already at 0";
    // A listed commander of three ten-day periods: the first running one.
    m_world.World().SetListedPersonCount(1);
    m_world.World().SetListedPerson(0, unit.GetLeader(), -3);
    unit.DecayStatusAndModifiers();
    EXPECT_EQ((std::array{unit.GetCounterA(0), unit.GetCounterA(1), unit.GetCounterA(2)}), (std::array{0, 4, 5}));
}

TEST_F(ArmyUnitStepsTest, AFootholdsStatusesRunOutAndThePlayerHearsOfStatusesZeroAndTwo)
{
    CCityData& city = m_world.City(1, kForce, HexIdAt(30, 30));
    for (int i = 0; i < 3; ++i) city.AddToStatus(i, 1);
    city.AddToTacticsWait(2);
    const int nStart = LogCount();
    DecayStatusesStep();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(city.GetStatus(i), 0) << i;
    EXPECT_EQ(city.GetTacticsWait(), 1);
    EXPECT_EQ(LogCount(), nStart + 2);
    EXPECT_EQ(Root().GetLog(LogCount())->GetPersonId(), 5012) << "no governor: the narrator";

    CCityData& foreign = m_world.City(2, kOther, HexIdAt(40, 30));
    foreign.AddToStatus(0, 1);
    DecayStatusesStep();
    EXPECT_EQ(foreign.GetStatus(0), 0);
    EXPECT_EQ(LogCount(), nStart + 2);
}

TEST_F(ArmyUnitStepsTest, AnOccupationTakesTheHexesAroundTheUnitAndCostsRelations)
{
    const int nCentre = HexIdAt(50, 50);
    m_world.Terrain(15, 100);
    m_world.City(9, kOther, HexIdAt(70, 70));
    m_world.Area(9, 9, HexIdAt(70, 70));
    m_world.Paint(49, 49, {"fff", "fff", "fff"}, {{'f', {15, kOther, 9}}});
    CArmyUnitData& unit = Unit(1, kForce, 50);
    unit.SetHexId(nCentre);
    Root().GetForce(kForce)->SetRelation(kOther, 100);
    Root().GetForce(kOther)->SetRelation(kForce, 100);

    const int nStart = LogCount();
    UpdateArmyUnitOccupation();
    EXPECT_EQ(Hex(nCentre).GetForceId(), kOther) << "no occupation pending: nothing";

    unit.SetStateFlag(0, true);
    UpdateArmyUnitOccupation();
    EXPECT_FALSE(unit.HasStateFlag(0));
    EXPECT_EQ(Hex(nCentre).GetForceId(), kForce);
    EXPECT_EQ(Hex(HexIdAt(51, 50)).GetForceId(), kForce);
    EXPECT_EQ(LogCount(), nStart + 7) << "a line for each city-ground hex the player's unit took";
    EXPECT_EQ(Root().GetForce(kForce)->GetRelation(kOther), 99);
    EXPECT_EQ(Root().GetForce(kOther)->GetRelation(kForce), 99);
}

} // namespace
