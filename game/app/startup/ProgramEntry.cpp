#include "game/app/startup/ProgramEntry.h"

#include "game/app/shell/Application.h"
#include "game/app/startup/DebugLogOutput.h"
#include "game/app/startup/EngineLogWriter.h"
#include "game/app/startup/HeadlessGame.h"
#include "game/app/startup/WindowSystem.h"
#include "game/app/window/WindowManager.h"
#include "game/services/baselib/BaseLibLog.h"
#include "host/CrashHandler.h"
#include "host/DebugOutput.h"
#include "host/Debugger.h"
#include "host/File.h"
#include "host/KnownFolders.h"
#include "host/MessageBox.h"
#include "host/RunSwitches.h"
#include "host/Steam.h"

#include <exception>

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
    baselib::CBaseLibLog& log = baselib::GetBaseLibLog();
    // Without title screens the game plays its turns by itself, every force
    // by the AI.
    CHeadlessGame game(host::GetDemoTurnCount(CHeadlessGame::kDefaultTurns), log);
    app.SetUpdateObserver(&game);
    int nResult = -1;
    if (app.Init()) {
        log.AddLine("start-up complete\n");
        log.Flush();
        app.Run();
        nResult = game.IsComplete() ? 0 : -1;
    } else {
        log.AddLine("start-up failed\n");
        log.Flush();
        host::ShowMessageBox("The game could not start.", "GORV_DEMO_JP", host::kMbOk | host::kMbIconError);
    }
    // A failed start leaves what it brought up for this to take down.
    app.Exit();
    app.SetUpdateObserver(nullptr);
    UninstallGameLogWriter();
    ShutdownWindowSystem(windows);
    EndDisplayConfiguration();
    return nResult;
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
