#include "game/services/input/InputState.h"

#include "engine/platform/input/Mouse.h"
#include "game/services/environment/ShellHooks.h"

#include <limits>

namespace {

// Mouse button of each pointer button.
constexpr int kMouseButtonOf[kPointerButtonCount] = {1, 0, 2};

std::int64_t DistanceSquared(const SPointerPosition& a, const SPointerPosition& b)
{
    const std::int64_t dx = static_cast<std::int64_t>(a.m_nX) - b.m_nX;
    const std::int64_t dy = static_cast<std::int64_t>(a.m_nY) - b.m_nY;
    return dx * dx + dy * dy;
}

} // namespace

void InputState::Reset()
{
    m_nCurrentRow = 0;
    m_nPreviousRow = 1;
    m_nChanged = 0;
    m_position = {};
    m_previousPosition = {};
    ResetButtons();
}

void InputState::ResetButtons()
{
    ClearButtons();
    m_movement = {};
    m_nWheel = 0;
}

void InputState::ClearButtons()
{
    for (auto& row : m_anButton)
        for (std::int32_t& nState : row) nState = kButtonUp;
    for (int i = 0; i < kPointerButtonCount; ++i) {
        m_anHoldCounter[i] = 0;
        m_abHeld[i] = 0;
    }
    m_nActiveButton = -1;
    m_pressPosition = {};
    m_dragPosition = {};
}

void InputState::Update(const vexa::Mouse* pMouse)
{
    if (!IsWindowActive()) return;
    m_nPreviousRow = m_nCurrentRow;
    m_nCurrentRow = 1 - m_nCurrentRow;
    m_nChanged = 0;
    if (!pMouse) return;

    const std::int32_t nWheel = pMouse->GetCurrent().m_state.m_nZ;
    if (nWheel != m_nWheel) m_nChanged = 1;
    m_nWheel = nWheel;

    std::int32_t* const anState = m_anButton[m_nCurrentRow];
    for (int nButton = 0; nButton < kPointerButtonCount; ++nButton) {
        const std::int32_t nState = GetMouseButtonState(pMouse, kMouseButtonOf[nButton]);
        anState[nButton] = nState;
        if (nState != kButtonUp) m_nChanged = 1;
        if (nState == kButtonHeld) {
            if (m_anHoldCounter[nButton] < std::numeric_limits<std::int32_t>::max())
                ++m_anHoldCounter[nButton];
            m_abHeld[nButton] = 1;
        } else {
            m_anHoldCounter[nButton] = 0;
            m_abHeld[nButton] = 0;
        }
    }

    // The button to track: the highest one pressed in this frame, else the
    // one tracked so far while it is held or just released.
    int nCandidate = -1;
    for (int nButton = kPointerButtonCount - 1; nButton >= 0 && nCandidate < 0; --nButton)
        if (anState[nButton] == kButtonPressed) nCandidate = nButton;
    if (nCandidate < 0 && IsButton(m_nActiveButton)) {
        const std::int32_t nState = anState[m_nActiveButton];
        if (nState == kButtonReleased || nState == kButtonHeld) nCandidate = m_nActiveButton;
    }
    if (nCandidate < 0) {
        m_nActiveButton = -1;
        m_pressPosition = {};
        m_dragPosition = {};
    } else {
        m_dragPosition = m_position;
        if (nCandidate != m_nActiveButton) m_pressPosition = m_position;
        m_nActiveButton = nCandidate;
    }

    m_movement = {m_position.m_nX - m_previousPosition.m_nX, m_position.m_nY - m_previousPosition.m_nY};
    m_previousPosition = m_position;
    if (m_movement.m_nX != 0 || m_movement.m_nY != 0) m_nChanged = 1;
}

void InputState::OnMouseMove(std::uint32_t nMessage, std::intptr_t nParam)
{
    if (nMessage != kMouseMoveMessage) return;
    const auto nWord = static_cast<std::uintptr_t>(nParam);
    std::int32_t nX = static_cast<std::int16_t>(nWord & 0xFFFF);
    std::int32_t nY = static_cast<std::int16_t>((nWord >> 16) & 0xFFFF);
    if (!IsMousePositionUnscaled()) {
        const std::int32_t nWidth = GetClientWidth();
        const std::int32_t nHeight = GetClientHeight();
        if (nWidth <= 0 || nHeight <= 0) return;
        nX = nX * 1920 / nWidth;
        nY = nY * 1080 / nHeight;
    }
    m_position = {nX, nY};
    if (!IsWindowActive()) m_previousPosition = m_position;
}

bool InputState::IsButtonCurrent(int nButton) const
{
    return IsButton(nButton) && m_nActiveButton == nButton && GetButtonState(nButton) == kButtonReleased;
}

std::int32_t InputState::GetButtonWord(int nButton) const
{
    return IsButton(nButton) ? m_abHeld[nButton] : 0;
}

std::int32_t InputState::GetButtonState(int nButton) const
{
    return GetButtonState(m_nCurrentRow, nButton);
}

std::int32_t InputState::GetButtonState(int nRow, int nButton) const
{
    return IsButton(nButton) ? m_anButton[nRow & 1][nButton] : kButtonUp;
}

std::int32_t InputState::GetHoldCounter(int nButton) const
{
    return IsButton(nButton) ? m_anHoldCounter[nButton] : 0;
}

std::int32_t GetMouseButtonState(const vexa::Mouse* pMouse, int nButton)
{
    if (!pMouse || nButton < 0 || nButton >= 8) return kButtonUp;
    const auto index = static_cast<std::size_t>(nButton);
    const bool bBefore = (pMouse->GetPrevious().m_state.m_abButtons[index] & 0x80) != 0;
    const bool bNow = (pMouse->GetCurrent().m_state.m_abButtons[index] & 0x80) != 0;
    if (bBefore) return bNow ? kButtonHeld : kButtonReleased;
    return bNow ? kButtonPressed : kButtonUp;
}

bool IsButtonPressed(int nButton)
{
    return GetWindowInputState().GetButtonState(nButton) == kButtonReleased;
}

bool IsButtonInState3(int nButton)
{
    return GetWindowInputState().GetButtonState(nButton) == kButtonPressed;
}

bool IsPointerDragging()
{
    const InputState& state = GetWindowInputState();
    const std::int32_t nActive = state.GetActiveButton();
    if (nActive < 0) return false;
    if (state.GetHoldCounter(nActive) > kDragHoldFrames) return true;
    return DistanceSquared(state.GetDragPosition(), state.GetPressPosition()) > kDragDistanceSquared;
}

InputState& GetWindowInputState()
{
    static InputState s_state;
    return s_state;
}
