#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/Annihilation.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using namespace annihilation;
using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

// Force 3 (city 1) and the hostile force 4 (city 2, relation 0). Unit 1 of
// force 3 stands at (10, 10) with 300 soldiers, 100 wounded, 200 gold and
// 80 food; force 4's unit 2 beats it from (11, 10). Unit 3 (force 3) and
// unit 4 (force 4) stand within three hexes. Every leader is a plain
// officer of post 20 (grade 9, outside the swing) unless a case says
// otherwise; every roll that is made is forced to fail.
class CAnnihilationTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.City(1, 3, HexIdAt(40, 10));
        m_world.City(2, 4, HexIdAt(50, 10));
        Unit(1, 3, 10, 10, 1);
        Unit(2, 4, 11, 10, 2);
        Unit(3, 3, 10, 12, 1);
        Unit(4, 4, 12, 12, 2);
        Root().GetPost(20)->SetGrade(9);
        Root().GetPost(5)->SetGrade(5);
        Root().GetPost(5)->SetMoraleWeight(3);
        Fallen().SetSoldiers(300);
        Fallen().SetWoundedSoldiers(100);
        Fallen().SetGold(200);
        Fallen().SetFood(80);
        ClearForcedRandomResults();
        for (int n = 0; n < 8; ++n) QueueForcedRandomResult(99);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CArmyUnitData& Unit(int nUnit, int nForce, int nColumn, int nRow, int nHome)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, HexIdAt(nColumn, nRow), nHome);
        CPersonData& leader = m_world.LeaderOf(nUnit);
        leader.SetStatus(person_status::kOfficer);
        leader.SetPostId(20);
        leader.SetLocation(27, nUnit);
        leader.SetAttachment(100);
        leader.SetRuleCounter(CPersonData::kFidelityCounter, 100);
        unit.SetLimitedValue(50);
        return unit;
    }
    CArmyUnitData& Fallen() const { return *Root().GetArmyUnit(1); }
    CArmyUnitData& Victor() const { return *Root().GetArmyUnit(2); }
    CArmyUnitData& Ally() const { return *Root().GetArmyUnit(3); }
    CArmyUnitData& VictorAlly() const { return *Root().GetArmyUnit(4); }
    CPersonData& LeaderOf(int nUnit) const { return m_world.LeaderOf(nUnit); }
    bool IsAnnihilated(const CArmyUnitData& unit) const
    {
        int nCount = 0;
        for (const CArmyUnitData* const pDone : Root().GetAnnihilatedArmyUnitList()) nCount += pDone == &unit;
        EXPECT_LE(nCount, 1);
        return nCount == 1;
    }

    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(CAnnihilationTest, TheVictorUnitTakesTheSpoilsOnce)
{
    Victor().SetWoundedSoldiers(10);
    AnnihilateArmyUnit(&Fallen(), &Victor(), nullptr, 1, kCauseBattle);
    EXPECT_TRUE(IsAnnihilated(Fallen()));
    EXPECT_TRUE(Fallen().HasStateFlag(1));
    EXPECT_EQ(Hex(HexIdAt(10, 10)).GetArmyUnitIndex(), 0);
    EXPECT_EQ(Victor().GetWoundedSoldiers(), 10 + 300 + 50);
    EXPECT_EQ(Victor().GetMorale(), 60);
    EXPECT_EQ(Root().GetCity(1)->GetWoundedSoldiers(), 50) << "half the wounded go home";
    EXPECT_EQ(Root().GetCity(2)->GetGold(), 100) << "half the gold to the victor's home";
    EXPECT_EQ(Root().GetCity(2)->GetFood(), 40);
    EXPECT_EQ(LeaderOf(2).GetAbilityExperience(0), 10u);
    EXPECT_EQ(Root().GetForce(4)->GetExperience(), 1u) << "100 wounded / 100";
    EXPECT_EQ(m_presentation.CallsNamed("PlaySound").size(), 1u);

    AnnihilateArmyUnit(&Fallen(), &Victor(), nullptr, 1, kCauseBattle);
    EXPECT_EQ(Victor().GetWoundedSoldiers(), 360) << "a second call does nothing";
    EXPECT_EQ(m_presentation.CallsNamed("PlaySound").size(), 1u);
}

TEST_F(CAnnihilationTest, TheVictorsWoundedStayWithinTheirField)
{
    Victor().SetWoundedSoldiers(65400);
    AnnihilateArmyUnit(&Fallen(), &Victor(), nullptr, 1, kCauseBattle);
    EXPECT_EQ(Victor().GetWoundedSoldiers(), 65535);
}

TEST_F(CAnnihilationTest, FootholdVictorsAndNoVictor)
{
    // A city takes the soldiers, half the wounded, morale and stocks.
    CCityData& city = *Root().GetCity(2);
    city.SetLimitedValue(40);
    AnnihilateArmyUnit(&Fallen(), nullptr, &city, 1, kCauseBattle);
    EXPECT_EQ(city.GetWoundedSoldiers(), std::min(350, city.GetSoldierCap()));
    EXPECT_EQ(city.GetMorale(), 50);
    EXPECT_EQ(city.GetGold(), 100);

    // A gate takes the stocks (its city's) but no soldiers or morale.
    m_world.Area(7, 2, HexIdAt(55, 10));
    Hex(HexIdAt(55, 10)).SetForceId(4);
    CGateData& gate = m_world.Gate(1, HexIdAt(55, 10));
    gate.SetLimitedValue(40);
    CArmyUnitData& second = Unit(5, 3, 20, 20, 1);
    second.SetGold(100);
    second.SetSoldiers(100);
    AnnihilateArmyUnit(&second, nullptr, &gate, 1, kCauseBattle);
    EXPECT_EQ(gate.GetWoundedSoldiers(), 0);
    EXPECT_EQ(gate.GetMorale(), 40);
    EXPECT_EQ(city.GetGold(), 150);

    // Without any victor the home still gets half the wounded.
    CArmyUnitData& third = Unit(6, 3, 30, 20, 1);
    third.SetWoundedSoldiers(40);
    const int nBefore = Root().GetCity(1)->GetWoundedSoldiers();
    AnnihilateArmyUnit(&third, nullptr, nullptr, 1, kCauseBattle);
    EXPECT_EQ(Root().GetCity(1)->GetWoundedSoldiers(), nBefore + 20);
}

TEST_F(CAnnihilationTest, MoraleSwingsAroundAFallenCommander)
{
    struct Case {
        const char* m_pszWhy;
        int m_nPost;
        int m_nWeight;
        int m_nGrade;
        int m_nSwing;
    };
    const Case cases[] = {
        {"grade 5, weight 3", 5, 3, 5, 8},
        {"capped at 10", 5, 9, 2, 10},
        {"grade 9 is no high post", 20, 0, 9, 0},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        if (!bFirst) {
            // A fresh world for each case.
            TearDown();
            ASSERT_NO_FATAL_FAILURE(SetUp());
        }
        bFirst = false;
        Root().GetPost(c.m_nPost)->SetGrade(c.m_nGrade);
        Root().GetPost(c.m_nPost)->SetMoraleWeight(c.m_nWeight);
        LeaderOf(1).SetPostId(c.m_nPost);
        m_presentation.Clear();
        AnnihilateArmyUnit(&Fallen(), &Victor(), nullptr, 1, kCauseBattle);
        EXPECT_EQ(Ally().GetMorale(), 50 - c.m_nSwing) << c.m_pszWhy;
        EXPECT_EQ(VictorAlly().GetMorale(), 50 + c.m_nSwing) << c.m_pszWhy;
        EXPECT_EQ(Victor().GetMorale(), 60) << "the victor unit gets its 10, not the swing";
        EXPECT_EQ(m_presentation.CallsNamed("PlayHexEffect").size(), c.m_nSwing ? 2u : 0u) << c.m_pszWhy;
    }
}

TEST_F(CAnnihilationTest, ARulersFallSwingsByRankAndSparesUnitsAtZero)
{
    LeaderOf(1).SetStatus(person_status::kRuler); // rank 0, grade 0: (10 - 0) x 2, capped at 10
    Ally().SetLimitedValue(0);
    AnnihilateArmyUnit(&Fallen(), &Victor(), nullptr, 1, kCauseBattle);
    EXPECT_EQ(Ally().GetMorale(), 0) << "not lowered at 0";
    EXPECT_FALSE(IsAnnihilated(Ally()));
    EXPECT_EQ(VictorAlly().GetMorale(), 60);
}

TEST_F(CAnnihilationTest, CauseFourIsSilentButTheSwingAndReactionsStillApply)
{
    LeaderOf(1).SetPostId(5);
    m_world.Personality(9, 1, 5).SetKind(kTriggerOwnUnitLost);
    LeaderOf(3).SetPersonality(0, 9);
    ClearForcedRandomResults(); // no roll may be drawn
    AnnihilateArmyUnit(&Fallen(), &Victor(), nullptr, 1, kCauseSilent);
    EXPECT_EQ(CountForcedRandomResults(), 0);
    EXPECT_EQ(LeaderOf(1).GetWoundState(), 0);
    EXPECT_EQ(LeaderOf(1).GetStatus(), person_status::kOfficer) << "goes free, sent home";
    EXPECT_TRUE(m_presentation.CallsNamed("PlaySound").empty());
    EXPECT_TRUE(m_presentation.CallsNamed("QueueArmyUnitLine").empty());
    EXPECT_EQ(Ally().GetMorale(), 50 - 8 + 5) << "the swing, then personality 9's +5";
}

TEST_F(CAnnihilationTest, TheLeadersFateByCause)
{
    // Taken in a duel: captive without a roll.
    AnnihilateArmyUnit(&Fallen(), &Victor(), nullptr, 1, kCauseLeaderTaken);
    EXPECT_EQ(LeaderOf(1).GetStatus(), person_status::kCaptive);
    EXPECT_EQ(LeaderOf(1).GetLocationCode(), 62 + 2 - 1);

    // Effect 54 on the unit: never captured, even when taken in a duel.
    CArmyUnitData& guarded = Unit(5, 3, 20, 20, 1);
    m_world.Personality(8, kEffectNeverCaptured, 1);
    guarded.SetMemberPersonality(0, 8);
    AnnihilateArmyUnit(&guarded, &Victor(), nullptr, 1, kCauseLeaderTaken);
    EXPECT_EQ(LeaderOf(5).GetStatus(), person_status::kOfficer);

    // Slain in a duel: dead, no capture.
    CArmyUnitData& slain = Unit(6, 3, 30, 20, 1);
    AnnihilateArmyUnit(&slain, &Victor(), nullptr, 1, kCauseLeaderSlain);
    EXPECT_EQ(LeaderOf(6).GetStatus(), person_status::kOutOfPlay);

    // Killed by his wounds in a battle: the dead are not taken captive.
    CArmyUnitData& wounded = Unit(8, 3, 50, 20, 1);
    LeaderOf(8).SetWoundState(3);
    ClearForcedRandomResults();
    QueueForcedRandomResult(0); // the capture roll, were one made
    AnnihilateArmyUnit(&wounded, &Victor(), nullptr, 1, kCauseBattle);
    EXPECT_EQ(LeaderOf(8).GetStatus(), person_status::kOutOfPlay);
    EXPECT_EQ(CountForcedRandomResults(), 1);

    // A special force's leader who goes free is erased.
    m_world.Force(46);
    CArmyUnitData& rebel = Unit(7, 46, 40, 20, 0);
    AnnihilateArmyUnit(&rebel, nullptr, nullptr, 1, kCauseBattle);
    EXPECT_FALSE(IsValidRecord(&LeaderOf(7)));
}

TEST_F(CAnnihilationTest, ALeaderWhoseHomeWasLostIsReleasedNearIt)
{
    // Unit 5's leader has his home in force 4's city 2: sent home, he is
    // released to the area of city 1, next to it, and leaves his unit.
    m_world.Area(1, 1, HexIdAt(40, 10));
    m_world.Area(2, 2, HexIdAt(50, 10));
    Root().GetCity(2)->SetNeighbour(0, 1);
    CArmyUnitData& unit = Unit(5, 3, 20, 20, 2);
    unit.SetWoundedSoldiers(100);
    AnnihilateArmyUnit(&unit, nullptr, nullptr, 1, kCauseBattle);
    EXPECT_EQ(LeaderOf(5).GetStatus(), person_status::kUnaffiliated);
    EXPECT_EQ(LeaderOf(5).GetHomeFootholdId(), 1);
    EXPECT_EQ(LeaderOf(5).GetLocationCode(), 562 + 1 - 1);
    EXPECT_EQ(Root().GetCity(2)->GetWoundedSoldiers(), 50) << "the home he had when the unit fell";
    EXPECT_TRUE(IsAnnihilated(unit));
}

TEST_F(CAnnihilationTest, CaptivesGoHomeAndLockedUnitsAreReleased)
{
    CPersonData& captive = m_world.Person(9, 109, person_status::kCaptive, 4);
    captive.SetLocation(27, 1);
    Root().FindPerson(worldbuild::kRulerIdBase + 4)->SetHomeFoothold(worldbuild::kHomeCity, 2);
    VictorAlly().AddToGauge(2, 30);
    VictorAlly().SetLockedTarget(27, 1);
    Victor().SetTarget(27, 1);

    AnnihilateArmyUnit(&Fallen(), &Victor(), nullptr, 1, kCauseBattle);
    EXPECT_EQ(captive.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(captive.GetDistrictId(), 4);
    EXPECT_EQ(VictorAlly().GetGauge(2), 0);
    EXPECT_EQ(VictorAlly().GetLockedTargetKind(), 255);
    EXPECT_EQ(VictorAlly().GetLockedTargetIndex(), 0);
    EXPECT_TRUE(Victor().HasStateFlag(2)) << "its target was annihilated";
}

TEST_F(CAnnihilationTest, HostilePersonalitiesReactToTheirForcesVictory)
{
    m_world.Personality(10, 1, -7).SetKind(kTriggerHostileUnitLost);
    m_world.Personality(11, 1, 4).SetKind(kTriggerHostileUnitLost);
    LeaderOf(4).SetPersonality(0, 10);
    LeaderOf(4).SetPersonality(1, 11);
    AnnihilateArmyUnit(&Fallen(), &Victor(), nullptr, 1, kCauseBattle);
    EXPECT_EQ(VictorAlly().GetMorale(), 50 + 4 - 7);
}

TEST_F(CAnnihilationTest, ThePlayersLogEntryWithoutAVictor)
{
    m_world.SetPlayerForce(3);
    CWorldData& world = m_world.World();
    struct Case {
        const char* m_pszWhy;
        int m_nMorale;
        int m_nSoldiers;
        int m_nEntries;
    };
    const Case cases[] = {
        {"routed with soldiers left", 0, 100, 1},
        {"destroyed with morale left", 30, 0, 1},
        {"neither", 30, 100, 0},
    };
    int nUnit = 10;
    for (const Case& c : cases) {
        CArmyUnitData& unit = Unit(nUnit, 3, 60 + nUnit, 60, 1);
        unit.SetLimitedValue(c.m_nMorale);
        unit.SetSoldiers(c.m_nSoldiers);
        const int nStart = world.GetLogRingPosition();
        AnnihilateArmyUnit(&unit, nullptr, nullptr, 1, kCauseBattle);
        EXPECT_EQ(world.GetLogRingPosition() - nStart, c.m_nEntries) << c.m_pszWhy;
        if (c.m_nEntries) {
            EXPECT_EQ(Root().GetLog(world.GetLogRingPosition())->GetKind(), 5);
            EXPECT_EQ(Root().GetLog(world.GetLogRingPosition())->GetPersonId(),
                      LeaderOf(nUnit).GetPersonId());
        }
        ++nUnit;
    }
}

} // namespace
