#pragma once
// The pointer's state: three buttons with their transitions, the position
// in screen units of 1920 x 1080 (fed by the window's mouse-move messages),
// the movement since the last update, the wheel, and drag tracking of the
// button being held. The record is the application window's
// (GetWindowInputState below); the operations here update and read it.
//
// Pointer buttons: 0 <- mouse button 1 (right), 1 <- mouse button 0 (left),
// 2 <- mouse button 2 (middle).

#include <cstdint>

namespace vexa {
class Mouse;
} // namespace vexa

inline constexpr int kPointerButtonCount = 3;

// Button states in the rows.
inline constexpr std::int32_t kButtonUp = 0;
inline constexpr std::int32_t kButtonReleased = 1; // released in this frame
inline constexpr std::int32_t kButtonHeld = 2;
inline constexpr std::int32_t kButtonPressed = 3; // pressed in this frame

// The window's mouse-move message.
inline constexpr std::uint32_t kMouseMoveMessage = 512;

// A press that is held longer, or moves farther, is a drag.
inline constexpr std::int32_t kDragHoldFrames = 15;
inline constexpr std::int64_t kDragDistanceSquared = 100;

struct SPointerPosition {
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;

    friend bool operator==(const SPointerPosition&, const SPointerPosition&) = default;
};

class InputState {
public:
    // Rows 0 and 1, nothing changed, every button, count, position and the
    // wheel cleared, no active button.
    void Reset();
    // Reset without the rows, the flag and the positions.
    void ResetButtons();
    void Clear() { Reset(); }
    bool Initialize()
    {
        Reset();
        return true;
    }

    // The per-frame update from the mouse (nothing while the window is not
    // active; without a mouse only the rows turn).
    void Update(const vexa::Mouse* pMouse);
    // A window message with its word parameter: a mouse-move message sets
    // the position (x in the low 16 bits, y in the high 16 bits, signed),
    // scaled from the client area to 1920 x 1080 unless the display
    // configuration says otherwise. While the window is not active the
    // previous position follows, so no movement shows. A client area of no
    // size (a minimised window) leaves the position as it was.
    void OnMouseMove(std::uint32_t nMessage, std::intptr_t nParam);

    // The active button is the button and it was released in this frame.
    bool IsButtonCurrent(int nButton) const;
    bool IsMode(int nButton) const { return m_nActiveButton == nButton; }
    // The held flag of button 0..2; 0 for other numbers.
    std::int32_t GetButtonWord(int nButton) const;

    // The state of button 0..2 in the current row; kButtonUp for others.
    std::int32_t GetButtonState(int nButton) const;
    std::int32_t GetButtonState(int nRow, int nButton) const;
    std::int32_t GetHoldCounter(int nButton) const;
    int GetCurrentRow() const { return m_nCurrentRow; }
    bool HasChanged() const { return m_nChanged != 0; }
    SPointerPosition GetPosition() const { return m_position; }
    SPointerPosition GetPreviousPosition() const { return m_previousPosition; }
    SPointerPosition GetMovement() const { return m_movement; }
    std::int32_t GetWheel() const { return m_nWheel; }
    std::int32_t GetActiveButton() const { return m_nActiveButton; }
    SPointerPosition GetPressPosition() const { return m_pressPosition; }
    SPointerPosition GetDragPosition() const { return m_dragPosition; }

    // What ClearInputState consumes: the buttons, their counts and flags,
    // the press and drag positions, the active button.
    void ClearButtons();

private:
    static bool IsButton(int nButton) { return nButton >= 0 && nButton < kPointerButtonCount; }

    int m_nCurrentRow = 0;
    int m_nPreviousRow = 1;
    std::int32_t m_nChanged = 0;
    std::int32_t m_anButton[2][kPointerButtonCount] = {};
    std::int32_t m_anHoldCounter[kPointerButtonCount] = {};
    std::uint8_t m_abHeld[kPointerButtonCount] = {};
    SPointerPosition m_position;
    SPointerPosition m_previousPosition;
    SPointerPosition m_movement;
    std::int32_t m_nWheel = 0;
    std::int32_t m_nActiveButton = -1;
    SPointerPosition m_pressPosition;
    SPointerPosition m_dragPosition;
};

// The transition of mouse button 0..7 between the mouse's previous and
// current states: kButtonHeld, kButtonReleased, kButtonPressed or
// kButtonUp (also without a mouse or for other numbers).
std::int32_t GetMouseButtonState(const vexa::Mouse* pMouse, int nButton);

// Questions of the window's pointer record.
bool IsButtonPressed(int nButton);  // released in this frame (a click)
bool IsButtonInState3(int nButton); // pressed in this frame
// The active button has been held more than 15 frames or moved more than
// 10 units since it was pressed.
bool IsPointerDragging();

// pending: the application window's pointer input record, which the
// window's messages feed (created on first use, destroyed at exit).
InputState& GetWindowInputState();
