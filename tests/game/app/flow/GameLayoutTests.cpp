// The main layout: its command word from clicks and keys, its slide and
// fade, the zoom level and the view switch.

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

} // namespace
