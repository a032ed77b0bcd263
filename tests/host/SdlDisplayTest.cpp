#include "host/Displays.h"
#include "host/MainWindow.h"
#include "host/WindowMessages.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace {

using namespace host;

// SDL's displays, window and events under the dummy video driver the test
// main selects.
class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    static std::vector<WindowMessage> Drain()
    {
        std::vector<WindowMessage> messages;
        WindowMessage message;
        while (PollSdlWindowMessage(message)) messages.push_back(message);
        return messages;
    }
};

TEST_F(SdlDisplayTest, TheDisplaySourceListsSdlsDisplaysInBothFormats)
{
    const IDisplaySource& source = GetSdlDisplaySource();
    ASSERT_EQ(source.GetAdapterCount(), 1);
    EXPECT_FALSE(source.GetAdapterDescription(0).empty());
    EXPECT_TRUE(source.GetAdapterDescription(1).empty());
    ASSERT_GE(source.GetOutputCount(0), 1);
    EXPECT_EQ(source.GetOutputCount(1), 0);
    EXPECT_EQ(source.GetOutputMonitor(0, 0), 0);
    EXPECT_EQ(source.GetOutputMonitor(0, source.GetOutputCount(0)), -1);
    EXPECT_EQ(source.GetFeatureLevel(0), kFeatureLevel11_0);
    EXPECT_EQ(source.GetFeatureLevel(1), 0u);

    for (const std::uint32_t format : {kDisplayFormatRgba8Srgb, kDisplayFormatRgba8}) {
        std::vector<DisplayModeInfo> modes;
        ASSERT_TRUE(source.GetDisplayModes(0, 0, format, modes));
        ASSERT_FALSE(modes.empty());
        for (const DisplayModeInfo& mode : modes) {
            EXPECT_EQ(mode.format, format);
            EXPECT_GT(mode.width, 0u);
            EXPECT_GT(mode.height, 0u);
        }
    }
    std::vector<DisplayModeInfo> modes;
    EXPECT_FALSE(source.GetDisplayModes(0, -1, kDisplayFormatRgba8, modes));

    MonitorInfo info;
    ASSERT_TRUE(source.GetMonitorInfo(0, info));
    EXPECT_GT(info.bounds.Width(), 0);
    EXPECT_GT(info.work.Height(), 0);
    EXPECT_TRUE(info.primary);
    EXPECT_FALSE(source.GetMonitorInfo(source.GetMonitorCount(), info));
}

TEST_F(SdlDisplayTest, TheWindowTakesStylesSizesAndPlacements)
{
    IMainWindow* const pWindow = CreateSdlMainWindow("test", 1280, 720, kWindowStyleCaptioned);
    ASSERT_NE(pWindow, nullptr) << SDL_GetError();
    EXPECT_EQ(pWindow->GetClientRect(), (ScreenRect{0, 0, 1280, 720}));
    EXPECT_EQ(pWindow->GetStyle(), kWindowStyleCaptioned);
    pWindow->SetStyle(kWindowStylePopup);
    EXPECT_EQ(pWindow->GetStyle(), kWindowStylePopup);
    EXPECT_EQ(pWindow->AdjustRect({10, 20, 110, 220}, kWindowStylePopup), (ScreenRect{10, 20, 110, 220}))
        << "no frame around a popup";

    pWindow->SetPlacement(EWindowOrder::kNotTopmost, 40, 50, 1024, 600, kPlaceShowWindow);
    EXPECT_EQ(pWindow->GetClientRect(), (ScreenRect{0, 0, 1024, 600}));
    const ScreenRect outer = pWindow->GetWindowRect();
    EXPECT_EQ(outer.Width(), 1024);
    EXPECT_EQ(pWindow->ClientToScreen({5, 6}), (ScreenPoint{outer.left + 5, outer.top + 6}));

    pWindow->SetPlacement(EWindowOrder::kNotTopmost, 0, 0, 10, 10, kPlaceNoSize | kPlaceNoMove);
    EXPECT_EQ(pWindow->GetClientRect(), (ScreenRect{0, 0, 1024, 600})) << "no size, no move";
    EXPECT_GE(pWindow->GetMonitor(), 0);
    DestroySdlMainWindow(pWindow);
    DestroySdlMainWindow(nullptr);
}

TEST_F(SdlDisplayTest, EventsBecomeTheWindowsMessages)
{
    auto key = [](SDL_EventType type, SDL_Keycode code, bool bRepeat) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = code;
        event.key.repeat = bRepeat ? 1 : 0;
        SDL_PushEvent(&event);
    };
    key(SDL_KEYDOWN, SDLK_RETURN, false);
    key(SDL_KEYDOWN, SDLK_RETURN, true);
    key(SDL_KEYDOWN, SDLK_a, false); // dropped
    key(SDL_KEYUP, SDLK_ESCAPE, false);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 640;
    motion.motion.y = 360;
    SDL_PushEvent(&motion);
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&window);
    window.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&window);

    const std::vector<WindowMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0].message, kMsgKeyDown);
    EXPECT_EQ(messages[0].wParam, kKeyEnter);
    EXPECT_EQ(messages[0].lParam, 0);
    EXPECT_EQ(messages[1].lParam, kKeyRepeatBit);
    EXPECT_EQ(messages[2].message, kMsgKeyUp);
    EXPECT_EQ(messages[2].wParam, kKeyEscape);
    EXPECT_EQ(messages[3].message, kMsgMouseMove);
    EXPECT_EQ(messages[3].lParam, PackPoint(640, 360));
    EXPECT_EQ(messages[4].message, kMsgActivate);
    EXPECT_EQ(messages[4].wParam, kActivateInactive);
    EXPECT_EQ(messages[5].message, kMsgClose);
}

} // namespace
