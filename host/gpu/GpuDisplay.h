#pragma once
// Outputs and their display modes, from SDL's displays: what the device
// needs of an adapter's outputs (the mode list, the closest mode to a wish,
// the refresh rate). The window procedure hook and the window association of
// the old platform have no counterpart: SDL handles fullscreen and the
// Alt+Enter key itself.
#include "host/gpu/GpuDevice.h"

#include <vector>

namespace host::gpu {

// The modes of an output in a format (every SDL mode of the display, sorted
// by width, height and refresh rate). NotCurrentlyAvailable when SDL's video
// is not running or the output has no modes; InvalidArg for a bad output.
Result GetDisplayModeList(int output, Format format, std::vector<DisplayModeDesc>* modes);
// The listed mode closest to the wish: the same size when there is one, else
// the nearest by area; among those the nearest refresh rate (a wish of 0 Hz
// takes the highest).
Result FindClosestMatchingMode(int output, const DisplayModeDesc& wish, DisplayModeDesc* closest);
// Refresh rate of the display a window is on (or of output 0 without a
// window), in Hz; 60 when SDL does not know it.
std::uint32_t DisplayRefreshRate(void* window);

}  // namespace host::gpu
