#include "game/services/baselib/TextConversion.h"

#include "game/services/random/TempStringPool.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The converter's name for a code page; empty when it has none.
std::string EncodingName(int nCodePage)
{
    if (nCodePage == kCodePageDefault || nCodePage == kCodePageAnsi) nCodePage = kCodePageShiftJis;
    if (nCodePage == kCodePageUtf8) return "UTF-8";
    if (nCodePage <= 0) return {};
    return "CP" + std::to_string(nCodePage);
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

char* ConvertWideToMultiByte(std::u16string_view text, int nCodePage)
{
    char* const pBuffer = TakeTempStringBuffer(GetTempStringPool());
    const std::string szEncoding = EncodingName(nCodePage);
    if (szEncoding.empty()) return pBuffer;
    const iconv_t converter = ::iconv_open(szEncoding.c_str(), "UTF-16LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) return pBuffer;

    // The input as UTF-16LE bytes, whatever the machine's byte order.
    std::string input;
    input.reserve(text.size() * 2);
    for (const char16_t c : text) {
        input += static_cast<char>(c & 0xFF);
        input += static_cast<char>(c >> 8);
    }

    char* pIn = input.data();
    std::size_t nInLeft = input.size();
    char* pOut = pBuffer;
    std::size_t nOutLeft = kTempStringBufferBytes - 1;
    while (nInLeft > 0) {
        if (::iconv(converter, &pIn, &nInLeft, &pOut, &nOutLeft) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break; // E2BIG: the buffer is full
        // A character the code page lacks, or a broken surrogate: '?' in its
        // place, and on past it (a pair as one character).
        if (nOutLeft == 0) break;
        *pOut++ = '?';
        --nOutLeft;
        const std::size_t nUnit = (pIn - input.data()) / 2;
        const bool bPair =
            nUnit + 1 < text.size() && IsHighSurrogate(text[nUnit]) && IsLowSurrogate(text[nUnit + 1]);
        const std::size_t nSkip = bPair ? 4 : 2;
        pIn += nSkip;
        nInLeft -= nSkip;
    }
    ::iconv_close(converter);
    *pOut = '\0';
    return pBuffer;
}
