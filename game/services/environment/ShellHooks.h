#pragma once
// What the game services ask of the application shell above them: its
// window (whether it is active, the client size pointer positions are
// scaled by, the changes applied before each frame, the paint-message pump
// a long file operation keeps going) and the tutorial's state. The game
// program installs its answers at start-up and removes them at shut-down
// (game/app/startup/AppHooks.h). With nothing installed the services see a
// window that is active, 1920 x 1080 and unscaled positions off, has
// nothing to apply or pump, and no tutorial running.
//
// Install and remove while no other thread uses the services; the calls
// themselves may come from any thread (the file operations' pump does).

#include <array>
#include <cstdint>

class IShellWindow {
public:
    virtual ~IShellWindow() = default;
    // 1 while the window is active.
    virtual bool IsActive() const = 0;
    // Whether mouse positions are taken as they come; otherwise they are
    // scaled from the client area to 1920 x 1080.
    virtual bool IsMousePositionUnscaled() const = 0;
    virtual std::int32_t GetClientWidth() const = 0;
    virtual std::int32_t GetClientHeight() const = 0;
    // Before each frame: a pending switch between windowed and full-screen,
    // a pending display mode, and the cursor visibility brought to its
    // target, in that order.
    virtual void ApplyPendingChanges() = 0;
    // Dispatches the window's pending paint messages.
    virtual void PumpPaintMessages() = 0;
};

// Installs the window (null removes it); returns the previous one.
IShellWindow* SetShellWindow(IShellWindow* pWindow);
IShellWindow* GetShellWindow();

// The calls the services make, each with its answer when no window is
// installed.
bool IsWindowActive();
bool IsMousePositionUnscaled();
std::int32_t GetClientWidth();
std::int32_t GetClientHeight();
void ApplyPendingWindowChanges();
void PumpWindowPaintMessages();

// The tutorial's state as the input and the world read it.
struct STutorialStatus {
    // A tutorial runs.
    bool m_bRunning = false;
    // Input is allowed while it runs.
    bool m_bInputAllowed = false;
    // The running tutorial's six restriction bytes: bits that forbid map
    // and screen actions (byte 4 bit 6: no tactics in the battle step) and
    // bits the screens set as the player does a step.
    std::array<std::uint8_t, 6> m_restrictions{};
};
using TutorialStatusQuery = STutorialStatus (*)();

// Installs the query (null removes it); returns the previous one.
TutorialStatusQuery SetTutorialStatusQuery(TutorialStatusQuery pQuery);
// The installed query's answer; no tutorial without one.
STutorialStatus GetTutorialStatus();
// The tutorial's restriction bytes as the installed query gives them; all 0
// without one.
std::array<std::uint8_t, 6> GetTutorialRestrictions();
