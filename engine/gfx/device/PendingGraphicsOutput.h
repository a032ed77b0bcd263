#pragma once
// pending: the device's output as the application's display code resets
// it. The real device (GraphicsDevice.h), once created, is initialised for
// the description here; what remains a stand-in until the application's
// display code moves onto the device itself is the state kept beside it:
// a created mark tests may set without a device, the feature level (11_0,
// the only one the GPU layer offers; tests may set another), and the last
// output description with its reset count.

#include <array>
#include <cstdint>

namespace vexa {

// {width, height, 2, 1, 5, 1, 6, 0, width, height, 0, windowed}: the back
// buffer size, its format and sampling words, the render size, and 1 for a
// window (0 exclusive full screen).
struct SGraphicsOutputDesc {
    std::array<std::uint32_t, 12> m_anWords{};

    std::uint32_t GetWidth() const { return m_anWords[0]; }
    std::uint32_t GetHeight() const { return m_anWords[1]; }
    bool IsWindowed() const { return m_anWords[11] != 0; }
    friend bool operator==(const SGraphicsOutputDesc&, const SGraphicsOutputDesc&) = default;
};

// The output when the caller gives none: 1920 x 1080 in a window.
SGraphicsOutputDesc MakeGraphicsOutputDesc(std::uint32_t nWidth, std::uint32_t nHeight, bool bWindowed);

// What the device is reset with besides the output: the main window, its
// windowed flag and monitor, and two counts of 64.
struct SGraphicsDeviceParameters {
    void* m_pWindow = nullptr;
    std::uint32_t m_nWindowed = 1;
    std::uintptr_t m_nMonitor = 0;
    std::uint32_t m_nCountA = 64;
    std::uint32_t m_nCountB = 64;
};

// pending: true once the device exists (the real GetGraphicsDevice answers
// non-null). Set by the application's start-up; tests set it themselves.
bool IsGraphicsDeviceCreated();
void SetGraphicsDeviceCreated(bool bCreated);

// pending: the device's feature level, 0xB000 (11_0) for the headless
// device; tests may set another.
std::uint32_t GetGraphicsFeatureLevel();
void SetGraphicsFeatureLevel(std::uint32_t nLevel);

// pending: rebuilds the device's output. A null description means the
// default 1920 x 1080 window; in exclusive full screen the back buffer stays
// 1920 x 1080. False without a device, or when a test asked it to fail.
bool ResetGraphicsOutput(const SGraphicsOutputDesc* pDesc, const SGraphicsDeviceParameters* pParameters);
// The output of the last successful reset (the default before any).
const SGraphicsOutputDesc& GetGraphicsOutput();
// How many resets succeeded, and a switch making the next ones fail.
std::uint32_t GetGraphicsOutputResetCount();
void SetGraphicsOutputResetFails(bool bFails);

} // namespace vexa
