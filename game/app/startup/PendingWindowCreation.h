#pragma once
// pending: program entry and start-up, the main window's creation. Whether
// some display mode fits a client size; the real check belongs to the
// window creation of start-up. Until it is built every size fits, so the
// window manager never keeps the window minimised for want of a mode.

#include <cstdint>

bool HasFittingDisplayMode(std::int32_t nWidth, std::int32_t nHeight);
