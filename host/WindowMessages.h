#pragma once
// The main window's messages in the vocabulary the game's window code was
// written for: a message number with two parameters, the numbers and
// parameter layouts of the platform it came from. SDL's window, keyboard and
// mouse events are turned into these, so the window manager answers one kind
// of message whether it comes from SDL, from its own posts or from a test.
//
// Main thread only.

#include <cstdint>

namespace host {

struct WindowMessage {
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

inline constexpr std::uint32_t kMsgDestroy = 0x0002;
inline constexpr std::uint32_t kMsgMove = 0x0003;
inline constexpr std::uint32_t kMsgSize = 0x0005;
inline constexpr std::uint32_t kMsgActivate = 0x0006;
inline constexpr std::uint32_t kMsgPaint = 0x000F;
inline constexpr std::uint32_t kMsgClose = 0x0010;
inline constexpr std::uint32_t kMsgQueryOpen = 0x0013;
inline constexpr std::uint32_t kMsgEraseBackground = 0x0014;
inline constexpr std::uint32_t kMsgQuit = 0x0012;
inline constexpr std::uint32_t kMsgActivateApp = 0x001C;
inline constexpr std::uint32_t kMsgSetCursor = 0x0020;
inline constexpr std::uint32_t kMsgGetMinMaxInfo = 0x0024;
inline constexpr std::uint32_t kMsgWindowPosChanging = 0x0046;
inline constexpr std::uint32_t kMsgWindowPosChanged = 0x0047;
inline constexpr std::uint32_t kMsgDisplayChange = 0x007E;
inline constexpr std::uint32_t kMsgNcHitTest = 0x0084;
inline constexpr std::uint32_t kMsgNcPaint = 0x0085;
inline constexpr std::uint32_t kMsgKeyDown = 0x0100;
inline constexpr std::uint32_t kMsgKeyUp = 0x0101;
inline constexpr std::uint32_t kMsgImeStartComposition = 0x010D;
inline constexpr std::uint32_t kMsgSysCommand = 0x0112;
inline constexpr std::uint32_t kMsgMouseMove = 0x0200;
inline constexpr std::uint32_t kMsgLButtonDown = 0x0201;
inline constexpr std::uint32_t kMsgLButtonUp = 0x0202;
inline constexpr std::uint32_t kMsgRButtonDown = 0x0204;
inline constexpr std::uint32_t kMsgRButtonUp = 0x0205;
inline constexpr std::uint32_t kMsgImeSetContext = 0x0281;
inline constexpr std::uint32_t kMsgSystemMenuRequest = 0x0313;

// Key codes of the key messages.
inline constexpr std::uint32_t kKeyBackspace = 0x08;
inline constexpr std::uint32_t kKeyEnter = 0x0D;
inline constexpr std::uint32_t kKeyEscape = 0x1B;
inline constexpr std::uint32_t kKeyLeftSystem = 0x5B;
inline constexpr std::uint32_t kKeyRightSystem = 0x5C;
inline constexpr std::uint32_t kKeyMenu = 0x5D;
// lParam bit 30 of a key-down: the key was down already (auto-repeat).
inline constexpr std::int64_t kKeyRepeatBit = 1LL << 30;

// Mouse-message wParam bits.
inline constexpr std::uint64_t kMkLButton = 0x0001;
inline constexpr std::uint64_t kMkRButton = 0x0002;
inline constexpr std::uint64_t kMkShift = 0x0004;
inline constexpr std::uint64_t kMkControl = 0x0008;
inline constexpr std::uint64_t kMkMButton = 0x0010;

// Activation states of kMsgActivate (low word of wParam).
inline constexpr std::uint32_t kActivateInactive = 0;
inline constexpr std::uint32_t kActivateActive = 1;
inline constexpr std::uint32_t kActivateClick = 2;

// Kinds of kMsgSize.
inline constexpr std::uint64_t kSizeRestored = 0;
inline constexpr std::uint64_t kSizeMinimized = 1;

// System commands.
inline constexpr std::uint64_t kSysCommandSize = 0xF000;
inline constexpr std::uint64_t kSysCommandMove = 0xF010;
inline constexpr std::uint64_t kSysCommandMinimize = 0xF020;
inline constexpr std::uint64_t kSysCommandMaximize = 0xF030;
inline constexpr std::uint64_t kSysCommandClose = 0xF060;
inline constexpr std::uint64_t kSysCommandRestore = 0xF120;

// Hit-test answers.
inline constexpr std::int64_t kHitClient = 1;
inline constexpr std::int64_t kHitCaption = 2;

// (y << 16) | x, each as 16 bits.
constexpr std::int64_t PackPoint(std::int32_t nX, std::int32_t nY)
{
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(nY) & 0xFFFF) << 16 |
                                     (static_cast<std::uint32_t>(nX) & 0xFFFF));
}

// The next of SDL's pending events that the window answers, as a message:
// close, focus gained or lost (kMsgActivate and kMsgActivateApp), moved,
// resized, minimised and restored, exposed (paint), quit, Enter, Backspace,
// Escape and the system keys down and up (with the repeat bit), and mouse
// motion in client coordinates. Other events are dropped. False when none
// is left.
bool PollSdlWindowMessage(WindowMessage& message);

// Watching one SDL window: while a watch is installed, every event SDL
// queues for that window is handed to the watcher as it is queued, as the
// message PollSdlWindowMessage makes of it, except that focus gained and
// lost arrive as kMsgActivateApp (wParam 1 and 0): the application as a
// whole was activated or deactivated. The event itself stays queued for
// PollSdlWindowMessage, so a watcher sees messages on their way and never
// takes them. The watcher runs on the thread that queues the event (the
// main thread, which pumps SDL's events).
using WindowMessageWatcher = void (*)(const WindowMessage& message, void* pUser);
struct WindowMessageWatch;
// Null (nothing to watch) when the window is null or SDL's video is not up.
WindowMessageWatch* WatchSdlWindowMessages(void* pSdlWindow, WindowMessageWatcher pfnWatcher, void* pUser);
// Removes the watch and frees it; null does nothing.
void StopWatchingSdlWindowMessages(WindowMessageWatch* pWatch);

enum class EWindowShow : std::uint8_t { kRestore, kMinimize };
// Restores or minimises an SDL window; null does nothing (as does a window
// system that cannot, such as the dummy driver).
void ShowSdlWindow(void* pSdlWindow, EWindowShow eShow);

} // namespace host
