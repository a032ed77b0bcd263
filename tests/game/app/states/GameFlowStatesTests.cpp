// The main game state's cycle and the three phase states over a small
// world: the order of the phases, the milestones, the return to the title,
// the top buttons, the progress ticks and their holds, the strategy turn
// order and the turn phase.

#include "game/app/flow/GameLayout.h"
#include "game/app/states/FlowStates.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/RootStates.h"
#include "game/app/states/StrategyFirstExplain.h"
#include "game/app/states/TutorialState.h"
#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/world/CampaignMilestones.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/world/RuleHooks.h"
#include "game/data/records/LogData.h"
#include "game/map/GameSoundPlayer.h"
#include "game/map/PendingMapPresentation.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/map/FacilityEffects.h"
#include "game/map/StrategyMapView.h"
#include "game/rules/turn/TurnSteps.h"
#include "game/screens/saveload/SaveLoadManager.h"
#include "game/screens/title/PendingTitle.h"
#include "game/services/environment/Environment.h"

#include "tests/game/data/StandInRecorder.h"
#include "tests/support/GameStatesTest.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

constexpr const char* kPhaseNames[] = {"CStrategyState", "CProgressState", "CTurnState"};

bool IsPhaseName(const std::string& name)
{
    return std::find(std::begin(kPhaseNames), std::end(kPhaseNames), name) != std::end(kPhaseNames);
}

// The duel manager is busy while the flag is set.
class CSwitchedDuels final : public IRuleDialogs {
public:
    bool IsDuelManagerBusy() const override { return m_bBusy; }
    bool m_bBusy = false;
};

// Once armed, the duel manager turns busy at the nth question and stays
// busy until released, so that a tick stops in the middle of its steps.
class CDuelFromNthQuestion final : public IRuleDialogs {
public:
    explicit CDuelFromNthQuestion(int nFirstBusy) : m_nFirstBusy(nFirstBusy) {}
    bool IsDuelManagerBusy() const override
    {
        if (!m_bArmed) return false;
        return ++m_nAsked >= m_nFirstBusy;
    }
    void Arm()
    {
        m_bArmed = true;
        m_nAsked = 0;
    }
    void Release() { m_bArmed = false; }

private:
    int m_nFirstBusy;
    mutable int m_nAsked = 0;
    bool m_bArmed = false;
};

class CTurnStepRecorder final : public ITurnFlow {
public:
    CTurnStepRecorder() : m_pPrevious(SetTurnFlow(this)) {}
    ~CTurnStepRecorder() override { SetTurnFlow(m_pPrevious); }
    int RunFlowTurnStep(int nStep, TurnStepRunner&) override
    {
        m_turnSteps.push_back(nStep);
        return 1;
    }

    std::vector<int> m_turnSteps;

private:
    ITurnFlow* const m_pPrevious;
};

class GameFlowStatesTest : public testsupport::CGameStatesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CGameStatesTest::SetUp());
        ASSERT_TRUE(m_world.Start());
        m_world.Date(200, 3, 1);
        GetCampaignMilestones() = {};
        GetSaveLoadManager().SetMode(CSaveLoadManager::kModeNone);
        GetSaveLoadManager().SetChosenSlot(CSaveLoadManager::kNoSlot);
        m_nSavedSpeed = GetEnvironment().GetSettings().m_nOption4;
        SetSpeed(2);
        SetStrategyMapView(&m_view);
    }
    void TearDown() override
    {
        CGameStatesTest::TearDown();
        SetStrategyMapView(nullptr);
        GetEnvironment().GetSettings().m_nOption4 = m_nSavedSpeed;
        GetCampaignMilestones() = {};
        GetSaveLoadManager().SetMode(CSaveLoadManager::kModeNone);
        GetSaveLoadManager().SetChosenSlot(CSaveLoadManager::kNoSlot);
        // The work lists hold nodes of the world's list pool.
        GetArmyUnitWorkLists().Shutdown();
        m_world.Stop();
    }

    static void SetSpeed(int nOption) { GetEnvironment().GetSettings().m_nOption4 = nOption; }
    CWorldData& World() { return m_world.World(); }
    const GameDate& Date() { return World().GetCurrentDate(); }
    static CGameState* Main() { return FindMainGameState(); }
    static std::string TopName()
    {
        const IGameState* const pTop = GetGameStateManager().GetTopState();
        return pTop ? pTop->m_szName : "";
    }
    static CProgressState* Progress() { return dynamic_cast<CProgressState*>(FindGameStateByName("CProgressState")); }
    // Updates until the named state is on top; false after nLimit updates.
    // A computer force's turn polls its AI job thread, which on a loaded
    // machine can take many updates to end.
    static bool UpdateUntilTop(const char* pszName, int nLimit = 5000)
    {
        for (int i = 0; i < nLimit; ++i) {
            if (TopName() == pszName) return true;
            Update();
        }
        return TopName() == pszName;
    }
    // The main game state pushed and started: the strategy phase is next.
    void StartMainState()
    {
        PushGameState<CGameState>("CGameState");
        Update(); // entered; its first update starts the game
        ASSERT_NE(Main(), nullptr);
        ASSERT_EQ(Main()->GetPhase(), 1);
    }
    void SetDayNumber(int nYear, int nMonth, int nDay) { m_world.Date(nYear, nMonth, nDay); }

    worldbuild::CWorldBuilder m_world;
    CStrategyMapView m_view;
    int m_nSavedSpeed = 2;
};

// ---------------------------------------------------------------------------
// The main game state

// Two turns: each phase state is pushed only once the one before it has
// closed, in the order strategy, progress, turn, and the phase word wraps
// from 3 back to 1; the game's start runs once.
TEST_F(GameFlowStatesTest, TwoTurnsRunThePhasesInOrderAndTheGameStartsOnce)
{
    World().SetNewGameFlag(1);
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    EXPECT_EQ(World().GetNewGameFlag(), 0) << "the start-of-game rules ran";
    World().SetNewGameFlag(1);

    Names pushed;
    std::vector<int> phases;
    for (int nUpdate = 0; nUpdate < 5000 && pushed.size() < 6; ++nUpdate) {
        Update();
        const GameStateManager& manager = GetGameStateManager();
        int nPhaseStates = 0;
        for (std::size_t i = 0; i < manager.GetStackCount(); ++i) {
            if (IsPhaseName(manager.GetStackedState(i)->m_szName)) ++nPhaseStates;
        }
        ASSERT_LE(nPhaseStates, 1) << "a second phase state while one is open";
        const std::string top = TopName();
        if (IsPhaseName(top) && (pushed.empty() || pushed.back() != top)) {
            pushed.push_back(top);
            phases.push_back(Main()->GetPhase());
        }
    }
    EXPECT_EQ(pushed, (Names{"CStrategyState", "CProgressState", "CTurnState", "CStrategyState", "CProgressState",
                             "CTurnState"}));
    EXPECT_EQ(phases, (std::vector<int>{2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(World().GetNewGameFlag(), 1) << "the game's start is not run again";
    EXPECT_EQ(World().GetElapsedTenDayPeriods(), 2);
    EXPECT_EQ(Date().m_nDay, 21);
}

TEST_F(GameFlowStatesTest, TheCalendarSetsTheTutorialEndAndTheDeadline)
{
    struct SCase {
        int m_nYear, m_nMonth, m_nDay;
        int m_nMainBattle;
        int m_nTutorialEnded, m_nDeadline;
    };
    const SCase kCases[] = {
        {194, 8, 9, 0, 0, 0},  // day number 70058
        {194, 8, 10, 0, 1, 0}, // 70059
        {194, 8, 10, 1, 0, 0}, // 70059, the main battle already answered
        {194, 8, 11, 0, 0, 0}, // 70060
        {196, 8, 10, 0, 0, 0}, // 70779
        {196, 8, 11, 0, 0, 1}, // 70780
        {197, 1, 1, 0, 0, 1},  // later
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.m_nYear << "/" << c.m_nMonth << "/" << c.m_nDay);
        GetGameStateManager().Shutdown(nullptr, nullptr);
        GetCampaignMilestones() = {};
        GetCampaignMilestones().m_nMainBattle = c.m_nMainBattle;
        SetDayNumber(c.m_nYear, c.m_nMonth, c.m_nDay);
        ASSERT_NO_FATAL_FAILURE(StartMainState());
        EXPECT_EQ(GetCampaignMilestones().m_nTutorialEnded, c.m_nTutorialEnded);
        EXPECT_EQ(GetCampaignMilestones().m_nDeadlineReached, c.m_nDeadline);
    }
}

// Every construction clears three milestones, also the bare instance that
// carries a return to the main state; the others stay.
TEST_F(GameFlowStatesTest, ConstructionClearsTheLossVictoryAndTutorialMilestones)
{
    SCampaignMilestones& milestones = GetCampaignMilestones();
    milestones = {1, 1, 1, 1, 1, 1};
    {
        CGameState state;
    }
    EXPECT_EQ(milestones.m_nPlayerLost, 0);
    EXPECT_EQ(milestones.m_nVictory, 0);
    EXPECT_EQ(milestones.m_nTutorialEnded, 0);
    EXPECT_EQ(milestones.m_nDeadlineReached, 1);
    EXPECT_EQ(milestones.m_nCastleCaptured, 1);
    EXPECT_EQ(milestones.m_nMainBattle, 1);
}

// A load chosen on the load screen returns to the title once, closing every
// state above the main one, and leaves the sound effects playing; a return
// asked for by the rules stops them.
TEST_F(GameFlowStatesTest, TheReturnToTheTitleIsAskedOnceAndALoadStopsNoSounds)
{
    GameSoundPlayer player;
    SetGameSoundPlayer(&player);
    for (const bool bLoad : {true, false}) {
        SCOPED_TRACE(bLoad ? "load" : "rules");
        GetGameStateManager().Shutdown(nullptr, nullptr);
        const worldtest::CSoundCallRecorder sounds;
        ASSERT_NO_FATAL_FAILURE(StartMainState());
        ASSERT_TRUE(UpdateUntilTop("CProgressState"));
        if (bLoad) {
            GetSaveLoadManager().SetMode(CSaveLoadManager::kModeLoad);
            GetSaveLoadManager().SetChosenSlot(4);
        } else {
            Main()->SetReturnToTitle(1);
        }
        Update(); // the requests are made
        Update(); // and carried out
        EXPECT_EQ(StackNames(), (Names{"CTitleState"}));
        const auto* const pTitle = dynamic_cast<const CTitleState*>(FindGameStateByName("CTitleState"));
        ASSERT_NE(pTitle, nullptr);
        EXPECT_EQ(pTitle->GetMode(), 1);
        const auto nStops = std::count_if(sounds.m_calls.begin(), sounds.m_calls.end(), [](const SSoundCall& call) {
            return call.m_eKind == ESoundCall::StopChannelSounds;
        });
        EXPECT_EQ(nStops, bLoad ? 0 : 1);
        GetSaveLoadManager().SetMode(CSaveLoadManager::kModeNone);
        GetSaveLoadManager().SetChosenSlot(CSaveLoadManager::kNoSlot);
    }
    SetGameSoundPlayer(nullptr);
}

// A main state that keeps the return flag set asks for the title once,
// however many updates pass before the requests are carried out.
TEST_F(GameFlowStatesTest, TheReturnIsRequestedASingleTime)
{
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    Main()->SetReturnToTitle(1);
    const std::size_t nQueued = GetGameStateManager().GetQueueCount();
    CGameState* const pMain = Main();
    // Run the main state's update by hand twice, as two passes would.
    pMain->Update(nullptr, nullptr, nullptr);
    pMain->Update(nullptr, nullptr, nullptr);
    EXPECT_EQ(GetGameStateManager().GetQueueCount(), nQueued + 2) << "one return, one replace";
}

TEST_F(GameFlowStatesTest, TopButtonCommandsAreCarriedOutAndCleared)
{
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    CGameLayout* const pLayout = Main()->GetGameLayout();
    ASSERT_NE(pLayout, nullptr);

    struct SCase {
        std::int32_t m_nCommand;
        const char* m_pszPushed; // null: none
        int m_nMoves;            // camera moves it makes
        float m_fAngle;
        std::int32_t m_nLeft;    // the command word afterwards
    };
    const SCase kCases[] = {
        {CGameLayout::kCommandResetCamera, nullptr, 1, 3.1415927f, 0},
        {CGameLayout::kCommandHelp, "CHelpCommandState", 0, 0.0f, 0},
        {CGameLayout::kCommandInfoMenu, "CInfoMenuState", 0, 0.0f, 0},
        {CGameLayout::kCommandConfig, "CConfigDlgState", 0, 0.0f, 0},
        {CGameLayout::kCommandProgress, nullptr, 0, 0.0f, 1}, // the phases take it
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_nCommand);
        const int nMovesBefore = m_view.GetCameraCtrl().GetMoveCount();
        pLayout->SetPendingCommand(c.m_nCommand);
        Main()->Update(nullptr, nullptr, nullptr);
        EXPECT_EQ(pLayout->GetPendingCommand(), c.m_nLeft);
        EXPECT_EQ(m_view.GetCameraCtrl().GetMoveCount() - nMovesBefore, c.m_nMoves);
        if (c.m_nMoves != 0) {
            const SCameraMoveRequest& request = m_view.GetCameraCtrl().GetLastRequest();
            EXPECT_EQ(request.m_nFirstWord, 500);
            EXPECT_FLOAT_EQ(request.m_fAngle, c.m_fAngle);
            EXPECT_EQ(request.m_nFlag, 1);
        }
        if (c.m_pszPushed) {
            Update();
            EXPECT_NE(FindGameStateByName(c.m_pszPushed), nullptr);
            Update(); // the stand-in closes itself
            Update();
        }
        pLayout->SetPendingCommand(0);
    }
}

// Centring on the player needs the ruler's home foothold: without one
// nothing moves, and the word is cleared all the same.
TEST_F(GameFlowStatesTest, CentringOnThePlayerMovesOnlyWithARulerFoothold)
{
    m_world.Force(3);
    m_world.SetPlayerForce(3);
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    CGameLayout* const pLayout = Main()->GetGameLayout();
    ASSERT_FALSE(IsValidRecord(World().GetPlayerForce()->GetRulerFoothold()));
    pLayout->SetPendingCommand(CGameLayout::kCommandFocusPlayer);
    Main()->Update(nullptr, nullptr, nullptr);
    EXPECT_EQ(m_view.GetCameraCtrl().GetMoveCount(), 0);
    EXPECT_EQ(pLayout->GetPendingCommand(), 0);

    const int nHex = worldbuild::HexIdAt(10, 12);
    m_world.City(7, 3, nHex);
    World().GetPlayerForce()->GetRuler()->SetHomeFoothold(worldbuild::kHomeCity, 7);
    ASSERT_TRUE(IsValidRecord(World().GetPlayerForce()->GetRulerFoothold()));
    pLayout->SetPendingCommand(CGameLayout::kCommandFocusPlayer);
    Main()->Update(nullptr, nullptr, nullptr);
    ASSERT_EQ(m_view.GetCameraCtrl().GetMoveCount(), 1);
    const SCameraMoveRequest& request = m_view.GetCameraCtrl().GetLastRequest();
    const vexa::SVector4 centre = GetMapOverlay().GetHexPositionWithHeight(nHex);
    EXPECT_EQ(request.m_position, (std::array<float, 4>{centre.x, 0.0f, centre.z, centre.w}));
    EXPECT_EQ(request.m_nFirstWord, 500);
    EXPECT_FLOAT_EQ(request.m_fLimitA, -1.0f);
    EXPECT_FLOAT_EQ(request.m_fLimitB, -1.0f);
    EXPECT_FLOAT_EQ(request.m_fAngle, 62.83185308f);
}

// A hold asked with the camera move stops a running progress phase; without
// one the camera only moves.
TEST_F(GameFlowStatesTest, FocusingWithAHoldStopsOnlyARunningProgressPhase)
{
    FocusMapCameraOnHex(100, 1, 500, -1.0f, -1.0f);
    EXPECT_EQ(m_view.GetCameraCtrl().GetMoveCount(), 1);

    ASSERT_NO_FATAL_FAILURE(StartMainState());
    ASSERT_TRUE(UpdateUntilTop("CProgressState"));
    ASSERT_FALSE(Progress()->HasAnyPendingFlag());
    FocusMapCameraOnHex(100, 0, 500, -1.0f, -1.0f);
    EXPECT_FALSE(Progress()->HasAnyPendingFlag());
    FocusMapCameraOnHex(100, 1, 500, -1.0f, -1.0f);
    EXPECT_TRUE(Progress()->IsViewHeld());
    const GameDate before = Date();
    for (int i = 0; i < 10; ++i) Update();
    EXPECT_EQ(Date(), before) << "time stands still";
    Progress()->SetViewHold(0);
    for (int i = 0; i < CProgressState::IntervalForSpeed(2); ++i) Update();
    EXPECT_NE(Date(), before) << "the next tick came";
}

// Showing a shown layout or hiding one the tutorial keeps does nothing;
// otherwise the mode picks the slide, the fade or the plain switch.
TEST_F(GameFlowStatesTest, ShowGameLayoutSlidesFadesOrSwitches)
{
    ShowGameLayout(true, 1); // no main state: nothing
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    CGameLayout* const pLayout = Main()->GetGameLayout();
    ASSERT_FALSE(pLayout->IsShown()) << "created hidden";
    ShowGameLayout(true, 1);
    EXPECT_TRUE(pLayout->IsAnimePlaying("log_slide_in"));
    EXPECT_TRUE(pLayout->IsShown());
    const Names playing = pLayout->GetPlayingAnimes();
    ShowGameLayout(true, 1);
    EXPECT_EQ(pLayout->GetPlayingAnimes(), playing) << "already shown";

    GetTutorialState().m_nRunning = 1;
    GetTutorialState().m_restrictions[3] = 0x40;
    ShowGameLayout(false, 2);
    EXPECT_FALSE(pLayout->IsClosing()) << "the tutorial keeps it";
    GetTutorialState() = STutorialState{};
    ShowGameLayout(false, 2);
    EXPECT_TRUE(pLayout->IsAnimePlaying("log_fade_out"));
    EXPECT_TRUE(pLayout->IsShown()) << "shown until the fade has ended";
    pLayout->UpdateAnime();
    EXPECT_FALSE(pLayout->IsShown());
    ShowGameLayout(true, 0);
    EXPECT_TRUE(pLayout->IsShown());
    EXPECT_TRUE(pLayout->GetPlayingAnimes().empty());
}

// ---------------------------------------------------------------------------
// The progress phase

TEST(ProgressInterval, TheSpeedOptionSelectsTheUpdatesBetweenTicks)
{
    const std::pair<int, int> kCases[] = {{0, 16}, {1, 8}, {2, 4}, {-3, 16}, {7, 4}};
    for (const auto& [nOption, nInterval] : kCases) {
        EXPECT_EQ(CProgressState::IntervalForSpeed(nOption), nInterval) << nOption;
    }
}

// The first tick falls on the first update, the next ones every interval.
TEST_F(GameFlowStatesTest, TicksFollowTheSpeedFromTheFirstUpdate)
{
    for (const int nSpeed : {0, 1, 2}) {
        SCOPED_TRACE(nSpeed);
        GetGameStateManager().Shutdown(nullptr, nullptr);
        SetSpeed(nSpeed);
        const int nInterval = CProgressState::IntervalForSpeed(nSpeed);
        PushGameState<CProgressState>("CProgressState");
        std::vector<int> tickUpdates;
        for (int nUpdate = 1; nUpdate <= 2 * nInterval + 1; ++nUpdate) {
            const std::int64_t nBefore = Progress() ? Progress()->GetTicksRun() : 0;
            Update();
            ASSERT_NE(Progress(), nullptr);
            if (Progress()->GetTicksRun() != nBefore) tickUpdates.push_back(nUpdate);
        }
        EXPECT_EQ(tickUpdates, (std::vector<int>{1, 1 + nInterval, 1 + 2 * nInterval}));
    }
}

// The tick at hour 22 of the tenth day closes the phase (a new turn
// begins); a tick that only changes the day does not.
TEST_F(GameFlowStatesTest, OnlyTheTickIntoANewTenDayPeriodClosesThePhase)
{
    m_world.DateHour(200, 3, 4, 22);
    PushGameState<CProgressState>("CProgressState");
    Update();
    EXPECT_EQ(Date().m_nDay, 5);
    Update();
    EXPECT_EQ(StackNames(), (Names{"CProgressState"}));

    GetGameStateManager().Shutdown(nullptr, nullptr);
    m_world.DateHour(200, 3, 10, 22);
    const int nPeriods = World().GetElapsedTenDayPeriods();
    PushGameState<CProgressState>("CProgressState");
    Update();
    EXPECT_EQ(Date().m_nDay, 11);
    EXPECT_EQ(Date().m_nHour, 0);
    EXPECT_EQ(World().GetElapsedTenDayPeriods(), nPeriods + 1);
    Update();
    EXPECT_TRUE(StackNames().empty());
}

// A pause pressed while a tick stands in the middle of its steps: the tick
// goes on from the same step once time runs again.
TEST_F(GameFlowStatesTest, APauseInTheMiddleOfATickResumesAtTheSameStep)
{
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    ASSERT_TRUE(UpdateUntilTop("CProgressState"));
    // The progress phase's own question comes first, then one before each
    // step: the fifth answer stops the tick before step 3.
    CDuelFromNthQuestion duels(5);
    const worldbuild::CHookInstallation<IRuleDialogs, &SetRuleDialogs> installed(&duels);
    // Up to the update that starts a tick.
    const int nInterval = CProgressState::IntervalForSpeed(2);
    for (int i = 0; i < nInterval && Progress()->GetWaitCounter() % nInterval != 0; ++i) Update();
    ASSERT_EQ(Progress()->GetWaitCounter() % nInterval, 0);
    const GameDate before = Date();
    duels.Arm();
    Update();
    ASSERT_EQ(Progress()->GetStep(), 3);

    CGameLayout* const pLayout = Main()->GetGameLayout();
    pLayout->SetPendingCommand(CGameLayout::kCommandProgress);
    duels.Release();
    Update();
    EXPECT_TRUE(Progress()->IsPaused());
    EXPECT_EQ(pLayout->GetPendingCommand(), 0);
    EXPECT_EQ(pLayout->GetProgressButton().m_nMode, 0) << "the stopped look";
    for (int i = 0; i < 8; ++i) Update();
    EXPECT_EQ(Progress()->GetStep(), 3);
    EXPECT_EQ(Date(), before);

    pLayout->SetPendingCommand(CGameLayout::kCommandProgress);
    Update();
    EXPECT_FALSE(Progress()->IsPaused());
    EXPECT_EQ(pLayout->GetProgressButton().m_nMode, 1);
    EXPECT_EQ(Progress()->GetStep(), 0);
    EXPECT_EQ(Date().m_nHour, before.m_nHour + 2) << "the same tick finished";
}

// A duel holds the phase while it is shown.
TEST_F(GameFlowStatesTest, ADuelHoldsThePhase)
{
    CSwitchedDuels duels;
    const worldbuild::CHookInstallation<IRuleDialogs, &SetRuleDialogs> installed(&duels);
    PushGameState<CProgressState>("CProgressState");
    duels.m_bBusy = true;
    const GameDate before = Date();
    for (int i = 0; i < 10; ++i) Update();
    EXPECT_TRUE(Progress()->HasAnyPendingFlag());
    EXPECT_EQ(Date(), before);
    duels.m_bBusy = false;
    Update();
    EXPECT_FALSE(Progress()->HasAnyPendingFlag());
    EXPECT_EQ(Date().m_nHour, 2);
}

// A duel still shown when the progress phase leaves is stopped with it; a
// phase that leaves without one stops nothing.
TEST_F(GameFlowStatesTest, ADuelStillShownEndsWithTheProgressPhase)
{
    CSwitchedDuels duels;
    const worldbuild::CHookInstallation<IRuleDialogs, &SetRuleDialogs> installed(&duels);
    DuelManager& duel = DuelManager::GetInstance();
    for (const bool bShown : {false, true}) {
        PushGameState<CProgressState>("CProgressState");
        Update();
        ASSERT_NE(Progress(), nullptr);
        duels.m_bBusy = bShown;
        const std::int32_t nStops = duel.GetStopCount();
        RequestCloseTopState();
        Update();
        EXPECT_EQ(Progress(), nullptr);
        EXPECT_EQ(duel.GetStopCount(), nStops + (bShown ? 1 : 0)) << bShown;
        duels.m_bBusy = false;
    }
}

// Queued cut-in scenes hold the progress phase's ticks and get their play
// step there; the main state plays them during the strategy phase only; the
// strategy phase leaves no cut-in flight for the camera.
class CQueuedCutIns final : public IRuleDialogs {
public:
    bool IsDirectionManagerBusy() const override { return m_bQueued; }
    bool m_bQueued = false;
};

TEST_F(GameFlowStatesTest, CutInScenesPlayDuringTheStrategyPhaseAndHoldTheProgress)
{
    CQueuedCutIns cutIns;
    const worldbuild::CHookInstallation<IRuleDialogs, &SetRuleDialogs> installed(&cutIns);
    CDirectionManager& direction = CDirectionManager::GetInstance();
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    RequestCutInCamera();
    std::int32_t nPlays = direction.GetPlayStepCount();
    Update(); // pushes the strategy phase
    EXPECT_EQ(Main()->GetPhase(), 2);
    EXPECT_EQ(direction.GetPlayStepCount(), nPlays + 1) << "played in the strategy phase";
    ASSERT_TRUE(UpdateUntilTop("CProgressState"));
    EXPECT_FALSE(IsCutInCameraRequested()) << "cleared as the strategy phase left";

    cutIns.m_bQueued = true;
    const GameDate before = Date();
    nPlays = direction.GetPlayStepCount();
    for (int i = 0; i < 10; ++i) Update();
    EXPECT_EQ(Date(), before) << "no tick while scenes are queued";
    EXPECT_EQ(direction.GetPlayStepCount(), nPlays + 10) << "the progress phase plays them, the main state not";
    cutIns.m_bQueued = false;
    nPlays = direction.GetPlayStepCount();
    for (int i = 0; i < 8 && Date() == before; ++i) Update();
    EXPECT_EQ(Date().m_nHour, before.m_nHour + 2) << "time runs on at the speed's interval";
    EXPECT_EQ(direction.GetPlayStepCount(), nPlays);
}

// The tutorial's records are made for the game; while a tutorial runs the
// main layout and its top parts are its targets until the game leaves, and
// its step runs at every update of the main state.
TEST_F(GameFlowStatesTest, TheTutorialRecordsFollowTheMainState)
{
    const STutorialNotes before = GetTutorialNotes();
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    EXPECT_EQ(GetTutorialNotes().m_nRecordsCreated, before.m_nRecordsCreated + 1);
    EXPECT_EQ(GetTutorialTargetSlot(ETutorialTargetSlot::MainLayout), nullptr) << "no tutorial runs";
    EXPECT_EQ(GetTutorialTargetSlot(ETutorialTargetSlot::TopLayout), nullptr);
    EXPECT_EQ(GetTutorialNotes().m_nSteps, before.m_nSteps) << "no step without a tutorial";
    GetGameStateManager().Shutdown(nullptr, nullptr);

    GetTutorialState().m_nRunning = 1;
    GetGameStateManager().Initialize(nullptr);
    PushGameState<CGameState>("CGameState");
    Update();
    ASSERT_NE(Main(), nullptr);
    CGameLayout* const pLayout = Main()->GetGameLayout();
    EXPECT_EQ(GetTutorialTargetSlot(ETutorialTargetSlot::MainLayout), pLayout);
    EXPECT_EQ(GetTutorialTargetSlot(ETutorialTargetSlot::TopLayout), &pLayout->GetTopLayout());
    EXPECT_EQ(GetTutorialTargetSlot(ETutorialTargetSlot::TopButtonGroup), &pLayout->GetTopButtonGroup());
    const std::int32_t nSteps = GetTutorialNotes().m_nSteps;
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_EQ(GetTutorialNotes().m_nSteps, nSteps + 3);
    GetGameStateManager().Shutdown(nullptr, nullptr);
    EXPECT_EQ(GetTutorialTargetSlot(ETutorialTargetSlot::MainLayout), nullptr);
    EXPECT_EQ(GetTutorialTargetSlot(ETutorialTargetSlot::TopLayout), nullptr);
    EXPECT_EQ(GetTutorialTargetSlot(ETutorialTargetSlot::TopButtonGroup), nullptr);
    GetTutorialState() = STutorialState{};
}

// The top layout's offset panel is reached through the main state (null,
// and nothing done, without one); the progress refreshes it at every update
// on top, also while time stands still.
TEST_F(GameFlowStatesTest, TheTopLayoutsOffsetPanelFollowsTheMainStateAndTheProgress)
{
    EXPECT_EQ(GetMainGameSubPanel(), nullptr);
    RefreshMainTopLayoutFor(this); // no main state: nothing happens
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    CMainTopLayoutOffset* const pPanel = GetMainGameSubPanel();
    ASSERT_EQ(pPanel, &Main()->GetGameLayout()->GetTopOffsetLayout());
    const int nRecord = 7;
    RefreshMainTopLayoutFor(&nRecord);
    EXPECT_EQ(pPanel->GetShownRecord(), &nRecord);

    CSwitchedDuels duels;
    const worldbuild::CHookInstallation<IRuleDialogs, &SetRuleDialogs> installed(&duels);
    ASSERT_TRUE(UpdateUntilTop("CProgressState"));
    duels.m_bBusy = true; // time stands still
    const std::int32_t nBefore = pPanel->GetRefreshCount();
    for (int i = 0; i < 4; ++i) Update();
    EXPECT_EQ(pPanel->GetRefreshCount(), nBefore + 4);
    duels.m_bBusy = false;
}

// The progress button's hint follows the running phase: the player's turn,
// or the progress by the button's look; none between them. While a
// progress phase runs, a new look sets the hint afresh.
TEST_F(GameFlowStatesTest, TheProgressButtonsHintFollowsThePhase)
{
    using Hint = CGameLayout::SBalloonHint;
    using EKind = Hint::EKind;
    CGameLayout layout;
    ASSERT_TRUE(layout.Create(0, 0, nullptr));
    const void* const pButton = &layout.GetProgressButton();
    struct Case {
        const char* pszState;
        int nMode;
        Hint hint;
    };
    const Case cases[] = {
        {nullptr, 1, {}},
        {"CUserStrategyState", 0, {EKind::GameMessage, 10468}},
        {"CProgressState", 0, {EKind::GameMessage, 10469}},
        {"CProgressState", 1, {EKind::GameMessage, 10470}},
    };
    for (const Case& c : cases) {
        if (c.pszState) PushGameState<CPendingFlowState>(c.pszState);
        Update();
        layout.GetProgressButton().m_nMode = c.nMode;
        EXPECT_EQ(layout.GetBalloonHintFor(pButton), c.hint) << (c.pszState ? c.pszState : "none") << c.nMode;
        if (c.pszState) {
            // The look changes: the balloon keeps showing, with the new text.
            layout.GetBalloonLayout().SetVisible(true);
            layout.UpdateProgressButtonMode(1 - c.nMode);
            EXPECT_TRUE(layout.GetBalloonLayout().IsVisible());
            RequestCloseTopState();
            Update();
        }
    }
    layout.Terminate(nullptr);
}

// The tutorial's end is answered once with the advice screen; the player's
// loss (not in an all-AI game) too, and its advice ends the game.
TEST_F(GameFlowStatesTest, MilestonesPushTheAdviceScreen)
{
    m_world.Date(194, 6, 1); // before the deadline
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    ASSERT_TRUE(UpdateUntilTop("CProgressState"));
    GetCampaignMilestones().m_nTutorialEnded = 1;
    Update();
    EXPECT_EQ(GetCampaignMilestones().m_nMainBattle, 1);
    Update();
    EXPECT_EQ(TopName(), "CStrategyAdviceState");
    Update();
    Update();
    EXPECT_EQ(TopName(), "CProgressState");
    EXPECT_EQ(Main()->IsReturnToTitleRequested(), 0);

    GetCampaignMilestones().m_nPlayerLost = 1;
    Update();
    Update();
    EXPECT_EQ(TopName(), "CStrategyAdviceState");
    Update(); // the advice asks for the title
    EXPECT_EQ(Main()->IsReturnToTitleRequested(), 1);
    for (int i = 0; i < 4; ++i) Update();
    EXPECT_EQ(StackNames(), (Names{"CTitleState"}));
}

// A captured castle is answered with the advice screen before the tick:
// the clock stands still until the advice has closed, and the advice comes
// once.
TEST_F(GameFlowStatesTest, ACapturedCastleHoldsTheTickForTheAdvice)
{
    PushGameState<CProgressState>("CProgressState");
    Update();
    const GameDate before = Date();
    GetCampaignMilestones().m_nCastleCaptured = 1;
    Update();
    Update();
    EXPECT_EQ(TopName(), "CStrategyAdviceState");
    EXPECT_EQ(Date(), before);
    int nAdvicePushes = 0;
    std::string previous = TopName();
    for (int i = 0; i < 3 * CProgressState::IntervalForSpeed(2); ++i) {
        Update();
        if (TopName() == "CStrategyAdviceState" && previous != TopName()) ++nAdvicePushes;
        previous = TopName();
    }
    EXPECT_EQ(nAdvicePushes, 0);
    EXPECT_EQ(GetCampaignMilestones().m_nCastleCaptured, 0);
    EXPECT_NE(Date(), before) << "the ticks went on";
}

// A click on a city hex opens its information screen, which holds time
// until it closes; a click on an empty hex opens nothing.
TEST_F(GameFlowStatesTest, AHexClickOpensACitysInformationAndHoldsTimeUntilItCloses)
{
    m_world.Force(2);
    const int nCityHex = worldbuild::HexIdAt(10, 10);
    m_world.City(7, 2, nCityHex);
    PushGameState<CProgressState>("CProgressState");
    Update();
    ASSERT_TRUE(m_view.HasHexCallback());
    m_view.ClickHex(worldbuild::HexIdAt(30, 30));
    EXPECT_FALSE(Progress()->IsHexInfoOpen());
    m_view.ClickHex(nCityHex);
    EXPECT_TRUE(Progress()->IsHexInfoOpen());
    EXPECT_TRUE(Progress()->HasAnyPendingFlag());
    Update();
    ASSERT_EQ(StackNames(), (Names{"CProgressState", "CStrategyEnemyCityHexState"}));
    const auto* const pInfo = dynamic_cast<const CRequestedGameState*>(GetGameStateManager().GetTopState());
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->GetParams()[0], 7);
    Update(); // the stand-in screen closes
    Update();
    EXPECT_EQ(StackNames(), (Names{"CProgressState"}));
    EXPECT_FALSE(Progress()->IsHexInfoOpen());
}

// A click on an army unit opens its information with the group linked to
// it for the zoom level (the unit its link names first), or with the unit
// alone where the zoom level has no links; from zoom level 6 on no unit
// information opens.
TEST_F(GameFlowStatesTest, AUnitClickShowsItsLinkedGroupForTheZoomLevel)
{
    m_world.Force(2);
    CArmyUnitData& hub = m_world.ForceArmyUnit(1, 2, worldbuild::HexIdAt(10, 10));
    CArmyUnitData& clicked = m_world.ForceArmyUnit(2, 2, worldbuild::HexIdAt(12, 10));
    clicked.SetLinkedUnit(1, 1); // zoom level 4: link slot 4, entry 1
    struct SCase {
        int m_nZoom;
        std::vector<const CArmyUnitData*> m_expected; // empty: no screen opens
    };
    const SCase kCases[] = {
        {4, {&hub, &clicked}},
        {2, {&clicked}},
        {6, {}},
    };
    PushGameState<CProgressState>("CProgressState");
    Update();
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_nZoom);
        m_view.SetZoomLevel(c.m_nZoom);
        m_view.ClickHex(clicked.GetHexId());
        ASSERT_EQ(Progress()->IsHexInfoOpen(), !c.m_expected.empty());
        if (c.m_expected.empty()) continue;
        const std::vector<CArmyUnitData*>& units = Progress()->GetHexInfoUnits();
        EXPECT_EQ(std::vector<const CArmyUnitData*>(units.begin(), units.end()), c.m_expected);
        ASSERT_TRUE(UpdateUntilTop("CStrategyEnemyArmyUnitHexState"));
        ASSERT_TRUE(UpdateUntilTop("CProgressState"));
        Update();
        EXPECT_FALSE(Progress()->IsHexInfoOpen());
    }
    m_view.SetZoomLevel(CStrategyMapView::kDefaultZoomLevel);
}

// While a game runs the map's info panels lose their outside-game flag and
// the hex summary panels exist; the game's start shows the world's season
// on the map; the game log's records reach the main layout's log. Leaving
// the game puts the flag back, takes the panels down and resets the
// tutorial's records.
TEST_F(GameFlowStatesTest, TheMapPresentationFollowsTheRunningGame)
{
    CMapInfoBaseManager& info = *GetMapInfoBaseManager();
    info.SetDisplayFlag(2);
    m_world.Date(200, 7, 1); // summer: season 2
    MapSeasonController::ApplySeason(-1, true);
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    EXPECT_EQ(info.GetDisplayFlags() & 2u, 0u);
    EXPECT_TRUE(MapPickSummaryPanels::Exist());
    EXPECT_EQ(MapSeasonController::GetAppliedSeason(), 2);

    const CLogData* const pRecord = GetGorvData()->GetLog(3);
    ASSERT_NE(pRecord, nullptr);
    Main()->AddLogEntry(*pRecord);
    EXPECT_EQ(Main()->GetGameLayout()->GetLogRecords(), std::vector<int>{pRecord->GetId()});

    // A tutorial game's records go with it.
    GetTutorialState().m_nRunning = 1;
    PushTutorialEvent(17);
    GetGameStateManager().Shutdown(nullptr, nullptr);
    EXPECT_NE(info.GetDisplayFlags() & 2u, 0u);
    EXPECT_FALSE(MapPickSummaryPanels::Exist());
    EXPECT_FALSE(IsTutorialRunning());
    EXPECT_EQ(GetTutorialEventDepth(), 0u);
}

// The log layout keeps the latest records only.
TEST(GameLayoutLog, TheLogKeepsTheLatestRecords)
{
    CGameLayout layout;
    layout.Create(0, 0, nullptr);
    const int nTotal = static_cast<int>(CGameLayout::kLogRecordLimit) + 3;
    for (int n = 1; n <= nTotal; ++n) layout.AddLogRecord(n);
    ASSERT_EQ(layout.GetLogRecords().size(), CGameLayout::kLogRecordLimit);
    EXPECT_EQ(layout.GetLogRecords().front(), 4);
    EXPECT_EQ(layout.GetLogRecords().back(), nTotal);
    layout.Terminate(nullptr);
    EXPECT_TRUE(layout.GetLogRecords().empty());
}

// The progress phase on top picks hexes, draws the person lines, the target
// arrows and the link lines, and each tick asks the positional sounds to
// follow; covered by an information screen it stops all of them, and
// opened again it goes on.
TEST_F(GameFlowStatesTest, ACoveredProgressPhaseStopsItsMapWork)
{
    m_world.Force(2);
    const int nCityHex = worldbuild::HexIdAt(10, 10);
    m_world.City(7, 2, nCityHex);
    const std::int32_t nRefreshes = GetSE3DRefreshCount();
    PushGameState<CProgressState>("CProgressState");
    Update();
    EXPECT_TRUE(MapPickState::IsPickingEnabled());
    EXPECT_FALSE(ArePersonLinesSuppressed());
    EXPECT_TRUE(GetTargetArrowManager().IsShown());
    EXPECT_TRUE(GetArmyLinkManager().IsShown());
    EXPECT_EQ(GetSE3DRefreshCount(), nRefreshes + 1) << "one tick ran";

    m_view.ClickHex(nCityHex);
    Update();
    ASSERT_EQ(TopName(), "CStrategyEnemyCityHexState");
    EXPECT_FALSE(MapPickState::IsPickingEnabled());
    EXPECT_TRUE(ArePersonLinesSuppressed());
    EXPECT_FALSE(GetTargetArrowManager().IsShown());
    EXPECT_FALSE(GetArmyLinkManager().IsShown());
    EXPECT_FALSE(m_view.HasHexCallback());
    EXPECT_FALSE(Progress()->GetLayout()->IsRegistered());

    ASSERT_TRUE(UpdateUntilTop("CProgressState"));
    Update();
    EXPECT_TRUE(MapPickState::IsPickingEnabled());
    EXPECT_FALSE(ArePersonLinesSuppressed());
    EXPECT_TRUE(GetTargetArrowManager().IsShown());
    EXPECT_TRUE(Progress()->GetLayout()->IsRegistered());
}

// While a tutorial runs the progress and turn phases put their tutorial
// event on the tutorial's stack for as long as they run; without one the
// stack stays as it is.
TEST_F(GameFlowStatesTest, ThePhasesPushTheirTutorialEventWhileATutorialRuns)
{
    struct SCase {
        const char* m_pszPhase;
        bool m_bTutorial;
        std::int32_t m_nEvent; // -1: none pushed
    };
    const SCase kCases[] = {
        {"CProgressState", true, 2},
        {"CTurnState", true, 9},
        {"CProgressState", false, -1},
        {"CTurnState", false, -1},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.m_pszPhase << (c.m_bTutorial ? " tutorial" : ""));
        GetTutorialState().m_nRunning = c.m_bTutorial ? 1 : 0;
        std::int32_t nWhileRunning = -2;
        if (std::string(c.m_pszPhase) == "CProgressState") {
            PushGameState<CProgressState>("CProgressState");
            Update();
            nWhileRunning = GetTopTutorialEvent();
            ASSERT_NE(Progress(), nullptr);
            EXPECT_TRUE(Progress()->GetLayout()->IsRegistered());
        } else {
            // The turn state runs and closes in its first update.
            CTurnState turn;
            ASSERT_TRUE(turn.OnEnter(nullptr, nullptr));
            nWhileRunning = GetTopTutorialEvent();
            turn.OnLeave(nullptr, nullptr);
        }
        GetGameStateManager().Shutdown(nullptr, nullptr);
        EXPECT_EQ(nWhileRunning, c.m_nEvent);
        EXPECT_EQ(GetTutorialEventDepth(), 0u);
    }
    GetTutorialState().m_nRunning = 0;
}

// ---------------------------------------------------------------------------
// The strategy phase

TEST_F(GameFlowStatesTest, OnlyThePlayerInTheOrderGetsOneTurnAndThePhaseCloses)
{
    CForceData& player = m_world.Force(3);
    m_world.SetPlayerForce(3);
    World().SetListedForces(std::vector<CForceData*>{&player});
    EXPECT_FALSE(IsUserStrategyStateInPlay());
    PushGameState<CStrategyState>("CStrategyState");
    Update();
    Update();
    // The first turn's explanation talks above the player's turn, then ends.
    ASSERT_TRUE(UpdateUntilTop("CUserStrategyState"));
    EXPECT_EQ(StackNames(), (Names{"CStrategyState", "CUserStrategyState"}));
    Update();
    EXPECT_TRUE(IsUserStrategyStateInPlay()) << "a new game's first turn has no reports to show";
    RequestCloseTopState(); // the player's turn ends
    Update();
    Update();
    Update();
    EXPECT_TRUE(StackNames().empty());
}

// The strategy turns pushed for an order of a computer force, the player,
// a destroyed force and a second computer force; with the all-AI flag the
// player's force too goes to the AI; after a load into the turn the order
// starts at the player.
TEST_F(GameFlowStatesTest, StrategyTurnsFollowTheOrder)
{
    struct SCase {
        const char* m_pszName;
        bool m_bAllAi;
        bool m_bResumed;
        std::vector<int> m_expectedForces; // 0: the player's own turn state
    };
    const SCase kCases[] = {
        {"plain", false, false, {2, 0, 5}},
        {"all AI", true, false, {2, 3, 5}},
        {"resumed", false, true, {0, 5}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszName);
        GetGameStateManager().Shutdown(nullptr, nullptr);
        m_world.ResetWorld();
        CForceData& a = m_world.Force(2);
        CForceData& player = m_world.Force(3);
        CForceData& gone = m_world.Force(4);
        CForceData& b = m_world.Force(5);
        m_world.SetPlayerForce(3);
        World().SetListedForces(std::vector<CForceData*>{&a, &player, &gone, &b});
        World().SetStateFlags(c.m_bAllAi ? 1 : 0);
        World().SetResumedWord(c.m_bResumed ? 1 : 0);
        gone.SetRuler(0);
        ASSERT_FALSE(IsValidRecord(&gone));

        PushGameState<CStrategyState>("CStrategyState");
        std::vector<int> turns;
        // Each computer turn polls its AI job until it is done, which on a
        // loaded machine takes a number of updates no one can tell.
        for (int i = 0; i < 5000; ++i) {
            Update();
            if (StackNames().empty()) break;
            const IGameState* const pTop = GetGameStateManager().GetTopState();
            if (const auto* pOther = dynamic_cast<const COtherStrategyState*>(pTop)) {
                if (turns.empty() || turns.back() != pOther->GetForce()->GetId()) {
                    turns.push_back(pOther->GetForce()->GetId());
                }
            } else if (pTop && std::string(pTop->m_szName) == "CUserStrategyState") {
                turns.push_back(0);
                RequestCloseTopState();
            }
        }
        EXPECT_EQ(turns, c.m_expectedForces);
        EXPECT_TRUE(StackNames().empty());
    }
}

// The "turn_end" banner slides in while a computer force is on turn (from
// the phase's opening when the first force is a computer's) and goes once
// the player's turn is pushed.
TEST_F(GameFlowStatesTest, TheTurnEndBannerFollowsTheComputerForcesTurns)
{
    CForceData& a = m_world.Force(2);
    CForceData& player = m_world.Force(3);
    m_world.SetPlayerForce(3);
    World().SetListedForces(std::vector<CForceData*>{&a, &player});
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    CGameLayout* const pLayout = Main()->GetGameLayout();
    ASSERT_TRUE(UpdateUntilTop("COtherStrategyState"));
    const auto* const pStrategy = dynamic_cast<const CStrategyState*>(FindGameStateByName("CStrategyState"));
    ASSERT_NE(pStrategy, nullptr);
    EXPECT_TRUE(pStrategy->IsTurnEndShown());
    EXPECT_TRUE(pLayout->GetForceStrategyLayout().m_bShown);
    ASSERT_TRUE(UpdateUntilTop("CStrategyState")); // the computer's turn ended
    EXPECT_TRUE(pStrategy->IsTurnEndShown());
    EXPECT_TRUE(pLayout->GetForceStrategyLayout().m_bShown);
    ASSERT_TRUE(UpdateUntilTop("CUserStrategyState"));
    EXPECT_FALSE(pStrategy->IsTurnEndShown());
    EXPECT_EQ(pStrategy->GetForceOnTurn(), &player);
}

// A force destroyed during an earlier force's turn gets none.
TEST_F(GameFlowStatesTest, AForceDestroyedDuringThePhaseIsSkipped)
{
    CForceData& a = m_world.Force(2);
    CForceData& b = m_world.Force(5);
    m_world.SetPlayerForce(9);
    World().SetListedForces(std::vector<CForceData*>{&a, &b});
    PushGameState<CStrategyState>("CStrategyState");
    Update();
    Update();
    const auto* const pFirst = dynamic_cast<const COtherStrategyState*>(GetGameStateManager().GetTopState());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetForce(), &a);
    b.SetRuler(0); // destroyed while force 2 acts
    for (int i = 0; i < 5000 && !StackNames().empty(); ++i) {
        Update();
        const auto* const pOther = dynamic_cast<const COtherStrategyState*>(GetGameStateManager().GetTopState());
        if (pOther) {
            EXPECT_EQ(pOther->GetForce(), &a);
        }
    }
    EXPECT_TRUE(StackNames().empty());
}

// The phase starts from the engagements standing on the map, without the
// facility shots of the last phase, and shows its turn order on the main
// layout: the force next on turn highlighted each time the phase is back
// on top, the list complete after the last force.
TEST_F(GameFlowStatesTest, TheStrategyPhaseStartsAfreshAndShowsItsTurnOrder)
{
    CForceData& a = m_world.Force(2);
    CForceData& b = m_world.Force(5);
    m_world.SetPlayerForce(9);
    World().SetListedForces(std::vector<CForceData*>{&a, &b});
    GetFacilityEffectManager().AddEffect(7);
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    const CGameLayout& layout = *Main()->GetGameLayout();
    ASSERT_TRUE(UpdateUntilTop("CStrategyState"));
    EXPECT_TRUE(GetFacilityEffectManager().GetEffects().empty());
    EXPECT_EQ(layout.GetForceList().m_forceIds, (std::vector<int>{2, 5}));
    EXPECT_EQ(layout.GetForceList().m_nHighlighted, 0);

    std::vector<int> highlighted;
    bool bComplete = false;
    for (int i = 0; i < 5000 && FindGameStateByName("CStrategyState"); ++i) {
        Update();
        if (TopName() == "CStrategyState") {
            highlighted.push_back(layout.GetForceList().m_nHighlighted);
            bComplete = layout.GetForceList().m_bComplete;
        }
    }
    highlighted.erase(std::unique(highlighted.begin(), highlighted.end()), highlighted.end());
    EXPECT_EQ(highlighted, (std::vector<int>{1, -1}));
    EXPECT_TRUE(bComplete);
}

// While the map's panels are still laid out for the last force the next
// force waits; a computer force's turn raises the layout manager's flag,
// which the phase clears when it is back on top.
TEST_F(GameFlowStatesTest, ABusyMapLayoutHoldsTheNextForce)
{
    CForceData& a = m_world.Force(2);
    m_world.SetPlayerForce(9);
    World().SetListedForces(std::vector<CForceData*>{&a});
    m_world.DateAfterTurns(200, 3, 1); // no first explanation
    CMapLayoutManager& layouts = CMapLayoutManager::GetInstance();
    layouts.SetBusy(true);
    PushGameState<CStrategyState>("CStrategyState");
    for (int i = 0; i < 5; ++i) Update();
    const Names held = StackNames();
    layouts.SetBusy(false);
    EXPECT_EQ(held, (Names{"CStrategyState"}));
    ASSERT_TRUE(UpdateUntilTop("COtherStrategyState", 2));
    EXPECT_TRUE(layouts.GetOtherForceFlag());
    ASSERT_TRUE(UpdateUntilTop("CStrategyState")); // the AI job ended
    EXPECT_FALSE(layouts.GetOtherForceFlag());
}

// A computer force's turn draws the target arrows and link lines while it
// is on top and takes them, and the map picking, away when covered.
TEST_F(GameFlowStatesTest, AComputerTurnDrawsTheMapMarksUntilCovered)
{
    CForceData& a = m_world.Force(2);
    PushGameState<COtherStrategyState>("COtherStrategyState", &a);
    Update();
    EXPECT_TRUE(GetTargetArrowManager().IsShown());
    EXPECT_TRUE(GetArmyLinkManager().IsShown());
    EXPECT_TRUE(MapPickState::IsPickingEnabled());
    PushGameState<CPendingFlowState>("CCoveringState");
    Update();
    EXPECT_FALSE(GetTargetArrowManager().IsShown());
    EXPECT_FALSE(GetArmyLinkManager().IsShown());
    EXPECT_FALSE(MapPickState::IsPickingEnabled());
}

// A computer force's turn fades the main layout out when a state is pushed
// above it and back in when that state closes; a layout already hidden or
// shown is left as it is.
TEST_F(GameFlowStatesTest, AComputerTurnFadesTheMainLayoutAroundACoveringState)
{
    CForceData& a = m_world.Force(2);
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    CGameLayout& layout = *Main()->GetGameLayout();
    PushGameState<COtherStrategyState>("COtherStrategyState", &a);
    Update();
    ASSERT_EQ(TopName(), "COtherStrategyState");
    EXPECT_FALSE(layout.IsShown()) << "its own push shows nothing";
    layout.SetVisible(true);
    layout.SetAnimeSteps(3);
    PushGameState<CPendingFlowState>("CCoveringState");
    Update();
    EXPECT_TRUE(layout.IsAnimePlaying("log_fade_out"));
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_FALSE(layout.IsShown()) << "hidden once the fade has ended";
    RequestCloseTopState();
    Update();
    EXPECT_TRUE(layout.IsShown());
    EXPECT_TRUE(layout.IsAnimePlaying("log_fade_in"));
}

// ---------------------------------------------------------------------------
// The turn phase

TEST_F(GameFlowStatesTest, TheTurnPhaseRunsItsStepsInOneUpdateAndCloses)
{
    const CTurnStepRecorder recorder;
    PushGameState<CTurnState>("CTurnState");
    Update();
    EXPECT_FALSE(recorder.m_turnSteps.empty());
    EXPECT_EQ(recorder.m_turnSteps.front(), 9);
    const std::size_t nSteps = recorder.m_turnSteps.size();
    Update();
    EXPECT_TRUE(StackNames().empty());
    EXPECT_EQ(recorder.m_turnSteps.size(), nSteps) << "one run per phase";
}

// A turn that ends the game (the calendar ran out) sends the running game
// back to the title.
TEST_F(GameFlowStatesTest, ATurnThatEndsTheGameReturnsToTheTitle)
{
    const worldbuild::CRecordingRuleDialogs dialogs;
    m_world.Date(351, 1, 1);
    ASSERT_NO_FATAL_FAILURE(StartMainState());
    PushGameState<CTurnState>("CTurnState");
    Update(); // the turn state enters above the main state
    ASSERT_EQ(TopName(), "CTurnState");
    Update(); // the turn steps run
    EXPECT_EQ(Main()->IsReturnToTitleRequested(), 1);
    for (int i = 0; i < 4; ++i) Update();
    EXPECT_EQ(StackNames(), (Names{"CTitleState"}));
}

// ---------------------------------------------------------------------------
// Headless: the root state, the title, the main game state and two turns
// of an all-AI game, in which no player's screen is ever pushed.

TEST_F(GameFlowStatesTest, TheRootRunsTwoTurnsOfAnAllAiGameWithoutScreens)
{
    CForceData& a = m_world.Force(2);
    CForceData& player = m_world.Force(3);
    m_world.SetPlayerForce(3);
    World().SetListedForces(std::vector<CForceData*>{&a, &player});
    World().SetStateFlags(1);
    PushGameState<CRootState>("CRootState");
    ASSERT_TRUE(UpdateUntilTop("CTitleState"));
    // The headless title: the game is set up and the title gives way.
    SetGameStartInitializationComplete(true);
    GetGameStateManager().RequestReplaceTop<CGameState>("CGameState", gamestate_detail::NoParam{}, {});

    std::vector<int> turns;
    int nTurnPhases = 0;
    std::string previousTop;
    for (int nUpdate = 0; nUpdate < 5000 && nTurnPhases < 2; ++nUpdate) {
        Update();
        const std::string top = TopName();
        ASSERT_NE(top, "CUserStrategyState");
        if (top != previousTop) {
            if (top == "CTurnState") ++nTurnPhases;
            if (const auto* pOther = dynamic_cast<const COtherStrategyState*>(GetGameStateManager().GetTopState())) {
                turns.push_back(pOther->GetForce()->GetId());
            }
        }
        previousTop = top;
    }
    EXPECT_EQ(nTurnPhases, 2);
    EXPECT_EQ(turns, (std::vector<int>{2, 3, 2, 3}));
    ASSERT_GE(StackNames().size(), 3u);
    EXPECT_EQ(StackNames()[0], "CRootState");
    EXPECT_EQ(StackNames()[1], "CTivorGameState");
    EXPECT_EQ(StackNames()[2], "CGameState");
    EXPECT_EQ(World().GetElapsedTenDayPeriods(), 2);
    GetGameStateManager().Shutdown(nullptr, nullptr);
    SetGameStartInitializationComplete(false);
}

// A new game's first strategy phase runs the first explanation: headless
// its flight is dropped, the phase goes on to the forces, the talk opens
// above the player's turn on the opening day and ends by itself, and the
// explanation is done when the phase ends. Headless the tutorial question
// is answered "no": the date jumps to the restart day, whose talk the
// player's turn then opens. A later turn starts none.
TEST_F(GameFlowStatesTest, ANewGamesFirstStrategyPhaseRunsTheFirstExplanationThrough)
{
    CForceData& a = m_world.Force(2);
    CForceData& player = m_world.Force(3);
    m_world.SetPlayerForce(3);
    World().SetListedForces(std::vector<CForceData*>{&a, &player});
    GameDate opening{};
    DaysToGameDate(opening, kFirstExplainOpeningDay);
    World().SetCurrentDate(opening);
    ASSERT_EQ(World().GetElapsedTenDayPeriods(), 0);
    ASSERT_NO_FATAL_FAILURE(StartMainState());

    ASSERT_TRUE(UpdateUntilTop("CStrategyState"));
    const auto* const pPhase = dynamic_cast<const CStrategyState*>(FindGameStateByName("CStrategyState"));
    ASSERT_NE(pPhase, nullptr);
    ASSERT_NE(pPhase->GetExplain(), nullptr) << "the first turn of a new game";
    EXPECT_EQ(pPhase->GetExplain()->GetMotion(), nullptr) << "no camera: the flight is dropped";
    EXPECT_EQ(m_view.GetFlags() & CStrategyMapView::kFlagExplained, 0);

    std::vector<Names> talkStacks;
    Names others;
    int nTalks = 0;
    std::string previousTop;
    bool bTalking = false;
    for (int nUpdate = 0; nUpdate < 500 && TopName() != "CProgressState"; ++nUpdate) {
        Update();
        const std::string top = TopName();
        const bool bTalk = GetGameStateManager().HasState("CStrategyFirstExplainTalkState");
        if (bTalk && !bTalking) {
            ++nTalks;
            talkStacks.push_back(StackNames());
        }
        bTalking = bTalk;
        if (top != previousTop) {
            if (const auto* pOther = dynamic_cast<const COtherStrategyState*>(GetGameStateManager().GetTopState()))
                others.push_back(std::to_string(pOther->GetForce()->GetId()));
        }
        // The player ends his turn once the talk is over.
        if (top == "CUserStrategyState" && !GetGameStateManager().HasState("CStrategyFirstExplainTalkState") &&
            previousTop == "CUserStrategyState")
            RequestCloseTopState();
        previousTop = top;
    }
    ASSERT_EQ(TopName(), "CProgressState") << "the strategy phase went on through the explanation";
    EXPECT_EQ(nTalks, 2) << "the opening talk, then the restart talk";
    for (const Names& talkStack : talkStacks) {
        const auto talk = std::find(talkStack.begin(), talkStack.end(), "CStrategyFirstExplainTalkState");
        ASSERT_GE(talk - talkStack.begin(), 2);
        EXPECT_EQ(*(talk - 2), "CStrategyState");
        EXPECT_EQ(*(talk - 1), "CUserStrategyState") << "the talk opens above the player's turn";
    }
    EXPECT_EQ(GameDateToDays(World().GetCurrentDate()), kFirstExplainRestartDay);
    EXPECT_EQ(others, (Names{"2"})) << "the computer force went before the player";
    EXPECT_EQ(m_view.GetFlags() & CStrategyMapView::kFlagExplained, CStrategyMapView::kFlagExplained)
        << "the talk's end finished the explanation";
    EXPECT_FALSE(GetGameStateManager().HasState("CStrategyState"));

    // The next turn's strategy phase starts none.
    ASSERT_TRUE(UpdateUntilTop("CStrategyState", 2000));
    EXPECT_NE(World().GetElapsedTenDayPeriods(), 0);
    EXPECT_EQ(dynamic_cast<const CStrategyState*>(FindGameStateByName("CStrategyState"))->GetExplain(), nullptr);
    GetGameStateManager().Shutdown(nullptr, nullptr);
}

TEST_F(GameFlowStatesTest, NoFirstExplanationInATutorialALoadedTurnOrALaterTurn)
{
    struct SCase {
        const char* m_pszName;
        bool m_bTutorial;
        std::int32_t m_nResumed;
        int m_nTurns;
    };
    const SCase kCases[] = {
        {"tutorial", true, 0, 0},
        {"loaded", false, 1, 0},
        {"later turn", false, 0, 1},
    };
    CForceData& player = m_world.Force(3);
    m_world.SetPlayerForce(3);
    World().SetListedForces(std::vector<CForceData*>{&player});

    // The first turn of a new game: the phase owns one until it leaves.
    ASSERT_EQ(World().GetElapsedTenDayPeriods(), 0);
    {
        CStrategyState phase;
        ASSERT_TRUE(phase.OnEnter(nullptr, nullptr));
        EXPECT_NE(phase.GetExplain(), nullptr);
        phase.OnLeave(nullptr, nullptr);
        EXPECT_EQ(phase.GetExplain(), nullptr);
    }

    // The later turn comes last: the counted ten-day periods stay.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszName);
        m_world.DateAfterTurns(194, 6, c.m_nTurns);
        World().SetResumedWord(c.m_nResumed);
        GetTutorialState().m_nRunning = c.m_bTutorial ? 1 : 0;
        CStrategyState phase;
        ASSERT_TRUE(phase.OnEnter(nullptr, nullptr));
        EXPECT_EQ(phase.GetExplain(), nullptr);
        phase.OnLeave(nullptr, nullptr);
    }
    GetTutorialState().m_nRunning = 0;
    World().SetResumedWord(0);
}

} // namespace
