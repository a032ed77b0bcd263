#pragma once
// Mice. The device reports relative movements; the mouse keeps a cursor
// inside a clip rectangle, cutting each movement so that the cursor stays
// inside and recording the movement that was made.

#include "engine/platform/input/InputDevice.h"

#include <cstdint>

namespace vexa {

struct SMouseRecord {
    bool m_bValid = false;
    host::SMouseState m_state;
};

class Mouse final : public CInputDevice {
public:
    // Reads the mouse. Valid when the device answered; when it reports
    // nothing new and showed nothing last time either (no movement, none of
    // the first three buttons down), valid only if the read shows something.
    bool Poll();

    const SMouseRecord& GetCurrent() const { return m_current; }
    const SMouseRecord& GetPrevious() const { return m_previous; }
    std::int32_t GetCursorX() const { return m_nCursorX; }
    std::int32_t GetCursorY() const { return m_nCursorY; }
    // The clip rectangle; the cursor keeps left <= x <= right and
    // top <= y <= bottom.
    std::int32_t GetClipLeft() const { return m_nClipLeft; }
    std::int32_t GetClipTop() const { return m_nClipTop; }
    std::int32_t GetClipRight() const { return m_nClipRight; }
    std::int32_t GetClipBottom() const { return m_nClipBottom; }

private:
    friend Mouse* CreateMouse(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              const SInputDeviceSetup&);

    Mouse(IMemoryAllocator* pAllocator, host::IInputDevice* pDevice, const host::SInputDeviceInfo& info,
          std::int32_t nX, std::int32_t nY, std::int32_t nWidth, std::int32_t nHeight);
    ~Mouse() override = default;

    SMouseRecord m_previous;
    SMouseRecord m_current;
    std::int32_t m_nClipLeft;
    std::int32_t m_nClipTop;
    std::int32_t m_nClipRight;
    std::int32_t m_nClipBottom;
    std::int32_t m_nCursorX;
    std::int32_t m_nCursorY;
};

// Opens the first attached mouse not open yet, with one reference, clipped
// to (x, y) .. (x + width, y + height) and its cursor at the centre. A
// negative width or height counts as 0. None when 16 mice exist, there is
// no device service or no mouse, a set-up call fails, or there is no engine
// context or memory.
Mouse* CreateMouse(std::int32_t nX, std::int32_t nY, std::int32_t nWidth, std::int32_t nHeight,
                   const SInputDeviceSetup& setup);

} // namespace vexa
