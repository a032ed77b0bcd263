// Debug text: the words DebugTextWriter records through the device's
// recording side within a frame, decoded back into bindings and rectangles.

#include "engine/gfx/device/DebugTextWriter.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/device/TextureFiles.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vexa;

struct DrawnRect {
    float m_afRect[4];
    float m_afTexture[4];
    std::uint32_t m_nColour;
};
struct Binding {
    std::uint32_t m_nStage, m_nSlot;
    std::uint64_t m_nKey;
    const void* m_pView;
};

class DebugTextTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pSegments = m_pDevice->GetSegments();
        ASSERT_NE(m_pSegments, nullptr);
        ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0));
        m_pRead = m_pSegments->GetCursor()->m_pNext;
        m_writer.m_pDevice = m_pDevice;
        m_writer.m_nLeft = 4;
        m_writer.m_nTop = 2;
        m_writer.m_nCellWidth = 8;
        m_writer.m_nLineHeight = 10;
    }
    void TearDown() override
    {
        if (m_pSegments) {
            m_pDevice->RecordEndFrame(0);
            m_pSegments->EndFrame();
        }
        gfxtest::DeviceTest::TearDown();
    }

    // Decodes what was recorded since the last look.
    void Decode()
    {
        m_rects.clear();
        m_bindings.clear();
        std::uint32_t* const pEnd = m_pSegments->GetCursor()->m_pNext;
        for (std::uint32_t* p = m_pRead; p < pEnd;) {
            const std::uint32_t nWords = DisplayListCommandWords(p);
            ASSERT_NE(nWords, 0u);
            if ((p[0] & 0xFFFF) == kCmdDrawRect) {
                DrawnRect rect;
                for (int i = 0; i < 4; ++i) rect.m_afRect[i] = ReadFloat(p + 1 + i);
                for (int i = 0; i < 4; ++i) rect.m_afTexture[i] = ReadFloat(p + 5 + i);
                rect.m_nColour = p[9];
                m_rects.push_back(rect);
            } else {
                ASSERT_EQ(p[0] & 0xFFFF, kCmdBindTexture);
                m_bindings.push_back({(p[0] >> 16) & 0xFF, p[0] >> 24, ReadQword(p + 1), ReadPointer<void>(p + 3)});
            }
            p += nWords;
        }
        m_pRead = pEnd;
    }
    // The cell of the writer's grid a rectangle was drawn at.
    std::pair<int, int> CellOf(const DrawnRect& rect) const
    {
        return {static_cast<int>(rect.m_afRect[0] - 4) / 8, static_cast<int>(rect.m_afRect[1] - 2) / 10};
    }

    CGraphicsDevice* m_pDevice = nullptr;
    CDisplayListSegments* m_pSegments = nullptr;
    std::uint32_t* m_pRead = nullptr;
    DebugTextWriter m_writer;
    std::vector<DrawnRect> m_rects;
    std::vector<Binding> m_bindings;
};

TEST_F(DebugTextTest, GlyphCellAndColourOfEachCharacter)
{
    struct Case {
        char c;
        bool bDrawn;
        float fU, fV;   // glyph's top-left texture coordinate
        bool bOther;    // drawn in the second colour
    };
    const Case cases[] = {
        {'A', true, 1 / 16.0f, 4 / 16.0f, false},
        {' ', true, 0.0f, 2 / 16.0f, false},
        {'~', true, 14 / 16.0f, 7 / 16.0f, false},
        {'\x7f', true, 15 / 16.0f, 7 / 16.0f, true},
        {'\xe9', true, 9 / 16.0f, 14 / 16.0f, true},
        {'\x1f', false, 0, 0, false}, // below the first printable: a cell, nothing drawn
    };
    m_writer.SetColor(0xFF112233u);
    m_writer.m_nOtherColour = 0xFF445566u;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        const std::uint32_t nColumn = m_writer.m_nColumn;
        m_writer.PutChar(c.c);
        EXPECT_EQ(m_writer.m_nColumn, nColumn + 1);
        Decode();
        ASSERT_EQ(m_rects.size(), c.bDrawn ? 1u : 0u);
        if (!c.bDrawn) continue;
        const DrawnRect& r = m_rects[0];
        EXPECT_EQ(r.m_afRect[0], 4.0f + 8.0f * static_cast<float>(nColumn));
        EXPECT_EQ(r.m_afRect[1], 2.0f);
        EXPECT_EQ(r.m_afRect[2], r.m_afRect[0] + 8.0f);
        EXPECT_EQ(r.m_afRect[3], 12.0f);
        EXPECT_FLOAT_EQ(r.m_afTexture[0], c.fU);
        EXPECT_FLOAT_EQ(r.m_afTexture[1], c.fV);
        EXPECT_FLOAT_EQ(r.m_afTexture[2], c.fU + 1 / 16.0f);
        EXPECT_FLOAT_EQ(r.m_afTexture[3], c.fV + 1 / 16.0f);
        EXPECT_EQ(r.m_nColour, c.bOther ? 0xFF445566u : 0xFF112233u);
    }
}

TEST_F(DebugTextTest, LinesWrapBeforeTheColumnLimitAndNewlinesDrawNothing)
{
    struct Case {
        const char* pszName;
        std::int32_t nLimit;
        const char* pszText;
        std::vector<std::pair<int, int>> cells; // (column, line) of each drawn character
    };
    const Case cases[] = {
        {"eleventh wraps", 10, "ABCDEFGHIJK",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {0, 1}}},
        {"newline", 10, "AB\nC", {{0, 0}, {1, 0}, {0, 1}}},
        {"newline at the limit", 2, "AB\nC", {{0, 0}, {1, 0}, {0, 1}}},
        {"unprinted characters take cells", 3, "\x01\x02\x03" "A", {{0, 1}}},
        {"limit 0: one character a line", 0, "AB", {{0, 1}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_writer.Home();
        m_writer.m_nColumnLimit = c.nLimit;
        m_writer.PutString(c.pszText);
        Decode();
        ASSERT_EQ(m_rects.size(), c.cells.size());
        for (std::size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(CellOf(m_rects[i]), c.cells[i]) << i;
    }
}

TEST_F(DebugTextTest, StringsBindTheGlyphTextureFirst)
{
    TextureSlotTable* const pTable = CreateTextureSlotTable(m_pDevice, nullptr, 2);
    ASSERT_NE(pTable, nullptr);
    TextureDescription glyphs;
    glyphs.m_anSamplerWords[0] = 0x1415;
    glyphs.m_anSamplerWords[1] = 0x30;
    pTable->Slots()[1] = &glyphs;

    struct Case {
        TextureSlotTable* pTable;
        std::int32_t nSlot;
        std::uint64_t nKey;
        bool bBinds; // false: the device holds that binding already
    };
    const Case cases[] = {
        {pTable, 1, 0x00301415u, true},
        {pTable, 2, kDefaultSamplerKey, true},  // beyond the table: no texture
        {pTable, -1, kDefaultSamplerKey, false},
        {nullptr, 0, kDefaultSamplerKey, false},
        {pTable, 1, 0x00301415u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSlot);
        m_writer.m_pGlyphTable = c.pTable;
        m_writer.m_nGlyphSlot = c.nSlot;
        m_writer.PutString("Hi");
        if (!c.bBinds) {
            Decode();
            EXPECT_TRUE(m_bindings.empty());
            EXPECT_EQ(m_rects.size(), 2u);
            continue;
        }
        // The binding is the first command, on pixel slot 0.
        ASSERT_EQ(m_pRead[0] & 0xFFFF, kCmdBindTexture);
        Decode();
        ASSERT_EQ(m_bindings.size(), 1u);
        EXPECT_EQ(m_bindings[0].m_nStage, kPixelStage);
        EXPECT_EQ(m_bindings[0].m_nSlot, 0u);
        EXPECT_EQ(m_bindings[0].m_nKey, c.nKey);
        EXPECT_EQ(m_bindings[0].m_pView, nullptr);
        EXPECT_EQ(m_rects.size(), 2u);
    }
    pTable->Slots()[1] = nullptr;
    pTable->Release();
}

TEST_F(DebugTextTest, PrintfPutLineAndChaining)
{
    TextureSlotTable* const pTable = CreateTextureSlotTable(m_pDevice, nullptr, 1);
    ASSERT_NE(pTable, nullptr);
    TextureDescription glyphs;
    glyphs.m_anSamplerWords[0] = 0x1415;
    pTable->Slots()[0] = &glyphs;
    m_writer.m_pGlyphTable = pTable;
    m_writer.Printf("%d-%s", 42, "ok").PutLine("Z").PutChar('Y');
    Decode();
    // Printf and PutLine each bind; the second finds the texture bound.
    ASSERT_EQ(m_bindings.size(), 1u);
    ASSERT_EQ(m_rects.size(), 7u); // "42-ok", "Z", "Y"
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(CellOf(m_rects[i]), (std::pair<int, int>{int(i), 0})) << i;
    // 'Y' after PutLine starts the next line.
    EXPECT_EQ(CellOf(m_rects[6]), (std::pair<int, int>{0, 1}));
    EXPECT_FLOAT_EQ(m_rects[1].m_afTexture[0], 2 / 16.0f); // '2'

    // A result beyond 1023 characters is cut there.
    m_writer.Home();
    m_writer.m_nColumnLimit = 4096;
    const std::string longText(1500, 'x');
    m_writer.Printf("%s", longText.c_str());
    Decode();
    EXPECT_EQ(m_rects.size(), 1023u);
    m_writer.m_pGlyphTable = nullptr;
    pTable->Slots()[0] = nullptr;
    pTable->Release();
}

TEST_F(DebugTextTest, AWriterWithoutADeviceDrawsNothingAndKeepsItsPlace)
{
    m_writer.m_pDevice = nullptr;
    m_writer.PutString("ABC");
    Decode();
    EXPECT_TRUE(m_rects.empty());
    EXPECT_TRUE(m_bindings.empty());
    EXPECT_EQ(m_writer.m_nColumn, 3u);
}

} // namespace
