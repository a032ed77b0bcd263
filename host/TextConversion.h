#pragma once
// Text conversion between the game's multi-byte texts and UTF-16. The engine
// keeps paths as UTF-16 and takes and returns multi-byte text in one of two
// code pages: UTF-8, or the "ANSI" code page of the system the game was made
// for, which on the Japanese system is CP932 (Shift-JIS).
//
// Both directions are strict: a byte sequence that is not valid in the code
// page, an unpaired surrogate or a character the code page cannot hold fails
// with kErrorNoUnicodeTranslation, and a result that does not fit the buffer
// (with its terminating zero) fails with kErrorInsufficientBuffer. The way
// out of UTF-16 also has a replacing mode and takes any code page by number
// (Utf16ToCodePage). Nothing is allocated on the heap; the calls may run on
// any thread (each thread keeps its own converters).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

enum class ECodePage {
    kAnsi, // CP932
    kUtf8,
};

// Converts `text` and writes it, terminated, to pOut (nCapacity units, the
// terminator included). *pLength (may be null) receives the units written
// before the terminator. On failure pOut holds an empty text when nCapacity
// is not 0.
bool MultiByteToUtf16(ECodePage codePage, std::string_view text, char16_t* pOut, std::size_t nCapacity,
                      std::size_t* pLength = nullptr);
// The other way: nCapacity bytes, the terminator included.
bool Utf16ToMultiByte(ECodePage codePage, std::u16string_view text, char* pOut, std::size_t nCapacity,
                      std::size_t* pLength = nullptr);

// Code pages by the numbers of the platform the game was written for.
inline constexpr std::uint32_t kCodePageShiftJis = 932;
inline constexpr std::uint32_t kCodePageUtf8 = 65001;

// What a conversion out of UTF-16 does with what it cannot convert.
enum class EUnconvertible {
    // Fails, as described at the top.
    kFail,
    // Writes '?' for each character the code page cannot hold and for each
    // unpaired surrogate (a pair counts as one character) and goes on; a
    // result longer than the buffer is cut after the last whole character
    // that fits. The call then succeeds whatever the text holds.
    kReplace,
};

// UTF-16 to the code page numbered nCodePage: kCodePageUtf8, or any code
// page the system converter knows by that number ("CP<number>", CP932 for
// kCodePageShiftJis). A number it does not know fails with
// kErrorInvalidParameter. Buffer rules as for Utf16ToMultiByte.
bool Utf16ToCodePage(std::uint32_t nCodePage, std::u16string_view text, char* pOut, std::size_t nCapacity,
                     EUnconvertible unconvertible, std::size_t* pLength = nullptr);

} // namespace host
