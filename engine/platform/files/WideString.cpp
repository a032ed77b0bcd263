#include "engine/platform/files/WideString.h"

#include "engine/platform/files/FileTypes.h"

#include <cstring>
#include <string_view>

namespace vexa {
namespace {

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

char16_t ToUpperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Upper-case mapping of the wildcard match: ASCII, Latin-1 and full-width
// Latin letters.
char16_t ToUpperLetter(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) || (c >= 0xFF41 && c <= 0xFF5A))
        return static_cast<char16_t>(c - 0x20);
    return c;
}

// Length of a terminated text, stopping at the terminator only.
std::size_t TerminatedLength(const char16_t* s)
{
    std::size_t n = 0;
    while (s[n] != u'\0') ++n;
    return n;
}

template <typename Map>
bool WideEqualMapped(const char16_t* a, const char16_t* b, Map map)
{
    if (a == nullptr || b == nullptr) return a == b;
    for (;;) {
        const bool bEndA = IsWideControl(*a);
        const bool bEndB = IsWideControl(*b);
        if (bEndA || bEndB) return bEndA && bEndB;
        if (map(*a) != map(*b)) return false;
        ++a;
        ++b;
    }
}

} // namespace

bool IsWideControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::size_t WideCharUnits(const char16_t* p)
{
    return (IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) ? 2 : 1;
}

const char16_t* WideNextChar(const char16_t* p)
{
    if (IsWideControl(*p)) return p;
    return p + WideCharUnits(p);
}

std::size_t WideLength(const char16_t* s)
{
    if (s == nullptr) return 0;
    std::size_t n = 0;
    while (!IsWideControl(s[n])) ++n;
    return n;
}

std::ptrdiff_t WideFindFirst(const char16_t* s, char16_t c)
{
    if (s == nullptr) return -1;
    for (const char16_t* p = s; !IsWideControl(*p); p = WideNextChar(p)) {
        if (WideCharUnits(p) == 1 && *p == c) return p - s;
    }
    return -1;
}

std::ptrdiff_t WideFindLast(const char16_t* s, char16_t c)
{
    if (s == nullptr) return -1;
    std::ptrdiff_t found = -1;
    for (const char16_t* p = s; !IsWideControl(*p); p = WideNextChar(p)) {
        if (WideCharUnits(p) == 1 && *p == c) found = p - s;
    }
    return found;
}

void WideReplace(char16_t* s, char16_t from, char16_t to)
{
    if (s == nullptr) return;
    for (char16_t* p = s; !IsWideControl(*p); p += WideCharUnits(p)) {
        if (WideCharUnits(p) == 1 && *p == from) *p = to;
    }
}

std::int32_t WideCopyN(char16_t* pDst, const char16_t* pSrc, std::size_t n)
{
    if (pDst == nullptr || pSrc == nullptr) return kFileErrorInvalidArgument;
    std::size_t i = 0;
    while (i < n) {
        if (IsWideControl(pSrc[i])) {
            pDst[0] = u'\0';
            return kFileErrorInvalidArgument;
        }
        const std::size_t units = WideCharUnits(pSrc + i);
        if (i + units > n) { // the last unit would split a pair
            pDst[0] = u'\0';
            return kFileErrorInvalidArgument;
        }
        for (std::size_t k = 0; k < units; ++k) pDst[i + k] = pSrc[i + k];
        i += units;
    }
    pDst[n] = u'\0';
    return kFileOk;
}

std::int32_t WideCopySeparators(char16_t* pDst, std::size_t nCapacity, const char16_t* pSrc, char16_t separator)
{
    if (pDst == nullptr || pSrc == nullptr) return kFileErrorInvalidArgument;
    const std::size_t length = WideLength(pSrc);
    if (length + 1 > nCapacity) {
        if (nCapacity > 0) pDst[0] = u'\0';
        return kFileErrorConversion;
    }
    for (std::size_t i = 0; i < length; ++i) pDst[i] = IsSeparator(pSrc[i]) ? separator : pSrc[i];
    pDst[length] = u'\0';
    return kFileOk;
}

const char16_t* WideLastComponent(const char16_t* path)
{
    if (path == nullptr) return nullptr;
    const char16_t* last = path;
    const char16_t* p = path;
    for (; !IsWideControl(*p); p = WideNextChar(p)) {
        if (IsSeparator(*p) || *p == u':') last = p + 1;
    }
    if (*p != u'\0' || *last == u'\0') return nullptr;
    return last;
}

bool WideEqual(const char16_t* a, const char16_t* b)
{
    return WideEqualMapped(a, b, [](char16_t c) { return c; });
}

bool WideEqualNoCase(const char16_t* a, const char16_t* b)
{
    return WideEqualMapped(a, b, ToUpperAscii);
}

std::int32_t NormalizePath(const char16_t* base, const char16_t* relative, char16_t* pOut, std::size_t nCapacity,
                           char16_t separator)
{
    if (pOut == nullptr || nCapacity == 0) return kFileErrorInvalidArgument;
    pOut[0] = u'\0';
    if (base == nullptr) base = u"";
    if (relative == nullptr) relative = u"";

    // The base, with its separators converted.
    std::size_t n = 0;
    for (const char16_t* p = base; *p != u'\0';) {
        if (IsWideControl(*p)) {
            pOut[0] = u'\0';
            return kFileErrorUnresolvedPath;
        }
        const std::size_t units = WideCharUnits(p);
        if (n + units + 1 > nCapacity) {
            pOut[0] = u'\0';
            return kFileErrorConversion;
        }
        for (std::size_t k = 0; k < units; ++k) pOut[n++] = IsSeparator(p[k]) ? separator : p[k];
        p += units;
    }
    pOut[n] = u'\0';
    if (*relative == u'\0') return kFileOk;

    const auto fail = [&](std::int32_t code) {
        pOut[0] = u'\0';
        return code;
    };
    bool bTrailingSeparator = false;
    const char16_t* p = relative;
    for (;;) {
        const char16_t* const start = p;
        while (!IsWideControl(*p) && !IsSeparator(*p)) p += WideCharUnits(p);
        const char16_t end = *p;
        if (IsWideControl(end) && end != u'\0') return fail(kFileErrorUnresolvedPath);
        const std::size_t length = static_cast<std::size_t>(p - start);
        const std::u16string_view component(start, length);
        if (length == 0) {
            if (end == u'\0') { // the relative path ended with a separator
                bTrailingSeparator = true;
                break;
            }
            return fail(kFileErrorUnresolvedPath); // a leading or doubled separator
        }
        if (component == u"..") {
            std::size_t at = n;
            while (at > 0 && pOut[at - 1] != separator) --at;
            if (at == 0) return fail(kFileErrorUnresolvedPath); // nothing left to climb out of
            n = at - 1;
            pOut[n] = u'\0';
        } else if (component != u".") {
            if (n + 1 + length + 1 > nCapacity) return fail(kFileErrorConversion);
            pOut[n++] = separator;
            for (std::size_t k = 0; k < length; ++k) pOut[n++] = start[k];
            pOut[n] = u'\0';
        }
        if (end == u'\0') break;
        ++p; // past the separator
    }
    if (bTrailingSeparator && (n == 0 || pOut[n - 1] != separator)) {
        if (n + 2 > nCapacity) return fail(kFileErrorConversion);
        pOut[n++] = separator;
        pOut[n] = u'\0';
    }
    return kFileOk;
}

std::int32_t MultiByteToWide(host::ECodePage codePage, const char* pszText, char16_t* pOut, std::size_t nCapacity)
{
    if (pszText == nullptr || pOut == nullptr || nCapacity == 0) return kFileErrorInvalidArgument;
    // Nearly every path the game passes is ASCII, which both code pages map
    // unit for unit; only other text goes through the full conversion.
    std::size_t length = 0;
    while (length < nCapacity && static_cast<unsigned char>(pszText[length]) - 1u < 0x7Fu) {
        pOut[length] = static_cast<char16_t>(pszText[length]);
        ++length;
    }
    if (length < nCapacity && pszText[length] == '\0') {
        pOut[length] = u'\0';
        return kFileOk;
    }
    if (!host::MultiByteToUtf16(codePage, std::string_view(pszText), pOut, nCapacity)) return kFileErrorConversion;
    return kFileOk;
}

std::int32_t WideToMultiByte(host::ECodePage codePage, const char16_t* pszText, char* pOut, std::size_t nCapacity)
{
    if (pszText == nullptr || pOut == nullptr || nCapacity == 0) return kFileErrorInvalidArgument;
    const std::u16string_view text(pszText, TerminatedLength(pszText));
    if (!host::Utf16ToMultiByte(codePage, text, pOut, nCapacity)) return kFileErrorConversion;
    return kFileOk;
}

bool MatchWildcard(const char16_t* name, const char16_t* pattern)
{
    if (name == nullptr || pattern == nullptr || pattern[0] == u'\0') return false;
    const char16_t* n = name;
    const char16_t* p = pattern;
    while (!IsWideControl(*n)) {
        if (WideCharUnits(p) == 2) {
            // A pair in the pattern needs the same pair in the name; n[1]
            // exists, since n[0] is no terminator.
            if (n[0] != p[0] || n[1] != p[1]) return false;
            n += 2;
            p += 2;
        } else if (*p == u'*') {
            if (p[1] == u'\0') return true;
            // One or more characters: step over one, then try the rest of
            // the pattern at every later place.
            for (;;) {
                if (IsWideControl(*n)) return false;
                n += WideCharUnits(n);
                if (IsWideControl(*n)) return false;
                if (MatchWildcard(n, p + 1)) return true;
            }
        } else if (*p == u'?') {
            ++n;
            ++p;
        } else if (IsWideControl(*p)) {
            return false;
        } else {
            if (ToUpperLetter(*n) != ToUpperLetter(*p)) return false;
            ++n;
            ++p;
        }
        if (*p == u'\0') return IsWideControl(*n);
    }
    return false; // the name ran out before the pattern
}

} // namespace vexa
