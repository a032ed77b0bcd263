#pragma once
// pending: the layout system's text drawer and the UI resources' pictures,
// as far as the application's text tags use them. The real text drawer
// lays out tagged text and calls the application for each tag; it takes
// colours for its four colour slots or one colour for all, handles its own
// tags, and places inline pictures it draws through a callback with the
// layout drawer's textured quads. The real UI resources hold the pictures
// by number. Until the layout system exists no picture is found, and the
// drawer is whatever a caller implements.

#include <cstdint>
#include <string_view>

// A picture of the UI resources: its texture, pixel size, readiness and,
// when it is part of a larger texture, its rectangle there (normalised).
struct SUiPicture {
    const void* m_pTexture = nullptr;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
    std::uint8_t m_nReady = 0;
    bool m_bPartOfTexture = false;
    float m_afRect[4] = {0, 0, 1, 1}; // left, top, right, bottom
};

// The picture numbered n; null while the UI resources do not exist.
const SUiPicture* FindUiPicture(std::int32_t nNumber);

// A textured quad of the layout drawer: the picture's texture, the pixel
// size, the texture coordinates of the four corners and their colours.
struct STexturedQuad {
    const void* m_pTexture = nullptr;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    float m_afUv[4][2] = {};
    std::uint32_t m_anColors[4] = {};
};

class ITextTagDrawer;

// What an inline picture's draw callback gets: the picture and the
// drawer's two scale factors.
struct SInlinePicture {
    const SUiPicture* m_pPicture = nullptr;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
};
using InlineDrawCallback = void (*)(ITextTagDrawer& drawer, const SInlinePicture& picture, const float (&uv)[4][2],
                                    const std::uint32_t (&colors)[4]);

// The text drawer's operations a tag uses.
class ITextTagDrawer {
public:
    virtual ~ITextTagDrawer() = default;
    // The drawer handles the tag itself.
    virtual void HandleTag(std::int32_t nType, std::u16string_view text) = 0;
    // One colour (ARGB; the drawer converts it to its own order) for all
    // four slots.
    virtual void SetSingleColor(std::uint32_t nColor) = 0;
    // The colour of slot 0..3.
    virtual void SetColorSlot(int nSlot, std::uint32_t nColor) = 0;
    virtual float GetScaleX() const = 0;
    virtual float GetScaleY() const = 0;
    // Places an inline picture of the pixel size; the callback draws it.
    virtual void PlaceInline(InlineDrawCallback pDraw, const SInlinePicture& picture, float fWidth,
                             float fHeight) = 0;
    // The layout drawer's textured quad.
    virtual void DrawTexturedQuad(const STexturedQuad& quad) = 0;
};
