#include "game/services/input/FrameInputState.h"

#include "engine/platform/input/GamePad.h"
#include "engine/platform/input/Keyboard.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/input/InputState.h"

#include <limits>

namespace {

struct SPadBit {
    int m_nBit;
    int m_nButton;
};

constexpr SPadBit kPadBits[] = {
    {0, vexa::kPadButtonUp},
    {1, vexa::kPadButtonRight},
    {2, vexa::kPadButtonDown},
    {3, vexa::kPadButtonLeft},
    {4, vexa::kPadButtonA},
    {5, vexa::kPadButtonB},
    {6, vexa::kPadButtonX},
    {7, vexa::kPadButtonY},
    {8, vexa::kPadButtonLeftShoulder},
    {9, vexa::kPadButtonRightShoulder},
    {10, vexa::kPadButtonLeftTrigger},
    {11, vexa::kPadButtonRightTrigger},
    {12, vexa::kPadButtonLeftThumb},
    {13, vexa::kPadButtonRightThumb},
    {14, vexa::kPadButtonStart},
    {15, vexa::kPadButtonBack},
};

constexpr std::uint8_t kModifierMasks[4] = {0x11, 0x22, 0x44, 0x88};

std::int32_t RaisedTo255(std::int32_t nCounter)
{
    return nCounter < 255 ? nCounter + 1 : 255;
}

std::int32_t Raised(std::int32_t nCounter)
{
    return nCounter < std::numeric_limits<std::int32_t>::max() ? nCounter + 1 : nCounter;
}

// A stick axis in -1..1, 0 inside the dead zone; downward axes turned up.
float StickValue(std::int32_t nRaw, bool bCentred, bool bDownward)
{
    if (bCentred) return 0.0f;
    const std::int64_t nValue = bDownward ? -static_cast<std::int64_t>(nRaw) - 1 : nRaw;
    return static_cast<float>(nValue) / 128.0f;
}

} // namespace

std::uint8_t ModifierMaskOf(std::int32_t nKeyCode)
{
    return nKeyCode >= 257 && nKeyCode <= 260 ? kModifierMasks[nKeyCode - 257] : 0;
}

bool IsRepeatPulseCount(std::int32_t nCount)
{
    return nCount > 240 || (nCount >= 21 && nCount <= 120 && nCount % 4 == 0) ||
           (nCount >= 121 && nCount <= 240 && nCount % 2 == 0);
}

void FrameInputState::Reset()
{
    m_nCurrentRow = 0;
    m_nPreviousRow = 1;
    ClearCounters();
}

void FrameInputState::ClearCounters()
{
    m_nAnyInput = 0;
    m_anPadBits[0] = m_anPadBits[1] = 0;
    m_nPadHoldCounter = 0;
    m_nPadPulse = 0;
    for (auto& row : m_afStick)
        for (float& fValue : row) fValue = 0.0f;
    for (int i = 0; i < 4; ++i) {
        m_anStickCounter[i] = 0;
        m_anStickPulse[i] = 0;
    }
    m_anKey[0] = m_anKey[1] = 0;
    m_nKeyHoldCounter = 0;
    m_nKeyRepeat = 0;
}

void FrameInputState::Update(int nMode, const vexa::GamePad* pPad, vexa::Keyboard* pKeyboard)
{
    m_nPreviousRow = m_nCurrentRow;
    m_nCurrentRow = 1 - m_nCurrentRow;
    UpdatePadButtons(pPad, pKeyboard);
    if (pPad) UpdateSticks(*pPad);
    if (nMode == 0) {
        UpdateKeys();
    } else {
        // Keys are not read in this frame. The row takes the previous
        // frame's key, so that no press or release shows now or when keys
        // are read again; what was held two frames ago does not come back.
        m_anKey[m_nCurrentRow] = m_anKey[m_nPreviousRow];
        m_nKeyRepeat = 0;
    }
    bool bStickPulse = false;
    for (const std::int8_t nPulse : m_anStickPulse) bStickPulse = bStickPulse || nPulse > 0;
    m_nAnyInput = GetCurrentKey() != 0 || m_nPadHoldCounter != 0 || bStickPulse;
}

void FrameInputState::UpdatePadButtons(const vexa::GamePad* pPad, vexa::Keyboard* pKeyboard)
{
    if (pKeyboard) m_pKeyboard = pKeyboard;
    std::uint32_t nBits = 0;
    if (pPad && pPad->IsConnected()) {
        const auto& buttons = pPad->GetCurrent().m_state.m_abButtons;
        for (const SPadBit& bit : kPadBits)
            if (buttons[static_cast<std::size_t>(bit.m_nButton)] != 0) nBits |= 1u << bit.m_nBit;
    }
    m_nPadHoldCounter = nBits != 0 ? RaisedTo255(m_nPadHoldCounter) : 0;
    m_nPadPulse = m_nPadHoldCounter == 1 || IsRepeatPulseCount(m_nPadHoldCounter) ? 1 : 0;
    m_anPadBits[m_nCurrentRow] = nBits;
}

void FrameInputState::UpdateSticks(const vexa::GamePad& pad)
{
    float afValue[4] = {};
    if (pad.IsConnected()) {
        const host::SJoystickState& state = pad.GetCurrent().m_state;
        const vexa::SPadDeadZone& deadZone = pad.GetDeadZone();
        afValue[kStickRightX] = StickValue(state.m_nZ, deadZone.IsCentredX(state.m_nZ), false);
        afValue[kStickRightY] = StickValue(state.m_nRz, deadZone.IsCentredY(state.m_nRz), true);
        afValue[kStickLeftX] = StickValue(state.m_nX, deadZone.IsCentredX(state.m_nX), false);
        afValue[kStickLeftY] = StickValue(state.m_nY, deadZone.IsCentredY(state.m_nY), true);
    }
    for (int nAxis = 0; nAxis < 4; ++nAxis) {
        m_afStick[m_nCurrentRow][nAxis] = afValue[nAxis];
        if (m_afStick[m_nPreviousRow][nAxis] * afValue[nAxis] > 0.0f) {
            // Held the same way: the first repeat frame pulses at once.
            const std::int32_t nCounter = m_anStickCounter[nAxis];
            m_anStickPulse[nAxis] = nCounter == 0 || IsRepeatPulseCount(nCounter) ? 1 : 0;
            m_anStickCounter[nAxis] = Raised(nCounter);
        } else {
            m_anStickPulse[nAxis] = 0;
            m_anStickCounter[nAxis] = 0;
        }
    }
}

void FrameInputState::UpdateKeys()
{
    vexa::Keyboard* const pKeyboard = m_pKeyboard;
    if (!pKeyboard) return;
    std::int32_t& nKey = m_anKey[m_nCurrentRow];
    const std::int32_t nPreviousKey = m_anKey[m_nPreviousRow];
    nKey = 0;
    m_nKeyRepeat = 0;
    const bool bActive = IsWindowActive();

    // A key pressed in this frame: the lowest code.
    if (bActive) {
        for (std::int32_t nCode = 0; nCode < 255; ++nCode) {
            if (pKeyboard->GetPressCounter(nCode) == 1) {
                nKey = nCode;
                m_nKeyHoldCounter = 1;
                break;
            }
        }
    }
    // Else the previous frame's key while it stays down. A modifier of the
    // previous frame is carried over with the modifiers below.
    if (nKey == 0 && m_nKeyHoldCounter != 0 && nPreviousKey < 255) {
        if (bActive && pKeyboard->GetPressCounter(nPreviousKey) != 0) {
            nKey = nPreviousKey;
            m_nKeyHoldCounter = RaisedTo255(m_nKeyHoldCounter);
            m_nKeyRepeat = 1;
        } else {
            m_nKeyHoldCounter = 0;
        }
    }
    // The modifiers, in the order Control, Shift, Alt, Windows.
    for (int i = 0; i < 4; ++i) {
        const bool bHeld = bActive && (pKeyboard->GetModifiers() & kModifierMasks[i]) != 0;
        m_anModifierCounter[i] = bHeld ? RaisedTo255(m_anModifierCounter[i]) : 0;
        if (nKey != 0) continue;
        const std::int32_t nCode = 257 + i;
        if (m_anModifierCounter[i] == 1) {
            nKey = nCode;
            m_nKeyHoldCounter = 1;
            m_nKeyRepeat = 0;
        } else if (m_nKeyHoldCounter != 0 && nPreviousKey == nCode) {
            if (bHeld) {
                nKey = nCode;
                m_nKeyHoldCounter = RaisedTo255(m_nKeyHoldCounter);
                m_nKeyRepeat = 1;
            } else {
                m_nKeyHoldCounter = 0;
            }
        }
    }
}

bool FrameInputState::IsPadButtonReleased(std::uint32_t nMask) const
{
    return (m_anPadBits[m_nCurrentRow] & nMask) == 0 && (m_anPadBits[m_nPreviousRow] & nMask) != 0;
}

bool FrameInputState::IsKeyNewlyPressed(std::int32_t nKeyCode) const
{
    return GetCurrentKey() == nKeyCode && GetPreviousKey() != nKeyCode;
}

bool FrameInputState::IsModifierHeld(std::uint8_t nMask, bool bAll) const
{
    if (!m_pKeyboard || !IsWindowActive()) return false;
    const std::uint8_t nHeld = m_pKeyboard->GetModifiers() & nMask;
    return bAll ? nHeld == nMask : nHeld != 0;
}

void FrameInputState::ClearKeyboardCounters()
{
    if (m_pKeyboard) m_pKeyboard->ClearPressCounters();
}

FrameInputState& GetInputState()
{
    static FrameInputState s_state;
    return s_state;
}

void ClearInputState()
{
    GetInputState().ClearCounters();
    GetWindowInputState().ClearButtons();
}

bool TestInputDeviceFlags22()
{
    return GetInputState().IsModifierHeld(0x22, false);
}
