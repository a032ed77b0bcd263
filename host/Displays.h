#pragma once
// The machine's displays as the game's display set-up sees them: graphics
// adapters, the outputs (monitors) of each, the display modes an output
// offers in a pixel format, and the screen rectangles of the monitors. The
// game lists them once the main window exists and picks its mode from them.
//
// IDisplaySource is the seam: the SDL source answers from SDL's video
// displays (one adapter whose outputs are SDL's displays); tests give a
// fixed list. Monitors are numbered like SDL's displays; a monitor handle in
// the game is that number + 1, so 0 stays "no monitor".
//
// Main thread only (the thread that runs SDL's video).

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Pixel formats a mode list is asked for (the numbers of the graphics API
// the game was written for).
inline constexpr std::uint32_t kDisplayFormatRgba8 = 28;
inline constexpr std::uint32_t kDisplayFormatRgba8Srgb = 29;

// Direct3D-style feature levels an adapter reaches.
inline constexpr std::uint32_t kFeatureLevel9_1 = 0x9100;
inline constexpr std::uint32_t kFeatureLevel10_0 = 0xA000;
inline constexpr std::uint32_t kFeatureLevel10_1 = 0xA100;
inline constexpr std::uint32_t kFeatureLevel11_0 = 0xB000;

struct DisplayModeInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshNumerator = 0;
    std::uint32_t refreshDenominator = 0;
    std::uint32_t format = 0;
    friend bool operator==(const DisplayModeInfo&, const DisplayModeInfo&) = default;
};

struct MonitorInfo {
    std::string deviceName;
    ScreenRect bounds; // the monitor's desktop rectangle
    ScreenRect work;   // without task bars and docks
    bool primary = false;
};

class IDisplaySource {
public:
    virtual ~IDisplaySource() = default;

    virtual int GetAdapterCount() const = 0;
    // The adapter's description; empty for an index out of range.
    virtual std::string GetAdapterDescription(int adapter) const = 0;
    // 0 for an adapter out of range.
    virtual int GetOutputCount(int adapter) const = 0;
    // The monitor an output shows on; -1 for an index out of range.
    virtual int GetOutputMonitor(int adapter, int output) const = 0;
    // The modes the output reports in the format, in its own order; false
    // when the list cannot be read (the caller skips the format).
    virtual bool GetDisplayModes(int adapter, int output, std::uint32_t format,
                                 std::vector<DisplayModeInfo>& modes) const = 0;
    // The highest feature level a device on the adapter reaches; 0 when no
    // device can be made there.
    virtual std::uint32_t GetFeatureLevel(int adapter) const = 0;

    virtual int GetMonitorCount() const = 0;
    // False for a monitor out of range.
    virtual bool GetMonitorInfo(int monitor, MonitorInfo& info) const = 0;
};

// SDL's displays; when SDL's video cannot start or shows no display (a
// machine without a screen), one stand-in adapter with one 1920 x 1080
// output at 60 Hz, so the game runs headless. Every adapter reports feature
// level 11_0: a renderer that could not run would fail at device creation.
// The source lives for the whole process.
IDisplaySource& GetSdlDisplaySource();

} // namespace host
