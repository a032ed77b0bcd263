#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/Annihilation.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

// Force 3 with cities 1 and 2, force 4 with city 3. The leader of force
// 3's unit 1 (person 2001, an officer) stands at (10, 10) and force 4's
// unit 2 at (30, 30). Rolls are forced where a case needs them.
class CLeaderFateTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.City(1, 3, HexIdAt(40, 10));
        m_world.City(2, 3, HexIdAt(50, 10));
        m_world.City(3, 4, HexIdAt(60, 10));
        m_pUnit = &m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10), 1);
        m_pVictor = &m_world.ForceArmyUnit(2, 4, HexIdAt(30, 30), 3);
        Leader().SetStatus(person_status::kOfficer);
        Leader().SetLocation(27, 1);
        Leader().SetPostId(20);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CPersonData& Leader() const { return m_world.LeaderOf(1); }
    CPersonData& VictorLeader() const { return m_world.LeaderOf(2); }
    void Abilities(CPersonData& person, int nValue)
    {
        for (int n = 0; n < 5; ++n) person.SetAbility(n, nValue);
    }
    static void Force(std::initializer_list<int> rolls)
    {
        for (const int nRoll : rolls) ASSERT_TRUE(QueueForcedRandomResult(nRoll));
    }

    CArmyUnitData* m_pUnit = nullptr;
    CArmyUnitData* m_pVictor = nullptr;
};

TEST_F(CLeaderFateTest, WoundRateByStateAndAbility)
{
    struct Case {
        int m_nState;
        int m_nAbility;
        int m_nRoll;
        int m_nStateAfter;
    };
    // Rates: 60 - a / 3, 80 - a / 4, 100 - a / 5 for states 0, 1, 2, with a
    // the effective ability, which the wound itself lowers (to 80 % at
    // state 1, 50 % at state 2): 30, 80 - 32 / 4 = 72, 100 - 50 / 5 = 90.
    const Case cases[] = {
        {0, 90, 29, 1}, {0, 90, 30, 0}, {1, 40, 71, 2}, {1, 40, 72, 1}, {2, 100, 89, 3}, {2, 100, 90, 2},
    };
    for (const Case& c : cases) {
        Abilities(Leader(), c.m_nAbility);
        Leader().SetWoundState(c.m_nState);
        Force({c.m_nRoll});
        EXPECT_EQ(Leader().RollBattleInjury(false, nullptr), 0);
        EXPECT_EQ(Leader().GetWoundState(), c.m_nStateAfter) << c.m_nState << " roll " << c.m_nRoll;
        ClearForcedRandomResults();
    }
}

TEST_F(CLeaderFateTest, DeathOnlyAfterAnAnnihilationAndNeverForTheUnharmed)
{
    Abilities(Leader(), 100);
    // A duel never kills, even the critically wounded.
    Leader().SetWoundState(3);
    EXPECT_EQ(Leader().RollBattleInjury(false, nullptr), 0);
    EXPECT_EQ(Leader().GetStatus(), person_status::kOfficer);
    EXPECT_EQ(Leader().GetWoundState(), 3);

    // The heavily wounded dies below the chance of 10...
    Leader().SetWoundState(2);
    Force({10, 99});
    Leader().RollBattleInjury(true, nullptr);
    EXPECT_EQ(Leader().GetStatus(), person_status::kOfficer) << "roll 10 is not below 10";
    Leader().SetWoundState(2);
    Force({9});
    Leader().RollBattleInjury(true, nullptr);
    EXPECT_EQ(Leader().GetStatus(), person_status::kOutOfPlay);

    // ...the critically wounded without a roll, and a holder of effect 53
    // not at all.
    CPersonData& critical = m_world.LeaderOf(2);
    critical.SetLocation(27, 2);
    critical.SetWoundState(3);
    m_world.Personality(7, annihilation::kEffectUnharmed, 1);
    CArmyUnitData& guarded = *m_pVictor;
    guarded.SetMemberPersonality(0, 7);
    EXPECT_EQ(critical.RollBattleInjury(true, nullptr), 0);
    EXPECT_EQ(critical.GetStatus(), person_status::kRuler) << "his unit carries effect 53";
    guarded.SetMemberPersonality(0, 0);
    EXPECT_EQ(CountForcedRandomResults(), 0);
    critical.RollBattleInjury(true, nullptr);
    EXPECT_EQ(critical.GetStatus(), person_status::kOutOfPlay);
}

TEST_F(CLeaderFateTest, WoundsOfThePlayersLeaderAreLoggedAndSpoken)
{
    m_world.SetPlayerForce(3);
    Leader().SetDistrictId(3);
    const worldbuild::CRecordingRulePresentation presentation;
    const int nStart = m_world.World().GetLogRingPosition();
    Abilities(Leader(), 30);
    Force({0});
    Leader().RollBattleInjury(false, nullptr);
    EXPECT_EQ(Leader().GetWoundState(), 1);
    ASSERT_EQ(m_world.World().GetLogRingPosition(), nStart + 1);
    EXPECT_EQ(Root().GetLog(nStart + 1)->GetKind(), 5);
    EXPECT_EQ(Root().GetLog(nStart + 1)->GetPersonId(), Leader().GetPersonId());
    const std::vector<worldbuild::SRuleCall> lines = presentation.CallsNamed("QueueArmyUnitLine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].m_args[0], 1);
    EXPECT_EQ(lines[0].m_args[1], annihilation::kLineWounded);
}

TEST_F(CLeaderFateTest, CaptureChanceAndItsCertainties)
{
    CForceData& captor = *Root().GetForce(4);
    Abilities(Leader(), 20); // f = 103: one engager gives 33
    Force({32});
    EXPECT_TRUE(Leader().RollCapture(&captor));
    Force({33});
    EXPECT_FALSE(Leader().RollCapture(&captor));

    // A higher ability of 120 or more gives f = 1: a lone engager gives 0.
    Root().GetPost(20)->SetAbilityBonus(1, 20);
    Abilities(Leader(), 100);
    ASSERT_GE(Leader().GetEffectiveAbility(1), 120);
    Force({0});
    EXPECT_FALSE(Leader().RollCapture(&captor));
    ClearForcedRandomResults();

    // Effect 54 guards; special and invalid captors take nobody.
    Abilities(Leader(), 20);
    m_world.Personality(8, annihilation::kEffectNeverCaptured, 1);
    Leader().SetPersonality(0, 8);
    Force({0});
    EXPECT_FALSE(Leader().RollCapture(&captor));
    Leader().SetPersonality(0, 0);
    m_world.Force(46);
    EXPECT_FALSE(Leader().RollCapture(Root().GetForce(46)));
    EXPECT_FALSE(Leader().RollCapture(Root().GetForce(9)));
    ClearForcedRandomResults();

    // A leader standing in his force's last city is always taken; a force
    // without cities never loses one.
    Root().GetCity(2)->SetDistrictId(4);
    CPersonData& garrison = m_world.Person(5, 105, person_status::kOfficer, 3);
    garrison.SetLocation(worldbuild::kHomeCity, 1);
    Force({99});
    EXPECT_TRUE(garrison.RollCapture(&captor));
    Root().GetCity(1)->SetDistrictId(4);
    Force({0});
    EXPECT_FALSE(garrison.RollCapture(&captor));
}

TEST_F(CLeaderFateTest, ACaptiveIsHeldInTheUnitWithHisSeatsAndPostsGone)
{
    CForceData& force = *Root().GetForce(3);
    force.SetGroupPerson(2, 3, Leader().GetPersonId());
    Root().GetCity(1)->SetFirstPostHolder(Leader().GetPersonId());
    Leader().SetCaptivityMonths(9);

    EXPECT_EQ(Leader().TakeCaptive(m_pVictor, true, true), 1);
    EXPECT_EQ(Leader().GetStatus(), person_status::kCaptive);
    EXPECT_EQ(Leader().GetPostId(), 73);
    EXPECT_EQ(Leader().GetCaptivityMonths(), 0);
    EXPECT_EQ(Leader().GetLocationType(), ELocationType::ArmyUnit);
    EXPECT_EQ(Leader().GetLocationCode(), 62 + 2 - 1);
    EXPECT_EQ(Leader().GetHomeFootholdId(), 3) << "the capturing unit's home";
    EXPECT_EQ(Leader().GetCapturedFromForceId(), 3);
    EXPECT_EQ(force.GetGroupPerson(2, 3), 0);
    EXPECT_EQ(Root().GetCity(1)->GetFirstPostHolder(), 0);

    // Without a unit he stays at his home foothold.
    CPersonData& other = m_world.Person(5, 105, person_status::kOfficer, 3);
    other.SetHomeFoothold(worldbuild::kHomeCity, 2);
    other.SetLocation(10, 4);
    EXPECT_EQ(other.TakeCaptive(nullptr, false, false), 1);
    EXPECT_EQ(other.GetLocationCode(), 2);
    EXPECT_EQ(other.GetCapturedFromForceId(), 3) << "his force holds more than one city";

    EXPECT_EQ(Root().GetPersonAt(0)->TakeCaptive(m_pVictor, false, false), 0);
}

TEST_F(CLeaderFateTest, TheCaptureOfAPlayersOfficerIsLoggedAndShown)
{
    m_world.SetPlayerForce(3);
    const worldbuild::CRecordingRuleDialogs dialogs;
    const int nStart = m_world.World().GetLogRingPosition();
    Leader().TakeCaptive(m_pVictor, true, true);
    ASSERT_EQ(m_world.World().GetLogRingPosition(), nStart + 1);
    EXPECT_EQ(Root().GetLog(nStart + 1)->GetKind(), 1);
    EXPECT_EQ(Root().GetLog(nStart + 1)->GetPersonId(), 5012);
    EXPECT_EQ(dialogs.ShownMessages(), std::vector<std::int32_t>{10436});
}

TEST_F(CLeaderFateTest, ARulerAwayFromHisLastCityIsLeftToTheRulerRule)
{
    CPersonData& ruler = *Root().FindPerson(worldbuild::kRulerIdBase + 3);
    ruler.SetLocation(10, 4);
    EXPECT_EQ(ruler.TakeCaptive(m_pVictor, false, false), 1);
    EXPECT_EQ(ruler.GetStatus(), person_status::kRuler);
}

TEST_F(CLeaderFateTest, TheWeakestPersonIsTakenFromTheList)
{
    CPersonData& a = m_world.Person(5, 105, person_status::kOfficer, 3);
    CPersonData& b = m_world.Person(6, 106, person_status::kOfficer, 3);
    CPersonData& c = m_world.Person(7, 107, person_status::kOfficer, 3);
    Abilities(a, 50);
    Abilities(b, 40);
    Abilities(c, 40);
    qlib::ptr_list<CPersonData*> persons;
    for (CPersonData* p : {&a, &b, &c}) persons.AppendToSharedList(p);
    EXPECT_EQ(TakeWeakestPerson(persons), &b) << "the first of equals";
    EXPECT_EQ(TakeWeakestPerson(persons), &c);
    EXPECT_EQ(TakeWeakestPerson(persons), &a);
    EXPECT_EQ(TakeWeakestPerson(persons), nullptr);
}

} // namespace
