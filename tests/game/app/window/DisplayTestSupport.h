#pragma once
// Fakes for the display and window code: a display source with fixed
// adapters, outputs and modes, a window that keeps its rectangles and
// records its placements, and a capture of the base library log.

#include "game/services/baselib/BaseLibLog.h"
#include "host/Displays.h"
#include "host/MainWindow.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace displaytest {

struct FakeOutput {
    using ModeMap = std::map<std::uint32_t, std::vector<host::DisplayModeInfo>>;
    FakeOutput(int nMonitor, ModeMap modeMap, std::vector<std::uint32_t> failing = {})
        : monitor(nMonitor), modes(std::move(modeMap)), failingFormats(std::move(failing))
    {
    }

    int monitor = 0;
    // The modes reported per format; a format missing here reports none.
    ModeMap modes;
    std::vector<std::uint32_t> failingFormats;
};

struct FakeAdapter {
    std::string description = "adapter";
    std::uint32_t featureLevel = host::kFeatureLevel11_0;
    std::vector<FakeOutput> outputs;
};

class CFakeDisplaySource final : public host::IDisplaySource {
public:
    std::vector<FakeAdapter> adapters;
    std::vector<host::MonitorInfo> monitors;
    mutable std::vector<int> featureLevelQueries; // adapters asked, in order

    int GetAdapterCount() const override { return static_cast<int>(adapters.size()); }
    std::string GetAdapterDescription(int adapter) const override
    {
        return Valid(adapter) ? adapters[adapter].description : std::string();
    }
    int GetOutputCount(int adapter) const override
    {
        return Valid(adapter) ? static_cast<int>(adapters[adapter].outputs.size()) : 0;
    }
    int GetOutputMonitor(int adapter, int output) const override
    {
        return output >= 0 && output < GetOutputCount(adapter) ? adapters[adapter].outputs[output].monitor : -1;
    }
    bool GetDisplayModes(int adapter, int output, std::uint32_t format,
                         std::vector<host::DisplayModeInfo>& modes) const override
    {
        modes.clear();
        if (output < 0 || output >= GetOutputCount(adapter)) return false;
        const FakeOutput& fake = adapters[adapter].outputs[output];
        for (const std::uint32_t failing : fake.failingFormats)
            if (failing == format) return false;
        const auto it = fake.modes.find(format);
        if (it != fake.modes.end()) modes = it->second;
        return true;
    }
    std::uint32_t GetFeatureLevel(int adapter) const override
    {
        featureLevelQueries.push_back(adapter);
        return Valid(adapter) ? adapters[adapter].featureLevel : 0;
    }
    int GetMonitorCount() const override { return static_cast<int>(monitors.size()); }
    bool GetMonitorInfo(int monitor, host::MonitorInfo& info) const override
    {
        if (monitor < 0 || monitor >= GetMonitorCount()) return false;
        info = monitors[monitor];
        return true;
    }

private:
    bool Valid(int adapter) const { return adapter >= 0 && adapter < GetAdapterCount(); }
};

// Modes of one format at 60 Hz.
inline std::vector<host::DisplayModeInfo> Modes(std::uint32_t format,
                                                std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> sizes)
{
    std::vector<host::DisplayModeInfo> modes;
    for (const auto& [width, height] : sizes) modes.push_back({width, height, 60, 1, format});
    return modes;
}

struct Placement {
    host::EWindowOrder order;
    std::int32_t x, y, width, height;
    std::uint32_t flags;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// A window whose captioned frame is 8 pixels wide with a 31-pixel caption.
class CFakeWindow final : public host::IMainWindow {
public:
    host::ScreenRect window{100, 100, 100 + 8 + 1280 + 8, 100 + 31 + 720 + 8};
    host::ScreenRect client{0, 0, 1280, 720};
    std::uint32_t style = host::kWindowStyleCaptioned;
    std::vector<std::uint32_t> styles; // every SetStyle
    std::vector<Placement> placements;
    int monitor = 0;
    bool minimised = false;
    int minimiseCalls = 0;
    std::vector<bool> cursorVisibility;
    host::ScreenPoint cursor{0, 0};
    std::uint64_t held = 0;

    host::ScreenRect GetWindowRect() const override { return window; }
    host::ScreenRect GetClientRect() const override { return client; }
    host::ScreenPoint ClientToScreen(host::ScreenPoint point) const override
    {
        const host::ScreenRect frame = Frame(style);
        return {point.x + window.left + frame.left, point.y + window.top + frame.top};
    }
    std::uint32_t GetStyle() const override { return style; }
    void SetStyle(std::uint32_t nStyle) override
    {
        style = nStyle;
        styles.push_back(nStyle);
    }
    host::ScreenRect AdjustRect(host::ScreenRect rect, std::uint32_t nStyle) const override
    {
        const host::ScreenRect frame = Frame(nStyle);
        return {rect.left - frame.left, rect.top - frame.top, rect.right + frame.right, rect.bottom + frame.bottom};
    }
    void SetPlacement(host::EWindowOrder order, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, std::uint32_t flags) override
    {
        placements.push_back({order, x, y, width, height, flags});
    }
    int GetMonitor() const override { return monitor; }
    bool IsMinimized() const override { return minimised; }
    void Minimize() override
    {
        minimised = true;
        ++minimiseCalls;
    }
    void Show() override { minimised = false; }
    void SetCursorVisible(bool bVisible) override { cursorVisibility.push_back(bVisible); }
    host::ScreenPoint GetCursorPosition() const override { return cursor; }
    void SetCursorPosition(host::ScreenPoint point) override { cursor = point; }
    std::uint64_t GetHeldInputBits() const override { return held; }

    static host::ScreenRect Frame(std::uint32_t nStyle)
    {
        return (nStyle & host::kWindowStylePopupBit) ? host::ScreenRect{} : host::ScreenRect{8, 31, 8, 8};
    }
};

// The base library log's lines while the object lives.
class CLogCapture {
public:
    CLogCapture()
    {
        auto pOutput = std::make_unique<COutput>(m_text);
        baselib::GetBaseLibLog().AttachOutput(std::move(pOutput));
    }
    ~CLogCapture() { baselib::GetBaseLibLog().AttachOutput(nullptr); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // Everything logged so far (the log is flushed first).
    const std::string& Text()
    {
        baselib::GetBaseLibLog().Flush();
        return m_text;
    }

private:
    class COutput final : public baselib::ILogOutput {
    public:
        explicit COutput(std::string& text) : m_text(text) {}
        void Write(const char* pData, std::size_t nBytes) override { m_text.append(pData, nBytes); }
        void Flush() override {}
        void Close() override {}

    private:
        std::string& m_text;
    };
    std::string m_text;
};

} // namespace displaytest
