#include "game/app/flow/GameLayout.h"

#include "game/app/states/TutorialState.h"
#include "game/map/StrategyMapView.h"
#include "game/services/input/KeyConfig.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/states/GameStates.h"
#include "game/ui/PendingControlLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::array<const char*, 4> kOpeningAnimes = {"log_slide_in", "log_fade_in", "turn_end_slide_in",
                                                       "turn_end_fade_in"};
constexpr std::array<const char*, 4> kClosingAnimes = {"log_slide_out", "log_fade_out", "turn_end_slide_out",
                                                       "turn_end_fade_out"};
// The zoom change below which the parts are left as they are.
constexpr float kZoomEpsilon = 1.1920929e-05f;
constexpr float kPanelZoomLimit = 5.0f;
constexpr int kJumpZoomLimit = 5;
// Tutorial restriction byte 0 bit 0x10: the progress button was pressed.
constexpr std::uint8_t kTutorialProgressPressed = 0x10;
// Tutorial restriction byte 3: bit 0x20 keeps the jump layout hidden, bit
// 0x40 forbids hiding the main layout.
constexpr std::uint8_t kTutorialKeepJumpHidden = 0x20;

float MapZoomLevelFloat()
{
    const CStrategyMapView* const pView = GetStrategyMapView();
    return pView ? pView->GetZoomLevelFloat() : static_cast<float>(CStrategyMapView::kDefaultZoomLevel);
}

// The first of nCount key commands from nFirst newly pressed, or -1.
int FirstTriggered(int nFirst, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        if (IsKeyCommandTriggered(kKeyTriggerPressed, nFirst + i)) return i;
    }
    return -1;
}

} // namespace

bool CGameLayout::Create(int, int, pelk::CFrameworkContext*)
{
    m_logLayout.m_bShown = false;
    m_forceStrategyLayout.m_bShown = false;
    m_adviceRadio = {};
    m_logRadio = {};
    m_adviceRadio.m_bSelected = true;
    m_nPendingCommand = kCommandNone;
    m_nCloseAfterAnim = 0;
    m_fLastZoom = 0.0f;
    m_animes.clear();
    m_adviceBehavior.SetIndex(0);
    m_logBehavior.SetIndex(1);
    m_balloonLayout.SetVisible(false);
    SetBalloonPartTwoValue(m_balloonLayout, kBalloonPartTwoValue);
    m_balloonController.Reset();
    m_balloonController.ClearControls();
    m_balloonController.SetBalloon(&m_balloonLayout);
    m_balloonController.SetTextCallback([this](const void* pControl) { SetBalloonTextFor(pControl); });
    for (const void* pControl :
         {static_cast<const void*>(&m_progressButton), static_cast<const void*>(&m_logSwitches.m_first),
          static_cast<const void*>(&m_logSwitches.m_second), static_cast<const void*>(&m_adviceRadio),
          static_cast<const void*>(&m_logRadio)}) {
        m_balloonController.AddControl(pControl);
    }
    m_bCreated = true;
    if (IsTutorialRunning()) {
        SetTutorialTargetSlot(ETutorialTargetSlot::TopLayout, &m_topLayout);
        SetTutorialTargetSlot(ETutorialTargetSlot::TopButtonGroup, &m_topButtonGroup);
    }
    HideLowerPanelForTutorial();
    return true;
}

void CGameLayout::Terminate(pelk::CFrameworkContext*)
{
    if (IsTutorialRunning()) {
        SetTutorialTargetSlot(ETutorialTargetSlot::TopLayout, nullptr);
        SetTutorialTargetSlot(ETutorialTargetSlot::TopButtonGroup, nullptr);
    }
    Unregister();
    m_balloonController.Hide();
    m_animes.clear();
    m_forceList = {};
    m_logRecords.clear();
    m_bCreated = false;
}

void CGameLayout::Update()
{
    if (!m_bShown) return;
    m_balloonController.Update();
    const void* const pDecided = GetDecidedControl();
    if (pDecided == &m_adviceRadio || pDecided == &m_logRadio) OnViewRadioDecided(pDecided == &m_logRadio ? 1 : 0);
    const bool bProgressUsable = m_progressButton.m_bShown && m_progressButton.m_bEnabled;
    if ((bProgressUsable && IsKeyCommandTriggered(kKeyTriggerPressed, kKeyProgress)) ||
        (m_progressButton.m_bShown && pDecided == &m_progressButton)) {
        m_nPendingCommand = kCommandProgress;
        if (IsTutorialRunning()) GetTutorialState().m_restrictions[0] |= kTutorialProgressPressed;
        return;
    }
    for (int i = 0; i < kTopButtonCount; ++i) {
        if (pDecided == &m_topButtons[static_cast<std::size_t>(i)]) m_nPendingCommand = kCommandFocusPlayer + i;
    }
    if (IsKeyCommandTriggered(kKeyTriggerPressed, kKeyConfig) && m_topButtons[4].m_bShown) {
        m_nPendingCommand = kCommandConfig;
    }
    if (bProgressUsable) {
        const int nSpeed = FirstTriggered(kKeyFirstSpeed, 3);
        if (nSpeed >= 0) m_nSpeedEntry = nSpeed;
    }
    if (m_topButtonGroup.m_bShown) {
        const int nEntry = FirstTriggered(kKeyFirstTopEntry, kTopSubEntryCount);
        if (nEntry >= 0) m_nTopEntryPressed = nEntry;
    }
    const int nSlot = FirstTriggered(kKeyFirstOfficer, kOfficerSlotCount);
    if (nSlot >= 0) m_nOfficerPressed = nSlot;
}

void CGameLayout::UpdateAnime()
{
    for (SAnime& anime : m_animes) --anime.m_nStepsLeft;
    std::erase_if(m_animes, [](const SAnime& anime) { return anime.m_nStepsLeft <= 0; });
    if (!m_bShown) {
        m_balloonController.Hide();
        return;
    }
    if (IsTutorialRunning() && (GetTutorialState().m_restrictions[3] & kTutorialKeepJumpHidden) == 0) {
        m_jumpLayout.m_bShown = true;
    }
    if (m_nCloseAfterAnim != 0 && !IsClosing()) {
        m_bShown = false;
        m_nCloseAfterAnim = 0;
    }
}

void CGameLayout::PlayAnime(const char* pszName)
{
    // Playing an animation again restarts it.
    std::erase_if(m_animes, [pszName](const SAnime& anime) { return anime.m_name == pszName; });
    m_animes.push_back({pszName, m_nAnimeSteps});
}

bool CGameLayout::IsAnimePlaying(const char* pszName) const
{
    return std::any_of(m_animes.begin(), m_animes.end(),
                       [pszName](const SAnime& anime) { return anime.m_name == pszName; });
}

bool CGameLayout::AnyPlaying(const std::array<const char*, 4>& names) const
{
    return std::any_of(names.begin(), names.end(), [this](const char* pszName) { return IsAnimePlaying(pszName); });
}

std::vector<std::string> CGameLayout::GetPlayingAnimes() const
{
    std::vector<std::string> names;
    for (const SAnime& anime : m_animes) names.push_back(anime.m_name);
    return names;
}

bool CGameLayout::IsOpening() const
{
    return AnyPlaying(kOpeningAnimes);
}

bool CGameLayout::IsClosing() const
{
    return AnyPlaying(kClosingAnimes);
}

void CGameLayout::SlideIn()
{
    m_bShown = true;
    PlayAnime("log_slide_in");
}

void CGameLayout::SlideOut()
{
    PlayAnime("log_slide_out");
    m_nCloseAfterAnim = 1;
}

void CGameLayout::FadeIn()
{
    m_bShown = true;
    PlayAnime("log_fade_in");
    if (m_forceStrategyLayout.m_bShown) PlayAnime("turn_end_fade_in");
}

void CGameLayout::FadeOut()
{
    PlayAnime("log_fade_out");
    if (m_forceStrategyLayout.m_bShown) PlayAnime("turn_end_fade_out");
    m_nCloseAfterAnim = 1;
}

void CGameLayout::ShowTurnEndBanner()
{
    m_forceStrategyLayout.m_bShown = true;
    PlayAnime("turn_end_slide_in");
}

void CGameLayout::HideTurnEndBanner()
{
    PlayAnime("turn_end_slide_out");
}

void CGameLayout::ShowTurnEndBannerAtEnd()
{
    m_forceStrategyLayout.m_bShown = true;
}

void CGameLayout::SelectAdviceView()
{
    m_adviceRadio.m_bSelected = true;
    m_logRadio.m_bSelected = false;
    m_logLayout.m_bShown = false;
    m_adviceLayout.m_bShown = true;
    HideLowerPanelForTutorial();
}

void CGameLayout::SelectLogView()
{
    m_logRadio.m_bSelected = true;
    m_adviceRadio.m_bSelected = false;
    m_logLayout.m_bShown = GetMapZoomLevel() < kFarZoomLevel;
    m_adviceLayout.m_bShown = false;
    HideLowerPanelForTutorial();
}

void CGameLayout::HideLowerPanelForTutorial()
{
    if (!IsTutorialRunning()) return;
    m_logLayout.m_bShown = false;
    m_adviceLayout.m_bShown = false;
    m_adviceRadio.m_bShown = false;
    m_logRadio.m_bShown = false;
}

void CGameLayout::SetPartsVisible(bool bShow)
{
    m_topLayout.m_bShown = bShow;
    m_topButtonGroup.m_bShown = bShow;
    m_jumpLayout.m_bShown = bShow;
    m_adviceLayout.m_bShown = bShow;
    m_adviceRadio.m_bShown = bShow;
    m_logRadio.m_bShown = bShow;
    m_bHexSummaryHidden = !bShow;
    for (const SRadioButton* pRadio : {&m_adviceRadio, &m_logRadio}) {
        if (!pRadio->m_bSelected) continue;
        if (pRadio == &m_logRadio) m_logLayout.m_bShown = bShow;
        else m_adviceLayout.m_bShown = bShow;
    }
}

void CGameLayout::ApplyZoomLevel(int nZoom)
{
    const float fZoom = MapZoomLevelFloat();
    if (std::fabs(m_fLastZoom - fZoom) < kZoomEpsilon) return;
    m_fLastZoom = fZoom;
    const bool bShow = !(fZoom > kPanelZoomLimit);
    m_topLayout.m_bShown = bShow;
    m_jumpLayout.m_bShown = nZoom < kJumpZoomLimit;
    if (m_logRadio.m_bSelected) m_logLayout.m_bShown = bShow;
    if (m_adviceRadio.m_bSelected) m_adviceLayout.m_bShown = bShow;
    m_nHexSummaryZoom = nZoom;
    m_topButtonGroup.m_bShown = bShow;
    m_adviceRadio.m_bShown = bShow;
    m_logRadio.m_bShown = bShow;
    HideLowerPanelForTutorial();
}

void CGameLayout::UpdateProgressButtonMode(int nMode)
{
    m_progressButton.m_nMode = nMode;
    if (GetGameStateManager().HasState("CProgressState")) SetBalloonTextFor(&m_progressButton);
}

CGameLayout::SBalloonHint CGameLayout::GetBalloonHintFor(const void* pControl) const
{
    using EKind = SBalloonHint::EKind;
    const GameStateManager& manager = GetGameStateManager();
    if (pControl == &m_progressButton) {
        if (manager.HasState("CUserStrategyState")) return {EKind::GameMessage, kHintProgressInPlayerTurn};
        if (manager.HasState("CProgressState"))
            return {EKind::GameMessage, m_progressButton.m_nMode == 0 ? kHintProgressStopped : kHintProgressRunning};
        return {};
    }
    if (pControl == &m_logSwitches.m_second)
        return {EKind::DataMessage, m_logSwitches.m_nFilter == 1 ? kHintLogFilterOne : kHintLogFilterOther};
    if (pControl == &m_logSwitches.m_first)
        return {EKind::DataMessage, m_logSwitches.m_bToggleOn ? kHintLogToggleOn : kHintLogToggleOff};
    if (pControl == &m_logRadio && !m_logRadio.m_bSelected) return {EKind::DataMessage, kHintLogRadio};
    if (pControl == &m_adviceRadio && !m_adviceRadio.m_bSelected) return {EKind::DataMessage, kHintAdviceRadio};
    return {};
}

void CGameLayout::SetBalloonTextFor(const void* pControl)
{
    ClearMessageParams();
    const SBalloonHint hint = GetBalloonHintFor(pControl);
    switch (hint.m_eKind) {
    case SBalloonHint::EKind::GameMessage:
        SetBalloonTextAndFit(m_balloonLayout, GetMessageManager().FormatMessage(static_cast<std::uint32_t>(hint.m_nId)));
        return;
    case SBalloonHint::EKind::DataMessage:
        SetBalloonTextAndFit(m_balloonLayout, GetMessageText(hint.m_nId));
        return;
    case SBalloonHint::EKind::None:
        m_balloonLayout.SetVisible(false);
        return;
    }
}

void CGameLayout::OnViewRadioDecided(std::int32_t nValue)
{
    if (nValue == 1) SelectLogView();
    else SelectAdviceView();
}

const char* CSwitchLogWithAdviceBtnBefavior::GetLayoutName() const
{
    return m_nIndex == 1 ? "00_02_00_mein_offset_45" : "00_02_00_mein_offset_44";
}

void CSwitchLogWithAdviceBtnBefavior::ShowState(CUILayout& button, const char* pszAnime, std::int32_t nColourId) const
{
    if (m_nIndex != 0 && m_nIndex != 1) return;
    PlayStateAnime(button, pszAnime);
    button.SetPartColor(kColourPart, nColourId);
}

void CGameLayout::SetForceList(const std::vector<int>& forceIds)
{
    m_forceList.m_forceIds = forceIds;
    m_forceList.m_nHighlighted = -1;
    m_forceList.m_bComplete = false;
}

void CGameLayout::HighlightForceEntry(int nEntry)
{
    const bool bInList = nEntry >= 0 && static_cast<std::size_t>(nEntry) < m_forceList.m_forceIds.size();
    m_forceList.m_nHighlighted = bInList ? nEntry : -1;
    m_forceList.m_bComplete = false;
}

void CGameLayout::MarkForceListComplete()
{
    m_forceList.m_nHighlighted = -1;
    m_forceList.m_bComplete = true;
}

void CGameLayout::AddLogRecord(int nRecordId)
{
    if (m_logRecords.size() >= kLogRecordLimit) m_logRecords.erase(m_logRecords.begin());
    m_logRecords.push_back(nRecordId);
}

std::array<float, 2> CGameLayout::GetPartLocalPosition(int) const
{
    return {0.0f, 0.0f};
}
