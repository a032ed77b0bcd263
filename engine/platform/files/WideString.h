#pragma once
// The small UTF-16 string routines of the file service, and the path
// normaliser. Paths inside the service are terminated UTF-16 texts in fixed
// buffers. Every routine treats a surrogate pair (a high unit followed by a
// low one, what the platform's next-character function steps over at once)
// as one indivisible character: it is copied, skipped and compared whole.
// Every scan ends at the first control character, which is normally the
// terminator; a routine that meets another control character inside a path
// reports the path as invalid.

#include "host/TextConversion.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

// U+0000..U+001F and U+007F..U+009F.
bool IsWideControl(char16_t c);
// The units of the character at p: 2 for a surrogate pair, else 1.
std::size_t WideCharUnits(const char16_t* p);
// The character after the one at p; p itself at a control character.
const char16_t* WideNextChar(const char16_t* p);

// Units before the first control character.
std::size_t WideLength(const char16_t* s);
// Index of the first / last character equal to c before the first control
// character, or -1.
std::ptrdiff_t WideFindFirst(const char16_t* s, char16_t c);
std::ptrdiff_t WideFindLast(const char16_t* s, char16_t c);
// Replaces every character equal to `from` by `to`, up to the first control
// character.
void WideReplace(char16_t* s, char16_t from, char16_t to);
// Copies n units and terminates (pDst holds n + 1). -1 (pDst empty) when the
// n units end inside a pair or hold a control character.
std::int32_t WideCopyN(char16_t* pDst, const char16_t* pSrc, std::size_t n);
// Copies pSrc up to its first control character with every '/' and '\'
// turned into `separator`. kFileErrorConversion (pDst empty) when the text
// and its terminator do not fit nCapacity units.
std::int32_t WideCopySeparators(char16_t* pDst, std::size_t nCapacity, const char16_t* pSrc, char16_t separator);
// The last component: the text after the last '/', '\' or ':', or the whole
// path when there is none. Null when the path holds a control character
// other than its terminator, or when the last component is empty.
const char16_t* WideLastComponent(const char16_t* path);
// Equality up to the first control character; the NoCase form maps ASCII
// letters to upper case first.
bool WideEqual(const char16_t* a, const char16_t* b);
bool WideEqualNoCase(const char16_t* a, const char16_t* b);

// The file service's own wildcard rule, used to list mounts: '*' matches one
// or more characters (a surrogate pair counts as one), so "a*b" does not
// match "ab" and "a*" does not match "a"; '?' matches any one unit; letters
// compare without regard to case (ASCII, Latin-1 and full-width Latin
// letters, mapped to upper case); a surrogate pair must match exactly. A
// control character in the pattern fails; the name ends at its first one.
// False for a null name or pattern and for an empty pattern. The OS search
// of the host follows another rule (host/Directory.h).
bool MatchWildcard(const char16_t* name, const char16_t* pattern);

// Joins `relative` to `base` into pOut (nCapacity units), turning every '/'
// and '\' into `separator`: "." components go, ".." takes the last
// component off what was built so far, and a trailing separator of the
// relative path is kept. So "/Games/X" with "../data/./a.bin" gives
// "/Games/data/a.bin", "" with "a/b/" gives "/a/b/".
// kFileErrorUnresolvedPath for a control character, an empty component (a
// leading or doubled separator) or ".." with nothing left to take off;
// kFileErrorConversion when the result does not fit.
std::int32_t NormalizePath(const char16_t* base, const char16_t* relative, char16_t* pOut, std::size_t nCapacity,
                           char16_t separator);

// Multi-byte text of the service's code page to a terminated UTF-16 text of
// at most nCapacity units, and back. kFileErrorConversion when the text does
// not convert or fit; kFileErrorInvalidArgument for null pointers.
std::int32_t MultiByteToWide(host::ECodePage codePage, const char* pszText, char16_t* pOut, std::size_t nCapacity);
std::int32_t WideToMultiByte(host::ECodePage codePage, const char16_t* pszText, char* pOut, std::size_t nCapacity);

} // namespace vexa
