#pragma once
// The main window manager: owns the game's one top-level window once it is
// made. It answers the window's messages (activation, sizing, display
// changes, cursor, system commands, close), turns Enter, Backspace and
// Escape into mouse clicks, feeds the pointer position to the window input
// state, keeps the Close command blocked while the game asks for it,
// rebuilds the display for the selected mode and brings the window up at
// start-up.
//
// Messages come as host::WindowMessage (SDL's events turned into the
// platform's messages, posts of the manager itself, or a test's). What has no
// counterpart under SDL stays a documented no-op: the system-menu popup (its
// item states are kept), the Shift press sent after a system key, IME
// windows.
//
// Threads: every handler runs on the main thread. Game states change the
// pending close-block adjustments from their own threads (atomically); the
// main thread applies them once per frame. ConfirmCloseRequest runs on the
// top game state's thread.
//
// Also here, for the renderer's per-frame step: a pending switch between
// windowed and full screen, a pending display mode and the cursor
// visibility count brought to its target.

#include "host/Displays.h"
#include "host/MainWindow.h"
#include "host/SingleInstance.h"
#include "host/WindowMessages.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

enum class EWindowOperation : std::uint8_t { kWindowMode, kDisplayMode, kCursor };

// Messages the manager posts to itself.
inline constexpr std::uint32_t kMsgSwitchToWindowed = 0x800A;
inline constexpr std::uint32_t kMsgSwitchToBorderless = 0x800B;
// The yes/no question of a window close.
inline constexpr std::int32_t kMessageConfirmClose = 10010;
// The position a minimised window reports.
inline constexpr std::int32_t kMinimisedPosition = -32000;

class CWindowManager {
public:
    // 1 while the window is active (activation state).
    bool IsActive() const { return m_nActive != 0; }
    // The window's activation: WA_INACTIVE (0) or minimised → inactive;
    // WA_ACTIVE (1, which also clears the minimised-on-deactivation flag)
    // and WA_CLICKACTIVE (2) → active; other values leave it. When it
    // changes, the pointer buttons and the keyboard's held keys are
    // forgotten, since releases may have gone to another window meanwhile.
    void OnActivate(int nState, bool bMinimised = false);

    // One message: the pointer record sees it first, then the Enter,
    // Backspace and Escape keys become mouse posts, then the handler runs.
    std::int64_t HandleMessage(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam);
    // The window procedure: no IME composition window, no candidate window;
    // everything else goes to HandleMessage.
    std::int64_t WindowProc(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam);
    // Posts a message to the window (handled by PumpMessages).
    void PostWindowMessage(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam);
    // Takes the posted messages and SDL's, and handles them; false once a
    // quit was met.
    bool PumpMessages();
    // The next pending message: the manager's own posts first, then SDL's;
    // false when none is left.
    bool TakeMessage(host::WindowMessage& message);
    const std::deque<host::WindowMessage>& GetPostedMessages() const { return m_posted; }
    void ClearPostedMessages() { m_posted.clear(); }

    // The cursor in client coordinates (relative to the monitor's corner in
    // exclusive full screen); the screen position without a window.
    void GetCursorClientPosition(std::int32_t& nX, std::int32_t& nY) const;

    // Once per frame (the renderer's frame start): the pending close-block
    // adjustments move into the counter one by one, the counter never below
    // 0; the Close item follows the counter.
    void ApplyCloseBlocks();
    // From any thread: -1 blocks closing the window, +1 releases a block.
    void AdjustCloseBlocks(std::int32_t nDelta);

    // Start-up (after the engine context exists): display system, initial
    // window mode, then the window is shown; 1 or 0.
    std::int32_t InitializeDisplay();
    std::int32_t InitDisplaySystem(std::int32_t nAdapter, std::int32_t nOutput);
    std::int32_t ApplyInitialWindowMode();

    // The window the manager answers for (null before it exists).
    void SetWindow(host::IMainWindow* pWindow) { m_pWindow = pWindow; }
    host::IMainWindow* GetWindow() const { return m_pWindow; }
    // A window start-up made for the manager: it becomes the manager's
    // window, and DestroyOwnedWindow ends it (and clears the window).
    void SetOwnedWindow(host::IMainWindow* pWindow);
    void DestroyOwnedWindow();
    void SetCloseItemEnabled(bool bEnabled) { m_bCloseItemEnabled = bEnabled; }

    bool IsMinimised() const { return m_pWindow && m_pWindow->IsMinimized(); }
    bool IsCloseItemEnabled() const { return m_bCloseItemEnabled; }
    // The system menu's item states as the taskbar request sets them.
    bool IsRestoreItemEnabled() const { return m_bRestoreItemEnabled; }
    bool IsMinimiseItemEnabled() const { return m_bMinimiseItemEnabled; }

    // ---- The renderer's per-frame changes ----
    void RequestWindowMode(std::int32_t nMode)
    {
        m_nPendingWindowMode = nMode;
        m_bWindowModePending = true;
    }
    void RequestDisplayMode(std::int32_t nIndex) { m_nPendingDisplayMode = nIndex; }
    // Positive: show steps to take; negative: hide steps.
    void RequestCursorSteps(std::int32_t nSteps) { m_nCursorPending += nSteps; }

    std::int32_t m_nWindowMode = 0;
    std::int32_t m_nPendingWindowMode = 0;
    bool m_bWindowModePending = false;
    std::int32_t m_nDisplayMode = 0;
    std::int32_t m_nPendingDisplayMode = -1; // -1: none
    std::int32_t m_nCursorPending = 0;
    std::int32_t m_nCursorShowCount = 0;
    std::vector<EWindowOperation> m_operations; // the operations that ran, in order

    // ---- The manager's own fields ----
    std::int32_t m_nAdapterNumber = -1; // the configured adapter, -1 until known
    std::int32_t m_nOutputNumber = -1;
    std::int32_t m_nSwitching = 0; // 1 while the initial window mode is applied
    std::uintptr_t m_nCurrentMonitor = 0;
    std::int32_t m_bActiveApp = 0;
    std::int32_t m_nMinimiseAllowed = 1;
    // 1 while the window is placed for a display-mode change.
    std::int32_t m_nModeSwitchGuard = 0;
    // Game states' block changes not applied yet (atomic access only).
    std::int32_t m_nPendingCloseBlocks = 0;
    // Set by a close the manager took; ConfirmCloseRequest asks the player.
    std::int32_t m_nCloseRequested = 0;
    // The single-instance lock while this copy runs; PumpMessages brings
    // the window to the front when a refused copy asks for it.
    std::unique_ptr<host::SingleInstanceLock> m_pInstanceLock;
    // The thread that made the window and pumps its messages; -1 before.
    std::int64_t m_nOwnerThreadId = -1;
    // The outer rectangle the window was made with, and its monitor's.
    host::ScreenRect m_windowRect;
    host::ScreenRect m_monitorRect;

    // The message handlers, in the order of the platform's manager. Those
    // without a result of their own pass the message on (DefaultProc).
    std::int64_t OnKeyDown(std::uint64_t nKey, std::int64_t lParam);
    void OnActivateApp(bool bActive);
    std::int64_t OnGetMinMaxInfo();
    std::int64_t OnDisplayChange(std::uint64_t wParam, std::int64_t lParam);
    std::int64_t OnQueryOpen();
    std::int64_t OnSize(std::uint64_t nKind, std::int32_t nWidth, std::int32_t nHeight);
    std::int64_t OnMove(std::int32_t nX, std::int32_t nY);
    std::int64_t OnSetCursor(std::int64_t lParam);
    std::int64_t OnNcHitTest(std::int64_t lParam);
    std::int64_t OnSysCommand(std::uint64_t nCommand, std::int64_t lParam);
    std::int64_t OnDestroy();
    std::int64_t OnClose();
    std::int64_t OnEraseBackground() { return 1; } // the background is never erased
    std::int64_t OnPaint() { return DefaultProc(host::kMsgPaint, 0, 0); }
    // A placement the window is about to take (flags, position, size and
    // whether it goes on top): in exclusive full screen a foreign size that
    // is not a plain raise switches the game to a window. 0 when it did so or
    // while the display is not ready; else passed on.
    std::int64_t OnWindowPosChanging(std::uint32_t nFlags, std::int32_t nX, std::int32_t nY, std::int32_t nWidth,
                                     std::int32_t nHeight, bool bToTop);
    std::int64_t OnWindowPosChanged() { return DefaultProc(host::kMsgWindowPosChanged, 0, 0); }
    std::int64_t OnNcPaint() { return DefaultProc(host::kMsgNcPaint, 0, 0); }
    // A message box over the window with the product title as caption.
    int ShowMessageBox(const char* pszText, std::uint32_t nType);

private:
    std::int64_t DefaultProc(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam);
    void PostKeyAsMouse(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam);
    void OnSystemMenuRequest();
    void OnWindowModeSwitch(std::uint32_t nMessage);
    void UpdateCloseItem();

    host::IMainWindow* m_pWindow = nullptr;
    struct OwnedWindowDeleter {
        void operator()(host::IMainWindow* pWindow) const { host::DestroySdlMainWindow(pWindow); }
    };
    std::unique_ptr<host::IMainWindow, OwnedWindowDeleter> m_pOwnedWindow;
    std::deque<host::WindowMessage> m_posted;
    // The window counts as active until it says otherwise.
    std::int32_t m_nActive = 1;
    bool m_bCloseItemEnabled = true;
    bool m_bRestoreItemEnabled = false;
    bool m_bMinimiseItemEnabled = true;
};

void ApplyPendingWindowMode(CWindowManager& manager);
void ApplyPendingDisplayMode(CWindowManager& manager);
void BalanceCursorVisibility(CWindowManager& manager);

// The application's window manager.
CWindowManager& GetWindowManager();
// The window procedure of the main window: the global manager's WindowProc.
std::int64_t MainWindowProc(std::uint32_t nMessage, std::uint64_t wParam, std::int64_t lParam);

// The window rectangle the display system shares with the window code.
host::ScreenRect& GetSharedWindowRect();
// The close-block counter: Close is enabled only while it is 0.
std::int32_t& GetCloseBlockCounter();

// Rebuilds the graphics device's output for the selected display mode; flag
// 0 asks for a windowed output description. Non-zero on success.
std::int32_t ResetDisplayDevice(std::int32_t nFlag);

// On the top game state's thread, once per update: a close the manager took
// asks the player with message 10010 (the state's thread waits). Yes ends
// the program; no releases the block the close took (next frame). The flag
// is cleared either way.
void ConfirmCloseRequest();
