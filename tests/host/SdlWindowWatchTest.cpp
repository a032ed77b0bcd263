#include "host/WindowMessages.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace {

using namespace host;

// A window's messages watched as SDL queues its events, under the dummy
// video driver the test main selects.
class SdlWindowWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_pWindow = SDL_CreateWindow("watched", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
        m_pOther = SDL_CreateWindow("other", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_pOther, nullptr) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        if (m_pOther) SDL_DestroyWindow(m_pOther);
        if (m_pWindow) SDL_DestroyWindow(m_pWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    static void Watch(const WindowMessage& message, void* pUser)
    {
        static_cast<std::vector<WindowMessage>*>(pUser)->push_back(message);
    }
    static void PushWindowEvent(SDL_Window* pWindow, Uint8 nEvent, Sint32 nData1 = 0, Sint32 nData2 = 0)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(pWindow);
        event.window.event = nEvent;
        event.window.data1 = nData1;
        event.window.data2 = nData2;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static std::vector<WindowMessage> Drain()
    {
        std::vector<WindowMessage> messages;
        WindowMessage message;
        while (PollSdlWindowMessage(message)) messages.push_back(message);
        return messages;
    }

    SDL_Window* m_pWindow = nullptr;
    SDL_Window* m_pOther = nullptr;
};

// What the watcher sees of each window event of the watched window: focus
// as the application's activation, the rest as the main loop sees them.
TEST_F(SdlWindowWatchTest, TheWatcherSeesTheWatchedWindowsEventsAsMessages)
{
    struct Case {
        Uint8 m_nEvent;
        Sint32 m_nData1, m_nData2;
        bool m_bSeen;
        WindowMessage m_expected;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, true, {kMsgActivateApp, 1, 0}},
        {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, true, {kMsgActivateApp, 0, 0}},
        {SDL_WINDOWEVENT_MINIMIZED, 0, 0, true, {kMsgSize, kSizeMinimized, 0}},
        {SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600, true, {kMsgSize, kSizeRestored, PackPoint(800, 600)}},
        {SDL_WINDOWEVENT_CLOSE, 0, 0, true, {kMsgClose, 0, 0}},
        {SDL_WINDOWEVENT_SHOWN, 0, 0, false, {}}, // not a message of the window code
    };
    std::vector<WindowMessage> seen;
    WindowMessageWatch* const pWatch = WatchSdlWindowMessages(m_pWindow, Watch, &seen);
    ASSERT_NE(pWatch, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.m_nEvent));
        seen.clear();
        PushWindowEvent(m_pWindow, c.m_nEvent, c.m_nData1, c.m_nData2);
        ASSERT_EQ(seen.size(), c.m_bSeen ? 1u : 0u);
        if (c.m_bSeen) {
            EXPECT_EQ(seen[0].message, c.m_expected.message);
            EXPECT_EQ(seen[0].wParam, c.m_expected.wParam);
            EXPECT_EQ(seen[0].lParam, c.m_expected.lParam);
        }
    }
    StopWatchingSdlWindowMessages(pWatch);
}

// The watcher takes nothing from the queue; another window's events and
// other events pass it by; once stopped it sees nothing more.
TEST_F(SdlWindowWatchTest, WatchingLeavesTheQueueAndOtherWindowsAlone)
{
    std::vector<WindowMessage> seen;
    WindowMessageWatch* const pWatch = WatchSdlWindowMessages(m_pWindow, Watch, &seen);
    ASSERT_NE(pWatch, nullptr);
    PushWindowEvent(m_pOther, SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_TRUE(seen.empty());

    PushWindowEvent(m_pWindow, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_EQ(seen.size(), 1u);
    const std::vector<WindowMessage> queued = Drain();
    ASSERT_EQ(queued.size(), 3u) << "the watcher took events from the queue";
    EXPECT_EQ(queued[0].message, kMsgActivate);
    EXPECT_EQ(queued[0].wParam, kActivateInactive);
    EXPECT_EQ(queued[1].message, kMsgClose);
    EXPECT_EQ(queued[2].message, kMsgActivate);
    EXPECT_EQ(queued[2].wParam, kActivateActive);

    StopWatchingSdlWindowMessages(pWatch);
    PushWindowEvent(m_pWindow, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(seen.size(), 1u);
    StopWatchingSdlWindowMessages(nullptr);
}

TEST_F(SdlWindowWatchTest, NothingToWatchGivesNoWatch)
{
    std::vector<WindowMessage> seen;
    EXPECT_EQ(WatchSdlWindowMessages(nullptr, Watch, &seen), nullptr);
    EXPECT_EQ(WatchSdlWindowMessages(m_pWindow, nullptr, &seen), nullptr);
    ShowSdlWindow(nullptr, EWindowShow::kMinimize); // does nothing
}

} // namespace

// Without SDL's video there is no window system to watch.
TEST(SdlWindowWatchWithoutVideoTest, GivesNoWatch)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "another test left SDL's video up";
    int nWindow = 0;
    EXPECT_EQ(host::WatchSdlWindowMessages(&nWindow, [](const host::WindowMessage&, void*) {}, nullptr), nullptr);
}
