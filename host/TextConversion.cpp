#include "host/TextConversion.h"

#include "host/Error.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace host {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool Fail(std::uint32_t error, void* pOut, std::size_t nCapacity, std::size_t unitSize)
{
    if (pOut != nullptr && nCapacity > 0) {
        if (unitSize == 1) {
            static_cast<char*>(pOut)[0] = '\0';
        } else {
            static_cast<char16_t*>(pOut)[0] = u'\0';
        }
    }
    SetLastError(error);
    return false;
}

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Decodes one UTF-8 character at text[at]; false for an invalid, overlong or
// cut sequence and for encoded surrogates.
bool DecodeUtf8(std::string_view text, std::size_t& at, char32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++at;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (text.size() - at < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > kMaxCodePoint || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    at += length;
    return true;
}

bool Utf8ToUtf16(std::string_view text, char16_t* pOut, std::size_t nCapacity, std::size_t* pLength)
{
    std::size_t written = 0;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        if (!DecodeUtf8(text, at, c)) return Fail(kErrorNoUnicodeTranslation, pOut, nCapacity, 2);
        const std::size_t units = c >= 0x10000 ? 2 : 1;
        if (nCapacity - written <= units) return Fail(kErrorInsufficientBuffer, pOut, nCapacity, 2);
        if (units == 2) {
            c -= 0x10000;
            pOut[written++] = static_cast<char16_t>(0xD800 + (c >> 10));
            pOut[written++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            pOut[written++] = static_cast<char16_t>(c);
        }
    }
    pOut[written] = u'\0';
    if (pLength != nullptr) *pLength = written;
    return true;
}

// In the replacing mode an unpaired surrogate becomes '?' and a character
// that does not fit ends the text.
bool Utf16ToUtf8(std::u16string_view text, char* pOut, std::size_t nCapacity, EUnconvertible unconvertible,
                 std::size_t* pLength)
{
    const bool bReplace = unconvertible == EUnconvertible::kReplace;
    std::size_t written = 0;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = text[at++];
        bool bBroken = false;
        if (IsHighSurrogate(c)) {
            if (at == text.size() || !IsLowSurrogate(text[at])) {
                bBroken = true;
            } else {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[at++]) - 0xDC00);
            }
        } else if (IsLowSurrogate(c)) {
            bBroken = true;
        }
        if (bBroken && !bReplace) return Fail(kErrorNoUnicodeTranslation, pOut, nCapacity, 1);
        unsigned char bytes[4];
        std::size_t count = 0;
        if (bBroken) {
            bytes[count++] = '?';
        } else if (c < 0x80) {
            bytes[count++] = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            bytes[count++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[count++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[count++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[count++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[count++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            bytes[count++] = static_cast<unsigned char>(0xF0 | (c >> 18));
            bytes[count++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[count++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[count++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        if (nCapacity - written <= count) {
            if (bReplace) break;
            return Fail(kErrorInsufficientBuffer, pOut, nCapacity, 1);
        }
        for (std::size_t i = 0; i < count; ++i) pOut[written++] = static_cast<char>(bytes[i]);
    }
    pOut[written] = '\0';
    if (pLength != nullptr) *pLength = written;
    return true;
}

// One iconv descriptor per thread and direction, opened on first use: a
// descriptor carries shift state and must not be shared between threads.
class CIconv {
public:
    CIconv() = default;
    CIconv(const char* to, const char* from) : m_handle(::iconv_open(to, from)) {}
    ~CIconv() { Close(); }
    // Closes the descriptor held and opens one for the new pair.
    void Reopen(const char* to, const char* from)
    {
        Close();
        m_handle = ::iconv_open(to, from);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    bool IsOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t GetHandle() const { return m_handle; }

    // Converts all of the input; returns the bytes written or -1 with errno.
    std::ptrdiff_t Convert(const char* pIn, std::size_t nIn, char* pOut, std::size_t nOut)
    {
        ::iconv(m_handle, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        char* in = const_cast<char*>(pIn);
        char* out = pOut;
        std::size_t inLeft = nIn;
        std::size_t outLeft = nOut;
        if (::iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return -1;
        if (::iconv(m_handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) return -1;
        return out - pOut;
    }

private:
    void Close()
    {
        if (IsOpen()) ::iconv_close(m_handle);
        m_handle = reinterpret_cast<iconv_t>(-1);
    }

    iconv_t m_handle = reinterpret_cast<iconv_t>(-1);
};

CIconv& Cp932ToUtf16Converter()
{
    thread_local CIconv converter("UTF-16LE", "CP932");
    return converter;
}

CIconv& Utf16ToCp932Converter()
{
    thread_local CIconv converter("CP932", "UTF-16LE");
    return converter;
}

// The converter out of UTF-16 for a code page other than CP932 and UTF-8:
// the last one asked for on this thread is kept open. Null when the system
// converter does not know the code page.
CIconv* Utf16ToOtherConverter(std::uint32_t nCodePage)
{
    thread_local std::uint32_t s_nCodePage = 0; // 0: none opened yet
    thread_local CIconv s_converter;
    if (s_nCodePage != nCodePage) {
        char szName[16];
        std::snprintf(szName, sizeof szName, "CP%u", static_cast<unsigned>(nCodePage));
        s_converter.Reopen(szName, "UTF-16LE");
        s_nCodePage = nCodePage;
    }
    return s_converter.IsOpen() ? &s_converter : nullptr;
}

char16_t FromLittleEndian(char16_t unit)
{
    if constexpr (std::endian::native == std::endian::little) return unit;
    return static_cast<char16_t>((unit >> 8) | (unit << 8));
}

std::uint32_t ErrorOfIconv()
{
    return errno == E2BIG ? kErrorInsufficientBuffer : kErrorNoUnicodeTranslation;
}

bool Cp932ToUtf16(std::string_view text, char16_t* pOut, std::size_t nCapacity, std::size_t* pLength)
{
    CIconv& converter = Cp932ToUtf16Converter();
    if (!converter.IsOpen()) return Fail(kErrorNotSupported, pOut, nCapacity, 2);
    const std::ptrdiff_t bytes =
        converter.Convert(text.data(), text.size(), reinterpret_cast<char*>(pOut), (nCapacity - 1) * 2);
    if (bytes < 0) return Fail(ErrorOfIconv(), pOut, nCapacity, 2);
    const std::size_t units = static_cast<std::size_t>(bytes) / 2;
    for (std::size_t i = 0; i < units; ++i) pOut[i] = FromLittleEndian(pOut[i]);
    pOut[units] = u'\0';
    if (pLength != nullptr) *pLength = units;
    return true;
}

bool Utf16ThroughIconv(CIconv& converter, std::u16string_view text, char* pOut, std::size_t nCapacity,
                       EUnconvertible unconvertible, std::size_t* pLength)
{
    const bool bReplace = unconvertible == EUnconvertible::kReplace;
    const iconv_t handle = converter.GetHandle();
    ::iconv(handle, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    // iconv reads little-endian bytes; the units are copied into that order
    // in pieces so that no buffer is allocated.
    constexpr std::size_t kPiece = 256;
    char16_t piece[kPiece];
    char* out = pOut;
    std::size_t outLeft = nCapacity - 1;
    bool bFull = false;
    for (std::size_t at = 0; at < text.size() && !bFull;) {
        std::size_t count = std::min(kPiece, text.size() - at);
        // Keep a surrogate pair in one piece.
        if (count < text.size() - at && IsHighSurrogate(text[at + count - 1]) && count > 1) --count;
        for (std::size_t i = 0; i < count; ++i) piece[i] = FromLittleEndian(text[at + i]);
        char* in = reinterpret_cast<char*>(piece);
        std::size_t inLeft = count * 2;
        while (inLeft > 0) {
            if (::iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG && bReplace) {
                bFull = true;
                break;
            }
            if (!bReplace) return Fail(ErrorOfIconv(), pOut, nCapacity, 1);
            // A character the code page lacks, or a broken surrogate (also
            // one cut off at the end): '?' in its place, and on past it.
            if (outLeft == 0) {
                bFull = true;
                break;
            }
            *out++ = '?';
            --outLeft;
            const std::size_t unit = at + static_cast<std::size_t>(in - reinterpret_cast<char*>(piece)) / 2;
            const bool bPair = unit + 1 < text.size() && IsHighSurrogate(text[unit]) && IsLowSurrogate(text[unit + 1]);
            const std::size_t skip = bPair ? 4 : 2;
            in += skip;
            inLeft -= skip;
        }
        at += count;
    }
    // A strict conversion ends in the initial shift state; the replacing one
    // keeps to what fitted.
    if (!bReplace && ::iconv(handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
        return Fail(ErrorOfIconv(), pOut, nCapacity, 1);
    *out = '\0';
    if (pLength != nullptr) *pLength = static_cast<std::size_t>(out - pOut);
    return true;
}

} // namespace

bool MultiByteToUtf16(ECodePage codePage, std::string_view text, char16_t* pOut, std::size_t nCapacity,
                      std::size_t* pLength)
{
    if (pOut == nullptr || nCapacity == 0) return Fail(kErrorInsufficientBuffer, nullptr, 0, 2);
    return codePage == ECodePage::kUtf8 ? Utf8ToUtf16(text, pOut, nCapacity, pLength)
                                        : Cp932ToUtf16(text, pOut, nCapacity, pLength);
}

bool Utf16ToMultiByte(ECodePage codePage, std::u16string_view text, char* pOut, std::size_t nCapacity,
                      std::size_t* pLength)
{
    if (pOut == nullptr || nCapacity == 0) return Fail(kErrorInsufficientBuffer, nullptr, 0, 1);
    return Utf16ToCodePage(codePage == ECodePage::kUtf8 ? kCodePageUtf8 : kCodePageShiftJis, text, pOut, nCapacity,
                           EUnconvertible::kFail, pLength);
}

bool Utf16ToCodePage(std::uint32_t nCodePage, std::u16string_view text, char* pOut, std::size_t nCapacity,
                     EUnconvertible unconvertible, std::size_t* pLength)
{
    if (pOut == nullptr || nCapacity == 0) return Fail(kErrorInsufficientBuffer, nullptr, 0, 1);
    if (nCodePage == kCodePageUtf8) return Utf16ToUtf8(text, pOut, nCapacity, unconvertible, pLength);
    if (nCodePage == kCodePageShiftJis) {
        CIconv& converter = Utf16ToCp932Converter();
        if (!converter.IsOpen()) return Fail(kErrorNotSupported, pOut, nCapacity, 1);
        return Utf16ThroughIconv(converter, text, pOut, nCapacity, unconvertible, pLength);
    }
    CIconv* const pConverter = Utf16ToOtherConverter(nCodePage);
    if (pConverter == nullptr) return Fail(kErrorInvalidParameter, pOut, nCapacity, 1);
    return Utf16ThroughIconv(*pConverter, text, pOut, nCapacity, unconvertible, pLength);
}

} // namespace host
