#pragma once
// pending: application object. The application's state word (bit 30 the
// camera-reset request, bit 31 the exit request); the real CApp keeps it and
// ends the framework loop at the next update once the exit bit is set. Until
// CApp exists the word lives here, so that whoever asks for the end of the
// program (the confirmed window close) has somewhere to say it.

#include <atomic>
#include <cstdint>

inline constexpr std::uint32_t kAppStateCameraReset = 0x40000000u;
inline constexpr std::uint32_t kAppStateExitRequest = 0x80000000u;

std::atomic<std::uint32_t>& GetAppStateWord();

// CApp::SetExitRequestBit: sets bit 31, from any thread.
void SetExitRequestBit();
bool IsExitRequested();
