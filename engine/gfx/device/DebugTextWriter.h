#pragma once
// Debug text on screen: characters drawn as textured screen rectangles on a
// fixed grid, through the device's display list. The glyph texture is a
// 16 x 16 grid of glyphs: character c sits in column c & 15 and row c >> 4.
// A line wraps before the column limit; a newline starts the next line
// without drawing. Characters outside the printable range take a cell but
// draw nothing; characters beyond 126 draw in the second colour.
//
// Main thread only (it records). Without a device nothing is drawn; the
// binding is recorded only when the device's shadow holds another texture
// at pixel slot 0.

#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class TextureSlotTable;

class DebugTextWriter {
public:
    explicit DebugTextWriter(CGraphicsDevice* pDevice = nullptr) : m_pDevice(pDevice) {}

    // Draws one character at the current cell and advances the column.
    DebugTextWriter& PutChar(char c);
    // Binds the glyph texture to pixel slot 0, then PutChar for each
    // character (a null text writes nothing after the binding).
    DebugTextWriter& PutString(const char* pszText);
    // PutString, then the next line.
    DebugTextWriter& PutLine(const char* pszText);
    // Formats by printf rules into 1024 characters (a longer result is cut
    // to 1023), binds the glyph texture and writes the characters.
    DebugTextWriter& Printf(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    DebugTextWriter& SetColor(std::uint32_t nColour)
    {
        m_nColour = nColour;
        return *this;
    }
    // Starts again at line 0, column 0.
    void Home()
    {
        m_nLine = 0;
        m_nColumn = 0;
    }

    std::int32_t m_nColumnLimit = 80;   // a line wraps before this column
    std::int32_t m_nLeft = 0;           // origin, screen pixels
    std::int32_t m_nTop = 0;
    std::int32_t m_nCellWidth = 8;      // pixels
    std::int32_t m_nLineHeight = 8;
    float m_fGlyphWidth = 1.0f / 16;    // texture coordinates
    float m_fGlyphHeight = 1.0f / 16;
    std::uint32_t m_nColour = 0xFFFFFFFFu;      // ARGB
    std::uint32_t m_nOtherColour = 0xFFFFFF00u; // characters outside 32-126
    TextureSlotTable* m_pGlyphTable = nullptr;  // null: no texture bound
    std::int32_t m_nGlyphSlot = 0;
    CGraphicsDevice* m_pDevice = nullptr;
    std::uint8_t m_nFirstPrintable = 32;
    std::uint8_t m_nLastPrintable = 255;
    std::uint32_t m_nLine = 0;
    std::uint32_t m_nColumn = 0;

private:
    void NewLine()
    {
        ++m_nLine;
        m_nColumn = 0;
    }
    void BindGlyphTexture();
    void PutChars(const char* pszText);
};

} // namespace vexa
