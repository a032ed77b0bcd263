#pragma once
// The keyboard and pad state of the frame. Once per frame the application
// feeds it the pad and the keyboard; it keeps a current and a previous row
// (so screens can ask for edges), counts how long pad buttons, stick
// directions, the frame's key and the modifiers have been held, and turns
// held pad buttons and sticks into repeat pulses that come faster the
// longer they are held.
//
// The frame's key is one key code: the lowest key pressed in this frame,
// else the key carried over from the previous frame while it stays down
// (marked as a repeat), else a modifier (257..260) pressed in this frame or
// carried over likewise.

#include <cstdint>

namespace vexa {
class GamePad;
class Keyboard;
} // namespace vexa

// Pad bits (bit <- engine pad button): 0 <- up, 1 <- right, 2 <- down,
// 3 <- left, 4 <- A, 5 <- B, 6 <- X, 7 <- Y, 8/9 <- the shoulders, 10/11
// <- the triggers, 12/13 <- the thumbs, 14 <- start, 15 <- back.
inline constexpr std::uint32_t kPadBitSkip = 0x10;   // A
inline constexpr std::uint32_t kPadBitCancel = 0x20; // B

// Stick axes in the rows.
inline constexpr int kStickRightX = 0;
inline constexpr int kStickRightY = 1;
inline constexpr int kStickLeftX = 2;
inline constexpr int kStickLeftY = 3;

// The modifier byte's mask of a modifier key code 257..260 (Control, Shift,
// Alt, Windows, either side); 0 for other codes.
std::uint8_t ModifierMaskOf(std::int32_t nKeyCode);

// The repeat rule of held inputs: every 4th count from 24 to 120, every
// 2nd from 122 to 240, and every count above 240.
bool IsRepeatPulseCount(std::int32_t nCount);

class FrameInputState {
public:
    // Rows 0 and 1 and every count and pulse back to 0; the keyboard and
    // the modifier counters are kept.
    void Reset();
    // The per-frame update. Mode 0 reads the keys; in other modes the
    // frame's key stays as it was (no edges) and is not a repeat.
    void Update(int nMode, const vexa::GamePad* pPad, vexa::Keyboard* pKeyboard);

    void UpdatePadButtons(const vexa::GamePad* pPad, vexa::Keyboard* pKeyboard);
    void UpdateSticks(const vexa::GamePad& pad);
    void UpdateKeys();

    // The pad bits of the mask: clear now and set in the previous frame.
    bool IsPadButtonReleased(std::uint32_t nMask) const;
    bool IsKeyNewlyPressed(std::int32_t nKeyCode) const;
    // With bAll every bit of the mask, else any, in the keyboard's modifier
    // byte; false without a keyboard or while the window is not active.
    bool IsModifierHeld(std::uint8_t nMask, bool bAll) const;
    // Forgets the keyboard's held keys (the window changed its activation).
    void ClearKeyboardCounters();

    vexa::Keyboard* GetKeyboard() const { return m_pKeyboard; }
    int GetCurrentRow() const { return m_nCurrentRow; }
    int GetPreviousRow() const { return m_nPreviousRow; }
    bool HasAnyInput() const { return m_nAnyInput != 0; }
    std::uint32_t GetPadBits(int nRow) const { return m_anPadBits[nRow & 1]; }
    std::int32_t GetPadHoldCounter() const { return m_nPadHoldCounter; }
    bool GetPadPulse() const { return m_nPadPulse != 0; }
    float GetStick(int nRow, int nAxis) const { return m_afStick[nRow & 1][nAxis & 3]; }
    std::int32_t GetStickCounter(int nAxis) const { return m_anStickCounter[nAxis & 3]; }
    std::int8_t GetStickPulse(int nAxis) const { return m_anStickPulse[nAxis & 3]; }
    std::int32_t GetCurrentKey() const { return m_anKey[m_nCurrentRow]; }
    std::int32_t GetPreviousKey() const { return m_anKey[m_nPreviousRow]; }
    std::int32_t GetKeyHoldCounter() const { return m_nKeyHoldCounter; }
    bool IsKeyRepeat() const { return m_nKeyRepeat != 0; }
    // Frames Control, Shift, Alt and Windows (0..3) have been held.
    std::int32_t GetModifierCounter(int nIndex) const { return m_anModifierCounter[nIndex & 3]; }

    // Reset without the row numbers: what ClearInputState consumes.
    void ClearCounters();

private:
    vexa::Keyboard* m_pKeyboard = nullptr;
    int m_nCurrentRow = 0;
    int m_nPreviousRow = 0;
    std::int32_t m_nAnyInput = 0;
    std::uint32_t m_anPadBits[2] = {};
    std::int32_t m_nPadHoldCounter = 0;
    std::uint8_t m_nPadPulse = 0;
    float m_afStick[2][4] = {};
    std::int32_t m_anStickCounter[4] = {};
    std::int8_t m_anStickPulse[4] = {};
    std::int32_t m_anKey[2] = {};
    std::int32_t m_nKeyHoldCounter = 0;
    std::uint8_t m_nKeyRepeat = 0;
    std::int32_t m_anModifierCounter[4] = {};
};

// The frame's input state, made on first use with every field 0.
FrameInputState& GetInputState();

// Consumes the frame's input, so that the next screen does not act on it
// again: the frame state's counts, pulses and keys and the pointer's buttons.
void ClearInputState();

// Whether a Shift key is held.
bool TestInputDeviceFlags22();
