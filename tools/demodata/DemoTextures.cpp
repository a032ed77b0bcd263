#include "tools/demodata/DemoTextures.h"

#include "tools/datawriters/Gt1vWriter.h"

#include <array>

namespace demodata {

namespace {

// Colour bars at 75%: white, yellow, cyan, green, magenta, red, blue, black.
constexpr std::array<std::uint32_t, 8> kBars = {0xBFBFBF, 0xBFBF00, 0x00BFBF, 0x00BF00,
                                                0xBF00BF, 0xBF0000, 0x0000BF, 0x000000};

} // namespace

std::uint32_t TestCardTexel(std::uint32_t nX, std::uint32_t nY)
{
    std::uint32_t nRgb;
    if (nY < kTestCardHeight * 2 / 3) {
        nRgb = kBars[nX * kBars.size() / kTestCardWidth];
    } else {
        const std::uint32_t nGrey = nX * 255 / (kTestCardWidth - 1);
        nRgb = nGrey << 16 | nGrey << 8 | nGrey;
    }
    // Stored R, G, B, A in byte order.
    return (nRgb >> 16 & 0xFF) | (nRgb >> 8 & 0xFF) << 8 | (nRgb & 0xFF) << 16 | 0xFFu << 24;
}

std::vector<std::uint8_t> BuildTestCardTexture()
{
    datawriters::Gt1vTexture card;
    card.m_nKind = 0;
    card.m_nFormat = 0;
    card.m_nLog2Width = 8;
    card.m_nLog2Height = 7;
    card.m_nMips = 9;
    card.m_nAddressU = card.m_nAddressV = 1;
    card.m_nMagFilter = card.m_nMinFilter = card.m_nMipFilter = 1;
    card.m_bExtended = true;
    card.m_nExtendedSize = 20;
    card.m_nWidth = kTestCardWidth;
    card.m_nHeight = kTestCardHeight;

    std::vector<std::uint32_t> level(kTestCardWidth * kTestCardHeight);
    for (std::uint32_t y = 0; y < kTestCardHeight; ++y)
        for (std::uint32_t x = 0; x < kTestCardWidth; ++x) level[y * kTestCardWidth + x] = TestCardTexel(x, y);
    std::uint32_t w = kTestCardWidth, h = kTestCardHeight;
    for (std::uint32_t nMip = 0; nMip < card.m_nMips; ++nMip) {
        for (const std::uint32_t nTexel : level)
            for (int i = 0; i < 4; ++i) card.m_pixels.push_back(static_cast<std::uint8_t>(nTexel >> (8 * i)));
        const std::uint32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        std::vector<std::uint32_t> next(nw * nh);
        for (std::uint32_t y = 0; y < nh; ++y) {
            for (std::uint32_t x = 0; x < nw; ++x) {
                std::uint32_t nTexel = 0;
                for (int c = 0; c < 4; ++c) {
                    std::uint32_t nSum = 0;
                    for (std::uint32_t dy = 0; dy < 2; ++dy)
                        for (std::uint32_t dx = 0; dx < 2; ++dx) {
                            const std::uint32_t sx = w > 1 ? 2 * x + dx : 0, sy = h > 1 ? 2 * y + dy : 0;
                            nSum += level[sy * w + sx] >> (8 * c) & 0xFF;
                        }
                    nTexel |= ((nSum + 2) / 4) << (8 * c);
                }
                next[y * nw + x] = nTexel;
            }
        }
        level = std::move(next);
        w = nw;
        h = nh;
    }
    datawriters::Gt1vFile file;
    file.m_nVersion = datawriters::kGt1vVersion0600;
    file.m_textures.push_back(std::move(card));
    return datawriters::WriteGt1vFile(file);
}

} // namespace demodata
