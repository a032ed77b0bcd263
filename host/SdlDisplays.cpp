#include "host/Displays.h"

#include <SDL.h>

namespace host {

namespace {

ScreenRect FromSdl(const SDL_Rect& rect)
{
    return {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
}

class CSdlDisplaySource final : public IDisplaySource {
public:
    CSdlDisplaySource()
    {
        m_bVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GetNumVideoDisplays() > 0;
    }
    ~CSdlDisplaySource() override
    {
        if (m_bVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    int GetAdapterCount() const override { return 1; }
    std::string GetAdapterDescription(int adapter) const override
    {
        if (adapter != 0) return {};
        const char* const pszDriver = m_bVideo ? SDL_GetCurrentVideoDriver() : nullptr;
        return pszDriver ? std::string("SDL video: ") + pszDriver : std::string("headless display");
    }
    int GetOutputCount(int adapter) const override
    {
        if (adapter != 0) return 0;
        return m_bVideo ? SDL_GetNumVideoDisplays() : 1;
    }
    int GetOutputMonitor(int adapter, int output) const override
    {
        return output >= 0 && output < GetOutputCount(adapter) ? output : -1;
    }
    bool GetDisplayModes(int adapter, int output, std::uint32_t format,
                         std::vector<DisplayModeInfo>& modes) const override
    {
        modes.clear();
        if (output < 0 || output >= GetOutputCount(adapter)) return false;
        if (!m_bVideo) {
            modes.push_back({kHeadlessWidth, kHeadlessHeight, 60, 1, format});
            return true;
        }
        const int nCount = SDL_GetNumDisplayModes(output);
        if (nCount < 0) return false;
        for (int n = 0; n < nCount; ++n) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(output, n, &mode) != 0) continue;
            // Every 32-bit mode is offered in both of the game's formats.
            if (SDL_BITSPERPIXEL(mode.format) < 24) continue;
            modes.push_back({static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                             static_cast<std::uint32_t>(mode.refresh_rate), 1, format});
        }
        return true;
    }
    std::uint32_t GetFeatureLevel(int adapter) const override { return adapter == 0 ? kFeatureLevel11_0 : 0; }

    int GetMonitorCount() const override { return m_bVideo ? SDL_GetNumVideoDisplays() : 1; }
    bool GetMonitorInfo(int monitor, MonitorInfo& info) const override
    {
        if (monitor < 0 || monitor >= GetMonitorCount()) return false;
        if (!m_bVideo) {
            info = {"headless", {0, 0, kHeadlessWidth, kHeadlessHeight}, {0, 0, kHeadlessWidth, kHeadlessHeight}, true};
            return true;
        }
        SDL_Rect bounds{};
        SDL_Rect usable{};
        if (SDL_GetDisplayBounds(monitor, &bounds) != 0) return false;
        if (SDL_GetDisplayUsableBounds(monitor, &usable) != 0) usable = bounds;
        const char* const pszName = SDL_GetDisplayName(monitor);
        info.deviceName = pszName ? pszName : "";
        info.bounds = FromSdl(bounds);
        info.work = FromSdl(usable);
        // SDL puts the primary display at (0, 0).
        info.primary = bounds.x == 0 && bounds.y == 0;
        return true;
    }

private:
    static constexpr std::int32_t kHeadlessWidth = 1920;
    static constexpr std::int32_t kHeadlessHeight = 1080;
    bool m_bVideo = false;
};

} // namespace

IDisplaySource& GetSdlDisplaySource()
{
    static CSdlDisplaySource s_source;
    return s_source;
}

} // namespace host
