#include "game/services/text/TextUtil.h"

#include "game/services/messages/DataMessages.h"
#include "game/services/random/TempStringPool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::uint8_t ByteAt(const char* p) { return static_cast<std::uint8_t>(*p); }

bool IsHalfWidth(std::uint8_t nByte)
{
    return (nByte >= 0x20 && nByte <= 0x7E) || (nByte >= 0xA1 && nByte <= 0xDF);
}

// Bytes of the escape at p (p[0] is 0x1B): three after "A", "C", "M", "P",
// else two, never past the terminating zero.
std::size_t EscapeLength(const char* p)
{
    const char cLetter = p[1];
    if (cLetter == '\0') return 1;
    if (cLetter == 'A' || cLetter == 'C' || cLetter == 'M' || cLetter == 'P') return p[2] == '\0' ? 2 : 3;
    return 2;
}

// A double-byte character's length, cut at the terminator.
std::size_t LeadLength(const char* p) { return p[1] == '\0' ? 1 : 2; }

std::uint16_t Code(const char* p)
{
    return static_cast<std::uint16_t>((ByteAt(p) << 8) | ByteAt(p + 1));
}

struct SKanaPair {
    std::uint16_t m_nFrom;
    std::uint16_t m_nTo;
};

// Voiced, semi-voiced and small katakana to their plain forms.
constexpr SKanaPair kPlainForms[] = {
    {0x8340, 0x8341}, {0x8342, 0x8343}, {0x8344, 0x8345}, {0x8346, 0x8347}, {0x8348, 0x8349}, // ァィゥェォ
    {0x834B, 0x834A}, {0x834D, 0x834C}, {0x834F, 0x834E}, {0x8351, 0x8350}, {0x8353, 0x8352}, // ガギグゲゴ
    {0x8355, 0x8354}, {0x8357, 0x8356}, {0x8359, 0x8358}, {0x835B, 0x835A}, {0x835D, 0x835C}, // ザジズゼゾ
    {0x835F, 0x835E}, {0x8361, 0x8360}, {0x8362, 0x8363}, {0x8364, 0x8363}, {0x8366, 0x8365}, // ダヂッヅデ
    {0x8368, 0x8367},                                                                         // ド
    {0x836F, 0x836E}, {0x8370, 0x836E}, {0x8372, 0x8371}, {0x8373, 0x8371}, {0x8375, 0x8374}, // バパビピブ
    {0x8376, 0x8374}, {0x8378, 0x8377}, {0x8379, 0x8377}, {0x837B, 0x837A}, {0x837C, 0x837A}, // プベペボポ
    {0x8383, 0x8384}, {0x8385, 0x8386}, {0x8387, 0x8388}, {0x838E, 0x838F},                   // ャュョヮ
};

constexpr std::uint16_t kA = 0x8341, kI = 0x8343, kU = 0x8345, kE = 0x8347, kO = 0x8349, kN = 0x8393;
// The vowel a long-vowel mark after a kana stands for.
constexpr SKanaPair kVowels[] = {
    {0x8341, kA}, {0x834A, kA}, {0x8354, kA}, {0x835E, kA}, {0x8369, kA}, // アカサタナ
    {0x836E, kA}, {0x837D, kA}, {0x8384, kA}, {0x8389, kA}, {0x838F, kA}, // ハマヤラワ
    {0x8343, kI}, {0x834C, kI}, {0x8356, kI}, {0x8360, kI}, {0x836A, kI}, // イキシチニ
    {0x8371, kI}, {0x837E, kI}, {0x838A, kI}, {0x8390, kI},               // ヒミリヰ
    {0x8345, kU}, {0x834E, kU}, {0x8358, kU}, {0x8363, kU}, {0x836B, kU}, // ウクスツヌ
    {0x8374, kU}, {0x8380, kU}, {0x8386, kU}, {0x838B, kU},               // フムユル
    {0x8347, kE}, {0x8350, kE}, {0x835A, kE}, {0x8365, kE}, {0x836C, kE}, // エケセテネ
    {0x8377, kE}, {0x8381, kE}, {0x838C, kE}, {0x8391, kE},               // ヘメレヱ
    {0x8349, kO}, {0x8352, kO}, {0x835C, kO}, {0x8367, kO}, {0x836D, kO}, // オコソトノ
    {0x837A, kO}, {0x8382, kO}, {0x8388, kO}, {0x838D, kO}, {0x8392, kO}, // ホモヨロヲ
    {kN, kN},                                                             // ン
};

constexpr std::uint16_t kLongVowelMark = 0x815B;

bool Lookup(const SKanaPair* pBegin, const SKanaPair* pEnd, std::uint16_t nCode, std::uint16_t& rOut)
{
    const SKanaPair* pFound = std::find_if(pBegin, pEnd, [nCode](const SKanaPair& p) { return p.m_nFrom == nCode; });
    if (pFound == pEnd) return false;
    rOut = pFound->m_nTo;
    return true;
}

const char* AppendMessage(const char* pszName, std::int32_t nMessage, const char* pszColouredFormat, bool bColoured)
{
    char* pszOut = TakeTempStringBuffer(GetTempStringPool());
    if (pszName == nullptr) {
        pszOut[0] = '\0';
        return pszOut;
    }
    std::snprintf(pszOut, kTempStringBufferBytes, bColoured ? pszColouredFormat : "%s%s", pszName,
                  GetMessageText(nMessage));
    return pszOut;
}

} // namespace

bool IsShiftJisLeadByte(std::uint8_t nByte)
{
    return (nByte >= 0x81 && nByte <= 0x9F) || nByte >= 0xE0;
}

std::int32_t GetTextDisplayWidth(const char* pszText)
{
    if (pszText == nullptr) return 0;
    std::int32_t nWidth = 0;
    const char* p = pszText;
    while (*p != '\0') {
        const std::uint8_t nByte = ByteAt(p);
        if (nByte == 0x1B) {
            p += EscapeLength(p);
        } else if (IsHalfWidth(nByte)) {
            nWidth += 1;
            p += 1;
        } else if (IsShiftJisLeadByte(nByte)) {
            nWidth += 2;
            p += LeadLength(p);
        } else {
            p += 1;
        }
    }
    return nWidth;
}

void MeasureTextExtent(const char* pszText, float fCell, STextExtent& rExtent, float fMaxWidth)
{
    float fLine = 0.0f;
    float fHeight = fCell;
    const char* p = pszText != nullptr ? pszText : "";
    while (*p != '\0') {
        const std::uint8_t nByte = ByteAt(p);
        if (nByte == 0x1B) {
            p += EscapeLength(p);
        } else if (nByte == '^') {
            // A colour code "^0n" or a shorter caret code; no width.
            if (p[1] == '\0') p += 1;
            else if (p[1] == '0' && p[2] != '\0') p += 3;
            else p += 2;
        } else if (nByte == 0x0A) {
            rExtent.m_nWidth = std::max(rExtent.m_nWidth, static_cast<std::int32_t>(fLine));
            fLine = 0.0f;
            fHeight += fCell;
            p += 1;
        } else {
            fLine += fCell;
            p += IsShiftJisLeadByte(nByte) ? LeadLength(p) : 1;
        }
    }
    rExtent.m_nWidth = std::max(rExtent.m_nWidth, static_cast<std::int32_t>(fLine));
    rExtent.m_nHeight = static_cast<std::int32_t>(fHeight);
    if (fMaxWidth > 0.0f) rExtent.m_nWidth = std::min(rExtent.m_nWidth, static_cast<std::int32_t>(fMaxWidth));
}

std::size_t GetTextLength(const char* pszText)
{
    return pszText == nullptr ? 0 : std::strlen(pszText);
}

const char* FormatIntToTempString(std::int32_t n)
{
    char* pszOut = TakeTempStringBuffer(GetTempStringPool());
    std::snprintf(pszOut, kTempStringBufferBytes, "%d", static_cast<int>(n));
    return pszOut;
}

const char* FormatIconEscape(std::int32_t nGroup, std::int32_t nIndex)
{
    char* pszOut = TakeTempStringBuffer(GetTempStringPool());
    std::snprintf(pszOut, kTempStringBufferBytes, "^%02d~%lld~", static_cast<int>(nGroup),
                  static_cast<long long>(nIndex) + 1);
    return pszOut;
}

const char* FormatFullWidthNumber(std::int32_t n)
{
    static char s_szBuffer[kFullWidthNumberBytes];
    std::memset(s_szBuffer, 0, sizeof(s_szBuffer));
    std::size_t nWritten = 0;
    // Every piece goes at byte 2 x (characters written so far), cut to the buffer.
    const auto place = [&nWritten](const char* pszPiece) {
        const std::size_t nAt = 2 * nWritten;
        ++nWritten;
        if (nAt >= kFullWidthNumberBytes - 1) return;
        std::snprintf(s_szBuffer + nAt, kFullWidthNumberBytes - nAt, "%s", pszPiece);
    };
    std::int64_t nValue = n;
    if (nValue < 0) {
        place(GetMessageText(851));
        nValue = -nValue;
    }
    // Only the digits from 10^7 down are written: the buffer was sized for
    // eight digits, so larger numbers lose their leading digits.
    bool bStarted = false;
    for (std::int64_t nPower = 10000000; nPower >= 1; nPower /= 10) {
        const std::int32_t nDigit = static_cast<std::int32_t>((nValue / nPower) % 10);
        if (nDigit == 0 && !bStarted && nPower != 1) continue;
        bStarted = true;
        place(GetMessageText(827 + nDigit));
    }
    return s_szBuffer;
}

const char* AppendMessage850(const char* pszName, bool bColoured)
{
    return AppendMessage(pszName, 850, "^02%s^00%s", bColoured);
}

const char* AppendMessage847(const char* pszName, bool bColoured)
{
    return AppendMessage(pszName, 847, "^02%s%s^00", bColoured);
}

const char* AppendTitleMessage848(const char* pszName, bool bColoured)
{
    return AppendMessage(pszName, 848, "^02%s^00%s", bColoured);
}

std::int32_t GetKanaKind(const char* pChar)
{
    if (pChar == nullptr || pChar[0] == '\0' || pChar[1] == '\0') return 0;
    const std::uint16_t nCode = Code(pChar);
    if (nCode == kLongVowelMark) return 3;
    switch (nCode) {
    case 0x8340: case 0x8342: case 0x8344: case 0x8346: case 0x8348: // ァィゥェォ
    case 0x8362: case 0x8383: case 0x8385: case 0x8387: case 0x838E: // ッャュョヮ
        return 4;
    case 0x8370: case 0x8373: case 0x8376: case 0x8379: case 0x837C: // パピプペポ
        return 2;
    case 0x834B: case 0x834D: case 0x834F: case 0x8351: case 0x8353: // ガギグゲゴ
    case 0x8355: case 0x8357: case 0x8359: case 0x835B: case 0x835D: // ザジズゼゾ
    case 0x835F: case 0x8361: case 0x8364: case 0x8366: case 0x8368: // ダヂヅデド
    case 0x836F: case 0x8372: case 0x8375: case 0x8378: case 0x837B: // バビブベボ
        return 1;
    default:
        return 0;
    }
}

void NormalizeKanaReading(const char* pszReading, char* pOut, std::size_t nOutBytes)
{
    if (pszReading == nullptr || pOut == nullptr || nOutBytes < 3) return;
    std::size_t nOut = 0;
    // Two bytes a step; a reading of odd length ends at its terminator
    // instead of stepping over it.
    for (const char* p = pszReading; p[0] != '\0' && p[1] != '\0' && nOut + 2 < nOutBytes; p += 2) {
        const std::uint16_t nCode = Code(p);
        std::uint16_t nResult = nCode;
        std::uint16_t nMapped = 0;
        if (Lookup(std::begin(kPlainForms), std::end(kPlainForms), nCode, nMapped)) {
            nResult = nMapped;
        } else if (nCode == kLongVowelMark && nOut > 0 &&
                   Lookup(std::begin(kVowels), std::end(kVowels), Code(pOut + nOut - 2), nMapped)) {
            nResult = nMapped;
        }
        pOut[nOut] = static_cast<char>(nResult >> 8);
        pOut[nOut + 1] = static_cast<char>(nResult & 0xFF);
        nOut += 2;
    }
}

bool IsKanaReadingLess(const char* pszA, const char* pszB)
{
    if (pszA == nullptr || pszB == nullptr) return false;
    if (std::strcmp(pszA, pszB) == 0) return false;
    char szA[kKanaReadingBytes] = {};
    char szB[kKanaReadingBytes] = {};
    NormalizeKanaReading(pszA, szA, sizeof(szA));
    NormalizeKanaReading(pszB, szB, sizeof(szB));
    for (std::size_t i = 0; i < kKanaReadingBytes; ++i) {
        const std::uint8_t nA = static_cast<std::uint8_t>(szA[i]);
        const std::uint8_t nB = static_cast<std::uint8_t>(szB[i]);
        if (nA != nB) return nA < nB;
    }
    if (pszA[0] == '\0') return false;
    // Same sort form: the kinds of the characters decide, last pair first.
    std::size_t nPairs = 0;
    while (pszA[2 * nPairs] != '\0' && pszA[2 * nPairs + 1] != '\0' && pszB[2 * nPairs] != '\0' &&
           pszB[2 * nPairs + 1] != '\0')
        ++nPairs;
    while (nPairs > 0) {
        --nPairs;
        const std::int32_t nKindA = GetKanaKind(pszA + 2 * nPairs);
        const std::int32_t nKindB = GetKanaKind(pszB + 2 * nPairs);
        if (nKindA != nKindB) return nKindA < nKindB;
    }
    return false;
}
