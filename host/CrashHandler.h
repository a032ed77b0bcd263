#pragma once
// Crash reports in place of minidumps. When the game faults, it writes a
// report through its platform's crash-dump service; here a handler for
// SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT writes a text file instead:
//
//     <report folder>/crash-YYYYMMDD-HHMMSS-<pid>.txt   (time in UTC; "-2",
//                                                       "-3"... appended when
//                                                       the name is taken)
//
// holding the program, the time, the process and thread ids, the signal's
// name and number, its code and fault address (or the exception code the
// game passed), the comment last given to SetCrashComment, and a backtrace
// of the faulting thread (addresses with module offsets; resolve them with
// addr2line). After writing, the handler restores the default action and
// raises the signal again, so the process ends with that signal as its
// status and the system may still write a core file.
//
// The handler runs on an alternate signal stack, so a thread that overflows
// its stack is still reported. Such a stack is per thread: the thread that
// installs the handler gets one; other threads call
// EnableCrashStackOnThisThread when they start (it is freed when they end).
// The handler itself only makes async-signal-safe calls: every buffer is
// fixed and made beforehand, numbers are formatted by hand, nothing is
// allocated.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace host {

// Installs the handler for the five signals, reporting into the folder
// (made when missing), and gives the calling thread its alternate stack.
// Calling it again only changes the folder. False when the folder cannot be
// made or its path is too long; nothing is installed then.
bool InstallCrashHandler(const std::filesystem::path& reportFolder);

// Restores the signal actions found at installation and frees the calling
// thread's alternate stack.
void UninstallCrashHandler();

// Gives the calling thread an alternate signal stack for the crash handler
// (kept until the thread ends). False when no memory could be mapped.
bool EnableCrashStackOnThisThread();

// The comment written into the next report (the game sets a line starting
// "Minidump comment: "); at most 1023 bytes are kept.
void SetCrashComment(std::string_view text);

// Writes a report from normal code, for a failure the program caught
// itself: the exception code instead of a signal, the given comment (or,
// when empty, the one set by SetCrashComment) and the caller's backtrace.
// The program goes on. Returns the report's path, or an empty path when no
// handler is installed (there is no folder) or the file cannot be written.
std::filesystem::path WriteCrashReport(std::uint32_t code, std::string_view comment = {});

} // namespace host
