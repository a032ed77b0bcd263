#pragma once
// pending: the input manager of the renderer and input types. It holds the
// engine's keyboard, mouse and first game pad, polls them once per frame on
// its owner's thread and releases them when it shuts down. Here it does
// only that; a pad plugged in later is looked for once a second. The pad is
// opened through the pad service, whose controller layout SDL knows for
// each model; SDL's raw joystick axes follow the device's own order, which
// for many pads is not the order their model mapping expects.

#include "engine/platform/input/GamePad.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/platform/input/Mouse.h"

#include <cstdint>

namespace vexa {

class CInputManager {
public:
    CInputManager() = default;
    ~CInputManager() { Shutdown(); }
    CInputManager(const CInputManager&) = delete;
    CInputManager& operator=(const CInputManager&) = delete;

    // Opens what is attached: a keyboard and a mouse through the device
    // service (the mouse clipped to the rectangle), and a pad through the
    // pad service. True when at least one device opened.
    bool Initialize(const SInputDeviceSetup& setup, std::uint32_t nLockState, std::int32_t nClipX,
                    std::int32_t nClipY, std::int32_t nClipWidth, std::int32_t nClipHeight);
    // Polls every device; looks for a pad every 60 polls while there is none.
    void Poll();
    // Releases every device.
    void Shutdown();

    GamePad* GetGamePad() const { return m_pPad; }
    Keyboard* GetKeyboard() const { return m_pKeyboard; }
    Mouse* GetMouse() const { return m_pMouse; }

private:
    // The set-up for pads: the window, no device service.
    SInputDeviceSetup m_padSetup;
    GamePad* m_pPad = nullptr;
    Keyboard* m_pKeyboard = nullptr;
    Mouse* m_pMouse = nullptr;
    int m_nPollsWithoutPad = 0;
};

} // namespace vexa
