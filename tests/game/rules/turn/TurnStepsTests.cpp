#include "game/rules/turn/TurnSteps.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/services/environment/GameSystemData.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

// The game flow's own steps as the runner calls them, and scripted
// answers to its tutorial question.
class CRecordingTurnFlow final : public ITurnFlow {
public:
    CRecordingTurnFlow() : m_pPrevious(SetTurnFlow(this)) {}
    ~CRecordingTurnFlow() override { SetTurnFlow(m_pPrevious); }

    int RunFlowTurnStep(int nStep, TurnStepRunner& runner) override
    {
        m_steps.push_back(nStep);
        if (nStep == m_nDrawAt) m_draws.push_back(RandomBelow(1000000));
        if (nStep == m_nEndGameAt) runner.EndGame();
        return 1;
    }
    void RunFlowSubStep(int nSubStep, int nSlot) override { m_subSteps.push_back({nSubStep, nSlot}); }
    void LeaveRunningGame() override { ++m_nLeaves; }
    bool TakeTutorialStopRequest() override { return m_bStopRequest; }

    std::vector<int> m_steps;
    std::vector<std::pair<int, int>> m_subSteps;
    int m_nLeaves = 0;
    bool m_bStopRequest = false;
    // A step at which the flow draws from the global generator, and one at
    // which it reports that the game ended.
    int m_nDrawAt = -1;
    int m_nEndGameAt = -1;
    std::vector<int> m_draws;

private:
    ITurnFlow* const m_pPrevious;
};

class TurnStepsTest : public CWorldBuilderTest {
protected:
    // The runner of the turn that begins on the given date.
    TurnStepRunner RunnerOn(int nYear, int nMonth, int nDay)
    {
        m_world.Date(nYear, nMonth, nDay);
        return TurnStepRunner();
    }

    CRecordingTurnFlow m_flow;
    worldbuild::CRecordingRuleDialogs m_dialogs;
};

TEST_F(TurnStepsTest, CalendarClassesFollowTheDateOfTheTurn)
{
    struct Case {
        int m_nMonth, m_nDay;
        bool m_bMonthStart, m_bSeasonStart, m_bNewYear;
    };
    const Case cases[] = {
        {1, 1, true, true, true},     // the first turn of a year
        {1, 11, false, false, false}, // later turns of a month run the every-turn steps only
        {2, 1, true, false, false},   // month 2 shares January's season: no step 0
        {4, 21, false, false, false},
        {4, 1, true, true, false},    // a new season, not a new year
        {5, 1, true, false, false},   // a new month of the same season
        {10, 1, true, true, false},
        {12, 1, true, false, false},
    };
    for (const Case& c : cases) {
        const TurnStepRunner runner = RunnerOn(200, c.m_nMonth, c.m_nDay);
        EXPECT_EQ(runner.IsMonthStart(), c.m_bMonthStart) << c.m_nMonth << '/' << c.m_nDay;
        EXPECT_EQ(runner.IsSeasonStart(), c.m_bSeasonStart) << c.m_nMonth << '/' << c.m_nDay;
        EXPECT_EQ(runner.IsNewYear(), c.m_bNewYear) << c.m_nMonth << '/' << c.m_nDay;
    }
    EXPECT_EQ(GetTurnStepClass(0), ETurnStepClass::SeasonStart);
    EXPECT_EQ(GetTurnStepClass(10), ETurnStepClass::NewYear);
    EXPECT_EQ(GetTurnStepClass(23), ETurnStepClass::MonthStart);
    EXPECT_EQ(GetTurnStepClass(51), ETurnStepClass::EveryTurn);
}

TEST_F(TurnStepsTest, MonthStartStepsRunOnlyInTheFirstTurnOfAMonth)
{
    // Step 23 is a month-start step of the game flow; 9, 27, 28, 37, 38 and 47
    // run every turn.
    TurnStepRunner later = RunnerOn(200, 4, 11);
    later.Run();
    EXPECT_EQ(m_flow.m_steps, (std::vector<int>{9, 27, 28, 37, 38, 47}));

    m_flow.m_steps.clear();
    TurnStepRunner first = RunnerOn(200, 4, 1);
    first.Run();
    EXPECT_EQ(m_flow.m_steps, (std::vector<int>{9, 23, 27, 28, 37, 38, 47}));
}

TEST_F(TurnStepsTest, EveryTurnClearsTheProposals)
{
    for (const int nState : {CProposalData::kStateOpen, CProposalData::kStateCarriedOut}) {
        CProposalData& proposal = *Root().GetProposal(nState);
        proposal.SetKind(16);
        proposal.SetState(nState);
        proposal.SetParameter(3, 4);
    }
    TurnStepRunner later = RunnerOn(200, 4, 11);
    later.Run();
    for (int nId = 0; nId <= record_ids::kMaxProposal; ++nId) EXPECT_EQ(Root().GetProposal(nId)->GetKind(), 0) << nId;
    EXPECT_EQ(Root().GetProposal(1)->GetParameter(3), 0u);
}

// Step 19 raises the gems' slot levels in the first turn of a month only;
// step 31 records every area's owner each turn.
TEST_F(TurnStepsTest, GemLevelsRiseMonthlyAndAreaOwnersAreRecordedEveryTurn)
{
    CGemData& gem = *Root().GetGem(4);
    gem.SetSlot(0, 12, 3, 5);
    m_world.Force(3);
    m_world.City(1, 3, HexIdAt(10, 10));
    CAreaData& area = m_world.Area(2, 1, HexIdAt(12, 10));
    Hex(HexIdAt(12, 10)).SetForceId(3);

    TurnStepRunner later = RunnerOn(200, 4, 11);
    later.Run();
    EXPECT_EQ(gem.GetLevel(0), 3);
    EXPECT_EQ(area.GetOwner(), 3);

    TurnStepRunner first = RunnerOn(200, 5, 1);
    first.Run();
    EXPECT_EQ(gem.GetLevel(0), 4);
}

TEST_F(TurnStepsTest, ClosingStepLeavesTheRunnerPausedAtTheStart)
{
    TurnStepRunner runner = RunnerOn(200, 4, 11);
    runner.Run();
    EXPECT_EQ(runner.GetStep(), 0);
    EXPECT_TRUE(runner.IsStopRequested());
    EXPECT_FALSE(runner.IsGameEnded());

    // A further update of the same phase runs nothing.
    m_flow.m_steps.clear();
    runner.Run();
    EXPECT_TRUE(m_flow.m_steps.empty());
}

TEST_F(TurnStepsTest, StepOneSeedsFromTheWorldAndTheDateAndFinishRestores)
{
    m_world.World().SetSeedValue(1000);
    SetRandomSeed(4242);
    TurnStepRunner runner = RunnerOn(200, 4, 11);
    runner.Run();
    GameDate date = m_world.World().GetCurrentDate();
    EXPECT_EQ(GetRandomSeed(), 1000 + GameDateToDays(date));
    EXPECT_EQ(GameDateToDays(date), 200 * 360 + 4 * 30 + 11 - 31);
    EXPECT_EQ(runner.GetSavedSeed(), 4242);
    runner.Finish();
    EXPECT_EQ(GetRandomSeed(), 4242);

    // A saved seed of 0 means none: the turn's seed stays.
    SetRandomSeed(0);
    TurnStepRunner again = RunnerOn(200, 4, 11);
    again.Run();
    again.Finish();
    EXPECT_EQ(GetRandomSeed(), 1000 + GameDateToDays(date));
}

// Whatever the global generator held before, the draws of a turn follow
// from the world's seed value and the date alone.
TEST_F(TurnStepsTest, DrawsOfTheTurnStepsRepeatForTheSameWorldAndDate)
{
    m_world.World().SetSeedValue(777);
    m_flow.m_nDrawAt = 27;
    for (const int nSeedBefore : {5, 123456}) {
        SetRandomSeed(nSeedBefore);
        TurnStepRunner runner = RunnerOn(200, 4, 11);
        runner.Run();
        runner.Finish();
        EXPECT_EQ(GetRandomSeed(), nSeedBefore);
    }
    TurnStepRunner later = RunnerOn(200, 4, 21);
    later.Run();
    ASSERT_EQ(m_flow.m_draws.size(), 3u);
    EXPECT_EQ(m_flow.m_draws[0], m_flow.m_draws[1]);
    EXPECT_NE(m_flow.m_draws[0], m_flow.m_draws[2]); // another date, another draw
}

// A step whose rule reports that a death ended the game ends the run there.
TEST_F(TurnStepsTest, AGameEndingStepStopsTheRunAtItself)
{
    m_flow.m_nEndGameAt = 27;
    TurnStepRunner runner = RunnerOn(200, 4, 11);
    runner.Run();
    EXPECT_TRUE(runner.IsGameEnded());
    EXPECT_EQ(runner.GetStep(), 27);
    EXPECT_EQ(m_flow.m_steps, (std::vector<int>{9, 27}));
}

TEST_F(TurnStepsTest, CalendarEndsAtTheFirstNewYearTurnAfterYear350)
{
    TurnStepRunner last = RunnerOn(350, 1, 1);
    last.Run();
    EXPECT_FALSE(last.IsGameEnded());
    EXPECT_EQ(m_flow.m_nLeaves, 0);
    EXPECT_TRUE(m_dialogs.Messages().empty());

    m_flow.m_steps.clear();
    TurnStepRunner over = RunnerOn(351, 1, 1);
    over.Run();
    EXPECT_TRUE(over.IsGameEnded());
    EXPECT_EQ(m_flow.m_nLeaves, 1);
    // The run paused after step 10: the index stands on step 11 and no
    // later step ran.
    EXPECT_EQ(over.GetStep(), 11);
    EXPECT_EQ(m_flow.m_steps, std::vector<int>{9});
    ASSERT_EQ(m_dialogs.Messages().size(), 2u);
    EXPECT_EQ(m_dialogs.Messages()[0].m_nMessageId, 24375);
    EXPECT_EQ(m_dialogs.Messages()[0].m_params.m_numbers[0], 351);
    EXPECT_EQ(m_dialogs.Messages()[1].m_nMessageId, 24376);
}

TEST_F(TurnStepsTest, TutorialStopRequestPausesAfterStep46)
{
    m_flow.m_bStopRequest = true;
    TurnStepRunner runner = RunnerOn(200, 4, 11);
    runner.Run();
    EXPECT_EQ(runner.GetStep(), 47);
    EXPECT_EQ(m_flow.m_steps, (std::vector<int>{9, 27, 28, 37, 38}));
    EXPECT_FALSE(runner.IsGameEnded());
}

// The player's force as the achievement checks see it: 50 items and an
// area at the top level of its first development value.
class CRichPlayer final : public IAchievementWorld {
public:
    CRichPlayer() : m_pPrevious(SetAchievementWorld(this)) {}
    ~CRichPlayer() override { SetAchievementWorld(m_pPrevious); }
    bool AreAchievementsAllowed() const override { return true; }
    bool IsPlayerForceValid() const override { return true; }
    std::int32_t CountPlayerForceItems() const override { return 50; }
    std::int32_t CountPlayerForceAreas() const override { return 0; }
    std::int32_t CountPlayerForcePersons() const override { return 0; }
    std::int32_t GetPlayerForceDoctrine() const override { return 0; }
    std::uint32_t GetPlayerAreaTopLevels() const override { return 1; }

private:
    IAchievementWorld* const m_pPrevious;
};

TEST_F(TurnStepsTest, Step48RecordsThePlayersItemsAndAreaLevels)
{
    GameSystemData& config = GetSystemConfig();
    ASSERT_FALSE(config.IsUnlocked(12));
    ASSERT_FALSE(config.IsUnlocked(31));
    const CRichPlayer player;
    TurnStepRunner runner = RunnerOn(200, 4, 11);
    runner.Run();
    EXPECT_TRUE(config.IsUnlocked(12));
    EXPECT_TRUE(config.IsUnlocked(31));
}

// --- The area assignment check ---

class AreaAssignmentTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Force(5);
        m_world.City(1, 3, HexIdAt(10, 10));
        m_pArea = &m_world.Area(1, 1, HexIdAt(10, 12));
        Hex(HexIdAt(10, 12)).SetForceId(3);
        m_pPerson = &m_world.Person(101, 101, person_status::kOfficer, 3);
        m_pPerson->SetHomeFoothold(worldbuild::kHomeCity, 1);
        m_pPerson->SetLocation(worldbuild::kHomeCity, 1);
        m_pArea->SetPerson(101);
        m_pArea->SetAssignment(2, 3);
    }

    CAreaData* m_pArea = nullptr;
    CPersonData* m_pPerson = nullptr;
};

TEST_F(AreaAssignmentTest, AssignmentIsLostWhenThePersonNoLongerBelongsThere)
{
    struct Case {
        const char* m_pszWhy;
        int m_nDistrict;
        int m_nHomeCity;
        bool m_bKept;
    };
    const Case cases[] = {
        {"a person of the area's force living in its city keeps it", 3, 1, true},
        {"a person who joined another force loses it, though he still lives in the city", 5, 1, false},
        {"a person whose home is another city loses it", 3, 2, false},
    };
    for (const Case& c : cases) {
        m_pArea->SetPerson(101);
        m_pArea->SetAssignment(2, 3);
        m_pPerson->SetDistrictId(c.m_nDistrict);
        m_pPerson->SetHomeFoothold(worldbuild::kHomeCity, c.m_nHomeCity);
        EXPECT_EQ(RunAreaAssignmentCheckStep(), 1);
        if (c.m_bKept) {
            EXPECT_EQ(m_pArea->GetPerson(), 101) << c.m_pszWhy;
            EXPECT_EQ(m_pArea->GetAssignmentKind(), 2) << c.m_pszWhy;
        } else {
            EXPECT_EQ(m_pArea->GetPerson(), 0) << c.m_pszWhy;
            EXPECT_EQ(m_pArea->GetAssignmentKind(), 0) << c.m_pszWhy;
            EXPECT_EQ(m_pArea->GetAssignmentValue(), 0) << c.m_pszWhy;
        }
    }
}

TEST_F(AreaAssignmentTest, AnAssignmentToNobodyValidIsLeftAlone)
{
    m_pArea->SetPerson(4999); // no person carries the id
    EXPECT_EQ(RunAreaAssignmentCheckStep(), 1);
    EXPECT_EQ(m_pArea->GetPerson(), 4999);
}

// --- Lifespan notices and the portrait of person 124 ---

class LifespanNoticeTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.SetPlayerForce(3);
        m_world.Date(250, 1, 1);
        for (int nId = 101; nId <= 104; ++nId) {
            m_world.Person(nId, nId, person_status::kOfficer, 3).SetLifespanEndYear(nId == 104 ? 260 : 240);
        }
    }

    worldbuild::CRecordingRuleDialogs m_dialogs;
};

TEST_F(LifespanNoticeTest, AtMostTwoOfThePlayersAgedPersonsAreAnnounced)
{
    EXPECT_EQ(RunLifespanNoticeStep(), 1);
    ASSERT_EQ(m_dialogs.Messages().size(), 2u);
    std::vector<int> announced;
    for (const auto& shown : m_dialogs.Messages()) {
        EXPECT_EQ(shown.m_nMessageId, 24418);
        EXPECT_EQ(shown.m_nPersonId, shown.m_params.m_persons[0]);
        EXPECT_EQ(shown.m_params.m_persons[1], worldbuild::kRulerIdBase + 3);
        announced.push_back(shown.m_params.m_persons[0]);
    }
    // Person 104's lifespan has not run out.
    for (const int nId : announced) EXPECT_TRUE(nId >= 101 && nId <= 103) << nId;
    EXPECT_NE(announced[0], announced[1]);
}

TEST_F(LifespanNoticeTest, NothingWithoutAPlayerForceOrWithTheLifetimeSettingOff)
{
    m_world.World().SetLifetimeSetting(2);
    RunLifespanNoticeStep();
    EXPECT_TRUE(m_dialogs.Messages().empty());

    m_world.World().SetLifetimeSetting(0);
    m_world.SetPlayerForce(0);
    RunLifespanNoticeStep();
    EXPECT_TRUE(m_dialogs.Messages().empty());
}

TEST_F(TurnStepsTest, PortraitOfPerson124ChangesInYear194)
{
    CPersonData& person = m_world.Person(124, 124, person_status::kOfficer, 0);
    const struct {
        int m_nYear;
        int m_nPicture;
    } cases[] = {{193, 2200}, {194, 7}, {220, 7}};
    for (const auto& c : cases) {
        m_world.Date(c.m_nYear, 1, 1);
        SetPerson124PictureByYear();
        EXPECT_EQ(person.GetFaceNumber(), c.m_nPicture) << c.m_nYear;
    }

    // The top layout of his district shows the new picture.
    m_world.Force(3);
    person.SetDistrictId(3);
    worldbuild::CRecordingRulePresentation presentation;
    SetPerson124PictureByYear();
    EXPECT_EQ(presentation.CallsNamed("RefreshMainTopLayout"),
              (std::vector<worldbuild::SRuleCall>{{"RefreshMainTopLayout", {3}}}));
}

// --- The annihilation queue ---

// A queued capture carries its capture flag to the capture: a special
// force's capture flagged quiet leaves no log record, one not flagged is
// logged.
TEST_F(TurnStepsTest, AQueuedCaptureKeepsItsQuietFlag)
{
    for (const std::int32_t nQuiet : {0, 1}) {
        SCOPED_TRACE(nQuiet);
        m_world.ResetWorld();
        m_world.Force(3);
        m_world.Force(46);
        CCityData& city = m_world.City(7, 3, HexIdAt(20, 20));
        CArmyUnitData& raider = m_world.ForceArmyUnit(1, 46, HexIdAt(21, 20));
        CFootholdData* const pFoothold = Root().FindFoothold(city.GetId());
        ASSERT_TRUE(IsValidRecord(pFoothold));
        SAnnihilate entry;
        entry.m_pFoothold = pFoothold;
        entry.m_pAttackerUnit = &raider;
        entry.m_nValue = nQuiet;
        ASSERT_TRUE(Root().AddAnnihilate(entry));
        const int nLogBefore = m_world.World().GetLogRingPosition();
        EXPECT_EQ(DrainAnnihilationQueue(), 1);
        EXPECT_EQ(m_world.World().GetLogRingPosition() - nLogBefore, nQuiet != 0 ? 0 : 1);
    }
}

TEST_F(TurnStepsTest, AnnihilationQueueIsCarriedOutInOrderAndEmptied)
{
    m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    m_world.ForceArmyUnit(2, 5, HexIdAt(11, 10));
    CArmyUnitData& doomed = *Root().GetArmyUnit(1);
    CArmyUnitData& victor = *Root().GetArmyUnit(2);
    SAnnihilate entry;
    entry.m_pUnit = &doomed;
    entry.m_pAttackerUnit = &victor;
    entry.m_nWordA = 1;
    ASSERT_TRUE(Root().AddAnnihilate(entry));
    SAnnihilate nothing; // neither a unit nor a foothold: skipped
    ASSERT_TRUE(Root().AddAnnihilate(nothing));

    EXPECT_EQ(DrainAnnihilationQueue(), 2);
    EXPECT_TRUE(Root().GetAnnihilationQueue().IsEmpty());
    bool bAnnihilated = false;
    for (const CArmyUnitData* const pUnit : Root().GetAnnihilatedArmyUnitList()) bAnnihilated |= pUnit == &doomed;
    EXPECT_TRUE(bAnnihilated);
    EXPECT_EQ(DrainAnnihilationQueue(), 0);
}

// A fallen ruler's unit shakes the morale of his force's units nearby; one
// routed by it is queued while the drain runs and waits for the next drain
// instead of being cleared away with the entries carried out.
TEST_F(TurnStepsTest, AnAnnihilationQueuedDuringTheDrainWaitsForTheNext)
{
    m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
    m_world.ForceArmyUnit(2, 3, HexIdAt(11, 10));
    CArmyUnitData& fallen = *Root().GetArmyUnit(1);
    CArmyUnitData& shaken = *Root().GetArmyUnit(2);
    shaken.SetLimitedValue(5);
    ASSERT_EQ(shaken.GetMorale(), 5);
    SAnnihilate entry;
    entry.m_pUnit = &fallen;
    entry.m_nWordA = 1;
    ASSERT_TRUE(Root().AddAnnihilate(entry));

    EXPECT_EQ(DrainAnnihilationQueue(), 1);
    ASSERT_EQ(shaken.GetMorale(), 0);
    std::vector<const CArmyUnitData*> waiting;
    for (const SAnnihilate& queued : Root().GetAnnihilationQueue()) waiting.push_back(queued.m_pUnit);
    EXPECT_EQ(waiting, std::vector<const CArmyUnitData*>{&shaken});

    EXPECT_EQ(DrainAnnihilationQueue(), 1);
    EXPECT_TRUE(Root().GetAnnihilationQueue().IsEmpty());
}

// The hexes a turn's occupation took are shown on the map at step 50,
// unless the world runs every force by the AI.
class CCountingOverlay : public IMapOverlay {
public:
    void ShowHexCapture(const CHexData& hex, int nForceId, bool) override { m_shown.push_back({hex.GetId(), nForceId}); }
    std::vector<std::pair<int, int>> m_shown;
};

TEST_F(TurnStepsTest, TheTurnsOccupationIsReplayedOnTheMapUnlessTheAiRunsTheWorld)
{
    CCountingOverlay overlay;
    worldbuild::CHookInstallation<IMapOverlay, &SetMapOverlay> installation{&overlay};
    m_world.Force(3);
    m_world.City(1, 3, HexIdAt(30, 30));
    CAreaData& area = m_world.Area(1, 1, HexIdAt(10, 10));
    Hex(HexIdAt(11, 10)).SetAreaId(1);
    CPersonData& governor = m_world.Officer(200, 300, 3, 1);
    governor.SetAbility(4, 45); // one hex a turn
    area.SetPerson(governor.GetPersonId());
    for (const int nStateFlags : {0, 1}) {
        Hex(HexIdAt(10, 10)).SetForceId(3);
        Hex(HexIdAt(11, 10)).SetForceId(0);
        overlay.m_shown.clear();
        m_world.World().SetStateFlags(nStateFlags);
        TurnStepRunner runner = RunnerOn(200, 4, 11);
        runner.Run();
        EXPECT_EQ(Hex(HexIdAt(11, 10)).GetForceId(), 3);
        EXPECT_EQ(overlay.m_shown.size(), nStateFlags == 0 ? 1u : 0u) << "state flags " << nStateFlags;
    }
}

} // namespace
