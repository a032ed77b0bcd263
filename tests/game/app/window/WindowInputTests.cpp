#include "game/app/window/WindowInput.h"
#include "game/app/window/WindowManager.h"
#include "game/services/input/FrameInputState.h"
#include "game/services/input/InputState.h"
#include "game/services/input/KeyConfig.h"
#include "game/services/input/SkipCancel.h"
#include "tests/engine/platform/input/InputTestSupport.h"

#include <gtest/gtest.h>

namespace {

using WindowInputTest = inputtest::CInputDeviceTest;

TEST_F(WindowInputTest, FramesFeedTheKeyboardPadAndPointerState)
{
    testsupport::CFakeInputDevice& keys = m_system.AddKeyboard(host::kKeyboardSubtypeStandard);
    testsupport::CFakeInputDevice& mouse = m_system.AddMouse();
    m_padService.m_abConnected[0] = true;
    ASSERT_TRUE(CreateKeyConfigManager());
    {
        CWindowInput input;
        ASSERT_TRUE(input.Start(&m_nWindow, &m_system, &m_padService));
        EXPECT_EQ(input.GetInputManager().GetMouse()->GetClipRight(), 1920);

        keys.Press(14); // Backspace: skip
        input.Frame(0);
        EXPECT_EQ(GetInputState().GetKeyboard(), input.GetInputManager().GetKeyboard());
        EXPECT_TRUE(IsSkipInputTriggered());

        m_padService.m_aState[0].m_nButtons = host::kPadButtonB;
        mouse.m_mouse.m_abButtons[0] = 0x80;
        input.Frame(0);
        EXPECT_EQ(GetInputState().GetPadBits(GetInputState().GetCurrentRow()), kPadBitCancel);
        EXPECT_EQ(GetWindowInputState().GetButtonState(1), kButtonPressed);
        m_padService.m_aState[0].m_nButtons = 0;
        input.Frame(0);
        EXPECT_TRUE(IsCancelInputTriggered());
    }
    EXPECT_EQ(GetInputState().GetKeyboard(), nullptr) << "no keyboard is kept past the devices";
    DestroyKeyConfigManager();
}

TEST_F(WindowInputTest, NoDevicesNoStart)
{
    CWindowInput input;
    EXPECT_FALSE(input.Start(nullptr, &m_system, &m_padService));
}

} // namespace
