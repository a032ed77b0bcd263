#include "game/app/window/WindowInput.h"

#include "game/app/window/Config.h"
#include "game/app/window/WindowManager.h"
#include "game/services/input/FrameInputState.h"
#include "game/services/input/InputState.h"

bool CWindowInput::Start(void* pWindow, host::IInputSystem* pInputSystem, host::IPadService* pPadService)
{
    Stop();
    if (!pInputSystem) {
        m_pOwnedSystem = host::CreateInputSystem();
        pInputSystem = m_pOwnedSystem;
    }
    if (!pInputSystem) return false;
    const CConfig* const pConfig = GetConfig();
    const std::int32_t nWidth = pConfig ? pConfig->GetCurrentWidth() : kLayoutWidth;
    const std::int32_t nHeight = pConfig ? pConfig->GetCurrentHeight() : kLayoutHeight;
    // pending: the lock keys' state at start comes from the system.
    const bool bOpened = m_manager.Initialize({pWindow, pInputSystem, 0, pPadService}, 0, 0, 0,
                                              nWidth, nHeight);
    InputState& pointer = GetWindowInputState();
    pointer.Clear();
    pointer.Initialize();
    GetInputState().Reset();
    return bOpened;
}

void CWindowInput::Frame(int nMode)
{
    m_manager.Poll();
    GetInputState().Update(nMode, m_manager.GetGamePad(), m_manager.GetKeyboard());
    if (GetWindowManager().IsActive()) GetWindowInputState().Update(m_manager.GetMouse());
}

void CWindowInput::Stop()
{
    m_manager.Shutdown();
    GetInputState() = FrameInputState{};
    if (m_pOwnedSystem) m_pOwnedSystem->Release();
    m_pOwnedSystem = nullptr;
}

namespace {

CWindowInput* g_pActiveWindowInput = nullptr;

} // namespace

CWindowInput* GetActiveWindowInput()
{
    return g_pActiveWindowInput;
}

void SetActiveWindowInput(CWindowInput* pInput)
{
    g_pActiveWindowInput = pInput;
}
