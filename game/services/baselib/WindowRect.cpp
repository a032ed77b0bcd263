#include "game/services/baselib/WindowRect.h"

void SetWindowRect(WindowRect* pRect, std::int32_t nLeft, std::int32_t nTop, std::int32_t nRight,
                   std::int32_t nBottom)
{
    if (!pRect) return;
    pRect->m_nLeft = nLeft;
    pRect->m_nTop = nTop;
    pRect->m_nRight = nRight;
    pRect->m_nBottom = nBottom;
}

std::int32_t GetRectWidth(const WindowRect& rect)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(rect.m_nRight) -
                                     static_cast<std::uint32_t>(rect.m_nLeft));
}

std::int32_t GetRectHeight(const WindowRect& rect)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(rect.m_nBottom) -
                                     static_cast<std::uint32_t>(rect.m_nTop));
}
