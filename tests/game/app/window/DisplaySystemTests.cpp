#include "game/app/window/DisplaySystem.h"

#include "engine/gfx/device/GraphicsOutput.h"
#include "tests/support/TestGraphicsDevice.h"
#include "game/app/window/WindowManager.h"
#include "game/services/environment/Environment.h"
#include "tests/game/app/window/DisplayTestSupport.h"

#include <gtest/gtest.h>

namespace {

using displaytest::CFakeDisplaySource;
using displaytest::CFakeWindow;
using displaytest::CLogCapture;
using displaytest::FakeOutput;
using displaytest::Modes;

constexpr std::uint32_t kSrgb = host::kDisplayFormatRgba8Srgb;
constexpr std::uint32_t kPlain = host::kDisplayFormatRgba8;

class DisplaySystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source.monitors = {{"DISPLAY1", {0, 0, 1920, 1200}, {0, 0, 1920, 1160}, true},
                             {"DISPLAY2", {1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false}};
        m_display.SetDisplaySource(&m_source);
        GetEnvironment().GetSettings().m_nWindowMode = 1;
    }
    void TearDown() override
    {
        GetWindowManager() = CWindowManager();
        GetEnvironment().GetSettings().m_nWindowMode = 1;
    }

    // One adapter with one output on monitor 0 that reports the modes.
    void OneOutput(FakeOutput output)
    {
        m_source.adapters = {{"adapter", host::kFeatureLevel11_0, {std::move(output)}}};
    }
    const DisplayOutputRecord& Output(std::size_t adapter = 0, std::size_t output = 0) const
    {
        return m_display.GetAdapters().at(adapter).m_outputs.at(output);
    }

    CFakeDisplaySource m_source;
    CFakeWindow m_window;
    CD3D11System m_display;
};

TEST_F(DisplaySystemTest, ModeListsKeepLargeSizesOnceAndAddTheStandardOnesTheOutputReaches)
{
    using Entries = std::vector<DisplayModeEntry>;
    struct Case {
        const char* name;
        FakeOutput output;
        Entries modes;
        Entries added;
    };
    auto refreshRates = Modes(kPlain, {{1920, 1200}, {1680, 1050}});
    refreshRates.push_back({1680, 1050, 75, 1, kPlain});
    refreshRates.push_back({1920, 1200, 59940, 1000, kPlain});
    const Case cases[] = {
        {"small sizes dropped; no standard size wider than 1024",
         {0, {{kSrgb, Modes(kSrgb, {{800, 600}, {1024, 768}})}, {kPlain, Modes(kPlain, {{800, 600}, {1024, 768}})}}},
         {{1024, 768, kSrgb}, {1024, 768, kPlain}},
         {}},
        {"sizes from the largest down, standard ones slotted in, 2560x1440 out of reach",
         {0, {{kPlain, Modes(kPlain, {{1680, 1050}, {1920, 1200}})}}},
         {{1920, 1200, kPlain}, {1920, 1080, kPlain}, {1680, 1050, kPlain}, {1280, 720, kPlain}},
         {{1920, 1080, kPlain}, {1280, 720, kPlain}}},
        {"several refresh rates: one entry",
         {0, {{kPlain, refreshRates}}},
         {{1920, 1200, kPlain}, {1920, 1080, kPlain}, {1680, 1050, kPlain}, {1280, 720, kPlain}},
         {{1920, 1080, kPlain}, {1280, 720, kPlain}}},
        {"reported standard sizes are not added; sRGB before plain",
         {0,
          {{kSrgb, Modes(kSrgb, {{1280, 720}, {2560, 1440}})},
           {kPlain, Modes(kPlain, {{1920, 1080}})}}},
         {{2560, 1440, kSrgb}, {1920, 1080, kSrgb}, {1280, 720, kSrgb}, {1920, 1080, kPlain}, {1280, 720, kPlain}},
         {{1920, 1080, kSrgb}, {1280, 720, kPlain}}},
        {"a format whose list cannot be read is skipped",
         {0, {{kSrgb, Modes(kSrgb, {{1280, 720}})}, {kPlain, Modes(kPlain, {{1280, 720}})}}, {kSrgb}},
         {{1280, 720, kPlain}},
         {}},
    };
    for (const Case& c : cases) {
        OneOutput(c.output);
        ASSERT_EQ(m_display.Initialize(&m_window), 0) << c.name;
        const DisplayOutputRecord& output = Output();
        EXPECT_EQ(output.m_modes, c.modes) << c.name;
        EXPECT_EQ(output.m_addedSizes, c.added) << c.name;
        EXPECT_EQ(output.m_nCurrentMode, 0u) << "the first, largest entry stays current";
        EXPECT_EQ(output.m_nHasModes, 1u);
    }
}

TEST_F(DisplaySystemTest, OnlyAdaptersAndOutputsWithModesAreKept)
{
    const FakeOutput small{0, {{kPlain, Modes(kPlain, {{800, 600}})}}};
    const FakeOutput large{1, {{kPlain, Modes(kPlain, {{1280, 1024}})}}};
    m_source.adapters = {{"none kept", host::kFeatureLevel11_0, {small}},
                         {"second kept", host::kFeatureLevel11_0, {small, large}}};
    CLogCapture log;
    ASSERT_EQ(m_display.Initialize(&m_window), 0);
    ASSERT_EQ(m_display.GetAdapters().size(), 1u);
    ASSERT_EQ(m_display.GetAdapters()[0].m_outputs.size(), 1u);
    EXPECT_EQ(Output().m_deviceName, "DISPLAY2");
    EXPECT_EQ(Output().m_nMonitor, 2u);
    EXPECT_EQ(m_display.GetSelectedAdapter(), 0u);
    EXPECT_TRUE(m_display.IsWindowed());
    EXPECT_FALSE(m_display.IsBorderless());

    // The kept adapter is the source's second one: its feature level is the
    // one asked for, not that of the source's first adapter.
    m_source.adapters[0].featureLevel = host::kFeatureLevel10_0;
    m_source.featureLevelQueries.clear();
    EXPECT_EQ(m_display.CheckFeatureLevel(0), 0);
    EXPECT_EQ(m_source.featureLevelQueries, (std::vector<int>{1}));
    EXPECT_EQ(m_display.CheckFeatureLevel(1), kDisplayFail) << "no such adapter";

    const std::string& text = log.Text();
    EXPECT_NE(text.find("\n---- Display Outputs ------------------------------------------\n[0] none kept\n"
                        "\t[0] DISPLAY1\n\t\t800 x 600  60-1\n[1] second kept\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("EnumDisplayMonitors\n0:DISPLAY1\t(0, 0)(1920, 1200)\t(primaly)\n"
                        "1:DISPLAY2\t(1920, 0)(1280, 1024)\n---"),
              std::string::npos)
        << text;

    m_source.adapters = {{"nothing", host::kFeatureLevel11_0, {small}}};
    EXPECT_EQ(m_display.Initialize(&m_window), kDisplayNoAdapter);
    EXPECT_TRUE(m_display.GetAdapters().empty());
}

TEST_F(DisplaySystemTest, AddedSizesServeAWindowOnly)
{
    OneOutput({0, {{kPlain, Modes(kPlain, {{1920, 1200}, {1680, 1050}})}}});
    ASSERT_EQ(m_display.Initialize(&m_window), 0);
    struct Case {
        std::uint32_t width, height;
        std::int32_t windowed;
        std::int32_t result;
        std::uint32_t mode;
    };
    const Case cases[] = {
        {1920, 1080, 1, 0, 1},
        {1920, 1080, 0, kDisplayFail, 1},
        {1920, 1200, 0, 0, 0},
        {1280, 720, 0, kDisplayFail, 3},
        {1600, 900, 1, kDisplayFail, 0},
    };
    for (const Case& c : cases) {
        DisplayModeSelection selection;
        EXPECT_EQ(m_display.FindModeForSize(selection, c.width, c.height, c.windowed), c.result)
            << c.width << "x" << c.height << " windowed " << c.windowed;
        if (c.result == 0 || c.windowed == 0) {
            EXPECT_EQ(selection.m_nMode, c.mode) << c.width << "x" << c.height;
        }
    }
    DisplayModeSelection selection;
    EXPECT_EQ(m_display.FindModeIndex(selection, 1920, 1200, 1, 0), kDisplayFail) << "adapter out of range";
    EXPECT_EQ(m_display.FindModeIndex(selection, 1920, 1200, 0, 1), kDisplayFail) << "output out of range";

    EXPECT_EQ(m_display.SelectModeAt(0, 0, 4), 0) << "mode out of range";
    EXPECT_EQ(Output().m_nCurrentMode, 0u);
    EXPECT_EQ(m_display.SelectMode({0, 0, 2}), 1);
    EXPECT_EQ(Output().m_nCurrentMode, 2u);
    ASSERT_NE(m_display.GetCurrentModeEntry(), nullptr);
    EXPECT_EQ(*m_display.GetCurrentModeEntry(), (DisplayModeEntry{1680, 1050, kPlain}));
}

TEST_F(DisplaySystemTest, SelectingAnOutputNeedsFeatureLevel11)
{
    struct Case {
        std::uint32_t level;
        const char* line;
        std::int32_t result;
    };
    const Case cases[] = {
        {host::kFeatureLevel11_0, "feature level D3D_FEATURE_LEVEL_11_0\n", 0},
        {host::kFeatureLevel10_1, "feature level D3D_FEATURE_LEVEL_10_1\n", kDisplayFail},
        {host::kFeatureLevel10_0, "feature level D3D_FEATURE_LEVEL_10_0\n", kDisplayFail},
        {host::kFeatureLevel9_1, "feature level lower than 10_0\n", kDisplayFail},
        {0, nullptr, kDisplayFail}, // no device at all: nothing logged
    };
    for (const Case& c : cases) {
        OneOutput({0, {{kPlain, Modes(kPlain, {{1920, 1080}})}}});
        m_source.adapters[0].featureLevel = c.level;
        ASSERT_EQ(m_display.Initialize(&m_window), 0);
        CLogCapture log;
        m_window.placements.clear();
        EXPECT_EQ(m_display.SelectOutput(0, 0, 0), c.result) << c.level;
        EXPECT_EQ(m_display.IsReady(), c.result == 0);
        if (c.line)
            EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
        else
            EXPECT_EQ(log.Text().find("feature level"), std::string::npos);
        if (c.result == 0) {
            // The window is put back where it was, the client size presented.
            ASSERT_EQ(m_window.placements.size(), 1u);
            EXPECT_EQ(m_window.placements[0],
                      (displaytest::Placement{host::EWindowOrder::kNotTopmost, 100, 100, 1296, 759,
                                              host::kPlaceShowWindow}));
            EXPECT_EQ(m_display.GetPresentationWidth(), 1280u);
            EXPECT_EQ(m_display.GetPresentationHeight(), 720u);
            EXPECT_EQ(GetWindowManager().m_nModeSwitchGuard, 0) << "cleared after the move";
            EXPECT_TRUE(m_display.HoldsOutput());
        }
    }
    EXPECT_EQ(m_display.SelectOutput(0, 1, 0), kDisplayFail) << "output out of range";
    EXPECT_FALSE(m_display.IsReady());
    EXPECT_EQ(m_display.ReleaseOutput(), 0);
    EXPECT_FALSE(m_display.HoldsOutput());
}

TEST_F(DisplaySystemTest, WindowSizesAndStyles)
{
    OneOutput({0, {{kPlain, Modes(kPlain, {{1920, 1200}})}}});
    ASSERT_EQ(m_display.Initialize(&m_window), 0);
    m_display.UpdateMonitorRect(0);

    // -1 keeps the client size, plus one pixel each way.
    m_display.SetWindowSize(-1, -1, 0);
    EXPECT_EQ(*m_display.GetClientArea(), (host::ScreenRect{0, 0, 1281, 721}));
    EXPECT_EQ(*m_display.GetWindowArea(), (host::ScreenRect{100, 100, 100 + 1297, 100 + 760}));
    EXPECT_EQ(m_window.placements.back(), (displaytest::Placement{host::EWindowOrder::kNotTopmost, 100, 100, 1297,
                                                                  760, host::kPlaceFrameChanged}));
    EXPECT_EQ(GetSharedWindowRect(), (host::ScreenRect{-8, -31, 1289, 729}));
    EXPECT_EQ(m_display.GetWindowStyle(), host::kWindowStyleCaptioned);
    EXPECT_TRUE(m_window.styles.empty()) << "the style is only recorded";

    // A popup is centred on the monitor (1920 x 1200).
    m_display.SetWindowSize(1280, 720, 1);
    EXPECT_EQ(m_window.placements.back(), (displaytest::Placement{host::EWindowOrder::kNotTopmost, 320, 240, 1280,
                                                                  720, host::kPlaceFrameChanged}));
    EXPECT_EQ(GetSharedWindowRect(), (host::ScreenRect{320, 240, 1599, 959}));
    EXPECT_EQ(*m_display.GetWindowArea(), (host::ScreenRect{320, 240, 1600, 960}));

    // Borderless in a window applies the popup style; exclusive applies the
    // popup with system menu and keeps the stored style.
    EXPECT_EQ(m_display.SetBorderless(1), 0);
    EXPECT_EQ(m_window.style, host::kWindowStylePopup);
    EXPECT_EQ(m_display.GetWindowStyle(), host::kWindowStylePopup);
    m_display.SetBorderless(0);
    EXPECT_EQ(m_window.style, host::kWindowStyleCaptioned);
    m_display.SetWindowed(0);
    m_display.SetBorderless(1);
    EXPECT_EQ(m_window.style, host::kWindowStylePopupSysMenu);
    EXPECT_EQ(m_display.GetWindowStyle(), host::kWindowStyleCaptioned);

    EXPECT_EQ(m_display.GetMonitorRect(nullptr), 0);
    host::ScreenRect monitor;
    EXPECT_EQ(m_display.GetMonitorRect(&monitor), 1);
    EXPECT_EQ(monitor, (host::ScreenRect{0, 0, 1920, 1200}));
    EXPECT_EQ(m_display.GetWorkArea(nullptr), 0);
}

TEST_F(DisplaySystemTest, ClientSizeChangesNeedAReadyDisplay)
{
    OneOutput({0, {{kPlain, Modes(kPlain, {{1920, 1080}})}}});
    ASSERT_EQ(m_display.Initialize(&m_window), 0);
    EXPECT_EQ(m_display.SetClientSize(800, 600), kDisplayFail);
    EXPECT_EQ(m_display.ResetForClientSize(), kDisplayFail);
    ASSERT_EQ(m_display.SelectOutput(0, 0, 0), 0);
    EXPECT_EQ(m_display.SetClientSize(1024, 600), 0);
    EXPECT_EQ(m_display.GetPresentationWidth(), 1024u);

    testsupport::CTestGraphicsDevice device;
    ASSERT_NE(device.Get(), nullptr);
    const vexa::SGraphicsOutputDesc output = vexa::MakeGraphicsOutputDesc(640, 360, true);
    ASSERT_TRUE(vexa::ResetGraphicsOutput(device.Get(), &output, nullptr));
    GetWindowManager().m_nModeSwitchGuard = 1;
    EXPECT_EQ(m_display.ResetForClientSize(), 0);
    EXPECT_EQ(vexa::GetGraphicsOutput(device.Get()), output) << "no device reset while the guard is set";
    GetWindowManager().m_nModeSwitchGuard = 0;
}

TEST_F(DisplaySystemTest, ToggleAndFallBack)
{
    OneOutput({0, {{kPlain, Modes(kPlain, {{1920, 1080}})}}});
    ASSERT_EQ(m_display.Initialize(&m_window), 0);
    m_display.SetBorderless(1);
    EXPECT_EQ(m_display.ToggleFullScreen(), 0);
    EXPECT_EQ(m_display.IsExclusiveFullScreen(), 1);
    EXPECT_FALSE(m_display.IsBorderless());
    EXPECT_EQ(Output().m_nWindowed, 0u);
    EXPECT_EQ(m_display.GetSavedClientArea()->right, 1280);
    EXPECT_EQ(m_display.ToggleFullScreen(), 0);
    EXPECT_EQ(m_display.IsExclusiveFullScreen(), 0);
    EXPECT_EQ(Output().m_nWindowed, 1u);

    m_display.SetWindowed(0);
    EXPECT_EQ(m_display.FallBackToWindowed(), 0);
    EXPECT_TRUE(m_display.IsWindowed());
    EXPECT_TRUE(m_display.IsReady());
}

} // namespace
