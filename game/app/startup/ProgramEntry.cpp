#include "game/app/startup/ProgramEntry.h"

#include "game/app/startup/DebugLogOutput.h"
#include "game/app/startup/GameStart.h"
#include "game/services/baselib/BaseLibLog.h"
#include "host/CrashHandler.h"
#include "host/DebugOutput.h"
#include "host/Debugger.h"
#include "host/File.h"
#include "host/KnownFolders.h"
#include "host/MessageBox.h"

#include <exception>
#include <string>

namespace {

int RunGuarded()
{
    host::InstallCrashHandler(host::ProgramFolder());
    try {
        return RunApplication();
    } catch (...) {
        return -1;
    }
}

} // namespace

int ProgramMain()
{
    const int nResult = host::IsDebuggerPresent() ? RunApplication() : RunGuarded();
    // The log's last lines and its end mark go out now, while the debug
    // output still exists (static objects are gone by the time the log's own
    // destructor would close it).
    baselib::GetBaseLibLog().Close();
    return nResult;
}

int RunApplication()
{
    SetBootPath();
    // pending: the display configuration, the window system and the main
    // loop. The game starts as far as loading the opening world.
    CGameStart start;
    if (!start.Start()) {
        const std::string text = "The game could not start: " + start.GetFailure() + " could not be set up.";
        host::ShowMessageBox(text, "GORV_DEMO_JP", host::kMbOk | host::kMbIconError);
        return -1;
    }
    return LoadStartingWorld(0, baselib::GetBaseLibLog()) ? 0 : -1;
}

void SetBootPath()
{
    const std::string folder = host::ProgramFolder().string();
    // The step always succeeds: a folder that cannot be entered leaves the
    // current one, and the data files are then looked up from there.
    if (!folder.empty() && !host::SetCurrentDirectory(folder)) {
        host::DebugOutput("boot_path: cannot enter the program folder\n");
    }

    // The boot lines are the first the game logs; the log gets the debug
    // output here so that they are seen.
    AttachLogToDebugOutput();
    baselib::CBaseLibLog& log = baselib::GetBaseLibLog();
    log.AddLine("boot_path:");
    log.AddLine(folder);
    log.AddLine("\n");
    // pending: start-up flushes the log after its environment dump and
    // display enumeration; until those steps exist, the boot lines are
    // flushed as soon as they are logged.
    log.Flush();
}
