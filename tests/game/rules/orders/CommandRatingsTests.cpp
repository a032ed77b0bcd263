#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CommandForecast.h"
#include "game/rules/orders/CommandRatings.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using worldbuild::kRulerIdBase;

// Three forces: 1 the agent's (its strategist 1101), 2 and 3 targets (their
// strategists 1102 and 1103). City 5 of force 2 with its governor; area 40
// of that city, centre hex 5000.
class CCommandRatingTest : public worldbuild::CWorldBuilderTest {
protected:
    // Person ids, the same as their records.
    static constexpr int kStrategistBase = 1100;
    static constexpr int kAgent = 1110;
    static constexpr int kGovernor = 1120;
    static constexpr int kTarget = 1130;
    static constexpr int kAreaHex = 5000;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ClearForcedRandomResults();
        m_world.Date(201, 4, 1);
        for (int nForce = 1; nForce <= 3; ++nForce) {
            m_world.Force(nForce);
            Abilities(Ruler(nForce), 50);
            CPersonData& strategist = m_world.Person(kStrategistBase + nForce, kStrategistBase + nForce, 4, nForce);
            Abilities(strategist, 50);
            Root().GetForce(nForce)->SetStrategist(kStrategistBase + nForce);
        }
        Abilities(m_world.Person(kAgent, kAgent, 4, 1), 80);
        CCityData& city = m_world.City(5, 2, 4000);
        city.SetGovernorId(kGovernor);
        Abilities(m_world.Person(kGovernor, kGovernor, 4, 2), 40);
        Abilities(m_world.Person(kTarget, kTarget, 4, 3), 40);
        CAreaData& area = m_world.Area(40, 5, kAreaHex);
        area.SetByteA(50); // security
        Hex(kAreaHex).SetForceId(2);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }

    static void Abilities(CPersonData& person, int nValue)
    {
        for (int n = 0; n < 5; ++n) person.SetAbility(n, nValue);
    }
    CPersonData& Ruler(int nForce) { return *Root().FindPerson(kRulerIdBase + nForce); }
    CPersonData& Person(int nId) { return *Root().FindPerson(nId); }
    CForceData& Force(int nId) { return *Root().GetForce(nId); }
    CAreaData& Area() { return *Root().GetArea(40); }
    CCityData& City() { return *Root().GetCity(5); }

    // Every rating of the agent once, in a fixed order.
    std::vector<int> AllRatings()
    {
        const CPersonData& agent = Person(kAgent);
        return {agent.RateCommandAgainstForce(&Force(2), &Force(3)), agent.RateCommandAgainstAreaCity(&Area()),
                agent.RateCommandAgainstArea(&Area()), agent.RateCommandAgainstPerson(&Person(kTarget)),
                agent.RateCommandAgainstFoothold(&City())};
    }
};

TEST_F(CCommandRatingTest, TheSameInputsOnTheSameDayGiveTheSameAnswer)
{
    const std::int32_t nSeed = GetRandomSeed();
    const std::vector<int> first = AllRatings();
    for (int n = 0; n < 3; ++n) EXPECT_EQ(AllRatings(), first);
    EXPECT_EQ(GetRandomSeed(), nSeed) << "seeded draws leave the global seed alone";
    for (const int nRating : first) {
        EXPECT_GE(nRating, 0);
        EXPECT_LE(nRating, 2);
    }
}

TEST_F(CCommandRatingTest, InvalidPartiesAnswerFailure)
{
    const CPersonData& agent = Person(kAgent);
    EXPECT_EQ(agent.RateCommandAgainstForce(&Force(2), nullptr), 0);
    EXPECT_EQ(agent.RateCommandAgainstForce(&Force(2), Root().GetForce(30)), 0) << "a force that is not valid";
    EXPECT_EQ(agent.RateCommandAgainstAreaCity(nullptr), 0);
    EXPECT_EQ(agent.RateCommandAgainstArea(Root().GetArea(0)), 0);
    EXPECT_EQ(agent.RateCommandAgainstPerson(Root().GetPersonAt(0)), 0);
    EXPECT_EQ(agent.RateCommandAgainstFoothold(Root().GetCity(30)), 0);
    EXPECT_EQ(Root().GetPersonAt(0)->RateCommandAgainstForce(&Force(2), &Force(3)), 0);
}

// An estrange against a person whose ruler is his kin fails whatever the
// draws; so does one against a loyal veteran.
TEST_F(CCommandRatingTest, EstrangeFailsAgainstKinOfTheRulerAndLoyalVeterans)
{
    CPersonData& target = Person(kTarget);
    const auto rate = [&] {
        // The draws most favourable to the agent: no defence, certain roll.
        ClearForcedRandomResults();
        for (const int n : {99, 0, 0}) QueueForcedRandomResult(n);
        return Person(kAgent).RateCommandAgainstPerson(&target);
    };
    Abilities(Person(kAgent), 100);
    Abilities(target, 0);
    ASSERT_GT(rate(), 0) << "without ties the estrange works";
    struct Case {
        const char* m_pszWhat;
        void (*m_tie)(CPersonData& target, CPersonData& ruler);
        void (*m_untie)(CPersonData& target, CPersonData& ruler);
    };
    const Case cases[] = {
        {"sworn siblings", [](CPersonData& t, CPersonData& r) { t.SetKinGroup(r.GetPersonId()); r.SetKinGroup(r.GetPersonId()); },
         [](CPersonData& t, CPersonData& r) { t.SetKinGroup(0); r.SetKinGroup(0); }},
        {"the ruler in his first list", [](CPersonData& t, CPersonData& r) { t.SetLikedPerson(0, r.GetPersonId()); },
         [](CPersonData& t, CPersonData&) { t.SetLikedPerson(0, 0); }},
        {"a loyal veteran", [](CPersonData& t, CPersonData&) { t.SetRuleCounter(1, 10); t.SetAttachment(96); },
         [](CPersonData& t, CPersonData&) { t.SetRuleCounter(1, 0); t.SetAttachment(0); }},
    };
    for (const Case& c : cases) {
        c.m_tie(target, Ruler(3));
        EXPECT_EQ(rate(), 0) << c.m_pszWhat;
        c.m_untie(target, Ruler(3));
        EXPECT_GT(rate(), 0) << c.m_pszWhat << " undone";
    }
}

TEST_F(CCommandRatingTest, PlacationFailsWithAUnitOnTheAreaHex)
{
    Abilities(Person(kAgent), 100);
    const auto rate = [&] {
        ClearForcedRandomResults();
        for (const int n : {0, 99, 0}) QueueForcedRandomResult(n); // w, y, the roll
        return Person(kAgent).RateCommandAgainstArea(&Area());
    };
    ASSERT_EQ(rate(), 1);
    m_world.ForceArmyUnit(7, 3, kAreaHex);
    EXPECT_EQ(rate(), 0);
}

TEST_F(CCommandRatingTest, UnattendedHomeFailsWithoutAFreeForceRecord)
{
    Abilities(Person(kAgent), 100);
    Person(kGovernor).SetAttachment(0);
    const int nWith = Person(kAgent).RateCommandAgainstFoothold(&City());
    ASSERT_GT(nWith, 0) << "a free force record exists in the builder's world";
    // Every force record in use.
    for (int nForce = 1; nForce <= 51; ++nForce) m_world.Force(nForce);
    EXPECT_EQ(Person(kAgent).RateCommandAgainstFoothold(&City()), 0);
}

// Hidden poison's great success needs security below 80: at 80 and above
// the best draws still give a plain success.
TEST_F(CCommandRatingTest, HiddenPoisonIsNeverGreatAtSecurity80OrMore)
{
    Abilities(Person(kAgent), 100);
    Person(kGovernor).SetAbility(2, 0);
    const auto rate = [&](int nSecurity) {
        Area().SetByteA(nSecurity);
        ClearForcedRandomResults();
        for (const int n : {99, 0, 0}) QueueForcedRandomResult(n); // t draw, o draw, the roll
        return Person(kAgent).RateCommandAgainstAreaCity(&Area());
    };
    EXPECT_EQ(rate(0), 2);
    EXPECT_EQ(rate(79), 2);
    EXPECT_EQ(rate(80), 1);
    EXPECT_EQ(rate(100), 1);
}

// --- The strategist's forecast ---

TEST_F(CCommandRatingTest, TheStrategistRateFollowsHisThirdAbility)
{
    struct Case {
        int m_nAbility;
        int m_nRate;
    };
    for (const Case c : {Case{0, 60}, Case{70, 60}, Case{71, 61}, Case{80, 70}, Case{90, 80}, Case{95, 90},
                         Case{100, 100}}) {
        Person(kStrategistBase + 1).SetAbility(2, c.m_nAbility);
        EXPECT_EQ(Force(1).GetStrategistRate(), c.m_nRate) << c.m_nAbility;
    }
    Force(1).SetStrategist(0);
    EXPECT_EQ(Force(1).GetStrategistRate(), 0);
}

TEST_F(CCommandRatingTest, TheMessagesOfEveryKind)
{
    using namespace command_forecast;
    const std::vector<std::vector<std::int32_t>> expected = {
        {10853, 10886}, {10902, 10918}, {10934, 10950}, {10966, 10983}, {10999, 11005}, {11011, 11042}, {11073, 11089},
        {11105, 11121}, {11137, 11153}, {11169, 11185}, {11216, 11232}, {11263, 11279}, {11295, 11311}};
    for (int nKind = 2; nKind <= 14; ++nKind)
        EXPECT_EQ((std::vector<std::int32_t>{GetSuccessMessageId(nKind), GetFailureMessageId(nKind)}),
                  expected[static_cast<std::size_t>(nKind - 2)])
            << nKind;
    EXPECT_EQ(GetSuccessMessageId(1), 0);
    EXPECT_EQ(GetFailureMessageId(15), 0);
}

// A strategist whose rate the roll does not reach says the opposite of the
// evaluation; at rate 100 he is always right. The estrange of a kin target
// evaluates to failure.
TEST_F(CCommandRatingTest, TheForecastIsTheEvaluationUnlessTheStrategistErs)
{
    Person(kTarget).SetKinGroup(kRulerIdBase + 3);
    Ruler(3).SetKinGroup(kRulerIdBase + 3);
    struct Case {
        int m_nAbility;
        int m_nRoll;
        int m_nForecast;
    };
    // Rate 60 (ability 70): roll 59 is right, roll 60 errs; rate 100 never.
    for (const Case c : {Case{70, 59, 0}, Case{70, 60, 1}, Case{100, 99, 0}}) {
        Person(kStrategistBase + 1).SetAbility(2, c.m_nAbility);
        ClearForcedRandomResults();
        QueueForcedRandomResult(c.m_nRoll);
        const SCommandForecast forecast = EvaluateCommandForecast(&Force(1), 12, nullptr, kAgent, kTarget, 0);
        EXPECT_EQ(forecast.m_nForecast, c.m_nForecast) << c.m_nAbility << " " << c.m_nRoll;
        EXPECT_EQ(forecast.m_nValue, 0);
        EXPECT_EQ(forecast.m_nMessageId, c.m_nForecast ? 11216 : 11232);
        const CMessageParams& params = GetMessageManager().GetParams();
        EXPECT_EQ(params.GetValue(EParamKind::Person, 0), kStrategistBase + 1) << "the strategist";
        EXPECT_EQ(params.GetValue(EParamKind::Person, 1), kRulerIdBase + 1);
        EXPECT_EQ(params.GetValue(EParamKind::Person, 2), kAgent);
        EXPECT_EQ(params.GetValue(EParamKind::Person, 3), kTarget);
        EXPECT_EQ(params.GetValue(EParamKind::Person, 4), kRulerIdBase + 3);
    }
}

// Kind 6 is never misjudged and its value is always 1; kind 3 that finds
// nothing keeps -1 even when the forecast says success.
TEST_F(CCommandRatingTest, AnnulAndSearchForecasts)
{
    Person(kStrategistBase + 1).SetAbility(2, 0); // rate 60
    for (const int nRoll : {0, 99}) {
        ClearForcedRandomResults();
        QueueForcedRandomResult(nRoll);
        const SCommandForecast none = EvaluateCommandForecast(&Force(1), 6, nullptr, kAgent, 2, 0);
        EXPECT_EQ(none.m_nForecast, 0) << nRoll;
        EXPECT_EQ(none.m_nValue, 1);
        EXPECT_EQ(none.m_nMessageId, 11005);
    }
    m_world.ForceArmyUnit(9, 1, kAreaHex); // a unit of force 1 on a hex of force 2
    ClearForcedRandomResults();
    QueueForcedRandomResult(99);
    const SCommandForecast some = EvaluateCommandForecast(&Force(1), 6, nullptr, kAgent, 2, 0);
    EXPECT_EQ(some.m_nForecast, 1);
    EXPECT_EQ(some.m_nMessageId, 10999);

    ClearForcedRandomResults();
    QueueForcedRandomResult(99); // the strategist errs: success
    const SCommandForecast search = EvaluateCommandForecast(&Force(1), 3, nullptr, kAgent, 40, 0);
    EXPECT_EQ(search.m_nForecast, 1);
    EXPECT_EQ(search.m_nValue, -1);
    EXPECT_EQ(search.m_nMessageId, 10902);
}

// The search draws its own person roll (no roll of 0 handed in): a hidden
// person the agent misses on the drawn roll stays hidden.
TEST_F(CCommandRatingTest, SearchDrawsItsOwnRoll)
{
    Person(kStrategistBase + 1).SetAbility(2, 0); // rate 60
    m_world.Person(1140, 1140, person_status::kAppearedWithoutForce, 0).SetLocation(10, 40);
    ClearForcedRandomResults();
    QueueForcedRandomResult(0);  // the strategist tells the truth
    QueueForcedRandomResult(99); // the person roll: above the agent's 53
    const SCommandForecast missed = EvaluateCommandForecast(&Force(1), 3, nullptr, kAgent, 40, 0);
    EXPECT_EQ(missed.m_nForecast, 0);
    EXPECT_EQ(missed.m_nValue, -1);

    ClearForcedRandomResults();
    QueueForcedRandomResult(0);
    QueueForcedRandomResult(52);
    const SCommandForecast found = EvaluateCommandForecast(&Force(1), 3, nullptr, kAgent, 40, 0);
    EXPECT_EQ(found.m_nForecast, 1);
    EXPECT_EQ(found.m_nValue, 52);
}

TEST_F(CCommandRatingTest, NoStrategistOrAnotherKindGivesAnEmptyText)
{
    std::int32_t nForecast = 7;
    std::int32_t nValue = 7;
    const char* const pszOther = ResolveCommandResultText(&Force(1), 15, &nForecast, &nValue, nullptr, kAgent, 2, 0);
    ASSERT_NE(pszOther, nullptr);
    EXPECT_STREQ(pszOther, "");
    EXPECT_EQ(nForecast, 0);
    EXPECT_EQ(nValue, -1);
    nForecast = 7;
    nValue = 7;
    EXPECT_STREQ(ResolveCommandResultText(&Force(1), 1, &nForecast, &nValue, nullptr, kAgent, 2, 0), "");
    EXPECT_EQ(nForecast, 0);
    EXPECT_EQ(nValue, -1);

    Force(1).SetStrategist(0);
    nForecast = 7;
    nValue = 7;
    EXPECT_STREQ(ResolveCommandResultText(&Force(1), 12, &nForecast, &nValue, nullptr, kAgent, kTarget, 0), "");
    EXPECT_EQ(nForecast, 0);
    EXPECT_EQ(nValue, -1);
    EXPECT_STREQ(ResolveCommandResultText(nullptr, 12, nullptr, nullptr, nullptr, kAgent, kTarget, 0), "");
}

// Asking twice in the same ten days gives the same forecast.
TEST_F(CCommandRatingTest, AForecastRepeatsWithinItsTenDays)
{
    Person(kStrategistBase + 1).SetAbility(2, 75);
    std::vector<std::int32_t> forecasts;
    for (int nTarget = 1; nTarget <= 40; ++nTarget) {
        const SCommandForecast first = EvaluateCommandForecast(&Force(1), 13, nullptr, kAgent, nTarget, 0);
        const SCommandForecast again = EvaluateCommandForecast(&Force(1), 13, nullptr, kAgent, nTarget, 0);
        EXPECT_EQ(first.m_nForecast, again.m_nForecast) << nTarget;
        EXPECT_EQ(first.m_nMessageId, again.m_nMessageId) << nTarget;
    }
}

} // namespace
