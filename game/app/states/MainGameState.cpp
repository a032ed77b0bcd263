// The main game state's cycle of the three phases, its milestones, its
// return to the title and the top buttons' commands, and the accessors
// other screens reach it through.

#include "game/app/flow/GameLayout.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/TutorialState.h"
#include "game/app/states/UserStrategyState.h"
#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/ForceData.h"
#include "game/data/world/CampaignMilestones.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/world/WorldQueries.h"
#include "game/map/GameSoundPlayer.h"
#include "game/map/PendingMapPresentation.h"
#include "game/map/PendingMapShutdown.h"
#include "game/map/StrategyMapView.h"
#include "game/rules/battle/BattleWorkPools.h"
#include "game/rules/forces/Coalition.h"
#include "game/rules/forces/PendingDistrictValues.h"
#include "game/rules/turn/TurnRuleSteps.h"
#include "game/screens/saveload/SaveLoadManager.h"
#include "game/screens/title/PendingTitle.h"

#include <array>
#include <new>

namespace {

constexpr int kPhaseStart = 0;
constexpr int kPhaseStrategy = 1;
constexpr int kPhaseTurn = 3;
// The title comes back with the parameter 1: a load or a game's end.
constexpr std::int32_t kTitleAfterGame = 1;
// The flag value of the map info panels' six flag words that keeps them
// away while no game runs.
constexpr std::uint32_t kInfoPanelsOutsideGame = 2;
// The part of the main layout the hex summary panels hang from.
constexpr int kSummaryAnchorPart = 51;
// The camera moves of the top buttons.
constexpr int kFocusMoveWord = 500;
constexpr float kFocusAngle = 62.83185308f;
constexpr float kResetCameraAngle = 3.1415927410125732f;

void PushNamed(const char* pszName)
{
    SGameStateRequest request;
    request.m_pszClassName = pszName;
    PushRequestedGameState(request, [](IGameState*) {});
}

} // namespace

CGameState::CGameState()
{
    // Every construction, the bare carrier of a return included.
    SCampaignMilestones& milestones = GetCampaignMilestones();
    milestones.m_nPlayerLost = 0;
    milestones.m_nVictory = 0;
    milestones.m_nTutorialEnded = 0;
}

CGameState::~CGameState()
{
    delete m_pLayout;
}

bool CGameState::OnEnter(pelk::CFrameworkContext* pContext, CApp*)
{
    if (CMapInfoBaseManager* const pInfo = GetMapInfoBaseManager()) {
        pInfo->ClearDisplayFlag(kInfoPanelsOutsideGame);
    }
    CreateTutorialRecords();
    m_pLayout = new (std::nothrow) CGameLayout();
    if (!m_pLayout) return false;
    m_pLayout->Create(0, 0, pContext);
    m_pLayout->SetVisible(false);
    m_pLayout->Register();
    if (IsTutorialRunning()) SetTutorialTargetSlot(ETutorialTargetSlot::MainLayout, m_pLayout);
    const std::array<float, 2> anchor = m_pLayout->GetPartLocalPosition(kSummaryAnchorPart);
    MapPickSummaryPanels::Create(anchor[0], anchor[1]);
    // A missing event script leaves the catalogue without one; the game
    // runs on.
    SetUp(IsTutorialRunning());
    StopSE3DSounds();
    return true;
}

void CGameState::OnLeave(pelk::CFrameworkContext* pContext, CApp*)
{
    StopSE3DSounds();
    // The attack arrows of this game go with it.
    HideAttackArrows(GetBattleWorkPools(), true);
    Leave();
    MapPickSummaryPanels::Destroy();
    if (m_pLayout) {
        m_pLayout->Unregister();
        m_pLayout->Terminate(pContext);
        delete m_pLayout;
        m_pLayout = nullptr;
    }
    if (IsTutorialRunning()) SetTutorialTargetSlot(ETutorialTargetSlot::MainLayout, nullptr);
    ResetTutorialState();
    if (CMapInfoBaseManager* const pInfo = GetMapInfoBaseManager()) {
        pInfo->SetDisplayFlag(kInfoPanelsOutsideGame);
    }
    RunCompletion();
}

void CGameState::AddLogEntry(const CLogData& entry)
{
    if (m_pLayout) m_pLayout->AddLogRecord(entry.GetId());
}

void CGameState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    // 1. The milestones of the calendar.
    SCampaignMilestones& milestones = GetCampaignMilestones();
    if (const CWorldData* const pWorld = GetCurrentWorldState()) {
        const std::int32_t nDay = GameDateToDays(pWorld->GetCurrentDate());
        if (nDay == kTutorialEndDayNumber && milestones.m_nMainBattle == 0) milestones.m_nTutorialEnded = 1;
        if (nDay >= kDeadlineDayNumber) milestones.m_nDeadlineReached = 1;
    }
    // 2. A load chosen on the load screen ends the running game.
    const bool bLoadPending = GetSaveLoadManager().IsLoadPending();
    if (bLoadPending) m_nReturnToTitle = 1;
    // 3. The return to the title, asked for once.
    if (m_nReturnToTitle == 1) {
        if (m_nLeaving != 0) return;
        m_nLeaving = 1;
        if (!bLoadPending) StopChannelSounds(GetGameSoundPlayer());
        GameStateManager& manager = GetGameStateManager();
        manager.RequestReturnTo<CGameState>("CGameState");
        manager.RequestReplaceTop<CTitleState>("CTitleState", kTitleAfterGame, {});
        return;
    }
    // 4. The next phase, once the previous one has closed.
    if (IsTopGameState(this)) {
        if (m_nPhase == kPhaseStart) {
            StartGame();
        } else {
            if (m_nPhase == kPhaseStrategy) PushGameState<CStrategyState>("CStrategyState");
            else if (m_nPhase == kPhaseStrategy + 1) PushGameState<CProgressState>("CProgressState");
            else PushGameState<CTurnState>("CTurnState");
            if (++m_nPhase > kPhaseTurn) m_nPhase = kPhaseStrategy;
        }
    }
    // 5. The main layout's frame and the top buttons' command.
    // pending: the control manager steps every registered control each
    // frame; until it exists the main state steps its own layout.
    if (m_pLayout && m_pLayout->IsRegistered()) {
        m_pLayout->Update();
        m_pLayout->UpdateAnime();
    }
    // During the strategy phase (from the update that pushed it until the
    // progress phase is pushed) the cut-in scenes of the forces' turns play.
    if (m_nPhase == kPhaseStrategy + 1) CDirectionManager::GetInstance().PlayQueuedScenes();
    MapPickSummaryPanels::Refresh();
    RunTopButtonCommand();
    RunTutorialStep();
}

void CGameState::StartGame()
{
    if (CWorldData* const pWorld = GetCurrentWorldState(); pWorld && pWorld->GetNewGameFlag() != 0) {
        RecalcDistrictValues();
        RankForcesByDistrictValue();
        RefreshPlayerCityWarnings();
        ReRollCityFlags();
        pWorld->SetNewGameFlag(0);
    }
    RememberArmyUnitHexes();
    StartMapSound(GetGameSoundPlayer());
    if (const CWorldData* const pWorld = GetCurrentWorldState()) {
        MapSeasonController::ApplySeason(pWorld->GetSeason(), true);
    }
    m_nPhase = kPhaseStrategy;
}

void CGameState::RunTopButtonCommand()
{
    if (!m_pLayout) return;
    const std::int32_t nCommand = m_pLayout->GetPendingCommand();
    switch (nCommand) {
    case CGameLayout::kCommandFocusPlayer: {
        const CWorldData* const pWorld = GetCurrentWorldState();
        const CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
        const CFootholdData* const pFoothold = IsValidRecord(pForce) ? pForce->GetRulerFoothold() : nullptr;
        if (IsValidRecord(pFoothold)) FocusMapCameraOnHex(pFoothold->GetHexId(), 1, kFocusMoveWord, -1.0f, -1.0f);
        break;
    }
    case CGameLayout::kCommandResetCamera:
        if (CStrategyMapView* const pView = GetStrategyMapView()) {
            SCameraMoveRequest request;
            request.m_nFirstWord = kFocusMoveWord;
            request.m_fAngle = kResetCameraAngle;
            request.m_nFlag = 1;
            pView->GetCameraCtrl().RequestMove(request);
        }
        break;
    case CGameLayout::kCommandHelp: PushNamed("CHelpCommandState"); break;
    case CGameLayout::kCommandInfoMenu: PushNamed("CInfoMenuState"); break;
    case CGameLayout::kCommandConfig: PushNamed("CConfigDlgState"); break;
    default: return; // none, or the progress button's (the phases take it)
    }
    m_pLayout->SetPendingCommand(CGameLayout::kCommandNone);
}

void CGameState::ApplyZoomLevel(int nZoom)
{
    if (m_pLayout) m_pLayout->ApplyZoomLevel(nZoom);
}

CGameLayout* GetGameLayout()
{
    const CGameState* const pState = FindMainGameState();
    return pState ? pState->GetGameLayout() : nullptr;
}

void MarkGameLayoutDirty()
{
    if (CGameLayout* const pLayout = GetGameLayout()) pLayout->MarkDirty();
}

CMainTopLayoutOffset* GetMainGameSubPanel()
{
    CGameLayout* const pLayout = GetGameLayout();
    return pLayout ? &pLayout->GetTopOffsetLayout() : nullptr;
}

void RefreshMainTopLayoutFor(const void* pRecord)
{
    if (CMainTopLayoutOffset* const pPanel = GetMainGameSubPanel()) pPanel->RefreshFor(pRecord);
}

void ShowProgressButton(bool bShow)
{
    if (CGameLayout* const pLayout = GetGameLayout()) pLayout->ShowProgressButton(bShow);
}

void ShowGameLayout(bool bShow, int nMode)
{
    CGameLayout* const pLayout = GetGameLayout();
    if (!pLayout || pLayout->IsShown() == bShow) return;
    if (!bShow && IsTutorialKeepingMainLayout()) return;
    if (nMode == 1) {
        if (bShow) pLayout->SlideIn();
        else pLayout->SlideOut();
    } else if (nMode == 2) {
        if (bShow) pLayout->FadeIn();
        else pLayout->FadeOut();
    } else {
        pLayout->SetVisible(bShow);
    }
}

bool IsProgressStateActive()
{
    return GetGameStateManager().HasState("CProgressState");
}

bool IsUserStrategyStateActive()
{
    return GetGameStateManager().HasState("CUserStrategyState");
}

void FocusMapCameraOnHex(int nHexId, int nHoldProgress, int nMoveParam, float fLimitA, float fLimitB)
{
    if (CStrategyMapView* const pView = GetStrategyMapView()) {
        const vexa::SVector4 centre = GetMapOverlay().GetHexPositionWithHeight(nHexId);
        SCameraMoveRequest request;
        request.m_position = {centre.x, 0.0f, centre.z, centre.w};
        request.m_nFirstWord = nMoveParam;
        request.m_fLimitA = fLimitA;
        request.m_fLimitB = fLimitB;
        request.m_fAngle = kFocusAngle;
        request.m_nFlag = 1;
        pView->GetCameraCtrl().RequestMove(request);
    }
    if (nHoldProgress != 0) {
        if (auto* const pProgress = dynamic_cast<CProgressState*>(FindGameStateByName("CProgressState"))) {
            pProgress->SetViewHold(1);
        }
    }
}
