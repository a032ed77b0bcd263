#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/MonthlyPersonRules.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::kHomeCity;

constexpr int kRuler3 = worldbuild::kRulerIdBase + 3;
constexpr int kFirstAreaCode = 562;

// Cities 1..4 with one area each (area n of city n, on the city's hex):
// cities 1 and 2 belong to force 3, city 3 to force 4, city 4 to nobody.
// City 1 reaches city 2; cities 1..3 lie in state 1, city 4 in state 2.
class CMonthlyPersonRulesTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(199, 1);
        m_world.Force(3);
        m_world.Force(4);
        const int owners[] = {3, 3, 4, 0};
        for (int n = 1; n <= 4; ++n) {
            m_world.City(n, owners[n - 1], HexIdAt(10 * n, 10));
            m_world.Area(n, n, HexIdAt(10 * n, 10));
            Hex(HexIdAt(10 * n, 10)).SetForceId(owners[n - 1]);
            City(n).SetStateId(n <= 3 ? 1 : 2);
        }
        City(1).SetNeighbour(0, 2);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CCityData& City(int n) const { return *Root().GetCity(n); }
    // Moves the date on to year 200 and the month, counting the turns.
    void Advance(int nMonth)
    {
        m_world.World().SetDateCountingElapsed({200, static_cast<std::int8_t>(nMonth), 1, 0, 0});
    }
};

// --- Escapes

TEST_F(CMonthlyPersonRulesTest, EscapeChanceGrowsWithCaptivityAndTheGuardsWeakness)
{
    CPersonData& captive = m_world.Person(40, 400, person_status::kCaptive, 4);
    captive.SetLocation(kHomeCity, 1);
    struct Case {
        int m_nAbility;
        int m_nMonths;
        int m_nGuard;
        int m_nChance;
    };
    const Case cases[] = {
        {30, 3, 0, 45},   // 50 (floor) x 3 / 6 + 100 / 5
        {60, 3, 0, 50},   // 60 x 3 / 6 + 20
        {60, 3, 80, 34},  // guard 80: + 20 / 5
        {90, 12, 0, 100}, // clamped
    };
    CPersonData& guard = m_world.Officer(41, 401, 3, 1);
    for (const Case& c : cases) {
        captive.SetAbility(1, c.m_nAbility);
        captive.SetCaptivityMonths(c.m_nMonths);
        guard.SetAbility(2, c.m_nGuard);
        City(1).SetGovernorId(c.m_nGuard ? 401 : 0);
        EXPECT_EQ(captive.GetEscapeChance(), c.m_nChance)
            << c.m_nAbility << " " << c.m_nMonths << " " << c.m_nGuard;
    }
}

TEST_F(CMonthlyPersonRulesTest, AtMostThreeCaptivesEscapeFromOneCityByLoyaltyAndNoneInTheirFirstMonths)
{
    for (int n = 0; n < 5; ++n) {
        CPersonData& captive = m_world.Person(40 + n, 400 + n, person_status::kCaptive, 4);
        captive.SetLocation(kHomeCity, 1);
        captive.SetCaptivityMonths(12);
        captive.SetAttachment(10 * (n + 1));
    }
    CPersonData& fresh = m_world.Person(50, 500, person_status::kCaptive, 4);
    fresh.SetLocation(kHomeCity, 2);
    fresh.SetCaptivityMonths(1);
    fresh.SetAttachment(100);

    EXPECT_TRUE(RunCaptiveEscapeStep());
    const int expected[] = {person_status::kCaptive, person_status::kCaptive, person_status::kOfficer,
                            person_status::kOfficer, person_status::kOfficer};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(Root().FindPerson(400 + n)->GetStatus(), expected[n]) << "loyalty " << 10 * (n + 1);
    EXPECT_EQ(fresh.GetStatus(), person_status::kCaptive) << "one month of captivity: no roll";
}

TEST_F(CMonthlyPersonRulesTest, ThePlayerHearsOfCaptivesWhoEscapedFromHisCity)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    m_world.SetPlayerForce(3);
    for (int n = 0; n < 2; ++n) {
        CPersonData& captive = m_world.Person(40 + n, 400 + n, person_status::kCaptive, 4);
        captive.SetLocation(kHomeCity, 1);
        captive.SetCaptivityMonths(12);
    }
    RunCaptiveEscapeStep();
    ASSERT_EQ(dialogs.Messages().size(), 1u) << "one group: one speech";
    EXPECT_EQ(dialogs.Messages()[0].m_nPersonId, 400);
    EXPECT_EQ(dialogs.Messages()[0].m_nMessageId, 24469);
}

// --- Loyalty decline

TEST_F(CMonthlyPersonRulesTest, LoyaltyDeclinesByProtectionMonthKinAndDislike)
{
    struct Case {
        const char* m_pszWhy;
        int m_nMonth;
        std::function<void(CPersonData&)> m_setup;
        int m_nLoss;
    };
    const Case cases[] = {
        {"compatible and faithful: spared in month 3", 3, [](CPersonData&) {}, 0},
        {"compatible and faithful: not spared in month 6", 6, [](CPersonData&) {}, 1},
        {"month 6 spares a negative ambition", 6, [](CPersonData& p) { p.SetRuleCounter(9, -10); }, 0},
        {"a disliked ruler costs at least 3", 3, [](CPersonData& p) { p.SetDislikedPerson(0, kRuler3); }, 3},
        {"a spouse is never touched", 6,
         [](CPersonData& p) {
             p.SetDislikedPerson(0, kRuler3);
             p.SetPartner(kRuler3);
         },
         0},
        {"sworn siblings are never touched", 6,
         [this](CPersonData& p) {
             p.SetKinGroup(kRuler3);
             Root().FindPerson(kRuler3)->SetKinGroup(kRuler3);
         },
         0},
        {"a captive is never protected", 3, [](CPersonData& p) { p.SetStatus(person_status::kCaptive); }, 4},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        Advance(c.m_nMonth);
        ASSERT_GT(m_world.World().GetElapsedTenDayPeriods(), 36);
        Root().FindPerson(kRuler3)->SetCompatibility(0);
        CPersonData& officer = m_world.Officer(40, 400, 3, 1);
        officer.SetCompatibility(19); // gap 19: one point, still compatible
        officer.SetFamilyId(77);
        officer.SetEntryYear(200);
        officer.SetRuleCounter(1, 30);
        officer.SetRuleCounter(9, 30);
        officer.SetAttachment(80);
        c.m_setup(officer);
        EXPECT_TRUE(RunLoyaltyDeclineStep()) << c.m_pszWhy;
        EXPECT_EQ(officer.GetAttachment(), 80 - c.m_nLoss) << c.m_pszWhy;
    }
}

TEST_F(CMonthlyPersonRulesTest, NoDeclineOutsideEveryThirdMonthOrEarlyInTheGame)
{
    CPersonData& officer = m_world.Officer(40, 400, 3, 1);
    officer.SetDislikedPerson(0, kRuler3);
    officer.SetAttachment(80);
    Advance(1);
    EXPECT_FALSE(RunLoyaltyDeclineStep()) << "month 1";
    m_world.Date(200, 3);
    EXPECT_FALSE(RunLoyaltyDeclineStep()) << "no turns elapsed";
    EXPECT_EQ(officer.GetAttachment(), 80);
}

// --- Wandering

TEST_F(CMonthlyPersonRulesTest, WanderChanceByTheAreasForceAndItsRuler)
{
    CPersonData& person = m_world.Person(40, 400, person_status::kUnaffiliated, 0);
    Root().FindPerson(kRuler3)->SetCompatibility(0);
    person.SetCompatibility(50);
    struct Case {
        const char* m_pszWhy;
        int m_nArea;
        std::function<void(CPersonData&)> m_setup;
        int m_nChance;
    };
    const Case cases[] = {
        {"a ruler he is indifferent to", 1, [](CPersonData&) {}, 40},
        {"the ruler he bears a grudge against", 1, [](CPersonData& p) { p.SetGrudgePersonId(kRuler3); }, 100},
        {"a liked ruler", 1, [](CPersonData& p) { p.SetLikedPerson(0, kRuler3); }, 20},
        {"a disliked ruler", 1, [](CPersonData& p) { p.SetDislikedPerson(0, kRuler3); }, 70},
        {"a compatible ruler", 1, [](CPersonData& p) { p.SetCompatibility(10); }, 25},
        {"an ownerless area", 4, [](CPersonData&) {}, 40},
        {"an ownerless area with a disaster", 4, [&](CPersonData&) { Root().GetArea(4)->SetFlags(0x01); },
         60},
    };
    for (const Case& c : cases) {
        person.SetGrudgePersonId(0);
        person.SetLikedPerson(0, 0);
        person.SetDislikedPerson(0, 0);
        person.SetCompatibility(50);
        person.SetLocation(10, c.m_nArea);
        c.m_setup(person);
        EXPECT_EQ(person.GetWanderChance(), c.m_nChance) << c.m_pszWhy;
    }
    person.SetLocation(kHomeCity, 1);
    EXPECT_EQ(person.GetWanderChance(), 0) << "only from an area";
}

TEST_F(CMonthlyPersonRulesTest, AWandererSkipsDisasterCitiesAndTakesTheBestTierLeft)
{
    Advance(1);
    CPersonData& person = m_world.Person(40, 400, person_status::kUnaffiliated, 0);
    person.SetLocation(10, 1);
    person.SetHomeFootholdId(1);
    Root().GetArea(1)->SetFlags(0x01);
    Root().GetArea(2)->SetFlags(0x04);
    QueueForcedRandomResult(0);
    EXPECT_TRUE(person.WanderToCity());
    EXPECT_EQ(person.GetLocationCode(), kFirstAreaCode + 3 - 1)
        << "city 3 of his state; city 2 is reachable but struck";
    EXPECT_EQ(person.GetHomeFootholdId(), 3);
}

TEST_F(CMonthlyPersonRulesTest, AWandererAvoidsRulersHeDislikesAndDoesNotMoveEarly)
{
    CPersonData& person = m_world.Person(40, 400, person_status::kUnaffiliated, 0);
    person.SetLocation(10, 1);
    QueueForcedRandomResult(0);
    EXPECT_FALSE(person.WanderToCity()) << "within the first 18 turns";
    ClearForcedRandomResults();

    Advance(1);
    person.SetDislikedPerson(0, kRuler3);
    Root().GetArea(4)->SetFlags(0x04);
    QueueForcedRandomResult(0);
    EXPECT_TRUE(person.WanderToCity());
    EXPECT_EQ(person.GetLocationCode(), kFirstAreaCode + 3 - 1) << "force 3's cities are left out";
}

TEST_F(CMonthlyPersonRulesTest, LocationCityOfEachKindOfPlace)
{
    CPersonData& person = m_world.Person(40, 400, person_status::kUnaffiliated, 0);
    person.SetLocation(kHomeCity, 2);
    EXPECT_EQ(GetLocationCity(person), &City(2));
    person.SetLocation(10, 3);
    EXPECT_EQ(GetLocationCity(person), &City(3));
    m_world.ForceArmyUnit(1, 3, HexIdAt(60, 60), 2);
    person.SetLocation(27, 1);
    EXPECT_EQ(GetLocationCity(person), &City(2)) << "the home city of the unit's leader";
    person.SetLocationCode(0);
    EXPECT_FALSE(IsValidRecord(GetLocationCity(person)));
}

} // namespace
