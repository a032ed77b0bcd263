#include "game/app/states/StrategyFirstExplain.h"

#include "engine/objects/camera/PendingSceneCamera.h"
#include "game/app/flow/GameLayout.h"
#include "game/app/flow/WorldFlow.h"
#include "game/app/shell/PendingAppMainCamera.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/StrategyFirstExplainPages.h"
#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/events/EventCatalog.h"
#include "game/map/GameSoundPlayer.h"
#include "game/map/PendingMapPresentation.h"
#include "game/map/StrategyMapView.h"
#include "game/rules/orders/MessageDialogs.h"
#include "game/rules/persons/Adviser.h"
#include "game/screens/eventview/EventMessageRecorder.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/GameSettings.h"
#include "game/services/messages/MessageParams.h"
#include "game/ui/PendingScreenFader.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// Bit 2 of the map info base manager's display flags: the panels the
// explanation keeps off the map.
constexpr std::uint32_t kInfoDisplayFlag2 = 2;
// The tutorial period: the player's force and its two enemies keep the
// peace between each pair for 24 months.
constexpr int kTutorialAllianceMonths = 24;
constexpr int kTutorialForces[][2] = {{1, 7}, {1, 5}, {5, 7}};
constexpr int kExplainSoundEffect = 8;
constexpr std::int32_t kTalkFadeFrames = 200;
constexpr std::int32_t kReturnWaitMs = 1000;

bool IsFaderIdle(const ScreenFader& fader)
{
    const std::int32_t nState = fader.GetState();
    return nState < 2 || nState == 4;
}

CWorldData* CurrentWorld()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

} // namespace

bool IsFirstExplainDay(std::int32_t nDayNumber)
{
    return std::find(kFirstExplainDays.begin(), kFirstExplainDays.end(), nDayNumber) != kFirstExplainDays.end();
}

// ---- The sequence ---------------------------------------------------------

CStrategyFirstExplain::~CStrategyFirstExplain()
{
    // Owners release the flight first; one left over still must not keep
    // its controller on the map view.
    delete m_pMotion;
}

void CStrategyFirstExplain::Start(const CCityData* pTarget1, const CCityData* pTarget2,
                                  pelk::CFrameworkContext* pContext)
{
    if (pTarget1 && !m_pMotion) m_pMotion = new CStrategyFirstCameraMotion;
    if (m_pMotion) {
        // A flight without its animation or without a camera would stay in
        // its held phase 0 for ever, and step 1 waits for that phase to end:
        // the strategy phase would stall on the first turn of every new game.
        // Such a flight is dropped, and the explanation goes on without it.
        const bool bStarted = m_pMotion->Start(pTarget1, pTarget2, pContext);
        if (!bStarted || !GetAppMainCamera()) ReleaseMotion(pContext);
    }
    StrategyMapScene::SetPendingMode(0);
    if (CMapInfoBaseManager* const pManager = GetMapInfoBaseManager()) pManager->ClearDisplayFlag(kInfoDisplayFlag2);
    MapPickState::SetSummaryControlsFlag(0);
    if (CGameLayout* const pLayout = GetGameLayout()) {
        pLayout->SetVisible(true);
        pLayout->SetPartsVisible(false);
    }
    m_nStep = 0;
}

void CStrategyFirstExplain::AttachMotion(CStrategyFirstCameraMotion* pMotion)
{
    if (pMotion == m_pMotion) return;
    delete m_pMotion;
    m_pMotion = pMotion;
}

void CStrategyFirstExplain::UpdateMotion(pelk::CFrameworkContext* pContext)
{
    if (IsFinished() || !m_pMotion) return;
    m_pMotion->Update(pContext);
}

void CStrategyFirstExplain::Advance(std::int32_t nStep)
{
    m_nStep = nStep;
    switch (nStep) {
    case 1:
        if (!IsFinished() && m_pMotion && m_pMotion->GetPhase() == 0) m_pMotion->ClearHold();
        break;
    case 3:
        if (!IsFinished() && m_pMotion && m_pMotion->GetPhase() == 1) m_pMotion->ClearHold();
        break;
    case 4:
        if (!IsFinished()) {
            PushGameState<CStrategyFirstExplainTalkState>("CStrategyFirstExplainTalkState", m_pMotion,
                                                          [this](IGameState*) { Finish(); });
        }
        break;
    default:
        break;
    }
}

bool CStrategyFirstExplain::QueryStep(std::int32_t nStep)
{
    if (IsFinished() || nStep < m_nStep) return true;
    if (nStep > m_nStep) Advance(nStep);
    switch (nStep) {
    case 1: {
        ScreenFader& fader = GetScreenFader();
        if (IsFaderIdle(fader)) fader.FadeOut(0, -1);
        return !(m_pMotion && m_pMotion->GetPhase() == 0);
    }
    case 3:
        return !(m_pMotion && m_pMotion->GetPhase() == 1);
    default:
        return true;
    }
}

void CStrategyFirstExplain::Finish()
{
    if (m_pMotion) RestoreMapCameraAfterMotion();
    MapPickState::SetSummaryControlsFlag(1);
    if (CStrategyMapView* const pView = GetStrategyMapView())
        pView->SetFlags(static_cast<std::uint8_t>(pView->GetFlags() | CStrategyMapView::kFlagExplained));
    if (CGameLayout* const pLayout = GetGameLayout()) {
        pLayout->SetPartsVisible(true);
        pLayout->SlideIn();
    }
    m_nFinished = 1;
    m_nStep = kIdleStep;
}

void CStrategyFirstExplain::ReleaseMotion(pelk::CFrameworkContext* pContext)
{
    if (!m_pMotion) return;
    m_pMotion->Release(pContext);
    delete m_pMotion;
    m_pMotion = nullptr;
}

CStrategyFirstExplain* StartFirstExplain(pelk::CFrameworkContext* pContext)
{
    constexpr std::int32_t kPlayThroughOption = 9;
    constexpr int kFirstCityTarget = 1;
    constexpr int kLastCityId = 51;
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;

    const CCityData* pTarget1 = pRoot ? pRoot->GetCity(kFirstCityTarget) : nullptr;
    const CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    if (const CFootholdData* const pFoothold = pForce ? pForce->GetRulerFoothold() : nullptr;
        pFoothold && pFoothold->IsValid() && pFoothold->GetFootholdId() <= kLastCityId) {
        if (const CCityData* const pCity = pFoothold->GetCity(); pCity && pCity->IsValid()) pTarget1 = pCity;
    }
    const CCityData* pTarget2 = nullptr;
    if (pWorld && GetEnvironmentValue(GetEnvironment().GetSettings(), kPlayThroughOption) == 0) {
        if (const std::int32_t nCity = FindOpeningEventCity(pWorld->GetScenarioKind()); nCity != 0)
            pTarget2 = pRoot->GetCity(nCity);
    }

    CStrategyFirstExplain* const pExplain = new (std::nothrow) CStrategyFirstExplain;
    if (!pExplain) return nullptr;
    pExplain->Start(pTarget1, pTarget2, pContext);
    StrategyMapScene::SetPendingMode(0);
    if (CMapInfoBaseManager* const pManager = GetMapInfoBaseManager()) pManager->SetDisplayFlag(kInfoDisplayFlag2);
    if (CStrategyMapView* const pView = GetStrategyMapView())
        pView->SetFlags(static_cast<std::uint8_t>(pView->GetFlags() & ~CStrategyMapView::kFlagExplained));
    return pExplain;
}

// ---- The talk state -------------------------------------------------------

void CStrategyFirstExplainTalkState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    if (m_completion) m_completion(this);
    ScreenFader& fader = GetScreenFader();
    if (IsFaderIdle(fader)) fader.FadeOut(0, kTalkFadeFrames);
    m_view.CloseLayouts();
}

bool CStrategyFirstExplainTalkState::AskTutorialQuestion(const char* pszQuestion)
{
    if (IsGameReturningToTitle()) return false;
    return OpenYesNoMessageDialog(pszQuestion) == 1;
}

void CStrategyFirstExplainTalkState::ShowPage(const CPersonData* pSpeaker, const char* pszText)
{
    if (IsGameReturningToTitle()) return;
    const std::int32_t nPersonId = pSpeaker ? pSpeaker->GetPersonId() : 0;
    m_view.SetMessageWindowVisible(true);
    if (CEventMessageRecorder* const pRecorder = GetEventMessageRecorder()) pRecorder->AddLine(nPersonId, pszText);
    m_shown.push_back({nPersonId, pszText});
    PushEventInputWaitState(m_view);
}

void CStrategyFirstExplainTalkState::RunOpeningDay()
{
    CWorldData* const pWorld = CurrentWorld();
    const CGorvData* const pRoot = GetGorvData();
    CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    const CPersonData* const pRuler = pForce && pForce->IsValid() ? pForce->GetRuler() : nullptr;
    if (!pRuler) return;
    const CPersonData* const pAdvisorA = pRoot->GetPersonAt(kExplainAdvisorA);
    const CPersonData* const pAdvisorB = pRoot->GetPersonAt(kExplainAdvisorB);
    const auto speaker = [&](int nRecord) { return nRecord == kExplainAdvisorA ? pAdvisorA : pAdvisorB; };

    PlaySoundEffect(GetGameSoundPlayer(), kExplainSoundEffect, 0);
    // The greeting buffer is 128 bytes; a long name is cut rather than
    // written past it.
    char szGreeting[128] = {};
    const char* const pszName = pRuler->GetFullName();
    std::snprintf(szGreeting, sizeof(szGreeting), GetExplainGreetingFormat(), pszName ? pszName : "");
    ShowPage(pAdvisorA, szGreeting);
    for (const SExplainPage& page : GetExplainOpeningPages()) ShowPage(speaker(page.m_nSpeakerRecord), page.m_pszText);

    if (AskTutorialQuestion(GetExplainTutorialQuestion())) {
        // The alliance value is kept on both forces of a pair.
        for (const auto& pair : kTutorialForces) {
            if (CForceData* const pA = pRoot->GetForce(pair[0])) pA->SetAllianceValue(pair[1], kTutorialAllianceMonths);
        }
        for (const SExplainPage& page : GetExplainTutorialPages())
            ShowPage(speaker(page.m_nSpeakerRecord), page.m_pszText);
    } else {
        GameDate date{};
        DaysToGameDate(date, kFirstExplainRestartDay);
        pWorld->SetDateCountingElapsed(date);
        if (CGameLayout* const pLayout = GetGameLayout()) pLayout->RefreshTopBar();
        for (const SExplainPage& page : GetExplainStartNowPages())
            ShowPage(speaker(page.m_nSpeakerRecord), page.m_pszText);
    }
    m_bOpeningTalk = true;
}

void CStrategyFirstExplainTalkState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    m_view.ShowBackground(false);
    m_view.SetIndicatorB(0);
    m_view.SetIndicatorA(0);

    CWorldData* const pWorld = CurrentWorld();
    const CGorvData* const pRoot = GetGorvData();
    CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    ClearMessageParams();
    if (pForce) {
        // The force's designated person speaks for it; without one, the
        // adviser of the player's main district.
        const CPersonData* pPerson = pRoot->FindPerson(pForce->GetStrategist());
        if (!pPerson || !pPerson->IsValid())
            pPerson = CollectForcePersons(pForce->GetMainDistrict(), nullptr);
        SetMessageParamPerson(pPerson ? pPerson->GetPersonId() : 0, 0);
        SetMessageParamPerson(pForce->GetRulerId(), 1);
    }

    CEventMessageRecorder recorder;
    SetEventMessageRecorder(&recorder);

    // Every test below uses the date as it was when the talk began, so the
    // restart talk does not follow the opening day's date jump at once.
    const std::int32_t nDay = pWorld ? GameDateToDays(pWorld->GetCurrentDate()) : 0;
    if (nDay == kFirstExplainOpeningDay) {
        RunOpeningDay();
    } else if (const auto pages = GetExplainDayPages(nDay); !pages.empty()) {
        const CPersonData* const pAdvisorA = pRoot->GetPersonAt(kExplainAdvisorA);
        const CPersonData* const pAdvisorB = pRoot->GetPersonAt(kExplainAdvisorB);
        PlaySoundEffect(GetGameSoundPlayer(), kExplainSoundEffect, 0);
        for (const SExplainPage& page : pages)
            ShowPage(page.m_nSpeakerRecord == kExplainAdvisorA ? pAdvisorA : pAdvisorB, page.m_pszText);
    }

    m_view.SetMessageWindowVisible(false);
    if (m_bOpeningTalk) {
        if (m_pMotion) m_pMotion->ClearHold();
        PushEventTimeWaitState(m_view, kReturnWaitMs);
    }
    if (CMapInfoBaseManager* const pManager = GetMapInfoBaseManager()) pManager->ClearDisplayFlag(kInfoDisplayFlag2);
    ClearEventMessageRecorder();
    StrategyMapScene::SetPendingMode(1);
    if (EventCatalog* const pCatalog = GetEventCatalog()) pCatalog->ClearTalkButtonFlags();
    RequestCloseTopState();
}
