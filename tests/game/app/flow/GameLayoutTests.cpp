// The main layout: its command word from clicks and keys, its slide and
// fade, the zoom level, the view switch and the hint balloon.

#include "game/app/flow/GameLayout.h"
#include "game/app/states/TutorialState.h"
#include "game/map/StrategyMapView.h"
#include "game/ui/PendingControlLayer.h"

#include "tests/game/services/input/GameInputTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// DirectInput scan codes of the keys the layout's commands are bound to.
constexpr int kScanEscape = 1; // command 11
constexpr int kScanSpace = 57; // command 12
constexpr int kScanDigit2 = 3; // command 15: speed entry 1
constexpr int kScanF3 = 61;    // command 27: officer slot 2

class GameLayoutTest : public gameinputtest::CGameInputTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CGameInputTest::SetUp());
        SetStrategyMapView(&m_view);
        SetDecidedControl(nullptr);
        ASSERT_TRUE(m_layout.Create(0, 0, nullptr));
    }
    void TearDown() override
    {
        SetDecidedControl(nullptr);
        SetStrategyMapView(nullptr);
        GetTutorialState() = STutorialState{};
        CGameInputTest::TearDown();
    }
    // A frame with the key down (then released in the next frame).
    void PressKey(int nScan)
    {
        m_pKeys->Press(nScan);
        Frame();
    }

    CStrategyMapView m_view;
    CGameLayout m_layout;
};

TEST_F(GameLayoutTest, ClicksOnTheTopBarSetTheCommandWord)
{
    // The progress button needs only to be shown for a click.
    m_layout.GetProgressButton().m_bEnabled = false;
    SetDecidedControl(&m_layout.GetProgressButton());
    m_layout.Update();
    EXPECT_EQ(m_layout.GetPendingCommand(), CGameLayout::kCommandProgress);

    // Top buttons 0..4 give 2..6.
    for (int i = 0; i < CGameLayout::kTopButtonCount; ++i) {
        m_layout.SetPendingCommand(0);
        SetDecidedControl(&m_layout.GetTopButton(i));
        m_layout.Update();
        EXPECT_EQ(m_layout.GetPendingCommand(), 2 + i) << i;
    }

    // A hidden layout takes no input.
    m_layout.SetPendingCommand(0);
    m_layout.SetVisible(false);
    SetDecidedControl(&m_layout.GetProgressButton());
    m_layout.Update();
    EXPECT_EQ(m_layout.GetPendingCommand(), 0);
}

// The progress key works only while the button is shown and enabled; a
// click on the progress button also marks the tutorial's restriction.
TEST_F(GameLayoutTest, TheProgressKeyNeedsAShownAndEnabledButton)
{
    struct SCase {
        bool m_bShown, m_bEnabled;
        std::int32_t m_nCommand;
    };
    const SCase kCases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.m_bShown << c.m_bEnabled);
        m_layout.SetPendingCommand(0);
        m_layout.GetProgressButton().m_bShown = c.m_bShown;
        m_layout.GetProgressButton().m_bEnabled = c.m_bEnabled;
        PressKey(kScanSpace);
        m_layout.Update();
        EXPECT_EQ(m_layout.GetPendingCommand(), c.m_nCommand);
        m_pKeys->Release(kScanSpace);
        Frame();
    }

    GetTutorialState().m_nRunning = 1;
    m_layout.GetProgressButton() = {};
    SetDecidedControl(&m_layout.GetProgressButton());
    m_layout.Update();
    EXPECT_EQ(GetTutorialState().m_restrictions[0] & 0x10, 0x10);
}

TEST_F(GameLayoutTest, KeyCommandsReachTheConfigTheSpeedAndTheOfficers)
{
    PressKey(kScanEscape);
    m_layout.Update();
    EXPECT_EQ(m_layout.GetPendingCommand(), CGameLayout::kCommandConfig);
    m_pKeys->Release(kScanEscape);
    Frame();

    m_layout.SetPendingCommand(0);
    m_layout.GetTopButton(4).m_bShown = false;
    PressKey(kScanEscape);
    m_layout.Update();
    EXPECT_EQ(m_layout.GetPendingCommand(), 0) << "the config button is hidden";
    m_pKeys->Release(kScanEscape);
    Frame();

    PressKey(kScanDigit2);
    m_layout.Update();
    EXPECT_EQ(m_layout.GetSelectedSpeedEntry(), 1);
    m_pKeys->Release(kScanDigit2);
    Frame();

    PressKey(kScanF3);
    m_layout.Update();
    EXPECT_EQ(m_layout.GetLastOfficerSlotPressed(), 2);
}

// An "_out" animation leaves the layout shown until it has ended; the
// animations of the turn-end banner join while the banner is shown.
TEST_F(GameLayoutTest, AfterAFadeOutTheLayoutHidesOnceItsAnimationsHaveEnded)
{
    m_layout.SetAnimeSteps(3);
    m_layout.ShowTurnEndBanner();
    m_layout.FadeOut();
    EXPECT_TRUE(m_layout.IsClosing());
    EXPECT_EQ(m_layout.GetPlayingAnimes(), (Names{"turn_end_slide_in", "log_fade_out", "turn_end_fade_out"}));
    m_layout.UpdateAnime();
    m_layout.UpdateAnime();
    EXPECT_TRUE(m_layout.IsShown());
    m_layout.UpdateAnime();
    EXPECT_FALSE(m_layout.IsClosing());
    EXPECT_FALSE(m_layout.IsShown());

    m_layout.SlideIn();
    EXPECT_TRUE(m_layout.IsShown());
    EXPECT_TRUE(m_layout.IsOpening());
    for (int i = 0; i < 3; ++i) m_layout.UpdateAnime();
    EXPECT_TRUE(m_layout.IsShown()) << "an opening animation does not hide it";
}

// Zoom level 6 hides the top bar, the buttons and the radios; level 5
// hides only the jump layout.
TEST_F(GameLayoutTest, TheZoomLevelDecidesWhichPartsShow)
{
    struct SCase {
        int m_nZoom;
        bool m_bTop, m_bJump;
    };
    const SCase kCases[] = {{4, true, true}, {5, true, false}, {6, false, false}, {3, true, true}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_nZoom);
        m_view.SetZoomLevel(c.m_nZoom);
        m_layout.ApplyZoomLevel(c.m_nZoom);
        EXPECT_EQ(m_layout.GetTopLayout().m_bShown, c.m_bTop);
        EXPECT_EQ(m_layout.GetTopButtonGroup().m_bShown, c.m_bTop);
        EXPECT_EQ(m_layout.GetAdviceRadio().m_bShown, c.m_bTop);
        EXPECT_EQ(m_layout.GetLogRadio().m_bShown, c.m_bTop);
        EXPECT_EQ(m_layout.GetAdviceLayout().m_bShown, c.m_bTop) << "the selected view follows";
        EXPECT_EQ(m_layout.GetJumpLayout().m_bShown, c.m_bJump);
        EXPECT_EQ(m_layout.GetHexSummaryZoom(), c.m_nZoom);
    }
    // The same level again changes nothing.
    m_layout.GetTopLayout().m_bShown = false;
    m_layout.ApplyZoomLevel(3);
    EXPECT_FALSE(m_layout.GetTopLayout().m_bShown);
}

TEST_F(GameLayoutTest, TheRadioButtonsSwitchBetweenAdviceAndLog)
{
    EXPECT_TRUE(m_layout.GetAdviceRadio().m_bSelected);
    EXPECT_FALSE(m_layout.GetLogLayout().m_bShown);
    m_layout.SelectLogView();
    EXPECT_TRUE(m_layout.GetLogRadio().m_bSelected);
    EXPECT_FALSE(m_layout.GetAdviceRadio().m_bSelected);
    EXPECT_TRUE(m_layout.GetLogLayout().m_bShown);
    EXPECT_FALSE(m_layout.GetAdviceLayout().m_bShown);

    // Far out, the log stays hidden.
    m_view.SetZoomLevel(6);
    m_layout.SelectAdviceView();
    m_layout.SelectLogView();
    EXPECT_FALSE(m_layout.GetLogLayout().m_bShown);

    // A tutorial keeps the lower panel hidden.
    m_view.SetZoomLevel(4);
    GetTutorialState().m_nRunning = 1;
    m_layout.SelectAdviceView();
    EXPECT_FALSE(m_layout.GetAdviceLayout().m_bShown);
    EXPECT_FALSE(m_layout.GetAdviceRadio().m_bShown);
    EXPECT_FALSE(m_layout.GetLogRadio().m_bShown);
}

// Clicking a radio button switches the lower panel: the log radio to the
// log, the advice radio back to the advice reports.
TEST_F(GameLayoutTest, ADecidedRadioButtonSwitchesTheView)
{
    SetDecidedControl(&m_layout.GetLogRadio());
    m_layout.Update();
    EXPECT_TRUE(m_layout.GetLogRadio().m_bSelected);
    EXPECT_TRUE(m_layout.GetLogLayout().m_bShown);
    EXPECT_FALSE(m_layout.GetAdviceLayout().m_bShown);
    SetDecidedControl(&m_layout.GetAdviceRadio());
    m_layout.Update();
    EXPECT_TRUE(m_layout.GetAdviceRadio().m_bSelected);
    EXPECT_FALSE(m_layout.GetLogLayout().m_bShown);
    EXPECT_TRUE(m_layout.GetAdviceLayout().m_bShown);
    // A hidden layout takes no clicks.
    m_layout.SetVisible(false);
    SetDecidedControl(&m_layout.GetLogRadio());
    m_layout.Update();
    EXPECT_TRUE(m_layout.GetAdviceRadio().m_bSelected);
}

// The hints of the log's switch buttons follow their state; a radio button
// has one only while it is not selected; a control of no hint has none.
TEST_F(GameLayoutTest, TheBalloonHintsOfTheLowerPanel)
{
    using Hint = CGameLayout::SBalloonHint;
    using EKind = Hint::EKind;
    CGameLayout::SLogSwitches& switches = m_layout.GetLogSwitches();
    struct Case {
        const void* pControl;
        std::int32_t nFilter;
        bool bToggleOn;
        bool bLogSelected;
        Hint hint;
    };
    const CGameLayout::SPart other;
    const Case cases[] = {
        {&switches.m_second, 1, false, false, {EKind::DataMessage, 1539}},
        {&switches.m_second, 0, false, false, {EKind::DataMessage, 1538}},
        {&switches.m_second, 2, true, false, {EKind::DataMessage, 1538}},
        {&switches.m_first, 1, true, false, {EKind::DataMessage, 1541}},
        {&switches.m_first, 1, false, false, {EKind::DataMessage, 1540}},
        {&m_layout.GetLogRadio(), 0, false, false, {EKind::DataMessage, 1563}},
        {&m_layout.GetLogRadio(), 0, false, true, {}},
        {&m_layout.GetAdviceRadio(), 0, false, true, {EKind::DataMessage, 1562}},
        {&m_layout.GetAdviceRadio(), 0, false, false, {}},
        {&m_layout.GetTopButton(0), 0, false, false, {}},
        {&other, 0, false, false, {}},
        {nullptr, 0, false, false, {}},
        // No phase runs: the progress button has no hint.
        {&m_layout.GetProgressButton(), 0, false, false, {}},
    };
    int nCase = 0;
    for (const Case& c : cases) {
        switches.m_nFilter = c.nFilter;
        switches.m_bToggleOn = c.bToggleOn;
        if (c.bLogSelected) m_layout.SelectLogView();
        else m_layout.SelectAdviceView();
        EXPECT_EQ(m_layout.GetBalloonHintFor(c.pControl), c.hint) << "case " << nCase;
        ++nCase;
    }
}

// The balloon shows while the pointer is on one of its controls, hides on
// a control without a hint (the selected radio button) and off its
// controls, and goes with the layout.
TEST_F(GameLayoutTest, TheBalloonFollowsThePointer)
{
    CSimpleBalloonLayout& balloon = m_layout.GetBalloonLayout();
    const CBalloonController& controller = m_layout.GetBalloonController();
    EXPECT_FALSE(balloon.IsVisible()) << "hidden after creation";
    EXPECT_EQ(balloon.GetPartTwoValue(), 180);
    EXPECT_EQ(controller.GetControls().size(), 5u);

    SetHoveredControl(&m_layout.GetLogRadio());
    m_layout.Update();
    EXPECT_TRUE(balloon.IsVisible());
    EXPECT_EQ(controller.GetOwner(), &m_layout.GetLogRadio());

    SetHoveredControl(&m_layout.GetAdviceRadio()); // selected
    m_layout.Update();
    EXPECT_FALSE(balloon.IsVisible()) << "no balloon over the selected radio button";

    SetHoveredControl(&m_layout.GetLogSwitches().m_first);
    m_layout.Update();
    EXPECT_TRUE(balloon.IsVisible());
    SetHoveredControl(&m_layout.GetTopButton(1)); // not one of the balloon's
    m_layout.Update();
    EXPECT_FALSE(balloon.IsVisible());
    EXPECT_EQ(controller.GetOwner(), nullptr);

    SetHoveredControl(&m_layout.GetLogSwitches().m_second);
    m_layout.Update();
    ASSERT_TRUE(balloon.IsVisible());
    m_layout.SetVisible(false);
    m_layout.UpdateAnime();
    EXPECT_FALSE(balloon.IsVisible()) << "a hidden layout hides its balloon";
    SetHoveredControl(nullptr);
}

// The radio buttons' behaviour: the layout file by index, and per state
// its animation and the colour of part 16; the decide state shows the push
// state, the disabled focus and push states the disabled state; an unset
// index shows nothing.
TEST(SwitchLogWithAdviceBtnBehavior, EachStateShowsItsAnimationAndColour)
{
    using State = void (ICmnBtnBehavior::*)(CUILayout&);
    struct Case {
        State state;
        const char* pszAnime;
        std::int32_t nColour;
    };
    const Case cases[] = {
        {&ICmnBtnBehavior::OnNormal, "0_normal", 25},        {&ICmnBtnBehavior::OnFocus, "1_focus", 26},
        {&ICmnBtnBehavior::OnPush, "2_push", 27},            {&ICmnBtnBehavior::OnDisabled, "3_disable", 28},
        {&ICmnBtnBehavior::OnDecide, "2_push", 27},          {&ICmnBtnBehavior::OnDisabledFocus, "3_disable", 28},
        {&ICmnBtnBehavior::OnDisabledPush, "3_disable", 28},
    };
    for (const std::int32_t nIndex : {0, 1, 2}) {
        CSwitchLogWithAdviceBtnBefavior behavior;
        EXPECT_EQ(behavior.GetIndex(), CSwitchLogWithAdviceBtnBefavior::kUnset);
        behavior.SetIndex(nIndex);
        EXPECT_STREQ(behavior.GetLayoutName(), nIndex == 1 ? "00_02_00_mein_offset_45" : "00_02_00_mein_offset_44");
        EXPECT_EQ(behavior.GetDecideSoundId(), 0);
        for (const Case& c : cases) {
            CUILayout button;
            (behavior.*c.state)(button);
            if (nIndex == 2) {
                EXPECT_TRUE(button.GetPlayedAnimes().empty()) << c.pszAnime;
                EXPECT_EQ(button.GetPartColor(16), 0);
                continue;
            }
            EXPECT_EQ(button.GetPlayedAnimes(), Names{c.pszAnime}) << nIndex;
            EXPECT_EQ(button.GetPartColor(16), c.nColour) << c.pszAnime;
        }
    }
}

} // namespace
