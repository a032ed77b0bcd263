// Morale, rout, engagement reach, the home-route check and the morale drain.

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/battle/MoraleDrain.h"
#include "tests/game/rules/battle/BattleTestSupport.h"

#include <gtest/gtest.h>

namespace battletest {
namespace {

constexpr int kNoAttackGauge = 0;
constexpr int kLockedGauge = 2;

class ArmyUnitMoraleTest : public CBattleTest {
protected:
    std::vector<SAnnihilate> Queue() const
    {
        std::vector<SAnnihilate> entries;
        for (const SAnnihilate& entry : Root().GetAnnihilationQueue()) entries.push_back(entry);
        return entries;
    }
    bool IsAnnihilated(const CArmyUnitData& unit) const
    {
        for (const CArmyUnitData* const pUnit : Root().GetAnnihilatedArmyUnitList()) {
            if (pUnit == &unit) return true;
        }
        return false;
    }
};

TEST_F(ArmyUnitMoraleTest, EngagementReachByAttackerKindFormationAndDefender)
{
    m_world.Force(2);
    m_world.Force(3);
    m_world.City(3, 3, HexIdAt(40, 40)).SetSoldiers(500);
    CGateData& gate = m_world.Gate(1, HexIdAt(60, 40));
    gate.SetSoldiers(200);
    Root().GetObject(52)->SetForceId(3);
    m_world.Facility(7, 2);
    m_world.Facility(8, 4);
    m_world.MapObject(200, HexIdAt(80, 40), 7).SetForceId(3);
    m_world.MapObject(201, HexIdAt(80, 44), 8).SetForceId(3);

    Unit(1, 2, 10, 10);                    // plain
    Unit(2, 2, 20, 10, kRangedFormation);  // ranged
    Unit(3, 3, 11, 10);                    // next to unit 1
    Unit(4, 3, 22, 10);                    // two from unit 2
    Unit(5, 2, 40, 43);                    // three from the city
    Unit(6, 2, 40, 44);                    // four from the city
    Unit(7, 2, 40, 42);                    // plain, two from the city
    Unit(8, 2, 60, 42);                    // two from the gate
    Unit(9, 2, 80, 41);                    // next to the kind-2 object
    Unit(10, 2, 80, 45);                   // next to the kind-4 object
    Unit(11, 3, 12, 10);                   // two from unit 1

    struct Case {
        int nFrom;
        int nTo;
        bool bEngages;
    };
    const Case cases[] = {
        {HexIdAt(10, 10), HexIdAt(11, 10), true},  // plain unit, 1
        {HexIdAt(10, 10), HexIdAt(12, 10), false}, // plain unit, 2
        {HexIdAt(20, 10), HexIdAt(22, 10), true},  // ranged unit, 2
        {HexIdAt(40, 40), HexIdAt(40, 43), true},  // city, 3
        {HexIdAt(40, 40), HexIdAt(40, 44), false}, // city, 4
        {HexIdAt(60, 40), HexIdAt(60, 42), true},  // gate, 2
        {HexIdAt(40, 42), HexIdAt(40, 40), true},  // a city defender is reached one hex further
        {HexIdAt(40, 43), HexIdAt(40, 40), false},
        {HexIdAt(80, 41), HexIdAt(80, 40), true},  // an attackable object
        {HexIdAt(80, 45), HexIdAt(80, 44), false}, // a passable object is no defender
        {HexIdAt(11, 10), HexIdAt(12, 10), false}, // same force
        {HexIdAt(30, 30), HexIdAt(11, 10), false}, // nobody attacks
        {HexIdAt(10, 10), HexIdAt(10, 11), false}, // nobody to attack
        {kNoHex, HexIdAt(11, 10), false},
        {HexIdAt(10, 10), kNoHex, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CanEngageHex(c.nFrom, c.nTo), c.bEngages) << (&c - cases);
}

TEST_F(ArmyUnitMoraleTest, NoAttackZeroStrengthAndALockedTargetStopAnEngagement)
{
    CArmyUnitData& attacker = Unit(1, 2, 10, 10);
    Unit(2, 3, 11, 10);
    Unit(3, 3, 10, 11);
    EXPECT_TRUE(CanEngageHex(HexIdAt(10, 10), HexIdAt(11, 10)));
    attacker.AddToGauge(kLockedGauge, 5);
    attacker.SetLockedTarget(27, 3);
    EXPECT_FALSE(CanEngageHex(HexIdAt(10, 10), HexIdAt(11, 10)));
    EXPECT_TRUE(CanEngageHex(HexIdAt(10, 10), HexIdAt(10, 11)));
    attacker.AddToGauge(kNoAttackGauge, 5);
    EXPECT_FALSE(CanEngageHex(HexIdAt(10, 10), HexIdAt(10, 11)));
    attacker.AddToGauge(kNoAttackGauge, -5);
    attacker.SetSoldiers(0);
    EXPECT_FALSE(CanEngageHex(HexIdAt(10, 10), HexIdAt(10, 11)));

    m_world.City(4, 2, HexIdAt(30, 30)).SetSoldiers(100);
    Unit(4, 3, 31, 30);
    EXPECT_TRUE(CanEngageHex(HexIdAt(30, 30), HexIdAt(31, 30)));
    Root().GetCity(4)->AddToStatus(kNoAttackGauge, 3);
    EXPECT_FALSE(CanEngageHex(HexIdAt(30, 30), HexIdAt(31, 30)));
}

TEST_F(ArmyUnitMoraleTest, MoraleStaysWithinZeroAndTheForceLimitAndWarnsOnceAtForty)
{
    CArmyUnitData& unit = Unit(1, 2, 10, 10, kPlainFormation, 100, 50);
    EXPECT_EQ(ChangeArmyUnitMorale(&unit, 500, kNoHex, true, true), 0);
    EXPECT_EQ(unit.GetMorale(), static_cast<int>(unit.GetForceLimit()));

    struct Case {
        int nFrom;
        int nChange;
        bool bWarned;
    };
    const Case cases[] = {
        {41, -1, true}, {40, -1, false}, {90, -50, true}, {41, 0, false}, {30, 20, false}, {50, -9, false},
    };
    for (const Case& c : cases) {
        unit.SetLimitedValue(c.nFrom);
        unit.SetConditionFlags(0);
        EXPECT_EQ(ChangeArmyUnitMorale(&unit, c.nChange, kNoHex, true, true), 0);
        EXPECT_EQ(unit.GetMorale(), c.nFrom + c.nChange);
        EXPECT_EQ((unit.GetConditionFlags() & morale::kMoraleWarningBit) != 0, c.bWarned) << c.nFrom << c.nChange;
    }
    EXPECT_EQ(ChangeArmyUnitMorale(Root().GetArmyUnit(0), -10, kNoHex, true, true), 0);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(ArmyUnitMoraleTest, ARoutIsCreditedToWhatStandsOnTheAttackersHex)
{
    m_world.Force(3);
    CCityData& city = m_world.City(5, 3, HexIdAt(30, 30));
    CArmyUnitData& victor = Unit(2, 3, 11, 10);
    CArmyUnitData& first = Unit(1, 2, 10, 10, kPlainFormation, 100, 5);
    CArmyUnitData& second = Unit(3, 2, 31, 30, kPlainFormation, 100, 5);
    EXPECT_EQ(ChangeArmyUnitMorale(&first, -10, HexIdAt(11, 10), true, true), 1);
    EXPECT_EQ(ChangeArmyUnitMorale(&second, -10, HexIdAt(30, 30), false, true), 1);
    const std::vector<SAnnihilate> queue = Queue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].m_pUnit, &first);
    EXPECT_EQ(queue[0].m_pFoothold, nullptr);
    EXPECT_EQ(queue[0].m_pAttackerUnit, &victor);
    EXPECT_EQ(queue[0].m_pAttackerFoothold, nullptr);
    EXPECT_EQ(queue[0].m_nValue, 0); // no capture
    EXPECT_EQ(queue[0].m_nWordA, 1); // announced
    EXPECT_EQ(queue[0].m_nWordB, 0); // in battle
    EXPECT_EQ(queue[1].m_pAttackerUnit, nullptr);
    EXPECT_EQ(queue[1].m_pAttackerFoothold, &city);
    EXPECT_EQ(queue[1].m_nWordB, 3); // not in battle
    EXPECT_TRUE(Root().IsMarkedForAnnihilation(&first));

    // A gate's object names the gate; an empty hex names nobody.
    CGateData& gate = m_world.Gate(2, HexIdAt(50, 50));
    CArmyUnitData& third = Unit(4, 2, 51, 50, kPlainFormation, 100, 5);
    CArmyUnitData& fourth = Unit(5, 2, 60, 60, kPlainFormation, 100, 5);
    ChangeArmyUnitMorale(&third, -10, HexIdAt(50, 50), true, true);
    ChangeArmyUnitMorale(&fourth, -10, HexIdAt(61, 60), true, true);
    ASSERT_EQ(Queue().size(), 4u);
    EXPECT_EQ(Queue()[2].m_pAttackerFoothold, &gate);
    EXPECT_EQ(Queue()[3].m_pAttackerUnit, nullptr);
    EXPECT_EQ(Queue()[3].m_pAttackerFoothold, nullptr);
}

TEST_F(ArmyUnitMoraleTest, WithoutAnAttackerTheNearestEngagingUnitIsPreferredOverACity)
{
    m_world.Force(3);
    m_world.City(5, 3, HexIdAt(11, 10)).SetSoldiers(300); // next to the routed unit
    Unit(2, 3, 12, 10, kRangedFormation);                  // two away, reaches it
    Unit(3, 3, 10, 12, kRangedFormation);                  // two away too, found later
    Unit(4, 3, 10, 11).AddToGauge(kNoAttackGauge, 9);      // next to it but cannot attack
    Unit(6, 2, 9, 10);                                     // a friend
    CArmyUnitData& routed = Unit(1, 2, 10, 10, kPlainFormation, 100, 3);
    EXPECT_EQ(ChangeArmyUnitMorale(&routed, -3, kNoHex, true, true), 1);
    const std::vector<SAnnihilate> queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].m_pAttackerUnit, Root().GetArmyUnit(2));
    EXPECT_EQ(queue[0].m_pAttackerFoothold, nullptr);
}

TEST_F(ArmyUnitMoraleTest, ANearerUnitWinsAndWithoutUnitsTheCityIsCredited)
{
    m_world.Force(3);
    CCityData& city = m_world.City(5, 3, HexIdAt(13, 10));
    city.SetSoldiers(300);
    Unit(2, 3, 12, 10, kRangedFormation); // two away
    Unit(3, 3, 10, 11);                   // next to it
    CArmyUnitData& routed = Unit(1, 2, 10, 10, kPlainFormation, 100, 3);
    ChangeArmyUnitMorale(&routed, -3, kNoHex, true, true);
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0].m_pAttackerUnit, Root().GetArmyUnit(3));

    Root().ClearAnnihilations();
    CArmyUnitData& alone = Unit(4, 2, 16, 10, kPlainFormation, 100, 3); // three from the city
    ChangeArmyUnitMorale(&alone, -3, kNoHex, true, true);
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0].m_pAttackerUnit, nullptr);
    EXPECT_EQ(Queue()[0].m_pAttackerFoothold, &city);
}

TEST_F(ArmyUnitMoraleTest, ARoutWithNobodyNearHasNoVictorAndAFullQueueAnnihilatesAtOnce)
{
    CArmyUnitData& routed = Unit(1, 2, 10, 10, kPlainFormation, 100, 3);
    ChangeArmyUnitMorale(&routed, -3, kNoHex, true, true);
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0].m_pAttackerUnit, nullptr);
    EXPECT_EQ(Queue()[0].m_pAttackerFoothold, nullptr);
    EXPECT_FALSE(IsAnnihilated(routed));

    Root().ClearAnnihilations();
    SAnnihilate filler;
    for (int i = 0; i < kMaxAnnihilations; ++i) ASSERT_TRUE(Root().AddAnnihilate(filler));
    CArmyUnitData& second = Unit(2, 2, 20, 20, kPlainFormation, 100, 3);
    EXPECT_EQ(ChangeArmyUnitMorale(&second, -3, kNoHex, true, true), 1);
    EXPECT_TRUE(IsAnnihilated(second));
    // Without the queue flag the unit goes at once too.
    CArmyUnitData& third = Unit(3, 2, 30, 20, kPlainFormation, 100, 3);
    Root().ClearAnnihilations();
    EXPECT_EQ(ChangeArmyUnitMorale(&third, -3, kNoHex, true, false), 1);
    EXPECT_TRUE(IsAnnihilated(third));
    EXPECT_TRUE(Queue().empty());
}

TEST_F(ArmyUnitMoraleTest, AClosingHomeRouteCostsMoraleAndAnOpeningOneRestoresIt)
{
    m_world.Force(2);
    m_world.City(5, 2, HexIdAt(14, 10));
    m_world.SetPlayerForce(2);
    // Unit 1's leader has no home: no road home.
    CArmyUnitData& homeless = Unit(1, 2, 10, 10, kPlainFormation, 100, 50);
    homeless.SetConditionFlags(morale::kHomeRouteOpenBit);
    homeless.UpdateHomeRouteState();
    EXPECT_EQ(homeless.GetConditionFlags() & morale::kHomeRouteOpenBit, 0);
    EXPECT_EQ(homeless.GetMorale(), 45);
    homeless.UpdateHomeRouteState(); // closed and still closed
    EXPECT_EQ(homeless.GetMorale(), 45);

    // Unit 2's home is city 5 a few hexes off on open ground.
    CArmyUnitData& home = m_world.ForceArmyUnit(2, 2, HexIdAt(10, 12), 5);
    home.SetLimitedValue(50);
    const int nLog = m_world.World().GetLogRingPosition();
    home.UpdateHomeRouteState();
    EXPECT_NE(home.GetConditionFlags() & morale::kHomeRouteOpenBit, 0);
    EXPECT_EQ(home.GetMorale(), 55);
    ASSERT_EQ(m_world.World().GetLogRingPosition(), nLog + 1);
    const CLogData& entry = *Root().GetLog(nLog + 1);
    EXPECT_EQ(entry.GetKind(), 5);
    EXPECT_EQ(entry.GetHexId(), HexIdAt(10, 12));
    EXPECT_EQ(entry.GetPersonId(), home.GetLeader());
    home.UpdateHomeRouteState(); // open and still open
    EXPECT_EQ(home.GetMorale(), 55);

    // The gain stops at the force limit.
    home.SetConditionFlags(0);
    home.SetLimitedValue(static_cast<int>(home.GetForceLimit()) - 2);
    home.UpdateHomeRouteState();
    EXPECT_EQ(home.GetMorale(), static_cast<int>(home.GetForceLimit()));
}

TEST_F(ArmyUnitMoraleTest, SpecialForcesAndMarkedUnitsKeepTheirHomeRouteState)
{
    CArmyUnitData& special = Unit(1, 46, 10, 10, kPlainFormation, 100, 50);
    CArmyUnitData& force51 = Unit(2, 51, 12, 10, kPlainFormation, 100, 50);
    CArmyUnitData& marked = Unit(3, 2, 14, 10, kPlainFormation, 100, 50);
    Root().MarkArmyUnitForAnnihilation(&marked);
    for (CArmyUnitData* const pUnit : {&special, &force51, &marked}) {
        pUnit->SetConditionFlags(morale::kHomeRouteOpenBit);
        pUnit->UpdateHomeRouteState();
        EXPECT_EQ(pUnit->GetConditionFlags(), morale::kHomeRouteOpenBit);
        EXPECT_EQ(pUnit->GetMorale(), 50);
    }
}

// --- The morale drain ------------------------------------------------------

class MoraleDrainTest : public ArmyUnitMoraleTest {
protected:
    static constexpr int kMarsh = 7;
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ArmyUnitMoraleTest::SetUp());
        m_world.Terrain(kMarsh, 200).SetMoraleDrain(4);
        Hex(HexIdAt(20, 20)).SetTerrainId(kMarsh);
    }
};

TEST_F(MoraleDrainTest, TerrainDrainPlusNineWithoutARouteHome)
{
    CArmyUnitData& open = Unit(1, 2, 10, 10, kPlainFormation, 100, 50);
    open.SetConditionFlags(morale::kHomeRouteOpenBit);
    CArmyUnitData& closed = Unit(2, 2, 12, 10, kPlainFormation, 100, 50);
    CArmyUnitData& marsh = Unit(3, 2, 20, 20, kPlainFormation, 100, 50);
    marsh.SetConditionFlags(morale::kHomeRouteOpenBit);
    EXPECT_EQ(GetArmyUnitMoraleDrain(&marsh, 1), 4);
    EXPECT_EQ(GetArmyUnitMoraleDrain(&marsh, 0), 13);
    EXPECT_EQ(GetArmyUnitMoraleDrain(Root().GetArmyUnit(0), 0), 9);
    MoraleDrainStep();
    EXPECT_EQ(open.GetMorale(), 50);
    EXPECT_EQ(closed.GetMorale(), 41);
    EXPECT_EQ(marsh.GetMorale(), 46);
}

TEST_F(MoraleDrainTest, TransportsAndGarrisonsAreExemptAndADrainToZeroRouts)
{
    CArmyUnitData& transport = Unit(1, 2, 10, 10, kPlainFormation, 100, 50);
    transport.SetUnitKind(2);
    m_world.Force(2);
    m_world.City(5, 2, HexIdAt(30, 30));
    CArmyUnitData& garrison = m_world.ForceArmyUnit(2, 2, HexIdAt(30, 30), 5);
    garrison.SetLimitedValue(50);
    CArmyUnitData& weak = Unit(3, 2, 12, 10, kPlainFormation, 100, 5);
    // A plain officer: his fall swings the morale of no unit around him.
    m_world.LeaderOf(3).SetStatus(person_status::kLastServing);
    MoraleDrainStep();
    EXPECT_EQ(transport.GetMorale(), 50);
    EXPECT_EQ(garrison.GetMorale(), 50);
    EXPECT_EQ(weak.GetMorale(), 0);
    EXPECT_TRUE(IsAnnihilated(weak)); // drained outside the queue
}

TEST_F(MoraleDrainTest, TheCombinedStepRefreshesRoutesFirstAndDrainsOnlyWhenApplied)
{
    m_world.Force(2);
    m_world.City(5, 2, HexIdAt(14, 10));
    CArmyUnitData& home = m_world.ForceArmyUnit(1, 2, HexIdAt(10, 12), 5);
    home.SetLandFormation(kPlainFormation);
    home.SetLimitedValue(50);
    HomeRouteAndMoraleDrainStep(0);
    EXPECT_NE(home.GetConditionFlags() & morale::kHomeRouteOpenBit, 0);
    EXPECT_EQ(home.GetMorale(), 55); // the route opened, nothing drained
    HomeRouteAndMoraleDrainStep(1);
    EXPECT_EQ(home.GetMorale(), 55); // open: default terrain drains nothing

    CArmyUnitData& homeless = Unit(2, 2, 20, 10, kPlainFormation, 100, 50);
    homeless.SetConditionFlags(morale::kHomeRouteOpenBit);
    HomeRouteAndMoraleDrainStep(1);
    EXPECT_EQ(homeless.GetMorale(), 50 - 5 - 9); // the closing, then the drain on its new state
}

} // namespace
} // namespace battletest
