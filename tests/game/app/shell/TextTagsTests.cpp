#include "game/app/shell/TextTags.h"

#include "game/data/world/ColorTables.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A drawer that records what a tag asks of it.
class CRecordingDrawer final : public ITextTagDrawer {
public:
    void HandleTag(std::int32_t nType, std::u16string_view text) override
    {
        m_handled.emplace_back(nType, std::u16string(text));
    }
    void SetSingleColor(std::uint32_t nColor) override { m_singleColors.push_back(nColor); }
    void SetColorSlot(int nSlot, std::uint32_t nColor) override { m_slots.emplace_back(nSlot, nColor); }
    float GetScaleX() const override { return 1.5f; }
    float GetScaleY() const override { return 0.5f; }
    void PlaceInline(InlineDrawCallback pDraw, const SInlinePicture& picture, float fWidth, float fHeight) override
    {
        m_pDraw = pDraw;
        m_inline = picture;
        m_fWidth = fWidth;
        m_fHeight = fHeight;
    }
    void DrawTexturedQuad(const STexturedQuad& quad) override { m_quads.push_back(quad); }

    std::vector<std::pair<std::int32_t, std::u16string>> m_handled;
    std::vector<std::uint32_t> m_singleColors;
    std::vector<std::pair<int, std::uint32_t>> m_slots;
    InlineDrawCallback m_pDraw = nullptr;
    SInlinePicture m_inline;
    float m_fWidth = 0;
    float m_fHeight = 0;
    std::vector<STexturedQuad> m_quads;
};

using Slots = std::vector<std::pair<int, std::uint32_t>>;

// The first row of a colour set in the drawer's order of calls.
Slots SetSlots(int nSet)
{
    const STextColorSet& set = GetTextColorSet(nSet);
    Slots slots;
    for (const int nSlot : {2, 0, 3, 1}) slots.emplace_back(nSlot, set.m_textColors[static_cast<std::size_t>(nSlot)]);
    return slots;
}

TEST(TextTags, ColourTagsSetTheDrawersSlotsFromTheirSetsOrNumbers)
{
    InitColorTables();
    struct Case {
        std::int32_t m_nType;
        std::u16string m_text;
        Slots m_slots;
        std::vector<std::uint32_t> m_single;
    };
    const Case cases[] = {
        {1, u"", SetSlots(0), {}},
        {2, u"", SetSlots(38), {}},
        {3, u"", SetSlots(40), {}},
        {5, u"", SetSlots(39), {}},
        {4, u"", {}, {0xFF6018FFu}},
        {6, u"", {}, {0xFF77FF8Du}},
        {7, u"12", SetSlots(11), {}},
        {7, u"0", SetSlots(0), {}},   // set -1 is not in the table: set 0
        {7, u"999", SetSlots(0), {}}, // nor set 998
        {8, u"255", {{0, 255u}, {1, 255u}, {2, 255u}, {3, 255u}}, {}},
        {8, u"-1", {{0, 0xFFFFFFFFu}, {1, 0xFFFFFFFFu}, {2, 0xFFFFFFFFu}, {3, 0xFFFFFFFFu}}, {}},
        {10, u"5", {}, {}},
        {-1, u"5", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_nType);
        CRecordingDrawer drawer;
        ApplyTextTag({&drawer, c.m_nType, c.m_text});
        EXPECT_EQ(drawer.m_slots, c.m_slots);
        EXPECT_EQ(drawer.m_singleColors, c.m_single);
        EXPECT_TRUE(drawer.m_handled.empty());
    }
    EXPECT_NE(SetSlots(38), SetSlots(0)) << "the sets differ, so the cases tell them apart";

    CRecordingDrawer drawer;
    ApplyTextTag({&drawer, 0, u"own"});
    ASSERT_EQ(drawer.m_handled.size(), 1u);
    EXPECT_EQ(drawer.m_handled[0].second, u"own");
    ApplyTextTag({nullptr, 1, u""}); // no drawer: nothing
}

TEST(TextTags, TagNumbersAreReadAsDecimalNumbers)
{
    const std::pair<std::u16string, std::int32_t> cases[] = {
        {u"42", 42},          {u"  7x", 7},         {u"-15", -15},         {u"+3", 3},   {u"", 0},
        {u"abc", 0},          {u"4\u30002", 4},      {u"2147483647", 2147483647},
        {u"99999999999", 2147483647},               {u"-99999999999", INT32_MIN},
    };
    for (const auto& [text, nExpected] : cases) EXPECT_EQ(ReadTagNumber(text), nExpected);
}

// An inline picture: without UI resources the picture tag places nothing;
// the draw callback draws a ready picture as a quad of its scaled size
// (truncated), its corners mapped into its rectangle of a larger texture.
TEST(TextTags, InlinePicturesDrawAsScaledQuadsOnceReady)
{
    CRecordingDrawer drawer;
    ApplyTextTag({&drawer, 9, u"3"});
    EXPECT_EQ(drawer.m_pDraw, nullptr) << "no UI pictures yet";

    const int texture = 0;
    SUiPicture picture{&texture, 21, 11, 1, true, {0.25f, 0.5f, 0.75f, 1.0f}};
    const SInlinePicture placed{&picture, drawer.GetScaleX(), drawer.GetScaleY()};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const std::uint32_t colors[4] = {1, 2, 3, 4};
    DrawInlinePicture(drawer, placed, uv, colors);
    ASSERT_EQ(drawer.m_quads.size(), 1u);
    const STexturedQuad& quad = drawer.m_quads[0];
    EXPECT_EQ(quad.m_pTexture, &texture);
    EXPECT_EQ(quad.m_nWidth, 31) << "21 x 1.5 truncated";
    EXPECT_EQ(quad.m_nHeight, 5) << "11 x 0.5 truncated";
    const float mapped[4][2] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1.0f}, {0.75f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad.m_afUv[i][0], mapped[i][0]) << i;
        EXPECT_FLOAT_EQ(quad.m_afUv[i][1], mapped[i][1]) << i;
        EXPECT_EQ(quad.m_anColors[i], colors[i]);
    }

    picture.m_bPartOfTexture = false;
    DrawInlinePicture(drawer, placed, uv, colors);
    ASSERT_EQ(drawer.m_quads.size(), 2u);
    EXPECT_FLOAT_EQ(drawer.m_quads[1].m_afUv[3][0], 1.0f) << "a whole texture keeps its coordinates";

    picture.m_nReady = 0;
    DrawInlinePicture(drawer, placed, uv, colors);
    DrawInlinePicture(drawer, SInlinePicture{}, uv, colors);
    EXPECT_EQ(drawer.m_quads.size(), 2u) << "nothing for a picture not ready or missing";
}

} // namespace
