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

// pending: the window manager is the application's.
CWindowManager& GetWindowManager()
{
    static CWindowManager s_manager;
    return s_manager;
}

InputState& GetWindowInputState()
{
    static InputState s_state;
    return s_state;
}
