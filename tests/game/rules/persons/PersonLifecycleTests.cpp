#include "game/rules/persons/PersonLifecycle.h"
#include "game/rules/turn/TurnSteps.h"

#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kOther = 5;
constexpr int kRuler = worldbuild::kRulerIdBase + kForce;
constexpr int kOtherRuler = worldbuild::kRulerIdBase + kOther;
constexpr int kYear = 200;

// Year 200, 130 turns into the game. Force 3 rules city 1 (with area 1)
// and force 5 city 3; city 2 is nobody's and has no area.
class PersonLifecycleTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ClearForcedRandomResults();
        SetRandomSeed(99);
        SetLifespanOption(person_lifecycle::kLifespanNormal);
        m_world.Date(196, 9, 1);
        GameDate now;
        MakeGameDate(now, kYear, 5, 1, 0);
        m_world.World().SetDateCountingElapsed(now);
        m_world.Force(kForce);
        m_world.Force(kOther);
        m_world.City(1, kForce, HexIdAt(10, 10));
        m_world.City(2, 0, HexIdAt(20, 10));
        m_world.City(3, kOther, HexIdAt(30, 10));
        m_world.Area(1, 1, HexIdAt(10, 12));
        for (const int nRuler : {kRuler, kOtherRuler}) {
            Person(nRuler).SetBirthYear(150);
            Person(nRuler).SetLifespanEndYear(260);
        }
        Place(Person(kRuler), 1);
        Place(Person(kOtherRuler), 3);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        SetLifespanOption(person_lifecycle::kLifespanNormal);
        CWorldBuilderTest::TearDown();
    }

    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    static void Place(CPersonData& person, int nCity)
    {
        person.SetHomeFoothold(worldbuild::kHomeCity, nCity);
        person.SetLocation(worldbuild::kHomeCity, nCity);
    }
    // A person yet to appear (status 7, so not in the person list).
    CPersonData& Unborn(int nId, int nYear = kYear)
    {
        CPersonData& person = *Root().GetPersonAt(nId);
        person.SetPersonId(nId);
        person.SetStatus(person_status::kNotAppeared);
        person.SetAppearanceYear(nYear);
        person.SetBirthYear(nYear - 15);
        Root().BuildPersonIdTable();
        return person;
    }
    // A free person in area 1, of an age, his lifespan ending in a year.
    CPersonData& Free(int nId, int nAge, int nLifespanEnd)
    {
        CPersonData& person = m_world.Person(nId, nId, person_status::kUnaffiliated, 0);
        person.SetBirthYear(kYear - nAge + 1);
        person.SetLifespanEndYear(nLifespanEnd);
        person.SetHomeFoothold(worldbuild::kHomeCity, 1);
        person.SetLocation(static_cast<int>(ELocationType::Area), 1);
        return person;
    }
    bool InPersonList(const CPersonData& person) const
    {
        const auto& list = Root().GetPersonList();
        return std::find(list.begin(), list.end(), &person) != list.end();
    }
    static bool Dead(const CPersonData& person) { return person.HasStatus(person_status::kOutOfPlay); }

    worldbuild::CRecordingRuleDialogs m_dialogs;
    worldbuild::CRecordingRulePresentation m_presentation;
};

// --- Appearance ---

TEST_F(PersonLifecycleTest, TheSponsorIsTheSpouseThenParentsThenRulersOfKin)
{
    m_world.Officer(101, 101, kForce, 1);
    m_world.Officer(102, 102, kOther, 3);
    struct Case {
        const char* pszWhat;
        int nSpouse, nFirstParent, nSecondParent, nFamily;
        int nExpected;
    };
    const Case cases[] = {
        {"the spouse, though a parent comes first", 102, 101, 0, 9, 102},
        {"the first parent before the second", 0, 102, 101, 9, 102},
        {"the second parent alone", 0, 0, 101, 9, 101},
        // Both rulers have family 0 and were born in 150: the first found.
        {"a ruler of the same family (also 0)", 0, 0, 0, 0, kRuler},
        {"nobody", 0, 0, 0, 9, 0},
    };
    for (const Case& c : cases) {
        CPersonData& person = Unborn(150);
        person.SetPartner(c.nSpouse);
        person.SetLinkedPersons(c.nFirstParent, c.nSecondParent);
        person.SetFamilyId(c.nFamily);
        const CPersonData* const pSponsor = person.FindAppearanceSponsor();
        EXPECT_EQ(pSponsor ? pSponsor->GetPersonId() : 0, c.nExpected) << c.pszWhat;
    }
}

TEST_F(PersonLifecycleTest, ARulerSharingAParentOutranksTheFamilyAndTheElderWins)
{
    Person(kOtherRuler).SetLinkedPersons(900, 0);
    CPersonData& person = Unborn(150);
    person.SetLinkedPersons(900, 0);
    EXPECT_EQ(person.FindAppearanceSponsor(), &Person(kOtherRuler)) << "a sibling before the family";

    person.SetLinkedPersons(0, 0);
    Person(kOtherRuler).SetBirthYear(140);
    EXPECT_EQ(person.FindAppearanceSponsor(), &Person(kOtherRuler)) << "the elder ruler of the family";
}

TEST_F(PersonLifecycleTest, ARelativeInAForceTakesThePersonInAndThePlayerHears)
{
    m_world.SetPlayerForce(kForce);
    CPersonData& parent = m_world.Officer(101, 101, kForce, 1);
    CPersonData& person = Unborn(150);
    person.SetLinkedPersons(parent.GetPersonId(), 0);
    person.SetFamilyId(9);
    CPersonData& later = Unborn(151, kYear + 1);

    EXPECT_EQ(RunPersonAppearanceStep(), 1);
    EXPECT_EQ(person.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(person.GetForceId(), kForce);
    EXPECT_TRUE(InPersonList(person));
    EXPECT_EQ(person.GetSponsorPersonId(), 0) << "forgotten once announced";
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), 24377), shown.end());
    EXPECT_EQ(later.GetStatus(), person_status::kNotAppeared) << "his year has not come";
}

TEST_F(PersonLifecycleTest, WithoutASponsorInAForceThePersonStandsUndiscovered)
{
    struct Case {
        int nCityDraw; // position in the city list: 1, 2, 3
        int nHome;
        int nLocation;
    };
    const Case cases[] = {
        {0, 1, 562}, // area 1
        {1, 2, 0}, // city 2 has no area: nowhere until moved
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CPersonData& freeSpouse = m_world.Person(102, 102, person_status::kUnaffiliated, 0);
        CPersonData& person = Unborn(150);
        person.SetPartner(freeSpouse.GetPersonId());
        QueueForcedRandomResult(c.nCityDraw);
        RunPersonAppearanceStep();
        EXPECT_EQ(person.GetStatus(), person_status::kAppearedWithoutForce);
        EXPECT_EQ(person.GetDistrictId(), 0);
        EXPECT_EQ(person.GetHomeFootholdId(), c.nHome);
        EXPECT_EQ(person.GetLocationCode(), c.nLocation);
        EXPECT_TRUE(InPersonList(person));
    }
}

// --- Chances ---

TEST_F(PersonLifecycleTest, TheEffectiveLifespanEndAddsEveryExtension)
{
    CPersonData& person = Free(101, 50, 230);
    EXPECT_EQ(GetEffectiveLifespanEnd(person), 230);
    person.SetLifespanFlag(1);
    person.SetPersonFlags(person_lifecycle::kPersonFlagLongLife);
    SetLifespanOption(person_lifecycle::kLifespanLonger);
    EXPECT_EQ(GetEffectiveLifespanEnd(person), 230 + 5 + 20 + 20);
}

TEST_F(PersonLifecycleTest, FallingIllGrowsFivePerCentAYearPastTheEnd)
{
    struct Case {
        int nEnd, nWound, nOption, nExpected;
    };
    const Case cases[] = {
        {kYear, 0, 0, 5},       {kYear - 10, 0, 0, 55}, {kYear - 30, 0, 0, 100},
        {kYear + 5, 0, 0, 0},   {kYear - 10, 1, 0, 0},  {kYear - 10, 0, 2, 0},
    };
    CPersonData& person = Free(101, 60, 0);
    for (const Case& c : cases) {
        person.SetWoundState(c.nWound);
        SetLifespanOption(c.nOption);
        EXPECT_EQ(person.GetFallIllChance(c.nEnd), c.nExpected) << c.nEnd << " " << c.nWound << " " << c.nOption;
    }
}

TEST_F(PersonLifecycleTest, RecoveryFavoursTheYoungAndTheLongerLifespanOptions)
{
    struct Case {
        int nAge, nWound, nOption, nExpected;
    };
    const Case cases[] = {
        {60, 1, 0, 40}, {90, 2, 0, 10}, {60, 1, 1, 65}, {60, 3, 2, 50}, {60, 0, 0, 0}, {120, 1, 0, 0},
    };
    for (const Case& c : cases) {
        CPersonData& person = Free(101, c.nAge, 300);
        person.SetWoundState(c.nWound);
        SetLifespanOption(c.nOption);
        EXPECT_EQ(person.GetRecoveryChance(), c.nExpected) << c.nAge << " " << c.nWound << " " << c.nOption;
    }
}

TEST_F(PersonLifecycleTest, ACriticalIllnessKillsByAgeThirdBeforeTheEndAndTenthAfter)
{
    struct Case {
        int nAge, nEnd, nWound, nExpected;
    };
    const Case cases[] = {
        {60, kYear, 3, 20},      // the end year itself is not before the current one
        {60, kYear - 1, 3, 6},   // past the end
        {5, kYear - 1, 3, 1},    // never below 1
        {60, kYear, 2, 0},       // only the critical state kills
    };
    for (const Case& c : cases) {
        CPersonData& person = Free(101, c.nAge, 300);
        person.SetWoundState(c.nWound);
        EXPECT_EQ(person.GetIllnessDeathChance(c.nEnd), c.nExpected) << c.nAge << " " << c.nEnd;
    }
}

TEST_F(PersonLifecycleTest, OldAgeRiskByFlagAndOption)
{
    struct Case {
        int nFlag, nOption, nYearsPast, nWound, nExpected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 4},   {0, 0, 2, 1, 24}, {0, 0, 40, 0, 100}, {0, 1, 19, 0, 0},
        {0, 1, 20, 0, 4},  {1, 0, 4, 0, 0},  {1, 0, 10, 0, 6},   {1, 1, 30, 2, 18},
    };
    for (const Case& c : cases) {
        CPersonData& person = Free(101, 70, kYear - c.nYearsPast);
        person.SetLifespanFlag(c.nFlag);
        person.SetWoundState(c.nWound);
        SetLifespanOption(c.nOption);
        EXPECT_EQ(person.GetOldAgeDeathChance(), c.nExpected)
            << c.nFlag << " " << c.nOption << " " << c.nYearsPast << " " << c.nWound;
    }
}

// --- The steps ---

TEST_F(PersonLifecycleTest, TheIllnessStepRollsFallingIllRecoveryThenDeath)
{
    // Only free persons here: the rulers are not in the person list.
    for (const int nRuler : {kRuler, kOtherRuler}) Root().RemoveFromPersonList(&Person(nRuler));
    CPersonData& critical = Free(101, 60, 300);
    critical.SetWoundState(3);
    // Falling ill (chance 0) and recovery (40) fail; the seeded death roll
    // of 19 is below the chance of 60 / 3 = 20.
    for (const int nDraw : {99, 99, 19}) QueueForcedRandomResult(nDraw);
    EXPECT_EQ(RunIllnessStep(), 1);
    EXPECT_TRUE(Dead(critical));

    CPersonData& healthy = Free(102, 60, kYear - 10);
    for (const int nDraw : {0, 0}) QueueForcedRandomResult(nDraw);
    RunIllnessStep();
    EXPECT_EQ(healthy.GetWoundState(), 2) << "the second roll made it heavy";

    for (const int nDraw : {99, 0}) QueueForcedRandomResult(nDraw);
    RunIllnessStep();
    EXPECT_EQ(healthy.GetWoundState(), 1) << "a recovery takes one step off";
}

TEST_F(PersonLifecycleTest, EarlyTurnsSpareEveryoneFromIllnessAndOldAge)
{
    ASSERT_NO_FATAL_FAILURE(TearDown());
    ASSERT_TRUE(m_world.Start());
    m_world.Date(kYear, 1, 1);
    GameDate now;
    MakeGameDate(now, kYear, 12, 1, 0); // 33 turns
    m_world.World().SetDateCountingElapsed(now);
    CPersonData& old = Free(101, 80, kYear - 40);
    for (int n = 0; n < 5; ++n) QueueForcedRandomResult(0);
    RunIllnessStep();
    EXPECT_EQ(old.GetWoundState(), 0);
    EXPECT_EQ(RunOldAgeStep(), 1);
    EXPECT_FALSE(Dead(old));
}

TEST_F(PersonLifecycleTest, OldAgeTakesThoseWhoseLifespanRanOut)
{
    CPersonData& old = Free(101, 80, kYear - 30);       // risk 100
    CPersonData& young = Free(102, 40, kYear + 10);
    CPersonData& deathless = Free(103, 80, kYear - 30);
    deathless.SetPersonId(4500);
    Root().BuildPersonIdTable();
    EXPECT_EQ(RunOldAgeStep(), 1);
    EXPECT_TRUE(Dead(old));
    EXPECT_FALSE(Dead(young));
    EXPECT_FALSE(Dead(deathless));
}

// The player's ruler is alone in his force: his death ends the game. The
// deaths of a step come with rulers last, so the free person dies first;
// the ended game then stops the turn's run at the step.
TEST_F(PersonLifecycleTest, RulersDieLastAndAGameEndingDeathStopsTheTurn)
{
    m_world.SetPlayerForce(kForce);
    Person(kRuler).SetLifespanEndYear(kYear - 30);
    Person(kRuler).SetBirthYear(120);
    CPersonData& free = Free(101, 80, kYear - 30);
    TurnStepRunner runner;
    runner.SetStep(7);
    ASSERT_TRUE(runner.IsMonthStart());
    runner.Run();
    EXPECT_TRUE(Dead(free));
    EXPECT_TRUE(runner.IsGameEnded());
    EXPECT_EQ(runner.GetStep(), 7) << "the run ends at the old-age step";
}

TEST_F(PersonLifecycleTest, OldAgeIsOffByTheSettings)
{
    struct Case {
        int nLifetime, nOption;
    };
    const Case cases[] = {{2, 0}, {0, 2}};
    for (const Case& c : cases) {
        CPersonData& old = Free(101, 80, kYear - 30);
        m_world.World().SetLifetimeSetting(c.nLifetime);
        SetLifespanOption(c.nOption);
        EXPECT_EQ(RunOldAgeStep(), 1);
        EXPECT_FALSE(Dead(old)) << c.nLifetime << " " << c.nOption;
    }
}

TEST_F(PersonLifecycleTest, TheAgeLimitIsAHundredYears)
{
    CPersonData& hundred = Free(101, 100, 400);
    CPersonData& ninetyNine = Free(102, 99, 400);
    CPersonData& deathless = Free(103, 120, 400);
    deathless.SetPersonId(5100);
    Root().BuildPersonIdTable();
    EXPECT_EQ(RunAgeLimitStep(), 1);
    EXPECT_TRUE(Dead(hundred));
    EXPECT_FALSE(Dead(ninetyNine));
    EXPECT_FALSE(Dead(deathless));

    CPersonData& another = Free(104, 100, 400);
    m_world.World().SetLifetimeSetting(2);
    RunAgeLimitStep();
    EXPECT_FALSE(Dead(another));
}

} // namespace
