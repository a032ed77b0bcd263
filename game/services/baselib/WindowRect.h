#pragma once
// A window rectangle as the window system gives it: left, top, right,
// bottom, with right and bottom outside the rectangle.

#include <cstdint>

struct WindowRect {
    std::int32_t m_nLeft = 0;
    std::int32_t m_nTop = 0;
    std::int32_t m_nRight = 0;
    std::int32_t m_nBottom = 0;
};

// Stores the four values; nothing for null.
void SetWindowRect(WindowRect* pRect, std::int32_t nLeft, std::int32_t nTop, std::int32_t nRight,
                   std::int32_t nBottom);

// right - left and bottom - top, wrapping on 32 bits.
std::int32_t GetRectWidth(const WindowRect& rect);
std::int32_t GetRectHeight(const WindowRect& rect);
