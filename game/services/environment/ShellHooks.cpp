#include "game/services/environment/ShellHooks.h"

#include <atomic>

namespace {

std::atomic<IShellWindow*> g_pWindow{nullptr};
std::atomic<TutorialStatusQuery> g_pTutorialQuery{nullptr};

// Until a window tells its size, positions pass unchanged.
constexpr std::int32_t kDefaultClientWidth = 1920;
constexpr std::int32_t kDefaultClientHeight = 1080;

} // namespace

IShellWindow* SetShellWindow(IShellWindow* pWindow)
{
    return g_pWindow.exchange(pWindow, std::memory_order_acq_rel);
}

IShellWindow* GetShellWindow()
{
    return g_pWindow.load(std::memory_order_acquire);
}

bool IsWindowActive()
{
    const IShellWindow* const pWindow = GetShellWindow();
    return pWindow == nullptr || pWindow->IsActive();
}

bool IsMousePositionUnscaled()
{
    const IShellWindow* const pWindow = GetShellWindow();
    return pWindow != nullptr && pWindow->IsMousePositionUnscaled();
}

std::int32_t GetClientWidth()
{
    const IShellWindow* const pWindow = GetShellWindow();
    return pWindow ? pWindow->GetClientWidth() : kDefaultClientWidth;
}

std::int32_t GetClientHeight()
{
    const IShellWindow* const pWindow = GetShellWindow();
    return pWindow ? pWindow->GetClientHeight() : kDefaultClientHeight;
}

void ApplyPendingWindowChanges()
{
    if (IShellWindow* const pWindow = GetShellWindow()) pWindow->ApplyPendingChanges();
}

void PumpWindowPaintMessages()
{
    if (IShellWindow* const pWindow = GetShellWindow()) pWindow->PumpPaintMessages();
}

TutorialStatusQuery SetTutorialStatusQuery(TutorialStatusQuery pQuery)
{
    return g_pTutorialQuery.exchange(pQuery, std::memory_order_acq_rel);
}

STutorialStatus GetTutorialStatus()
{
    const TutorialStatusQuery pQuery = g_pTutorialQuery.load(std::memory_order_acquire);
    return pQuery ? pQuery() : STutorialStatus{};
}

std::array<std::uint8_t, 6> GetTutorialRestrictions()
{
    return GetTutorialStatus().m_restrictions;
}
