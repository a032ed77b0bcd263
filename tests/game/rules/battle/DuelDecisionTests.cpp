#include "game/rules/battle/DuelDecision.h"

#include "game/data/records/PersonData.h"
#include "tests/game/rules/battle/DuelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using duel_test::CDuelTest;

constexpr int kDuelist = 30;
constexpr int kVeteran = 31;
constexpr int kUnharmed = 53;

TEST_F(CDuelTest, OnEqualWarTheTieRollNamesTheStronger)
{
    // A is a veteran of 90 and can strike a one-blow with the age bonus of
    // 10; B cannot (no bonus), and A's age shields him. So the forced
    // one-blow roll 0 shows who was the stronger.
    GivePersonality(A(), 1, kVeteran, 1);
    A().SetBirthYear(111);
    for (CPersonData* pPerson : {&A(), &B()}) pPerson->SetAbility(1, 60);
    struct Case {
        int m_nTieRoll;
        bool m_bAStronger;
    };
    const Case cases[] = {{0, true}, {69, true}, {70, false}, {99, false}};
    for (const Case& c : cases) {
        A().SetStamina(100);
        B().SetStamina(100);
        ClearForcedRandomResults();
        Force({c.m_nTieRoll, 0});
        DuelResult result;
        ComputeDuelResult(result, Param());
        EXPECT_EQ(result.m_nOneBlow, c.m_bAStronger ? 1 : 0) << c.m_nTieRoll;
        if (c.m_bAStronger) {
            EXPECT_EQ(result.m_sides[0].m_nOutcome, 0) << c.m_nTieRoll;
        }
    }
}

TEST_F(CDuelTest, AnInvalidPersonOrEqualWarWithoutAHexLeavesTheDuelUndecided)
{
    DuelStartParam param = Param();
    param.m_pPersonB = nullptr;
    DuelResult result;
    ComputeDuelResult(result, param);
    EXPECT_EQ(result.m_sides[0].m_nOutcome, -1);
    EXPECT_EQ(result.m_nPlayerResult, -1);

    A().SetLocationCode(0);
    ASSERT_EQ(A().GetHex(), nullptr);
    ComputeDuelResult(result, Param(0));
    EXPECT_EQ(result.m_sides[0].m_nOutcome, -1);
    EXPECT_EQ(result.m_sides[1].m_nStartStrength, 100);
    EXPECT_EQ(result.m_nConsequence, -1);
    EXPECT_EQ(A().GetStamina(), 100);
}

TEST_F(CDuelTest, OneBlowChanceFollowsTheWarRatioAndThePlayersFactor)
{
    // A (war 80, effect 30 of 25: k = 1) against B (war 40): 6400 x (37 -
    // 74 x 1600 / 8000) / 1600 = 88.8, times 1.5 gives 64 (the cap), times
    // the player's 0.6 gives 53.
    A().SetAbility(1, 80);
    B().SetAbility(1, 40);
    GivePersonality(A(), 1, kDuelist, 25);
    struct Case {
        bool m_bPlayer;
        int m_nRoll;
        bool m_bOneBlow;
    };
    const Case cases[] = {{false, 63, true}, {false, 64, false}, {true, 52, true}, {true, 53, false}};
    for (const Case& c : cases) {
        m_world.SetPlayerForce(c.m_bPlayer ? 3 : 5);
        ClearForcedRandomResults();
        Force({c.m_nRoll});
        EXPECT_EQ(TryOneBlow(A(), B()), c.m_bOneBlow) << c.m_bPlayer << " " << c.m_nRoll;
    }
}

TEST_F(CDuelTest, ADefenderOfWarZeroGetsTheCappedChanceInsteadOfADivisionByZero)
{
    // The war ratio divides by the defender's war squared: at war 0 the
    // attacker's one-blow term is the cap when he has a factor at all, and
    // nothing (only his bonuses) when he has none.
    A().SetAbility(1, 80);
    B().SetAbility(1, 0);
    Force({63});
    EXPECT_FALSE(TryOneBlow(A(), B())) << "no effect 30: k = 0, no bonus";
    GivePersonality(A(), 1, kDuelist, 25);
    ClearForcedRandomResults();
    Force({63});
    EXPECT_TRUE(TryOneBlow(A(), B()));
    ClearForcedRandomResults();
    Force({64});
    EXPECT_FALSE(TryOneBlow(A(), B()));
}

TEST_F(CDuelTest, NoOneBlowBelowWar50AgainstADuelistOrAnOldVeteran)
{
    // A veteran of 90 has an age bonus of 10: roll 0 strikes whenever a
    // one-blow may happen at all.
    GivePersonality(A(), 1, kVeteran, 1);
    A().SetBirthYear(111);
    B().SetAbility(1, 40);
    struct Case {
        const char* m_pszName;
        int m_nAttackerWar;
        int m_nDefenderEffect;
        int m_nDefenderBirthYear;
        bool m_bOneBlow;
    };
    const Case cases[] = {
        {"a plain defender", 80, 0, 171, true},
        {"attacker below war 50", 49, 0, 171, false},
        {"defender a duelist", 80, kDuelist, 171, false},
        {"defender a veteran of 60", 80, kVeteran, 141, false},
        {"defender a veteran of 59", 80, kVeteran, 142, true},
    };
    for (const Case& c : cases) {
        A().SetAbility(1, c.m_nAttackerWar);
        B().SetBirthYear(c.m_nDefenderBirthYear);
        if (c.m_nDefenderEffect != 0) GivePersonality(B(), 2 + c.m_nDefenderEffect, c.m_nDefenderEffect, 1);
        else B().SetPersonality(0, 0);
        ClearForcedRandomResults();
        Force({0});
        EXPECT_EQ(TryOneBlow(A(), B()), c.m_bOneBlow) << c.m_pszName;
    }
}

TEST_F(CDuelTest, AOneBlowLeavesTheWeakerAtStrengthZero)
{
    GivePersonality(A(), 1, kVeteran, 1);
    A().SetBirthYear(111);
    A().SetAbility(1, 80);
    B().SetAbility(1, 40);
    Force({0});
    DuelResult result;
    ComputeDuelResult(result, Param(1));
    EXPECT_EQ(result.m_nOneBlow, 1);
    EXPECT_EQ(result.m_sides[0].m_nOutcome, 0);
    EXPECT_EQ(result.m_sides[1].m_nOutcome, 1);
    EXPECT_EQ(result.m_nPlayerResult, 1);
    EXPECT_EQ(B().GetStamina(), 0);
    EXPECT_EQ(result.m_sides[1].m_nFinalStrength, 0);
    EXPECT_EQ(result.m_sides[1].m_strengthAfter[0], 0);
    EXPECT_EQ(A().GetStamina(), 100);
    EXPECT_GE(result.m_nConsequence, 0);
}

TEST_F(CDuelTest, FighterStatsFromWarGapConditionAgeAndPersonality)
{
    struct Case {
        const char* m_pszName;
        int m_nWeakerWar;
        int m_nCondition;
        bool m_bVeteranDuelist;
        DuelFighterStats m_stronger;
        DuelFighterStats m_weaker;
        int m_nRollsLeft;
    };
    // Stronger war 60, age 30. Gap 5: sx = 6 + 5 = 11, wx = 5; f = 10 - c^2.
    // The veteran duelist adds age / 5 = 6 and 4 x 2 = 8: sx = 25.
    // Counter rolls are forced to 7 (stronger) and 3 (weaker).
    const Case cases[] = {
        {"healthy", 55, 0, false, {11, 11, 11, 7}, {9, 5, 5, 3}, 0},
        {"critically wounded stronger", 55, 3, false, {5, 11, 1, 7}, {5, 5, 0, 3}, 0},
        {"veteran duelist", 55, 0, true, {25, 15, 11, 7}, {9, 5, 5, 3}, 0},
        {"gap 6: no counter", 54, 0, false, {12, 12, 12, 7}, {9, 5, 5, 0}, 1},
    };
    A().SetAbility(1, 60);
    for (const Case& c : cases) {
        B().SetAbility(1, c.m_nWeakerWar);
        A().SetWoundState(c.m_nCondition);
        if (c.m_bVeteranDuelist) {
            GivePersonality(A(), 1, kVeteran, 1, 0);
            GivePersonality(A(), 2, kDuelist, 2, 1);
        } else {
            A().SetPersonality(0, 0);
            A().SetPersonality(1, 0);
        }
        ClearForcedRandomResults();
        Force({7, 3});
        DuelFighterStats stronger;
        DuelFighterStats weaker;
        ComputeFighterStats(A(), B(), stronger, weaker);
        const auto tie = [](const DuelFighterStats& s) {
            return std::to_string(s.m_nAttack) + "/" + std::to_string(s.m_nCritical) + "/" +
                   std::to_string(s.m_nEvade) + "/" + std::to_string(s.m_nCounter);
        };
        EXPECT_EQ(tie(stronger), tie(c.m_stronger)) << c.m_pszName;
        EXPECT_EQ(tie(weaker), tie(c.m_weaker)) << c.m_pszName;
        EXPECT_EQ(CountForcedRandomResults(), c.m_nRollsLeft) << c.m_pszName;
    }
}

TEST_F(CDuelTest, RoundOneCriticalsEvasionsAndCounters)
{
    using namespace duel_action;
    struct Case {
        const char* m_pszName;
        DuelFighterStats m_stronger; // attack, critical, evade, counter
        DuelFighterStats m_weaker;
        int m_nWeakerWar;
        std::initializer_list<int> m_rolls; // f, g, h, then a counter roll
        int m_nStrongAction;
        int m_nStrongAttack;
        int m_nWeakAction;
        int m_nWeakAttack;
    };
    const Case cases[] = {
        {"the weaker evades a critical and counters", {5, 15, 0, 0}, {5, 0, 30, 39}, 50, {0, 99, 0, 0}, kCritical, 0,
         kCounter, 10},
        {"his counter roll fails", {5, 15, 0, 0}, {5, 0, 30, 39}, 50, {0, 99, 0, 99}, kCritical, 0, kEvaded, 5},
        {"no counter across a war gap over 5", {5, 15, 0, 0}, {5, 0, 30, 39}, 44, {0, 99, 0}, kCritical, 0, kEvaded,
         5},
        {"a critical that is not evaded silences the weaker", {5, 15, 0, 0}, {5, 15, 10, 0}, 50, {0, 0, 50},
         kCritical, 10, kCritical, 0},
        {"the stronger evades the weaker's critical and counters", {5, 0, 30, 39}, {5, 15, 0, 0}, 50, {99, 0, 0, 0},
         kCounter, 10, kCritical, 0},
        {"the larger evade chance is tested first", {5, 0, 10, 0}, {5, 0, 20, 0}, 50, {99, 99, 15}, kHit, 0, kEvaded,
         5},
        {"equal chances: the stronger evades", {5, 0, 20, 0}, {5, 0, 20, 0}, 50, {99, 99, 10}, kEvaded, 5, kHit, 0},
        {"nobody evades", {5, 0, 20, 0}, {5, 0, 20, 0}, 50, {99, 99, 50}, kHit, 5, kHit, 5},
    };
    for (const Case& c : cases) {
        B().SetAbility(1, c.m_nWeakerWar);
        ClearForcedRandomResults();
        for (const int nRoll : c.m_rolls) ASSERT_TRUE(QueueForcedRandomResult(nRoll));
        DuelResult result;
        SimulateRounds(result, c.m_stronger, c.m_weaker, 0, 1, A(), B());
        EXPECT_EQ(result.m_sides[0].m_action[1], c.m_nStrongAction) << c.m_pszName;
        EXPECT_EQ(result.m_sides[0].m_attack[1], c.m_nStrongAttack) << c.m_pszName;
        EXPECT_EQ(result.m_sides[1].m_action[1], c.m_nWeakAction) << c.m_pszName;
        EXPECT_EQ(result.m_sides[1].m_attack[1], c.m_nWeakAttack) << c.m_pszName;
        EXPECT_EQ(result.m_sides[0].m_attack[0], 0) << c.m_pszName;
        EXPECT_EQ(result.m_sides[0].m_action[0], -1) << c.m_pszName;
    }
}

TEST_F(CDuelTest, EachFighterStrikesAsHardInEveryRound)
{
    const DuelFighterStats stronger{40, 0, 0, 0};
    const DuelFighterStats weaker{30, 0, 0, 0};
    DuelResult result;
    SimulateRounds(result, stronger, weaker, 1, 0, B(), A());
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(result.m_sides[1].m_attack[static_cast<std::size_t>(i)], result.m_sides[1].m_attack[1]) << i;
        EXPECT_EQ(result.m_sides[0].m_attack[static_cast<std::size_t>(i)], result.m_sides[0].m_attack[1]) << i;
    }
    EXPECT_GE(result.m_sides[1].m_attack[1], 5);
    EXPECT_LE(result.m_sides[1].m_attack[1], 40);
    EXPECT_GE(result.m_sides[0].m_attack[1], 5);
    EXPECT_LE(result.m_sides[0].m_attack[1], 30);
}

TEST_F(CDuelTest, AWeakerBehindByHisStrengthFallsInRoundOne)
{
    // A war 90 against B war 40 with strength 40: B starts at 0. B is a
    // duelist (no one-blow). Forced: A's counter, both attack rolls 0 (5
    // each), then no criticals and no evasion.
    A().SetAbility(1, 90);
    B().SetAbility(1, 40);
    GivePersonality(B(), 1, kDuelist, 1);
    Settings().m_nOption7 = kDuelDeathSettingOff;
    struct Case {
        int m_nStrengthA;
        int m_nOutcomeA;
        int m_nFinalA;
        int m_nConsequence;
    };
    const Case cases[] = {{100, 0, 95, 0}, {5, 2, 0, -1}};
    for (const Case& c : cases) {
        A().SetStamina(c.m_nStrengthA);
        B().SetStamina(40);
        ClearForcedRandomResults();
        Force({0, 0, 0, 99, 99, 99});
        DuelResult result;
        ComputeDuelResult(result, Param());
        EXPECT_EQ(result.m_sides[1].m_strengthAfter[0], 0) << c.m_nStrengthA;
        EXPECT_EQ(result.m_sides[0].m_nOutcome, c.m_nOutcomeA) << c.m_nStrengthA;
        EXPECT_EQ(result.m_sides[0].m_nFinalStrength, c.m_nFinalA) << c.m_nStrengthA;
        EXPECT_EQ(result.m_sides[1].m_nFinalStrength, 0) << c.m_nStrengthA;
        EXPECT_EQ(result.m_sides[0].m_strengthAfter[2], 100) << "round 2 never fought";
        EXPECT_EQ(result.m_nConsequence, c.m_nConsequence) << c.m_nStrengthA;
        EXPECT_EQ(A().GetStamina(), c.m_nFinalA) << c.m_nStrengthA;
        EXPECT_EQ(B().GetStamina(), 0) << c.m_nStrengthA;
    }
}

TEST_F(CDuelTest, AfterFiveRoundsTheMoreStrengthWinsAndEqualIsADraw)
{
    // A war 45, B war 44: both strike 5 a round and nobody evades (forced
    // rolls), so each loses 25. B starts one point lower (the war gap).
    A().SetAbility(1, 45);
    B().SetAbility(1, 44);
    struct Case {
        int m_nStrengthA;
        int m_nStrengthB;
        int m_nPlayerSide;
        int m_nOutcomeA;
        int m_nPlayerResult;
        int m_nFinalA;
        int m_nFinalB;
    };
    const Case cases[] = {
        {80, 81, 0, 2, 2, 55, 55},  {80, 81, -1, 2, -1, 55, 55}, {80, 80, 0, 0, 0, 55, 54},
        {80, 80, 1, 0, 1, 55, 54},  {80, 80, -1, 0, 1, 55, 54},  {70, 80, 1, 1, 0, 45, 54},
    };
    for (const Case& c : cases) {
        A().SetStamina(c.m_nStrengthA);
        B().SetStamina(c.m_nStrengthB);
        ClearForcedRandomResults();
        Force({0, 0});
        for (int i = 0; i < 5; ++i) Force({99, 99, 99});
        DuelResult result;
        ComputeDuelResult(result, Param(c.m_nPlayerSide));
        const std::string name = std::to_string(c.m_nStrengthA) + "/" + std::to_string(c.m_nStrengthB) + " side " +
                                 std::to_string(c.m_nPlayerSide);
        EXPECT_EQ(result.m_sides[0].m_nOutcome, c.m_nOutcomeA) << name;
        EXPECT_EQ(result.m_nPlayerResult, c.m_nPlayerResult) << name;
        EXPECT_EQ(A().GetStamina(), c.m_nFinalA) << name;
        EXPECT_EQ(B().GetStamina(), c.m_nFinalB) << name;
        EXPECT_EQ(result.m_sides[0].m_strengthAfter[5], c.m_nFinalA) << name;
        EXPECT_EQ(result.m_nConsequence, c.m_nOutcomeA == 2 ? -1 : 0) << name;
        EXPECT_EQ(result.m_nOneBlow, 0) << name;
    }
}

TEST_F(CDuelTest, SameRecordsOnTheSameDayGiveTheSameDuel)
{
    A().SetAbility(1, 70);
    B().SetAbility(1, 66);
    DuelResult first;
    ComputeDuelResult(first, Param());
    const int nStaminaA = A().GetStamina();
    const int nStaminaB = B().GetStamina();
    A().SetStamina(100);
    B().SetStamina(100);
    DuelResult second;
    ComputeDuelResult(second, Param());
    EXPECT_EQ(A().GetStamina(), nStaminaA);
    EXPECT_EQ(B().GetStamina(), nStaminaB);
    for (std::size_t n = 0; n < 2; ++n) {
        EXPECT_EQ(first.m_sides[n].m_attack, second.m_sides[n].m_attack);
        EXPECT_EQ(first.m_sides[n].m_action, second.m_sides[n].m_action);
        EXPECT_EQ(first.m_sides[n].m_strengthAfter, second.m_sides[n].m_strengthAfter);
    }
    EXPECT_EQ(first.m_nConsequence, second.m_nConsequence);
}

TEST_F(CDuelTest, DeathEligibilityExclusions)
{
    struct Case {
        const char* m_pszName;
        std::function<void(CDuelTest&, CPersonData& loser, CPersonData& winner)> m_change;
        bool m_bEligible;
    };
    const Case cases[] = {
        {"eligible", [](CDuelTest&, CPersonData&, CPersonData&) {}, true},
        {"strength left", [](CDuelTest&, CPersonData& l, CPersonData&) { l.SetStamina(1); }, false},
        {"deaths off", [](CDuelTest&, CPersonData&, CPersonData&) { Settings().m_nOption7 = 3; }, false},
        {"a ruler", [](CDuelTest&, CPersonData& l, CPersonData&) { l.SetStatus(person_status::kRuler); }, false},
        {"a district head",
         [](CDuelTest&, CPersonData& l, CPersonData&) { l.SetStatus(person_status::kDistrictHead); }, false},
        {"a governor", [](CDuelTest&, CPersonData& l, CPersonData&) { l.SetStatus(person_status::kGovernor); },
         false},
        {"the same force", [](CDuelTest&, CPersonData& l, CPersonData&) { l.SetDistrictId(3); }, false},
        {"his parent",
         [](CDuelTest&, CPersonData& l, CPersonData& w) { l.SetLinkedPersons(w.GetPersonId(), 0); }, false},
        {"his child",
         [](CDuelTest&, CPersonData& l, CPersonData& w) { w.SetLinkedPersons(l.GetPersonId(), 0); }, false},
        {"a sibling", [](CDuelTest&, CPersonData& l, CPersonData& w) {
             l.SetLinkedPersons(900, 0);
             w.SetLinkedPersons(900, 0);
         }, false},
        {"his spouse", [](CDuelTest&, CPersonData& l, CPersonData& w) { l.SetPartner(w.GetPersonId()); }, false},
        {"sworn siblings", [](CDuelTest&, CPersonData& l, CPersonData& w) {
             l.SetKinGroup(77);
             w.SetKinGroup(77);
         }, false},
        {"liked by the winner",
         [](CDuelTest&, CPersonData& l, CPersonData& w) { w.SetLikedPerson(0, l.GetPersonId()); }, false},
        {"disliking the winner",
         [](CDuelTest&, CPersonData& l, CPersonData& w) { l.SetDislikedPerson(0, w.GetPersonId()); }, false},
        {"never harmed", [this](CDuelTest&, CPersonData& l, CPersonData&) { GivePersonality(l, 9, kUnharmed, 1); },
         false},
    };
    for (const Case& c : cases) {
        for (CPersonData* pPerson : {&A(), &B()}) {
            pPerson->SetLinkedPersons(0, 0);
            pPerson->SetPartner(0);
            pPerson->SetKinGroup(0);
            pPerson->SetLikedPerson(0, 0);
            pPerson->SetDislikedPerson(0, 0);
            pPerson->SetPersonality(0, 0);
            pPerson->SetStatus(person_status::kOfficer);
        }
        B().SetDistrictId(4);
        B().SetStamina(0);
        Settings().m_nOption7 = 1;
        c.m_change(*this, B(), A());
        EXPECT_EQ(IsDuelDeathEligible(&B(), &A()), c.m_bEligible) << c.m_pszName;
    }
    EXPECT_FALSE(IsDuelDeathEligible(nullptr, &A()));
}

TEST_F(CDuelTest, DeathChancesOfAPlainDuelAndOfAOneBlow)
{
    // Abilities 50: the duel's chance is (c + 1)^2 o^2 + 5 (at most 10); a
    // one-blow's is 5, 10 or 15 for o = 0, 1, 2, less the best ability / 10.
    struct Case {
        bool m_bOneBlow;
        int m_nSetting;
        int m_nCondition;
        int m_nBestAbility;
        int m_nChance;
    };
    const Case cases[] = {
        {false, 1, 0, 50, 6}, {false, 0, 0, 50, 5}, {false, 2, 1, 50, 10}, {false, 1, 1, 90, 5},
        {true, 1, 0, 50, 5},  {true, 2, 0, 50, 10}, {true, 0, 0, 50, 0},   {true, 1, 0, 80, 2},
    };
    for (const Case& c : cases) {
        Settings().m_nOption7 = c.m_nSetting;
        B().SetWoundState(c.m_nCondition);
        B().SetAbility(3, c.m_nBestAbility);
        for (const int nRoll : {c.m_nChance - 1, c.m_nChance}) {
            if (nRoll < 0) continue;
            B().SetStamina(0);
            ClearForcedRandomResults();
            Force({nRoll});
            const bool bDies = c.m_bOneBlow ? RollOneBlowDeath(&B(), &A()) : RollDuelDeath(&B(), &A());
            EXPECT_EQ(bDies, nRoll < c.m_nChance)
                << (c.m_bOneBlow ? "one-blow " : "duel ") << c.m_nSetting << "/" << c.m_nCondition << "/"
                << c.m_nBestAbility << " roll " << nRoll;
        }
    }
    Settings().m_nOption7 = 3;
    B().SetStamina(0);
    Force({0});
    EXPECT_FALSE(RollDuelDeath(&B(), &A()));
    EXPECT_EQ(RollDuelConsequence(&B(), &A()), duel_consequence::kWounded);
}

TEST_F(CDuelTest, TheWinnersUnitEffect82RaisesTheDeathChanceByAtLeastOne)
{
    // 10 % of the chance 6 is 0.6, which counts as 1. The leader's
    // personality counts for his unit while it is in effect.
    GivePersonality(A(), 1, 82, 10);
    A().SetPersonalityEnabled(0, true);
    B().SetStamina(0);
    Force({6});
    EXPECT_TRUE(RollDuelDeath(&B(), &A()));
    Force({7});
    B().SetStamina(0);
    EXPECT_FALSE(RollDuelDeath(&B(), &A()));
}

} // namespace
