#include "game/app/startup/WindowSystem.h"

#include "game/app/window/Config.h"
#include "game/app/window/DisplaySystem.h"
#include "game/app/window/WindowManager.h"
#include "game/services/environment/Environment.h"
#include "host/Thread.h"
#include "tests/game/app/window/DisplayTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using displaytest::CFakeDisplaySource;
using displaytest::CLogCapture;
using displaytest::FakeOutput;
using displaytest::Modes;

constexpr std::uint32_t kSrgb = host::kDisplayFormatRgba8Srgb;

TEST(WindowSystem, UsableSizesLieBetweenFourByThreeAndSixteenByNine)
{
    struct Case {
        std::int32_t width, height;
        bool usable;
    };
    const Case cases[] = {
        {1920, 1080, true},  {1600, 900, true},   {1280, 720, true},  {1024, 768, true},
        {1920, 1000, false}, // 4:3 holds, but wider than 683:384
        {1023, 768, false},  {1280, 719, false},  {1024, 769, false}, // narrower than 4:3
        {1281, 720, false},  {0, 0, false},       {-1280, -720, false},
        {2147483647, 2147483647, false},          {3840, 2160, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableWindowSize(c.width, c.height), c.usable) << c.width << "x" << c.height;
}

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetWindowManager() = CWindowManager();
        ASSERT_EQ(CreateConfig(), 1);
        GetD3D11System();
        m_source.monitors = {{"DISPLAY1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
                             {"DISPLAY2", {1920, 0, 3000, 700}, {1920, 0, 3000, 700}, false}};
        m_source.adapters = {{"adapter", host::kFeatureLevel11_0,
                              {FakeOutput(0, {{kSrgb, Modes(kSrgb, {{1920, 1080}, {1280, 720}})}}),
                               FakeOutput(1, {{kSrgb, Modes(kSrgb, {{1280, 800}})}})}}};
        GetDisplaySystem()->SetDisplaySource(&m_source);
        m_saved = GetEnvironment().GetSettings();
        m_savedStored = *GetEnvironment().GetStoredOptions();
    }
    void TearDown() override
    {
        ShutdownWindowSystem(GetWindowManager());
        GetWindowManager() = CWindowManager();
        // The display system forgets the outputs it listed.
        CFakeDisplaySource empty;
        GetDisplaySystem()->SetDisplaySource(&empty);
        GetDisplaySystem()->EnumerateDisplays();
        GetDisplaySystem()->SetDisplaySource(nullptr);
        DestroyConfig();
        GetEnvironment().GetSettings() = m_saved;
        *GetEnvironment().GetStoredOptions() = m_savedStored;
    }

    static void Configure(std::int32_t nMode, std::int32_t nWidth, std::int32_t nHeight, std::int32_t nOutput = 0)
    {
        for (GameSettings* pBlock : {&GetEnvironment().GetSettings(), GetEnvironment().GetStoredOptions()}) {
            pBlock->m_nWindowMode = nMode;
            pBlock->m_nWidth = nWidth;
            pBlock->m_nHeight = nHeight;
            pBlock->m_nAdapterNo = 0;
            pBlock->m_nOutputNo = nOutput;
        }
        InitConfigFromEnvironment(GetConfig(), &GetEnvironment());
    }

    CFakeDisplaySource m_source;
    GameSettings m_saved;
    GameSettings m_savedStored;
};

TEST_F(WindowSystemTest, AWindowLargerThanItsMonitorFallsBackOnlyInWindowMode)
{
    struct Case {
        const char* what;
        std::int32_t mode, width, height, output;
        bool fallback;
    };
    const Case cases[] = {
        {"fits the monitor", 1, 1920, 1080, 0, false},
        {"1280x720 on a smaller monitor", 1, 1280, 720, 1, true},
        {"too high for the monitor", 1, 1280, 960, 1, true},
        {"exclusive full screen keeps its size", 0, 1920, 1080, 1, false},
        {"borderless keeps its size", 2, 1920, 1080, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(c.mode, c.width, c.height, c.output);
        CLogCapture log;
        std::uintptr_t nMonitor = 0;
        host::MonitorInfo info;
        ASSERT_EQ(FindConfiguredMonitor(GetWindowManager(), nMonitor, info), 1);
        EXPECT_EQ(nMonitor, static_cast<std::uintptr_t>(c.output) + 1);
        EXPECT_EQ(EnsureUsableWindowSize(GetWindowManager(), info), c.fallback ? 1 : 0);
        const std::int32_t nWidth = c.fallback ? 1280 : c.width;
        const std::int32_t nHeight = c.fallback ? 720 : c.height;
        EXPECT_EQ(GetConfig()->GetConfiguredWidth(), nWidth);
        EXPECT_EQ(GetConfig()->GetCurrentHeight(), nHeight);
        for (const GameSettings* pBlock : {&GetEnvironment().GetSettings(), GetEnvironment().GetStoredOptions()}) {
            EXPECT_EQ(pBlock->m_nWidth, nWidth);
            EXPECT_EQ(pBlock->m_nHeight, nHeight);
            EXPECT_EQ(pBlock->m_nWindowMode, c.fallback ? 1 : c.mode);
        }
        EXPECT_EQ(GetConfig()->IsExclusiveFullScreen(), !c.fallback && c.mode == 0);
        EXPECT_EQ(log.Text().find("force window mode.\n") != std::string::npos, c.fallback);
    }
}

TEST_F(WindowSystemTest, AMissingOutputFallsBackToTheFirstAdapterThenTheFirstMonitor)
{
    Configure(1, 1280, 720, 1);
    GetEnvironment().GetSettings().m_nAdapterNo = 5;
    std::uintptr_t nMonitor = 0;
    host::MonitorInfo info;
    ASSERT_EQ(FindConfiguredMonitor(GetWindowManager(), nMonitor, info), 1);
    EXPECT_EQ(nMonitor, 2u) << "output 1 of adapter 0";
    EXPECT_EQ(GetWindowManager().m_nAdapterNumber, 5);
    EXPECT_EQ(GetWindowManager().m_nOutputNumber, 1);

    GetEnvironment().GetSettings().m_nOutputNo = 7;
    ASSERT_EQ(FindConfiguredMonitor(GetWindowManager(), nMonitor, info), 1);
    EXPECT_EQ(nMonitor, 1u);
    EXPECT_EQ(info.deviceName, "DISPLAY1");

    m_source.monitors.clear();
    CLogCapture log;
    EXPECT_EQ(FindConfiguredMonitor(GetWindowManager(), nMonitor, info), 0);
    EXPECT_EQ(nMonitor, 0u);
    EXPECT_NE(log.Text().find("failed to GetMonitorInfo.\n"), std::string::npos);
}

TEST_F(WindowSystemTest, TheMainWindowIsMadeOnlyForAUsableSize)
{
    testsupport::CTempFolder locks;
    struct Case {
        std::int32_t mode, width, height;
        bool made;
        std::uint32_t style;
    };
    const Case cases[] = {
        {1, 1600, 900, true, host::kWindowStyleCaptioned},
        {2, 1024, 768, true, host::kWindowStylePopup},
        {0, 1280, 720, true, host::kWindowStylePopup},
        {1, 1920, 1000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
        Configure(c.mode, c.width, c.height);
        CWindowManager& windows = GetWindowManager();
        EXPECT_EQ(InitWindowSystem(windows, locks.Path()), c.made ? 1 : 0);
        EXPECT_EQ(windows.GetWindow() != nullptr, c.made);
        if (c.made) {
            EXPECT_EQ(GetMainWindowStyle(), c.style);
            EXPECT_EQ(windows.m_nOwnerThreadId, static_cast<std::int64_t>(host::CurrentThreadId()));
            EXPECT_FALSE(windows.IsCloseItemEnabled()) << "Close stays greyed during start-up";
            EXPECT_EQ(windows.m_windowRect, GetSharedWindowRect());
            EXPECT_GE(windows.m_windowRect.Width(), c.width);
            EXPECT_EQ(windows.m_monitorRect, (host::ScreenRect{0, 0, 1920, 1080}));
        } else {
            EXPECT_EQ(windows.m_nOwnerThreadId, -1);
        }
        ShutdownWindowSystem(windows);
        EXPECT_EQ(windows.GetWindow(), nullptr);
        EXPECT_EQ(windows.m_pInstanceLock, nullptr);
    }
}

TEST_F(WindowSystemTest, ASecondCopyIsRefusedAndTheFirstIsAskedToRaiseItsWindow)
{
    testsupport::CTempFolder locks;
    Configure(1, 1280, 720);
    CWindowManager& first = GetWindowManager();
    ASSERT_EQ(InitWindowSystem(first, locks.Path()), 1);
    ASSERT_NE(first.m_pInstanceLock, nullptr);

    CWindowManager second;
    EXPECT_EQ(EnsureSingleGameInstance(second, locks.Path()), 1);
    EXPECT_EQ(InitWindowSystem(second, locks.Path()), 0);
    EXPECT_EQ(second.GetWindow(), nullptr) << "the refused copy made a window";
    EXPECT_TRUE(first.m_pInstanceLock->TakeRaiseRequests());

    // The running copy's pump restores its window when asked to.
    displaytest::CFakeWindow window;
    window.minimised = true;
    CWindowManager running;
    running.SetWindow(&window);
    running.m_pInstanceLock = std::move(first.m_pInstanceLock);
    EXPECT_EQ(EnsureSingleGameInstance(second, locks.Path()), 1);
    EXPECT_TRUE(running.PumpMessages());
    EXPECT_FALSE(window.minimised);
    first.m_pInstanceLock = std::move(running.m_pInstanceLock);

    // Once the first copy has shut its window system down, a new one runs.
    ShutdownWindowSystem(first);
    EXPECT_EQ(EnsureSingleGameInstance(second, locks.Path()), 0);
    EXPECT_NE(second.m_pInstanceLock, nullptr);
}

TEST_F(WindowSystemTest, ADisplayModeFitsWhenTheCurrentOutputListsOneAtLeastAsLarge)
{
    EXPECT_TRUE(HasFittingDisplayMode(3840, 2160)) << "nothing listed yet refuses no size";
    ASSERT_GE(GetDisplaySystem()->EnumerateDisplays(), 0);
    struct Case {
        std::int32_t width, height;
        bool fits;
    };
    const Case cases[] = {{1920, 1080, true}, {1280, 720, true}, {1024, 768, true}, {1921, 1080, false},
                          {1920, 1200, false}, {3840, 2160, false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasFittingDisplayMode(c.width, c.height), c.fits) << c.width << "x" << c.height;
}

} // namespace
