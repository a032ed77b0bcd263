#pragma once
// Whether a debugger is attached to the process. The game runs its start-up
// directly under a debugger and behind the crash handler otherwise.

namespace host {

// True when a tracer (gdb, strace, ...) is attached, read from
// /proc/self/status; false when that cannot be read.
bool IsDebuggerPresent();

} // namespace host
