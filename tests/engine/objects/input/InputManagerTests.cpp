#include "engine/objects/input/InputManager.h"
#include "tests/engine/platform/input/InputTestSupport.h"

#include <gtest/gtest.h>

using namespace vexa;

namespace {

using InputManagerTest = inputtest::CInputDeviceTest;

TEST_F(InputManagerTest, OpensPollsAndReleasesTheDevices)
{
    testsupport::CFakeInputDevice& keys = m_system.AddKeyboard(host::kKeyboardSubtypeStandard);
    m_system.AddMouse();
    {
        CInputManager manager;
        vexa::SInputDeviceSetup setup = DeviceSetup();
        setup.m_pPadService = &m_padService;
        ASSERT_TRUE(manager.Initialize(setup, 0, 0, 0, 1920, 1080));
        ASSERT_NE(manager.GetKeyboard(), nullptr);
        ASSERT_NE(manager.GetMouse(), nullptr);
        EXPECT_EQ(manager.GetGamePad(), nullptr);
        keys.Press(30);
        manager.Poll();
        EXPECT_EQ(manager.GetKeyboard()->GetPressCounter(0x04), 1);

        // A pad connected later is found within 60 polls.
        m_padService.m_abConnected[0] = true;
        m_padService.m_aState[0].m_nButtons = host::kPadButtonStart;
        for (int i = 0; i < 60 && !manager.GetGamePad(); ++i) manager.Poll();
        ASSERT_NE(manager.GetGamePad(), nullptr);
        manager.Poll();
        EXPECT_TRUE(manager.GetGamePad()->IsConnected());
        EXPECT_NE(manager.GetGamePad()->GetCurrent().m_state.m_abButtons[kPadButtonStart], 0);
    }
    EXPECT_EQ(m_system.CountOpen(), 0);
}

TEST_F(InputManagerTest, NothingAttachedNothingOpened)
{
    CInputManager manager;
    vexa::SInputDeviceSetup setup = DeviceSetup();
    setup.m_pPadService = &m_padService;
    EXPECT_FALSE(manager.Initialize(setup, 0, 0, 0, 10, 10));
    manager.Poll();
    manager.Shutdown();
}

} // namespace
