#include "game/app/states/UserStrategyState.h"

#include "engine/platform/memory/PtrList.h"
#include "game/app/flow/GameLayout.h"
#include "game/app/flow/PersonOrder.h"
#include "game/app/flow/WorldFlow.h"
#include "game/app/states/AdviceState.h"
#include "game/app/states/FlowStates.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/PendingTutorialRecords.h"
#include "game/app/states/TutorialState.h"
#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/CampaignMilestones.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/world/RelationIterators.h"
#include "game/events/EventCatalog.h"
#include "game/map/GameSoundPlayer.h"
#include "game/map/PendingHexProjection.h"
#include "game/map/PendingMapPresentation.h"
#include "game/map/PendingSoundModes.h"
#include "game/map/StrategyMapView.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/map/ScreenOperations.h"
#include "game/screens/commands/PendingCommandStates.h"
#include "game/screens/lists/PendingDataSelectDialog.h"
#include "game/screens/reports/PendingReportStates.h"
#include "game/screens/units/PendingUnitTargetState.h"
#include "game/services/input/FrameInputState.h"
#include "game/services/input/InputState.h"
#include "game/services/input/SkipCancel.h"
#include "game/services/states/StateThreads.h"
#include "game/services/system/SystemServices.h"
#include "game/ui/PendingArmyInterveneCmdLayout.h"
#include "game/ui/PendingControlLayer.h"

#include <algorithm>
#include <new>

namespace {

// The highest person id an officer slot holds.
constexpr int kMaxOfficerPersonId = 6000;
// The day the restart talk of the first explanation is on; a main battle
// still marked then is over.
constexpr std::int32_t kMainBattleEndDay = 70060;
// Bit 6 of the tutorial's restriction byte 3 keeps the main layout shown.
constexpr std::uint8_t kTutorialKeepsLayout = 0x40;
constexpr std::uint32_t kTurnEndJobStack = 0x8000;
// The tutorial events of the turn: 1 while the player acts, 17 while the
// officer selection is open.
constexpr std::int32_t kTutorialActingEvent = 1;
constexpr std::int32_t kTutorialOfficersEvent = 17;
constexpr int kTurnEndJobPriority = 2;

CWorldData* CurrentWorld()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

bool TutorialRuns()
{
    return GetTutorialState().m_nRunning != 0;
}

// A saved game was loaded into this turn.
bool IsResumedTurn()
{
    const CWorldData* const pWorld = CurrentWorld();
    return pWorld && pWorld->GetResumedWord() != 0;
}

std::int32_t CurrentDay(const CWorldData& world)
{
    return GameDateToDays(world.GetCurrentDate());
}

// The player's main district when it is valid, with its force.
CDistrictData* PlayerMainDistrict(CForceData*& pForce)
{
    CWorldData* const pWorld = CurrentWorld();
    pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    if (!pForce) return nullptr;
    CDistrictData* const pDistrict = pForce->GetMainDistrict();
    return pDistrict && pDistrict->IsValid() ? pDistrict : nullptr;
}

// The link arcs: their effect, the flash and the two sounds, their length
// in updates and the lowest top of their curve above the stage.
constexpr std::int32_t kArcEffect = 82;
constexpr std::int32_t kArcEndEffect = 12;
constexpr std::int32_t kArcStartSound = 174;
constexpr std::int32_t kArcEndSound = 175;
constexpr std::int32_t kArcFrames = 50;
constexpr float kArcMinimumGround = 445.0f;
constexpr float kArcRise = 5000.0f;
// The arcs show only when the map is zoomed in this far.
constexpr int kArcMaxZoom = 2;
constexpr int kNoHex = 48400;
constexpr int kOccupantArmyUnit = 27;
constexpr int kMaxArmyUnitId = 500;
constexpr int kMaxAreaId = 500;
// Forces 46 to 51 (the neutral and event forces) show no arcs.
constexpr int kFirstArclessForce = 46;
constexpr int kLastArclessForce = 51;

vexa::SVector4 HexPosition(int nHexId)
{
    vexa::SVector4 p = GetMapOverlay().GetHexPositionWithHeight(nHexId);
    p.w = 1.0f;
    return p;
}

vexa::SVector4 QuadraticBezierPoint(float t, const vexa::SVector4& a, const vexa::SVector4& b, const vexa::SVector4& c)
{
    const float u = 1.0f - t;
    const float wa = u * u;
    const float wb = 2.0f * u * t;
    const float wc = t * t;
    return {wa * a.x + wb * b.x + wc * c.x, wa * a.y + wb * b.y + wc * c.y, wa * a.z + wb * b.z + wc * c.z, 1.0f};
}

// The hex clicks: the tutorial's restriction byte 3 forbids every click
// (bit 0x08) or the information of other places than the player's own city
// (bit 0x04); an area's centre hex opens its information up to zoom level
// 3, army units below zoom level 6; map objects 1..51 are cities, 52..61
// gates (gate number = object id - 51).
constexpr std::size_t kTutorialClickByte = 3;
constexpr std::uint8_t kTutorialNoClicks = 0x08;
constexpr std::uint8_t kTutorialNoInfo = 0x04;
constexpr int kAreaInfoMaxZoom = 3;
constexpr int kUnitInfoZoomLimit = 6;
constexpr int kLastCityObject = 51;
constexpr int kFirstGateObject = 52;
constexpr int kLastGateObject = 61;
// A district whose units the player commands himself: the force's main
// district (district kind 1); the others are delegated to the AI.
constexpr int kDirectDistrictKind = 1;

std::uint8_t TutorialClickRestrictions()
{
    return TutorialRuns() ? GetTutorialState().m_restrictions[kTutorialClickByte] : std::uint8_t{0};
}

// Where the information of a hex opens: the hex's projected centre, or the
// pointer when the hex lies outside the view.
HexScreenPosition ScreenPositionOf(const CHexData* pHex)
{
    HexScreenPosition position;
    if (ProjectObjectToScreen(pHex, {0.0f, 0.0f, 0.0f, 1.0f}, position.x, position.y)) return position;
    const SPointerPosition pointer = GetWindowInputState().GetPosition();
    return {static_cast<float>(pointer.m_nX), static_cast<float>(pointer.m_nY)};
}

// The player gives a unit orders himself: its route is not held (byte B,
// the held byte) and its leader's district is one he directs.
bool IsCommandableUnit(const CArmyUnitData* pUnit)
{
    if (!pUnit || pUnit->GetByteB() != 0) return false;
    const CDistrictData* const pDistrict = pUnit->GetLeaderDistrict();
    return pDistrict && pDistrict->GetKind() == kDirectDistrictKind;
}

// Queues the push of a command screen for the player's force, his main
// district and the command's kind.
using CommandScreenPush = void (*)(const char* pszName, std::int32_t nKind, CForceData* pForce,
                                   CDistrictData* pDistrict);

template <class State>
void PushForForce(const char* pszName, std::int32_t, CForceData* pForce, CDistrictData*)
{
    PushGameState<State>(pszName, pForce);
}

template <class State>
void PushForDistrict(const char* pszName, std::int32_t, CForceData*, CDistrictData* pDistrict)
{
    PushGameState<State>(pszName, pDistrict);
}

template <class State>
void PushForKind(const char* pszName, std::int32_t nKind, CForceData*, CDistrictData* pDistrict)
{
    PushGameState<State>(pszName, StrategyCommandParam{nKind, pDistrict});
}

template <class State>
void PushPlain(const char* pszName, std::int32_t, CForceData*, CDistrictData*)
{
    PushGameState<State>(pszName);
}

struct SCommandScreen {
    std::int32_t m_nCommandId;
    const char* m_pszName;
    CommandScreenPush m_pPush;
    std::int32_t m_nKind;
    bool m_bClosesSubMenu;
};

// What each command id of the command bar opens. pending: the event list
// screen is not a game state yet; its stand-in closes at its first turn.
constexpr SCommandScreen kCommandScreens[] = {
    {10, "CStrategyCampaignState", PushForForce<CStrategyCampaignState>, 0, false},
    {11, "CStrategyCampaignAllRetreatState", PushForForce<CStrategyCampaignAllRetreatState>, 0, false},
    {12, "CStrategyGovernmentState", PushForForce<CStrategyGovernmentState>, 0, false},
    {13, "CStrategyPostState", PushForForce<CStrategyPostState>, 0, false},
    {14, "CStrategyNewDistrictState", PushForForce<CStrategyNewDistrictState>, 0, false},
    {15, "CStrategyEditDistrictState", PushForForce<CStrategyEditDistrictState>, 0, false},
    {16, "CStrategySearchState", PushForDistrict<CStrategySearchState>, 0, false},
    {17, "CStrategyEmployState", PushForDistrict<CStrategyEmployState>, 0, false},
    {18, "CStrategyItemState", PushForDistrict<CStrategyItemState>, 0, false},
    {19, "CStrategyRewardState", PushForDistrict<CStrategyRewardState>, 0, false},
    {20, "CStrategyBanishState", PushForDistrict<CStrategyBanishState>, 0, false},
    {21, "CStrategyLearnState", PushForForce<CStrategyLearnState>, 0, false},
    {22, "CStrategyStrategicState", PushForKind<CStrategyStrategicState>, 10, false},
    {23, "CStrategyStrategicState", PushForKind<CStrategyStrategicState>, 11, false},
    {24, "CStrategyStrategicState", PushForKind<CStrategyStrategicState>, 12, false},
    {25, "CStrategyStrategicState", PushForKind<CStrategyStrategicState>, 14, false},
    {26, "CStrategyStrategicState", PushForKind<CStrategyStrategicState>, 13, false},
    {27, "CStrategyDiplomacyState", PushForKind<CStrategyDiplomacyState>, 4, false},
    {28, "CStrategyDiplomacyState", PushForKind<CStrategyDiplomacyState>, 5, false},
    {29, "CStrategyDiplomacyState", PushForKind<CStrategyDiplomacyState>, 6, false},
    {30, "CStrategyDiplomacyState", PushForKind<CStrategyDiplomacyState>, 8, false},
    {31, "CStrategyDiplomacyState", PushForKind<CStrategyDiplomacyState>, 7, false},
    {32, "CStrategyDiplomacyState", PushForKind<CStrategyDiplomacyState>, 9, false},
    {33, "CProposalAdoptState", PushPlain<CProposalAdoptState>, 0, true},
    {34, "CEventCommandState", PushPlain<CPendingScreenState>, 0, true},
    {35, "CStrategyAdviceState", PushPlain<CStrategyAdviceState>, 0, false},
};

} // namespace

// ---- The command bar's host ------------------------------------------------

bool CUserStrategyLayout::Create(std::int32_t nX, std::int32_t nY)
{
    m_position = {nX, nY};
    CGameLayout* const pMainLayout = GetGameLayout();
    if (!FindGameStateByName("CGameState") || !pMainLayout) return false;
    m_pCommandLayout.reset(new (std::nothrow) CMainCmdLayout);
    if (!m_pCommandLayout) return false;
    // A running tutorial points at the command bar instead of the reports.
    if (TutorialRuns()) {
        SetTutorialTarget(m_pCommandLayout.get());
        return true;
    }
    // pending: the report lines are rebuilt on the advice layout once the
    // main screen's advice layout shows them.
    m_pReportLayout = &pMainLayout->GetAdviceLayout();
    return true;
}

void CUserStrategyLayout::Terminate()
{
    Unregister();
    if (m_pCommandLayout && GetTutorialTarget() == m_pCommandLayout.get()) SetTutorialTarget(nullptr);
    m_pCommandLayout.reset();
    m_pReportLayout = nullptr;
    m_nPickedCommand = kNoPick;
}

void CUserStrategyLayout::Update()
{
    if (!m_pCommandLayout) return;
    const void* const pDecided = GetDecidedControl();
    std::int32_t nCommand = CMainCmdLayout::kNoCommand;
    if (m_pCommandLayout->HandleSubMenuButton(pDecided) == 0)
        nCommand = m_pCommandLayout->GetCommandId(pDecided);
    if (nCommand != CMainCmdLayout::kNoCommand) {
        m_nPickedCommand = nCommand;
        if (TutorialRuns()) NoteTutorialCommand(nCommand);
    } else if (pDecided && pDecided == GetArmyInterveneCmdLayout().GetEditButton()) {
        // The officers' edit button opens the officer selection.
        m_nPickedCommand = kEditOfficersCommand;
        // pending: the control manager decides a control for one frame;
        // until it exists the button taken here is let go (other decided
        // controls are left to the layouts that own them).
        SetDecidedControl(nullptr);
    }
}

void CUserStrategyLayout::SlideInCommandBar()
{
    if (m_pCommandLayout) m_pCommandLayout->SlideIn();
}

void CUserStrategyLayout::SlideOutCommandBar()
{
    if (m_pCommandLayout) m_pCommandLayout->SlideOut();
}

void CUserStrategyLayout::StopCommandBarAnimes()
{
    if (m_pCommandLayout) m_pCommandLayout->StopAnimes();
}

// ---- The state -------------------------------------------------------------

CUserStrategyState::CUserStrategyState() = default;

CUserStrategyState::~CUserStrategyState()
{
    StopEndJob();
    for (UnitTargetEntry* const pEntry : m_targetEntries) delete pEntry;
    if (m_pExplain) {
        m_pExplain->ReleaseMotion(nullptr);
        delete m_pExplain;
    }
}

bool CUserStrategyState::OnEnter(pelk::CFrameworkContext* pContext, CApp*)
{
    m_nMode = kModeReports;
    if (EventCatalog* const pCatalog = GetEventCatalog()) pCatalog->ClearFilteredList();

    m_pLayout.reset(new (std::nothrow) CUserStrategyLayout);
    if (!m_pLayout) return false;
    m_pLayout->Create(0, 0);

    CWorldData* const pWorld = CurrentWorld();
    m_officerMemo = {};
    if (pWorld) {
        const int nCount = std::min(pWorld->GetListedPersonCount(), kOfficerMemoCount);
        for (int i = 0; i < nCount; ++i)
            m_officerMemo[static_cast<std::size_t>(i)] = {pWorld->GetListedPersonId(i), pWorld->GetListedValue(i)};
    }

    if (CGameLayout* const pMainLayout = GetGameLayout()) pMainLayout->UpdateProgressButtonMode(0);
    ClearLinkArcs();

    m_pDragSelecter.reset(new (std::nothrow) CDragUnitArmySelecter);
    if (m_pDragSelecter) {
        // pending: the units' map layouts show the selection mark once the
        // map's unit controller is built.
        m_pDragSelecter->Setup(
            kDragThreshold, [this](CArmyUnitData* pUnit) { m_selection.push_back(pUnit); },
            [this](CArmyUnitData* pUnit) {
                const auto it = std::find(m_selection.begin(), m_selection.end(), pUnit);
                if (it != m_selection.end()) m_selection.erase(it);
            });
        m_pDragSelecter->Activate();
    }

    if (TutorialRuns()) NoteTutorialStateChange(this, true);

    const bool bResumed = IsResumedTurn();
    // The first turn of a new game has nothing to report.
    if (GetCampaignMilestones().m_nMainBattle == 0 && pWorld && pWorld->GetElapsedTenDayPeriods() != 0 &&
        !bResumed) {
        m_nMode = kModeReports;
    } else {
        m_nMode = kModeActing;
        if (TutorialRuns()) PushTutorialEvent(kTutorialActingEvent);
    }

    if (!TutorialRuns() && !bResumed && pWorld && IsFirstExplainDay(CurrentDay(*pWorld)) && !m_pExplain) {
        m_pExplain = new (std::nothrow) CStrategyFirstExplain;
        if (m_pExplain) m_pExplain->Start(nullptr, nullptr, pContext);
    }
    return true;
}

void CUserStrategyState::OnLeave(pelk::CFrameworkContext* pContext, CApp*)
{
    if (m_pExplain) {
        m_pExplain->ReleaseMotion(pContext);
        delete m_pExplain;
        m_pExplain = nullptr;
    }
    StopEndJob();
    ClearLinkArcs();
    if (m_pDragSelecter) {
        m_pDragSelecter->Deactivate();
        m_pDragSelecter.reset();
    }
    if (TutorialRuns()) PopTutorialEvent();
    if (m_pLayout) {
        m_pLayout->Terminate();
        m_pLayout.reset();
    }
    SetSE3DForcedOn(GetSE3DManager(), false);
    if (m_completion) m_completion(this);
}

bool CUserStrategyState::OnActivate(pelk::CFrameworkContext*, CApp*)
{
    if (m_nMode == kModeActing) {
        if (CGameLayout* const pMainLayout = GetGameLayout()) pMainLayout->ShowProgressButton(true);
        if (m_pLayout) m_pLayout->Register();
        if (CMapInfoBaseManager* const pManager = GetMapInfoBaseManager()) pManager->ShowAll();
        GetArmyInterveneCmdLayout().RefreshAssignedPersonSlots();
        if (CGameLayout* const pMainLayout = GetGameLayout()) pMainLayout->MarkDirty();
    }
    MapPickState::SetPickingEnabled(true);
    if (CStrategyMapView* const pView = GetStrategyMapView()) {
        // A click is a release of pointer button 1 that ended no drag.
        pView->SetHexCallback([this](int nHexId) {
            if (IsButtonPressed(1) && !IsPointerDragging()) OnUserHexClicked(nHexId);
        });
        pView->Activate();
    }
    return true;
}

void CUserStrategyState::OnDeactivate(pelk::CFrameworkContext*, CApp*)
{
    if (m_pLayout) m_pLayout->Unregister();
    if (CStrategyMapView* const pView = GetStrategyMapView()) {
        pView->Deactivate();
        pView->SetHexCallback({});
    }
    MapPickState::SetPickingEnabled(false);
    if (m_pSelectedUnit) ClearLinkArcs();
    if (CGameLayout* const pMainLayout = GetGameLayout()) pMainLayout->ShowProgressButton(false);
    if (TutorialRuns()) NoteTutorialStateChange(this, false);
}

void CUserStrategyState::OnOpen(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*)
{
    if (m_pLayout && m_pLayout->IsRegistered()) {
        m_pLayout->StopCommandBarAnimes();
        m_pLayout->SlideInCommandBar();
    }
    if (eKind == StateRequestKind::CloseTop && m_nMode >= kModeActing) {
        if (CGameLayout* const pMainLayout = GetGameLayout(); pMainLayout && !pMainLayout->IsShown())
            pMainLayout->FadeIn();
    }
}

void CUserStrategyState::OnClose(StateRequestKind eKind, pelk::CFrameworkContext*, CApp*)
{
    if (m_pLayout && m_pLayout->IsRegistered()) m_pLayout->SlideOutCommandBar();
    if (eKind == StateRequestKind::Push) {
        const bool bKept = (GetTutorialState().m_restrictions[3] & kTutorialKeepsLayout) != 0;
        if (CGameLayout* const pMainLayout = GetGameLayout(); pMainLayout && pMainLayout->IsShown() && !bKept)
            pMainLayout->FadeOut();
    }
}

void CUserStrategyState::Update(pelk::CTask*, pelk::CFrameworkContext* pContext, CApp*)
{
    SCampaignMilestones& milestones = GetCampaignMilestones();
    if (!TutorialRuns() && !IsResumedTurn() && m_pExplain) m_pExplain->UpdateMotion(pContext);
    if (!IsTopGameState(this)) return;

    if (m_nMode == kModeReports) {
        ShowTurnReports();
        return;
    }

    CWorldData* const pWorld = CurrentWorld();
    if (pWorld && !pWorld->GetStateFlagBit0()) {
        if (milestones.m_nVictory != 0 || milestones.m_nDeadlineReached != 0) {
            PushAdviceState();
            return;
        }
        const std::int32_t nDay = CurrentDay(*pWorld);
        if (milestones.m_nMainBattle != 0 && nDay == kMainBattleEndDay) milestones.m_nMainBattle = 0;
        if (nDay != kFirstExplainOpeningDay && m_pExplain) m_pExplain->QueryStep(4);
    }

    switch (m_nMode) {
    case kModeProgressPressed:
        m_nMode = kModeTurnEndJob;
        return;
    case kModeTurnEndJob:
        RunTurnEndJob();
        return;
    case kModeDone:
        RequestCloseTopState();
        return;
    case kModeActing:
        HandlePlayerInput();
        return;
    default:
        return;
    }
}

void CUserStrategyState::HandlePlayerInput()
{
    FollowSelectedHexForArcs();
    CMainCmdLayout* const pCommandBar = m_pLayout ? m_pLayout->GetCommandLayout() : nullptr;
    if (IsSkipInputTriggered()) {
        // The skip closes the bar's open sub-menu and acts on nothing else.
        ClearInputState();
        if (pCommandBar) pCommandBar->CloseSubMenu(-1, 0);
    }

    std::int32_t nPicked = CUserStrategyLayout::kNoPick;
    if (m_pLayout) {
        // pending: the control manager updates the layout with the other
        // controls; until it exists the state does.
        m_pLayout->Update();
        nPicked = m_pLayout->TakePickedCommand();
    }

    if (m_pDragSelecter) {
        m_pDragSelecter->Update();
        if (m_pDragSelecter->GetState() == CDragRectSelecter::kStateFinished && IsButtonPressed(1)) {
            m_pDragSelecter->CollectSelected(m_selection);
            PushUnitTarget();
        }
    }

    CGameLayout* const pMainLayout = GetGameLayout();
    if (pMainLayout && pMainLayout->GetPendingCommand() == CGameLayout::kCommandProgress) {
        // The map's positional sounds go on while the turn ends and the map
        // view is not active.
        SetSE3DForcedOn(GetSE3DManager(), true);
        pMainLayout->SetPendingCommand(CGameLayout::kCommandNone);
        if (CStrategyMapView* const pView = GetStrategyMapView()) pView->Deactivate();
        pMainLayout->ShowProgressButton(false);
        RequestAutoSave();
        m_nMode = kModeProgressPressed;
        return;
    }

    CArmyInterveneCmdLayout& intervene = GetArmyInterveneCmdLayout();
    if (intervene.AnySlotPressed()) {
        EditCommandingOfficers();
        intervene.ClearPressed();
    }

    if (nPicked == CUserStrategyLayout::kNoPick) {
        // An update without a command keeps the top bar's figures current.
        if (pMainLayout) pMainLayout->RefreshTopBar();
    } else if (nPicked == CUserStrategyLayout::kEditOfficersCommand) {
        EditCommandingOfficers();
    } else if (nPicked >= 2 && nPicked <= 35) {
        DispatchCommand(nPicked);
    }
}

void CUserStrategyState::ShowTurnReports()
{
    if (IsGameReturningToTitle()) return;
    // Without a worker to hold (a state updated outside the manager) the
    // waits return at once; the reports are then asked for once only.
    if (m_bReportsRequested) return;
    m_bReportsRequested = true;
    // The map falls silent while the reports show.
    SetSE3DSuppressed(GetSE3DManager(), true);
    SetAmbienceActive(GetGameSoundPlayer(), false);
    PushGameState<CReportWaitState>("CReportWaitState", static_cast<std::int32_t>(GetTimeMilliseconds()),
                                    [this](IGameState*) { UnblockGameStateThread(this); });
    BlockGameStateThread(this);
    PushGameState<CReportDisplayState>("CReportDisplayState", gamestate_detail::NoParam{}, [this](IGameState*) {
        UnblockGameStateThread(this);
        if (CGameLayout* const pMainLayout = GetGameLayout()) {
            pMainLayout->ShowProgressButton(true);
            pMainLayout->SelectAdviceView();
            pMainLayout->GetAdviceRadio().m_bEnabled = true;
        }
        m_nMode = kModeActing;
    });
    BlockGameStateThread(this);
    SetSE3DSuppressed(GetSE3DManager(), false);
    SetAmbienceActive(GetGameSoundPlayer(), true);
    if (TutorialRuns()) PushTutorialEvent(kTutorialActingEvent);
}

void CUserStrategyState::EditCommandingOfficers()
{
    CForceData* pForce = nullptr;
    CDistrictData* const pDistrict = PlayerMainDistrict(pForce);
    CWorldData* const pWorld = CurrentWorld();
    const CGorvData* const pRoot = GetGorvData();
    if (!pDistrict || !pWorld || !pRoot) return;

    qlib::ptr_list<CPersonData*> candidates;
    for (CPersonData* const pPerson : pDistrict->GetPersonRange(4)) {
        if (pPerson && pPerson->IsValid()) candidates.AppendToSharedList(pPerson);
    }
    SortPersonListByAbility(candidates);

    const int nSlots = std::min(pWorld->GetListedPersonCount(), kOfficerMemoCount);
    std::vector<CPersonData*> output;
    DataSelectParam param;
    for (CPersonData* const pPerson : candidates) param.m_candidates.push_back(pPerson);
    candidates.ClearSharedList();
    for (int i = 0; i < nSlots; ++i) {
        CPersonData* const pPerson = pRoot->FindPerson(pWorld->GetListedPersonId(i));
        if (pPerson && pPerson->IsValid()) param.m_preselected.push_back(pPerson);
    }
    param.m_nMaxCount = nSlots;
    param.m_pOutput = &output;
    const bool bTutorial = TutorialRuns();
    if (bTutorial) PushTutorialEvent(kTutorialOfficersEvent);
    PushDataSelectState(param);
    if (bTutorial) PopTutorialEvent();

    for (int i = 0; i < kOfficerMemoCount; ++i) pWorld->SetListedPerson(i, 0, pWorld->GetListedValue(i));
    int nWritten = 0;
    for (CPersonData* const pPerson : output) {
        if (nWritten >= nSlots) break;
        if (!pPerson) continue;
        const int nId = std::min(pPerson->GetPersonId(), kMaxOfficerPersonId);
        // An officer kept in his slot keeps the turn he took it; a new one
        // is stamped with the current turn.
        std::int32_t nValue = pWorld->GetElapsedTenDayPeriods();
        for (const SOfficerMemo& memo : m_officerMemo) {
            if (memo.m_nPersonId != 0 && memo.m_nPersonId == nId) nValue = memo.m_nValue;
        }
        pWorld->SetListedPerson(nWritten++, nId, nValue);
    }
    GetArmyInterveneCmdLayout().RefreshAssignedPersonSlots();
}

void CUserStrategyState::DispatchCommand(std::int32_t nCommandId)
{
    CForceData* pForce = nullptr;
    CDistrictData* const pDistrict = PlayerMainDistrict(pForce);
    if (!pDistrict) return;
    const auto it = std::find_if(std::begin(kCommandScreens), std::end(kCommandScreens),
                                 [&](const SCommandScreen& c) { return c.m_nCommandId == nCommandId; });
    if (it == std::end(kCommandScreens)) return;

    if (it->m_bClosesSubMenu && m_pLayout && m_pLayout->GetCommandLayout())
        m_pLayout->GetCommandLayout()->CloseSubMenu(-1, 0);
    it->m_pPush(it->m_pszName, it->m_nKind, pForce, pDistrict);
}

void CUserStrategyState::PushUnitTarget()
{
    if (m_selection.empty()) return;
    CDistrictData* const pDistrict = m_selection.front() ? m_selection.front()->GetLeaderDistrict() : nullptr;
    m_selectionVector = m_selection;
    for (UnitTargetEntry* const pEntry : m_targetEntries) delete pEntry;
    m_targetEntries.clear();
    for (CArmyUnitData* const pUnit : m_selection) m_targetEntries.push_back(CreateUnitTargetEntry(pUnit));

    const UnitTargetParam param{UnitTargetParam::kSelectedUnits, &m_targetEntries, pDistrict, nullptr,
                                &m_selectionVector};
    PushGameState<CStrategyUnitTargetState>("CStrategyUnitTargetState", param, [this](IGameState*) {
        for (UnitTargetEntry* const pEntry : m_targetEntries) delete pEntry;
        m_targetEntries.clear();
    });
}

void CUserStrategyState::OnUserHexClicked(int nHexId)
{
    CGorvData* const pRoot = GetGorvData();
    const CStrategyMapView* const pView = GetStrategyMapView();
    if (!pRoot || !pView || pView->GetCameraCtrl().IsMoving()) return;
    if (nHexId < 0 || nHexId >= kNoHex) return;
    CHexData* const pHex = pRoot->GetHex(nHexId);
    if (!IsValidRecord(pHex)) return;
    const std::uint8_t nRestrictions = TutorialClickRestrictions();
    if ((nRestrictions & kTutorialNoClicks) != 0) return;
    const bool bInfoAllowed = (nRestrictions & kTutorialNoInfo) == 0;
    const int nZoom = GetMapZoomLevel();
    const HexScreenPosition position = ScreenPositionOf(pHex);
    const CForceData* const pPlayerForce = CurrentWorld() ? CurrentWorld()->GetPlayerForce() : nullptr;
    const int nPlayerForceId = pPlayerForce ? pPlayerForce->GetId() : -1;

    const int nObjectId = pHex->GetObjectId();
    const int nUnitIndex = pHex->GetArmyUnitIndex();
    if (IsValidRecord(pHex->GetObject())) {
        if (nObjectId <= kLastCityObject) {
            CCityData* const pCity = pRoot->GetCity(nObjectId);
            if (!IsValidRecord(pCity)) return;
            // The player's own city opens even where the tutorial keeps the
            // other information closed.
            if (pCity->GetForceId() == nPlayerForceId)
                PushGameState<CStrategyUserCityHexState>("CStrategyUserCityHexState",
                                                         UserCityHexParam{pCity, position});
            else if (bInfoAllowed)
                PushGameState<CStrategyEnemyCityHexState>("CStrategyEnemyCityHexState",
                                                          EnemyCityHexParam{pCity, position, 1});
            return;
        }
        if (nObjectId >= kFirstGateObject && nObjectId <= kLastGateObject) {
            CGateData* const pGate = pRoot->GetGate(nObjectId - kLastCityObject);
            if (!IsValidRecord(pGate) || !bInfoAllowed) return;
            if (pGate->GetForceId() == nPlayerForceId)
                PushGameState<CStrategyUserGateHexState>("CStrategyUserGateHexState",
                                                         UserGateHexParam{pGate, position});
            else
                PushGameState<CStrategyEnemyGateHexState>("CStrategyEnemyGateHexState",
                                                          EnemyGateHexParam{pGate, position, 1});
            return;
        }
        // Other objects: the army unit on the hex, if any, answers.
    } else if (nUnitIndex == 0) {
        const CAreaData* const pArea = pHex->GetArea();
        if (nZoom <= kAreaInfoMaxZoom && bInfoAllowed && pArea && pArea->GetRecordSecondHex() == pHex)
            PushGameState<CStrategyAreaHexState>("CStrategyAreaHexState", AreaHexParam{pHex, position, 1});
        return;
    }

    if (nUnitIndex == 0 || nZoom >= kUnitInfoZoomLimit) return;
    CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nUnitIndex);
    if (!IsValidRecord(pUnit)) return;
    if (TutorialRuns() && !PassesTutorialUnitFilter(pUnit)) return;
    CForceData* pForce = nullptr;
    const CDistrictData* const pMainDistrict = PlayerMainDistrict(pForce);
    const bool bOwn = pMainDistrict && pUnit->GetLeaderDistrict() == pMainDistrict;

    qlib::ptr_list<CArmyUnitData*> linked;
    CollectLinkedArmyUnits(pUnit, nZoom, linked);
    m_selection.assign(linked.begin(), linked.end());
    linked.ClearSharedList();
    if (m_selection.empty()) m_selection.push_back(pUnit);
    // Units the player cannot command drop out when some can be.
    const std::size_t nCommandable =
        static_cast<std::size_t>(std::count_if(m_selection.begin(), m_selection.end(), IsCommandableUnit));
    if (nCommandable != 0 && nCommandable != m_selection.size())
        std::erase_if(m_selection, [](const CArmyUnitData* p) { return !IsCommandableUnit(p); });
    if (bOwn && nCommandable != 0) {
        PushUnitTarget();
        return;
    }
    for (CArmyUnitData* const p : m_selection) linked.AppendToSharedList(p);
    PushGameState<CStrategyEnemyArmyUnitHexState>("CStrategyEnemyArmyUnitHexState",
                                                  EnemyArmyUnitHexParam{&linked, position, 1});
    linked.ClearSharedList();
}

void CUserStrategyState::RunTurnEndJob()
{
    if (!IsTopGameState(this)) return;
    CGameLayout* const pMainLayout = GetGameLayout();
    if (m_nEndJobPhase == 0) {
        const auto body = [this] { m_pDelegatedForce = RunPlayerDelegatedAI(); };
        // A job that cannot get its thread runs its body here, so the
        // player's delegated districts still act this turn.
        if (m_endJob.StartFunction(body, "", kTurnEndJobPriority, kTurnEndJobStack))
            m_endJob.Resume();
        else
            body();
        m_nEndJobPhase = 1;
        if (pMainLayout) {
            m_savedButtonPos = pMainLayout->GetProgressButton().m_position;
            pMainLayout->GetProgressButton().m_position = {kParkedButtonPos, kParkedButtonPos};
        }
        // The strategy phase below shows its "turn_end" banner while the
        // delegated districts act.
        if (auto* const pStrategy = dynamic_cast<CStrategyState*>(FindGameStateByName("CStrategyState")))
            pStrategy->ShowTurnEndBanner();
        return;
    }
    if (m_endJob.IsDone() == 1) {
        m_endJob.Stop();
        m_nEndJobPhase = 0;
        m_nMode = kModeDone;
        if (pMainLayout) pMainLayout->GetProgressButton().m_position = m_savedButtonPos;
    }
}

void CUserStrategyState::FollowSelectedHexForArcs()
{
    const CStrategyMapView* const pView = GetStrategyMapView();
    const int nZoom = pView ? pView->GetZoomLevel() : CStrategyMapView{}.GetZoomLevel();
    if (nZoom > kArcMaxZoom) {
        if (m_pSelectedUnit) ClearLinkArcs();
        return;
    }
    const CGorvData* const pRoot = GetGorvData();
    const int nHexId = MapPickState::GetSelectedHex();
    if (!pRoot || nHexId < 0 || nHexId >= kNoHex) return; // no hex selected: the arcs stay as they are
    int nKind = 0;
    int nId = 0;
    GetHexOccupant(pRoot->GetHex(nHexId), nKind, nId);
    CArmyUnitData* const pUnit =
        nKind == kOccupantArmyUnit ? pRoot->GetArmyUnit(nId > kMaxArmyUnitId ? 0 : nId) : nullptr;
    if (pUnit && pUnit->IsValid()) {
        const int nForce = pUnit->GetForceId();
        if (nForce < kFirstArclessForce || nForce > kLastArclessForce) {
            SelectUnitForArcs(pUnit);
            return;
        }
    }
    if (m_pSelectedUnit) ClearLinkArcs();
}

void CUserStrategyState::SelectUnitForArcs(CArmyUnitData* pUnit)
{
    if (!pUnit || !pUnit->IsValid()) return;
    if (m_pSelectedUnit && m_pSelectedUnit->GetId() == pUnit->GetId()) {
        AdvanceLinkArcs();
    } else {
        ClearLinkArcs();
        m_pSelectedUnit = pUnit;
        StartLinkArcs();
    }
    if (TutorialRuns()) NoteTutorialFocusUnit(pUnit);
}

void CUserStrategyState::StartLinkArcs()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !m_pSelectedUnit || !m_pSelectedUnit->IsValid()) return;
    const int nHexId = m_pSelectedUnit->GetHexId() >= kNoHex ? 0 : m_pSelectedUnit->GetHexId();
    const CHexData* const pHex = pRoot->GetHex(nHexId);
    const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
    if (!pArea || !pArea->IsValid()) return;
    const vexa::SVector4 end = HexPosition(nHexId);
    for (int i = 0; i < kArcCount; ++i) {
        const int nNeighbour = pArea->GetNeighbour(i);
        const CAreaData* const pOther = pRoot->GetArea(nNeighbour > kMaxAreaId ? 0 : nNeighbour);
        if (!pOther || !pOther->IsValid() || pOther->GetForceId() != m_pSelectedUnit->GetForceId()) continue;
        SArc& arc = m_arcs[static_cast<std::size_t>(i)];
        arc.m_start = HexPosition(pOther->GetCentreHexId());
        const float fX = (arc.m_start.x + end.x) * 0.5f;
        const float fZ = (arc.m_start.z + end.z) * 0.5f;
        arc.m_control = {fX, std::max(GetStageHeightAt(fX, fZ), kArcMinimumGround) + kArcRise, fZ, 1.0f};
        const EffectHandle hEffect = CEffectManager::GetInstance().PlayEffectAtPosition(
            kArcEffect, arc.m_start, vexa::SQuaternion::Identity(), {1.0f, 1.0f, 1.0f, 0.0f}, this, 0);
        if (hEffect == 0) continue;
        m_arcEffects[static_cast<std::size_t>(i)] = hEffect;
        m_nArcsActive = 1;
        PlaySoundEffectAtHex(GetSE3DManager(), kArcStartSound, pOther->GetCentreHexId());
    }
}

void CUserStrategyState::AdvanceLinkArcs()
{
    if (!m_pSelectedUnit || !m_pSelectedUnit->IsValid() || m_nArcsActive == 0) return;
    const int nHexId = m_pSelectedUnit->GetHexId();
    if (m_nArcFrame >= kArcFrames) {
        CEffectManager::GetInstance().PlayEffectAtPosition(kArcEndEffect, HexPosition(nHexId),
                                                           vexa::SQuaternion::Identity(), {1.0f, 1.0f, 1.0f, 0.0f},
                                                           this, 0);
        PlaySoundEffectAtHex(GetSE3DManager(), kArcEndSound, nHexId);
        ClearLinkArcs();
        return;
    }
    const float t = static_cast<float>(m_nArcFrame) / static_cast<float>(kArcFrames);
    const vexa::SVector4 end = HexPosition(nHexId);
    for (int i = 0; i < kArcCount; ++i) {
        const EffectHandle hEffect = m_arcEffects[static_cast<std::size_t>(i)];
        if (hEffect == 0) continue;
        const SArc& arc = m_arcs[static_cast<std::size_t>(i)];
        CEffectManager::GetInstance().MoveEffect(hEffect, QuadraticBezierPoint(t, arc.m_start, arc.m_control, end));
    }
    ++m_nArcFrame;
}

void CUserStrategyState::ClearLinkArcs()
{
    m_pSelectedUnit = nullptr;
    for (EffectHandle& hEffect : m_arcEffects) {
        CEffectManager::GetInstance().StopEffect(hEffect);
        hEffect = 0;
    }
    m_arcs.fill(SArc{});
    m_nArcFrame = 0;
    m_nArcsActive = 0;
}

bool IsUserStrategyStateInPlay()
{
    const auto* const pState =
        dynamic_cast<const CUserStrategyState*>(FindGameStateByName("CUserStrategyState"));
    return pState && pState->GetMode() == CUserStrategyState::kModeActing;
}

void CUserStrategyState::StopEndJob()
{
    m_endJob.Stop();
    m_nEndJobPhase = 0;
}
