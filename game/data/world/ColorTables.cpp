#include "game/data/world/ColorTables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// A stored colour: alpha, red, green, blue, the order of the program data.
struct SStoredColor {
    std::uint8_t m_nA = 0;
    std::uint8_t m_nR = 0;
    std::uint8_t m_nG = 0;
    std::uint8_t m_nB = 0;
};

using StoredPalette = std::array<SStoredColor, kPaletteSize>;

constexpr SStoredColor Opaque(int nR, int nG, int nB)
{
    return {0xFF, static_cast<std::uint8_t>(nR), static_cast<std::uint8_t>(nG), static_cast<std::uint8_t>(nB)};
}

constexpr std::uint32_t ToNative(const SStoredColor& c)
{
    return static_cast<std::uint32_t>(c.m_nA) << 24 | static_cast<std::uint32_t>(c.m_nR) << 16 |
           static_cast<std::uint32_t>(c.m_nG) << 8 | static_cast<std::uint32_t>(c.m_nB);
}

// An opaque colour of hue h (0..359) at saturation and value given in
// percent, in integer steps.
constexpr SStoredColor FromHue(int nHue, int nSaturation, int nValue)
{
    const int nMax = 255 * nValue / 100;
    const int nMin = nMax * (100 - nSaturation) / 100;
    const int nSector = (nHue % 360) / 60;
    const int nRise = nMin + (nMax - nMin) * (nHue % 60) / 60;
    const int nFall = nMax - (nMax - nMin) * (nHue % 60) / 60;
    switch (nSector) {
    case 0:
        return Opaque(nMax, nRise, nMin);
    case 1:
        return Opaque(nFall, nMax, nMin);
    case 2:
        return Opaque(nMin, nMax, nRise);
    case 3:
        return Opaque(nMin, nFall, nMax);
    case 4:
        return Opaque(nRise, nMin, nMax);
    default:
        return Opaque(nMax, nMin, nFall);
    }
}

// Entries 6..59 of the force palette spread over the hues, three levels of
// brightness apart so that neighbouring forces stay distinguishable.
constexpr StoredPalette BuildForcePalette()
{
    StoredPalette palette{};
    palette[0] = Opaque(232, 40, 40);
    palette[1] = Opaque(0, 120, 56);
    palette[2] = Opaque(54, 6, 201);
    palette[3] = Opaque(22, 81, 119);
    palette[4] = Opaque(112, 0, 32);
    palette[5] = Opaque(90, 90, 90);
    for (int n = 6; n < kPaletteDefaultEntry; ++n)
        palette[static_cast<std::size_t>(n)] = FromHue(n * 47 % 360, 70 + n % 3 * 10, 55 + n % 4 * 12);
    palette[kPaletteDefaultEntry] = Opaque(255, 255, 255);
    palette[kPaletteNoneEntry] = {};
    return palette;
}

// A palette derived from the force palette: each colour moved towards a
// target grey level by nPercent.
constexpr StoredPalette BuildDerivedPalette(const StoredPalette& base, int nTarget, int nPercent)
{
    StoredPalette palette = base;
    const auto mix = [&](std::uint8_t v) {
        return static_cast<std::uint8_t>(v + (nTarget - v) * nPercent / 100);
    };
    for (int n = 0; n < kPaletteDefaultEntry; ++n) {
        SStoredColor& c = palette[static_cast<std::size_t>(n)];
        c = {c.m_nA, mix(c.m_nR), mix(c.m_nG), mix(c.m_nB)};
    }
    return palette;
}

constexpr StoredPalette kForcePalette = BuildForcePalette();
constexpr StoredPalette kSecondPalette = BuildDerivedPalette(kForcePalette, 255, 35);
constexpr StoredPalette kThirdPalette = BuildDerivedPalette(kForcePalette, 0, 40);
constexpr StoredPalette kFourthPalette = BuildDerivedPalette(kForcePalette, 255, 70);

// Which contrast colour reads on force colour n: 0 light, 1 dark.
constexpr std::array<std::uint8_t, kPaletteSize> kRowMap = {
    0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0,
    0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0};
constexpr std::array<SStoredColor, 2> kContrastColors = {Opaque(248, 248, 248), Opaque(8, 8, 8)};

// Marker colours 1..8 (index 0 holds marker 1).
constexpr std::array<SStoredColor, kMarkerColorCount> kMarkerColors = {
    Opaque(167, 86, 68),  Opaque(56, 61, 173),  Opaque(3, 130, 147),  Opaque(60, 132, 0),
    Opaque(168, 162, 59), Opaque(166, 85, 150), Opaque(86, 132, 212), Opaque(101, 182, 127)};

using StoredVertexSet = std::array<SStoredColor, 4>;

// Set 0 is a plain white panel; the others shade a hue from a lighter top
// to a darker bottom.
constexpr std::array<StoredVertexSet, kVertexColorSetCount> BuildVertexSets()
{
    std::array<StoredVertexSet, kVertexColorSetCount> sets{};
    sets[0] = {Opaque(255, 255, 255), Opaque(255, 255, 255), Opaque(255, 255, 255), Opaque(255, 255, 255)};
    for (int n = 1; n < kVertexColorSetCount; ++n) {
        const int nHue = n * 29 % 360;
        const SStoredColor top = FromHue(nHue, 45, 90);
        const SStoredColor bottom = FromHue(nHue, 60, 55);
        sets[static_cast<std::size_t>(n)] = {top, top, bottom, bottom};
    }
    return sets;
}

struct SStoredTextSet {
    std::array<SStoredColor, 4> m_text{};
    SStoredColor m_edge{};
    std::int32_t m_nEdgeWidth = 0;
    std::array<SStoredColor, 4> m_shadow{};
    std::int32_t m_nShadowX = 0;
    std::int32_t m_nShadowY = 0;
};

// Set 0 is white text with a dark shadow; every third set has an edge, the
// others a shadow, over text colours running through the hues.
constexpr std::array<SStoredTextSet, kTextColorSetCount> BuildTextSets()
{
    std::array<SStoredTextSet, kTextColorSetCount> sets{};
    const SStoredColor white = Opaque(255, 255, 255);
    const SStoredColor shade = {0x80, 0, 0, 0};
    sets[0].m_text = {white, white, white, white};
    sets[0].m_shadow = {shade, shade, shade, shade};
    sets[0].m_nShadowX = 2;
    sets[0].m_nShadowY = 2;
    for (int n = 1; n < kTextColorSetCount; ++n) {
        SStoredTextSet& set = sets[static_cast<std::size_t>(n)];
        const SStoredColor text = FromHue(n * 41 % 360, 25 + n % 5 * 10, 95);
        set.m_text = {text, text, FromHue(n * 41 % 360, 40, 80), FromHue(n * 41 % 360, 40, 80)};
        if (n % 3 == 0) {
            set.m_edge = Opaque(16, 16, 16);
            set.m_nEdgeWidth = 1 + n % 2;
        } else {
            set.m_shadow = {shade, shade, shade, shade};
            set.m_nShadowX = 1 + n % 2;
            set.m_nShadowY = 1 + n % 2;
        }
    }
    return sets;
}

constexpr std::array<StoredVertexSet, kVertexColorSetCount> kVertexSets = BuildVertexSets();
constexpr std::array<SStoredTextSet, kTextColorSetCount> kTextSets = BuildTextSets();

// The native tables, filled by InitColorTables.
struct SNativeTables {
    std::array<std::uint8_t, 256> m_adjust{};
    std::array<std::array<std::uint32_t, kPaletteSize>, 4> m_palettes{};
    std::array<std::uint32_t, 2> m_contrast{};
    std::array<std::uint32_t, kMarkerColorCount> m_markers{};
    std::array<VertexColorSet, kVertexColorSetCount> m_vertexSets{};
    std::array<STextColorSet, kTextColorSetCount> m_textSets{};
};

SNativeTables g_tables;

int PaletteIndex(int n)
{
    return n >= 0 && n < kPaletteSize ? n : kPaletteDefaultEntry;
}

std::uint32_t Adjusted(std::uint32_t nColor, bool bAdjust)
{
    return bAdjust ? AdjustColor(nColor) : nColor;
}

void ConvertPalette(const StoredPalette& stored, std::array<std::uint32_t, kPaletteSize>& native)
{
    for (int n = 0; n <= kPaletteDefaultEntry; ++n)
        native[static_cast<std::size_t>(n)] = ToNative(stored[static_cast<std::size_t>(n)]);
    native[kPaletteNoneEntry] = 0;
}

} // namespace

void InitColorTables()
{
    for (int i = 0; i < 256; ++i) {
        const float fLevel = 255.0f * std::pow(static_cast<float>(i) / 255.0f, 2.2f);
        g_tables.m_adjust[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(std::min(255, static_cast<int>(fLevel)));
    }
    ConvertPalette(kForcePalette, g_tables.m_palettes[0]);
    ConvertPalette(kSecondPalette, g_tables.m_palettes[1]);
    ConvertPalette(kThirdPalette, g_tables.m_palettes[2]);
    ConvertPalette(kFourthPalette, g_tables.m_palettes[3]);
    for (std::size_t i = 0; i < kContrastColors.size(); ++i) g_tables.m_contrast[i] = ToNative(kContrastColors[i]);
    for (std::size_t i = 0; i < kMarkerColors.size(); ++i) g_tables.m_markers[i] = ToNative(kMarkerColors[i]);
    for (std::size_t n = 0; n < kVertexSets.size(); ++n) {
        VertexColorSet& set = g_tables.m_vertexSets[n];
        for (std::size_t k = 0; k < set.size(); ++k) set[k] = ToNative(kVertexSets[n][k]);
        AdjustColorSet(set);
    }
    for (std::size_t n = 0; n < kTextSets.size(); ++n) {
        const SStoredTextSet& stored = kTextSets[n];
        STextColorSet& set = g_tables.m_textSets[n];
        for (std::size_t k = 0; k < 4; ++k) {
            set.m_textColors[k] = AdjustColor(ToNative(stored.m_text[k]));
            set.m_shadowColors[k] = AdjustColor(ToNative(stored.m_shadow[k]));
        }
        set.m_nEdgeColor = AdjustColor(ToNative(stored.m_edge));
        set.m_nEdgeWidth = stored.m_nEdgeWidth;
        set.m_nShadowX = stored.m_nShadowX;
        set.m_nShadowY = stored.m_nShadowY;
    }
}

std::uint32_t AdjustColor(std::uint32_t nColor)
{
    const auto channel = [&](int nShift) {
        return static_cast<std::uint32_t>(g_tables.m_adjust[(nColor >> nShift) & 0xFF]) << nShift;
    };
    return (nColor & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

void AdjustColorSet(VertexColorSet& set)
{
    for (std::uint32_t& nColor : set) nColor = AdjustColor(nColor);
}

std::uint32_t GetPaletteColor(int n, bool bAdjust)
{
    return Adjusted(g_tables.m_palettes[0][static_cast<std::size_t>(PaletteIndex(n))], bAdjust);
}

std::uint32_t GetSecondPaletteColor(int n)
{
    return AdjustColor(g_tables.m_palettes[1][static_cast<std::size_t>(PaletteIndex(n))]);
}

std::uint32_t GetThirdPaletteColor(int n, bool bAdjust)
{
    return Adjusted(g_tables.m_palettes[2][static_cast<std::size_t>(PaletteIndex(n))], bAdjust);
}

std::uint32_t GetFourthPaletteColor(int n, bool bAdjust)
{
    return Adjusted(g_tables.m_palettes[3][static_cast<std::size_t>(PaletteIndex(n))], bAdjust);
}

std::uint32_t GetPaletteColorByRow(int n, bool bAdjust)
{
    const std::uint8_t nRow = kRowMap[static_cast<std::size_t>(PaletteIndex(n))];
    return Adjusted(g_tables.m_contrast[nRow], bAdjust);
}

std::uint32_t GetMarkerColor(int n, bool bAdjust)
{
    const int nIndex = n >= 1 && n <= kMarkerColorCount ? n - 1 : 0;
    return Adjusted(g_tables.m_markers[static_cast<std::size_t>(nIndex)], bAdjust);
}

const VertexColorSet& GetVertexColorSet(int n)
{
    return g_tables.m_vertexSets[static_cast<std::size_t>(n >= 0 && n < kVertexColorSetCount ? n : 0)];
}

const STextColorSet& GetTextColorSet(int n)
{
    return g_tables.m_textSets[static_cast<std::size_t>(n >= 0 && n < kTextColorSetCount ? n : 0)];
}
