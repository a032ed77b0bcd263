// Area disasters: the chances, the monthly machine's states and the
// seasonal area event that follows it.

#include "game/rules/forces/AreaDisasters.h"
#include "game/rules/forces/SeasonalAreaEvent.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/environment/Environment.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using worldbuild::HexIdAt;

constexpr int kPlayer = 3;
constexpr int kActive0 = CAreaData::kFlagDisaster0Active;
constexpr int kWarned0 = CAreaData::kFlagDisaster0Warned;
constexpr int kActive1 = CAreaData::kFlagDisaster1Active;
constexpr int kSeasonWarned = CAreaData::kFlagSeasonalEventWarned;
constexpr int kSeasonActive = CAreaData::kFlagSeasonalEvent;
constexpr int kProtector = 67;

class AreaDisastersTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ClearForcedRandomResults();
        GetEnvironment().SetDisasterOption(0);
        m_world.Force(kPlayer);
        m_world.Personality(1, kProtector, 1);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        GetEnvironment().SetDisasterOption(0);
        CWorldBuilderTest::TearDown();
    }
    // City n (no force unless given) with area n at its own hex.
    CAreaData& CityWithArea(int nCity, int nDistrict = 0)
    {
        m_world.City(nCity, nDistrict, HexIdAt(4 * nCity, 10));
        return m_world.Area(nCity, nCity, HexIdAt(4 * nCity, 10));
    }
    // A person at home in the city who protects it against disasters.
    void Protect(int nCity, int nRecord)
    {
        m_world.Officer(nRecord, 100 + nRecord, kPlayer, nCity).SetPersonality(0, 1);
    }
    static void Force(std::initializer_list<int> values)
    {
        for (const int nValue : values) ASSERT_TRUE(QueueForcedRandomResult(nValue));
    }
    static void ForceRepeated(int nValue, int nCount)
    {
        for (int i = 0; i < nCount; ++i) ASSERT_TRUE(QueueForcedRandomResult(nValue));
    }
    int LogCount() const { return m_world.World().GetLogRingPosition(); }
};

TEST_F(AreaDisastersTest, EndChanceAddsLevelsOrderAndTheAssignedPersonsBetterAbility)
{
    CAreaData& area = CityWithArea(1);
    CPersonData& person = m_world.Officer(20, 120, kPlayer, 1);
    struct Case {
        int m_nValue, m_nOrder, m_nAbility2, m_nAbility3;
        bool m_bAssigned;
        int m_nChance;
    };
    const Case cases[] = {
        {0, 40, 0, 0, false, 3 + 10 + 20},     // nobody assigned: 20
        {0, 40, 80, 30, true, 3 + 10 + 40},    // the better of 2 and 3, halved
        {0, 40, 10, 20, true, 3 + 10 + 25},    // raised to 50 first
        {1000, 100, 100, 0, true, 15 + 25 + 50}, // levels 5, order / 4
    };
    for (const Case& c : cases) {
        area.SetValue1(c.m_nValue);
        area.SetValue2(c.m_nValue);
        area.SetValue3(c.m_nValue);
        area.SetPublicOrder(c.m_nOrder);
        person.SetAbility(2, c.m_nAbility2);
        person.SetAbility(3, c.m_nAbility3);
        area.SetPerson(c.m_bAssigned ? person.GetPersonId() : 0);
        EXPECT_EQ(area.GetDisasterEndChance(0), c.m_nChance) << c.m_nValue << " " << c.m_nAbility2;
        EXPECT_EQ(area.GetDisasterEndChance(1), c.m_nChance) << "the same for both kinds";
    }
}

TEST_F(AreaDisastersTest, SpreadChanceOfKindZeroFromPopulationAndDefence)
{
    CAreaData& area = CityWithArea(1);
    CPersonData& person = m_world.Officer(20, 120, kPlayer, 1);
    struct Case {
        int m_nPopulation, m_nAbility;
        bool m_bAssigned;
        int m_nChance;
    };
    const Case cases[] = {
        {0, 0, false, 20},        // 1 + 50 - 40 / 2 = 31, at most 20
        {0, 90, true, 6},         // 1 + 50 - 45
        {60000, 100, true, 2},    // 2 + 50 - 50
        {0, 100, true, 1},        // 1 + 50 - 50
        {0, 20, true, 20},        // the defence is raised to 50: 1 + 50 - 25
    };
    for (const Case& c : cases) {
        area.SetPopulation(c.m_nPopulation);
        person.SetAbility(2, c.m_nAbility);
        area.SetPerson(c.m_bAssigned ? person.GetPersonId() : 0);
        EXPECT_EQ(area.GetDisasterSpreadChance(0), c.m_nChance) << c.m_nPopulation << " " << c.m_nAbility;
    }
    const int nKind1 = area.GetDisasterSpreadChance(1);
    EXPECT_EQ(nKind1, RandomBelowSeeded(20, 1, area.GetId(), 1, 0, 0));
    EXPECT_EQ(area.GetDisasterSpreadChance(1), nKind1) << "kind 1 is seeded by the area";
}

TEST_F(AreaDisastersTest, WarningChanceBySeasonOptionAndWounded)
{
    CityWithArea(1);
    CCityData& city = *Root().GetCity(1);
    struct Case {
        int m_nKind, m_nMonth, m_nOption, m_nWounded, m_nChance;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 6},       // 2 x 15 / 5
        {0, 1, 0, 400000, 10}, // wounded add at most 10: 2 x 25 / 5
        {0, 1, 2, 0, 21},      // 7 x 15 / 5
        {0, 2, 0, 0, 2},       // no season: at least 2
        {0, 4, 2, 200000, 21}, // 7 x 15 / 5
        {1, 4, 1, 0, 17},      // 5 x 17 / 5
        {1, 4, 2, 0, 23},      // 7 x 17 / 5 = 23
        {1, 7, 0, 0, 0},       // 2 x 1 / 5
        {1, 10, 3, 0, 1},      // option 3 counts as 2: 2 x 4 / 5
    };
    for (const Case& c : cases) {
        m_world.Date(200, c.m_nMonth);
        GetEnvironment().SetDisasterOption(c.m_nOption);
        city.SetWoundedSoldiers(c.m_nWounded);
        EXPECT_EQ(city.GetDisasterWarningChance(c.m_nKind), c.m_nChance)
            << "kind " << c.m_nKind << " month " << c.m_nMonth << " option " << c.m_nOption;
    }
}

TEST_F(AreaDisastersTest, AtASeasonStartActiveDisastersEndAndDoNotSpread)
{
    CAreaData& spreadInDecember = CityWithArea(1);
    CAreaData& neighbour = CityWithArea(2);
    neighbour.SetNeighbour(0, 1);
    spreadInDecember.SetFlags(kActive0);
    spreadInDecember.SetTimer(0, 11);
    m_world.DateAfterTurns(201, 1, 20);
    const int nLog = LogCount();

    EXPECT_EQ(EndDisastersAtSeasonStart(0), area_disasters::kStateBreakOut);
    RunAreaDisasterMachine(0);

    EXPECT_EQ(spreadInDecember.GetFlags(), 0);
    EXPECT_EQ(neighbour.GetFlags(), 0) << "no spreading in a season month";
    EXPECT_EQ(LogCount() - nLog, 1) << "one line for the ended city";
    EXPECT_EQ(EndDisastersAtSeasonStart(1), area_disasters::kStateBreakOut);

    // Six ended cities take two log lines, five and one.
    for (int nCity = 1; nCity <= 6; ++nCity) CityWithArea(nCity).SetFlags(kActive1);
    const int nBefore = LogCount();
    EndDisastersAtSeasonStart(1);
    EXPECT_EQ(LogCount() - nBefore, 2);
    m_world.Date(201, 2);
    EXPECT_EQ(EndDisastersAtSeasonStart(0), area_disasters::kStateEndByChance);
}

TEST_F(AreaDisastersTest, EndByChanceThenSpreadToANeighbourOfAnotherCity)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    m_world.SetPlayerForce(kPlayer);
    CAreaData& source = CityWithArea(1);
    CAreaData& neighbour = CityWithArea(2, kPlayer);
    neighbour.SetNeighbour(0, 1);
    neighbour.SetPublicOrder(70);
    source.SetFlags(kActive0);
    m_world.DateAfterTurns(201, 2, 20);
    Force({99, 0}); // the end roll fails, the spread roll succeeds

    RunAreaDisasterMachine(0);

    ASSERT_EQ(dialogs.Messages().size(), 1u) << "the player's city is told";
    EXPECT_EQ(dialogs.Messages()[0].m_nMessageId, 24496);
    EXPECT_EQ(dialogs.Messages()[0].m_params.m_footholds[0], 2);

    EXPECT_EQ(source.GetFlags(), kActive0);
    EXPECT_EQ(neighbour.GetFlags(), kActive0);
    EXPECT_EQ(neighbour.GetTimer(0), area_disasters::kActiveMonths);
    EXPECT_EQ(neighbour.GetPublicOrder(), 70) << "spreading leaves public order alone";

    // An end roll that succeeds ends the last active area: no spreading.
    neighbour.SetFlags(0);
    const int nLog = LogCount();
    Force({0});
    EXPECT_EQ(EndDisastersByChance(0), area_disasters::kStateBreakOut);
    EXPECT_EQ(LogCount() - nLog, 1);
    EXPECT_EQ(source.GetFlags(), 0);
}

TEST_F(AreaDisastersTest, SpreadingAddsNoCityOnceTenAreAffected)
{
    // Cities 1..11 each have an active area; city 12's area neighbours
    // city 1's.
    CAreaData& target = CityWithArea(12);
    target.SetNeighbour(0, 1);
    struct Case {
        int m_nAffected;
        bool m_bSpreads;
    };
    for (const Case c : {Case{11, false}, Case{10, false}, Case{9, true}}) {
        for (int nCity = 1; nCity <= 11; ++nCity) CityWithArea(nCity).SetFlags(nCity <= c.m_nAffected ? kActive0 : 0);
        target.SetFlags(0);
        target.SetTimer(0, 0);
        m_world.DateAfterTurns(201, 2, 1);
        ForceRepeated(99, c.m_nAffected); // every disaster lasts
        Force({0});                       // the spread roll succeeds
        RunAreaDisasterMachine(0);
        EXPECT_EQ(target.GetFlags() == kActive0, c.m_bSpreads) << c.m_nAffected << " affected";
        ClearForcedRandomResults();
    }
}

TEST_F(AreaDisastersTest, SpreadingPassesOverACityAlreadyStrickenAndImmuneAreas)
{
    CAreaData& source = CityWithArea(1);
    source.SetFlags(kActive0);
    // Area 5 belongs to city 1 too; area 6 of city 2 still counts 6 months.
    CAreaData& sameCity = m_world.Area(5, 1, HexIdAt(40, 40));
    sameCity.SetNeighbour(0, 1);
    CAreaData& immune = CityWithArea(2);
    immune.SetNeighbour(0, 1);
    immune.SetTimer(0, area_disasters::kSpreadImmuneMonths);
    m_world.DateAfterTurns(201, 2, 1);
    Force({0}); // area 5's roll succeeds; area 6 does not roll

    EXPECT_EQ(SpreadDisasters(0), area_disasters::kStateBreakOut);
    EXPECT_EQ(CountForcedRandomResults(), 0);
    EXPECT_EQ(sameCity.GetFlags(), 0);
    EXPECT_EQ(immune.GetFlags(), 0);
}

TEST_F(AreaDisastersTest, OutbreakSparesProtectedCitiesAndClampsPublicOrder)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    worldbuild::CRecordingRulePresentation presentation;
    CAreaData& exposed = CityWithArea(1);
    exposed.SetFlags(kWarned0);
    exposed.SetPublicOrder(3);
    CAreaData& guarded = CityWithArea(2, kPlayer);
    guarded.SetFlags(kWarned0);
    Protect(2, 20);
    m_world.DateAfterTurns(201, 4, 20);

    EXPECT_EQ(BreakOutWarnedDisasters(0), area_disasters::kStateWarn);

    EXPECT_EQ(exposed.GetFlags(), kActive0);
    EXPECT_EQ(exposed.GetTimer(0), area_disasters::kActiveMonths);
    EXPECT_EQ(exposed.GetPublicOrder(), 0) << "an order loss of at least 5 stops at 0";
    EXPECT_EQ(guarded.GetFlags(), 0) << "the guarded city loses its warning without an outbreak";
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].m_nMessageId, 24502);
    EXPECT_EQ(dialogs.Messages()[0].m_params.m_footholds[0], 1);
    EXPECT_EQ(presentation.CallsNamed("PlaySound").at(0), (worldbuild::SRuleCall{"PlaySound", {17, worldbuild::kNoHex}}));
    EXPECT_EQ(presentation.CallsNamed("ShowEventPicture").at(0), (worldbuild::SRuleCall{"ShowEventPicture", {16}}));

    // The order loss is 5 plus the city's seeded draw below 10.
    CAreaData& orderly = CityWithArea(3);
    orderly.SetFlags(CAreaData::kFlagDisaster1Warned);
    orderly.SetPublicOrder(80);
    BreakOutWarnedDisasters(1);
    EXPECT_EQ(orderly.GetFlags(), kActive1);
    EXPECT_EQ(orderly.GetPublicOrder(), 80 - 5 - RandomBelowSeeded(10, 1, 3, 1, 0, 0));
    EXPECT_EQ(dialogs.Messages().back().m_nMessageId, 24516);
}

TEST_F(AreaDisastersTest, AtMostFourWarnedCitiesBreakOutAndTheRestLoseTheirWarning)
{
    for (int nCity = 1; nCity <= 5; ++nCity) CityWithArea(nCity).SetFlags(kWarned0);
    m_world.DateAfterTurns(201, 7, 20);
    BreakOutWarnedDisasters(0);
    int nActive = 0;
    for (int nArea = 1; nArea <= 5; ++nArea) {
        const int nFlags = Root().GetArea(nArea)->GetFlags();
        EXPECT_EQ(nFlags & kWarned0, 0);
        nActive += (nFlags & kActive0) != 0;
    }
    EXPECT_EQ(nActive, area_disasters::kMaxNewCities);
}

TEST_F(AreaDisastersTest, WarningsNeedThreeCandidateCitiesAndTheirSeason)
{
    for (int nCity = 1; nCity <= 3; ++nCity) CityWithArea(nCity);
    m_world.DateAfterTurns(201, 1, 40);
    const auto Warned = [this] {
        int nWarned = 0;
        for (int nArea = 1; nArea <= 3; ++nArea) nWarned += (Root().GetArea(nArea)->GetFlags() & kWarned0) != 0;
        return nWarned;
    };

    // City 3 has an event already: two candidates, nothing is rolled.
    Root().GetArea(3)->SetFlags(kSeasonActive);
    Force({0, 0, 1});
    EXPECT_EQ(WarnNewDisasters(0), area_disasters::kStateDone);
    EXPECT_EQ(CountForcedRandomResults(), 3);
    EXPECT_EQ(Warned(), 0);
    ClearForcedRandomResults();

    // Three candidates: every area rolls a warning, one city is chosen.
    Root().GetArea(3)->SetFlags(0);
    Force({0, 0, 0, 1});
    WarnNewDisasters(0);
    EXPECT_EQ(Warned(), 1);
    ClearForcedRandomResults();

    // Every roll fails: nobody is warned and the city count is not drawn.
    for (int nArea = 1; nArea <= 3; ++nArea) Root().GetArea(nArea)->SetFlags(0);
    Force({99, 99, 99});
    WarnNewDisasters(0);
    EXPECT_EQ(Warned(), 0);
    ClearForcedRandomResults();

    struct Off {
        const char* m_pszWhy;
        int m_nMonth, m_nTurns, m_nOption, m_nSetting;
    };
    const Off offs[] = {
        {"not a season month", 2, 40, 0, 0},
        {"36 turns", 1, 36, 0, 0},
        {"option 3", 1, 40, 3, 0},
        {"setting 2", 1, 40, 0, 2},
    };
    for (const Off& off : offs) {
        GetEnvironment().SetDisasterOption(off.m_nOption);
        m_world.ResetWorld();
        for (int nCity = 1; nCity <= 3; ++nCity) CityWithArea(nCity);
        m_world.World().SetDisasterSetting(off.m_nSetting);
        m_world.DateAfterTurns(201, off.m_nMonth, off.m_nTurns);
        Force({0, 0, 0, 1});
        WarnNewDisasters(0);
        EXPECT_EQ(Warned(), 0) << off.m_pszWhy;
        EXPECT_EQ(CountForcedRandomResults(), 4) << off.m_pszWhy;
        ClearForcedRandomResults();
    }
}

// --- The seasonal area event ---

class SeasonalAreaEventTest : public AreaDisastersTest {
protected:
    int WarnedCities(int nCities) const
    {
        int nWarned = 0;
        for (int nArea = 1; nArea <= nCities; ++nArea) nWarned += (Root().GetArea(nArea)->GetFlags() & kSeasonWarned) != 0;
        return nWarned;
    }
    // The shuffle of n cities draws n x (n / 2) pairs; forced zeros swap
    // the first and the last each time, an even count leaves the order.
    static void ForceIdentityShuffle(int nCities) { ForceRepeated(0, 2 * nCities * (nCities / 2)); }
};

TEST_F(SeasonalAreaEventTest, FourEventFreeCitiesAreTooFew)
{
    for (int nCity = 1; nCity <= 5; ++nCity) CityWithArea(nCity);
    Root().GetArea(5)->SetFlags(kActive1);
    m_world.Date(201, 4);
    Force({0});
    EXPECT_FALSE(WarnSeasonalAreaEvent());
    EXPECT_EQ(CountForcedRandomResults(), 1) << "nothing is rolled";
    EXPECT_EQ(WarnedCities(5), 0);
}

TEST_F(SeasonalAreaEventTest, OptionZeroWarnsExactlyOneCityAndFavoursProtectedOnes)
{
    for (int nCity = 1; nCity <= 5; ++nCity) CityWithArea(nCity);
    m_world.Date(201, 4);
    ForceIdentityShuffle(5);
    ForceRepeated(0, 5); // every city is a candidate
    EXPECT_TRUE(WarnSeasonalAreaEvent());
    EXPECT_EQ(WarnedCities(5), 1);
    ClearForcedRandomResults();

    // City 4 is guarded: the first favoured roll succeeds and it is the one.
    for (int nArea = 1; nArea <= 5; ++nArea) Root().GetArea(nArea)->SetFlags(0);
    CityWithArea(4, kPlayer);
    Protect(4, 20);
    ForceIdentityShuffle(5);
    ForceRepeated(0, 6); // five candidates, then the favoured roll
    EXPECT_TRUE(WarnSeasonalAreaEvent());
    EXPECT_EQ(WarnedCities(5), 1);
    EXPECT_NE(Root().GetArea(4)->GetFlags() & kSeasonWarned, 0);

    m_world.Date(201, 5);
    EXPECT_FALSE(WarnSeasonalAreaEvent()) << "only in month 4";
}

TEST_F(SeasonalAreaEventTest, StartsInJulyUnlessADisasterCounterIsHighAndEndsInSeptember)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    CAreaData& starts = CityWithArea(1);
    CAreaData& blocked = CityWithArea(2);
    starts.SetFlags(kSeasonWarned);
    blocked.SetFlags(kSeasonWarned);
    blocked.SetTimer(1, seasonal_event::kBlockingDisasterMonths);
    m_world.Date(201, 7);
    const int nLog = LogCount();

    EXPECT_TRUE(RunSeasonalAreaEventStep());

    EXPECT_EQ(starts.GetFlags(), kSeasonActive);
    EXPECT_EQ(blocked.GetFlags(), kSeasonWarned) << "kept until September";
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].m_nMessageId, 24522);
    EXPECT_EQ(dialogs.Messages()[0].m_params.m_footholds[0], 1);
    EXPECT_EQ(LogCount() - nLog, 1);

    m_world.Date(201, 9);
    EXPECT_TRUE(EndSeasonalAreaEvent());
    EXPECT_EQ(starts.GetFlags(), 0);
    EXPECT_EQ(blocked.GetFlags(), 0);
}

TEST_F(SeasonalAreaEventTest, StartingCitiesAreToldInGroupsOfFour)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    for (int nCity = 6; nCity >= 1; --nCity) CityWithArea(nCity).SetFlags(kSeasonWarned);
    m_world.Date(201, 7);
    const int nLog = LogCount();
    EXPECT_TRUE(StartSeasonalAreaEvent());
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].m_nMessageId, 24525);
    EXPECT_EQ(dialogs.Messages()[1].m_nMessageId, 24523);
    // In city id order.
    EXPECT_EQ(dialogs.Messages()[0].m_params.m_footholds[0], 1);
    EXPECT_EQ(dialogs.Messages()[0].m_params.m_footholds[3], 4);
    EXPECT_EQ(dialogs.Messages()[1].m_params.m_footholds[1], 6);
    EXPECT_EQ(LogCount() - nLog, 2);
}

} // namespace
