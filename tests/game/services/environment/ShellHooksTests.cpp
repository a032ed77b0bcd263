#include "game/services/environment/ShellHooks.h"
#include "game/services/input/InputState.h"

#include <gtest/gtest.h>

namespace {

// A window that answers what it is told and counts the frame changes and
// the pumps.
class CScriptedWindow final : public IShellWindow {
public:
    bool IsActive() const override { return m_bActive; }
    bool IsMousePositionUnscaled() const override { return m_bUnscaled; }
    std::int32_t GetClientWidth() const override { return 1280; }
    std::int32_t GetClientHeight() const override { return 720; }
    void ApplyPendingChanges() override { ++m_nApplied; }
    void PumpPaintMessages() override { ++m_nPumped; }

    bool m_bActive = false;
    bool m_bUnscaled = false;
    int m_nApplied = 0;
    int m_nPumped = 0;
};

STutorialStatus RunningTutorialWithoutInput()
{
    return {true, false, {0, 0, 0, 0, 0x40, 0}};
}

std::intptr_t MoveParam(std::int32_t x, std::int32_t y)
{
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y) & 0xFFFF) << 16 |
                                      (static_cast<std::uint32_t>(x) & 0xFFFF));
}

TEST(ShellHooks, WithoutAnApplicationTheWindowIsActiveFullSizeAndQuiet)
{
    ASSERT_EQ(GetShellWindow(), nullptr);
    EXPECT_TRUE(IsWindowActive());
    EXPECT_FALSE(IsMousePositionUnscaled());
    EXPECT_EQ(GetClientWidth(), 1920);
    EXPECT_EQ(GetClientHeight(), 1080);
    ApplyPendingWindowChanges();
    PumpWindowPaintMessages();
    const STutorialStatus tutorial = GetTutorialStatus();
    EXPECT_FALSE(tutorial.m_bRunning);
    EXPECT_FALSE(tutorial.m_bInputAllowed);
    EXPECT_EQ(GetTutorialRestrictions(), (std::array<std::uint8_t, 6>{}));
    // Positions pass as they come, scaled from 1920 x 1080 to itself.
    InputState pointer;
    pointer.OnMouseMove(kMouseMoveMessage, MoveParam(200, 300));
    EXPECT_EQ(pointer.GetPosition(), (SPointerPosition{200, 300}));
}

TEST(ShellHooks, AnInstalledWindowAnswersUntilItIsRemoved)
{
    CScriptedWindow window;
    EXPECT_EQ(SetShellWindow(&window), nullptr);
    EXPECT_EQ(SetTutorialStatusQuery(&RunningTutorialWithoutInput), nullptr);

    EXPECT_FALSE(IsWindowActive());
    ApplyPendingWindowChanges();
    PumpWindowPaintMessages();
    PumpWindowPaintMessages();
    EXPECT_EQ(window.m_nApplied, 1);
    EXPECT_EQ(window.m_nPumped, 2);
    EXPECT_TRUE(GetTutorialStatus().m_bRunning);
    EXPECT_EQ(GetTutorialRestrictions(), (std::array<std::uint8_t, 6>{0, 0, 0, 0, 0x40, 0}));
    InputState pointer;
    pointer.OnMouseMove(kMouseMoveMessage, MoveParam(640, 360));
    EXPECT_EQ(pointer.GetPosition(), (SPointerPosition{960, 540})) << "scaled from the window's 1280 x 720";
    window.m_bUnscaled = true;
    pointer.OnMouseMove(kMouseMoveMessage, MoveParam(640, 360));
    EXPECT_EQ(pointer.GetPosition(), (SPointerPosition{640, 360}));

    EXPECT_EQ(SetShellWindow(nullptr), &window);
    EXPECT_EQ(SetTutorialStatusQuery(nullptr), &RunningTutorialWithoutInput);
    EXPECT_TRUE(IsWindowActive());
    EXPECT_FALSE(GetTutorialStatus().m_bRunning);
    EXPECT_EQ(GetTutorialRestrictions()[4], 0);
}

} // namespace
