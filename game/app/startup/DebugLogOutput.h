#pragma once
// The game program's output for the base library log: the debug output
// (stderr), so the start-up lines such as "boot_path:" are seen.

#include "game/services/baselib/BaseLibLog.h"

class CDebugLogOutput final : public baselib::ILogOutput {
public:
    void Write(const char* pData, std::size_t nBytes) override;
    // The debug output keeps nothing back, so there is nothing to flush or
    // close.
    void Flush() override {}
    void Close() override {}
};

// Gives the process's log a debug-output output, unless it has an output
// already.
void AttachLogToDebugOutput();
