#pragma once
// pending: the user-interface input manager type ("StandardManager", hash
// 0x3388BF09) as the application's start-up sets it up: an enable value and
// three input devices (keyboard, mouse, pad), each set up with the window
// that owns it, the platform input object and a buffer depth, and enabled or
// disabled as a whole. The real manager reads the devices every frame into
// the input state the UI and the sequences use; until it exists the record
// keeps what start-up gave it.

#include <array>
#include <cstdint>

namespace pelk {

inline constexpr std::uint32_t kInputManagerTypeHash = 0x3388BF09u;

// What one device is set up with.
struct SInputDeviceSetup {
    void* m_pRootWindow = nullptr;  // the window's root owner
    void* m_pInputObject = nullptr; // the platform input object (none: null)
    std::uint32_t m_nBufferDepth = 0;
};

struct SInputManagerSettings {
    static constexpr std::size_t kDeviceCount = 3;

    std::int32_t m_nEnable = 0;
    std::array<SInputDeviceSetup, kDeviceCount> m_devices{};
    std::array<bool, kDeviceCount> m_abDeviceEnabled{};

    void SetupDevice(std::size_t n, const SInputDeviceSetup& setup)
    {
        if (n < kDeviceCount) m_devices[n] = setup;
    }
    void SetDevicesEnabled(bool bEnabled) { m_abDeviceEnabled.fill(bEnabled); }
};

// The one record of the process.
SInputManagerSettings& GetInputManagerSettings();

} // namespace pelk
