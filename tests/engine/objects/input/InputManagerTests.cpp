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
        ASSERT_TRUE(manager.Initialize(DeviceSetup(), 0, 0, 0, 1920, 1080));
        ASSERT_NE(manager.GetKeyboard(), nullptr);
        ASSERT_NE(manager.GetMouse(), nullptr);
        EXPECT_EQ(manager.GetGamePad(), nullptr);
        keys.Press(30);
        manager.Poll();
        EXPECT_EQ(manager.GetKeyboard()->GetPressCounter(0x04), 1);

        // A pad attached later is found within 60 polls.
        m_system.AddPad(0x054C, 0x05C4);
        for (int i = 0; i < 60 && !manager.GetGamePad(); ++i) manager.Poll();
        EXPECT_NE(manager.GetGamePad(), nullptr);
    }
    EXPECT_EQ(m_system.CountOpen(), 0);
}

TEST_F(InputManagerTest, NothingAttachedNothingOpened)
{
    CInputManager manager;
    EXPECT_FALSE(manager.Initialize(DeviceSetup(), 0, 0, 0, 10, 10));
    manager.Poll();
    manager.Shutdown();
}

} // namespace
