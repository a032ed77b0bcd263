#pragma once
// The device's output as the application's display code sets it: an output
// description (the display mode in twelve words), the device parameters
// that go with it, the reset that initialises the graphics device for a
// description, and the device's feature level and current output.
//
// Main thread only, as the display code that calls it.

#include <array>
#include <cstdint>

namespace vexa {

class CGraphicsDevice;

// {width, height, 2, 1, 5, 1, 6, 0, width, height, 0, windowed}: the
// display mode's words in DisplayMode order (size, buffer count, colour
// format, depth format, sync interval, spare word, multisample index,
// requested size, depth-as-texture), then 1 for a window (0 exclusive full
// screen).
struct SGraphicsOutputDesc {
    std::array<std::uint32_t, 12> m_anWords{};

    std::uint32_t GetWidth() const { return m_anWords[0]; }
    std::uint32_t GetHeight() const { return m_anWords[1]; }
    bool IsWindowed() const { return m_anWords[11] != 0; }
    friend bool operator==(const SGraphicsOutputDesc&, const SGraphicsOutputDesc&) = default;
};

SGraphicsOutputDesc MakeGraphicsOutputDesc(std::uint32_t nWidth, std::uint32_t nHeight, bool bWindowed);

// What the display code hands the reset besides the output: the main
// window, its windowed flag and monitor, and two counts of 64. The device
// presents to the surface it was created with, so these only travel with
// the request.
struct SGraphicsDeviceParameters {
    void* m_pWindow = nullptr;
    std::uint32_t m_nWindowed = 1;
    std::uintptr_t m_nMonitor = 0;
    std::uint32_t m_nCountA = 64;
    std::uint32_t m_nCountB = 64;
};

// The back-buffer size of exclusive full screen, whatever the mode: the
// mode's image is letterboxed into it.
inline constexpr std::int32_t kFullScreenBackBufferWidth = 1920;
inline constexpr std::int32_t kFullScreenBackBufferHeight = 1080;

// The level the device runs at: 0 without a device; 11_0 when its settings
// offer it (or name no levels), the only level the GPU layer provides;
// otherwise the highest level they name (the device then cannot be
// initialised).
std::uint32_t GetGraphicsFeatureLevel(const CGraphicsDevice* pDevice);

// Initialises the device for the description (null: the 1920 x 1080
// window): its words become the display mode, its windowed word the
// presentation's; in exclusive full screen the back buffer is 1920 x 1080,
// in a window it keeps the presentation's size (the mode's unless
// overridden; the mode's again after full screen). False
// without a device or when the initialisation fails (reported to the
// device's error sink).
bool ResetGraphicsOutput(CGraphicsDevice* pDevice, const SGraphicsOutputDesc* pDesc,
                         const SGraphicsDeviceParameters* pParameters);

// The output the device runs now: its display mode's words and its
// presentation's windowed flag; all zeros without an initialised device.
SGraphicsOutputDesc GetGraphicsOutput(const CGraphicsDevice* pDevice);

} // namespace vexa
