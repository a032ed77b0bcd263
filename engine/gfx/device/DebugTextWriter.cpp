#include "engine/gfx/device/DebugTextWriter.h"

#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"

#include <cstdarg>
#include <cstdio>

namespace vexa {

DebugTextWriter& DebugTextWriter::PutChar(char c)
{
    const auto nChar = static_cast<std::uint8_t>(c);
    if (nChar == '\n') {
        NewLine();
        return *this;
    }
    if (static_cast<std::int64_t>(m_nColumn) >= m_nColumnLimit) NewLine();
    if (nChar >= m_nFirstPrintable && nChar <= m_nLastPrintable) {
        const std::int32_t anRect[4] = {
            static_cast<std::int32_t>(m_nColumn) * m_nCellWidth + m_nLeft,
            static_cast<std::int32_t>(m_nLine) * m_nLineHeight + m_nTop,
            static_cast<std::int32_t>(m_nColumn) * m_nCellWidth + m_nLeft + m_nCellWidth,
            static_cast<std::int32_t>(m_nLine) * m_nLineHeight + m_nTop + m_nLineHeight,
        };
        const float fU = static_cast<float>(nChar & 15) * m_fGlyphWidth;
        const float fV = static_cast<float>(nChar >> 4) * m_fGlyphHeight;
        const float afTexture[4] = {fU, fV, fU + m_fGlyphWidth, fV + m_fGlyphHeight};
        const bool bOutside = static_cast<std::uint8_t>(nChar - 32) > 94;
        if (m_pDevice) m_pDevice->RecordDrawRectInt(anRect, afTexture, bOutside ? m_nOtherColour : m_nColour, 0.0f);
    }
    ++m_nColumn;
    return *this;
}

void DebugTextWriter::BindGlyphTexture()
{
    const TextureDescription* pGlyphs = nullptr;
    if (m_pGlyphTable && m_nGlyphSlot >= 0 && m_nGlyphSlot < m_pGlyphTable->m_nSlotCount)
        pGlyphs = m_pGlyphTable->Slots()[m_nGlyphSlot];
    if (m_pDevice) m_pDevice->RecordBindTextureCommand(kPixelStage, 0, pGlyphs);
}

void DebugTextWriter::PutChars(const char* pszText)
{
    if (!pszText) return;
    for (const char* p = pszText; *p; ++p) PutChar(*p);
}

DebugTextWriter& DebugTextWriter::PutString(const char* pszText)
{
    BindGlyphTexture();
    PutChars(pszText);
    return *this;
}

DebugTextWriter& DebugTextWriter::PutLine(const char* pszText)
{
    PutString(pszText);
    NewLine();
    return *this;
}

DebugTextWriter& DebugTextWriter::Printf(const char* pszFormat, ...)
{
    char szText[1024];
    szText[0] = 0;
    if (pszFormat) {
        va_list args;
        va_start(args, pszFormat);
        // A format that cannot be expanded writes nothing.
        if (std::vsnprintf(szText, sizeof szText, pszFormat, args) < 0) szText[0] = 0;
        va_end(args);
    }
    BindGlyphTexture();
    PutChars(szText);
    return *this;
}

} // namespace vexa
