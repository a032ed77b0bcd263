#include "game/app/states/FlowStates.h"

#include "game/ai/run/LevelRuns.h"
#include "game/ai/run/TurnEntryPoints.h"
#include "game/app/flow/GameLayout.h"
#include "game/app/states/AdviceState.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/StrategyFirstExplain.h"
#include "game/app/states/TutorialState.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/CampaignMilestones.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/data/world/WorldQueries.h"
#include "game/map/PendingMapPresentation.h"
#include "game/map/StrategyMapView.h"
#include "game/rules/battle/BattleWorkPools.h"
#include "game/rules/map/FacilityEffects.h"
#include "game/rules/map/ScreenOperations.h"
#include "game/rules/turn/EncirclingOccupation.h"
#include "game/rules/turn/GameLoop.h"
#include "game/rules/turn/TurnSteps.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/GameSettings.h"
#include "game/services/jobs/JobThread.h"

#include <new>

namespace {

// The map zoom level at which the map shows no panels and time is held.
constexpr int kFarZoomLevel = 6;
constexpr int kUnitInfoZoomLimit = 6;
constexpr int kAreaInfoZoomLimit = 4;
constexpr int kLastCityObject = 51;
constexpr int kFirstGateObject = 52;
constexpr int kLastGateObject = 61;
// The tutorial events of the progress and turn phases.
constexpr std::int32_t kTutorialEventProgress = 2;
constexpr std::int32_t kTutorialEventTurn = 9;
// The environment's progress speed option (0..2).
constexpr int kOptionProgressSpeed = 4;
// The "AI" job: thread priority index 2 and a 32 KiB stack.
constexpr int kAiJobPriority = 2;
constexpr std::uint32_t kAiJobStackBytes = 0x8000;

bool IsPlayer(const CForceData* pForce)
{
    return IsValidRecord(pForce) && pForce->IsPlayerForce();
}

CStrategyMapView* MapView()
{
    return GetStrategyMapView();
}

// The first explanation belongs to a new game's first turn: no tutorial
// runs and no saved game was loaded into the turn.
bool IsExplainAllowed(const CWorldData* pWorld)
{
    return !IsTutorialRunning() && pWorld && pWorld->GetResumedWord() == 0;
}

// The map's attack arrows follow the zoom level, and the target arrows and
// army link lines are drawn afresh (every update of a phase on top).
void RefreshMapMarks()
{
    GetBattleWorkPools().UpdateAttackArrows();
    CTargetArrowManager& arrows = GetTargetArrowManager();
    arrows.Rebuild();
    arrows.Refresh();
    CArmyLinkManager& links = GetArmyLinkManager();
    links.Rebuild();
    links.Refresh();
}

void ClearMapMarks()
{
    GetTargetArrowManager().ClearArrows();
    GetArmyLinkManager().ClearLinks();
}

} // namespace

// --- The strategy phase ---

CForceData* CStrategyState::ForceAt(std::size_t n) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || n >= m_order.size()) return nullptr;
    return pRoot->GetForce(m_order[n]);
}

CStrategyState::~CStrategyState()
{
    delete m_pExplain;
}

bool CStrategyState::OnEnter(pelk::CFrameworkContext* pContext, CApp*)
{
    m_order.clear();
    m_nCurrent = 0;
    const CWorldData* const pWorld = GetCurrentWorldState();
    if (pWorld) {
        for (const int nForceId : pWorld->GetListedForces()) m_order.push_back(nForceId);
        // After a load into this turn the order goes on from the player's
        // force (unless every force is run by the AI).
        if (pWorld->GetResumedWord() != 0 && !pWorld->GetStateFlagBit0()) {
            for (std::size_t n = 0; n < m_order.size(); ++n) {
                if (IsPlayer(ForceAt(n))) {
                    m_nCurrent = n;
                    break;
                }
            }
        }
    }
    m_pForceOnTurn = ForceAt(m_nCurrent);
    if (CGameLayout* const pLayout = GetGameLayout()) {
        pLayout->SetForceList(m_order);
        if (IsPlayer(m_pForceOnTurn)) pLayout->HighlightForceEntry(static_cast<int>(m_nCurrent));
    }
    // The AI's data for the new phase.
    PrepareAIForStrategyState();
    // The areas whose capture would encircle enemy areas are marked for
    // this turn.
    PreviewEncirclementThreats(GetEncirclementTracker());
    // The engagements standing at the start of the phase, and no facility
    // shots left over from the last one.
    ResetBattleWorkPools(GetBattleWorkPools());
    GetFacilityEffectManager().ResetEffects();
    RequestSE3DRefresh();
    // A new game's first turn starts the first explanation; the main layout
    // then stays away until the explanation brings it back.
    if (IsExplainAllowed(pWorld) && pWorld->GetElapsedTenDayPeriods() == 0) {
        if (!m_pExplain) m_pExplain = StartFirstExplain(pContext);
        m_nIntroDone = 0;
    } else {
        m_nIntroDone = 1;
    }
    m_nTurnEndShown = 0;
    return true;
}

void CStrategyState::OnLeave(pelk::CFrameworkContext* pContext, CApp*)
{
    if (m_pExplain) {
        m_pExplain->ReleaseMotion(pContext);
        delete m_pExplain;
        m_pExplain = nullptr;
    }
    if (CGameLayout* const pLayout = GetGameLayout()) pLayout->GetForceStrategyLayout().m_bShown = false;
    // No flight to a cut-in of the forces' turns is left for the progress.
    ClearCutInCameraRequest();
    HideAttackArrows(GetBattleWorkPools(), false);
    CMapLayoutManager::GetInstance().RefreshAreaController();
    RunCompletion();
}

void CStrategyState::RefreshForceList()
{
    CGameLayout* const pLayout = GetGameLayout();
    if (!pLayout) return;
    if (m_nCurrent >= m_order.size()) pLayout->MarkForceListComplete();
    else pLayout->HighlightForceEntry(static_cast<int>(m_nCurrent));
}

bool CStrategyState::OnActivate(pelk::CFrameworkContext*, CApp*)
{
    RefreshForceList();
    MapPickState::SetPickingEnabled(true);
    if (CStrategyMapView* const pView = MapView()) pView->Activate();
    CMapLayoutManager& layouts = CMapLayoutManager::GetInstance();
    layouts.SetOtherForceFlag(false);
    layouts.MarkAllPanelsDirty();
    return true;
}

void CStrategyState::OnDeactivate(pelk::CFrameworkContext*, CApp*)
{
    if (CStrategyMapView* const pView = MapView()) pView->Deactivate();
    MapPickState::SetPickingEnabled(false);
}

void CStrategyState::Update(pelk::CTask*, pelk::CFrameworkContext* pContext, CApp*)
{
    if (m_pExplain && IsExplainAllowed(GetCurrentWorldState())) {
        m_pExplain->UpdateMotion(pContext);
        if (!m_pExplain->QueryStep(1)) return;
    }
    CGameLayout* const pLayout = GetGameLayout();
    if (m_nTurnEndShown == 0 && pLayout && pLayout->GetForceStrategyLayout().m_bShown) {
        pLayout->GetForceStrategyLayout().m_bShown = false;
    }
    if (!IsTopGameState(this)) return;
    GetBattleWorkPools().UpdateAttackArrows();
    m_pForceOnTurn = nullptr;
    // The map's panels are still laid out for the last force.
    if (CMapLayoutManager::GetInstance().IsBusy()) return;
    if (m_nCurrent >= m_order.size()) {
        RequestCloseTopState();
        return;
    }
    CForceData* const pForce = ForceAt(m_nCurrent);
    if (IsValidRecord(pForce)) {
        m_pForceOnTurn = pForce;
        if (m_pExplain) {
            m_pExplain->QueryStep(2);
            // The same force is tried again at the next update.
            if (!m_pExplain->QueryStep(3)) return;
        }
        const CWorldData* const pWorld = GetCurrentWorldState();
        const bool bAllAi = pWorld && pWorld->GetStateFlagBit0();
        if (!pForce->IsPlayerForce() || bAllAi) {
            CMapLayoutManager::GetInstance().SetOtherForceFlag(true);
            PushGameState<COtherStrategyState>("COtherStrategyState", pForce);
        } else {
            PushGameState<CUserStrategyState>("CUserStrategyState");
            // Opens the explanation's talk above the player's turn.
            if (m_pExplain) m_pExplain->QueryStep(4);
        }
    }
    ++m_nCurrent;
}

void CStrategyState::OnOpen(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*)
{
    CGameLayout* const pLayout = GetGameLayout();
    if (!pLayout) return;
    if (eKind != StateRequestKind::CloseTop && (!m_pExplain || m_nIntroDone != 0) && !pLayout->IsShown()) pLayout->SlideIn();
    if (m_nTurnEndShown == 0) {
        if (IsValidRecord(m_pForceOnTurn) && !m_pForceOnTurn->IsPlayerForce()) ShowTurnEndBanner();
    } else {
        pLayout->ShowTurnEndBannerAtEnd();
    }
}

void CStrategyState::OnClose(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*)
{
    CGameLayout* const pLayout = GetGameLayout();
    if (!pLayout) return;
    if (eKind != StateRequestKind::Push && pLayout->IsShown() && !IsTutorialKeepingMainLayout()) pLayout->SlideOut();
    if (m_nTurnEndShown != 0 && IsPlayer(m_pForceOnTurn)) HideTurnEndBanner();
}

void CStrategyState::ShowTurnEndBanner()
{
    if (CGameLayout* const pLayout = GetGameLayout()) pLayout->ShowTurnEndBanner();
    m_nTurnEndShown = 1;
}

void CStrategyState::HideTurnEndBanner()
{
    if (CGameLayout* const pLayout = GetGameLayout()) pLayout->HideTurnEndBanner();
    m_nTurnEndShown = 0;
}

// --- A computer-run force's strategy turn ---

COtherStrategyState::COtherStrategyState(CForceData* pForce) : m_pForce(pForce) {}

COtherStrategyState::~COtherStrategyState()
{
    StopJob();
    m_pForce = nullptr;
}

void COtherStrategyState::StopJob()
{
    if (m_pJob) {
        m_pJob->Stop();
        delete m_pJob;
        m_pJob = nullptr;
    }
    m_nJobRunning = 0;
}

bool COtherStrategyState::OnEnter(pelk::CFrameworkContext*, CApp*)
{
    if (CGameLayout* const pLayout = GetGameLayout()) pLayout->GetJumpLayout().m_bShown = false;
    m_nMode = 0;
    return true;
}

void COtherStrategyState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    StopJob();
    RunCompletion();
}

bool COtherStrategyState::OnActivate(pelk::CFrameworkContext*, CApp*)
{
    if (CStrategyMapView* const pView = MapView()) pView->Activate();
    if (CMapInfoBaseManager* const pInfo = GetMapInfoBaseManager()) pInfo->ShowAll();
    MapPickState::SetPickingEnabled(true);
    return true;
}

void COtherStrategyState::OnDeactivate(pelk::CFrameworkContext*, CApp*)
{
    MapPickState::SetPickingEnabled(false);
    ClearMapMarks();
    if (CStrategyMapView* const pView = MapView()) pView->Deactivate();
}

void COtherStrategyState::OnOpen(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*)
{
    CGameLayout* const pLayout = GetGameLayout();
    if (eKind == StateRequestKind::CloseTop && pLayout && !pLayout->IsShown()) pLayout->FadeIn();
}

void COtherStrategyState::OnClose(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*)
{
    CGameLayout* const pLayout = GetGameLayout();
    if (eKind == StateRequestKind::Push && pLayout && pLayout->IsShown() && !IsTutorialKeepingMainLayout()) {
        pLayout->FadeOut();
    }
}

void COtherStrategyState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (!IsTopGameState(this)) return;
    RefreshMapMarks();
    if (m_nMode == 0) {
        m_pJob = new (std::nothrow) JobThread();
        if (m_pJob && m_pJob->StartFunction([this] { RunForceAI(*this); }, "AI", kAiJobPriority, kAiJobStackBytes)) {
            m_pJob->Resume();
            m_nJobRunning = 1;
        } else {
            // Without a thread the turn still has to happen: the AI runs
            // here, and the next update finds the (absent) job done.
            delete m_pJob;
            m_pJob = nullptr;
            RunForceAI(*this);
        }
        m_nMode = 1;
        return;
    }
    if (m_pJob && m_pJob->IsDone() == 0) return;
    StopJob();
    RequestCloseTopState();
}

void RunForceAI(COtherStrategyState& state)
{
    if (CForceData* const pForce = state.GetForce(); IsValidRecord(pForce)) RunComputerForceTurn(*pForce);
}

CForceData* RunPlayerDelegatedAI()
{
    const CWorldData* const pWorld = GetCurrentWorldState();
    CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    RunPlayerTurn();
    return pForce;
}

// --- The progress phase ---

CProgressState::CProgressState() : m_pTick(new (std::nothrow) ProgressTickRunner()) {}

CProgressState::~CProgressState()
{
    delete m_pLayout;
    delete m_pTick;
}

void CProgressLayout::Create(int nX, int nY, void* pParent)
{
    m_pParent = pParent;
    m_nX = nX;
    m_nY = nY;
}

int CProgressState::IntervalForSpeed(int nSpeedOption)
{
    static constexpr int kUpdatesBySpeed[3] = {8, 4, 2};
    const int nIndex = nSpeedOption < 0 ? 0 : (nSpeedOption > 2 ? 2 : nSpeedOption);
    const int nInterval = kUpdatesBySpeed[nIndex] * 2;
    return nInterval < 1 ? 1 : nInterval;
}

int CProgressState::GetStep() const
{
    return m_pTick ? m_pTick->GetSubStep() : 0;
}

bool CProgressState::HasAnyPendingFlag() const
{
    return m_nPaused != 0 || m_nHexInfoOpen != 0 || m_nViewHold != 0 || m_nDuelActive != 0;
}

bool CProgressState::OnEnter(pelk::CFrameworkContext*, CApp*)
{
    m_nWaitCounter = 0;
    m_nHexInfoOpen = 0;
    m_nViewHold = 0;
    if (!m_pTick) return false;
    if (!m_pLayout) m_pLayout = new (std::nothrow) CProgressLayout();
    if (!m_pLayout) return false;
    m_pLayout->Create(0, 0, nullptr);
    if (CGameLayout* const pLayout = GetGameLayout()) {
        pLayout->ShowProgressButton(true);
        pLayout->UpdateProgressButtonMode(1);
        pLayout->SelectLogView();
        pLayout->GetAdviceRadio().m_bEnabled = false;
    }
    if (IsTutorialRunning()) PushTutorialEvent(kTutorialEventProgress);
    if (CMapInfoBaseManager* const pInfo = GetMapInfoBaseManager()) pInfo->MarkAllDirty();
    return true;
}

void CProgressState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    if (IsTutorialRunning()) PopTutorialEvent();
    // A duel still shown ends with the phase.
    if (DuelManager& duel = DuelManager::GetInstance(); duel.IsActive()) duel.Stop();
    if (m_pLayout) {
        m_pLayout->Terminate();
        delete m_pLayout;
        m_pLayout = nullptr;
    }
    RunCompletion();
}

bool CProgressState::OnActivate(pelk::CFrameworkContext*, CApp*)
{
    if (HasAnyPendingFlag()) ShowProgressButton(true);
    if (m_pLayout) m_pLayout->Register();
    MapPickState::SetPickingEnabled(true);
    if (CStrategyMapView* const pView = MapView()) {
        pView->SetHexCallback([this](int nHexId) { OnProgressHexClicked(nHexId); });
        pView->Activate();
    }
    if (CMapInfoBaseManager* const pInfo = GetMapInfoBaseManager()) pInfo->ShowAll();
    SetPersonLinesSuppressed(false);
    if (GetMapZoomLevel() == kFarZoomLevel) m_nViewHold = 1;
    return true;
}

void CProgressState::OnDeactivate(pelk::CFrameworkContext*, CApp*)
{
    MapPickState::SetPickingEnabled(false);
    SetPersonLinesSuppressed(true);
    if (CStrategyMapView* const pView = MapView()) {
        pView->Deactivate();
        pView->SetHexCallback({});
    }
    if (m_pLayout) m_pLayout->Unregister();
    ShowProgressButton(false);
    ClearMapMarks();
}

void CProgressState::OnOpen(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*)
{
    CGameLayout* const pLayout = GetGameLayout();
    if (!pLayout || pLayout->IsShown()) return;
    if (eKind == StateRequestKind::Push) pLayout->SlideIn();
    else if (HasAnyPendingFlag()) pLayout->FadeIn();
}

void CProgressState::OnClose(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*)
{
    CGameLayout* const pLayout = GetGameLayout();
    if (!pLayout || !pLayout->IsShown() || IsTutorialKeepingMainLayout()) return;
    if (eKind != StateRequestKind::Push) pLayout->SlideOut();
    else pLayout->FadeOut();
}

void CProgressState::TogglePause()
{
    CGameLayout* const pLayout = GetGameLayout();
    if (!pLayout || pLayout->GetPendingCommand() != CGameLayout::kCommandProgress) return;
    if (m_nPaused != 0) {
        m_nPaused = 0;
        pLayout->UpdateProgressButtonMode(1);
    } else {
        m_nPaused = 1;
        pLayout->UpdateProgressButtonMode(0);
    }
    pLayout->SetPendingCommand(CGameLayout::kCommandNone);
}

void CProgressState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (!m_pTick) return;
    if (!IsTopGameState(this)) {
        ProgressTickRunner::PumpFrame();
        return;
    }
    // 1. The milestones the advice screen answers.
    SCampaignMilestones& milestones = GetCampaignMilestones();
    if (milestones.m_nTutorialEnded != 0 && milestones.m_nMainBattle == 0) {
        milestones.m_nMainBattle = 1;
        PushAdviceState();
        return;
    }
    if (milestones.m_nCastleCaptured != 0) {
        PushAdviceState();
        return;
    }
    // 2. The player's pause, the duel.
    TogglePause();
    DuelManager& duel = DuelManager::GetInstance();
    duel.Update(1);
    m_nDuelActive = duel.IsActive() ? 1 : 0;
    RefreshMapMarks();
    if (CGameLayout* const pMainLayout = GetGameLayout()) pMainLayout->RefreshTopBar();
    // 3, 4. Time stands still; cut-in scenes play first.
    if (HasAnyPendingFlag()) return;
    if (CDirectionManager& direction = CDirectionManager::GetInstance(); direction.HasQueuedScenes()) {
        direction.PlayQueuedScenes();
        return;
    }
    // 5. The interval of the current speed.
    const int nInterval = IntervalForSpeed(GetEnvironmentValue(GetEnvironment().GetSettings(), kOptionProgressSpeed));
    // 7. The tick: the layout is shown first; a new tick starts only on
    // every nInterval-th update.
    CGameLayout* const pLayout = GetGameLayout();
    if (pLayout) {
        if (!pLayout->IsShown()) pLayout->FadeIn();
        pLayout->ShowProgressButton(true);
    }
    bool bTickRuns = true;
    if (m_pTick->GetSubStep() == 0) {
        const std::int32_t nWaited = m_nWaitCounter;
        m_nWaitCounter = nWaited + 1;
        if (nWaited % nInterval != 0) bTickRuns = false;
        else m_nWaitCounter = (nWaited + 1) % nInterval;
    }
    ProgressTickRunner::EResult eResult = ProgressTickRunner::EResult::Waiting;
    if (bTickRuns) eResult = m_pTick->Update();
    // 8. The player's loss, the end of the tick.
    MapPickSummaryPanels::Refresh();
    const CWorldData* const pWorld = GetCurrentWorldState();
    if (!(pWorld && pWorld->GetStateFlagBit0()) && milestones.m_nPlayerLost != 0) {
        PushAdviceState();
        return;
    }
    if (eResult != ProgressTickRunner::EResult::Waiting) {
        ++m_nTicksRun;
        // The positional sounds follow the units at their new places.
        RequestSE3DRefresh();
    }
    if (eResult == ProgressTickRunner::EResult::PhaseEnded) RequestCloseTopState();
    if (!bTickRuns) ProgressTickRunner::PumpFrame();
}

void CProgressState::OnProgressHexClicked(int nHexId)
{
    CGorvData* const pRoot = GetGorvData();
    const CStrategyMapView* const pView = MapView();
    if (!pRoot || !pView || pView->GetCameraCtrl().IsMoving()) return;
    const CHexData* const pHex = nHexId >= 0 && nHexId < record_ids::kNoHex ? pRoot->GetHex(nHexId) : nullptr;
    if (!IsValidRecord(pHex)) return;
    const auto ClearHexInfo = [this](IGameState*) { m_nHexInfoOpen = 0; };
    SGameStateRequest request;
    const int nObjectId = pHex->GetObjectId();
    const CObjectData* const pObject = pHex->GetObject();
    if (IsValidRecord(pObject)) {
        if (nObjectId >= kFirstGateObject && nObjectId <= kLastGateObject) {
            request.m_pszClassName = "CStrategyEnemyGateHexState";
            request.m_params[0] = nObjectId - kLastCityObject;
        } else if (nObjectId <= kLastCityObject) {
            request.m_pszClassName = "CStrategyEnemyCityHexState";
            request.m_params[0] = nObjectId;
        } else {
            return;
        }
    } else if (const int nUnit = pHex->GetArmyUnitIndex();
               nUnit != 0 && IsValidRecord(pRoot->GetArmyUnit(nUnit)) && GetMapZoomLevel() < kUnitInfoZoomLimit) {
        // The screen shows the unit's group linked for the zoom level, or
        // the unit alone.
        CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nUnit);
        qlib::ptr_list<CArmyUnitData*> group;
        CollectLinkedArmyUnits(pUnit, GetMapZoomLevel(), group);
        m_hexInfoUnits.assign(group.begin(), group.end());
        group.ClearSharedList();
        if (m_hexInfoUnits.empty()) m_hexInfoUnits.push_back(pUnit);
        request.m_pszClassName = "CStrategyEnemyArmyUnitHexState";
        request.m_params[0] = nUnit;
    } else if (nUnit == 0 && GetMapZoomLevel() < kAreaInfoZoomLimit && pHex->GetArea() &&
               pHex->GetArea()->GetRecordSecondHex() == pHex) {
        request.m_pszClassName = "CStrategyAreaHexState";
        request.m_params[0] = nHexId;
    } else {
        return;
    }
    m_nHexInfoOpen = 1;
    if (!PushRequestedGameState(request, ClearHexInfo)) m_nHexInfoOpen = 0;
}

// --- The turn phase ---

CTurnState::CTurnState() = default;

CTurnState::~CTurnState()
{
    delete m_pRunner;
}

bool CTurnState::OnEnter(pelk::CFrameworkContext*, CApp*)
{
    if (!m_pRunner) m_pRunner = new (std::nothrow) TurnStepRunner();
    if (!m_pRunner) return false;
    m_pRunner->Reset();
    if (IsTutorialRunning()) PushTutorialEvent(kTutorialEventTurn);
    return true;
}

void CTurnState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    if (IsTutorialRunning()) PopTutorialEvent();
    if (m_pRunner) {
        m_pRunner->Finish();
        delete m_pRunner;
        m_pRunner = nullptr;
    }
    RunCompletion();
}

void CTurnState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (!IsTopGameState(this) || !m_pRunner) return;
    m_pRunner->Run();
    // A rule that ended the game sends the running game back to the title.
    if (m_pRunner->IsGameEnded()) {
        if (CGameState* const pMain = FindMainGameState()) pMain->SetReturnToTitle(1);
    }
    RequestCloseTopState();
}

void CPendingClosingState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (IsTopGameState(this)) RequestCloseTopState();
}
