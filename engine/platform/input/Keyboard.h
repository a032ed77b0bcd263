#pragma once
// Keyboards. Each poll turns the device's buffered set-1 key events into
// USB HID usage codes with their characters, keeps the modifier and lock
// states, counts how long each key has been down, and repeats the last key
// pressed while it is held: on the tenth frame after the press and then on
// every second frame.
//
// Key codes are HID usages; bit 15 set means the key gives no character.
// A key's press counter (indexed by the usage's low byte) is 1 in the frame
// of its press, then 2 or more while it is held, 0 once released.

#include "engine/platform/input/InputDevice.h"

#include <array>
#include <cstdint>

namespace vexa {

inline constexpr std::uint16_t kKeyNoCharacter = 0x8000;

// Lock state bits.
inline constexpr std::uint32_t kKeyLockKeypadNoCharacters = 0x01; // toggled by num lock
inline constexpr std::uint32_t kKeyLockCaps = 0x02;
inline constexpr std::uint32_t kKeyLockScroll = 0x04;
inline constexpr std::uint32_t kKeyLockInsert = 0x20;

// Modifier bits (left and right keys apart).
inline constexpr std::uint8_t kModifierLeftControl = 0x01;
inline constexpr std::uint8_t kModifierLeftShift = 0x02;
inline constexpr std::uint8_t kModifierLeftAlt = 0x04;
inline constexpr std::uint8_t kModifierLeftWindows = 0x08;
inline constexpr std::uint8_t kModifierRightControl = 0x10;
inline constexpr std::uint8_t kModifierRightShift = 0x20;
inline constexpr std::uint8_t kModifierRightAlt = 0x40;
inline constexpr std::uint8_t kModifierRightWindows = 0x80;

// Key events read per poll, and key presses kept per frame; further presses
// in the frame are dropped.
inline constexpr int kKeyboardEventsPerPoll = 62;
inline constexpr int kKeyboardKeysPerFrame = 61;
// Frames until a held key repeats, then frames between repeats.
inline constexpr std::uint8_t kKeyRepeatDelay = 10;
inline constexpr std::uint8_t kKeyRepeatInterval = 2;

// The usage code of a set-1 key code (1..221) on a keyboard of the subtype
// with the lock state; 0 for a code without one (the modifier keys
// included: they only change the modifier byte).
std::uint16_t ConvertKeyCode(std::uint32_t nCode, std::uint8_t nSubtype, std::uint32_t nLockState);
// The modifier bit of a set-1 key code; 0 for other keys.
std::uint8_t GetModifierBit(std::uint32_t nCode);
// The character a usage code types with the modifiers and locks; 0 for
// none.
std::uint16_t GetKeyCharacter(std::uint16_t nKeyCode, std::uint8_t nSubtype, std::uint8_t nModifiers,
                              std::uint32_t nLockState);

class Keyboard final : public CInputDevice {
public:
    // Reads this frame's key events; true when new presses or releases
    // arrived, or when the held key repeated.
    bool Poll();

    std::uint8_t GetSubtype() const { return m_nSubtype; }
    std::uint32_t GetLockState() const { return m_nLockState; }
    std::uint8_t GetModifiers() const { return m_nModifiers; }

    // The keys pressed (or repeated) in this frame, in order.
    int GetKeyCount() const { return m_nKeyCount; }
    std::uint16_t GetKeyCode(int nIndex) const;
    std::uint16_t GetCharacter(int nIndex) const;
    // The press counter of a usage (0..255); 0 for other numbers.
    std::uint8_t GetPressCounter(int nUsage) const;
    // The last key recorded in the previous frame with presses, 0 for none.
    std::uint16_t GetLastKey() const { return m_nLastKey; }
    // Forgets every key held and the last key (the window lost or gained
    // the focus, so releases may have gone elsewhere).
    void ClearPressCounters();

private:
    friend Keyboard* CreateKeyboard(std::uint32_t nLockState, const SInputDeviceSetup& setup);

    Keyboard(IMemoryAllocator* pAllocator, host::IInputDevice* pDevice, const host::SInputDeviceInfo& info,
             std::uint32_t nLockState);
    ~Keyboard() override = default;

    void MarkHeld(int nPreviousCount, bool bExceptLastKey);
    bool RepeatLastKey();
    void HandleEvent(const host::SKeyEvent& event);
    void Record(std::uint16_t nKeyCode);

    const std::uint8_t m_nSubtype;
    std::uint32_t m_nLockState;
    std::uint8_t m_nModifiers = 0;
    int m_nKeyCount = 0;
    std::array<std::uint16_t, kKeyboardKeysPerFrame> m_anKeyCode{};
    std::array<std::uint16_t, kKeyboardKeysPerFrame> m_anCharacter{};
    std::uint16_t m_nLastKey = 0;
    std::array<std::uint8_t, 256> m_abPressCounter{};
};

// Opens the first attached keyboard not open yet, with one reference and
// the given lock state. None when 16 keyboards exist, there is no device
// service or no keyboard, a set-up call fails, or there is no engine
// context or memory.
Keyboard* CreateKeyboard(std::uint32_t nLockState, const SInputDeviceSetup& setup);

} // namespace vexa
