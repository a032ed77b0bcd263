#include "game/app/window/WindowManager.h"

#include "game/services/input/FrameInputState.h"
#include "game/services/input/InputState.h"

void CWindowManager::OnActivate(int nState)
{
    const std::int32_t nActive = nState == 1 || nState == 2 ? 1 : 0;
    if (nActive == m_nActive) return;
    m_nActive = nActive;
    GetWindowInputState().ResetButtons();
    GetInputState().ClearKeyboardCounters();
}

void ApplyPendingWindowMode(CWindowManager& manager)
{
    manager.m_operations.push_back(EWindowOperation::kWindowMode);
    if (!manager.m_bWindowModePending) return;
    manager.m_nWindowMode = manager.m_nPendingWindowMode;
    manager.m_bWindowModePending = false;
}

void ApplyPendingDisplayMode(CWindowManager& manager)
{
    manager.m_operations.push_back(EWindowOperation::kDisplayMode);
    if (manager.m_nPendingDisplayMode < 0) return;
    manager.m_nDisplayMode = manager.m_nPendingDisplayMode;
    manager.m_nPendingDisplayMode = -1;
}

void BalanceCursorVisibility(CWindowManager& manager)
{
    manager.m_operations.push_back(EWindowOperation::kCursor);
    while (manager.m_nCursorPending > 0) {
        ++manager.m_nCursorShowCount;
        --manager.m_nCursorPending;
    }
    while (manager.m_nCursorPending < 0) {
        --manager.m_nCursorShowCount;
        ++manager.m_nCursorPending;
    }
}

// pending: the window manager is the application's.
CWindowManager& GetWindowManager()
{
    static CWindowManager s_manager;
    return s_manager;
}

void ConfirmCloseRequest() {}
