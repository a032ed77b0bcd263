#pragma once
// Small operations on game texts (raw CP932 bytes with 0x1B escapes and
// caret colour codes) shared by the message system and the screens: display
// width and extent, decimal and full-width number texts, names with an
// appended data message, and the sort order of katakana readings.
// Texts returned as temporary texts live in the rotating temporary pool and
// stay valid until it wraps around.

#include <cstddef>
#include <cstdint>

// Bytes of the shared full-width number buffer.
inline constexpr std::size_t kFullWidthNumberBytes = 21;
// Bytes of a normalised kana reading buffer (one more than the result holds).
inline constexpr std::size_t kKanaReadingBytes = 1024;

struct STextExtent {
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
};

// True for the 63 lead bytes 0x81..0x9F and 0xE0..0xFF.
bool IsShiftJisLeadByte(std::uint8_t nByte);

// Width in half-width units; escapes have no width, caret codes count as
// their three characters. 0 for a null text.
std::int32_t GetTextDisplayWidth(const char* pszText);
// Every character (single- or double-byte) is one cell of fCell; line feeds
// start new lines. The width already in rExtent acts as a minimum; when
// fMaxWidth > 0 the width is capped at it.
void MeasureTextExtent(const char* pszText, float fCell, STextExtent& rExtent, float fMaxWidth);
// Length in bytes; 0 for a null text.
std::size_t GetTextLength(const char* pszText);

// n as "%d" (temporary text).
const char* FormatIntToTempString(std::int32_t n);
// The inline icon escape "^gg~i+1~" of the text renderer (temporary text).
const char* FormatIconEscape(std::int32_t nGroup, std::int32_t nIndex);
// n in full-width digits (data messages 827..836, minus sign 851) in one
// shared buffer. Only the digits up to 10^7 are written.
const char* FormatFullWidthNumber(std::int32_t n);

// The name followed by data message 850 (army unit), 847 (force) or 848
// (title); temporary texts, the empty text for a null name. Coloured: 850
// and 848 colour only the name, 847 the name and the suffix.
const char* AppendMessage850(const char* pszName, bool bColoured);
const char* AppendMessage847(const char* pszName, bool bColoured);
const char* AppendTitleMessage848(const char* pszName, bool bColoured);

// Tie-break kind of a double-byte katakana: small kana 4, long-vowel mark 3,
// semi-voiced 2, voiced 1, anything else 0.
std::int32_t GetKanaKind(const char* pChar);
// Writes the sort form of a katakana reading into a zero-filled buffer of
// nOutBytes bytes (at most nOutBytes - 1 bytes of result): plain forms for
// voiced and small kana, the long-vowel mark as the vowel before it.
void NormalizeKanaReading(const char* pszReading, char* pOut, std::size_t nOutBytes);
// Reading order of the sorted person lists.
bool IsKanaReadingLess(const char* pszA, const char* pszB);
