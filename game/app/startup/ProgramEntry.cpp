#include "game/app/startup/ProgramEntry.h"

#include "game/app/shell/Application.h"
#include "game/app/startup/DebugLogOutput.h"
#include "game/app/startup/EngineLogWriter.h"
#include "game/app/startup/GameStart.h"
#include "game/app/startup/WindowSystem.h"
#include "game/app/window/WindowManager.h"
#include "game/services/baselib/BaseLibLog.h"
#include "host/CrashHandler.h"
#include "host/DebugOutput.h"
#include "host/Debugger.h"
#include "host/File.h"
#include "host/KnownFolders.h"
#include "host/MessageBox.h"
#include "host/Steam.h"

#include <exception>
#include <string>

namespace {

// The exception code a C++ exception carries on the platform the crash
// reports are read on.
constexpr std::uint32_t kCppExceptionCode = 0xE06D7363u;

int RunGuarded()
{
    host::InstallCrashHandler(host::ProgramFolder());
    // A fault caught by the signal handler reports with the same line.
    host::SetCrashComment(kCrashCommentLine);
    try {
        return RunApplication();
    } catch (...) {
        WriteCrashMinidump(kCppExceptionCode, nullptr);
        return -1;
    }
}

} // namespace

void WriteCrashMinidump(std::uint32_t nExceptionCode, const void* pExceptionInfo)
{
    host::SteamSetMiniDumpComment(kCrashCommentLine);
    host::SteamWriteMiniDump(nExceptionCode, pExceptionInfo, 0);
}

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
    if (!PrepareStartup()) return -1;
    CWindowManager& windows = GetWindowManager();
    if (!InitWindowSystem(windows)) return -1;
    CApp app;
    // The engine's log messages go through the game's writer from here on.
    InstallGameLogWriter();
    // pending: the application object's Init brings up game memory, the
    // engine context, the databases, the display and the game states, and
    // its Run is the framework main loop. Until it exists the game starts as
    // far as loading the opening world. A failed start leaves the window
    // system up: the process ends right after.
    bool bLoaded = false;
    {
        CGameStart start;
        if (!start.Start()) {
            const std::string text = "The game could not start: " + start.GetFailure() + " could not be set up.";
            host::ShowMessageBox(text, "GORV_DEMO_JP", host::kMbOk | host::kMbIconError);
            return -1;
        }
        bLoaded = LoadStartingWorld(0, baselib::GetBaseLibLog());
    }
    app.MarkFinished();
    UninstallGameLogWriter();
    ShutdownWindowSystem(windows);
    EndDisplayConfiguration();
    return bLoaded ? 0 : -1;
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
