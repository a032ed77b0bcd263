#include "engine/platform/input/Mouse.h"

#include "engine/platform/input/InputDeviceList.h"

#include <algorithm>
#include <limits>
#include <new>

namespace vexa {
namespace {

std::int32_t Saturated(std::int64_t nValue)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        nValue, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool ShowsActivity(const host::SMouseState& state)
{
    return state.m_nX != 0 || state.m_nY != 0 || state.m_nZ != 0 || (state.m_abButtons[0] & 0x80) ||
           (state.m_abButtons[1] & 0x80) || (state.m_abButtons[2] & 0x80);
}

// Cuts the movement so that the cursor stays within [nLow, nHigh], moves
// the cursor and yields the movement made.
std::int32_t MoveWithin(std::int32_t& nCursor, std::int32_t nMovement, std::int32_t nLow, std::int32_t nHigh)
{
    const std::int64_t nTarget =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(nCursor) + nMovement, nLow, nHigh);
    const auto nMade = static_cast<std::int32_t>(nTarget - nCursor);
    nCursor = static_cast<std::int32_t>(nTarget);
    return nMade;
}

} // namespace

Mouse::Mouse(IMemoryAllocator* pAllocator, host::IInputDevice* pDevice, const host::SInputDeviceInfo& info,
             std::int32_t nX, std::int32_t nY, std::int32_t nWidth, std::int32_t nHeight)
    : CInputDevice(EInputDeviceKind::kMouse, pAllocator, pDevice, info), m_nClipLeft(nX), m_nClipTop(nY),
      m_nClipRight(Saturated(static_cast<std::int64_t>(nX) + std::max(nWidth, 0))),
      m_nClipBottom(Saturated(static_cast<std::int64_t>(nY) + std::max(nHeight, 0))),
      m_nCursorX(Saturated(static_cast<std::int64_t>(nX) + std::max(nWidth, 0) / 2)),
      m_nCursorY(Saturated(static_cast<std::int64_t>(nY) + std::max(nHeight, 0) / 2))
{
    m_nCursorX = std::clamp(m_nCursorX, m_nClipLeft, m_nClipRight);
    m_nCursorY = std::clamp(m_nCursorY, m_nClipTop, m_nClipBottom);
}

bool Mouse::Poll()
{
    host::IInputDevice* const pDevice = GetPlatformDevice();
    const int nPoll = pDevice->Poll();
    bool bValid = nPoll == host::kInputOk || nPoll == host::kInputNoEffect;
    if (bValid) {
        m_previous = m_current;
        host::SMouseState state;
        if (!host::InputSucceeded(pDevice->GetMouseState(state))) {
            bValid = false;
        } else {
            if (nPoll == host::kInputNoEffect && !ShowsActivity(m_previous.m_state))
                bValid = ShowsActivity(state);
            if (bValid) {
                state.m_nX = MoveWithin(m_nCursorX, state.m_nX, m_nClipLeft, m_nClipRight);
                state.m_nY = MoveWithin(m_nCursorY, state.m_nY, m_nClipTop, m_nClipBottom);
            }
            m_current.m_state = state;
        }
    }
    m_current.m_bValid = bValid;
    if (!bValid) Reacquire();
    return bValid;
}

Mouse* CreateMouse(std::int32_t nX, std::int32_t nY, std::int32_t nWidth, std::int32_t nHeight,
                   const SInputDeviceSetup& setup)
{
    const std::lock_guard lock(SInputDeviceList::Lock());
    SInputDeviceList& list = SInputDeviceList::Of(EInputDeviceKind::kMouse);
    if (list.IsFull() || !setup.m_pInputSystem) return nullptr;

    host::SInputDeviceInfo info;
    host::SInputDeviceCaps caps;
    host::IInputDevice* const pDevice =
        OpenFirstInputDevice(list, *setup.m_pInputSystem, host::EInputDeviceClass::kPointer,
                             host::kInputDeviceTypeMouse, info, caps);
    if (!pDevice) return nullptr;
    const bool bSetUp =
        host::InputSucceeded(pDevice->SetDataFormat(host::EInputDataFormat::kMouse)) &&
        host::InputSucceeded(pDevice->SetCooperativeLevel(setup.m_pWindow, setup.m_nCooperationFlags)) &&
        host::InputSucceeded(pDevice->SetAxisMode(false));
    IMemoryAllocator* pAllocator = nullptr;
    void* const pBlock = bSetUp ? AllocateInputDevice(sizeof(Mouse), pAllocator) : nullptr;
    if (!pBlock) {
        CloseInputDevice(pDevice);
        return nullptr;
    }
    Mouse* const pMouse = ::new (pBlock) Mouse(pAllocator, pDevice, info, nX, nY, nWidth, nHeight);
    list.Link(pMouse);
    AddRefLocked(pMouse);
    pDevice->Acquire();
    return pMouse;
}

} // namespace vexa
