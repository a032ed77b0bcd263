#pragma once
// The window system of start-up: the single-instance check, the main
// window's creation on the configured monitor with its size checks and the
// fallback to a 1280 x 720 captioned window, and the window system's end.
// Also the start-up preparation before it (settings, boot folder,
// configuration object) and the display configuration's end after it.
//
// Main thread only.

#include "host/Displays.h"

#include <cstdint>
#include <filesystem>

class CWindowManager;

// The name of the per-user single-instance lock and of the window class.
inline constexpr char kInstanceLockName[] = "AW_GORVANE_MUTEX";
inline constexpr char kWindowClassName[] = "AW_GORVANE_WINDOW";

// The size the window falls back to when the configured one does not fit
// the monitor.
inline constexpr std::int32_t kFallbackWindowWidth = 1280;
inline constexpr std::int32_t kFallbackWindowHeight = 720;

// Reads the settings (the registry file) and sets the boot folder.
void LoadStartupSettings();
// Settings, boot folder, the configuration object filled from the
// environment's stored options; 0 when the configuration object exists
// already or cannot be made.
std::int32_t PrepareStartup();

// A client size the game can lay out: at least 1024 x 720, and an aspect
// from 4:3 (3w >= 4h) up to about 16:9 (384w <= 683h).
bool IsUsableWindowSize(std::int32_t nWidth, std::int32_t nHeight);
// Whether the display system's current output lists a mode of at least the
// size. Before the display system has listed its outputs every size fits:
// nothing is known yet that would refuse it.
bool HasFittingDisplayMode(std::int32_t nWidth, std::int32_t nHeight);
// The main window's style by the window mode: captioned for mode 1, a
// popup for the full-screen kinds 0 and 2.
std::uint32_t GetMainWindowStyle();

// The monitor of the environment's ADAPTER_NO and OUTPUT_NO (stored in the
// manager); when that output does not exist, output OUTPUT_NO of adapter
// 0, then the first monitor. Out: the monitor handle (monitor number + 1)
// and its information. 0 when the machine shows no monitor at all.
std::int32_t FindConfiguredMonitor(CWindowManager& manager, std::uintptr_t& nMonitor, host::MonitorInfo& info);
// In window mode 1 a configured size larger than the monitor falls back to
// 1280 x 720 in window mode 1 (both option blocks and the configuration
// object; "force window mode.\n" is logged); 1 when it did so. The
// full-screen modes keep their size here: the display modes are checked
// once the display system exists.
std::int32_t EnsureUsableWindowSize(CWindowManager& manager, const host::MonitorInfo& info);

// 0 when this is the only running copy (the manager then holds the lock);
// 1 when another copy runs, which is asked to raise its window. The lock
// lies in lockFolder (host::RuntimeFolder() by default).
std::int32_t EnsureSingleGameInstance(CWindowManager& manager, const std::filesystem::path& lockFolder);
// The main window, centred on the configured monitor, its Close item greyed
// until start-up ends; 1 or 0 (a size that fails IsUsableWindowSize, no
// monitor, no window).
std::int32_t CreateMainWindow(CWindowManager& manager);

// Single instance and main window; 1 or 0.
std::int32_t InitWindowSystem(CWindowManager& manager, const std::filesystem::path& lockFolder);
std::int32_t InitWindowSystem(CWindowManager& manager);
// Releases the lock and the window.
void ShutdownWindowSystem(CWindowManager& manager);
// Destroys the configuration object.
void EndDisplayConfiguration();
