#include "engine/objects/input/InputManager.h"

namespace vexa {
namespace {

constexpr int kPadSearchInterval = 60;

} // namespace

bool CInputManager::Initialize(const SInputDeviceSetup& setup, std::uint32_t nLockState, std::int32_t nClipX,
                               std::int32_t nClipY, std::int32_t nClipWidth, std::int32_t nClipHeight)
{
    Shutdown();
    m_padSetup = {setup.m_pWindow, nullptr, setup.m_nCooperationFlags, setup.m_pPadService};
    m_pKeyboard = CreateKeyboard(nLockState, setup);
    m_pMouse = CreateMouse(nClipX, nClipY, nClipWidth, nClipHeight, setup);
    m_pPad = CreateGamePad(m_padSetup);
    return m_pKeyboard || m_pMouse || m_pPad;
}

void CInputManager::Poll()
{
    if (!m_pPad && ++m_nPollsWithoutPad >= kPadSearchInterval) {
        m_nPollsWithoutPad = 0;
        m_pPad = CreateGamePad(m_padSetup);
    }
    if (m_pPad) m_pPad->Poll();
    if (m_pKeyboard) m_pKeyboard->Poll();
    if (m_pMouse) m_pMouse->Poll();
}

void CInputManager::Shutdown()
{
    ReleaseLocked(m_pPad);
    ReleaseLocked(m_pKeyboard);
    ReleaseLocked(m_pMouse);
    m_pPad = nullptr;
    m_pKeyboard = nullptr;
    m_pMouse = nullptr;
    m_nPollsWithoutPad = 0;
}

} // namespace vexa
