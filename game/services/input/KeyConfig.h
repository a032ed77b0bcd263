#pragma once
// The key configuration: 31 keyboard commands with two key codes each, and
// the questions screens ask of it. Key codes are HID usages 1..255, or
// 257..260 for Control, Shift, Alt and the Windows key on either side; 0 is
// no key. Only the defaults are ever stored.
//
//   if (IsKeyCommandTriggered(kKeyTriggerPressed, 11)) CloseMenu(); // Escape

#include <cstdint>

inline constexpr int kKeyCommandCount = 31;
inline constexpr int kKeysPerCommand = 2;

inline constexpr std::int32_t kKeyCodeControl = 257;
inline constexpr std::int32_t kKeyCodeShift = 258;
inline constexpr std::int32_t kKeyCodeAlt = 259;
inline constexpr std::int32_t kKeyCodeWindows = 260;

// Modes of IsKeyCommandTriggered.
inline constexpr int kKeyTriggerPressed = 0;  // newly pressed in this frame
inline constexpr int kKeyTriggerReleased = 1; // the frame's key of the previous frame is gone
inline constexpr int kKeyTriggerRepeated = 2; // held over from the previous frame

class CKeyConfigManager {
public:
    CKeyConfigManager() { SetDefaults(); }
    virtual ~CKeyConfigManager() = default;
    CKeyConfigManager(const CKeyConfigManager&) = delete;
    CKeyConfigManager& operator=(const CKeyConfigManager&) = delete;

    // Key 0 of each command from the default table, every key 1 none.
    void SetDefaults();
    // 0 for a command or key slot out of range.
    std::int32_t GetKey(int nCommand, int nSlot) const;

private:
    std::int32_t m_anKey[kKeyCommandCount][kKeysPerCommand] = {};
};

// Makes the one manager (on the global heap) with the defaults; a manager
// that exists already gets its defaults again. False when the heap has no
// room, and then there is none.
bool CreateKeyConfigManager();
void DestroyKeyConfigManager();
// The manager, or null before CreateKeyConfigManager or after it failed;
// without one every key test reads "no key bound".
CKeyConfigManager* GetKeyConfigManager();

// Whether a key of the command (0..30) changed as the mode asks in this
// frame; other modes and commands never match.
bool IsKeyCommandTriggered(int nMode, int nCommand);
// Whether a key of the command is down now: false without a keyboard or
// while the window is not active.
bool IsKeyCommandHeld(int nCommand);
