#include "game/app/window/WindowManager.h"

#include "engine/gfx/device/GraphicsOutput.h"
#include "tests/support/TestGraphicsDevice.h"
#include "game/app/shell/Application.h"
#include "game/app/startup/AppHooks.h"
#include "game/app/window/Config.h"
#include "game/app/window/DisplaySystem.h"
#include "game/app/window/MessagePump.h"
#include "game/data/world/RuleHooks.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/UserFolder.h"
#include "host/MessageBox.h"
#include "game/services/input/InputState.h"
#include "game/services/scene/PendingRendererOutput.h"
#include "game/screens/title/PendingTitle.h"
#include "game/services/states/GameStates.h"
#include "tests/game/app/window/DisplayTestSupport.h"
#include "tests/support/GameStatesTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using displaytest::CFakeDisplaySource;
using displaytest::CFakeWindow;
using displaytest::FakeOutput;
using displaytest::Modes;

// Answers the yes/no question as told and counts the questions.
class CAnsweringDialogs final : public IRuleDialogs {
public:
    int OpenYesNoMessageDialog(std::int32_t nMessageId, const char*) override
    {
        m_questions.push_back(nMessageId);
        return m_nAnswer;
    }
    int m_nAnswer = 0;
    std::vector<std::int32_t> m_questions;
};

// The window manager's settings and hooks; Base is the test class it
// builds on (one with the game-state manager running for the tests that
// need states on the stack).
template <class Base> class CWindowManagerTestOn : public Base {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Base::SetUp());
        InstallAppHooks();
        GetWindowManager() = CWindowManager();
        GetWindowManager().SetWindow(&m_window);
        // A display system an earlier test made shows a window here, so the
        // cursor is read as in a window whichever tests ran before.
        if (GetDisplaySystem()) GetDisplaySystem()->SetWindowed(1);
        GetCloseBlockCounter() = 0;
        // The application whose exit a confirmed close asks for.
        m_pApp = std::make_unique<CApp>();
        ASSERT_EQ(CreateConfig(), 1);
        GetConfig()->SetConfiguredSize(1280, 720);
        GetConfig()->SetCurrentSize(1280, 720);
        GetEnvironment().GetSettings().m_nWindowMode = 1;
        GetEnvironment().GetStoredOptions()->m_nWindowMode = 1;
        m_pOldDialogs = SetRuleDialogs(&m_dialogs);
        GetWindowInputState().Reset();
    }
    void TearDown() override
    {
        SetRuleDialogs(m_pOldDialogs);
        GetWindowManager() = CWindowManager();
        GetCloseBlockCounter() = 0;
        m_pApp.reset();
        DestroyConfig();
        RemoveAppHooks();
        if (GetDisplaySystem()) GetDisplaySystem()->SetDisplaySource(nullptr);
        GetEnvironment().GetSettings().m_nWindowMode = 1;
        GetEnvironment().GetStoredOptions()->m_nWindowMode = 1;
        GetEnvironment().GetSettings().m_nHardwareCursor = 0;
        Base::TearDown();
    }

    static CWindowManager& Windows() { return GetWindowManager(); }
    std::int64_t Send(std::uint32_t nMessage, std::uint64_t wParam = 0, std::int64_t lParam = 0)
    {
        return Windows().WindowProc(nMessage, wParam, lParam);
    }

    std::unique_ptr<CApp> m_pApp;
    CFakeWindow m_window;
    CAnsweringDialogs m_dialogs;
    IRuleDialogs* m_pOldDialogs = nullptr;
};

using WindowManagerTest = CWindowManagerTestOn<::testing::Test>;

TEST_F(WindowManagerTest, CloseAsksOnceAndANoReleasesTheBlockNextFrame)
{
    EXPECT_EQ(Send(host::kMsgClose), 0);
    EXPECT_EQ(Windows().m_nCloseRequested, 1);
    EXPECT_EQ(GetCloseBlockCounter(), 1);
    EXPECT_FALSE(Windows().IsCloseItemEnabled());
    EXPECT_EQ(Windows().m_bActiveApp, 1);

    Windows().m_nCloseRequested = 0;
    Send(host::kMsgClose);
    EXPECT_EQ(Windows().m_nCloseRequested, 0) << "a second close while the question is open is ignored";
    EXPECT_EQ(GetCloseBlockCounter(), 1);
    Windows().m_nCloseRequested = 1;

    m_dialogs.m_nAnswer = 0;
    ConfirmCloseRequest();
    EXPECT_EQ(m_dialogs.m_questions, (std::vector<std::int32_t>{kMessageConfirmClose}));
    EXPECT_EQ(Windows().m_nCloseRequested, 0);
    EXPECT_FALSE(IsExitRequested());
    EXPECT_FALSE(Windows().IsCloseItemEnabled()) << "still greyed until the next frame";
    Windows().ApplyCloseBlocks();
    EXPECT_EQ(GetCloseBlockCounter(), 0);
    EXPECT_TRUE(Windows().IsCloseItemEnabled());

    ConfirmCloseRequest();
    EXPECT_EQ(m_dialogs.m_questions.size(), 1u) << "no close, no question";

    Send(host::kMsgClose);
    m_dialogs.m_nAnswer = 1;
    ConfirmCloseRequest();
    EXPECT_TRUE(IsExitRequested());
    EXPECT_EQ(Windows().m_nCloseRequested, 0);
}

// A state that only sits on the stack.
class CIdleState final : public IGameState {
public:
    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override {}
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override {}
};

using WindowCloseWithStatesTest = CWindowManagerTestOn<testsupport::CGameStatesTest>;

TEST_F(WindowCloseWithStatesTest, CloseIsIgnoredOnlyWhileTheTitleIsTheTopState)
{
    struct Case {
        std::vector<const char*> stack; // bottom first
        bool bTaken;
    };
    const Case cases[] = {
        {{"CRootState", "CTitleState"}, false},
        {{"CTitleState"}, false},
        {{"CRootState", "CTitleState", "COptionState"}, true},
        {{"CTitleState", "CTitleStateX"}, true},
        {{"CRootState"}, true},
        {{}, true},
    };
    for (const Case& c : cases) {
        GetGameStateManager().Shutdown(nullptr, nullptr);
        for (const char* pszName : c.stack) {
            if (std::string_view(pszName) == "CTitleState")
                PushGameState<CTitleState>(pszName);
            else
                PushGameState<CIdleState>(pszName);
        }
        Update();
        ASSERT_EQ(GetGameStateManager().GetStackCount(), c.stack.size());
        GetCloseBlockCounter() = 0;
        Windows().m_nCloseRequested = 0;
        Windows().ApplyCloseBlocks();

        EXPECT_EQ(Send(host::kMsgClose), 0);
        const std::string top = c.stack.empty() ? "(none)" : c.stack.back();
        EXPECT_EQ(Windows().m_nCloseRequested, c.bTaken ? 1 : 0) << "top " << top;
        EXPECT_EQ(GetCloseBlockCounter(), c.bTaken ? 1 : 0) << "top " << top;
        EXPECT_EQ(Windows().IsCloseItemEnabled(), !c.bTaken) << "top " << top;
    }
}

TEST_F(WindowManagerTest, CloseIsIgnoredWhileBlockedOrMinimised)
{
    Windows().AdjustCloseBlocks(-1); // a waiting state blocks
    Windows().ApplyCloseBlocks();
    EXPECT_FALSE(Windows().IsCloseItemEnabled());
    Send(host::kMsgClose);
    EXPECT_EQ(Windows().m_nCloseRequested, 0);
    Windows().AdjustCloseBlocks(1);
    Windows().ApplyCloseBlocks();

    m_window.minimised = true;
    Send(host::kMsgClose);
    EXPECT_EQ(Windows().m_nCloseRequested, 0);
    EXPECT_EQ(GetCloseBlockCounter(), 0);
}

TEST_F(WindowManagerTest, CloseBlocksMoveIntoTheCounterNeverBelowZero)
{
    struct Case {
        std::int32_t counter, pending, expected;
    };
    const Case cases[] = {{0, -2, 2}, {2, 3, 0}, {1, 1, 0}, {0, 0, 0}, {3, -1, 4}};
    for (const Case& c : cases) {
        GetCloseBlockCounter() = c.counter;
        Windows().AdjustCloseBlocks(c.pending);
        Windows().ApplyCloseBlocks();
        EXPECT_EQ(GetCloseBlockCounter(), c.expected) << c.counter << " " << c.pending;
        EXPECT_EQ(Windows().m_nPendingCloseBlocks, 0);
        EXPECT_EQ(Windows().IsCloseItemEnabled(), c.expected == 0);
    }
}

TEST_F(WindowManagerTest, EnterBackspaceAndEscapeBecomeMouseButtons)
{
    struct Case {
        const char* name;
        std::uint32_t message;
        std::uint32_t key;
        std::int64_t lParam;
        std::uint64_t held;
        std::vector<host::WindowMessage> posted;
    };
    // The cursor sits at client (40, 25): the fake window's client corner
    // is its outer corner plus the frame.
    const std::int64_t nPoint = host::PackPoint(40, 25);
    const Case cases[] = {
        {"Enter down", host::kMsgKeyDown, host::kKeyEnter, 0, 0, {{host::kMsgLButtonDown, host::kMkLButton, nPoint}}},
        {"Enter repeat", host::kMsgKeyDown, host::kKeyEnter, host::kKeyRepeatBit, 0, {}},
        {"Enter up with Control", host::kMsgKeyUp, host::kKeyEnter, 0, host::kMkControl,
         {{host::kMsgLButtonUp, host::kMkLButton | host::kMkControl, nPoint}}},
        {"Backspace down with Shift", host::kMsgKeyDown, host::kKeyBackspace, 0, host::kMkShift,
         {{host::kMsgRButtonDown, host::kMkRButton | host::kMkShift, nPoint}}},
        {"Escape repeat", host::kMsgKeyDown, host::kKeyEscape, host::kKeyRepeatBit, 0, {}},
        {"Escape up", host::kMsgKeyUp, host::kKeyEscape, 0, 0,
         {{host::kMsgRButtonUp, host::kMkRButton | 0x100, nPoint}}},
        {"other keys post nothing", host::kMsgKeyDown, 0x41, 0, 0, {}},
        {"Enter held is no modifier", host::kMsgKeyDown, host::kKeyBackspace, 0, host::kHeldEnterKey,
         {{host::kMsgRButtonDown, host::kMkRButton, nPoint}}},
    };
    m_window.cursor = {100 + 8 + 40, 100 + 31 + 25};
    for (const Case& c : cases) {
        Windows().ClearPostedMessages();
        m_window.held = c.held;
        EXPECT_EQ(Send(c.message, c.key, c.lParam), 0) << c.name;
        const auto& posted = Windows().GetPostedMessages();
        ASSERT_EQ(posted.size(), c.posted.size()) << c.name;
        for (std::size_t n = 0; n < posted.size(); ++n) {
            EXPECT_EQ(posted[n].message, c.posted[n].message) << c.name;
            EXPECT_EQ(posted[n].wParam, c.posted[n].wParam) << c.name;
            EXPECT_EQ(posted[n].lParam, c.posted[n].lParam) << c.name;
        }
    }
}

TEST_F(WindowManagerTest, PointerMovesScaleToLayoutSpaceInAWindow)
{
    Send(host::kMsgMouseMove, 0, host::PackPoint(640, 360));
    EXPECT_EQ(GetWindowInputState().GetPosition(), (SPointerPosition{960, 540}));
    GetConfig()->SetExclusiveFullScreen(true);
    Send(host::kMsgMouseMove, 0, host::PackPoint(640, 360));
    EXPECT_EQ(GetWindowInputState().GetPosition(), (SPointerPosition{640, 360})) << "exclusive: as it comes";
}

TEST_F(WindowManagerTest, ActivationFollowsTheState)
{
    struct Case {
        int state;
        bool minimised;
        bool active;
    };
    const Case cases[] = {{0, false, false}, {2, false, true}, {3, false, true}, {1, true, false},
                          {3, false, false}, {1, false, true}};
    for (const Case& c : cases) {
        Windows().OnActivate(c.state, c.minimised);
        EXPECT_EQ(Windows().IsActive(), c.active) << c.state << " minimised " << c.minimised;
    }
}

TEST_F(WindowManagerTest, CursorAndSystemCommands)
{
    EXPECT_EQ(Send(host::kMsgSetCursor, 0, host::kHitCaption), 1);
    EXPECT_EQ(Send(host::kMsgSetCursor, 0, host::kHitClient), 0) << "the system cursor stays";
    GetEnvironment().GetSettings().m_nHardwareCursor = 1;
    EXPECT_EQ(Send(host::kMsgSetCursor, 0, host::kHitClient), 1);
    EXPECT_EQ(m_window.cursorVisibility, (std::vector<bool>{true, false}));

    Windows().m_nMinimiseAllowed = 0;
    Send(host::kMsgSysCommand, host::kSysCommandMinimize);
    EXPECT_FALSE(m_window.minimised) << "minimising not allowed";
    Windows().m_nMinimiseAllowed = 1;
    Send(host::kMsgSysCommand, host::kSysCommandMinimize);
    EXPECT_TRUE(m_window.minimised);

    Send(host::kMsgSystemMenuRequest);
    EXPECT_TRUE(Windows().IsRestoreItemEnabled());
    EXPECT_FALSE(Windows().IsMinimiseItemEnabled());
    EXPECT_EQ(Send(host::kMsgEraseBackground), 1);
    EXPECT_EQ(Send(host::kMsgImeStartComposition), 0);
}

class WindowManagerDisplayTest : public WindowManagerTest {
protected:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        m_source.monitors = {{"DISPLAY1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}};
        m_source.adapters = {{"adapter", host::kFeatureLevel11_0,
                              {FakeOutput(0, {{host::kDisplayFormatRgba8, Modes(host::kDisplayFormatRgba8,
                                                                                {{1920, 1080}, {1600, 900}})}})}}};
        GetD3D11System();
        GetDisplaySystem()->SetDisplaySource(&m_source);
        UseDevice({});
    }
    void TearDown() override
    {
        m_device.reset();
        WindowManagerTest::TearDown();
    }
    // A new graphics device in place of the last one.
    void UseDevice(const testsupport::CTestGraphicsDevice::SOptions& options)
    {
        m_device.reset();
        m_device.emplace(options);
        ASSERT_NE(m_device->Get(), nullptr);
    }
    vexa::CGraphicsDevice* Device() const { return m_device->Get(); }

    CFakeDisplaySource m_source;
    std::optional<testsupport::CTestGraphicsDevice> m_device;
};

TEST_F(WindowManagerDisplayTest, StartUpInAWindowSelectsTheConfiguredModeAndResetsTheDevice)
{
    ASSERT_EQ(Device()->GetSwapChain(), nullptr) << "not initialised yet";
    EXPECT_EQ(Windows().InitializeDisplay(), 1);
    const CD3D11System& display = *GetDisplaySystem();
    ASSERT_NE(display.GetCurrentModeEntry(), nullptr);
    EXPECT_EQ(*display.GetCurrentModeEntry(), (DisplayModeEntry{1280, 720, host::kDisplayFormatRgba8}))
        << "the configured size, added for the window";
    EXPECT_TRUE(display.IsReady());
    EXPECT_TRUE(display.IsWindowed());
    EXPECT_EQ(vexa::GetGraphicsOutput(Device()), vexa::MakeGraphicsOutputDesc(1280, 720, true));
    ASSERT_NE(Device()->GetSwapChain(), nullptr);
    EXPECT_EQ(Device()->GetSwapChain()->Desc().width, 1280u);
    EXPECT_EQ(GetRendererOutputSize().m_nWidth, 1280u);
    EXPECT_EQ(Windows().m_nSwitching, 0);
    EXPECT_EQ(Windows().m_nCurrentMonitor, 1u);
    EXPECT_FALSE(m_window.minimised);
}

TEST_F(WindowManagerDisplayTest, ExclusiveStartFallsBackToAWindowOnceAndKeepsThatMode)
{
    GetConfig()->SetConfiguredSize(1600, 900);
    GetConfig()->SetCurrentSize(1600, 900);
    GetConfig()->SetExclusiveFullScreen(true);
    GetEnvironment().GetSettings().m_nWindowMode = 0;
    GetEnvironment().GetStoredOptions()->m_nWindowMode = 0;
    testsupport::CTestGraphicsDevice::SOptions failing;
    failing.m_bGpuFails = true;
    UseDevice(failing);
    EXPECT_EQ(Windows().InitializeDisplay(), 0) << "both resets failed";
    EXPECT_EQ(GetEnvironment().GetSettings().m_nWindowMode, 1);
    EXPECT_EQ(GetEnvironment().GetStoredOptions()->m_nWindowMode, 1);
    EXPECT_FALSE(GetConfig()->IsExclusiveFullScreen());

    // The configured size must be listed for exclusive full screen.
    GetConfig()->SetCurrentSize(1366, 768);
    GetConfig()->SetExclusiveFullScreen(true);
    EXPECT_EQ(Windows().InitDisplaySystem(0, 0), kDisplayFail);
    GetConfig()->SetExclusiveFullScreen(false);
    EXPECT_EQ(Windows().InitDisplaySystem(0, 0), 0) << "a window takes the output's first mode";
    GetConfig()->SetCurrentSize(0, 0);
    EXPECT_EQ(Windows().InitDisplaySystem(0, 0), kDisplayFail) << "no size, no display";
}

// An exclusive start at a size the output does not list (a first start on
// a smaller monitor) goes on in a captioned window and keeps that mode; a
// captioned start whose display cannot come up still fails.
TEST_F(WindowManagerDisplayTest, ExclusiveStartAtAnUnlistedSizeGoesOnInAWindow)
{
    GetConfig()->SetConfiguredSize(1366, 768);
    GetConfig()->SetCurrentSize(1366, 768);
    GetConfig()->SetExclusiveFullScreen(true);
    GetEnvironment().GetSettings().m_nWindowMode = 0;
    GetEnvironment().GetStoredOptions()->m_nWindowMode = 0;
    {
        displaytest::CLogCapture log;
        EXPECT_EQ(Windows().InitializeDisplay(), 1);
        EXPECT_NE(log.Text().find("force window mode.\n"), std::string::npos);
    }
    EXPECT_FALSE(GetConfig()->IsExclusiveFullScreen());
    EXPECT_EQ(GetEnvironment().GetSettings().m_nWindowMode, 1);
    EXPECT_EQ(GetEnvironment().GetStoredOptions()->m_nWindowMode, 1);
    EXPECT_TRUE(GetDisplaySystem()->IsWindowed());

    GetConfig()->SetCurrentSize(0, 0);
    EXPECT_EQ(Windows().InitializeDisplay(), 0) << "no size, no display";
}

TEST_F(WindowManagerDisplayTest, BelowFeatureLevel11TheSelectionIsNotApplied)
{
    static constexpr std::uint32_t kOnly10_1[] = {host::kFeatureLevel10_1};
    testsupport::CTestGraphicsDevice::SOptions old;
    old.m_pFeatureLevels = kOnly10_1;
    old.m_nFeatureLevelCount = 1;
    UseDevice(old);
    EXPECT_EQ(Windows().InitDisplaySystem(0, 0), 0);
    EXPECT_FALSE(GetDisplaySystem()->IsReady());
    UseDevice({});
    EXPECT_EQ(Windows().InitDisplaySystem(0, 0), 0);
    EXPECT_TRUE(GetDisplaySystem()->IsReady());
}

TEST_F(WindowManagerDisplayTest, WindowModeSwitchesStoreTheModeAndRestyleTheWindow)
{
    ASSERT_EQ(Windows().InitializeDisplay(), 1);
    Send(kMsgSwitchToBorderless);
    EXPECT_EQ(GetEnvironment().GetSettings().m_nWindowMode, 2);
    EXPECT_EQ(GetEnvironment().GetStoredOptions()->m_nWindowMode, 2);
    EXPECT_EQ(m_window.style, host::kWindowStylePopup);
    EXPECT_EQ(m_window.placements.back(), (displaytest::Placement{host::EWindowOrder::kNotTopmost, 320, 180, 1280,
                                                                  720, host::kPlaceFrameChanged}))
        << "centred on the monitor";
    Send(kMsgSwitchToWindowed);
    EXPECT_EQ(GetEnvironment().GetSettings().m_nWindowMode, 1);
    EXPECT_EQ(m_window.style, host::kWindowStyleCaptioned);

    m_window.minimised = true;
    Send(kMsgSwitchToBorderless);
    EXPECT_EQ(GetEnvironment().GetSettings().m_nWindowMode, 1) << "nothing while minimised";
}

TEST_F(WindowManagerDisplayTest, AForeignSizeInExclusiveFullScreenSwitchesToAWindow)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::int32_t x, y, width, height;
        bool toTop;
        bool switches;
    };
    const Case cases[] = {
        {"another size", 0, 10, 10, 800, 600, false, true},
        {"a raise to the top", 0, 10, 10, 800, 600, true, false},
        {"only one of the two sides differs", 0, 10, 10, 1920, 600, false, false},
        {"no size and no move", host::kPlaceNoSize | host::kPlaceNoMove, 10, 10, 800, 600, false, false},
        {"the minimised position", 0, kMinimisedPosition, 10, 800, 600, false, false},
        {"no size at all", 0, 10, 10, 0, 600, false, false},
    };
    EXPECT_EQ(Windows().OnWindowPosChanging(0, 10, 10, 800, 600, false), 0) << "display not ready";
    EXPECT_TRUE(Windows().GetPostedMessages().empty());

    GetConfig()->SetCurrentSize(1920, 1080);
    ASSERT_EQ(Windows().InitDisplaySystem(0, 0), 0);
    GetDisplaySystem()->ToggleFullScreen();
    GetDisplaySystem()->UpdateMonitorRect(0);
    for (const Case& c : cases) {
        Windows().ClearPostedMessages();
        Windows().OnWindowPosChanging(c.flags, c.x, c.y, c.width, c.height, c.toTop);
        const bool bPosted = !Windows().GetPostedMessages().empty() &&
                             Windows().GetPostedMessages().front().message == kMsgSwitchToWindowed;
        EXPECT_EQ(bPosted, c.switches) << c.name;
    }
}

int g_nBoxType = -1;
std::string g_boxCaption;

int RecordBox(std::string_view, std::string_view caption, std::uint32_t style)
{
    g_boxCaption = std::string(caption);
    g_nBoxType = static_cast<int>(style);
    return host::kIdYes;
}

TEST_F(WindowManagerTest, MessageBoxesCarryTheProductTitle)
{
    const host::MessageBoxBackend old = host::SetMessageBoxBackend(&RecordBox);
    EXPECT_EQ(Windows().ShowMessageBox("text", host::kMbYesNo), host::kIdYes);
    host::SetMessageBoxBackend(old);
    EXPECT_EQ(g_boxCaption, kProgramTitleText);
    EXPECT_EQ(g_nBoxType, static_cast<int>(host::kMbYesNo));
}

TEST_F(WindowManagerTest, PumpsHandleTheQueueUpToAQuit)
{
    // The paint pump of a waiting file operation drops everything but paint.
    Windows().PostWindowMessage(host::kMsgClose, 0, 0);
    Windows().PostWindowMessage(host::kMsgPaint, 0, 0);
    Windows().PostWindowMessage(host::kMsgQuit, 0, 0);
    Windows().PostWindowMessage(host::kMsgClose, 0, 0);
    PumpPaintMessages();
    EXPECT_EQ(Windows().m_nCloseRequested, 0) << "the close was dropped";
    ASSERT_EQ(Windows().GetPostedMessages().size(), 1u) << "stopped at the quit";

    // The frame's pump handles every message.
    EXPECT_TRUE(Windows().PumpMessages());
    EXPECT_EQ(Windows().m_nCloseRequested, 1);
    Send(host::kMsgDestroy);
    EXPECT_EQ(Windows().GetWindow(), nullptr);
    EXPECT_FALSE(Windows().PumpMessages()) << "the destroyed window posted a quit";
    PumpPaintMessages(); // no window: nothing to do
}

TEST_F(WindowManagerDisplayTest, InExclusiveFullScreenTheCursorIsTakenFromTheMonitorsCorner)
{
    m_source.monitors.push_back({"DISPLAY2", {1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false});
    m_window.monitor = 1;
    m_window.cursor = {2000, 100};
    ASSERT_EQ(Windows().InitDisplaySystem(0, 0), 0);
    std::int32_t nX = 0, nY = 0;
    Windows().GetCursorClientPosition(nX, nY);
    EXPECT_EQ(nX, 2000 - 108) << "in a window: from the client corner";
    EXPECT_EQ(nY, 100 - 131);
    GetDisplaySystem()->ToggleFullScreen();
    GetDisplaySystem()->UpdateMonitorRect(0);
    Windows().GetCursorClientPosition(nX, nY);
    EXPECT_EQ(nX, 80);
    EXPECT_EQ(nY, 100);
}

} // namespace
