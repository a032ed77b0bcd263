#pragma once
// The game's one top-level window as its window and display code moves and
// styles it. The game thinks in the window rectangles of the platform it was
// written for: an outer (window) rectangle in screen coordinates, a client
// rectangle from (0, 0), a style word choosing between a captioned window
// and a popup without frame, and placements with "insert after" markers and
// flags. IMainWindow keeps that vocabulary; the SDL window maps a popup
// style to a borderless window and reads the frame from SDL.
//
// Main thread only.

#include "host/Displays.h"
#include "host/WindowMessages.h"

#include <cstdint>
#include <string_view>

namespace host {

// Styles the game gives its window.
inline constexpr std::uint32_t kWindowStyleCaptioned = 0x10CA0000; // visible, caption, system menu, minimise box
inline constexpr std::uint32_t kWindowStylePopup = 0x90000000;     // visible popup, no frame
inline constexpr std::uint32_t kWindowStylePopupSysMenu = 0x90080000;
inline constexpr std::uint32_t kWindowStylePopupBit = 0x80000000;

// Placement flags.
inline constexpr std::uint32_t kPlaceNoSize = 0x0001;
inline constexpr std::uint32_t kPlaceNoMove = 0x0002;
inline constexpr std::uint32_t kPlaceNoActivate = 0x0010;
inline constexpr std::uint32_t kPlaceFrameChanged = 0x0020;
inline constexpr std::uint32_t kPlaceShowWindow = 0x0040;

enum class EWindowOrder : std::uint8_t { kNotTopmost, kTopmost };

class IMainWindow {
public:
    virtual ~IMainWindow() = default;

    // Outer rectangle in screen coordinates; client rectangle (0, 0, w, h).
    virtual ScreenRect GetWindowRect() const = 0;
    virtual ScreenRect GetClientRect() const = 0;
    virtual ScreenPoint ClientToScreen(ScreenPoint point) const = 0;
    virtual std::uint32_t GetStyle() const = 0;
    virtual void SetStyle(std::uint32_t nStyle) = 0;
    // The outer rectangle a window of the style needs around the client
    // rectangle.
    virtual ScreenRect AdjustRect(ScreenRect client, std::uint32_t nStyle) const = 0;
    // Moves and sizes the outer rectangle; kPlaceNoMove and kPlaceNoSize
    // keep the position or the size, kPlaceShowWindow shows it.
    virtual void SetPlacement(EWindowOrder eOrder, std::int32_t nX, std::int32_t nY, std::int32_t nWidth,
                              std::int32_t nHeight, std::uint32_t nFlags) = 0;
    // The monitor the window is mostly on (a number of the display source).
    virtual int GetMonitor() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual void Minimize() = 0;
    virtual void Show() = 0;
    virtual void SetCursorVisible(bool bVisible) = 0;
    // The cursor in screen coordinates, and moving it there.
    virtual ScreenPoint GetCursorPosition() const = 0;
    virtual void SetCursorPosition(ScreenPoint point) = 0;
    // What is held now: the mouse-message bits (kMkLButton, kMkRButton,
    // kMkMButton, kMkShift, kMkControl of WindowMessages.h) and
    // kHeldEnterKey.
    virtual std::uint64_t GetHeldInputBits() const = 0;
};

inline constexpr std::uint64_t kHeldEnterKey = 0x10000;

// The cursor in screen coordinates when there is no window to ask.
ScreenPoint GetScreenCursorPosition();

// A new SDL window with the title, client size and style, hidden until
// shown; null when SDL's video cannot make one.
IMainWindow* CreateSdlMainWindow(std::string_view title, std::int32_t nWidth, std::int32_t nHeight,
                                 std::uint32_t nStyle);
void DestroySdlMainWindow(IMainWindow* pWindow);

} // namespace host
