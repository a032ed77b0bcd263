#pragma once
// The game program's entry and start-up steps.

#include <cstdint>

// The comment line of the game's crash reports.
inline constexpr char kCrashCommentLine[] = "Minidump comment: GORV_DEMO_JP\n";

// Writes a crash report for an exception the run did not handle, with the
// comment line; the run then ends with -1.
void WriteCrashMinidump(std::uint32_t nExceptionCode, const void* pExceptionInfo);

// The whole run of the game program: outside a debugger, the crash handler is
// installed first and any escaping exception ends the run with -1; under a
// debugger the run goes on directly so the debugger sees faults first. The
// base library log is closed at the end of the run.
int ProgramMain();

// Start-up (the window system, then the application's Init on the data
// beside the program), the main loop and the exit. Without title screens
// the game plays an all-AI game by itself for the turns the host's
// "GORV_DEMO_TURNS" switch says (3 by default). 0 after those turns were
// played, -1 when start-up failed (another copy running, a window size the
// game cannot lay out, a system database or the scenario missing, ...).
int RunApplication();

// Makes the program's own folder the current folder, so the data files
// beside the program are found by relative paths, and logs it.
void SetBootPath();
