#pragma once
// The main screen of a running game ("00_02_00_mein"): the top bar with the
// progress button and the speed selector, the group of five top buttons,
// the jump layout of the commanding officers, the log and the advice
// reports with the two radio buttons that switch between them, the hex
// summary, the force turn list with its "turn_end" banner and the event
// picture. The main game state owns the one instance for the whole game.
//
// The layout turns clicks and key commands on its top bar into a pending
// command word that the game states read and clear:
//
//   layout.Update();                                  // once per frame while shown
//   if (layout.GetPendingCommand() == CGameLayout::kCommandProgress) TogglePause();
//
// and plays the slide and fade animations with which the phases show and
// hide it: an "_out" animation leaves the layout shown until it has ended,
// then UpdateAnime hides it.
//
// pending: the layout's panes, textures and sub-layout classes belong to the
// control framework and the main screen's layouts, which are not built yet.
// Until they are, each part is a visibility record, an animation runs for a
// set number of animation steps (one by default) and the decided control is
// the control layer's stand-in. Input, state and animation words behave as
// the real layout's do.
//
// Game-state threads only, one at a time (the manager's update pass).

#include "game/ui/PendingBalloon.h"
#include "game/ui/PendingMainTopLayout.h"
#include "game/ui/PendingUILayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pelk {
class CFrameworkContext;
}

// The behaviour of the two radio buttons that switch the lower panel
// between the advice reports (index 0) and the log (index 1): the button's
// layout file, and in each state its state animation and the colour of its
// part 16. An index other than 0 or 1 (2 until it is set) shows nothing.
class CSwitchLogWithAdviceBtnBefavior final : public ICmnBtnBehavior {
public:
    static constexpr std::int32_t kUnset = 2;
    static constexpr std::int32_t kColourPart = 16;

    void SetIndex(std::int32_t nIndex) { m_nIndex = nIndex; }
    std::int32_t GetIndex() const { return m_nIndex; }

    const char* GetLayoutName() const override;
    void OnNormal(CUILayout& button) override { ShowState(button, "0_normal", 25); }
    void OnFocus(CUILayout& button) override { ShowState(button, "1_focus", 26); }
    void OnPush(CUILayout& button) override { ShowState(button, "2_push", 27); }
    void OnDisabled(CUILayout& button) override { ShowState(button, "3_disable", 28); }

private:
    void ShowState(CUILayout& button, const char* pszAnime, std::int32_t nColourId) const;

    std::int32_t m_nIndex = kUnset;
};

class CGameLayout {
public:
    // The pending command word.
    static constexpr std::int32_t kCommandNone = 0;
    static constexpr std::int32_t kCommandProgress = 1;
    // Top buttons 0..4 give 2..6.
    static constexpr std::int32_t kCommandFocusPlayer = 2;
    static constexpr std::int32_t kCommandResetCamera = 3;
    static constexpr std::int32_t kCommandHelp = 4;
    static constexpr std::int32_t kCommandInfoMenu = 5;
    static constexpr std::int32_t kCommandConfig = 6;
    static constexpr int kTopButtonCount = 5;
    static constexpr int kTopSubEntryCount = 6;
    static constexpr int kOfficerSlotCount = 5;
    // The zoom level from which the map shows no panels.
    static constexpr int kFarZoomLevel = 6;

    // Key commands the layout answers.
    static constexpr int kKeyProgress = 12;
    static constexpr int kKeyConfig = 11;
    static constexpr int kKeyFirstSpeed = 14;   // 14..16
    static constexpr int kKeyFirstTopEntry = 17; // 17..22
    static constexpr int kKeyFirstOfficer = 25;  // 25..29

    // A part of the layout as the phases and the player see it.
    struct SPart {
        bool m_bShown = true;
        bool m_bEnabled = true;
    };
    struct SProgressButton : SPart {
        // 0 the stopped look (time stands still), 1 the running look.
        std::int32_t m_nMode = 0;
        // Where the button sits; the player's turn parks it off screen while
        // its turn-end job runs.
        std::array<std::int32_t, 2> m_position{};
    };
    struct SRadioButton : SPart {
        bool m_bSelected = false;
    };
    // The log layout's two switch buttons: the first toggles (its hint
    // follows the toggle), the second switches the log's filter (its hint
    // follows the filter word).
    struct SLogSwitches {
        SPart m_first;
        SPart m_second;
        bool m_bToggleOn = false;
        std::int32_t m_nFilter = 0;
    };
    // The hint texts of the balloon.
    static constexpr std::int32_t kHintProgressInPlayerTurn = 10468; // game messages
    static constexpr std::int32_t kHintProgressStopped = 10469;
    static constexpr std::int32_t kHintProgressRunning = 10470;
    static constexpr std::int32_t kHintLogFilterOne = 1539; // data messages
    static constexpr std::int32_t kHintLogFilterOther = 1538;
    static constexpr std::int32_t kHintLogToggleOn = 1541;
    static constexpr std::int32_t kHintLogToggleOff = 1540;
    static constexpr std::int32_t kHintLogRadio = 1563;
    static constexpr std::int32_t kHintAdviceRadio = 1562;
    static constexpr std::int32_t kBalloonPartTwoValue = 180;

    CGameLayout() = default;
    CGameLayout(const CGameLayout&) = delete;
    CGameLayout& operator=(const CGameLayout&) = delete;

    // Builds the parts; the log layout and the force strategy layout start
    // hidden, only the advice radio is selected, and while a tutorial runs
    // the lower panel is hidden. True.
    bool Create(int nX, int nY, pelk::CFrameworkContext* pContext);
    void Terminate(pelk::CFrameworkContext* pContext);
    bool IsCreated() const { return m_bCreated; }
    // Registration with the control manager.
    void Register() { m_bRegistered = true; }
    void Unregister() { m_bRegistered = false; }
    bool IsRegistered() const { return m_bRegistered; }

    // One frame of input while shown: the progress button (click, or key
    // 12 while it is shown and enabled) sets command 1 and ends the frame;
    // a decided top button sets 2 + its index (the last one counts); key 11
    // sets 6 while button 4 is shown; keys 14..16 select a speed entry, keys
    // 17..22 press an entry of the top buttons' sub-layout, keys 25..29 an
    // officer slot.
    void Update();
    // One animation step: animations run on; hidden, nothing more; else
    // once an "_out" animation has ended the layout hides itself.
    void UpdateAnime();

    bool IsShown() const { return m_bShown; }
    void SetVisible(bool bShow) { m_bShown = bShow; }
    bool IsOpening() const;
    bool IsClosing() const;
    void SlideIn();
    void SlideOut();
    void FadeIn();
    void FadeOut();
    void ShowTurnEndBanner();
    void HideTurnEndBanner();
    // Restarts "turn_end_slide_in" from its end frame (the banner stays).
    void ShowTurnEndBannerAtEnd();

    void SelectAdviceView();
    void SelectLogView();
    void HideLowerPanelForTutorial();
    void SetPartsVisible(bool bShow);
    // The map's zoom level changed (nZoom the integer level).
    void ApplyZoomLevel(int nZoom);
    // The progress button's look; while a progress phase runs its hint is
    // set afresh.
    void UpdateProgressButtonMode(int nMode);
    // The balloon's text callback: the hint of the control under the
    // pointer (the progress button by the running phase, the log's switch
    // buttons by their state, a radio button that is not selected); for any
    // other control the balloon hides and keeps its text.
    void SetBalloonTextFor(const void* pControl);
    // The hint SetBalloonTextFor shows for a control: a game message, a
    // data message, or none (the balloon hides).
    struct SBalloonHint {
        enum class EKind : std::uint8_t { None, GameMessage, DataMessage };
        EKind m_eKind = EKind::None;
        std::int32_t m_nId = 0;
        friend bool operator==(const SBalloonHint&, const SBalloonHint&) = default;
    };
    SBalloonHint GetBalloonHintFor(const void* pControl) const;
    // The radio buttons' decide signal: value 1 the log view, any other
    // the advice view.
    void OnViewRadioDecided(std::int32_t nValue);
    void ShowProgressButton(bool bShow) { m_progressButton.m_bShown = bShow; }
    void MarkDirty() { m_bJumpRefresh = true; }
    // The top bar shows the world's date and figures afresh (after a jump
    // of the date, and at every update of the player's turn and of the
    // progress): its offset sub-layout refreshes.
    void RefreshTopBar() { m_topOffset.Refresh(); }
    int GetTopBarRefreshCount() const { return m_topOffset.GetRefreshCount(); }
    // The top layout's offset sub-layout.
    CMainTopLayoutOffset& GetTopOffsetLayout() { return m_topOffset; }

    std::int32_t GetPendingCommand() const { return m_nPendingCommand; }
    void SetPendingCommand(std::int32_t nCommand) { m_nPendingCommand = nCommand; }

    // The parts, for the phases and for tests.
    SProgressButton& GetProgressButton() { return m_progressButton; }
    SPart& GetTopLayout() { return m_topLayout; }
    SPart& GetTopButtonGroup() { return m_topButtonGroup; }
    SPart& GetTopButton(int n) { return m_topButtons[static_cast<std::size_t>(n)]; }
    SPart& GetJumpLayout() { return m_jumpLayout; }
    SPart& GetLogLayout() { return m_logLayout; }
    SPart& GetAdviceLayout() { return m_adviceLayout; }
    SPart& GetForceStrategyLayout() { return m_forceStrategyLayout; }
    SRadioButton& GetAdviceRadio() { return m_adviceRadio; }
    SRadioButton& GetLogRadio() { return m_logRadio; }
    SLogSwitches& GetLogSwitches() { return m_logSwitches; }
    CSimpleBalloonLayout& GetBalloonLayout() { return m_balloonLayout; }
    CBalloonController& GetBalloonController() { return m_balloonController; }
    const CSwitchLogWithAdviceBtnBefavior& GetRadioBehavior(int nIndex) const
    {
        return nIndex == 1 ? m_logBehavior : m_adviceBehavior;
    }
    bool IsHexSummaryHidden() const { return m_bHexSummaryHidden; }
    int GetHexSummaryZoom() const { return m_nHexSummaryZoom; }
    bool IsJumpRefreshMarked() const { return m_bJumpRefresh; }
    int GetSelectedSpeedEntry() const { return m_nSpeedEntry; }
    int GetLastTopEntryPressed() const { return m_nTopEntryPressed; }
    int GetLastOfficerSlotPressed() const { return m_nOfficerPressed; }

    // The force turn list of the force strategy layout: the forces of the
    // strategy phase's turn order, the entry on turn highlighted (-1 none),
    // or the whole list marked complete after the last force.
    // pending: the list's rows and banner texts; until the layout is built
    // it keeps the order and the marks.
    struct SForceList {
        std::vector<int> m_forceIds;
        int m_nHighlighted = -1;
        bool m_bComplete = false;
    };
    void SetForceList(const std::vector<int>& forceIds);
    void HighlightForceEntry(int nEntry);
    void MarkForceListComplete();
    const SForceList& GetForceList() const { return m_forceList; }

    // The game log's records shown in the log layout, oldest first (their
    // record ids). pending: the log layout's rows; until it is built the
    // layout keeps the ids of the last kLogRecordLimit records.
    static constexpr std::size_t kLogRecordLimit = 256;
    void AddLogRecord(int nRecordId);
    const std::vector<int>& GetLogRecords() const { return m_logRecords; }

    // The local position of a part of the layout's part table (the hex
    // summary panels hang from part 51). pending: the part table; until it
    // is loaded every part sits at the layout's origin.
    std::array<float, 2> GetPartLocalPosition(int nPart) const;

    // The animations still playing, oldest first.
    std::vector<std::string> GetPlayingAnimes() const;
    bool IsAnimePlaying(const char* pszName) const;
    // pending: how many animation steps an animation lasts (1 by default);
    // the real ones run for their key frames.
    void SetAnimeSteps(int nSteps) { m_nAnimeSteps = nSteps < 1 ? 1 : nSteps; }

private:
    struct SAnime {
        std::string m_name;
        int m_nStepsLeft = 1;
    };
    void PlayAnime(const char* pszName);
    bool AnyPlaying(const std::array<const char*, 4>& names) const;

    SPart m_topLayout;
    SProgressButton m_progressButton;
    SPart m_topButtonGroup;
    std::array<SPart, kTopButtonCount> m_topButtons{};
    SPart m_jumpLayout;
    SPart m_logLayout;
    SPart m_adviceLayout;
    SPart m_forceStrategyLayout;
    SRadioButton m_adviceRadio;
    SRadioButton m_logRadio;
    SLogSwitches m_logSwitches;
    CMainTopLayoutOffset m_topOffset;
    CSwitchLogWithAdviceBtnBefavior m_adviceBehavior;
    CSwitchLogWithAdviceBtnBefavior m_logBehavior;
    CSimpleBalloonLayout m_balloonLayout;
    CBalloonController m_balloonController;
    bool m_bHexSummaryHidden = false;
    int m_nHexSummaryZoom = 0;
    bool m_bJumpRefresh = false;
    int m_nSpeedEntry = -1;
    int m_nTopEntryPressed = -1;
    int m_nOfficerPressed = -1;

    std::int32_t m_nPendingCommand = kCommandNone;
    float m_fLastZoom = 0.0f;
    std::int32_t m_nCloseAfterAnim = 0;
    bool m_bShown = true;
    bool m_bCreated = false;
    bool m_bRegistered = false;
    std::vector<SAnime> m_animes;
    int m_nAnimeSteps = 1;
    SForceList m_forceList;
    std::vector<int> m_logRecords;
};
