#include "game/services/input/FrameInputState.h"
#include "tests/game/services/input/GameInputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using gameinputtest::CGameInputTest;

namespace {

TEST(RepeatPulse, AcceleratesTheLongerAnInputIsHeld)
{
    std::vector<std::int32_t> pulses;
    for (std::int32_t c = 0; c <= 250; ++c)
        if (IsRepeatPulseCount(c)) pulses.push_back(c);
    std::vector<std::int32_t> expected;
    for (std::int32_t c = 24; c <= 120; c += 4) expected.push_back(c);
    for (std::int32_t c = 122; c <= 240; c += 2) expected.push_back(c);
    for (std::int32_t c = 241; c <= 250; ++c) expected.push_back(c);
    EXPECT_EQ(pulses, expected);
}

using FrameInputTest = CGameInputTest;

TEST_F(FrameInputTest, HeldPadButtonPulsesFasterAndItsCounterStopsAt255)
{
    m_pPadState->m_nButtons = host::kPadButtonA;
    std::vector<int> pulseFrames;
    for (int nFrame = 1; nFrame <= 300; ++nFrame) {
        Frame();
        if (GetInputState().GetPadPulse()) pulseFrames.push_back(nFrame);
        EXPECT_EQ(GetInputState().GetPadHoldCounter(), std::min(nFrame, 255));
    }
    std::vector<int> expected = {1};
    for (int f = 24; f <= 120; f += 4) expected.push_back(f);
    for (int f = 122; f <= 240; f += 2) expected.push_back(f);
    for (int f = 241; f <= 300; ++f) expected.push_back(f);
    EXPECT_EQ(pulseFrames, expected);

    m_pPadState->m_nButtons = 0;
    Frame();
    EXPECT_EQ(GetInputState().GetPadHoldCounter(), 0);
    EXPECT_FALSE(GetInputState().GetPadPulse());
    EXPECT_TRUE(GetInputState().IsPadButtonReleased(kPadBitSkip));
    Frame();
    EXPECT_FALSE(GetInputState().IsPadButtonReleased(kPadBitSkip));
}

TEST_F(FrameInputTest, StickHeldOneWayPulsesFromItsSecondFrame)
{
    m_pPadState->m_nThumbLX = 32767; // left stick right
    std::vector<int> pulseFrames;
    for (int nFrame = 1; nFrame <= 300; ++nFrame) {
        Frame();
        if (GetInputState().GetStickPulse(kStickLeftX) > 0) pulseFrames.push_back(nFrame);
        EXPECT_EQ(GetInputState().GetStickPulse(kStickLeftY), 0);
    }
    // The counter is 0 at frame 2 and c at frame c + 2.
    std::vector<int> expected = {2};
    for (int c = 24; c <= 120; c += 4) expected.push_back(c + 2);
    for (int c = 122; c <= 240; c += 2) expected.push_back(c + 2);
    for (int c = 241; c + 2 <= 300; ++c) expected.push_back(c + 2);
    EXPECT_EQ(pulseFrames, expected);
    EXPECT_FLOAT_EQ(GetInputState().GetStick(GetInputState().GetCurrentRow(), kStickLeftX), 127.0f / 128.0f);

    m_pPadState->m_nThumbLX = -32768; // the other way: starts again
    Frame();
    EXPECT_EQ(GetInputState().GetStickPulse(kStickLeftX), 0);
    EXPECT_EQ(GetInputState().GetStickCounter(kStickLeftX), 0);
    Frame();
    EXPECT_EQ(GetInputState().GetStickPulse(kStickLeftX), 1);
}

TEST_F(FrameInputTest, SticksReadUpwardAndZeroInsideTheDeadZone)
{
    struct Case {
        std::int16_t lx, ly, rx, ry;
        float leftX, leftY, rightX, rightY;
    };
    // Engine axes are the stick value >> 8; dead zones X -38..38, Y -37..39
    // on the downward axis.
    const Case cases[] = {
        {38 * 256, 36 * 256, -38 * 256, -40 * 256, 0.0f, 0.0f, 0.0f, 0.0f},
        {39 * 256, 37 * 256, -39 * 256, -41 * 256, 39 / 128.0f, 37 / 128.0f, -39 / 128.0f, -41 / 128.0f},
        {-32768, 32767, 32767, -32768, -1.0f, 127 / 128.0f, 127 / 128.0f, -1.0f},
    };
    for (const Case& c : cases) {
        *m_pPadState = {};
        m_pPadState->m_nThumbLX = c.lx;
        m_pPadState->m_nThumbLY = c.ly;
        m_pPadState->m_nThumbRX = c.rx;
        m_pPadState->m_nThumbRY = c.ry;
        Frame();
        const int nRow = GetInputState().GetCurrentRow();
        EXPECT_FLOAT_EQ(GetInputState().GetStick(nRow, kStickLeftX), c.leftX) << c.lx;
        EXPECT_FLOAT_EQ(GetInputState().GetStick(nRow, kStickLeftY), c.leftY) << c.ly;
        EXPECT_FLOAT_EQ(GetInputState().GetStick(nRow, kStickRightX), c.rightX) << c.rx;
        EXPECT_FLOAT_EQ(GetInputState().GetStick(nRow, kStickRightY), c.rightY) << c.ry;
    }
    m_padService.m_abConnected[0] = false;
    Frame();
    EXPECT_EQ(GetInputState().GetStick(GetInputState().GetCurrentRow(), kStickLeftX), 0.0f);
}

TEST_F(FrameInputTest, PadButtonsBecomePadBits)
{
    struct Case {
        std::uint16_t button;
        std::uint8_t trigger; // left trigger value
        std::uint32_t bits;
    };
    const Case cases[] = {
        {host::kPadButtonDpadUp, 0, 0x0001},
        {host::kPadButtonDpadRight, 0, 0x0002},
        {host::kPadButtonDpadDown, 0, 0x0004},
        {host::kPadButtonDpadLeft, 0, 0x0008},
        {host::kPadButtonA, 0, 0x0010},
        {host::kPadButtonB, 0, 0x0020},
        {host::kPadButtonX, 0, 0x0040},
        {host::kPadButtonY, 0, 0x0080},
        {host::kPadButtonLeftShoulder, 0, 0x0100},
        {host::kPadButtonRightShoulder, 0, 0x0200},
        {0, 255, 0x0400},
        {host::kPadButtonLeftThumb, 0, 0x1000},
        {host::kPadButtonRightThumb, 0, 0x2000},
        {host::kPadButtonStart, 0, 0x4000},
        {host::kPadButtonBack, 0, 0x8000},
    };
    for (const Case& c : cases) {
        *m_pPadState = {};
        m_pPadState->m_nButtons = c.button;
        m_pPadState->m_nLeftTrigger = c.trigger;
        Frame();
        EXPECT_EQ(GetInputState().GetPadBits(GetInputState().GetCurrentRow()), c.bits) << c.button;
        EXPECT_TRUE(GetInputState().HasAnyInput());
    }
    *m_pPadState = {};
    m_pPadState->m_nRightTrigger = 200;
    Frame();
    EXPECT_EQ(GetInputState().GetPadBits(GetInputState().GetCurrentRow()), 0x0800u);

    // Without a pad nothing of the pad is read.
    GetInputState().Update(0, nullptr, nullptr);
    EXPECT_EQ(GetInputState().GetPadBits(GetInputState().GetCurrentRow()), 0u);
}

TEST_F(FrameInputTest, LowestKeyPressedInTheFrameIsTheKey)
{
    m_pKeys->Press(32); // D, usage 7
    m_pKeys->Press(30); // A, usage 4
    Frame();
    EXPECT_EQ(GetInputState().GetCurrentKey(), 4);
    EXPECT_EQ(GetInputState().GetKeyHoldCounter(), 1);
    EXPECT_FALSE(GetInputState().IsKeyRepeat());
    EXPECT_TRUE(GetInputState().IsKeyNewlyPressed(4));
    EXPECT_TRUE(GetInputState().HasAnyInput());
}

TEST_F(FrameInputTest, HeldKeyTriggersPressedThenRepeatedThenReleased)
{
    m_pKeys->Press(44); // Z, command 1
    Frame();
    EXPECT_TRUE(IsKeyCommandTriggered(kKeyTriggerPressed, 1));
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerRepeated, 1));
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerReleased, 1));
    for (int nFrame = 2; nFrame <= 20; ++nFrame) {
        Frame();
        EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerPressed, 1)) << nFrame;
        EXPECT_TRUE(IsKeyCommandTriggered(kKeyTriggerRepeated, 1)) << nFrame;
        EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerReleased, 1)) << nFrame;
        EXPECT_EQ(GetInputState().GetKeyHoldCounter(), nFrame);
    }
    EXPECT_TRUE(IsKeyCommandHeld(1));
    m_pKeys->Release(44);
    Frame();
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerPressed, 1));
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerRepeated, 1));
    EXPECT_TRUE(IsKeyCommandTriggered(kKeyTriggerReleased, 1));
    EXPECT_EQ(GetInputState().GetCurrentKey(), 0);
    EXPECT_EQ(GetInputState().GetKeyHoldCounter(), 0);
    EXPECT_FALSE(IsKeyCommandHeld(1));
    Frame();
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerReleased, 1));
}

TEST_F(FrameInputTest, ControlAloneIsTheKeyAndCarriesOverWhileHeld)
{
    m_pKeys->Press(29); // left control
    Frame();
    EXPECT_EQ(GetInputState().GetCurrentKey(), kKeyCodeControl);
    EXPECT_TRUE(IsKeyCommandTriggered(kKeyTriggerPressed, 24));
    EXPECT_EQ(GetInputState().GetModifierCounter(0), 1);
    Frame();
    EXPECT_EQ(GetInputState().GetCurrentKey(), kKeyCodeControl);
    EXPECT_TRUE(GetInputState().IsKeyRepeat());
    EXPECT_TRUE(IsKeyCommandTriggered(kKeyTriggerRepeated, 24));
    EXPECT_EQ(GetInputState().GetKeyHoldCounter(), 2);
    EXPECT_TRUE(IsKeyCommandHeld(24));

    m_pKeys->Press(30); // A while Control is down: the new key wins
    Frame();
    EXPECT_EQ(GetInputState().GetCurrentKey(), 4);
    EXPECT_EQ(GetInputState().GetModifierCounter(0), 3);

    m_pKeys->Release(30);
    m_pKeys->Release(29);
    Frame();
    EXPECT_EQ(GetInputState().GetCurrentKey(), 0);
    EXPECT_EQ(GetInputState().GetModifierCounter(0), 0);
    EXPECT_FALSE(IsKeyCommandHeld(24));
}

TEST_F(FrameInputTest, ReleasedModifierEndsItsCarryOver)
{
    m_pKeys->Press(54); // right shift
    Frame();
    EXPECT_EQ(GetInputState().GetCurrentKey(), kKeyCodeShift);
    EXPECT_TRUE(TestInputDeviceFlags22());
    EXPECT_TRUE(GetInputState().IsModifierHeld(0x20, true));
    EXPECT_FALSE(GetInputState().IsModifierHeld(0x22, true));
    m_pKeys->Release(54);
    Frame();
    EXPECT_EQ(GetInputState().GetCurrentKey(), 0);
    EXPECT_EQ(GetInputState().GetKeyHoldCounter(), 0);
    EXPECT_FALSE(TestInputDeviceFlags22());
}

TEST_F(FrameInputTest, InactiveWindowReadsNoKeys)
{
    GetWindowManager().OnActivate(0);
    m_pKeys->Press(30);
    m_pKeys->Press(29);
    Frame();
    EXPECT_EQ(GetInputState().GetCurrentKey(), 0);
    EXPECT_EQ(GetInputState().GetModifierCounter(0), 0);
    EXPECT_FALSE(TestInputDeviceFlags22());
    EXPECT_FALSE(IsKeyCommandHeld(5));
    EXPECT_FALSE(GetInputState().IsModifierHeld(0x11, false));

    // Coming back forgets what was held meanwhile.
    GetWindowManager().OnActivate(2);
    EXPECT_EQ(m_keyboard->GetPressCounter(4), 0);
    Frame();
    EXPECT_EQ(GetInputState().GetCurrentKey(), kKeyCodeControl)
        << "the modifier byte still says Control is down";
}

TEST_F(FrameInputTest, OtherModesShowNoKeyEdges)
{
    m_pKeys->Press(30);
    Frame();
    EXPECT_TRUE(GetInputState().IsKeyNewlyPressed(4));
    Frame(1);
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerPressed, 5));
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerReleased, 5));
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerRepeated, 5));
    Frame(1);
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerPressed, 5))
        << "the key of two frames ago does not come back";
    Frame();
    EXPECT_TRUE(IsKeyCommandTriggered(kKeyTriggerRepeated, 5)) << "still held when keys are read again";
    Frame(1);
    m_pKeys->Release(30);
    Frame(1);
    Frame();
    EXPECT_TRUE(IsKeyCommandTriggered(kKeyTriggerReleased, 5));
}

TEST_F(FrameInputTest, ClearInputStateConsumesTheFrame)
{
    m_pPadState->m_nButtons = host::kPadButtonA;
    m_pKeys->Press(30);
    SetMouseButton(0, true);
    Frame();
    ASSERT_TRUE(GetInputState().HasAnyInput());
    ASSERT_EQ(GetWindowInputState().GetActiveButton(), 1);
    const int nRow = GetInputState().GetCurrentRow();

    ClearInputState();
    EXPECT_FALSE(GetInputState().HasAnyInput());
    EXPECT_EQ(GetInputState().GetCurrentKey(), 0);
    EXPECT_EQ(GetInputState().GetPadBits(nRow), 0u);
    EXPECT_EQ(GetInputState().GetPadHoldCounter(), 0);
    EXPECT_EQ(GetInputState().GetCurrentRow(), nRow) << "the rows stay";
    EXPECT_EQ(GetInputState().GetKeyboard(), m_keyboard.get());
    EXPECT_EQ(GetWindowInputState().GetActiveButton(), -1);
    EXPECT_EQ(GetWindowInputState().GetButtonState(1), kButtonUp);
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerPressed, 5));

    GetInputState().Reset();
    EXPECT_EQ(GetInputState().GetCurrentRow(), 0);
    EXPECT_EQ(GetInputState().GetPreviousRow(), 1);
}

} // namespace
