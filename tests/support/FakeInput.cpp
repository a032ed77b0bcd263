#include "tests/support/FakeInput.h"

#include <algorithm>

namespace testsupport {

using namespace host;

void CFakeInputDevice::Press(std::uint8_t nCode)
{
    m_keys.push_back({nCode, 0x80, 0, ++m_nSequence});
}

void CFakeInputDevice::Release(std::uint8_t nCode)
{
    m_keys.push_back({nCode, 0, 0, ++m_nSequence});
}

int CFakeInputDevice::GetCapabilities(SInputDeviceCaps& caps)
{
    if (!InputSucceeded(ResultOf(ECall::kCapabilities))) return ResultOf(ECall::kCapabilities);
    caps = m_caps;
    return kInputOk;
}

int CFakeInputDevice::SetDataFormat(EInputDataFormat format)
{
    if (InputSucceeded(ResultOf(ECall::kDataFormat))) m_format = format;
    return ResultOf(ECall::kDataFormat);
}

int CFakeInputDevice::SetCooperativeLevel(void* pWindow, std::uint32_t nFlags)
{
    m_pWindow = pWindow;
    m_nCooperationFlags = nFlags;
    return ResultOf(ECall::kCooperativeLevel);
}

int CFakeInputDevice::SetAxisRange(int nAxis, std::int32_t nMin, std::int32_t nMax)
{
    m_axisRanges.push_back({nAxis, nMin, nMax});
    return ResultOf(ECall::kAxisRange);
}

int CFakeInputDevice::SetAxisMode(bool bAbsolute)
{
    m_bAbsoluteAxes = bAbsolute;
    return ResultOf(ECall::kAxisMode);
}

int CFakeInputDevice::SetBufferSize(std::uint32_t nEvents)
{
    m_nBufferSize = nEvents;
    return ResultOf(ECall::kBufferSize);
}

int CFakeInputDevice::Acquire()
{
    ++m_nAcquireCalls;
    if (InputSucceeded(ResultOf(ECall::kAcquire))) m_bAcquired = true;
    return ResultOf(ECall::kAcquire);
}

int CFakeInputDevice::Unacquire()
{
    m_bAcquired = false;
    return kInputOk;
}

int CFakeInputDevice::Poll()
{
    return ResultOf(ECall::kPoll);
}

int CFakeInputDevice::GetJoystickState(SJoystickState& state)
{
    if (!InputSucceeded(ResultOf(ECall::kRead))) return ResultOf(ECall::kRead);
    state = m_joystick;
    return kInputOk;
}

int CFakeInputDevice::GetMouseState(SMouseState& state)
{
    if (!InputSucceeded(ResultOf(ECall::kRead))) return ResultOf(ECall::kRead);
    state = m_mouse;
    m_mouse.m_nX = 0;
    m_mouse.m_nY = 0;
    m_mouse.m_nZ = 0;
    return kInputOk;
}

int CFakeInputDevice::GetKeyEvents(SKeyEvent* pEvents, std::uint32_t& nCount)
{
    if (!InputSucceeded(ResultOf(ECall::kRead))) {
        nCount = 0;
        return ResultOf(ECall::kRead);
    }
    const std::uint32_t nMoved = std::min<std::uint32_t>(nCount, static_cast<std::uint32_t>(m_keys.size()));
    for (std::uint32_t i = 0; i < nMoved; ++i) {
        pEvents[i] = m_keys.front();
        m_keys.pop_front();
    }
    nCount = nMoved;
    return kInputOk;
}

CFakeInputDevice& CFakeInputSystem::Add(EInputDeviceClass deviceClass, std::uint8_t nType,
                                        std::uint8_t nSubtype, const SInputDeviceGuid& product)
{
    SEntry entry{deviceClass, {}, true, std::make_unique<CFakeInputDevice>()};
    entry.m_info.m_instance.m_abBytes[0] = 'F';
    entry.m_info.m_instance.m_abBytes[1] = static_cast<std::uint8_t>(m_entries.size());
    entry.m_info.m_product = product;
    entry.m_info.m_nType = nType;
    entry.m_info.m_nSubtype = nSubtype;
    m_entries.push_back(std::move(entry));
    return *m_entries.back().m_pDevice;
}

CFakeInputDevice& CFakeInputSystem::AddPad(std::uint16_t nVendor, std::uint16_t nProduct)
{
    CFakeInputDevice& device = Add(EInputDeviceClass::kGameController, kInputDeviceTypeGamepad, 0,
                                   MakeProductGuid(nVendor, nProduct));
    device.m_joystick.m_anPov.fill(kPovCentred);
    return device;
}

CFakeInputDevice& CFakeInputSystem::AddKeyboard(std::uint8_t nSubtype)
{
    return Add(EInputDeviceClass::kKeyboard, kInputDeviceTypeKeyboard, nSubtype, {});
}

CFakeInputDevice& CFakeInputSystem::AddMouse()
{
    return Add(EInputDeviceClass::kPointer, kInputDeviceTypeMouse, 0, {});
}

void CFakeInputSystem::SetOpenable(const CFakeInputDevice& device, bool bOpenable)
{
    for (SEntry& entry : m_entries)
        if (entry.m_pDevice.get() == &device) entry.m_bOpenable = bOpenable;
}

int CFakeInputSystem::CountOpen() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const SEntry& entry) { return entry.m_pDevice->m_bOpen; }));
}

int CFakeInputSystem::EnumerateDevices(EInputDeviceClass deviceClass, SInputDeviceInfo* pOut, int nMax)
{
    int nWritten = 0;
    for (const SEntry& entry : m_entries)
        if (entry.m_class == deviceClass && nWritten < nMax) pOut[nWritten++] = entry.m_info;
    return nWritten;
}

IInputDevice* CFakeInputSystem::CreateDevice(const SInputDeviceGuid& instance)
{
    for (SEntry& entry : m_entries) {
        if (!(entry.m_info.m_instance == instance)) continue;
        if (!entry.m_bOpenable) return nullptr;
        entry.m_pDevice->m_bOpen = true;
        ++entry.m_pDevice->m_nOpenCount;
        return entry.m_pDevice.get();
    }
    return nullptr;
}

std::uint32_t CFakePadService::GetState(std::uint32_t nUserIndex, SPadServiceState& state)
{
    m_asked.push_back(nUserIndex);
    if (nUserIndex >= kPadServiceUserCount) return kPadServiceBadArguments;
    if (!m_abConnected[nUserIndex]) return kPadServiceNotConnected;
    state = m_aState[nUserIndex];
    return kPadServiceSuccess;
}

std::uint32_t CFakePadService::SetState(std::uint32_t nUserIndex, std::uint16_t nLeftMotor,
                                        std::uint16_t nRightMotor)
{
    if (nUserIndex >= kPadServiceUserCount) return kPadServiceBadArguments;
    m_aMotors[nUserIndex] = {nLeftMotor, nRightMotor};
    return m_abConnected[nUserIndex] ? kPadServiceSuccess : kPadServiceNotConnected;
}

} // namespace testsupport
