#include "game/rules/battle/DuelResult.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/LogData.h"
#include "game/data/world/GorvData.h"
#include "tests/game/rules/battle/DuelTestSupport.h"
#include "tests/support/RuleRecorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using worldbuild::SRuleCall;

constexpr int kNoHex = 48400;

// The duel world with a recording presentation; both units at morale 60.
class CDuelResultTest : public duel_test::CDuelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CDuelTest::SetUp());
        m_pUnitA->SetLimitedValue(60);
        m_pUnitB->SetLimitedValue(60);
        ASSERT_EQ(m_pUnitA->GetMorale(), 60) << "the force limit holds a morale of 100";
    }
    static DuelResult Decided(int nOutcomeA, int nConsequence, int nPlayerResult = -1)
    {
        DuelResult result;
        result.m_sides[0].m_nOutcome = nOutcomeA;
        result.m_sides[1].m_nOutcome = nOutcomeA == 2 ? 2 : 1 - nOutcomeA;
        result.m_nConsequence = nConsequence;
        result.m_nPlayerResult = nPlayerResult;
        return result;
    }
    int LogPosition() const { return m_world.World().GetLogRingPosition(); }
    const CLogData& LastLog() const { return *Root().GetLog(LogPosition()); }
    int AnnihilationCount() const
    {
        int nCount = 0;
        for (const SAnnihilate& entry : Root().GetAnnihilationQueue()) {
            (void)entry;
            ++nCount;
        }
        return nCount;
    }
    std::vector<SRuleCall> Lines() const { return m_presentation.CallsNamed("QueueArmyUnitLine"); }

    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(CDuelResultTest, AWinLiftsTheWinnersUnitAndCostsTheWoundedLosersUnit50)
{
    const std::uint32_t nExperienceA = A().GetAbilityExperience(1);
    const std::uint32_t nExperienceB = B().GetAbilityExperience(1);
    B().SetStamina(20);
    Force({99}); // the loser's wound roll fails
    ApplyDuelResult(&A(), &B(), Decided(0, duel_consequence::kWounded));
    EXPECT_EQ(m_pUnitA->GetMorale(), 100);
    EXPECT_EQ(m_pUnitB->GetMorale(), 10);
    EXPECT_EQ(B().GetWoundState(), 0);
    EXPECT_EQ(AnnihilationCount(), 0);
    const std::uint32_t nGainA = A().GetAbilityExperience(1) - nExperienceA;
    const std::uint32_t nGainB = B().GetAbilityExperience(1) - nExperienceB;
    EXPECT_GT(nGainB, 0u);
    EXPECT_GT(nGainA, nGainB) << "the winner learns more";
}

TEST_F(CDuelResultTest, BsWinIsAppliedWithTheSidesExchanged)
{
    A().SetStamina(20);
    Force({0}); // A, still in his unit and worn down, is wounded
    ApplyDuelResult(&A(), &B(), Decided(1, duel_consequence::kWounded));
    EXPECT_EQ(m_pUnitB->GetMorale(), 100);
    EXPECT_EQ(m_pUnitA->GetMorale(), 10);
    EXPECT_EQ(A().GetWoundState(), 1);
}

TEST_F(CDuelResultTest, AWornOutWinnerIsWoundedByTheLoser)
{
    struct Case {
        int m_nStrength;
        int m_nCondition;
        int m_nConditionAfter;
    };
    // The forced roll 0 wounds whenever the wound roll is made.
    const Case cases[] = {{30, 0, 1}, {31, 0, 0}, {30, 1, 2}, {30, 2, 2}};
    for (const Case& c : cases) {
        A().SetStamina(c.m_nStrength);
        A().SetWoundState(c.m_nCondition);
        ClearForcedRandomResults();
        Force({0});
        ApplyWinnerAftermath(&A(), &B());
        EXPECT_EQ(A().GetWoundState(), c.m_nConditionAfter) << c.m_nStrength << "/" << c.m_nCondition;
    }
}

TEST_F(CDuelResultTest, AKilledOrCapturedLeadersUnitIsQueuedForAnnihilation)
{
    for (const int nConsequence : {duel_consequence::kKilled, duel_consequence::kCaptured}) {
        Root().ClearAnnihilations();
        ApplyLoserConsequence(&A(), &B(), nConsequence, -1);
        ASSERT_EQ(AnnihilationCount(), 1) << nConsequence;
        const SAnnihilate& entry = *Root().GetAnnihilationQueue().begin();
        EXPECT_EQ(entry.m_pUnit, m_pUnitB);
        EXPECT_EQ(entry.m_pAttackerUnit, m_pUnitA);
        EXPECT_EQ(entry.m_pFoothold, nullptr);
        EXPECT_EQ(entry.m_pAttackerFoothold, nullptr);
        EXPECT_EQ(entry.m_nWordA, 0);
        EXPECT_EQ(entry.m_nWordB, nConsequence);
        EXPECT_EQ(m_pUnitB->GetMorale(), 60) << "no morale loss on top";
    }
}

TEST_F(CDuelResultTest, AFullAnnihilationQueueHasTheUnitAnnihilatedAtOnce)
{
    Root().ClearAnnihilations();
    SAnnihilate filler;
    while (Root().AddAnnihilate(filler)) {
    }
    ASSERT_EQ(AnnihilationCount(), kMaxAnnihilations);
    ApplyLoserConsequence(&A(), &B(), duel_consequence::kCaptured, -1);
    EXPECT_EQ(AnnihilationCount(), kMaxAnnihilations);
    EXPECT_TRUE(!IsValidRecord(m_pUnitB) || IsMarkedForAnnihilation(m_pUnitB) || B().GetArmyUnit(true) != m_pUnitB)
        << "the captured leader's unit is gone";
    Root().ClearAnnihilations();
}

TEST_F(CDuelResultTest, WithoutArmyUnitsOnlyThePersonsChange)
{
    B().SetLocation(10, 1);
    ASSERT_EQ(B().GetArmyUnit(true)->GetId(), 0);
    const std::uint32_t nExperience = A().GetAbilityExperience(1);
    const int nLog = LogPosition();
    m_world.SetPlayerForce(3);
    ApplyDuelResult(&A(), &B(), Decided(0, duel_consequence::kKilled, 0));
    EXPECT_EQ(AnnihilationCount(), 0);
    EXPECT_EQ(LogPosition(), nLog) << "the log needs both units";
    EXPECT_EQ(m_pUnitB->GetMorale(), 60);
    EXPECT_EQ(m_pUnitA->GetMorale(), 100) << "the winner's own unit still gains";
    EXPECT_GT(A().GetAbilityExperience(1), nExperience);
}

TEST_F(CDuelResultTest, ADrawLiftsBothUnitsToAtLeast20AndWoundsTheWornOut)
{
    m_pUnitA->SetLimitedValue(0);
    m_pUnitB->SetLimitedValue(50);
    A().SetStamina(50);
    B().SetStamina(51);
    Force({0, 0});
    ApplyDuelResult(&A(), &B(), Decided(2, duel_consequence::kNone));
    EXPECT_EQ(m_pUnitA->GetMorale(), 20);
    EXPECT_EQ(m_pUnitB->GetMorale(), 65);
    EXPECT_EQ(A().GetWoundState(), 1);
    EXPECT_EQ(B().GetWoundState(), 0);

    // Without a unit of A's, neither unit changes.
    A().SetLocation(10, 1);
    ApplyDrawAftermath(&A(), &B());
    EXPECT_EQ(m_pUnitB->GetMorale(), 65);
}

TEST_F(CDuelResultTest, TheLogMessageByResultConsequenceAndMorale)
{
    struct Case {
        int m_nKind;
        int m_nConsequence;
        int m_nMorale;
        DuelLogMessages m_expected;
    };
    const Case cases[] = {
        {0, 2, 60, {24354, 1, 1, 21305}},  {0, 1, 60, {24355, 1, 1, 21306}}, {0, 0, 51, {24353, 0, 5, 0}},
        {0, 0, 50, {24355, 1, 1, 21306}},  {1, 2, 60, {24357, 1, 1, 21307}}, {1, 1, 60, {24359, 1, 1, 21308}},
        {1, 0, 51, {24356, 0, 5, 0}},      {1, 0, 50, {24358, 0, 5, 0}},     {1, -1, 51, {24356, 0, 5, 0}},
        {2, -1, 60, {24358, 0, 5, 0}},     {2, 1, 10, {24358, 0, 5, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectDuelLogMessages(c.m_nKind, c.m_nConsequence, c.m_nMorale), c.m_expected)
            << c.m_nKind << "/" << c.m_nConsequence << "/" << c.m_nMorale;
    }
}

TEST_F(CDuelResultTest, TheLogLineOfThePlayersDuel)
{
    struct Case {
        int m_nKind;
        int m_nConsequence;
        int m_nLogKind;
        bool m_bFlag;
        int m_nPersonId;
    };
    // p is A (person 2001); a loss is told by the narrator (5012).
    const Case cases[] = {
        {0, 0, 5, false, 2001}, {0, 2, 1, true, 2001}, {1, 1, 1, true, 5012}, {2, -1, 5, false, 2001},
    };
    for (const Case& c : cases) {
        const int nStart = LogPosition();
        WriteDuelLog(c.m_nKind, c.m_nConsequence, &A(), &B());
        ASSERT_EQ(LogPosition(), nStart + 1) << c.m_nKind;
        const CLogData& line = LastLog();
        EXPECT_EQ(line.GetKind(), c.m_nLogKind) << c.m_nKind;
        EXPECT_EQ(line.GetHexId(), duel_test::kHexA) << c.m_nKind;
        EXPECT_EQ(line.GetDistrictId(), A().GetDistrictId()) << c.m_nKind;
        EXPECT_EQ(line.GetPersonId(), c.m_nPersonId) << c.m_nKind;
        EXPECT_EQ((line.GetFlags() & CLogData::kFlag3) != 0, c.m_bFlag) << c.m_nKind;
    }
    // The player's loss is logged for the loser as the player's person.
    const int nStart = LogPosition();
    ApplyLoserConsequence(&B(), &A(), duel_consequence::kWounded, 1);
    ASSERT_EQ(LogPosition(), nStart + 1);
    EXPECT_EQ(LastLog().GetPersonId(), 5012);
    EXPECT_EQ(LastLog().GetHexId(), duel_test::kHexA);
}

TEST_F(CDuelResultTest, TheUnitLineAfterTheDuel)
{
    struct Case {
        int m_nOutcome;
        int m_nLine; // 0: none
    };
    const Case cases[] = {{0, duel_lines::kWon}, {2, duel_lines::kDraw}, {1, 0}, {-1, 0}};
    for (const Case& c : cases) {
        m_presentation.Clear();
        QueueDuelUnitEvent(&A(), &B(), c.m_nOutcome, 2);
        const std::vector<SRuleCall> expected =
            c.m_nLine == 0 ? std::vector<SRuleCall>{}
                           : std::vector<SRuleCall>{{"QueueArmyUnitLine", {1, c.m_nLine, kNoHex, 2002, 255, 2}}};
        EXPECT_EQ(Lines(), expected) << c.m_nOutcome;
    }
    m_presentation.Clear();
    A().SetLocation(10, 1);
    QueueDuelUnitEvent(&A(), &B(), 0, 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(CDuelResultTest, AStartedDuelIsAppliedAtOnceUnlessASceneTakesIt)
{
    // A (war 60) against B (war 40), B a duelist: no one-blow; whatever the
    // rounds give, the duel is decided and its strengths written.
    A().SetAbility(1, 60);
    B().SetAbility(1, 40);
    GivePersonality(B(), 1, 30, 1);
    Settings().m_nOption7 = kDuelDeathSettingOff;

    DuelStartParam param = Param(0);
    param.m_nShowFlag = 1;
    m_presentation.TakeDuelScenes(true);
    StartDuel(param);
    EXPECT_EQ(m_presentation.CallsNamed("StartDuelScene").size(), 1u);
    EXPECT_EQ(m_pUnitA->GetMorale(), 60) << "the scene applies the result at its end";
    EXPECT_NE(A().GetStamina() + B().GetStamina(), 200) << "the decision wrote the strengths";

    // Headless: the challenge line, the result and the winner's line.
    m_presentation.Clear();
    m_presentation.TakeDuelScenes(false);
    A().SetStamina(100);
    B().SetStamina(100);
    StartDuel(param);
    EXPECT_EQ(m_presentation.CallsNamed("PlayEffectAtPosition").size(), 1u);
    const std::vector<SRuleCall> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    const SRuleCall challenge{"QueueArmyUnitLine", {1, duel_lines::kChallenge, duel_test::kHexA, 2002, 255, 0}};
    EXPECT_EQ(lines.front(), challenge);
    EXPECT_TRUE(std::any_of(lines.begin() + 1, lines.end(), [](const SRuleCall& call) {
        return call.m_args[1] == duel_lines::kWon || call.m_args[1] == duel_lines::kDraw;
    }));
    EXPECT_NE(m_pUnitA->GetMorale() + m_pUnitB->GetMorale(), 120) << "morale changed by the result";

    // A duel the player does not fight is never shown.
    m_presentation.Clear();
    m_presentation.TakeDuelScenes(true);
    StartDuel(Param(-1));
    EXPECT_TRUE(m_presentation.CallsNamed("StartDuelScene").empty());
}

} // namespace
