#include "game/rules/turn/TurnFlowSteps.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/turn/TurnSteps.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

class CVictoryFlow final : public ITurnFlow {
public:
    CVictoryFlow() : m_pPrevious(SetTurnFlow(this)) {}
    ~CVictoryFlow() override { SetTurnFlow(m_pPrevious); }
    void ReachVictory() override { ++m_nVictories; }
    int m_nVictories = 0;

private:
    ITurnFlow* const m_pPrevious;
};

// Sets the rule parameters for a test and puts the defaults back after it.
class CRuleParameters {
public:
    explicit CRuleParameters(const STurnRuleParameters& parameters) { SetTurnRuleParameters(parameters); }
    ~CRuleParameters() { SetTurnRuleParameters({}); }
};

class TurnFlowStepsTest : public CWorldBuilderTest {
protected:
    const CLogData* LastLog() const { return Root().GetLog(m_world.World().GetLogRingPosition()); }

    CVictoryFlow m_flow;
    worldbuild::CRecordingRuleDialogs m_dialogs;
    worldbuild::CRecordingRulePresentation m_presentation;
};

// --- Step 9 ---

TEST_F(TurnFlowStepsTest, VictoryNeedsALoneOrdinaryForceAfterDay70059)
{
    struct Case {
        std::vector<int> m_forces;
        int m_nYear, m_nMonth, m_nDay;
        bool m_bVictory;
    };
    // Day number 70059 is year 194, month 8, day 10 (the turn of day 1).
    const Case cases[] = {
        {{3}, 194, 8, 11, true},
        {{3, 47, 51}, 194, 8, 11, true}, // the special forces do not count
        {{3}, 194, 8, 1, false},         // day number 70050: too early
        {{3, 5}, 200, 1, 1, false},      // two ordinary forces
        {{}, 200, 1, 1, true},           // none left at all
    };
    for (const Case& c : cases) {
        m_world.ResetWorld();
        for (const int nForce : c.m_forces) m_world.Force(nForce);
        m_world.Date(c.m_nYear, c.m_nMonth, c.m_nDay);
        m_flow.m_nVictories = 0;
        EXPECT_EQ(CheckVictory(), 1);
        EXPECT_EQ(m_flow.m_nVictories, c.m_bVictory ? 1 : 0) << c.m_forces.size() << " forces, " << c.m_nYear << '/'
                                                             << c.m_nMonth << '/' << c.m_nDay;
    }
}

TEST_F(TurnFlowStepsTest, TheRunnerChecksVictoryEveryTurn)
{
    m_world.Force(3);
    m_world.Date(200, 4, 21);
    TurnStepRunner runner;
    runner.Run();
    EXPECT_EQ(m_flow.m_nVictories, 1);
}

// --- Step 23 ---

class FocusPersonTest : public TurnFlowStepsTest {
protected:
    static constexpr int kPlayer = 3;
    static constexpr int kFocusCity = 7;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TurnFlowStepsTest::SetUp());
        m_world.Force(kPlayer);
        m_world.SetPlayerForce(kPlayer);
        m_world.City(kFocusCity, kPlayer, HexIdAt(30, 30));
        int nRecord = 1401;
        for (const int nId : {turn_flow::kFocusFirst, turn_flow::kFocusSecond, turn_flow::kFocusThird}) {
            CPersonData& person = m_world.Person(nRecord++, nId, person_status::kOfficer, 0);
            person.SetLocation(worldbuild::kHomeCity, kFocusCity);
            person.SetBirthYear(150);
        }
        // The roll is below 100: a base of 100 always advances.
        STurnRuleParameters parameters;
        parameters.m_nFocusBase = 100;
        SetTurnRuleParameters(parameters);
    }
    void TearDown() override
    {
        SetTurnRuleParameters({});
        TurnFlowStepsTest::TearDown();
    }

    CPersonData& Focus(int nId) const { return *Root().FindPerson(nId); }
};

TEST_F(FocusPersonTest, TheFirstLinkWaitsForMonthCount2272)
{
    m_world.World().SetFocusPersonId(turn_flow::kFocusFirst);
    m_world.Date(189, 3, 1); // 189 x 12 + 3 = 2271
    AdvanceFocusPersonChain();
    EXPECT_EQ(m_world.World().GetFocusPersonId(), turn_flow::kFocusFirst);
    EXPECT_TRUE(m_dialogs.Messages().empty());
    EXPECT_EQ(Focus(turn_flow::kFocusFirst).GetStatus(), person_status::kOfficer);

    m_world.Date(189, 4, 1);
    AdvanceFocusPersonChain();
    EXPECT_EQ(m_world.World().GetFocusPersonId(), turn_flow::kFocusSecond);
    EXPECT_EQ(Focus(turn_flow::kFocusFirst).GetStatus(), turn_flow::kFocusDoneStatus);
    EXPECT_EQ(m_dialogs.ShownMessages(), std::vector<std::int32_t>{24758});
    // The next person takes up the focus city.
    EXPECT_EQ(Focus(turn_flow::kFocusSecond).GetHomeFootholdId(), kFocusCity);
    EXPECT_EQ(Focus(turn_flow::kFocusSecond).GetLocationCode(), kFocusCity);
    // Told to the player's main district.
    const CLogData* const pLog = LastLog();
    ASSERT_NE(pLog, nullptr);
    EXPECT_EQ(pLog->GetKind(), 1);
    EXPECT_EQ(pLog->GetDistrictId(), kPlayer);
    // The scene's picture stands while its message shows.
    std::vector<std::string> calls;
    for (const auto& call : m_presentation.Calls()) calls.push_back(call.m_name);
    EXPECT_EQ(calls, (std::vector<std::string>{"PlaySound", "ShowEventPicture", "HideEventPicture"}));
}

TEST_F(FocusPersonTest, TheLastLinkEndsTheStoryWithTwoScenes)
{
    m_world.World().SetFocusPersonId(turn_flow::kFocusThird);
    m_world.Date(234, 4, 1); // 2812
    AdvanceFocusPersonChain();
    EXPECT_EQ(m_world.World().GetFocusPersonId(), 0);
    EXPECT_EQ(Focus(turn_flow::kFocusThird).GetStatus(), turn_flow::kFocusDoneStatus);
    EXPECT_EQ(m_dialogs.ShownMessages(), (std::vector<std::int32_t>{24762, 24763}));
}

TEST_F(FocusPersonTest, TheChanceGrowsWithTheAgeBeyondTheLinksOffset)
{
    // Base 0 and rate 100: at age 18 (the offset of the second link) the
    // chance is 0, a year later 100.
    STurnRuleParameters parameters;
    parameters.m_nFocusRate2 = 100;
    SetTurnRuleParameters(parameters);
    m_world.World().SetFocusPersonId(turn_flow::kFocusSecond);
    m_world.Date(190, 1, 1); // 2281
    Focus(turn_flow::kFocusSecond).SetBirthYear(173); // age 18
    AdvanceFocusPersonChain();
    EXPECT_EQ(m_world.World().GetFocusPersonId(), turn_flow::kFocusSecond);
    Focus(turn_flow::kFocusSecond).SetBirthYear(172); // age 19
    AdvanceFocusPersonChain();
    EXPECT_EQ(m_world.World().GetFocusPersonId(), turn_flow::kFocusThird);
}

TEST_F(FocusPersonTest, NothingWithTheGameModeOffOrWithoutAValidFocusPerson)
{
    m_world.Date(200, 1, 1);
    m_world.World().SetFocusPersonId(turn_flow::kFocusFirst);
    m_world.World().SetLifetimeSetting(2);
    AdvanceFocusPersonChain();
    EXPECT_EQ(m_world.World().GetFocusPersonId(), turn_flow::kFocusFirst);

    m_world.World().SetLifetimeSetting(0);
    m_world.World().SetFocusPersonId(4999); // nobody carries the id
    AdvanceFocusPersonChain();
    EXPECT_EQ(m_world.World().GetFocusPersonId(), 4999);
    EXPECT_TRUE(m_dialogs.Messages().empty());
}

// --- Step 28 ---

class PersonalityEffectsTest : public TurnFlowStepsTest {
protected:
    static constexpr int kForce = 3;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TurnFlowStepsTest::SetUp());
        m_world.Force(kForce);
        m_world.Terrain(15, 100);
        m_pArea = &m_world.Area(1, 1, HexIdAt(40, 40));
        m_pArea->SetPublicOrder(60);
        m_pUnit = &m_world.ForceArmyUnit(1, kForce, HexIdAt(40, 40));
        m_pUnit->SetSoldiers(1000);
        m_pUnit->SetWoundedSoldiers(300);
        Hex(HexIdAt(40, 40)).SetAreaId(1);
        Hex(HexIdAt(40, 40)).SetTerrainId(15);
    }

    // The unit's leader carries the personality with the effect.
    void GiveEffect(int nKind, int nValue)
    {
        m_world.Personality(nKind, nKind, nValue);
        m_world.LeaderOf(1).SetPersonality(0, nKind);
        m_world.LeaderOf(1).SetPersonalityEnabled(0, true);
    }

    CAreaData* m_pArea = nullptr;
    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(PersonalityEffectsTest, WithoutEffectsNothingChanges)
{
    const int nMorale = m_pUnit->GetMorale();
    EXPECT_EQ(ApplyArmyUnitPersonalityEffects(), 1);
    EXPECT_EQ(m_pUnit->GetSoldiers(), 1000);
    EXPECT_EQ(m_pUnit->GetWoundedSoldiers(), 300);
    EXPECT_EQ(m_pUnit->GetMorale(), nMorale);
    EXPECT_EQ(m_pArea->GetPublicOrder(), 60);
}

TEST_F(PersonalityEffectsTest, Effect62MovesAShareOfTheWoundedBackIntoTheRanks)
{
    struct Case {
        int m_nValue, m_nMultiplier, m_nWounded;
        int m_nSoldiers, m_nWoundedAfter;
    };
    const Case cases[] = {
        {10, 2, 300, 1060, 240}, // 20 per cent of 300
        {80, 2, 300, 1300, 0},   // 160 per cent moves no more than all of them
        {10, 2, 0, 1000, 0},     // nobody wounded, nobody gained
        {10, 0, 300, 1000, 300}, // a multiplier of 0 switches it off
    };
    for (const Case& c : cases) {
        GiveEffect(turn_flow::kEffectWoundedRecovery, c.m_nValue);
        STurnRuleParameters parameters;
        parameters.m_nWoundedRecovery = c.m_nMultiplier;
        const CRuleParameters set(parameters);
        m_pUnit->SetSoldiers(1000);
        m_pUnit->SetWoundedSoldiers(c.m_nWounded);
        ApplyArmyUnitPersonalityEffects();
        EXPECT_EQ(m_pUnit->GetSoldiers(), c.m_nSoldiers) << c.m_nValue << " x " << c.m_nMultiplier;
        EXPECT_EQ(m_pUnit->GetWoundedSoldiers(), c.m_nWoundedAfter) << c.m_nValue << " x " << c.m_nMultiplier;
    }
}

TEST_F(PersonalityEffectsTest, Effect95LowersThePublicOrderOnlyOnACityOrGateHex)
{
    GiveEffect(turn_flow::kEffectOrderLoss, 25);
    ApplyArmyUnitPersonalityEffects();
    EXPECT_EQ(m_pArea->GetPublicOrder(), 35);
    ApplyArmyUnitPersonalityEffects();
    ApplyArmyUnitPersonalityEffects();
    EXPECT_EQ(m_pArea->GetPublicOrder(), 0) << "kept at 0";

    m_pArea->SetPublicOrder(60);
    Hex(HexIdAt(40, 40)).SetTerrainId(worldbuild::kDefaultTerrain);
    ApplyArmyUnitPersonalityEffects();
    EXPECT_EQ(m_pArea->GetPublicOrder(), 60);
}

TEST_F(PersonalityEffectsTest, Effect80ChangesTheUnitsMorale)
{
    GiveEffect(turn_flow::kEffectSoldierShift, 7);
    m_pUnit->SetLimitedValue(50);
    ApplyArmyUnitPersonalityEffects();
    EXPECT_EQ(m_pUnit->GetMorale(), 57);
}

// --- Step 47 ---

class StationedPersonsTest : public TurnFlowStepsTest {
protected:
    static constexpr int kPlayer = 3;
    static constexpr int kCity = 4;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TurnFlowStepsTest::SetUp());
        m_world.Force(kPlayer);
        m_world.Force(5);
        m_world.SetPlayerForce(kPlayer);
        m_pCity = &m_world.City(kCity, kPlayer, HexIdAt(20, 20));
    }

    CPersonData& Arrive(int nRecord, int nDistrict, int nAbility)
    {
        CPersonData& person = m_world.Officer(nRecord, nRecord, nDistrict, kCity);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, nAbility);
        m_pCity->GetPersonList().AppendToSharedList(&person);
        return person;
    }

    int Logs() const { return m_world.World().GetLogRingPosition(); }

    CCityData* m_pCity = nullptr;
};

TEST_F(StationedPersonsTest, OneLogLineNamesTheFirstByPrecedence)
{
    Arrive(101, kPlayer, 40);
    Arrive(102, kPlayer, 70);
    Arrive(103, 5, 90); // of another force
    const int nBefore = Logs();
    EXPECT_EQ(ReportStationedPersons(), 1);
    ASSERT_NE(Logs(), nBefore);
    const CLogData* const pLog = LastLog();
    ASSERT_NE(pLog, nullptr);
    EXPECT_EQ(pLog->GetKind(), 2);
    EXPECT_EQ(pLog->GetDistrictId(), kPlayer);
    EXPECT_EQ(pLog->GetHexId(), HexIdAt(20, 20));
    EXPECT_EQ(pLog->GetPersonId(), 5012);
}

TEST_F(StationedPersonsTest, NoLineWhenNobodyOfThePlayerStandsThere)
{
    CPersonData& away = Arrive(101, kPlayer, 40);
    away.SetLocation(worldbuild::kHomeCity, 9);
    Arrive(102, kPlayer, 40).SetStatus(person_status::kCaptive);
    const int nBefore = Logs();
    ReportStationedPersons();
    EXPECT_EQ(Logs(), nBefore);
}

TEST_F(StationedPersonsTest, PrecedenceRulerKeyPersonHeadPostAbilityThenId)
{
    m_world.Officer(201, 201, kPlayer, kCity);
    CPersonData& ruler = *Root().FindPerson(worldbuild::kRulerIdBase + kPlayer);
    CPersonData& strong = m_world.Officer(202, 202, kPlayer, kCity);
    CPersonData& weak = m_world.Officer(203, 203, kPlayer, kCity);
    CPersonData& same = m_world.Officer(204, 204, kPlayer, kCity);
    for (int n = 0; n < 5; ++n) {
        strong.SetAbility(n, 80);
        weak.SetAbility(n, 20);
        same.SetAbility(n, 20);
    }
    CPersonData& head = m_world.Officer(205, 205, kPlayer, kCity);
    head.SetStatus(person_status::kDistrictHead);

    qlib::ptr_list<CPersonData*> list;
    for (CPersonData* const p : {&same, &weak, &head, &strong, &ruler}) list.AppendToSharedList(p);
    SortPersonListByPrecedence(list);
    std::vector<int> order;
    for (const CPersonData* const p : list) order.push_back(p->GetPersonId());
    EXPECT_EQ(order, (std::vector<int>{ruler.GetPersonId(), 205, 202, 203, 204}));
    list.ReleaseSharedList();

    EXPECT_LT(ComparePersonPrecedence(&weak, &same), 0) << "equal ability: the lower id";
    EXPECT_EQ(ComparePersonPrecedence(&weak, &weak), 0);
}

} // namespace
