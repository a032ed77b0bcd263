#include "game/services/input/InputState.h"
#include "game/services/input/SkipCancel.h"
#include "tests/game/services/input/GameInputTestSupport.h"

#include <gtest/gtest.h>

using gameinputtest::CGameInputTest;

namespace {

using PointerTest = CGameInputTest;

const InputState& Pointer()
{
    return GetWindowInputState();
}

TEST_F(PointerTest, ButtonsGoThroughPressHeldReleaseUp)
{
    SetMouseButton(1, true); // right: pointer button 0
    Frame();
    EXPECT_EQ(Pointer().GetButtonState(0), kButtonPressed);
    EXPECT_TRUE(IsButtonInState3(0));
    EXPECT_EQ(Pointer().GetButtonWord(0), 0);
    EXPECT_TRUE(Pointer().HasChanged());
    Frame();
    Frame();
    EXPECT_EQ(Pointer().GetButtonState(0), kButtonHeld);
    EXPECT_EQ(Pointer().GetHoldCounter(0), 2);
    EXPECT_EQ(Pointer().GetButtonWord(0), 1);
    SetMouseButton(1, false);
    Frame();
    EXPECT_EQ(Pointer().GetButtonState(0), kButtonReleased);
    EXPECT_TRUE(IsButtonPressed(0));
    EXPECT_TRUE(Pointer().IsButtonCurrent(0));
    EXPECT_EQ(Pointer().GetHoldCounter(0), 0);
    Frame();
    EXPECT_EQ(Pointer().GetButtonState(0), kButtonUp);
    EXPECT_FALSE(Pointer().HasChanged());
    EXPECT_EQ(Pointer().GetActiveButton(), -1);

    EXPECT_EQ(Pointer().GetButtonWord(3), 0);
    EXPECT_FALSE(IsButtonPressed(3));
    EXPECT_FALSE(IsButtonPressed(-1));
}

TEST_F(PointerTest, MouseButtonsMapToPointerButtons)
{
    struct Case {
        int mouseButton;
        int pointerButton;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 2}}) {
        SetMouseButton(c.mouseButton, true);
        Frame();
        EXPECT_EQ(Pointer().GetButtonState(c.pointerButton), kButtonPressed) << c.mouseButton;
        SetMouseButton(c.mouseButton, false);
        Frames(2);
    }
    SetMouseButton(3, true); // beyond the three pointer buttons
    Frame();
    EXPECT_FALSE(Pointer().HasChanged());
}

TEST_F(PointerTest, ActiveButtonIsTheHighestPressedThenKeptWhileHeld)
{
    MoveTo(100, 200);
    SetMouseButton(0, true); // pointer 1
    SetMouseButton(1, true); // pointer 0
    Frame();
    EXPECT_EQ(Pointer().GetActiveButton(), 1) << "the highest button pressed in the frame";
    EXPECT_TRUE(Pointer().IsMode(1));
    EXPECT_EQ(Pointer().GetPressPosition(), (SPointerPosition{100, 200}));

    MoveTo(130, 210);
    Frame();
    EXPECT_EQ(Pointer().GetActiveButton(), 1);
    EXPECT_EQ(Pointer().GetPressPosition(), (SPointerPosition{100, 200}));
    EXPECT_EQ(Pointer().GetDragPosition(), (SPointerPosition{130, 210}));
    EXPECT_EQ(Pointer().GetMovement(), (SPointerPosition{30, 10}));

    SetMouseButton(2, true); // pointer 2 pressed later takes over
    Frame();
    EXPECT_EQ(Pointer().GetActiveButton(), 2);
    EXPECT_EQ(Pointer().GetPressPosition(), (SPointerPosition{130, 210}));

    SetMouseButton(0, false);
    SetMouseButton(1, false);
    SetMouseButton(2, false);
    Frame();
    EXPECT_EQ(Pointer().GetActiveButton(), 2) << "kept in its release frame";
    EXPECT_TRUE(Pointer().IsButtonCurrent(2));
    EXPECT_FALSE(Pointer().IsButtonCurrent(1));
    Frame();
    EXPECT_EQ(Pointer().GetActiveButton(), -1);
    EXPECT_EQ(Pointer().GetPressPosition(), (SPointerPosition{0, 0}));
    EXPECT_EQ(Pointer().GetDragPosition(), (SPointerPosition{0, 0}));
}

TEST_F(PointerTest, ClickSkipsAndDragDoesNot)
{
    struct Case {
        int moveX, moveY;
        bool skips;
    };
    const Case cases[] = {{0, 0, true}, {6, 8, true}, {10, 0, true}, {11, 0, false}, {-8, 7, false}};
    for (const Case& c : cases) {
        MoveTo(500, 500);
        SetMouseButton(1, true); // pointer button 0
        Frames(5);
        MoveTo(500 + c.moveX, 500 + c.moveY);
        Frames(5);
        EXPECT_EQ(IsPointerDragging(), !c.skips) << c.moveX << "," << c.moveY;
        SetMouseButton(1, false);
        Frame();
        EXPECT_EQ(IsSkipInputTriggered(), c.skips) << c.moveX << "," << c.moveY;
        Frame();
        EXPECT_FALSE(IsSkipInputTriggered());
    }
}

TEST_F(PointerTest, HeldMoreThan15FramesIsADragWhileHeld)
{
    SetMouseButton(0, true);
    Frame();
    Frames(15);
    EXPECT_EQ(Pointer().GetHoldCounter(1), 15);
    EXPECT_FALSE(IsPointerDragging());
    Frame();
    EXPECT_TRUE(IsPointerDragging());
}

TEST_F(PointerTest, CancelIsAClickOfPointerButtonOne)
{
    MoveTo(50, 50);
    SetMouseButton(0, true); // left: pointer button 1
    Frames(3);
    SetMouseButton(0, false);
    Frame();
    EXPECT_TRUE(IsCancelInputTriggered());
    EXPECT_TRUE(IsSkipOrCancelInputTriggered());
    EXPECT_FALSE(IsSkipInputTriggered());

    SetMouseButton(0, true);
    Frames(2);
    MoveTo(50, 61);
    Frame();
    SetMouseButton(0, false);
    Frame();
    EXPECT_FALSE(IsCancelInputTriggered()) << "a drag";
    EXPECT_TRUE(IsSkipOrCancelInputTriggered()) << "no drag test there";
}

TEST_F(PointerTest, MouseMovesScaleFromTheClientArea)
{
    struct Case {
        bool unscaled;
        std::int32_t width, height;
        std::int32_t x, y;
        SPointerPosition position;
    };
    const Case cases[] = {
        {false, 1280, 720, 640, 360, {960, 540}},
        {false, 1280, 720, -10, 719, {-15, 1078}},
        {false, 1920, 1080, 32767, -32768, {32767, -32768}},
        {true, 1280, 720, 640, 360, {640, 360}},
        {false, 0, 720, 100, 100, {960, 540}}, // minimised: the last position stays
        {false, 1280, -1, 100, 100, {960, 540}},
    };
    for (const Case& c : cases) {
        // Each case starts at (960, 540).
        DestroyConfig();
        ASSERT_EQ(CreateConfig(), 1);
        GetConfig()->SetCurrentSize(1280, 720);
        MoveTo(640, 360);
        GetConfig()->SetExclusiveFullScreen(c.unscaled);
        GetConfig()->SetCurrentSize(c.width, c.height);
        MoveTo(c.x, c.y);
        EXPECT_EQ(GetWindowInputState().GetPosition(), c.position) << c.x << "," << c.y << " on " << c.width;
    }
    DestroyConfig();
    MoveTo(960, 540);
    GetWindowInputState().OnMouseMove(kMouseMoveMessage + 1, 0);
    EXPECT_EQ(GetWindowInputState().GetPosition(), (SPointerPosition{960, 540}))
        << "other messages do nothing";
}

TEST_F(PointerTest, InactiveWindowFreezesThePointer)
{
    MoveTo(10, 10);
    Frame();
    const int nRow = Pointer().GetCurrentRow();
    GetWindowManager().OnActivate(0);
    MoveTo(300, 400);
    EXPECT_EQ(Pointer().GetPreviousPosition(), (SPointerPosition{300, 400})) << "no movement builds up";
    SetMouseButton(1, true);
    Frame();
    EXPECT_EQ(Pointer().GetCurrentRow(), nRow);
    EXPECT_EQ(Pointer().GetButtonState(0), kButtonUp);
    GetWindowManager().OnActivate(1);
    Frame();
    EXPECT_EQ(Pointer().GetMovement(), (SPointerPosition{0, 0}));
    EXPECT_EQ(Pointer().GetButtonState(0), kButtonHeld);
}

TEST_F(PointerTest, WheelAndMovementMarkAChange)
{
    Frame();
    EXPECT_FALSE(Pointer().HasChanged());
    m_pMouseDevice->m_mouse.m_nZ = 120;
    Frame();
    EXPECT_TRUE(Pointer().HasChanged());
    EXPECT_EQ(Pointer().GetWheel(), 120);
    Frame();
    EXPECT_TRUE(Pointer().HasChanged()) << "back to 0 is a change too";
    EXPECT_EQ(Pointer().GetWheel(), 0);
    Frame();
    EXPECT_FALSE(Pointer().HasChanged());
    MoveTo(1, 0);
    Frame();
    EXPECT_TRUE(Pointer().HasChanged());

    GetWindowInputState().Update(nullptr);
    EXPECT_FALSE(Pointer().HasChanged());
}

TEST_F(PointerTest, ResetsClearWhatTheySay)
{
    MoveTo(10, 20);
    SetMouseButton(1, true);
    m_pMouseDevice->m_mouse.m_nZ = 120;
    Frame();
    const int nRow = Pointer().GetCurrentRow();
    GetWindowInputState().ResetButtons();
    EXPECT_EQ(Pointer().GetButtonState(0), kButtonUp);
    EXPECT_EQ(Pointer().GetActiveButton(), -1);
    EXPECT_EQ(Pointer().GetWheel(), 0);
    EXPECT_EQ(Pointer().GetPosition(), (SPointerPosition{10, 20}));
    EXPECT_EQ(Pointer().GetCurrentRow(), nRow);

    EXPECT_TRUE(GetWindowInputState().Initialize());
    EXPECT_EQ(Pointer().GetCurrentRow(), 0);
    EXPECT_EQ(Pointer().GetPosition(), (SPointerPosition{0, 0}));
}

TEST(MouseButtonState, WithoutAMouseEverythingIsUp)
{
    EXPECT_EQ(GetMouseButtonState(nullptr, 0), kButtonUp);
}

} // namespace
