#include "game/app/startup/DebugLogOutput.h"

#include "host/DebugOutput.h"

#include <memory>
#include <string_view>

void CDebugLogOutput::Write(const char* pData, std::size_t nBytes)
{
    host::DebugOutput(std::string_view(pData, nBytes));
}

void AttachLogToDebugOutput()
{
    // The debug output's own state is made first, so that when the log is
    // made by the call below it goes before that state at exit, and a log
    // still open then can write its end mark.
    host::DebugOutput("");
    baselib::CBaseLibLog& log = baselib::GetBaseLibLog();
    if (!log.HasOutput()) log.AttachOutput(std::make_unique<CDebugLogOutput>());
}
