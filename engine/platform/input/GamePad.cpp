#include "engine/platform/input/GamePad.h"

#include "engine/platform/context/EngineLock.h"
#include "engine/platform/input/InputDeviceList.h"

#include <algorithm>
#include <new>
#include <span>
#include <utility>

namespace vexa {
namespace {

constexpr std::uint8_t kButtonDown = 0x80;

// ---- Model mappings ------------------------------------------------------------

struct SButtonMove {
    std::uint8_t m_nEngine;
    std::uint8_t m_nRaw;
};

enum class EAxisRule {
    kUnchanged,
    kTriggersOnZ,         // triggers share Z; the right stick sits in Rx and Ry
    kSwapZRz,             // the right stick's axes come the other way round
    kZFromRzRzFromSlider, // the right stick sits in Rz and slider 0
};

enum class EDirectionSource {
    kButtons, // the raw buttons already hold them
    kHat,
    kLeftStick,
};

struct SPadMappingRule {
    std::span<const SButtonMove> m_moves;
    EAxisRule m_axes;
    EDirectionSource m_directions;
};

constexpr SButtonMove kMovesA[] = {{0, 15}, {1, 12}, {2, 14}, {3, 13}, {4, 10}, {5, 11}, {6, 8},  {7, 9},
                                   {8, 1},  {9, 2},  {10, 0}, {11, 3}, {21, 4}, {22, 5}, {23, 6}, {24, 7}};
constexpr SButtonMove kMovesB[] = {{0, 2}, {1, 3}, {2, 0}, {3, 1},  {4, 4},
                                   {5, 5}, {8, 8}, {9, 9}, {10, 6}, {11, 7}};
constexpr SButtonMove kMovesC[] = {{0, 3}, {1, 0}, {2, 2},  {3, 1},  {4, 6},  {5, 7},
                                   {6, 4}, {7, 5}, {8, 10}, {9, 11}, {10, 8}, {11, 9}};
constexpr SButtonMove kMovesD[] = {{0, 0}, {1, 3}, {2, 1},  {3, 2},  {4, 4},  {5, 5},
                                   {6, 6}, {7, 7}, {8, 10}, {9, 11}, {10, 8}, {11, 9}};
constexpr SButtonMove kMovesE[] = {{0, 2}, {1, 3}, {2, 0},  {3, 1},  {4, 4},  {5, 5},
                                   {6, 6}, {7, 7}, {8, 10}, {9, 11}, {10, 8}, {11, 9}};

const SPadMappingRule& RuleOf(EPadMapping mapping)
{
    static const SPadMappingRule s_rules[] = {
        {kMovesA, EAxisRule::kUnchanged, EDirectionSource::kButtons},
        {kMovesB, EAxisRule::kTriggersOnZ, EDirectionSource::kHat},
        {kMovesC, EAxisRule::kSwapZRz, EDirectionSource::kHat},
        {kMovesD, EAxisRule::kUnchanged, EDirectionSource::kHat},
        {kMovesE, EAxisRule::kZFromRzRzFromSlider, EDirectionSource::kLeftStick},
        {{}, EAxisRule::kUnchanged, EDirectionSource::kLeftStick},
    };
    return s_rules[static_cast<int>(mapping)];
}

void ApplyAxisRule(EAxisRule rule, host::SJoystickState& state)
{
    switch (rule) {
    case EAxisRule::kUnchanged:
        break;
    case EAxisRule::kTriggersOnZ:
        state.m_abButtons[kPadButtonLeftTrigger] = state.m_nZ > kPadTriggerThreshold ? kButtonDown : 0;
        state.m_abButtons[kPadButtonRightTrigger] = state.m_nZ < -kPadTriggerThreshold ? kButtonDown : 0;
        state.m_nZ = state.m_nRx;
        state.m_nRz = state.m_nRy;
        state.m_nRx = 0;
        state.m_nRy = 0;
        break;
    case EAxisRule::kSwapZRz:
        std::swap(state.m_nZ, state.m_nRz);
        break;
    case EAxisRule::kZFromRzRzFromSlider:
        state.m_nZ = state.m_nRz;
        state.m_nRz = state.m_anSlider[0];
        break;
    }
}

void SetDirections(host::SJoystickState& state, std::uint8_t nUp, std::uint8_t nRight, std::uint8_t nDown,
                   std::uint8_t nLeft)
{
    state.m_abButtons[kPadButtonUp] = nUp;
    state.m_abButtons[kPadButtonRight] = nRight;
    state.m_abButtons[kPadButtonDown] = nDown;
    state.m_abButtons[kPadButtonLeft] = nLeft;
}

// Pad directions from hat 0: each of the eight positions presses one or
// two directions; the boundaries overlap, so 4500 is up and right.
void DirectionsFromHat(host::SJoystickState& state)
{
    const std::uint32_t nPov = state.m_anPov[0];
    if ((nPov & 0xFFFF) == 0xFFFF) {
        SetDirections(state, 0, 0, 0, 0);
        return;
    }
    const std::uint32_t h = std::min<std::uint32_t>(nPov, 35999);
    const auto press = [](bool bDown) { return bDown ? kButtonDown : std::uint8_t{0}; };
    SetDirections(state, press(h < 4501 || h > 31499), press(h >= 4500 && h <= 13500),
                  press(h >= 13500 && h <= 22500), press(h >= 22500 && h <= 31500));
}

// A pressed direction takes the axis value's low byte, which is never 0
// for a value outside the dead zone of an axis in -128..127; a device that
// ignored its range could give one, so such a byte is pressed all the same.
std::uint8_t AxisPress(bool bPressed, std::int32_t nValue)
{
    if (!bPressed) return 0;
    const auto nByte = static_cast<std::uint8_t>(nValue);
    return nByte != 0 ? nByte : kButtonDown;
}

void DirectionsFromLeftStick(host::SJoystickState& state, const SPadDeadZone& deadZone)
{
    const std::int32_t x = state.m_nX;
    const std::int32_t y = state.m_nY;
    SetDirections(state, AxisPress(y < deadZone.m_nYMin, y), AxisPress(x > deadZone.m_nXMax, x),
                  AxisPress(y > deadZone.m_nYMax, y), AxisPress(x < deadZone.m_nXMin, x));
}

// ---- Unified state -----------------------------------------------------------------

constexpr std::uint8_t kUnifiedButtonOrder[16] = {10, 11, 21, 22, 23, 24, 6, 7, 4, 5, 1, 3, 2, 0, 8, 9};

// ---- Pad service ---------------------------------------------------------------------

struct SPadServiceButton {
    std::uint16_t m_nBit;
    std::uint8_t m_nButton;
};

constexpr SPadServiceButton kPadServiceButtons[] = {
    {host::kPadButtonX, kPadButtonX},
    {host::kPadButtonY, kPadButtonY},
    {host::kPadButtonA, kPadButtonA},
    {host::kPadButtonB, kPadButtonB},
    {host::kPadButtonLeftShoulder, kPadButtonLeftShoulder},
    {host::kPadButtonRightShoulder, kPadButtonRightShoulder},
    {host::kPadButtonLeftThumb, kPadButtonLeftThumb},
    {host::kPadButtonRightThumb, kPadButtonRightThumb},
    {host::kPadButtonBack, kPadButtonBack},
    {host::kPadButtonStart, kPadButtonStart},
    {host::kPadButtonDpadUp, kPadButtonUp},
    {host::kPadButtonDpadRight, kPadButtonRight},
    {host::kPadButtonDpadDown, kPadButtonDown},
    {host::kPadButtonDpadLeft, kPadButtonLeft},
};

// An engine state with every axis and button at rest.
host::SJoystickState RestingState()
{
    host::SJoystickState state;
    state.m_anPov.fill(host::kPovCentred);
    return state;
}

// User indices of the pad service in use (bits 0..3), under the list lock.
std::uint8_t g_nUserIndexMask = 0;

} // namespace

EPadMapping SelectPadMapping(std::uint32_t nProductWord)
{
    switch (nProductWord) {
    case 0x0268054C:
        return EPadMapping::kA;
    case 0x028E045E:
    case 0x02A1045E:
    case 0x02FF045E:
        return EPadMapping::kB;
    case 0x03088888:
        return EPadMapping::kC;
    case 0x05C4054C:
    case 0x09CC054C:
        return EPadMapping::kD;
    case 0xA0210583:
        return EPadMapping::kE;
    default:
        return EPadMapping::kF;
    }
}

void ApplyPadMapping(EPadMapping mapping, host::SJoystickState& state, const SPadDeadZone& deadZone)
{
    const SPadMappingRule& rule = RuleOf(mapping);
    const auto raw = state.m_abButtons;
    for (const SButtonMove& move : rule.m_moves) state.m_abButtons[move.m_nEngine] = raw[move.m_nRaw];
    ApplyAxisRule(rule.m_axes, state);
    switch (rule.m_directions) {
    case EDirectionSource::kButtons:
        break;
    case EDirectionSource::kHat:
        DirectionsFromHat(state);
        break;
    case EDirectionSource::kLeftStick:
        DirectionsFromLeftStick(state, deadZone);
        break;
    }
}

SUnifiedPadState MakeUnifiedPadState(const host::SJoystickState& state, const SPadDeadZone& deadZone)
{
    const auto horizontal = [&](std::int32_t v) {
        return static_cast<std::int16_t>(deadZone.IsCentredX(v) ? 0 : v);
    };
    const auto vertical = [&](std::int32_t v) {
        return static_cast<std::int16_t>(deadZone.IsCentredY(v) ? 0 : ~v);
    };
    SUnifiedPadState unified;
    unified.m_nLeftX = horizontal(state.m_nX);
    unified.m_nLeftY = vertical(state.m_nY);
    unified.m_nRightX = horizontal(state.m_nZ);
    unified.m_nRightY = vertical(state.m_nRz);
    for (int nBit = 0; nBit < 16; ++nBit)
        if (state.m_abButtons[kUnifiedButtonOrder[nBit]] != 0) unified.m_nButtons |= 1u << nBit;
    return unified;
}

bool CPadStateHook::IsActive() const
{
    if (!m_pLock) return m_bActive;
    m_pLock->Enter();
    const bool bActive = m_bActive;
    m_pLock->Leave();
    return bActive;
}

void CPadStateHook::SetActive(bool bActive)
{
    if (m_pLock) m_pLock->Enter();
    m_bActive = bActive;
    if (m_pLock) m_pLock->Leave();
}

GamePad::GamePad(IMemoryAllocator* pAllocator, host::IInputDevice* pDevice,
                 const host::SInputDeviceInfo& info, host::IPadService* pPadService, int nUserIndex)
    : CInputDevice(EInputDeviceKind::kGamePad, pAllocator, pDevice, info), m_pPadService(pPadService),
      m_nUserIndex(nUserIndex)
{
    m_previous.m_state = RestingState();
    m_current.m_state = RestingState();
}

void GamePad::OnUnlinked()
{
    if (m_nUserIndex >= 0)
        g_nUserIndexMask = static_cast<std::uint8_t>(g_nUserIndexMask & ~(1u << m_nUserIndex));
}

void GamePad::SetRumble(std::uint16_t nLeft, std::uint16_t nRight)
{
    m_nLeftMotor = nLeft;
    m_nRightMotor = nRight;
}

bool GamePad::Poll()
{
    m_previous = m_current;
    m_current.m_bConnected = false;
    if (m_pSource && m_pSource->IsActive()) {
        m_current.m_bConnected = PollSource();
    } else if (GetPlatformDevice()) {
        m_current.m_bConnected = PollDevice();
    } else if (m_nUserIndex >= 0) {
        m_current.m_bConnected = PollPadService();
    }
    if (m_current.m_bConnected && m_pListener && m_pListener->IsActive())
        m_pListener->OnPadState(GetSlot(), MakeUnifiedPadState(m_current.m_state, m_deadZone));
    return m_current.m_bConnected;
}

bool GamePad::PollSource()
{
    SUnifiedPadState unified;
    if (m_pSource->GetPadState(GetSlot(), unified) != 1) return false;
    // The inverse of MakeUnifiedPadState outside the dead zone, so that a
    // listener is told what the source gave.
    host::SJoystickState state = RestingState();
    for (int nBit = 0; nBit < 16; ++nBit)
        if (unified.m_nButtons & (1u << nBit)) state.m_abButtons[kUnifiedButtonOrder[nBit]] = kButtonDown;
    state.m_nX = unified.m_nLeftX;
    state.m_nY = ~static_cast<std::int32_t>(unified.m_nLeftY);
    state.m_nZ = unified.m_nRightX;
    state.m_nRz = ~static_cast<std::int32_t>(unified.m_nRightY);
    m_current.m_state = state;
    return true;
}

bool GamePad::PollDevice()
{
    host::IInputDevice* const pDevice = GetPlatformDevice();
    const int nPoll = pDevice->Poll();
    bool bRead = false;
    if (nPoll == host::kInputOk || nPoll == host::kInputNoEffect) {
        host::SJoystickState state;
        if (host::InputSucceeded(pDevice->GetJoystickState(state))) {
            ApplyPadMapping(m_mapping, state, m_deadZone);
            m_current.m_state = state;
            bRead = true;
        }
    }
    if (!bRead) Reacquire();
    return bRead;
}

bool GamePad::PollPadService()
{
    const auto nIndex = static_cast<std::uint32_t>(m_nUserIndex);
    m_pPadService->SetState(nIndex, m_nLeftMotor, m_nRightMotor);
    host::SPadServiceState pad;
    const bool bConnected = m_pPadService->GetState(nIndex, pad) == host::kPadServiceSuccess;
    host::SJoystickState state = RestingState();
    if (bConnected) {
        for (const SPadServiceButton& button : kPadServiceButtons)
            if (pad.m_nButtons & button.m_nBit) state.m_abButtons[button.m_nButton] = kButtonDown;
        if (pad.m_nLeftTrigger > kPadTriggerThreshold) state.m_abButtons[kPadButtonLeftTrigger] = kButtonDown;
        if (pad.m_nRightTrigger > kPadTriggerThreshold)
            state.m_abButtons[kPadButtonRightTrigger] = kButtonDown;
        state.m_nX = pad.m_nThumbLX >> 8;
        state.m_nY = ~(pad.m_nThumbLY >> 8);
        state.m_nZ = pad.m_nThumbRX >> 8;
        state.m_nRz = ~(pad.m_nThumbRY >> 8);
    }
    m_current.m_state = state;
    return bConnected;
}

namespace {

// The lowest user index of the pad service not in use, when its pad is
// connected; -1 otherwise. Only that one index is asked.
int FindPadServiceUser(host::IPadService& padService)
{
    int nIndex = 0;
    while (nIndex < static_cast<int>(host::kPadServiceUserCount) && (g_nUserIndexMask & (1u << nIndex)))
        ++nIndex;
    if (nIndex == static_cast<int>(host::kPadServiceUserCount)) return -1;
    host::SPadServiceState pad;
    if (padService.GetState(static_cast<std::uint32_t>(nIndex), pad) != host::kPadServiceSuccess) return -1;
    return nIndex;
}

bool SetUpPadDevice(host::IInputDevice& device, const SInputDeviceSetup& setup,
                    const host::SInputDeviceCaps& caps)
{
    if (!host::InputSucceeded(device.SetDataFormat(host::EInputDataFormat::kJoystick))) return false;
    if (!host::InputSucceeded(device.SetCooperativeLevel(setup.m_pWindow, setup.m_nCooperationFlags)))
        return false;
    for (int nAxis = 0; nAxis < std::min(caps.m_nAxes, host::kJoystickAxisCount); ++nAxis)
        if (!host::InputSucceeded(device.SetAxisRange(nAxis, -128, 127))) return false;
    return host::InputSucceeded(device.SetAxisMode(true));
}

} // namespace

GamePad* CreateGamePad(const SInputDeviceSetup& setup)
{
    const std::lock_guard lock(SInputDeviceList::Lock());
    SInputDeviceList& list = SInputDeviceList::Of(EInputDeviceKind::kGamePad);
    if (list.IsFull()) return nullptr;

    GamePad* pPad = nullptr;
    if (!setup.m_pInputSystem) {
        host::IPadService* const pPadService =
            setup.m_pPadService ? setup.m_pPadService : host::GetPadService();
        const int nUserIndex = FindPadServiceUser(*pPadService);
        if (nUserIndex < 0) return nullptr;
        IMemoryAllocator* pAllocator = nullptr;
        void* const pBlock = AllocateInputDevice(sizeof(GamePad), pAllocator);
        if (!pBlock) return nullptr;
        pPad = ::new (pBlock) GamePad(pAllocator, nullptr, {}, pPadService, nUserIndex);
        g_nUserIndexMask = static_cast<std::uint8_t>(g_nUserIndexMask | (1u << nUserIndex));
    } else {
        host::SInputDeviceInfo info;
        host::SInputDeviceCaps caps;
        host::IInputDevice* const pDevice = OpenFirstInputDevice(
            list, *setup.m_pInputSystem, host::EInputDeviceClass::kGameController, 0, info, caps);
        if (!pDevice) return nullptr;
        IMemoryAllocator* pAllocator = nullptr;
        void* const pBlock = SetUpPadDevice(*pDevice, setup, caps)
                                 ? AllocateInputDevice(sizeof(GamePad), pAllocator)
                                 : nullptr;
        if (!pBlock) {
            CloseInputDevice(pDevice);
            return nullptr;
        }
        pPad = ::new (pBlock) GamePad(pAllocator, pDevice, info, nullptr, -1);
        pPad->m_mapping = SelectPadMapping(info.m_product.GetFirstWord());
    }
    list.Link(pPad);
    AddRefLocked(pPad);
    if (pPad->GetPlatformDevice()) pPad->GetPlatformDevice()->Acquire();
    return pPad;
}

} // namespace vexa
