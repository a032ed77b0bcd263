#include "game/ui/PendingBalloon.h"

#include "game/ui/PendingControlLayer.h"

#include <algorithm>

void SetBalloonPartTwoValue(CSimpleBalloonLayout& layout, std::int32_t nValue)
{
    layout.m_nPartTwoValue = nValue;
}

void SetBalloonTextAndFit(CSimpleBalloonLayout& layout, const char* pszText)
{
    layout.m_szText = pszText ? pszText : "";
}

void CBalloonController::Update()
{
    const void* const pHovered = GetHoveredControl();
    const bool bOurs =
        pHovered && std::find(m_controls.begin(), m_controls.end(), pHovered) != m_controls.end();
    if (!bOurs) {
        if (m_pOwner) Hide();
        return;
    }
    if (pHovered == m_pOwner) return;
    m_pOwner = pHovered;
    if (m_pBalloon) m_pBalloon->SetVisible(true);
    // The callback may hide the balloon again (a control without a hint).
    if (m_textCallback) m_textCallback(pHovered);
}

void CBalloonController::Hide()
{
    m_pOwner = nullptr;
    if (m_pBalloon) m_pBalloon->SetVisible(false);
}
