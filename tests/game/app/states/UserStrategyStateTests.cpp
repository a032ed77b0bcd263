// The player's strategy turn: whether it starts with the reports, the
// commands it dispatches, the unit target of a drag, the commanding
// officers it edits, the first explanation it starts, and the progress
// button's autosave and turn-end job up to the close.

#include "engine/platform/input/GamePad.h"
#include "game/app/flow/GameLayout.h"
#include "game/app/states/FlowStates.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/PendingTutorialRecords.h"
#include "game/app/states/SaveState.h"
#include "game/app/states/TutorialState.h"
#include "game/app/states/UserStrategyState.h"
#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/CampaignMilestones.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/world/WorldFiles.h"
#include "game/map/EffectManager.h"
#include "game/map/PendingMapPresentation.h"
#include "game/map/PendingSoundModes.h"
#include "game/map/StrategyMapView.h"
#include "game/screens/commands/PendingCommandStates.h"
#include "game/screens/lists/PendingDataSelectDialog.h"
#include "game/screens/saveload/SaveLoadManager.h"
#include "game/screens/units/PendingUnitTargetState.h"
#include "game/services/environment/Environment.h"
#include "game/services/input/FrameInputState.h"
#include "game/services/input/SkipCancel.h"
#include "game/ui/PendingMainCmdLayout.h"
#include "game/ui/PendingArmyInterveneCmdLayout.h"
#include "game/ui/PendingControlLayer.h"
#include "tests/game/app/states/StillMainGameState.h"
#include "tests/support/GameStatesTest.h"
#include "tests/support/FakeInput.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class UserStrategyStateTest : public testsupport::CGameStatesTest {
protected:
    static constexpr int kPlayer = 3;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CGameStatesTest::SetUp());
        ASSERT_TRUE(m_world.Start());
        m_world.Force(kPlayer);
        m_world.Force(8);
        m_world.SetPlayerForce(kPlayer);
        GetCampaignMilestones() = {};
        GetTutorialState() = STutorialState{};
        SetDay(70100); // no explanation day
        SetProgramDataFolder(m_folder.Path().string());
        m_savedSettings = GetEnvironment().GetSettings();
        GetEnvironment().GetSettings().SetOption(kOptionAutoSave, 1);
        GetSaveLoadManager().SetLastAutoSlot(52);
        PushGameState<testsupport::CStillMainGameState>("CGameState");
        Update();
        ASSERT_NE(GetGameLayout(), nullptr);
    }
    void TearDown() override
    {
        CGameStatesTest::TearDown();
        GetEnvironment().SetGameSettings(m_savedSettings);
        SetProgramDataFolder("");
        GetSaveLoadManager().SetLastAutoSlot(CSaveLoadManager::kNoSlot);
        GetCampaignMilestones() = {};
        m_world.Stop();
    }
    void SetDay(std::int32_t nDay)
    {
        GameDate date{};
        DaysToGameDate(date, nDay);
        m_world.World().SetCurrentDate(date);
    }
    // The player's state pushed and brought onto the stack.
    CUserStrategyState& PushPlayerTurn()
    {
        PushGameState<CUserStrategyState>("CUserStrategyState", {}, [this](IGameState*) { ++m_nTurnsEnded; });
        Update();
        auto* const pState = static_cast<CUserStrategyState*>(FindGameStateByName("CUserStrategyState"));
        EXPECT_NE(pState, nullptr);
        return *pState;
    }
    void SetResumed(std::int32_t nResumed) { m_world.World().SetResumedWord(nResumed); }
    // The screen the last request brought on top (its name and what it was
    // given); the stand-in screens close themselves at their first turn. An
    // empty name when nothing was pushed.
    struct SPushed {
        std::string m_szName;
        CForceData* m_pForce = nullptr;
        CDistrictData* m_pDistrict = nullptr;
        std::int32_t m_nKind = 0;
    };
    static SPushed Describe(const IGameState* pTop)
    {
        SPushed pushed{pTop->m_szName};
        if (const auto* p = dynamic_cast<const CPendingRecordCommandState<CForceData, false>*>(pTop))
            pushed.m_pForce = p->GetRecord();
        if (const auto* p = dynamic_cast<const CPendingRecordCommandState<CForceData, true>*>(pTop))
            pushed.m_pForce = p->GetRecord();
        if (const auto* p = dynamic_cast<const CPendingRecordCommandState<CDistrictData, false>*>(pTop))
            pushed.m_pDistrict = p->GetRecord();
        if (const auto* p = dynamic_cast<const CStrategyStrategicState*>(pTop))
            pushed = {pushed.m_szName, nullptr, p->GetDistrict(), p->GetKind()};
        if (const auto* p = dynamic_cast<const CStrategyDiplomacyState*>(pTop))
            pushed = {pushed.m_szName, nullptr, p->GetDistrict(), p->GetKind()};
        return pushed;
    }
    SPushed TakePushedScreen()
    {
        if (!GetGameStateManager().HasPendingRequests()) return {};
        Update();
        IGameState* const pTop = GetGameStateManager().GetTopState();
        if (!pTop || pTop->m_szName == std::string("CUserStrategyState")) return {};
        const SPushed pushed = Describe(pTop);
        for (int i = 0; i < 4 && GetGameStateManager().GetTopState() == pTop; ++i) Update();
        return pushed;
    }

    worldbuild::CWorldBuilder m_world;
    testsupport::CTempFolder m_folder;
    GameSettings m_savedSettings;
    int m_nTurnsEnded = 0;
};

TEST_F(UserStrategyStateTest, ReportsFirstUnlessFirstTurnMainBattleOrResumed)
{
    struct SCase {
        int m_nTurns;
        std::int32_t m_nMainBattle;
        std::int32_t m_nResumed;
        std::int32_t m_nMode;
    };
    const SCase kCases[] = {
        {0, 0, 0, CUserStrategyState::kModeActing},  // the first turn of a new game: nothing to report
        {2, 0, 0, CUserStrategyState::kModeReports}, //
        {2, 1, 0, CUserStrategyState::kModeActing},  // the main battle is on
        {2, 0, 1, CUserStrategyState::kModeActing},  // a saved game loaded into the turn
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_nTurns * 100 + c.m_nMainBattle * 10 + c.m_nResumed);
        m_world.DateAfterTurns(194, 11, c.m_nTurns);
        GetCampaignMilestones().m_nMainBattle = c.m_nMainBattle;
        SetResumed(c.m_nResumed);
        CUserStrategyState state;
        ASSERT_TRUE(state.OnEnter(nullptr, nullptr));
        EXPECT_EQ(state.GetMode(), c.m_nMode);
        EXPECT_EQ(state.GetExplain(), nullptr);
        state.OnLeave(nullptr, nullptr);
    }
}

TEST_F(UserStrategyStateTest, ReportsAreShownThenThePlayerActs)
{
    m_world.DateAfterTurns(194, 11, 3);
    ClearSoundModeLog();
    CUserStrategyState& state = PushPlayerTurn();
    ASSERT_EQ(state.GetMode(), CUserStrategyState::kModeReports);
    Names seen;
    for (int i = 0; i < 12 && state.GetMode() == CUserStrategyState::kModeReports; ++i) {
        Update();
        if (IGameState* const pTop = GetGameStateManager().GetTopState(); pTop != &state) seen.emplace_back(pTop->m_szName);
    }
    EXPECT_EQ(state.GetMode(), CUserStrategyState::kModeActing);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "CReportWaitState");
    EXPECT_EQ(seen.back(), "CReportDisplayState");
    CGameLayout& layout = *GetGameLayout();
    EXPECT_TRUE(layout.GetProgressButton().m_bShown);
    EXPECT_TRUE(layout.GetAdviceLayout().m_bShown);
    EXPECT_FALSE(layout.GetLogLayout().m_bShown);
    EXPECT_TRUE(layout.GetAdviceRadio().m_bEnabled);
    // The map is silent while the reports show, and sounds again after.
    const std::vector<SSoundModeSwitch> kSwitches = {{ESoundMode::Suppressed, true},
                                                     {ESoundMode::Ambience, false},
                                                     {ESoundMode::Suppressed, false},
                                                     {ESoundMode::Ambience, true}};
    EXPECT_EQ(GetSoundModeLog(), kSwitches);
}

TEST_F(UserStrategyStateTest, MainBattleEndsOnTheRestartDay)
{
    for (const std::int32_t nDay : {70050, 70060}) {
        SCOPED_TRACE(nDay);
        SetDay(nDay);
        GetCampaignMilestones().m_nMainBattle = 1;
        GetTutorialState().m_nRunning = 1; // no explanation talk in the way
        CUserStrategyState& state = PushPlayerTurn();
        EXPECT_EQ(state.GetMode(), CUserStrategyState::kModeActing);
        Update();
        EXPECT_EQ(GetCampaignMilestones().m_nMainBattle, nDay == 70060 ? 0 : 1);
        RequestCloseTopState();
        Update();
    }
    EXPECT_EQ(m_nTurnsEnded, 2);
}

TEST_F(UserStrategyStateTest, CommandsOpenTheirScreensWithForceDistrictAndKind)
{
    CUserStrategyState& state = PushPlayerTurn();
    CForceData& force = m_world.Force(kPlayer).Record();
    CDistrictData* const pDistrict = force.GetMainDistrict();
    ASSERT_NE(pDistrict, nullptr);

    struct SCase {
        std::int32_t m_nId;
        const char* m_pszName;
        bool m_bForce;
        bool m_bDistrict;
        std::int32_t m_nKind;
    };
    const SCase kCases[] = {
        {10, "CStrategyCampaignState", true, false, 0},  {11, "CStrategyCampaignAllRetreatState", true, false, 0},
        {15, "CStrategyEditDistrictState", true, false, 0}, {16, "CStrategySearchState", false, true, 0},
        {20, "CStrategyBanishState", false, true, 0},     {21, "CStrategyLearnState", true, false, 0},
        {22, "CStrategyStrategicState", false, true, 10}, {25, "CStrategyStrategicState", false, true, 14},
        {26, "CStrategyStrategicState", false, true, 13}, {27, "CStrategyDiplomacyState", false, true, 4},
        {30, "CStrategyDiplomacyState", false, true, 8},  {32, "CStrategyDiplomacyState", false, true, 9},
        {33, "CProposalAdoptState", false, false, 0},     {34, "CEventCommandState", false, false, 0},
        {35, "CStrategyAdviceState", false, false, 0},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_nId);
        state.DispatchCommand(c.m_nId);
        const SPushed pushed = TakePushedScreen();
        EXPECT_EQ(pushed.m_szName, c.m_pszName);
        EXPECT_EQ(pushed.m_pForce, c.m_bForce ? &force : nullptr);
        EXPECT_EQ(pushed.m_pDistrict, c.m_bDistrict ? pDistrict : nullptr);
        EXPECT_EQ(pushed.m_nKind, c.m_nKind);
    }
    EXPECT_EQ(state.GetLayout()->GetCommandLayout()->GetSubMenuCloseCount(), 2) << "33 and 34 close the sub-menu";

    for (const std::int32_t nId : {2, 3, 4, 5, 6, 7, 8, 9, 36, 37, -1}) {
        state.DispatchCommand(nId);
        EXPECT_FALSE(GetGameStateManager().HasPendingRequests()) << nId;
    }
    // The command bar's picks go the same way; 36 is no command.
    state.GetLayout()->GetCommandLayout()->DecideCommand(36);
    Update();
    EXPECT_FALSE(GetGameStateManager().HasPendingRequests());
    state.GetLayout()->GetCommandLayout()->DecideCommand(17);
    Update();
    EXPECT_EQ(TakePushedScreen().m_szName, "CStrategyEmployState");

    // Without the player's main district no command opens.
    m_world.World().SetPlayerForceId(0);
    state.DispatchCommand(10);
    EXPECT_FALSE(GetGameStateManager().HasPendingRequests());
}

TEST_F(UserStrategyStateTest, DraggedUnitsGetTheTargetScreenAndAnEmptyDragNothing)
{
    CUserStrategyState& state = PushPlayerTurn();
    state.PushUnitTarget();
    EXPECT_FALSE(GetGameStateManager().HasPendingRequests()) << "nothing selected, nothing pushed";

    CArmyUnitData& unitA = m_world.ForceArmyUnit(1, kPlayer, worldbuild::HexIdAt(10, 10));
    CArmyUnitData& unitB = m_world.ForceArmyUnit(2, kPlayer, worldbuild::HexIdAt(11, 10));
    CDragUnitArmySelecter& selecter = *state.GetDragSelecter();
    EXPECT_EQ(selecter.GetThreshold(), 30);
    selecter.MarkEntry(&unitA);
    selecter.MarkEntry(&unitB);
    selecter.UnmarkEntry(&unitA);
    selecter.MarkEntry(&unitA);
    EXPECT_EQ(state.GetSelection(), (std::vector<CArmyUnitData*>{&unitB, &unitA}));

    state.PushUnitTarget();
    Update();
    const auto* const pScreen = dynamic_cast<const CStrategyUnitTargetState*>(GetGameStateManager().GetTopState());
    ASSERT_NE(pScreen, nullptr);
    EXPECT_STREQ(pScreen->m_szName, "CStrategyUnitTargetState");
    const UnitTargetParam& param = pScreen->GetParam();
    EXPECT_EQ(param.kind, UnitTargetParam::kSelectedUnits);
    EXPECT_EQ(param.district, unitB.GetLeaderDistrict());
    EXPECT_EQ(param.target, nullptr);
    ASSERT_NE(param.units, nullptr);
    EXPECT_EQ(*param.units, (std::vector<CArmyUnitData*>{&unitB, &unitA}));
    ASSERT_EQ(param.entries->size(), 2u);
    EXPECT_EQ((*param.entries)[0]->unit, &unitB);
    // The screen's end frees the entries.
    const std::vector<UnitTargetEntry*>* const pEntries = param.entries;
    Update();
    EXPECT_TRUE(pEntries->empty());
}

TEST_F(UserStrategyStateTest, OfficerEditKeepsTheTurnOfOfficersWhoStay)
{
    CWorldData& world = m_world.World();
    m_world.DateAfterTurns(194, 11, 7);
    const int nDistrict = m_world.Force(kPlayer).Record().GetMainDistrict()->GetId();
    CPersonData& kept = m_world.Officer(300, 1300, nDistrict, worldbuild::kHomeCity);
    CPersonData& added = m_world.Officer(301, 1301, nDistrict, worldbuild::kHomeCity);
    CPersonData& dropped = m_world.Officer(302, 1302, nDistrict, worldbuild::kHomeCity);
    world.SetListedPersonCount(3);
    world.SetListedPerson(0, dropped.GetPersonId(), 2);
    world.SetListedPerson(1, kept.GetPersonId(), 4);

    SetResumed(1); // straight to the player's input
    CUserStrategyState& state = PushPlayerTurn();
    std::vector<CPersonData*> offered;
    std::vector<CPersonData*> preselected;
    SetDataSelectAnswer([&](const DataSelectParam& param, std::vector<CPersonData*>& out) {
        offered = param.m_candidates;
        preselected = param.m_preselected;
        EXPECT_EQ(param.m_nMaxCount, 3);
        out = {&added, &kept};
    });
    state.GetLayout()->SetPickedCommand(1);
    Update();
    SetDataSelectAnswer({});

    EXPECT_EQ(preselected, (std::vector<CPersonData*>{&dropped, &kept}));
    EXPECT_NE(std::find(offered.begin(), offered.end(), &added), offered.end());
    EXPECT_EQ(world.GetListedPersonId(0), added.GetPersonId());
    EXPECT_EQ(world.GetListedValue(0), 7) << "a new officer is stamped with this turn";
    EXPECT_EQ(world.GetListedPersonId(1), kept.GetPersonId());
    EXPECT_EQ(world.GetListedValue(1), 4) << "an officer who stays keeps his turn";
    EXPECT_EQ(world.GetListedPersonId(2), 0);
}

TEST_F(UserStrategyStateTest, ExplanationStartsOnItsDaysAndTalksOnceExceptOnTheFirstDay)
{
    struct SCase {
        std::int32_t m_nDay;
        bool m_bTutorial;
        std::int32_t m_nResumed;
        bool m_bExplain;
    };
    const SCase kCases[] = {
        {69990, false, 0, true}, {70000, false, 0, true}, {70060, false, 0, true}, {70070, false, 0, false},
        {70000, true, 0, false}, {70000, false, 1, false},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_nDay);
        SetDay(c.m_nDay);
        GetTutorialState().m_nRunning = c.m_bTutorial ? 1 : 0;
        SetResumed(c.m_nResumed);
        CUserStrategyState state;
        ASSERT_TRUE(state.OnEnter(nullptr, nullptr));
        ASSERT_EQ(state.GetExplain() != nullptr, c.m_bExplain);
        if (c.m_bExplain) {
            EXPECT_EQ(state.GetExplain()->GetMotion(), nullptr) << "the player's turn starts no flight";
            EXPECT_EQ(state.GetExplain()->GetStep(), 0);
        }
        state.OnLeave(nullptr, nullptr);
    }

    // Through the manager: the talk is pushed once, above the player's turn;
    // not on the first day, whose talk the strategy phase opens.
    GetTutorialState().m_nRunning = 0;
    SetResumed(0);
    for (const std::int32_t nDay : {70000, 69990}) {
        SCOPED_TRACE(nDay);
        SetDay(nDay);
        CUserStrategyState& state = PushPlayerTurn();
        Update();
        const bool bTalk = GetGameStateManager().IsTopStateNamed("CStrategyFirstExplainTalkState");
        EXPECT_EQ(bTalk, nDay != 69990);
        EXPECT_EQ(state.GetExplain()->GetStep(), nDay != 69990 ? 4 : 0);
        // The talk shows its pages and closes; the sequence is then done.
        for (int i = 0; i < 40 && !GetGameStateManager().IsTopGameState(&state); ++i) Update();
        EXPECT_EQ(state.GetExplain()->IsFinished(), nDay != 69990);
        Update();
        EXPECT_FALSE(GetGameStateManager().HasState("CStrategyFirstExplainTalkState")) << "pushed once";
        RequestCloseTopState();
        Update();
    }
}

TEST_F(UserStrategyStateTest, ScreensAboveFadeTheMainLayoutUnlessTheTutorialKeepsIt)
{
    CUserStrategyState& state = PushPlayerTurn();
    CGameLayout& layout = *GetGameLayout();
    CMainCmdLayout& bar = *state.GetLayout()->GetCommandLayout();
    ASSERT_TRUE(state.GetLayout()->IsRegistered()) << "registered as the player acts";

    layout.SetVisible(true);
    const std::int32_t nSlideIns = bar.GetSlideInCount();
    state.OnClose(StateRequestKind::Push, nullptr, nullptr);
    EXPECT_TRUE(layout.IsAnimePlaying("log_fade_out")) << "a screen pushed above fades the layout out";
    layout.UpdateAnime();
    layout.UpdateAnime();
    EXPECT_FALSE(layout.IsShown());
    EXPECT_EQ(bar.GetSlideOutCount(), 1);
    state.OnOpen(StateRequestKind::CloseTop, nullptr, nullptr);
    EXPECT_TRUE(layout.IsShown()) << "back on top it fades in again";
    EXPECT_EQ(bar.GetSlideInCount(), nSlideIns + 1);

    GetTutorialState().m_restrictions[3] = 0x40;
    layout.UpdateAnime();
    state.OnClose(StateRequestKind::Push, nullptr, nullptr);
    EXPECT_FALSE(layout.IsAnimePlaying("log_fade_out")) << "the tutorial keeps the layout";
    EXPECT_TRUE(layout.IsShown());
    GetTutorialState().m_restrictions[3] = 0;

    // Covered, the turn gives up picking and its layout.
    const std::int32_t nSlideOuts = bar.GetSlideOutCount();
    state.OnDeactivate(nullptr, nullptr);
    EXPECT_FALSE(state.GetLayout()->IsRegistered());
    EXPECT_FALSE(MapPickState::IsPickingEnabled());
    EXPECT_FALSE(layout.GetProgressButton().m_bShown);
    state.OnClose(StateRequestKind::Push, nullptr, nullptr);
    EXPECT_EQ(bar.GetSlideOutCount(), nSlideOuts) << "an unregistered layout leaves the bar alone";
}

// Hands out effect handles and notes what was played, moved and stopped.
class CEffectLog final : public IEffectCallObserver {
public:
    EffectHandle OnPlayEffect(const SEffectCall& call) override
    {
        m_played.push_back(call.m_nEffectId);
        return ++m_nLastHandle;
    }
    void OnStopEffect(EffectHandle hEffect) override { m_stopped.push_back(hEffect); }
    void OnMoveEffect(EffectHandle hEffect, const vexa::SVector4& position) override
    {
        m_lastMove = {hEffect, position};
        ++m_nMoves;
    }
    std::vector<std::int32_t> m_played;
    std::vector<EffectHandle> m_stopped;
    std::pair<EffectHandle, vexa::SVector4> m_lastMove{};
    int m_nMoves = 0;
    EffectHandle m_nLastHandle = 0;
};

TEST_F(UserStrategyStateTest, LinkArcsFlyFromFriendlyNeighbourAreasToTheSelectedUnit)
{
    // Area 10 holds the unit; of its neighbours area 11 is the player's, area
    // 12 another force's.
    const int nDistrict = m_world.Force(kPlayer).Record().GetMainDistrict()->GetId();
    m_world.City(4, nDistrict, worldbuild::HexIdAt(5, 5));
    const int kUnitHex = worldbuild::HexIdAt(10, 10);
    const int kFriendHex = worldbuild::HexIdAt(14, 10);
    const int kEnemyHex = worldbuild::HexIdAt(10, 14);
    CAreaData& home = m_world.Area(10, 4, kUnitHex);
    m_world.Area(11, 4, kFriendHex);
    m_world.Area(12, 4, kEnemyHex);
    m_world.Hex(kUnitHex).SetForceId(kPlayer);
    m_world.Hex(kFriendHex).SetForceId(kPlayer);
    m_world.Hex(kEnemyHex).SetForceId(8);
    home.SetNeighbour(0, 11);
    home.SetNeighbour(3, 12);
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, kPlayer, kUnitHex);
    ASSERT_EQ(unit.GetForceId(), kPlayer);

    CStrategyMapView view;
    view.SetZoomLevel(2);
    CStrategyMapView* const pOldView = SetStrategyMapView(&view);
    CEffectLog effects;
    IEffectCallObserver* const pOldEffects = SetEffectCallObserver(&effects);
    SetResumed(1); // straight to the player's input
    CUserStrategyState& state = PushPlayerTurn();
    ASSERT_EQ(state.GetMode(), CUserStrategyState::kModeActing);

    MapPickState::SetSelectedHex(kUnitHex);
    Update();
    EXPECT_EQ(state.GetArcUnit(), &unit);
    EXPECT_TRUE(state.AreArcsActive());
    EXPECT_EQ(effects.m_played, (std::vector<std::int32_t>{82})) << "one arc, from the friendly area";

    for (int i = 0; i < 25; ++i) Update();
    EXPECT_EQ(state.GetArcFrame(), 25);
    // The last move drew frame 24 of 50 on the curve from the friendly
    // area's centre over the midpoint, raised to 445 + 5000 above the flat
    // stage, to the unit.
    const vexa::SVector4 a = GetMapOverlay().GetHexPositionWithHeight(kFriendHex);
    const vexa::SVector4 b = GetMapOverlay().GetHexPositionWithHeight(kUnitHex);
    const float t = 24.0f / 50.0f;
    const float u = 1.0f - t;
    const vexa::SVector4 moved = effects.m_lastMove.second;
    EXPECT_EQ(effects.m_lastMove.first, 1u);
    EXPECT_NEAR(moved.x, u * u * a.x + 2 * u * t * (a.x + b.x) / 2 + t * t * b.x, 1e-3f);
    EXPECT_NEAR(moved.y, 2 * u * t * 5445.0f, 1e-2f);
    EXPECT_NEAR(moved.z, u * u * a.z + 2 * u * t * (a.z + b.z) / 2 + t * t * b.z, 1e-3f);
    EXPECT_EQ(effects.m_nMoves, 25);

    for (int i = 0; i < 25; ++i) Update();
    EXPECT_EQ(state.GetArcFrame(), 50);
    Update();
    EXPECT_EQ(effects.m_played.back(), 12) << "the arcs end with a flash on the unit";
    EXPECT_EQ(effects.m_stopped.size(), 1u);
    EXPECT_EQ(state.GetArcUnit(), nullptr);
    Update();
    EXPECT_EQ(state.GetArcUnit(), &unit) << "and start again";
    EXPECT_EQ(effects.m_played.back(), 82);

    // Zoomed out the arcs go; an empty selection leaves them as they are.
    MapPickState::SetSelectedHex(48400);
    Update();
    EXPECT_EQ(state.GetArcUnit(), &unit);
    view.SetZoomLevel(3);
    Update();
    EXPECT_EQ(state.GetArcUnit(), nullptr);
    EXPECT_FALSE(state.AreArcsActive());

    SetEffectCallObserver(pOldEffects);
    SetStrategyMapView(pOldView);
}

TEST_F(UserStrategyStateTest, HexClicksOpenTheInformationOfWhatStandsThere)
{
    // The player's city 4 with areas 10 (centre kAreaHex) and the gate
    // areas; force 8's city 5. Gates stand on the centre hexes of areas of
    // their owner.
    const int nMain = m_world.Force(kPlayer).Record().GetMainDistrict()->GetId();
    const int nEnemyDistrict = m_world.Force(8).Record().GetMainDistrict()->GetId();
    const int kOwnCityHex = worldbuild::HexIdAt(5, 5);
    const int kEnemyCityHex = worldbuild::HexIdAt(30, 5);
    const int kAreaHex = worldbuild::HexIdAt(8, 8);
    const int kPlainHex = worldbuild::HexIdAt(9, 8);
    const int kOwnGateHex = worldbuild::HexIdAt(12, 12);
    const int kEnemyGateHex = worldbuild::HexIdAt(32, 12);
    const int kOwnUnitHex = worldbuild::HexIdAt(20, 20);
    const int kEnemyUnitHex = worldbuild::HexIdAt(26, 20);
    m_world.City(4, nMain, kOwnCityHex);
    m_world.City(5, nEnemyDistrict, kEnemyCityHex);
    m_world.Area(10, 4, kAreaHex);
    m_world.Hex(kPlainHex).SetAreaId(10);
    m_world.Area(11, 4, kOwnGateHex);
    m_world.Hex(kOwnGateHex).SetForceId(kPlayer);
    m_world.Area(12, 5, kEnemyGateHex);
    m_world.Hex(kEnemyGateHex).SetForceId(8);
    m_world.Gate(1, kOwnGateHex);
    m_world.Gate(2, kEnemyGateHex);
    m_world.ForceArmyUnit(1, kPlayer, kOwnUnitHex);
    m_world.ForceArmyUnit(2, 8, kEnemyUnitHex);

    CStrategyMapView view;
    CStrategyMapView* const pOldView = SetStrategyMapView(&view);
    SetResumed(1);
    CUserStrategyState& state = PushPlayerTurn();
    ASSERT_EQ(state.GetMode(), CUserStrategyState::kModeActing);

    struct SCase {
        const char* m_pszWhat;
        int m_nHex;
        int m_nZoom;
        std::uint8_t m_nTutorialByte3; // a tutorial runs when non-zero
        const char* m_pszScreen;       // "" for none
    };
    const SCase kCases[] = {
        {"own city", kOwnCityHex, 4, 0, "CStrategyUserCityHexState"},
        {"own city, other information closed", kOwnCityHex, 4, 0x04, "CStrategyUserCityHexState"},
        {"own city, clicks closed", kOwnCityHex, 4, 0x08, ""},
        {"other city", kEnemyCityHex, 4, 0, "CStrategyEnemyCityHexState"},
        {"other city, information closed", kEnemyCityHex, 4, 0x04, ""},
        {"own gate", kOwnGateHex, 4, 0, "CStrategyUserGateHexState"},
        {"own gate, information closed", kOwnGateHex, 4, 0x04, ""},
        {"other gate", kEnemyGateHex, 4, 0, "CStrategyEnemyGateHexState"},
        {"area centre", kAreaHex, 3, 0, "CStrategyAreaHexState"},
        {"area centre zoomed out", kAreaHex, 4, 0, ""},
        {"area centre, information closed", kAreaHex, 3, 0x04, ""},
        {"other hex of the area", kPlainHex, 3, 0, ""},
        {"other force's unit", kEnemyUnitHex, 5, 0, "CStrategyEnemyArmyUnitHexState"},
        {"other force's unit zoomed out", kEnemyUnitHex, 6, 0, ""},
        {"own unit", kOwnUnitHex, 5, 0, "CStrategyUnitTargetState"},
        {"own unit, clicks closed", kOwnUnitHex, 5, 0x08, ""},
        {"no hex", 48400, 3, 0, ""},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszWhat);
        view.SetZoomLevel(c.m_nZoom);
        GetTutorialState().m_nRunning = c.m_nTutorialByte3 != 0 ? 1 : 0;
        GetTutorialState().m_restrictions[3] = c.m_nTutorialByte3;
        state.OnUserHexClicked(c.m_nHex);
        GetTutorialState() = STutorialState{};
        EXPECT_EQ(TakePushedScreen().m_szName, c.m_pszScreen);
    }
    SetStrategyMapView(pOldView);
}

TEST_F(UserStrategyStateTest, ClickedOwnUnitsAreNarrowedToThoseThePlayerCommands)
{
    // Unit 1 is linked at zoom 3 to unit 2 (the list: 2, then 1). Unit 3
    // is the player's but of a delegated district.
    const int kUnitHex = worldbuild::HexIdAt(20, 20);
    const int kLinkedHex = worldbuild::HexIdAt(21, 20);
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, kPlayer, kUnitHex);
    CArmyUnitData& linked = m_world.ForceArmyUnit(2, kPlayer, kLinkedHex);
    unit.SetLinkedUnit(0, 2);
    const int kDelegatedHex = worldbuild::HexIdAt(30, 30);
    CArmyUnitData& delegated = m_world.ForceArmyUnit(3, kPlayer, kDelegatedHex);
    CDistrictData& other = *m_world.Root().GetDistrict(20);
    other.SetForceId(kPlayer);
    other.SetKind(2);
    other.SetHead(m_world.LeaderOf(3).GetPersonId());
    m_world.Root().AddDistrict(&other);
    m_world.LeaderOf(3).SetDistrictId(20);
    ASSERT_EQ(delegated.GetLeaderDistrict(), &other);

    CStrategyMapView view;
    view.SetZoomLevel(3);
    CStrategyMapView* const pOldView = SetStrategyMapView(&view);
    SetResumed(1);
    CUserStrategyState& state = PushPlayerTurn();

    struct SCase {
        const char* m_pszWhat;
        int m_nHeldUnit; // its route held; 0 none
        int m_nHex;
        const char* m_pszScreen;
        std::vector<CArmyUnitData*> m_units;
    };
    const SCase kCases[] = {
        {"both commandable", 0, kUnitHex, "CStrategyUnitTargetState", {&linked, &unit}},
        {"the held one drops out", 2, kUnitHex, "CStrategyUnitTargetState", {&unit}},
        {"none commandable: the whole list as information",
         0,
         kDelegatedHex,
         "CStrategyEnemyArmyUnitHexState",
         {&delegated}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszWhat);
        unit.SetByteB(c.m_nHeldUnit == 1 ? 1 : 0);
        linked.SetByteB(c.m_nHeldUnit == 2 ? 1 : 0);
        state.OnUserHexClicked(c.m_nHex);
        ASSERT_TRUE(GetGameStateManager().HasPendingRequests());
        Update();
        const IGameState* const pTop = GetGameStateManager().GetTopState();
        ASSERT_NE(pTop, nullptr);
        EXPECT_STREQ(pTop->m_szName, c.m_pszScreen);
        if (const auto* p = dynamic_cast<const CStrategyUnitTargetState*>(pTop)) {
            EXPECT_EQ(*p->GetParam().units, c.m_units);
        } else if (const auto* q = dynamic_cast<const CStrategyEnemyArmyUnitHexState*>(pTop)) {
            EXPECT_EQ(q->GetUnits(), c.m_units);
            EXPECT_EQ(q->GetPlayerTurn(), 1);
        }
        for (int i = 0; i < 4 && GetGameStateManager().GetTopState() == pTop; ++i) Update();
    }
    SetStrategyMapView(pOldView);
}

TEST_F(UserStrategyStateTest, OfficerSlotsAndTheEditButtonOpenTheOfficerSelection)
{
    SetResumed(1);
    CUserStrategyState& state = PushPlayerTurn();
    ASSERT_EQ(state.GetMode(), CUserStrategyState::kModeActing);
    CArmyInterveneCmdLayout& intervene = GetArmyInterveneCmdLayout();
    intervene.ClearPressed();
    int nSelections = 0;
    SetDataSelectAnswer([&](const DataSelectParam&, std::vector<CPersonData*>&) { ++nSelections; });

    struct SCase {
        const char* m_pszWhat;
        int m_nSlot;                // pressed slot; -1 none
        bool m_bEditButton;         // the edit button is the decided control
        std::int32_t m_nBarCommand; // decided on the bar; 36 none
        int m_nSelections;
    };
    const SCase kCases[] = {
        {"nothing", -1, false, CMainCmdLayout::kNoCommand, 0},
        {"a slot", 3, false, CMainCmdLayout::kNoCommand, 1},
        {"the edit button", -1, true, CMainCmdLayout::kNoCommand, 1},
        {"a bar command wins over the edit button", -1, true, 9, 0},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszWhat);
        nSelections = 0;
        const std::int32_t nRefreshes = intervene.GetRefreshCount();
        if (c.m_nSlot >= 0) intervene.PressSlot(c.m_nSlot);
        SetDecidedControl(c.m_bEditButton ? intervene.GetEditButton() : nullptr);
        state.GetLayout()->GetCommandLayout()->DecideCommand(c.m_nBarCommand);
        const int nTopBarRefreshes = GetGameLayout()->GetTopBarRefreshCount();
        Update();
        EXPECT_EQ(nSelections, c.m_nSelections);
        const bool bPicked = c.m_bEditButton || c.m_nBarCommand != CMainCmdLayout::kNoCommand;
        EXPECT_EQ(GetGameLayout()->GetTopBarRefreshCount() - nTopBarRefreshes, bPicked ? 0 : 1)
            << "an update without a pick refreshes the top bar";
        EXPECT_FALSE(intervene.AnySlotPressed()) << "the pressed words are cleared";
        EXPECT_EQ(intervene.GetRefreshCount() - nRefreshes, c.m_nSelections)
            << "the slots show the new officers";
        SetDecidedControl(nullptr); // a control is decided for one frame
        Update();
        EXPECT_EQ(nSelections, c.m_nSelections) << "one selection per press";
    }
    SetDataSelectAnswer({});
}

TEST_F(UserStrategyStateTest, TheRunningTutorialFollowsTheTurn)
{
    ResetTutorialRecords();
    GetTutorialState().m_nRunning = 1;
    SetResumed(1);
    CUserStrategyState& state = PushPlayerTurn();
    EXPECT_EQ(GetTutorialEventStack(), (std::vector<std::int32_t>{1})) << "event 1 while the player acts";
    EXPECT_EQ(GetTutorialNotes().m_nStateEnters, 1);
    EXPECT_EQ(GetTutorialTarget(), state.GetLayout()->GetCommandLayout()) << "the tutorial points at the bar";
    EXPECT_EQ(state.GetReportLineHolder(), nullptr) << "no report lines during the tutorial";

    std::vector<std::int32_t> duringSelection;
    SetDataSelectAnswer([&](const DataSelectParam&, std::vector<CPersonData*>&) {
        duringSelection = GetTutorialEventStack();
    });
    state.GetLayout()->SetPickedCommand(1);
    Update();
    SetDataSelectAnswer({});
    EXPECT_EQ(duringSelection, (std::vector<std::int32_t>{1, 17}));
    EXPECT_EQ(GetTutorialEventStack(), (std::vector<std::int32_t>{1}));

    state.GetLayout()->GetCommandLayout()->DecideCommand(5);
    Update();
    EXPECT_EQ(GetTutorialNotes().m_commands, (std::vector<std::int32_t>{5}));

    state.GetLayout()->SetPickedCommand(-1);
    GetCampaignMilestones().m_nVictory = 1; // the turn hands over to the advice screen
    RequestCloseTopState();
    Update();
    Update();
    EXPECT_TRUE(GetTutorialEventStack().empty()) << "leaving pops the turn's event";
    EXPECT_EQ(GetTutorialTarget(), nullptr);
    GetTutorialState() = STutorialState{};
    ResetTutorialRecords();
}

TEST_F(UserStrategyStateTest, InPlayWhileThePlayerActsAndReportsGoToTheAdviceLayout)
{
    EXPECT_FALSE(IsUserStrategyStateInPlay()) << "no player's turn";
    m_world.DateAfterTurns(194, 11, 3); // reports first
    CUserStrategyState& state = PushPlayerTurn();
    ASSERT_EQ(state.GetMode(), CUserStrategyState::kModeReports);
    EXPECT_EQ(state.GetReportLineHolder(), &GetGameLayout()->GetAdviceLayout());
    EXPECT_FALSE(IsUserStrategyStateInPlay()) << "not while the reports show";
    for (int i = 0; i < 12 && state.GetMode() != CUserStrategyState::kModeActing; ++i) Update();
    ASSERT_EQ(state.GetMode(), CUserStrategyState::kModeActing);
    EXPECT_TRUE(IsUserStrategyStateInPlay());
}

TEST_F(UserStrategyStateTest, ProgressButtonSavesOnceRunsTheTurnEndJobAndCloses)
{
    CStrategyMapView view;
    CStrategyMapView* const pOldView = SetStrategyMapView(&view);
    CUserStrategyState& state = PushPlayerTurn();
    ASSERT_EQ(state.GetMode(), CUserStrategyState::kModeActing);
    EXPECT_TRUE(view.IsActive()) << "the player's turn takes the map's input";
    EXPECT_TRUE(view.HasHexCallback());
    CGameLayout& layout = *GetGameLayout();
    EXPECT_TRUE(layout.GetProgressButton().m_bShown);
    layout.GetProgressButton().m_position = {40, 12};

    layout.SetPendingCommand(1);
    Update();
    EXPECT_EQ(state.GetMode(), CUserStrategyState::kModeProgressPressed);
    EXPECT_FALSE(view.IsActive()) << "the map stops taking input once the turn ends";
    EXPECT_TRUE(IsSE3DForcedOn()) << "its positional sounds go on meanwhile";
    EXPECT_EQ(layout.GetPendingCommand(), 0);
    EXPECT_FALSE(layout.GetProgressButton().m_bShown);
    EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 53) << "the autosave after slot 52";
    EXPECT_EQ(GetPendingSaveRequest().m_szPath, GetSavePath(53));

    bool bParked = false;
    for (int i = 0; i < 200 && m_nTurnsEnded == 0; ++i) {
        Update();
        const auto pos = layout.GetProgressButton().m_position;
        bParked = bParked || (pos[0] == -1000 && pos[1] == -1000);
    }
    EXPECT_TRUE(bParked) << "the button is moved away while the job runs";
    EXPECT_EQ(m_nTurnsEnded, 1) << "the turn closed";
    EXPECT_EQ(layout.GetProgressButton().m_position, (std::array<std::int32_t, 2>{40, 12}));
    EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 53) << "written once";
    EXPECT_FALSE(GetGameStateManager().HasState("CUserStrategyState"));
    EXPECT_FALSE(IsSE3DForcedOn());
    SetStrategyMapView(pOldView);
}

// The turn-end job runs under the strategy phase's "turn_end" banner: the
// phase shows it (and keeps its flag) as the job starts, and it stays up
// when the phase is back on top after the player's turn.
TEST_F(UserStrategyStateTest, TheTurnEndJobShowsTheStrategyPhasesBanner)
{
    CForceData& player = m_world.Force(kPlayer);
    m_world.World().SetListedForces(std::vector<CForceData*>{&player});
    m_world.DateAfterTurns(194, 11, 3); // no first explanation
    PushGameState<CStrategyState>("CStrategyState");
    for (int i = 0; i < 20 && !FindGameStateByName("CUserStrategyState"); ++i) Update();
    auto* const pStrategy = dynamic_cast<CStrategyState*>(FindGameStateByName("CStrategyState"));
    ASSERT_NE(pStrategy, nullptr);
    const auto Player = [] { return dynamic_cast<CUserStrategyState*>(FindGameStateByName("CUserStrategyState")); };
    ASSERT_NE(Player(), nullptr);
    for (int i = 0; i < 20 && Player()->GetMode() != CUserStrategyState::kModeActing; ++i) Update();
    ASSERT_EQ(Player()->GetMode(), CUserStrategyState::kModeActing);
    CGameLayout& layout = *GetGameLayout();
    EXPECT_FALSE(pStrategy->IsTurnEndShown()) << "no banner while the player acts";
    EXPECT_FALSE(layout.GetForceStrategyLayout().m_bShown);

    layout.SetPendingCommand(CGameLayout::kCommandProgress);
    bool bShownWhileJobRuns = false;
    for (int i = 0; i < 200 && Player(); ++i) {
        Update();
        if (const CUserStrategyState* const pPlayer = Player();
            pPlayer && pPlayer->GetMode() != CUserStrategyState::kModeActing &&
            pPlayer->GetMode() != CUserStrategyState::kModeProgressPressed) {
            bShownWhileJobRuns = bShownWhileJobRuns ||
                                 (pStrategy->IsTurnEndShown() && layout.GetForceStrategyLayout().m_bShown &&
                                  layout.IsAnimePlaying("turn_end_slide_in"));
        }
    }
    ASSERT_EQ(Player(), nullptr) << "the player's turn closed";
    EXPECT_TRUE(bShownWhileJobRuns);
    ASSERT_EQ(FindGameStateByName("CStrategyState"), pStrategy);
    EXPECT_TRUE(pStrategy->IsTurnEndShown()) << "the banner stays as the phase is back on top";
    EXPECT_TRUE(layout.GetForceStrategyLayout().m_bShown);
}

// A skip (pad button A released) closes the command bar's open sub-menu and
// is consumed, so no screen acts on it again; the player's turn goes on.
TEST_F(UserStrategyStateTest, ASkipClosesTheOpenSubMenuAndIsConsumed)
{
    CUserStrategyState& state = PushPlayerTurn();
    ASSERT_EQ(state.GetMode(), CUserStrategyState::kModeActing);
    CMainCmdLayout* const pBar = state.GetLayout()->GetCommandLayout();
    ASSERT_NE(pBar, nullptr);

    testsupport::CFakePadService padService;
    padService.m_abConnected[0] = true;
    vexa::GamePad* const pPad = vexa::CreateGamePad({nullptr, nullptr, 0, &padService});
    ASSERT_NE(pPad, nullptr);
    const auto Frame = [&](std::uint16_t nButtons) {
        padService.m_aState[0].m_nButtons = nButtons;
        pPad->Poll();
        GetInputState().Update(0, pPad, nullptr);
    };
    Frame(host::kPadButtonA);
    Update();
    EXPECT_EQ(pBar->GetSubMenuCloseCount(), 0) << "a held button is no skip";
    Frame(0);
    ASSERT_TRUE(IsSkipInputTriggered());
    Update();
    EXPECT_EQ(pBar->GetSubMenuCloseCount(), 1);
    EXPECT_FALSE(IsSkipInputTriggered()) << "the skip was consumed";
    Update();
    EXPECT_EQ(pBar->GetSubMenuCloseCount(), 1) << "once per skip";
    EXPECT_EQ(state.GetMode(), CUserStrategyState::kModeActing);
    EXPECT_EQ(m_nTurnsEnded, 0);
    vexa::ReleaseLocked(pPad);
    GetInputState() = FrameInputState{};
}

} // namespace
