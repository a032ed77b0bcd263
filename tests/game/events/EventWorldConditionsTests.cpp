#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/messages/MessageParams.h"
#include "tests/support/EventCatalogTest.h"
#include "tests/support/EventHandlerTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eventwrite;
using worldbuild::HexIdAt;

namespace {

// Opcodes of the conditions pinned here.
enum : std::int32_t {
    kEventStateFlag = 9,
    kEventInterval = 10,
    kAchievementCounter = 11,
    kAchievementFlag = 12,
    kScenarioDate = 13,
    kGameDate = 14,
    kPastGameTime = 15,
    kEmperorExist = 16,
    kEmperorPerson = 17,
    kEmperorForce = 18,
    kEmperorCity = 19,
    kKingdomExist = 32,
    kForceExistCount = 40,
    kForceRankCount = 41,
    kCoalitionTarget = 48,
    kIsEventPerson = 65,
    kSpeakerCount = 76,
    kPersonCountInList = 80,
    kPersonInList = 81,
    kExtendCityEvent = 247,
};

class EventWorldConditionsTest : public worldbuild::CEventHandlerTest {
protected:
    CWorldData& World() const { return m_world.World(); }
    void Now(int nYear, int nMonth, int nDay, int nHour = 0)
    {
        World().SetCurrentDate({static_cast<std::int16_t>(nYear), static_cast<std::int8_t>(nMonth),
                                static_cast<std::int8_t>(nDay), static_cast<std::int8_t>(nHour)});
    }
    // An event that occurred on a date.
    void Occurred(int nEventId, int nYear, int nMonth, int nDay)
    {
        World().SetFlagBitA(nEventId, true);
        World().SetPackedDate(nEventId, nYear, nMonth, nDay);
    }
};

TEST_F(EventWorldConditionsTest, EventStateFlagIsAYesNoOnTheOccurredFlag)
{
    World().SetFlagBitA(12, true);
    struct Case {
        std::int32_t m_nEvent;
        std::int32_t m_nAsk;
        std::int32_t m_nAnswer;
    };
    const Case cases[] = {
        {12, 1, 1}, {12, 0, 0}, {13, 0, 1}, {13, 1, 0},
        {12, 2, 0}, // neither yes nor no
        // Ids beyond the 1024 flags read as not occurred.
        {4000, 0, 1}, {-1, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(kEventStateFlag, {c.m_nEvent, c.m_nAsk}), c.m_nAnswer) << c.m_nEvent;
}

TEST_F(EventWorldConditionsTest, EventIntervalCountsWholeTenDayPeriodsOfThirtyDayMonths)
{
    Occurred(20, 200, 3, 1);
    Now(200, 3, 30); // 29 days: two periods
    EXPECT_EQ(Run(kEventInterval, {20, 4, 3}), 0);
    EXPECT_EQ(Run(kEventInterval, {20, 2, 2}), 1);
    Now(200, 4, 1); // 30 days: three
    EXPECT_EQ(Run(kEventInterval, {20, 4, 3}), 1);
    Now(201, 3, 1); // a year: 36
    EXPECT_EQ(Run(kEventInterval, {20, 2, 36}), 1);

    // An event that has not occurred answers 0 whatever the operator.
    World().SetPackedDate(21, 200, 3, 1);
    for (std::int32_t nOperator = 1; nOperator <= 6; ++nOperator)
        EXPECT_EQ(Run(kEventInterval, {21, nOperator, 0}), 0) << nOperator;
}

TEST_F(EventWorldConditionsTest, AchievementFlagsAndCounters)
{
    World().SetAchievementBit(4, true);
    World().SetAchievementCounter(1, 7);
    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        std::int32_t m_nAnswer;
    };
    const Case cases[] = {
        {kAchievementFlag, {5, 1}, 1},
        {kAchievementFlag, {5, 0}, 0},
        {kAchievementFlag, {32, 0}, 1},
        // Beyond the 32 bits an achievement never happened; 0 and below
        // never answer.
        {kAchievementFlag, {40, 0}, 1},
        {kAchievementFlag, {40, 1}, 0},
        {kAchievementFlag, {0, 0}, 0},
        {kAchievementFlag, {0, 1}, 0},
        {kAchievementFlag, {-3, 0}, 0},
        {kAchievementCounter, {1, 2, 7}, 1},
        {kAchievementCounter, {1, 3, 7}, 0},
        {kAchievementCounter, {0, 2, 0}, 1},
        // A counter outside 0..1 reads 0, never another world value.
        {kAchievementCounter, {5, 2, 0}, 1},
        {kAchievementCounter, {-1, 1, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.m_nOpcode, c.m_args), c.m_nAnswer) << c.m_nOpcode << " " << c.m_args[0] << " " << c.m_args[1];
}

TEST_F(EventWorldConditionsTest, TheCounterDescriptionDoesNotTrustItsFormatText)
{
    // The format comes from the message data: conversions it has no
    // argument for, or of kinds it does not know, show nothing.
    m_texts.SetText('D', 1394, "%s=%5d %s %n%p%x%s%%");
    EXPECT_EQ(Describe(kAchievementCounter, {0, 3, 12}), "<B4>=   12 <D1270> %");
    EXPECT_EQ(Describe(kAchievementCounter, {1, 5, -4}), "<D1525>=   -4 <D1272> %");
    EXPECT_EQ(Describe(kAchievementCounter, {2, 9, 0}), "=    0  %");
}

TEST_F(EventWorldConditionsTest, GameDateComparesToTheHourAndExpiresOncePassed)
{
    Now(200, 5, 10, 0);
    struct Case {
        std::int32_t m_nOperator;
        std::int32_t m_nYear, m_nMonth, m_nDay;
        std::int32_t m_nAnswer;
        bool m_bExpired;
    };
    const Case cases[] = {
        {2, 200, 5, 1, 0, true},    // equal to a date already past
        {4, 200, 5, 1, 1, false},   // on or after it
        {6, 200, 5, 1, 0, true},    // on or before: lost once passed
        {5, 200, 5, 10, 0, true},   // before: lost once reached
        {5, 200, 5, 11, 1, false},
        {2, 200, 5, 10, 1, false},  // equal at hour 0
        {3, 200, 5, 10, 0, false},
        {1, 200, 5, 10, 0, false},
        {2, 200, 0, 0, 0, true},    // month and day 0 read as 1
        {7, 200, 5, 1, 0, false},
    };
    for (const Case& c : cases) {
        ClearExpired();
        EXPECT_EQ(Run(kGameDate, {c.m_nOperator, c.m_nYear, c.m_nMonth, c.m_nDay}), c.m_nAnswer)
            << c.m_nOperator << " " << c.m_nDay;
        EXPECT_EQ(Expired(), c.m_bExpired) << c.m_nOperator << " " << c.m_nDay;
    }
    // Two hours into the day the date is after it, no longer equal.
    Now(200, 5, 10, 2);
    EXPECT_EQ(Run(kGameDate, {2, 200, 5, 10}), 0);
    EXPECT_EQ(Run(kGameDate, {3, 200, 5, 10}), 1);

    // The scenario's start date is compared the same way and never expires.
    World().SetStartDate({190, 1, 1, 0});
    ClearExpired();
    EXPECT_EQ(Run(kScenarioDate, {2, 190, 1, 1}), 1);
    EXPECT_EQ(Run(kScenarioDate, {2, 189, 1, 1}), 0);
    EXPECT_FALSE(Expired());
}

TEST_F(EventWorldConditionsTest, PastGameTimeExpiresOnceTheCountHasPassed)
{
    Now(200, 1, 1);
    World().SetDateCountingElapsed({200, 2, 21, 0}); // 50 days
    ASSERT_EQ(World().GetElapsedTenDayPeriods(), 5);
    struct Case {
        std::int32_t m_nOperator;
        std::int32_t m_nCount;
        std::int32_t m_nAnswer;
        bool m_bExpired;
    };
    const Case cases[] = {
        {2, 5, 1, false}, {2, 4, 0, true}, {6, 4, 0, true}, {6, 5, 1, false},
        {5, 5, 0, true},  {5, 6, 1, false}, {4, 9, 0, false}, {3, 4, 1, false},
    };
    for (const Case& c : cases) {
        ClearExpired();
        EXPECT_EQ(Run(kPastGameTime, {c.m_nOperator, c.m_nCount}), c.m_nAnswer) << c.m_nOperator << c.m_nCount;
        EXPECT_EQ(Expired(), c.m_bExpired) << c.m_nOperator << c.m_nCount;
    }
}

TEST_F(EventWorldConditionsTest, EmperorConditions)
{
    // No emperor.
    EXPECT_EQ(Run(kEmperorExist, {0}), 1);
    EXPECT_FALSE(Expired());
    EXPECT_EQ(Run(kEmperorExist, {1}), 0);
    EXPECT_TRUE(Expired());
    ClearExpired();
    EXPECT_EQ(Run(kEmperorPerson, {1, 0}), 0);
    EXPECT_TRUE(Expired());
    ClearExpired();
    EXPECT_EQ(Run(kEmperorForce, {1, 0}), 0);
    EXPECT_FALSE(Expired());
    EXPECT_EQ(Run(kEmperorCity, {2, 1}), 0);
    EXPECT_TRUE(Expired());

    // Emperor 5003 standing in city 1 of force 3.
    m_world.Force(3);
    m_world.City(1, 3, HexIdAt(10, 10));
    m_world.City(2, 3, HexIdAt(14, 10));
    m_world.Person(300, 5003, person_status::kUnaffiliated, 0).SetLocation(5, 1);
    m_world.Person(301, 5002, person_status::kUnaffiliated, 0);
    World().SetFocusPersonId(5003);
    const int nRuler3 = m_world.Force(3).RulerId();
    ClearExpired();
    EXPECT_EQ(Run(kEmperorExist, {1}), 1);
    EXPECT_EQ(Run(kEmperorPerson, {2, 5003}), 1);
    EXPECT_FALSE(Expired());
    // 5002 waits in vain while 5003 reigns.
    EXPECT_EQ(Run(kEmperorPerson, {1, 5002}), 1);
    EXPECT_TRUE(Expired());
    ClearExpired();
    EXPECT_EQ(Run(kEmperorForce, {2, nRuler3}), 1);
    EXPECT_EQ(Run(kEmperorForce, {1, nRuler3}), 0);
    EXPECT_EQ(Run(kEmperorCity, {2, 1}), 1);
    EXPECT_EQ(Run(kEmperorCity, {2, 2}), 0);
    EXPECT_EQ(Run(kEmperorCity, {1, 2}), 1);
    EXPECT_FALSE(Expired());
}

TEST_F(EventWorldConditionsTest, ForcesInPlayKingdomsAndTheCoalition)
{
    m_world.Force(3).Kingdom(7);
    m_world.Force(4);
    m_world.Force(5);
    Root().GetForce(4)->SetRankId(2);
    Root().GetForce(5)->SetRankId(2);
    m_world.World().SetCoalitionTargetForceId(4);
    const int nRuler4 = m_world.Force(4).RulerId();
    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        std::int32_t m_nAnswer;
    };
    const Case cases[] = {
        {kKingdomExist, {7, 1}, 1},
        {kKingdomExist, {8, 0}, 1},
        {kKingdomExist, {8, 1}, 0},
        {kKingdomExist, {0, 0}, 0}, // outside 1..100: never
        {kKingdomExist, {0, 1}, 0},
        {kKingdomExist, {101, 0}, 0},
        {kForceExistCount, {2, 3}, 1},
        {kForceExistCount, {3, 3}, 0},
        {kForceRankCount, {2, 2, 2}, 1},
        {kForceRankCount, {1, 2, 0}, 1},
        {kForceRankCount, {0, 2, 1}, 0}, // outside 1..10: never
        {kForceRankCount, {11, 2, 0}, 0},
        {kCoalitionTarget, {2, nRuler4}, 1},
        {kCoalitionTarget, {1, nRuler4}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.m_nOpcode, c.m_args), c.m_nAnswer) << c.m_nOpcode << " " << c.m_args[0];
}

TEST_F(EventWorldConditionsTest, SpecialPersonsAndExtendedCityEvents)
{
    World().SetEventPersonFlags(CWorldData::kEventPerson5008);
    EXPECT_EQ(Run(kIsEventPerson, {5006}), 0);
    EXPECT_EQ(Run(kIsEventPerson, {5008}), 1);
    EXPECT_EQ(Run(kIsEventPerson, {5007}), 0);

    World().SetFlagBitA(154, true);
    struct Case {
        std::int32_t m_nStage;
        std::int32_t m_nAnswer;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{4, 0}, Case{5, 0}})
        EXPECT_EQ(Run(kExtendCityEvent, {c.m_nStage}), c.m_nAnswer) << c.m_nStage;
    World().SetFlagBitA(155, true);
    EXPECT_EQ(Run(kExtendCityEvent, {4}), 1);
}

TEST_F(EventWorldConditionsTest, SpeakersAndThePersonList)
{
    CPersonData& a = m_world.Person(300, 300, person_status::kUnaffiliated, 0);
    CPersonData& b = m_world.Person(301, 301, person_status::kUnaffiliated, 0);
    m_work.SetSlot(CEventWorkState::SpeakerSlot(1), &a);
    m_work.SetSlot(CEventWorkState::SpeakerSlot(4), &b);
    m_work.SetSlot(CEventWorkState::SpeakerSlot(5), Root().GetPersonAt(0)); // none: not counted
    EXPECT_EQ(Run(kSpeakerCount, {2, 2}), 1);
    m_work.m_persons.AppendToSharedList(&b);
    EXPECT_EQ(Run(kPersonCountInList, {2, 1}), 1);
    EXPECT_EQ(Run(kPersonInList, {301}), 1);
    EXPECT_EQ(Run(kPersonInList, {300}), 0);
    EXPECT_EQ(Run(kPersonInList, {0}), 0);
}

TEST_F(EventWorldConditionsTest, ConditionsTheScriptsNoLongerUseNeverDecideAnOrGroup)
{
    const auto RunGroup = [this](const std::vector<SInstruction>& program) {
        const std::vector<std::uint8_t> bytes = InstructionBytes(program);
        std::vector<std::int32_t> results;
        RunEventInstructions(bytes.data(), bytes.data() + bytes.size(), m_work,
                             [&results](std::int32_t, std::int32_t nResult, std::int32_t nDepth) {
                                 if (nDepth == 0) results.push_back(nResult);
                             });
        return results;
    };
    EXPECT_EQ(RunGroup({Or(), Op(44), Op(45), Op(63), EndOr()}), std::vector<std::int32_t>({0}));
    EXPECT_EQ(RunGroup({Or(), Op(44), Op(9, {1, 0}), EndOr()}), std::vector<std::int32_t>({1}));
}

TEST_F(EventWorldConditionsTest, DescriptionsNameTheirPieces)
{
    World().SetFocusPersonId(0);
    m_world.Force(3);
    struct Case {
        std::int32_t m_nOpcode;
        std::vector<std::int32_t> m_args;
        std::int32_t m_nMessage;
        std::vector<std::string> m_strings;
        std::int32_t m_nNumber0;
    };
    const Case cases[] = {
        // Event 12's title is event text 37.
        {kEventStateFlag, {12, 1}, 31953, {"<E37>", "<D1265>"}, -1},
        {kEventStateFlag, {12, 0}, 31953, {"<E37>", "<D1264>"}, -1},
        {kEventInterval, {12, 4, 3}, 31954, {"<E37>", "<D1271>"}, 3},
        {kAchievementFlag, {2, 0}, 31955, {"<D1286>", "<D1264>"}, -1},
        {kAchievementFlag, {6, 1}, 31955, {"", "<D1265>"}, -1},
        {kScenarioDate, {3, 190, 4, 15}, 31956, {"<D1276>", "<D686>"}, 190},
        {kGameDate, {5, 190, 4, 21}, 31957, {"<D1274>", "<D687>"}, 190},
        {kGameDate, {6, 190, 4, 10}, 31957, {"<D1275>", "<D685>"}, 190},
        {kPastGameTime, {6, 12}, 31958, {"<D1273>"}, 12},
        {kEmperorExist, {0}, 31959, {"<D1266>"}, -1},
        {kEmperorForce, {2, -1}, 31961, {"<D1269>", "<D1292>"}, -1},
        {kCoalitionTarget, {1, -3}, 31989, {"<D1268>", "<D1282>"}, -1},
        {kCoalitionTarget, {3, 7000}, 31989, {"", ""}, -1},
        {kForceExistCount, {4, 2}, 31983, {"<D1271>"}, 2},
    };
    for (const Case& c : cases) {
        ClearMessageParams();
        const worldbuild::SEventTextCall call = DescribeCall(c.m_nOpcode, c.m_args);
        EXPECT_EQ(call.m_nId, c.m_nMessage) << c.m_nOpcode;
        for (std::size_t i = 0; i < c.m_strings.size(); ++i)
            EXPECT_EQ(call.m_strings[i], c.m_strings[i]) << c.m_nOpcode << " string " << i;
        if (c.m_nNumber0 != -1) {
            EXPECT_EQ(call.m_numbers[0], c.m_nNumber0) << c.m_nOpcode;
        }
    }
    // The date descriptions carry the year and the month.
    EXPECT_EQ(DescribeCall(kGameDate, {2, 190, 4, 1}).m_numbers[1], 4);
    // A force named by its ruler shows the force's name.
    const worldbuild::SEventTextCall named = DescribeCall(kEmperorForce, {2, m_world.Force(3).RulerId()});
    EXPECT_EQ(named.m_strings[1], std::string(Root().GetForce(3)->GetName()));
    // The emperor's person and city come as message parameters.
    m_world.City(1, 3, HexIdAt(10, 10));
    m_world.Person(300, 5003, person_status::kUnaffiliated, 0);
    EXPECT_EQ(DescribeCall(kEmperorPerson, {2, 5003}).m_persons[0], 5003);
    EXPECT_EQ(DescribeCall(kEmperorCity, {2, 1}).m_footholds[0], 1);
    EXPECT_EQ(DescribeCall(kIsEventPerson, {5006}).m_persons[0], 5006);
    // The ones the scripts no longer use describe themselves with a text of
    // their own, the extended city events with none.
    EXPECT_FALSE(Describe(44, {}).empty());
    EXPECT_FALSE(Describe(76, {}).empty());
    EXPECT_TRUE(m_texts.Calls().empty());
    EXPECT_EQ(Describe(kExtendCityEvent, {3}), "");
}

} // namespace

namespace {

using EventConditionCatalogTest = worldbuild::CEventCatalogTest;

TEST_F(EventConditionCatalogTest, AConditionThatCanNeverHoldAgainMarksItsEventExpired)
{
    m_world.World().SetCurrentDate({200, 6, 1, 0});
    CEventScriptWriter script;
    // Event 10 waits for a day already past; event 11 for one to come.
    script.Event(10).Conditions({Op(14, {2, 200, 5, 1}), Op(9, {3, 0})});
    script.Event(11).Conditions({Op(14, {2, 200, 7, 1}), Op(9, {3, 0})});
    ASSERT_NO_FATAL_FAILURE(Load(script));
    GetEventCatalog()->RefreshEntries();
    const std::vector<EventCatalogEntry>& entries = GetEventCatalog()->GetEntries();
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].m_nState, kEventStateExpired);
    EXPECT_EQ(entries[0].m_nMetConditions, 0b10U);
    EXPECT_EQ(entries[1].m_nState, kEventStatePending);
}

} // namespace
