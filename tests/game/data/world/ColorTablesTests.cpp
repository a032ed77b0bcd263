#include "game/data/world/ColorTables.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class CColorTablesTest : public ::testing::Test {
protected:
    void SetUp() override { InitColorTables(); }
};

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

TEST_F(CColorTablesTest, PaletteLookupsFallBackToWhite)
{
    EXPECT_EQ(GetPaletteColor(0, false), 0xFFE82828u) << "(232, 40, 40)";
    EXPECT_EQ(GetPaletteColor(5, false), 0xFF5A5A5Au) << "(90, 90, 90)";
    EXPECT_EQ(GetPaletteColor(60, false), kWhite);
    EXPECT_EQ(GetPaletteColor(61, false), 0u);
    for (const int n : {62, 200, -1}) {
        EXPECT_EQ(GetPaletteColor(n, false), kWhite) << n;
        EXPECT_EQ(GetPaletteColor(n, true), kWhite) << n;
        EXPECT_EQ(GetSecondPaletteColor(n), kWhite) << n;
        EXPECT_EQ(GetThirdPaletteColor(n, false), kWhite) << n;
        EXPECT_EQ(GetFourthPaletteColor(n, false), kWhite) << n;
    }
    for (int n = 0; n < 61; ++n) {
        EXPECT_EQ(GetPaletteColor(n, false) >> 24, 0xFFu) << "opaque " << n;
    }
    EXPECT_EQ(GetSecondPaletteColor(61), 0u);
}

TEST_F(CColorTablesTest, MarkersOutsideOneToEightReadMarkerOne)
{
    const std::uint32_t nMarker1 = 0xFFA75644u; // (167, 86, 68)
    EXPECT_EQ(GetMarkerColor(1, false), nMarker1);
    EXPECT_EQ(GetMarkerColor(0, false), nMarker1);
    EXPECT_EQ(GetMarkerColor(9, false), nMarker1);
    EXPECT_EQ(GetMarkerColor(-4, false), nMarker1);
    EXPECT_EQ(GetMarkerColor(8, false), 0xFF65B67Fu) << "(101, 182, 127)";
    EXPECT_EQ(GetMarkerColor(2, true), AdjustColor(0xFF383DADu));
}

TEST_F(CColorTablesTest, RowMapPicksTheContrastColour)
{
    const std::uint32_t nLight = 0xFFF8F8F8u;
    const std::uint32_t nDark = 0xFF080808u;
    const std::pair<int, std::uint32_t> cases[] = {{0, nLight}, {6, nDark}, {10, nLight}, {59, nDark},
                                                   {61, nLight}, {62, nLight}, {-2, nLight}};
    for (const auto& [n, nColor] : cases) EXPECT_EQ(GetPaletteColorByRow(n, false), nColor) << n;
    EXPECT_EQ(GetPaletteColorByRow(6, true), AdjustColor(nDark));
}

TEST_F(CColorTablesTest, AdjustmentIsTheGammaCurveWithAlphaKept)
{
    EXPECT_EQ(AdjustColor(0x00000000u), 0x00000000u);
    EXPECT_EQ(AdjustColor(0xFF000000u), 0xFF000000u);
    EXPECT_EQ(AdjustColor(0x7FFFFFFFu), 0x7FFFFFFFu) << "255 stays 255, alpha kept";
    // 255 x (128/255)^2.2 = 55.98, truncated; 1 falls to 0.
    EXPECT_EQ(AdjustColor(0x12800100u), 0x12370000u);
    std::uint32_t nPrevious = 0;
    for (std::uint32_t v = 0; v < 256; ++v) {
        const std::uint32_t nAdjusted = AdjustColor(v) & 0xFF;
        EXPECT_GE(nAdjusted, nPrevious) << v;
        EXPECT_LE(nAdjusted, v) << v;
        nPrevious = nAdjusted;
    }
}

TEST_F(CColorTablesTest, SetsOutOfRangeReadSetZeroAndAreAdjustedOnce)
{
    EXPECT_EQ(&GetVertexColorSet(63), &GetVertexColorSet(0));
    EXPECT_EQ(&GetVertexColorSet(-1), &GetVertexColorSet(0));
    EXPECT_EQ(&GetTextColorSet(73), &GetTextColorSet(0));
    EXPECT_NE(&GetTextColorSet(72), &GetTextColorSet(0));
    const VertexColorSet before = GetVertexColorSet(7);
    const std::uint32_t nTextBefore = GetTextColorSet(5).m_textColors[0];
    // A second start-up builds the same tables: the sets are not adjusted
    // twice.
    InitColorTables();
    EXPECT_EQ(GetVertexColorSet(7), before);
    EXPECT_EQ(GetTextColorSet(5).m_textColors[0], nTextBefore);

    VertexColorSet set = {0xFF808080u, 0x00FFFFFFu, 0u, 0xFF010203u};
    AdjustColorSet(set);
    EXPECT_EQ(set, (VertexColorSet{0xFF373737u, 0x00FFFFFFu, 0u, 0xFF000000u}));
}

} // namespace
