#pragma once
// A glyph texture for debug-text tests: a 16 x 16 grid of glyph cells,
// every texel of glyph c's cell in glyph c's own colour, so that a read-back
// pixel tells which glyph was drawn there.

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/Textures.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace gfxtest {

inline constexpr std::uint32_t kGlyphPixels = 8;

// The colour of glyph c as R, G, B bytes.
inline void GlyphColour(std::uint32_t c, std::uint8_t* pRgb)
{
    pRgb[0] = static_cast<std::uint8_t>(c);
    pRgb[1] = static_cast<std::uint8_t>(255 - c);
    pRgb[2] = 128;
}

// A 128 x 128 texture of format 0 (R, G, B, A bytes): 16 x 16 glyph cells
// of 8 x 8 texels, glyph c in column c & 15 and row c >> 4. Null when it
// cannot be made.
inline vexa::TextureObject* MakeGlyphGrid(vexa::CGraphicsDevice* pDevice)
{
    const std::uint32_t nSize = 16 * kGlyphPixels;
    vexa::TextureObject* const pTexture = vexa::CreateTexture(pDevice, nSize, nSize, 1, 0, 1);
    if (!pTexture) return nullptr;
    void* pData = nullptr;
    const std::uint32_t nPitch = vexa::MapTexture(pTexture, &pData, 0, vexa::kMapDiscard);
    if (!pData) {
        pTexture->Release();
        return nullptr;
    }
    for (std::uint32_t y = 0; y < nSize; ++y) {
        auto* const pRow = static_cast<std::uint8_t*>(pData) + std::size_t{y} * nPitch;
        for (std::uint32_t x = 0; x < nSize; ++x) {
            const std::uint32_t c = (y / kGlyphPixels) * 16 + x / kGlyphPixels;
            GlyphColour(c, pRow + x * 4);
            pRow[x * 4 + 3] = 255;
        }
    }
    vexa::UnmapTexture(pTexture, 0);
    return pTexture;
}

// The back buffer is sRGB: a linear byte as written there.
inline int ToSrgb(std::uint8_t nLinear)
{
    const double v = nLinear / 255.0;
    const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(s * 255));
}

} // namespace gfxtest
