#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/movement/MarchEnd.h"
#include "game/rules/persons/CaptiveTreatment.h"
#include "game/services/environment/Environment.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kUnitLocation = 27;

// Force 3 (the computer) holds city 1; its unit 1 brings captives taken
// from force 4, which holds city 3. City 1 can afford its captives unless a
// case empties its stock.
class CCaptiveTreatmentTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_pCity = &m_world.City(1, 3, HexIdAt(40, 10));
        m_world.City(3, 4, HexIdAt(60, 10));
        m_pCity->SetGold(1000);
        m_world.Force(4);
        m_pUnit = &m_world.ForceArmyUnit(1, 3, HexIdAt(40, 11), 1);
        m_world.Force(3).Relation(4, 50);
        ClearForcedRandomResults();
        GetEnvironment().SetCaptiveTreatmentOption(0);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        GetEnvironment().SetCaptiveTreatmentOption(0);
        CWorldBuilderTest::TearDown();
    }

    // A captive of force 4 travelling with unit 1: abilities 40, 20, 20,
    // 10, 10 (total 100, best 40).
    CPersonData& Captive(int nRecord, int nPersonId)
    {
        CPersonData& captive = m_world.Person(nRecord, nPersonId, person_status::kCaptive, 4);
        const int abilities[] = {40, 20, 20, 10, 10};
        for (int n = 0; n < 5; ++n) captive.SetAbility(n, abilities[n]);
        captive.SetLocation(kUnitLocation, 1);
        return captive;
    }
    CPersonData& Ruler() { return *Root().FindPerson(m_world.Force(3).RulerId()); }
    static void Force(std::initializer_list<int> rolls)
    {
        for (const int nRoll : rolls) ASSERT_TRUE(QueueForcedRandomResult(nRoll));
    }

    CCityData* m_pCity = nullptr;
    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(CCaptiveTreatmentTest, ExecutionChanceOfTheComputersRuler)
{
    struct Case {
        int m_nOption;
        int m_nGender;
        int m_nRoll;
        bool m_bExecuted;
    };
    // 90 + 5 - max(50, 100 / 5) / 2 - 40 = 30; option 2 adds 10 more; a
    // captive of gender 1 is spared 8.
    const Case cases[] = {
        {0, 0, 29, true}, {0, 0, 30, false}, {2, 0, 39, true}, {2, 0, 40, false}, {0, 1, 21, true}, {0, 1, 22, false},
    };
    int nRecord = 100;
    for (const Case& c : cases) {
        GetEnvironment().SetCaptiveTreatmentOption(c.m_nOption);
        CPersonData& captive = Captive(nRecord, nRecord);
        ++nRecord;
        captive.SetGender(c.m_nGender);
        // The employment roll fails, then the execution roll.
        Force({99, c.m_nRoll});
        EXPECT_TRUE(ProcessArmyUnitCaptives(m_pUnit, m_pCity));
        EXPECT_EQ(CountForcedRandomResults(), 0);
        if (c.m_bExecuted) {
            EXPECT_EQ(captive.GetStatus(), person_status::kOutOfPlay) << "option " << c.m_nOption << " roll " << c.m_nRoll;
        } else {
            EXPECT_EQ(captive.GetStatus(), person_status::kCaptive) << "option " << c.m_nOption << " roll " << c.m_nRoll;
            EXPECT_EQ(captive.GetLocationCode(), 1) << "kept in city 1's prison";
            EXPECT_EQ(captive.GetHomeFootholdId(), 1);
            captive.SetStatus(person_status::kOutOfPlay);
        }
        ClearForcedRandomResults();
    }
}

TEST_F(CCaptiveTreatmentTest, RelationListsAndFatalPairsExecuteUnlessOptionThree)
{
    // A captive the ruler dislikes dies without a roll.
    CPersonData& disliked = Captive(100, 100);
    Ruler().SetDislikedPerson(0, 100);
    EXPECT_TRUE(ProcessArmyUnitCaptives(m_pUnit, m_pCity));
    EXPECT_EQ(disliked.GetStatus(), person_status::kOutOfPlay);

    // Person 987 before ruler 521 likewise.
    CForceData& force = m_world.Force(3);
    force.SetRuler(521);
    m_world.Person(521, 521, person_status::kRuler, 3);
    CPersonData& fated = Captive(987, 987);
    EXPECT_TRUE(ProcessArmyUnitCaptives(m_pUnit, m_pCity));
    EXPECT_EQ(fated.GetStatus(), person_status::kOutOfPlay);

    // Under option 3 neither is executed, nor by the chance rule: refused
    // employment, they are kept.
    GetEnvironment().SetCaptiveTreatmentOption(captives::kOptionNoExecution);
    CPersonData& spared = Captive(988, 987);
    m_world.Root().FindPerson(521)->SetDislikedPerson(0, 987);
    Force({99, 0});
    EXPECT_TRUE(ProcessArmyUnitCaptives(m_pUnit, m_pCity));
    EXPECT_EQ(spared.GetStatus(), person_status::kCaptive);
    EXPECT_EQ(spared.GetLocationCode(), 1);
    EXPECT_EQ(CountForcedRandomResults(), 1) << "no execution roll is taken";
}

TEST_F(CCaptiveTreatmentTest, KeepingRulerFriendshipAndTiesKeepTheCaptiveWithoutARoll)
{
    struct Case {
        const char* m_pszWhat;
        int m_nKeeping;
        int m_nFriendship;
        bool m_bLiked;
    };
    // Keeping 50 + best 40 reaches 90; friendship above 80; a liked captive.
    const Case cases[] = {{"keeping", 50, 50, false}, {"friendship", 0, 81, false}, {"liked", 0, 50, true}};
    int nRecord = 100;
    for (const Case& c : cases) {
        Ruler().SetRuleCounter(captives::kKeepingCounter, c.m_nKeeping);
        m_world.Force(3).Relation(4, c.m_nFriendship);
        CPersonData& captive = Captive(nRecord, nRecord);
        Ruler().SetLikedPerson(0, c.m_bLiked ? nRecord : 0);
        ++nRecord;
        Force({99, 0});
        EXPECT_TRUE(ProcessArmyUnitCaptives(m_pUnit, m_pCity));
        EXPECT_EQ(captive.GetStatus(), person_status::kCaptive) << c.m_pszWhat;
        EXPECT_EQ(CountForcedRandomResults(), 1) << c.m_pszWhat;
        captive.SetStatus(person_status::kOutOfPlay);
        ClearForcedRandomResults();
    }
}

TEST_F(CCaptiveTreatmentTest, AFootholdThatCannotKeepCaptivesReleasesThem)
{
    m_pCity->SetGold(99);
    CPersonData& captive = Captive(100, 100);
    const int nBefore = m_world.Force(3).Record().GetRelation(4);
    Force({99});
    EXPECT_TRUE(ProcessArmyUnitCaptives(m_pUnit, m_pCity));
    EXPECT_NE(captive.GetStatus(), person_status::kCaptive);
    EXPECT_EQ(m_world.Force(3).Record().GetRelation(4), nBefore + captives::kReleaseFriendshipGain);

    // A gate keeps captives for 100 each and one more, and 2 per salary
    // point of the persons in it; a city for its spending plus 100.
    CGateData& gate = m_world.Gate(1, HexIdAt(45, 10));
    m_world.Area(2, 1, HexIdAt(45, 10)); // the gate reads city 1's stock
    m_pCity->SetGold(199);
    Captive(101, 101).SetLocationCode(gate.GetFootholdId());
    EXPECT_FALSE(captives::CanKeepCaptives(gate)) << "199 below 100 x 2";
    m_pCity->SetGold(200);
    EXPECT_TRUE(captives::CanKeepCaptives(gate));
    m_pCity->AddGoldSpent(100);
    EXPECT_TRUE(captives::CanKeepCaptives(*m_pCity)) << "200 covers 100 spent plus 100";
    m_pCity->AddGoldSpent(1);
    EXPECT_FALSE(captives::CanKeepCaptives(*m_pCity));
}

// The treatment screen of the player: it refuses one captive's employment
// the way the screen would, and sees the refusal flag while it is open.
class CRefusingScreen final : public IRuleDialogs {
public:
    void RunPrisonerTreatment(std::int32_t nFootholdId, std::int32_t nLeaderId) override
    {
        m_calls.push_back({nFootholdId, nLeaderId});
        if (!m_pCaptive) return;
        EXPECT_TRUE(QueueForcedRandomResult(99));
        EXPECT_EQ(m_pCaptive->EmployCaptive(m_pFoothold, false, false, nullptr), 0);
        m_nFlagsDuring = m_pCaptive->GetPersonFlags();
    }
    std::vector<std::pair<int, int>> m_calls;
    CPersonData* m_pCaptive = nullptr;
    CFootholdData* m_pFoothold = nullptr;
    int m_nFlagsDuring = 0;
    worldbuild::CHookInstallation<IRuleDialogs, &SetRuleDialogs> m_installation{this};
};

TEST_F(CCaptiveTreatmentTest, ThePlayersFootholdOpensTheScreenAndTheRefusalFlagLastsUntilTheEnd)
{
    m_world.SetPlayerForce(3);
    CPersonData& captive = Captive(100, 100);
    Ruler().SetDislikedPerson(0, 100);
    // The items go to the district head all the same.
    CItemData& item = *Root().GetItem(5);
    CItemData::SetHolder(&item, 100, 0, CItemData::kHeldByPerson, false);

    CRefusingScreen screen;
    screen.m_pCaptive = &captive;
    screen.m_pFoothold = m_pCity;
    EXPECT_TRUE(ProcessArmyUnitCaptives(m_pUnit, m_pCity));
    ASSERT_EQ(screen.m_calls.size(), 1u);
    EXPECT_EQ(screen.m_calls[0], (std::pair<int, int>{1, m_pUnit->GetLeader()}));
    EXPECT_EQ(captive.GetStatus(), person_status::kCaptive) << "the computer's rules never run for the player";
    EXPECT_NE(screen.m_nFlagsDuring & CPersonData::kFlagRefusedEmployment, 0);
    EXPECT_EQ(captive.GetPersonFlags() & CPersonData::kFlagRefusedEmployment, 0);
    EXPECT_EQ(item.GetHolderPerson(), m_world.Force(3).RulerId());
}

TEST_F(CCaptiveTreatmentTest, AnEmptyUnitAnswersFalseAndOpensNothing)
{
    m_world.SetPlayerForce(3);
    worldbuild::CRecordingRuleDialogs dialogs;
    EXPECT_FALSE(ProcessArmyUnitCaptives(m_pUnit, m_pCity));
    EXPECT_TRUE(dialogs.Calls().empty());
    EXPECT_FALSE(ProcessArmyUnitCaptives(nullptr, m_pCity));
}

TEST_F(CCaptiveTreatmentTest, AnEmployedCaptiveJoinsTheFootholdsForce)
{
    m_world.SetPlayerForce(3);
    m_world.Date(205, 3);
    worldbuild::CRecordingRuleDialogs dialogs;
    CPersonData& captive = Captive(100, 100);
    captive.SetPostId(20);
    EXPECT_EQ(captive.EmployCaptive(m_pCity, true, true, nullptr), 1);
    EXPECT_EQ(captive.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(captive.GetDistrictId(), 3);
    EXPECT_EQ(captive.GetPostId(), 73);
    EXPECT_EQ(captive.GetLocationCode(), 1);
    EXPECT_EQ(captive.GetHomeFootholdId(), 1);
    EXPECT_EQ(captive.GetEntryYear(), 205);
    EXPECT_NE(captive.GetPersonFlags() & CPersonData::kFlagEngaged, 0);
    const std::vector<std::int32_t> shown = dialogs.ShownMessages();
    EXPECT_EQ(shown, (std::vector<std::int32_t>{10698}));
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Messages()[0].m_nPersonId, 100);
}

TEST_F(CCaptiveTreatmentTest, AUnitMergingIntoItsFootholdBringsItsCaptivesIn)
{
    // The computer's ruler keeps the first (refused employment, roll 30 not
    // below 30); the player's screen is opened for the second, who stays
    // in the foothold as he came.
    CPersonData& kept = Captive(100, 100);
    Force({99, 30});
    MergeIntoFoothold(m_pUnit, m_pCity);
    EXPECT_EQ(kept.GetStatus(), person_status::kCaptive);
    EXPECT_EQ(kept.GetLocationCode(), 1);
    EXPECT_EQ(kept.GetHomeFootholdId(), 1);
    EXPECT_EQ(CountForcedRandomResults(), 0);

    m_world.SetPlayerForce(3);
    CArmyUnitData& second = m_world.ForceArmyUnit(2, 3, HexIdAt(41, 11), 1);
    CPersonData& brought = Captive(101, 101);
    brought.SetLocation(kUnitLocation, 2);
    worldbuild::CRecordingRuleDialogs dialogs;
    MergeIntoFoothold(&second, m_pCity);
    ASSERT_FALSE(dialogs.Calls().empty());
    EXPECT_EQ(dialogs.Calls().front(), (worldbuild::SRuleCall{"CTreatPrisonerState", {1, second.GetLeader()}}));
    EXPECT_EQ(brought.GetStatus(), person_status::kCaptive);
    EXPECT_EQ(brought.GetLocationCode(), 1);
}

class CCapturedRulerTest : public CCaptiveTreatmentTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CCaptiveTreatmentTest::SetUp());
        m_pRuler = Root().FindPerson(m_world.Force(4).RulerId());
        m_pRuler->SetLocation(kUnitLocation, 1);
        m_pRuler->SetHomeFoothold(worldbuild::kHomeCity, 3);
        for (int n = 0; n < 5; ++n) m_pRuler->SetAbility(n, 20);
        m_world.Force(3).Relation(4, 0);
    }
    CPersonData* m_pRuler = nullptr;
};

TEST_F(CCapturedRulerTest, ThePlayerDecides)
{
    m_world.SetPlayerForce(3);
    worldbuild::CRecordingRuleDialogs dialogs;
    dialogs.QueueAnswer(1);
    EXPECT_EQ(m_pRuler->DecideCapturedRulerFate(&m_world.Force(3).Record()), 1);
    EXPECT_EQ(m_pRuler->GetStatus(), person_status::kRuler) << "answer 1 releases him";
    ASSERT_FALSE(dialogs.ShownMessages().empty());
    EXPECT_EQ(dialogs.ShownMessages().front(), 10804);
    dialogs.Clear();
    dialogs.QueueAnswer(2);
    m_pRuler->DecideCapturedRulerFate(&m_world.Force(3).Record());
    EXPECT_EQ(m_pRuler->GetStatus(), person_status::kOutOfPlay) << "any other answer executes";
}

TEST_F(CCapturedRulerTest, TheComputersJudgement)
{
    CForceData& captor = m_world.Force(3).Record();
    // Best ability 30 and friendship 0: 60; a regard of 10 for the captor's
    // keeping makes no difference below ability 85.
    Force({60});
    m_pRuler->DecideCapturedRulerFate(&captor);
    EXPECT_EQ(m_pRuler->GetStatus(), person_status::kRuler);
    EXPECT_EQ(captor.GetRelation(4), captives::kRulerReleaseGain) << "his release word is 0";
    captor.SetRelation(4, 0);
    Force({59});
    m_pRuler->DecideCapturedRulerFate(&captor);
    EXPECT_EQ(m_pRuler->GetStatus(), person_status::kOutOfPlay);
}

TEST_F(CCapturedRulerTest, StrongRulersAndTiesChangeTheChance)
{
    CForceData& captor = m_world.Force(3).Record();
    // Best ability 90: 100 - keeping 5 - 90 = 5, then -1 for friendship 5.
    for (int n = 0; n < 5; ++n) m_pRuler->SetAbility(n, 90);
    Ruler().SetRuleCounter(captives::kKeepingCounter, 5);
    captor.SetRelation(4, 5);
    Force({4});
    m_pRuler->DecideCapturedRulerFate(&captor);
    EXPECT_EQ(m_pRuler->GetStatus(), person_status::kRuler);
    captor.SetRelation(4, 5);
    Force({3});
    m_pRuler->SetRuleCounter(captives::kReleaseCounter, -1);
    m_pRuler->DecideCapturedRulerFate(&captor);
    EXPECT_EQ(m_pRuler->GetStatus(), person_status::kOutOfPlay);
}

TEST_F(CCapturedRulerTest, FixedFatesTakeNoRoll)
{
    CForceData& captor = m_world.Force(3).Record();
    // A ruler the captor likes is released; one he dislikes executed.
    Ruler().SetLikedPerson(0, m_pRuler->GetPersonId());
    m_pRuler->DecideCapturedRulerFate(&captor);
    EXPECT_EQ(m_pRuler->GetStatus(), person_status::kRuler);
    Ruler().SetDislikedPerson(0, m_pRuler->GetPersonId());
    Ruler().SetLikedPerson(0, 0);
    m_pRuler->DecideCapturedRulerFate(&captor);
    EXPECT_EQ(m_pRuler->GetStatus(), person_status::kOutOfPlay);
    EXPECT_EQ(CountForcedRandomResults(), 0);

    // Person 607 always dies; a rank-1 captor kills a ruler regarded above 0.
    CPersonData& fated = m_world.Person(607, 607, person_status::kRuler, 5);
    m_world.Force(5);
    fated.DecideCapturedRulerFate(&captor);
    EXPECT_EQ(fated.GetStatus(), person_status::kOutOfPlay);
    CPersonData& regarded = m_world.Person(608, 608, person_status::kRuler, 6);
    m_world.Force(6);
    regarded.SetRuleCounter(captives::kRegardCounter, 1);
    captor.SetRankId(1);
    regarded.DecideCapturedRulerFate(&captor);
    EXPECT_EQ(regarded.GetStatus(), person_status::kOutOfPlay);
}

TEST_F(CCaptiveTreatmentTest, ReturnToHomeFoothold)
{
    CPersonData& officer = m_world.Officer(100, 100, 3, 1);
    officer.SetLocation(kUnitLocation, 1);
    // Standing on the home city's hex he is put in at once.
    m_pUnit->SetHexId(m_pCity->GetHexId());
    EXPECT_EQ(officer.ReturnToHomeFoothold(), 0);
    EXPECT_EQ(officer.GetLocationCode(), 1);
    // A home of another force: no return order; he is released from his
    // force instead (which needs a place to go, none in this world).
    officer.SetLocation(kUnitLocation, 1);
    m_pUnit->SetHexId(HexIdAt(40, 11));
    officer.SetHomeFoothold(worldbuild::kHomeCity, 3);
    EXPECT_EQ(officer.ReturnToHomeFoothold(), 0);
    EXPECT_NE(officer.GetLocationCode(), 3);
}

} // namespace
