#include "game/app/startup/AppHooks.h"

#include "game/app/states/TutorialState.h"
#include "game/app/window/DisplayConfig.h"
#include "game/app/window/MessagePump.h"
#include "game/app/window/WindowManager.h"
#include "game/services/environment/ShellHooks.h"

namespace {

// The window as the services see it: the window manager's flag and frame
// changes, the display configuration's client size, the message pump.
class CShellWindow final : public IShellWindow {
public:
    bool IsActive() const override { return GetWindowManager().IsActive(); }
    bool IsMousePositionUnscaled() const override { return GetConfig().IsMousePositionUnscaled(); }
    std::int32_t GetClientWidth() const override { return GetConfig().GetClientWidth(); }
    std::int32_t GetClientHeight() const override { return GetConfig().GetClientHeight(); }
    void ApplyPendingChanges() override
    {
        CWindowManager& windows = GetWindowManager();
        ApplyPendingWindowMode(windows);
        ApplyPendingDisplayMode(windows);
        BalanceCursorVisibility(windows);
    }
    void PumpPaintMessages() override { ::PumpPaintMessages(); }
};

CShellWindow g_shellWindow;

STutorialStatus QueryTutorialStatus()
{
    const STutorialState& tutorial = GetTutorialState();
    return {tutorial.m_nRunning != 0, tutorial.m_nInputAllowed != 0};
}

} // namespace

void InstallAppHooks()
{
    SetShellWindow(&g_shellWindow);
    SetTutorialStatusQuery(&QueryTutorialStatus);
}

void RemoveAppHooks()
{
    SetShellWindow(nullptr);
    SetTutorialStatusQuery(nullptr);
}
