// Whether the source of an attack pair may use a tactics against its
// target: the army unit's own test and the tests of its target and
// commander, the foothold's test with its governor, and the player's listed
// commanders who have served long enough.

#include "game/data/archive/GameDate.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/battle/AttackResolution.h"
#include "tests/game/rules/battle/BattleTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace battletest {
namespace {

constexpr int kOwnForce = 1;
constexpr int kEnemyForce = 2;
constexpr int kTacticsId = 5;
// Turns elapsed in every test world (100 days).
constexpr int kTurns = 10;

// One change to the able source of a fixture, and whether the source may
// use a tactics after it.
struct SCase {
    std::string m_name;
    std::function<void()> m_change;
    bool m_bMay;
};

class TacticsEligibilityTest : public CBattleTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CBattleTest::SetUp());
        m_world.Date(200, 1, 1);
        GameDate later;
        MakeGameDate(later, 200, 4, 11, 0);
        World().SetDateCountingElapsed(later);
        ASSERT_EQ(World().GetElapsedTenDayPeriods(), kTurns);
        m_pUnit = &Unit(1, kOwnForce, 10, 10);
        m_pUnit->SetTacticsId(0, kTacticsId);
        Unit(2, kEnemyForce, 11, 10);
        Unit(3, kEnemyForce, 10, 11);
    }

    // The source's unit kind (0 a free record) and locked target.
    void SetSourceKind(int nKind) { Source().SetUnitKind(nKind); }
    void LockSourceOn(int nKind, int nId) { Source().SetLockedTarget(nKind, nId); }
    CWorldData& World() const { return m_world.World(); }
    CArmyUnitData& Source() const { return *m_pUnit; }
    CPersonData& Leader() const { return m_world.LeaderOf(1); }
    // Lists the source's leader in entry n of the short person list with a
    // value, the list holding n + 1 entries.
    void ListLeader(int n, int nValue)
    {
        World().SetListedPersonCount(n + 1);
        World().SetListedPerson(n, Leader().GetPersonId(), nValue);
    }
    static SBattleLocation Location(int nKind, int nId)
    {
        SBattleLocation location;
        location.kind = nKind;
        location.id = static_cast<std::uint16_t>(nId);
        return location;
    }

    // Each case on a fresh world: the fixture is built again, the case's
    // change made, and the query asked.
    void ExpectCases(const std::vector<SCase>& cases, const std::function<bool()>& query)
    {
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.m_name);
            TearDown();
            SetUp();
            c.m_change();
            EXPECT_EQ(query(), c.m_bMay);
        }
    }

    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(TacticsEligibilityTest, AnArmyUnitNeedsTacticsNoWaitNoBarAndItsTargetOrAFreeHand)
{
    const SBattleLocation target = Location(battle::kArmyUnit, 2);
    const std::vector<SCase> cases = {
        {"able", [] {}, true},
        {"a transport unit", [&] { SetSourceKind(CArmyUnitData::kTransportUnit); }, false},
        {"no tactics", [&] { Source().SetTacticsId(0, 0); }, false},
        {"a tactics in the third slot only",
         [&] {
             Source().SetTacticsId(0, 0);
             Source().SetTacticsId(2, kTacticsId);
         },
         true},
        {"the first wait counter runs", [&] { Source().AddToCounterSetA(0, 1); }, false},
        {"only the charge counters run",
         [&] {
             Source().AddToCounterSetA(1, 240);
             Source().AddToCounterSetA(2, 240);
         },
         true},
        {"no attack", [&] { Source().AddToGauge(battle::kNoAttackGauge, 1); }, false},
        {"held in position", [&] { Source().AddToGauge(battle::kHoldPositionGauge, 1); }, true},
        {"bound to another enemy",
         [&] {
             Source().AddToGauge(battle::kLockedTargetGauge, 1);
             LockSourceOn(battle::kArmyUnit, 3);
         },
         false},
        {"bound to this enemy",
         [&] {
             Source().AddToGauge(battle::kLockedTargetGauge, 1);
             LockSourceOn(battle::kArmyUnit, 2);
         },
         true},
        {"bound to a city with this unit's id",
         [&] {
             Source().AddToGauge(battle::kLockedTargetGauge, 1);
             LockSourceOn(battle::kCity, 2);
         },
         false},
        {"ordered to attack a city", [&] { Source().SetOrderKind(4); }, false},
        {"ordered to attack a gate", [&] { Source().SetOrderKind(5); }, false},
        {"ordered to attack another unit",
         [&] {
             Source().SetOrderKind(7);
             Source().SetTarget(battle::kArmyUnit, 3);
         },
         false},
        {"ordered to attack this unit",
         [&] {
             Source().SetOrderKind(7);
             Source().SetTarget(battle::kArmyUnit, 2);
         },
         true},
        {"ordered to attack this unit but locked on another",
         [&] {
             Source().SetOrderKind(7);
             Source().SetTarget(battle::kArmyUnit, 2);
             LockSourceOn(battle::kArmyUnit, 3);
         },
         false},
        {"locked on this unit, gauge clear, ordered elsewhere",
         [&] {
             Source().SetOrderKind(4);
             Source().SetTarget(battle::kCity, 9);
             LockSourceOn(battle::kArmyUnit, 2);
         },
         true},
        {"ordered to build", [&] { Source().SetOrderKind(8); }, true},
        {"the unit's record is free", [&] { SetSourceKind(0); }, false},
    };
    ExpectCases(cases, [&] { return CanUseTacticsAgainst(Location(battle::kArmyUnit, 1), target); });
}

TEST_F(TacticsEligibilityTest, ThePlayerCommandsHisListedCommandersTacticsHimself)
{
    const SBattleLocation target = Location(battle::kArmyUnit, 2);
    const std::vector<SCase> cases = {
        {"the player's unit, its leader not listed", [&] { m_world.SetPlayerForce(kOwnForce); }, true},
        {"listed for three turns, the player's",
         [&] {
             m_world.SetPlayerForce(kOwnForce);
             ListLeader(2, kTurns - 3);
         },
         false},
        {"listed for two turns, the player's",
         [&] {
             m_world.SetPlayerForce(kOwnForce);
             ListLeader(2, kTurns - 2);
         },
         true},
        {"listed long enough but refusing intervention",
         [&] {
             m_world.SetPlayerForce(kOwnForce);
             ListLeader(0, 0);
             Leader().SetPersonFlags(CPersonData::kFlagRefusedIntervention);
         },
         true},
        {"listed long enough, other person flags set",
         [&] {
             m_world.SetPlayerForce(kOwnForce);
             ListLeader(0, 0);
             Leader().SetPersonFlags(0xFF & ~CPersonData::kFlagRefusedIntervention);
         },
         false},
        {"listed long enough, another force's unit",
         [&] {
             m_world.SetPlayerForce(kEnemyForce);
             ListLeader(0, 0);
         },
         true},
    };
    ExpectCases(cases, [&] { return CanUseTacticsAgainst(Location(battle::kArmyUnit, 1), target); });
}

TEST_F(TacticsEligibilityTest, AListedLeaderHasServedLongEnoughAtThreeTurns)
{
    EXPECT_FALSE(Source().IsListedLongEnough()) << "not listed";
    ListLeader(3, kTurns - 3);
    EXPECT_TRUE(Source().IsListedLongEnough()) << "entry 3 of 4";
    ListLeader(3, kTurns - 2);
    EXPECT_FALSE(Source().IsListedLongEnough()) << "two turns";
    ListLeader(3, kTurns + 5);
    EXPECT_FALSE(Source().IsListedLongEnough()) << "a value ahead of the turns";

    ListLeader(3, 0);
    World().SetListedPersonCount(3);
    EXPECT_FALSE(Source().IsListedLongEnough()) << "an entry beyond the count is not read";

    World().SetListedPersonCount(5);
    World().SetListedPerson(1, m_world.LeaderOf(2).GetPersonId(), 0);
    EXPECT_TRUE(Source().IsListedLongEnough()) << "entry 3 of 5";
    EXPECT_TRUE(Root().GetArmyUnit(2)->IsListedLongEnough()) << "entry 1";
    EXPECT_FALSE(Root().GetArmyUnit(3)->IsListedLongEnough()) << "another leader listed";
    SetSourceKind(0);
    EXPECT_FALSE(Source().IsListedLongEnough()) << "a free record";
}

class FootholdTacticsTest : public TacticsEligibilityTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TacticsEligibilityTest::SetUp());
        m_pCity = &m_world.City(kCity, kOwnForce, HexIdAt(20, 20));
        m_pCity->SetTacticsId(kTacticsId);
        m_pGovernor = &m_world.Person(40, 4040, person_status::kGovernor, kOwnForce);
        m_pGovernor->SetLocation(battle::kCity, kCity);
        m_pCity->SetGovernorId(m_pGovernor->GetPersonId());
    }

    static constexpr int kCity = 3;
    CFootholdData& City() const { return *m_pCity; }
    CPersonData& Governor() const { return *m_pGovernor; }

    CFootholdData* m_pCity = nullptr;
    CPersonData* m_pGovernor = nullptr;
};

TEST_F(FootholdTacticsTest, ACityNeedsATacticsAndAFitGovernorAtHomeAndNoWaitOrBar)
{
    const SBattleLocation target = Location(battle::kArmyUnit, 2);
    const std::vector<SCase> cases = {
        {"able", [] {}, true},
        {"no tactics", [&] { City().SetTacticsId(0); }, false},
        {"no governor", [&] { City().SetGovernorId(0); }, false},
        {"the governor leads a unit", [&] { Governor().SetLocation(battle::kArmyUnit, 1); }, false},
        {"the governor in another city", [&] { Governor().SetLocation(battle::kCity, kCity + 1); }, false},
        {"the governor at the gate of the same number", [&] { Governor().SetLocation(battle::kGate, kCity); },
         false},
        {"the governor lightly wounded", [&] { Governor().SetWoundState(1); }, true},
        {"the governor heavily wounded", [&] { Governor().SetWoundState(2); }, false},
        {"the governor critically wounded", [&] { Governor().SetWoundState(3); }, false},
        {"the tactics wait runs", [&] { City().AddToTacticsWait(1); }, false},
        {"no attack", [&] { City().SetStatus(battle::kNoAttackGauge, 1); }, false},
        {"held in position", [&] { City().SetStatus(battle::kHoldPositionGauge, 1); }, true},
        {"bound to another enemy",
         [&] {
             City().SetStatus(battle::kLockedTargetGauge, 1);
             City().SetStatusTarget(battle::kArmyUnit, 3);
         },
         false},
        {"bound to this enemy",
         [&] {
             City().SetStatus(battle::kLockedTargetGauge, 1);
             City().SetStatusTarget(battle::kArmyUnit, 2);
         },
         true},
        {"a target left from an ended lock", [&] { City().SetStatusTarget(battle::kArmyUnit, 3); }, true},
    };
    ExpectCases(cases, [&] { return CanUseTacticsAgainst(Location(battle::kCity, kCity), target); });
    ExpectCases(cases, [&] { return City().CanUseTactics(target.kind, target.id); });
}

TEST_F(FootholdTacticsTest, AGateIsFoundByItsNumberAndItsGovernorStandsAtTheGate)
{
    constexpr int kGate = 1; // foothold id 52, the first gate
    CFootholdData& gate = m_world.Gate(kGate, HexIdAt(25, 25));
    gate.SetTacticsId(kTacticsId);
    gate.SetGovernorId(Governor().GetPersonId());
    const SBattleLocation target = Location(battle::kArmyUnit, 2);
    const SBattleLocation source = Location(battle::kGate, kGate);

    EXPECT_FALSE(CanUseTacticsAgainst(source, target)) << "the governor stands in city 3";
    Governor().SetLocation(battle::kCity, kGate);
    EXPECT_FALSE(CanUseTacticsAgainst(source, target)) << "in the city of the gate's number";
    Governor().SetLocation(battle::kGate, kGate);
    EXPECT_TRUE(CanUseTacticsAgainst(source, target));
    EXPECT_TRUE(gate.CanUseTactics(target.kind, target.id));

    EXPECT_FALSE(CanUseTacticsAgainst(Location(battle::kGate, 11), target)) << "no gate 11";
    EXPECT_FALSE(CanUseTacticsAgainst(Location(battle::kMapObject, kGate + 51), target))
        << "a map object uses no tactics";
    EXPECT_FALSE(CanUseTacticsAgainst(Location(battle::kArmyUnit, 501), target)) << "no unit 501";
}

} // namespace
} // namespace battletest
