#pragma once
// The game's colour tables: the four force palettes (62 colours, one per
// force colour index), the light and dark contrast colours, the eight
// district marker colours, the vertex colour sets of the UI panels and the
// text colour sets, and the gamma adjustment that brings the stored colours
// to the screen. A colour is a 32-bit value: alpha in the top byte, then red,
// green and blue. The tables are program data, turned into native values
// once at game start (InitColorTables); until then every lookup gives 0.

#include <array>
#include <cstdint>

inline constexpr int kPaletteSize = 62;
// Entry 60 of every force palette is opaque white and the entry an index out
// of range reads; entry 61 is the colour of "no force" (all zero).
inline constexpr int kPaletteDefaultEntry = 60;
inline constexpr int kPaletteNoneEntry = 61;
inline constexpr int kMarkerColorCount = 8;
inline constexpr int kVertexColorSetCount = 63;
inline constexpr int kTextColorSetCount = 73;

// The four corner colours of a UI panel: top left, top right, bottom left,
// bottom right.
using VertexColorSet = std::array<std::uint32_t, 4>;

// A text style: four text colours, the edge colour (0: no edge), the edge
// width, four shadow colours (the first 0: no shadow) and the shadow offset.
struct STextColorSet {
    std::array<std::uint32_t, 4> m_textColors{};
    std::uint32_t m_nEdgeColor = 0;
    std::int32_t m_nEdgeWidth = 0;
    std::array<std::uint32_t, 4> m_shadowColors{};
    std::int32_t m_nShadowX = 0;
    std::int32_t m_nShadowY = 0;
};
static_assert(sizeof(STextColorSet) == 48, "a text colour set is twelve 32-bit words");

// Builds the adjustment table (entry i = min(255, trunc(255 x (i/255)^2.2))
// in single precision), converts the palettes' entries 0..60, and converts
// and adjusts the vertex colour sets and the text colour sets' colours. Run
// once at game start; running it again gives the same tables.
void InitColorTables();

// Each of red, green and blue through the adjustment table; alpha kept.
std::uint32_t AdjustColor(std::uint32_t nColor);
void AdjustColorSet(VertexColorSet& set);

// Force palette entry n (above 61 or negative: entry 60), adjusted on demand.
std::uint32_t GetPaletteColor(int n, bool bAdjust);
// Second force palette entry n (same rule), always adjusted.
std::uint32_t GetSecondPaletteColor(int n);
// The flag palettes the map presentation reads (same rule).
std::uint32_t GetThirdPaletteColor(int n, bool bAdjust);
std::uint32_t GetFourthPaletteColor(int n, bool bAdjust);
// The contrast colour (light or dark) that reads well on force colour n.
std::uint32_t GetPaletteColorByRow(int n, bool bAdjust);
// District marker colour n (1..8); any other n gives marker colour 1.
std::uint32_t GetMarkerColor(int n, bool bAdjust);
// Vertex colour set n (above 62 or negative: set 0), already adjusted.
const VertexColorSet& GetVertexColorSet(int n);
// Text colour set n (above 72 or negative: set 0), colours already adjusted.
const STextColorSet& GetTextColorSet(int n);
