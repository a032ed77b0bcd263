#pragma once
// Wide (UTF-16) text to the game's multi-byte text.

#include <string_view>

// Code pages the game names.
inline constexpr int kCodePageDefault = -1; // the game's own: 932
inline constexpr int kCodePageAnsi = 0;     // the process's ANSI code page, 932 for the game
inline constexpr int kCodePageShiftJis = 932;
inline constexpr int kCodePageUtf8 = 65001;

// The text in the code page, in a temporary text buffer (TempStringPool.h):
// at most 2047 bytes, never a half character, always NUL-terminated. A
// character the code page lacks (or a broken surrogate) becomes '?'. An
// unknown code page gives an empty text. The buffer is overwritten once 19
// further temporary buffers have been taken.
char* ConvertWideToMultiByte(std::u16string_view text, int nCodePage = kCodePageDefault);
