#include "game/app/startup/WindowSystem.h"

#include "game/app/startup/ProgramEntry.h"
#include "game/app/window/Config.h"
#include "game/app/window/DisplaySystem.h"
#include "game/app/window/WindowManager.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/UserFolder.h"
#include "host/MainWindow.h"
#include "host/SingleInstance.h"
#include "host/Thread.h"

#include <string>

namespace {

// The monitor's information for a monitor handle (number + 1).
bool ReadMonitor(const host::IDisplaySource& source, std::uintptr_t nMonitor, host::MonitorInfo& info)
{
    return nMonitor != 0 && source.GetMonitorInfo(static_cast<int>(nMonitor - 1), info);
}

host::IDisplaySource& DisplaySource()
{
    GetD3D11System();
    return GetDisplaySystem()->GetDisplaySource();
}

} // namespace

void LoadStartupSettings()
{
    GetEnvironment().SaveOrLoadConfiguration(false);
    // The program takes no command-line options.
    SetBootPath();
}

std::int32_t PrepareStartup()
{
    LoadStartupSettings();
    if (!CreateConfig()) return 0;
    CEnvironment& environment = GetEnvironment();
    environment.GetSettings() = *environment.GetStoredOptions();
    environment.DumpEnvironment();
    InitConfigFromEnvironment(GetConfig(), &environment);
    return 1;
}

bool IsUsableWindowSize(std::int32_t nWidth, std::int32_t nHeight)
{
    if (nHeight < 720 || nWidth < 1024) return false;
    const std::int64_t nWidth64 = nWidth;
    const std::int64_t nHeight64 = nHeight;
    return 384 * nWidth64 <= 683 * nHeight64 && 3 * nWidth64 >= 4 * nHeight64;
}

bool HasFittingDisplayMode(std::int32_t nWidth, std::int32_t nHeight)
{
    const CD3D11System* const pDisplay = GetDisplaySystem();
    if (!pDisplay) return true;
    const DisplayOutputRecord* const pOutput = pDisplay->GetSelectedOutput();
    if (!pOutput) return true;
    for (const DisplayModeEntry& mode : pOutput->m_modes) {
        if (static_cast<std::int64_t>(mode.m_nWidth) >= nWidth && static_cast<std::int64_t>(mode.m_nHeight) >= nHeight)
            return true;
    }
    return false;
}

std::uint32_t GetMainWindowStyle()
{
    return GetEnvironment().GetSettings().m_nWindowMode == 1 ? host::kWindowStyleCaptioned : host::kWindowStylePopup;
}

std::int32_t FindConfiguredMonitor(CWindowManager& manager, std::uintptr_t& nMonitor, host::MonitorInfo& info)
{
    const host::IDisplaySource& source = DisplaySource();
    const GameSettings& settings = GetEnvironment().GetSettings();
    manager.m_nAdapterNumber = settings.m_nAdapterNo;
    manager.m_nOutputNumber = settings.m_nOutputNo;
    nMonitor = 0;
    const int nConfigured = source.GetOutputMonitor(settings.m_nAdapterNo, settings.m_nOutputNo);
    const int nOnFirstAdapter = source.GetOutputMonitor(0, settings.m_nOutputNo);
    // A configured output that is gone (a monitor unplugged since the
    // launcher ran) falls back to the first adapter, then to the first
    // monitor, rather than leaving the window nowhere.
    for (const int nCandidate : {nConfigured, nOnFirstAdapter, 0}) {
        if (nCandidate < 0) continue;
        if (ReadMonitor(source, static_cast<std::uintptr_t>(nCandidate) + 1, info)) {
            nMonitor = static_cast<std::uintptr_t>(nCandidate) + 1;
            return 1;
        }
    }
    baselib::GetBaseLibLog().AddLine("failed to GetMonitorInfo.\n");
    return 0;
}

std::int32_t EnsureUsableWindowSize(CWindowManager& /*manager*/, const host::MonitorInfo& info)
{
    CEnvironment& environment = GetEnvironment();
    CConfig* const pConfig = GetConfig();
    if (!pConfig) return 0;
    if (environment.GetSettings().m_nWindowMode != 1) return 0;
    if (info.bounds.Width() >= pConfig->GetConfiguredWidth() && info.bounds.Height() >= pConfig->GetConfiguredHeight())
        return 0;
    for (GameSettings* pBlock : {&environment.GetSettings(), environment.GetStoredOptions()}) {
        pBlock->m_nWidth = kFallbackWindowWidth;
        pBlock->m_nHeight = kFallbackWindowHeight;
        pBlock->SetOption(kOptionWindowMode, 1);
    }
    pConfig->SetConfiguredSize(kFallbackWindowWidth, kFallbackWindowHeight);
    pConfig->SetCurrentSize(kFallbackWindowWidth, kFallbackWindowHeight);
    pConfig->SetExclusiveFullScreen(false);
    baselib::GetBaseLibLog().AddLine("force window mode.\n");
    return 1;
}

std::int32_t EnsureSingleGameInstance(CWindowManager& manager, const std::filesystem::path& lockFolder)
{
    bool bHeldElsewhere = false;
    manager.m_pInstanceLock = host::SingleInstanceLock::Acquire(kInstanceLockName, lockFolder, true, &bHeldElsewhere);
    if (manager.m_pInstanceLock) return 0;
    // A lock file that cannot be made at all is no other copy: the game
    // runs unguarded rather than not at all.
    return bHeldElsewhere ? 1 : 0;
}

std::int32_t CreateMainWindow(CWindowManager& manager)
{
    GetD3D11System();
    std::uintptr_t nMonitor = 0;
    host::MonitorInfo info;
    if (!FindConfiguredMonitor(manager, nMonitor, info)) return 0;
    CConfig* const pConfig = GetConfig();
    if (!pConfig || !IsUsableWindowSize(pConfig->GetConfiguredWidth(), pConfig->GetConfiguredHeight())) return 0;
    EnsureUsableWindowSize(manager, info);

    if (!manager.GetWindow()) {
        const std::uint32_t nStyle = GetMainWindowStyle();
        const std::int32_t nClientWidth = pConfig->GetConfiguredWidth();
        const std::int32_t nClientHeight = pConfig->GetConfiguredHeight();
        host::IMainWindow* const pWindow =
            host::CreateSdlMainWindow(std::string(kProgramTitleText), nClientWidth, nClientHeight, nStyle);
        if (!pWindow) {
            baselib::GetBaseLibLog().AddLine("failed to CreateWidgetWindowEx.\n");
            return 0;
        }
        const host::ScreenRect outer = pWindow->AdjustRect({0, 0, nClientWidth, nClientHeight}, nStyle);
        manager.m_windowRect = outer;
        GetSharedWindowRect() = outer;
        // The monitor may have changed since it was first read.
        ReadMonitor(DisplaySource(), nMonitor, info);
        manager.m_monitorRect = info.bounds;
        const std::int32_t nX = info.bounds.left + (info.bounds.Width() - outer.Width()) / 2;
        const std::int32_t nY = info.bounds.top + (info.bounds.Height() - outer.Height()) / 2;
        manager.m_nModeSwitchGuard = 1;
        manager.SetOwnedWindow(pWindow);
        // Close stays greyed until start-up has finished.
        manager.SetCloseItemEnabled(false);
        if (nX < info.bounds.left || nY < info.bounds.top) {
            // Larger than the monitor: its corner at the monitor's corner.
            manager.m_bActiveApp = 1;
            pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, info.bounds.left, info.bounds.top, 0, 0,
                                  host::kPlaceNoSize | host::kPlaceFrameChanged | host::kPlaceNoActivate);
        } else {
            pWindow->SetPlacement(host::EWindowOrder::kNotTopmost, nX, nY, 0, 0,
                                  host::kPlaceNoSize | host::kPlaceNoActivate);
        }
    }
    manager.m_nOwnerThreadId = static_cast<std::int64_t>(host::CurrentThreadId());
    return 1;
}

std::int32_t InitWindowSystem(CWindowManager& manager, const std::filesystem::path& lockFolder)
{
    manager.m_nOwnerThreadId = -1;
    if (EnsureSingleGameInstance(manager, lockFolder) != 0) return 0;
    return CreateMainWindow(manager);
}

std::int32_t InitWindowSystem(CWindowManager& manager)
{
    return InitWindowSystem(manager, host::RuntimeFolder());
}

void ShutdownWindowSystem(CWindowManager& manager)
{
    manager.m_pInstanceLock.reset();
    // The display system forgets the window before it goes.
    if (CD3D11System* const pDisplay = GetDisplaySystem(); pDisplay && pDisplay->GetWindow() == manager.GetWindow())
        pDisplay->ForgetWindow();
    manager.DestroyOwnedWindow();
}

void EndDisplayConfiguration()
{
    DestroyConfig();
}
