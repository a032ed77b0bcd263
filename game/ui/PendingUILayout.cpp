#include "game/ui/PendingUILayout.h"

namespace {

constexpr const char* kWhiteCoverLayout = "cmn_out_white";

} // namespace

bool ICmnControl::IsShown() const
{
    for (const ICmnControl* p = this; p; p = p->GetParent()) {
        if (!p->IsVisible()) return false;
    }
    return true;
}

void CCmnLayout::PlayAnime(const char* pszName, std::int32_t nLoopMode, float fValue)
{
    (void)nLoopMode;
    (void)fValue;
    m_played.emplace_back(pszName ? pszName : "");
}

bool CUILayout::Create(std::int32_t nX, std::int32_t nY, ICmnControl* pParent, const char* pszLayoutName)
{
    // A layout made again starts from a fresh part table.
    m_parts.clear();
    SetParent(pParent);
    SetPosition(nX, nY);
    m_szLayoutName = pszLayoutName ? pszLayoutName : "";
    m_bCreated = true;
    return true;
}

void CUILayout::PlayStateAnime(std::int32_t nRow, const char* pszName, std::int32_t nLoop, float fValue,
                               float fSpeed)
{
    (void)nRow;
    (void)fSpeed;
    PlayAnime(pszName, nLoop, fValue);
}

bool CUILayout::IsAnimePlaying(const char* pszName) const
{
    (void)pszName;
    return false;
}

void CUILayout::ShowChildLayout(bool bShow, ICmnControl* pChild)
{
    if (!pChild) return;
    pChild->SetParent(this);
    pChild->SetVisible(bShow);
}

std::int32_t CUILayout::GetPartColor(std::int32_t nPart) const
{
    const auto it = m_parts.find(nPart);
    return it == m_parts.end() ? 0 : it->second.m_nColourId;
}

SPartTexture CUILayout::GetPartTexture(std::int32_t nPart) const
{
    const auto it = m_parts.find(nPart);
    return it == m_parts.end() ? SPartTexture{} : it->second.m_texture;
}

ICmnControl* CUILayout::GetBoundControl(std::int32_t nPart) const
{
    const auto it = m_parts.find(nPart);
    return it == m_parts.end() ? nullptr : it->second.m_pBound;
}

SPartSize GetPartSize(const CUILayout& layout, std::int32_t nPart)
{
    // No layout file is loaded, so no part has a size yet.
    (void)layout;
    (void)nPart;
    return {};
}

void BindControlToPart(CUILayout& layout, std::int32_t nPart, ICmnControl* pControl, std::int32_t nKind)
{
    (void)nKind;
    layout.BindPart(nPart, pControl);
}

void SetPartTextureById(CUILayout& layout, std::int32_t nPart, std::int32_t nKind, std::int32_t nId)
{
    layout.SetPartTexture(nPart, {nKind, nId});
}

SPartTexture GetPartTexture(const CUILayout& layout, std::int32_t nPart)
{
    return layout.GetPartTexture(nPart);
}

ICmnControl* GetBoundControl(const CUILayout& layout, std::int32_t nPart)
{
    return layout.GetBoundControl(nPart);
}

bool CreateWhiteCoverLayout(CCmnColorOut& cover)
{
    return cover.Create(0, 0, nullptr, kWhiteCoverLayout);
}

void SetCoverPartColors(CCmnColorOut& cover, std::uint32_t nArgb)
{
    cover.SetCornerColour(nArgb);
}
