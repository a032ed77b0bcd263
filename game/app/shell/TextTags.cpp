#include "game/app/shell/TextTags.h"

#include "game/data/world/ColorTables.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kTagColor4 = 0xFF6018FFu;
constexpr std::uint32_t kTagColor6 = 0xFF77FF8Du;

// The first row of a text colour set into the four colour slots, in the
// drawer's order of calls.
void ApplyColorSet(ITextTagDrawer& drawer, int nSet)
{
    const STextColorSet& set = GetTextColorSet(nSet);
    for (const int nSlot : {2, 0, 3, 1})
        drawer.SetColorSlot(nSlot, set.m_textColors[static_cast<std::size_t>(nSlot)]);
}

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

std::int32_t ReadTagNumber(std::u16string_view text)
{
    std::size_t n = 0;
    while (n < text.size() && IsBlank(text[n])) ++n;
    bool bNegative = false;
    if (n < text.size() && (text[n] == u'-' || text[n] == u'+')) bNegative = text[n++] == u'-';
    std::int64_t nValue = 0;
    for (; n < text.size() && text[n] >= u'0' && text[n] <= u'9'; ++n) {
        // Past the 32-bit range the number stays at its limit.
        if (nValue <= INT32_MAX) nValue = nValue * 10 + (text[n] - u'0');
    }
    if (bNegative) nValue = -nValue;
    if (nValue > INT32_MAX) return INT32_MAX;
    if (nValue < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(nValue);
}

void ApplyTextTag(const STextTag& tag)
{
    if (!tag.m_pDrawer) return;
    ITextTagDrawer& drawer = *tag.m_pDrawer;
    switch (tag.m_nType) {
    case 0:
        drawer.HandleTag(tag.m_nType, tag.m_text);
        break;
    case 1:
        ApplyColorSet(drawer, 0);
        break;
    case 2:
        ApplyColorSet(drawer, 38);
        break;
    case 3:
        ApplyColorSet(drawer, 40);
        break;
    case 5:
        ApplyColorSet(drawer, 39);
        break;
    case 4:
        drawer.SetSingleColor(kTagColor4);
        break;
    case 6:
        drawer.SetSingleColor(kTagColor6);
        break;
    case 7:
        // A set the table does not hold gives set 0.
        ApplyColorSet(drawer, ReadTagNumber(tag.m_text) - 1);
        break;
    case 8: {
        const auto nColor = static_cast<std::uint32_t>(ReadTagNumber(tag.m_text));
        for (int nSlot = 0; nSlot < 4; ++nSlot) drawer.SetColorSlot(nSlot, nColor);
        break;
    }
    case 9: {
        const SUiPicture* const pPicture = FindUiPicture(ReadTagNumber(tag.m_text));
        if (!pPicture) break;
        const SInlinePicture inlinePicture{pPicture, drawer.GetScaleX(), drawer.GetScaleY()};
        const float fWidth = static_cast<float>(pPicture->m_nWidth) * inlinePicture.m_fScaleX;
        const float fHeight = static_cast<float>(pPicture->m_nHeight) * inlinePicture.m_fScaleY;
        drawer.PlaceInline(&DrawInlinePicture, inlinePicture, fWidth, fHeight);
        break;
    }
    default:
        break;
    }
}

void DrawInlinePicture(ITextTagDrawer& drawer, const SInlinePicture& picture, const float (&uv)[4][2],
                       const std::uint32_t (&colors)[4])
{
    const SUiPicture* const pPicture = picture.m_pPicture;
    if (!pPicture || pPicture->m_nReady == 0) return;
    STexturedQuad quad;
    quad.m_pTexture = pPicture->m_pTexture;
    quad.m_nWidth = static_cast<std::int32_t>(static_cast<float>(pPicture->m_nWidth) * picture.m_fScaleX);
    quad.m_nHeight = static_cast<std::int32_t>(static_cast<float>(pPicture->m_nHeight) * picture.m_fScaleY);
    const float* const pRect = pPicture->m_afRect;
    for (int i = 0; i < 4; ++i) {
        quad.m_afUv[i][0] = uv[i][0];
        quad.m_afUv[i][1] = uv[i][1];
        if (pPicture->m_bPartOfTexture) {
            quad.m_afUv[i][0] = pRect[0] + uv[i][0] * (pRect[2] - pRect[0]);
            quad.m_afUv[i][1] = pRect[1] + uv[i][1] * (pRect[3] - pRect[1]);
        }
        quad.m_anColors[i] = colors[i];
    }
    drawer.DrawTexturedQuad(quad);
}
