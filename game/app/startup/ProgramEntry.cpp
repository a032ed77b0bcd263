#include "game/app/startup/ProgramEntry.h"

#include "game/services/baselib/BaseLibLog.h"
#include "host/CrashHandler.h"
#include "host/DebugOutput.h"
#include "host/Debugger.h"
#include "host/KnownFolders.h"

#include <unistd.h>

#include <exception>
#include <string>

int ProgramMain()
{
    if (host::IsDebuggerPresent()) return RunApplication();

    host::InstallCrashHandler(host::ProgramFolder());
    try {
        return RunApplication();
    } catch (...) {
        return -1;
    }
}

int RunApplication()
{
    // pending: the rest of start-up (settings, display configuration, window
    // system, application object) and the main loop.
    SetBootPath();
    return 0;
}

void SetBootPath()
{
    const std::string folder = host::ProgramFolder().string();
    // The step always succeeds: a folder that cannot be entered leaves the
    // current one, and the data files are then looked up from there.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
        host::DebugOutput("boot_path: cannot enter the program folder\n");
    }

    baselib::CBaseLibLog& log = baselib::GetBaseLibLog();
    log.AddLine("boot_path:");
    log.AddLine(folder);
    log.AddLine("\n");
}
