#pragma once
// A fixture that runs frames of the game's input state over scripted
// devices: a pad of the pad service, a keyboard and a mouse of the device
// service. Each Frame() polls the devices and updates the frame state and
// the window's pointer record, as the application's frame loop does. The
// application's hooks are installed, so the window manager, the display
// configuration and the tutorial state are the ones the input reads.

#include "game/app/startup/AppHooks.h"
#include "game/app/states/TutorialState.h"
#include "game/app/window/Config.h"
#include "game/app/window/WindowManager.h"
#include "game/services/input/FrameInputState.h"
#include "game/services/input/InputState.h"
#include "game/services/input/KeyConfig.h"
#include "tests/engine/platform/input/InputTestSupport.h"

namespace gameinputtest {

class CGameInputTest : public inputtest::CInputDeviceTest {
protected:
    void SetUp() override
    {
        CInputDeviceTest::SetUp();
        InstallAppHooks();
        // Every record is the process's; start each test from scratch.
        GetInputState() = FrameInputState{};
        GetWindowManager().OnActivate(1);
        GetWindowInputState().Reset();
        DestroyConfig();
        GetTutorialState() = STutorialState{};
        ASSERT_TRUE(CreateKeyConfigManager());

        m_padService.m_abConnected[0] = true;
        m_pPadState = &m_padService.m_aState[0];
        m_pKeys = &m_system.AddKeyboard(host::kKeyboardSubtypeStandard);
        m_pMouseDevice = &m_system.AddMouse();
        m_pad = CreatePad(PadServiceSetup());
        m_keyboard = CreateKeyboard();
        m_mouse = CreateMouse(0, 0, 1920, 1080);
        ASSERT_TRUE(m_pad && m_keyboard && m_mouse);
    }
    void TearDown() override
    {
        DestroyKeyConfigManager();
        GetInputState() = FrameInputState{};
        m_pad.reset();
        m_keyboard.reset();
        m_mouse.reset();
        RemoveAppHooks();
        DestroyConfig();
        CInputDeviceTest::TearDown();
    }

    // One frame: poll the devices, then update the frame state (in the
    // mode) and the pointer record.
    void Frame(int nMode = 0)
    {
        m_pad->Poll();
        m_keyboard->Poll();
        m_mouse->Poll();
        GetInputState().Update(nMode, m_pad.get(), m_keyboard.get());
        GetWindowInputState().Update(m_mouse.get());
    }
    void Frames(int nCount)
    {
        for (int i = 0; i < nCount; ++i) Frame();
    }

    // Mouse buttons (0 left, 1 right, 2 middle) down or up from the next frame.
    void SetMouseButton(int nButton, bool bDown)
    {
        m_pMouseDevice->m_mouse.m_abButtons[static_cast<std::size_t>(nButton)] = bDown ? 0x80 : 0;
    }
    // The window's mouse-move message for a client position.
    static void MoveTo(std::int32_t x, std::int32_t y)
    {
        const auto nParam = static_cast<std::intptr_t>((static_cast<std::uint32_t>(y) & 0xFFFF) << 16 |
                                                       (static_cast<std::uint32_t>(x) & 0xFFFF));
        GetWindowInputState().OnMouseMove(kMouseMoveMessage, nParam);
    }

    host::SPadServiceState* m_pPadState = nullptr;
    testsupport::CFakeInputDevice* m_pKeys = nullptr;
    testsupport::CFakeInputDevice* m_pMouseDevice = nullptr;
    inputtest::DeviceRef<vexa::GamePad> m_pad;
    inputtest::DeviceRef<vexa::Keyboard> m_keyboard;
    inputtest::DeviceRef<vexa::Mouse> m_mouse;
};

} // namespace gameinputtest
