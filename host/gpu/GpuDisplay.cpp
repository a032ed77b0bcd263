// Display modes of the GPU layer's outputs, over SDL.
#include "host/gpu/GpuDisplay.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

namespace host::gpu {

Result GetDisplayModeList(int output, Format format, std::vector<DisplayModeDesc>* modes)
{
    modes->clear();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return Result::NotCurrentlyAvailable;
    if (output < 0 || output >= SDL_GetNumVideoDisplays()) return Result::InvalidArg;
    const int count = SDL_GetNumDisplayModes(output);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(output, i, &mode) != 0) continue;
        DisplayModeDesc desc;
        desc.width = static_cast<std::uint32_t>(mode.w);
        desc.height = static_cast<std::uint32_t>(mode.h);
        desc.refreshNumerator = static_cast<std::uint32_t>(std::max(mode.refresh_rate, 0));
        desc.refreshDenominator = mode.refresh_rate > 0 ? 1 : 0;
        desc.format = format;
        modes->push_back(desc);
    }
    if (modes->empty()) return Result::NotCurrentlyAvailable;
    std::sort(modes->begin(), modes->end(), [](const DisplayModeDesc& a, const DisplayModeDesc& b) {
        if (a.width != b.width) return a.width < b.width;
        if (a.height != b.height) return a.height < b.height;
        return a.refreshNumerator < b.refreshNumerator;
    });
    return Result::Ok;
}

Result FindClosestMatchingMode(int output, const DisplayModeDesc& wish, DisplayModeDesc* closest)
{
    std::vector<DisplayModeDesc> modes;
    const Result r = GetDisplayModeList(output, wish.format, &modes);
    if (Failed(r)) return r;
    const auto area = [](const DisplayModeDesc& m) { return static_cast<long long>(m.width) * m.height; };
    const auto refresh = [](const DisplayModeDesc& m) {
        return m.refreshDenominator ? static_cast<double>(m.refreshNumerator) / m.refreshDenominator : 0.0;
    };
    const double wishedRefresh = refresh(wish);
    const DisplayModeDesc* best = nullptr;
    for (const DisplayModeDesc& m : modes) {
        if (!best) {
            best = &m;
            continue;
        }
        const bool sameSize = m.width == wish.width && m.height == wish.height;
        const bool bestSameSize = best->width == wish.width && best->height == wish.height;
        if (sameSize != bestSameSize) {
            if (sameSize) best = &m;
            continue;
        }
        const long long d = std::llabs(area(m) - area(wish)), bd = std::llabs(area(*best) - area(wish));
        if (d != bd) {
            if (d < bd) best = &m;
            continue;
        }
        const bool better = wishedRefresh == 0.0 ? refresh(m) > refresh(*best)
                                                  : std::abs(refresh(m) - wishedRefresh) < std::abs(refresh(*best) - wishedRefresh);
        if (better) best = &m;
    }
    *closest = *best;
    return Result::Ok;
}

std::uint32_t DisplayRefreshRate(void* window)
{
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const int display = window ? SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window)) : 0;
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 1) {
            return static_cast<std::uint32_t>(mode.refresh_rate);
        }
    }
    return 60;
}

}  // namespace host::gpu
