#pragma once
// Scripted input services for tests of the engine's input devices and the
// game's input state: a device service whose devices report the raw
// joystick states, key events and mouse states a test gives them, and can
// be told to fail any call; and a pad service with four scripted pads.
//
//   CFakeInputSystem system;
//   CFakeInputDevice& keys = system.AddKeyboard(host::kKeyboardSubtypeStandard);
//   vexa::Keyboard* pKeyboard = vexa::CreateKeyboard(0, {nullptr, &system, 0, nullptr});
//   keys.Press(30);
//   pKeyboard->Poll();

#include "host/InputDevices.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace testsupport {

class CFakeInputDevice final : public host::IInputDevice {
public:
    enum class ECall {
        kCapabilities,
        kDataFormat,
        kCooperativeLevel,
        kAxisRange,
        kAxisMode,
        kBufferSize,
        kAcquire,
        kPoll,
        kRead,
        kCount,
    };

    // Makes every later call of the kind answer nResult (a negative code
    // fails it); kInputOk restores it.
    void SetResult(ECall call, int nResult) { m_anResult[static_cast<std::size_t>(call)] = nResult; }

    // Key events for the next reads.
    void Press(std::uint8_t nCode);
    void Release(std::uint8_t nCode);

    // What the device reports: the joystick state as set; the mouse state
    // as set, its movements cleared after each read (they are relative).
    host::SJoystickState m_joystick;
    host::SMouseState m_mouse;
    host::SInputDeviceCaps m_caps{6, 32, 1};

    // What was done to it.
    host::EInputDataFormat m_format = host::EInputDataFormat::kNone;
    void* m_pWindow = nullptr;
    std::uint32_t m_nCooperationFlags = 0;
    std::vector<std::array<std::int32_t, 3>> m_axisRanges; // axis, min, max
    bool m_bAbsoluteAxes = false;
    std::uint32_t m_nBufferSize = 0;
    bool m_bAcquired = false;
    int m_nAcquireCalls = 0;
    int m_nOpenCount = 0;
    bool m_bOpen = false;

    // host::IInputDevice
    int GetCapabilities(host::SInputDeviceCaps& caps) override;
    int SetDataFormat(host::EInputDataFormat format) override;
    int SetCooperativeLevel(void* pWindow, std::uint32_t nFlags) override;
    int SetAxisRange(int nAxis, std::int32_t nMin, std::int32_t nMax) override;
    int SetAxisMode(bool bAbsolute) override;
    int SetBufferSize(std::uint32_t nEvents) override;
    int Acquire() override;
    int Unacquire() override;
    int Poll() override;
    int GetJoystickState(host::SJoystickState& state) override;
    int GetMouseState(host::SMouseState& state) override;
    int GetKeyEvents(host::SKeyEvent* pEvents, std::uint32_t& nCount) override;
    void Release() override { m_bOpen = false; }

private:
    int ResultOf(ECall call) const { return m_anResult[static_cast<std::size_t>(call)]; }

    std::array<int, static_cast<std::size_t>(ECall::kCount)> m_anResult{};
    std::deque<host::SKeyEvent> m_keys;
    std::uint32_t m_nSequence = 0;
};

class CFakeInputSystem final : public host::IInputSystem {
public:
    CFakeInputSystem() = default;
    CFakeInputSystem(const CFakeInputSystem&) = delete;
    CFakeInputSystem& operator=(const CFakeInputSystem&) = delete;

    // Attaches a device; each gets its own instance identifier. A device
    // marked unopenable is enumerated but does not open.
    CFakeInputDevice& AddPad(std::uint16_t nVendor, std::uint16_t nProduct);
    CFakeInputDevice& AddKeyboard(std::uint8_t nSubtype);
    CFakeInputDevice& AddMouse();
    CFakeInputDevice& Add(host::EInputDeviceClass deviceClass, std::uint8_t nType, std::uint8_t nSubtype,
                          const host::SInputDeviceGuid& product);
    void SetOpenable(const CFakeInputDevice& device, bool bOpenable);

    // Devices open now (opened and not released).
    int CountOpen() const;

    // host::IInputSystem
    int EnumerateDevices(host::EInputDeviceClass deviceClass, host::SInputDeviceInfo* pOut,
                         int nMax) override;
    host::IInputDevice* CreateDevice(const host::SInputDeviceGuid& instance) override;
    void Release() override {}

private:
    struct SEntry {
        host::EInputDeviceClass m_class;
        host::SInputDeviceInfo m_info;
        bool m_bOpenable = true;
        std::unique_ptr<CFakeInputDevice> m_pDevice;
    };
    std::vector<SEntry> m_entries;
};

class CFakePadService final : public host::IPadService {
public:
    std::array<bool, host::kPadServiceUserCount> m_abConnected{};
    std::array<host::SPadServiceState, host::kPadServiceUserCount> m_aState{};
    // Every user index asked for a state, in order.
    std::vector<std::uint32_t> m_asked;
    // The last motor speeds set per user index.
    std::array<std::array<std::uint16_t, 2>, host::kPadServiceUserCount> m_aMotors{};

    std::uint32_t GetState(std::uint32_t nUserIndex, host::SPadServiceState& state) override;
    std::uint32_t SetState(std::uint32_t nUserIndex, std::uint16_t nLeftMotor,
                           std::uint16_t nRightMotor) override;
};

} // namespace testsupport
