#pragma once
// Message boxes. The game and the launcher show a box for start-up failures
// and warnings and read which button was pressed. Until there is a window
// (SDL2 comes later and plugs in its own backend), a box is a line
// "caption: text" on stderr and on the debug output, answered at once with
// its default button, so a run without a display never waits for a click.
// Texts and captions are the game's CP932 bytes and are written unchanged.

#include <cstdint>
#include <string_view>

namespace host {

// Styles: the buttons in the low four bits, the icon in the next four, the
// default button (first, second, third) in the four above.
inline constexpr std::uint32_t kMbOk = 0x0;
inline constexpr std::uint32_t kMbOkCancel = 0x1;
inline constexpr std::uint32_t kMbAbortRetryIgnore = 0x2;
inline constexpr std::uint32_t kMbYesNoCancel = 0x3;
inline constexpr std::uint32_t kMbYesNo = 0x4;
inline constexpr std::uint32_t kMbRetryCancel = 0x5;
inline constexpr std::uint32_t kMbIconError = 0x10;
inline constexpr std::uint32_t kMbIconQuestion = 0x20;
inline constexpr std::uint32_t kMbIconWarning = 0x30;
inline constexpr std::uint32_t kMbIconInformation = 0x40;
inline constexpr std::uint32_t kMbDefButton2 = 0x100;
inline constexpr std::uint32_t kMbDefButton3 = 0x200;

// Results: the button pressed.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Shows a box through the current backend and returns the button pressed.
int ShowMessageBox(std::string_view text, std::string_view caption, std::uint32_t style);

// The result of pressing the style's default button (kMbDefButton2/3 pick
// the second or third; a default past the last button is the first).
int DefaultButtonResult(std::uint32_t style);

// What shows a box. The console backend writes "caption: text" and answers
// with DefaultButtonResult.
using MessageBoxBackend = int (*)(std::string_view text, std::string_view caption, std::uint32_t style);
int ConsoleMessageBox(std::string_view text, std::string_view caption, std::uint32_t style);

// Replaces the backend (null restores the console one); returns the old one.
MessageBoxBackend SetMessageBoxBackend(MessageBoxBackend backend);

} // namespace host
