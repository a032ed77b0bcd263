#include "game/services/input/KeyConfig.h"

#include "engine/platform/input/Keyboard.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/input/FrameInputState.h"

namespace {

CKeyConfigManager* g_pKeyConfigManager = nullptr;

// Key 0 of commands 0..30.
constexpr std::int32_t kDefaultKeys[kKeyCommandCount] = {
    0, // 0 none
    29, 27,
    26, 22,
    4,  7,
    6,  25,
    20, 8, // 1..10: Z X W S A D C V Q E
    41, 44,
    42, // 11 Escape, 12 Space, 13 Backspace
    30, 31,
    32, 33,
    34, 35,
    36, 37,
    38,                  // 14..22: the digit keys 1..9
    40, kKeyCodeControl, // 23 Return, 24 Control
    58, 59,
    60, 61,
    62, // 25..29: F1..F5
    43, // 30 Tab
};

} // namespace

void CKeyConfigManager::SetDefaults()
{
    for (int nCommand = 0; nCommand < kKeyCommandCount; ++nCommand) {
        m_anKey[nCommand][0] = kDefaultKeys[nCommand];
        m_anKey[nCommand][1] = 0;
    }
}

std::int32_t CKeyConfigManager::GetKey(int nCommand, int nSlot) const
{
    if (nCommand < 0 || nCommand >= kKeyCommandCount || nSlot < 0 || nSlot >= kKeysPerCommand) return 0;
    return m_anKey[nCommand][nSlot];
}

bool CreateKeyConfigManager()
{
    if (!g_pKeyConfigManager) g_pKeyConfigManager = GameNew<CKeyConfigManager>();
    if (!g_pKeyConfigManager) return false;
    g_pKeyConfigManager->SetDefaults();
    return true;
}

void DestroyKeyConfigManager()
{
    GameDelete(g_pKeyConfigManager);
    g_pKeyConfigManager = nullptr;
}

CKeyConfigManager* GetKeyConfigManager()
{
    return g_pKeyConfigManager;
}

bool IsKeyCommandTriggered(int nMode, int nCommand)
{
    const CKeyConfigManager* const pManager = g_pKeyConfigManager;
    if (!pManager || nCommand < 0 || nCommand >= kKeyCommandCount) return false;
    const FrameInputState& input = GetInputState();
    const std::int32_t nCurrent = input.GetCurrentKey();
    const std::int32_t nPrevious = input.GetPreviousKey();
    for (int nSlot = 0; nSlot < kKeysPerCommand; ++nSlot) {
        const std::int32_t nKey = pManager->GetKey(nCommand, nSlot);
        if (nKey == 0) continue;
        switch (nMode) {
        case kKeyTriggerPressed:
            if (nKey == nCurrent && nKey != nPrevious) return true;
            break;
        case kKeyTriggerReleased:
            if (nKey == nPrevious && nKey != nCurrent) return true;
            break;
        case kKeyTriggerRepeated:
            if (nKey == nCurrent && input.IsKeyRepeat()) return true;
            break;
        default:
            return false;
        }
    }
    return false;
}

bool IsKeyCommandHeld(int nCommand)
{
    const CKeyConfigManager* const pManager = g_pKeyConfigManager;
    if (!pManager || nCommand < 0 || nCommand >= kKeyCommandCount) return false;
    const vexa::Keyboard* const pKeyboard = GetInputState().GetKeyboard();
    if (!pKeyboard || !IsWindowActive()) return false;
    for (int nSlot = 0; nSlot < kKeysPerCommand; ++nSlot) {
        const std::int32_t nKey = pManager->GetKey(nCommand, nSlot);
        if (nKey > 0 && nKey <= 255) {
            if (pKeyboard->GetPressCounter(nKey) != 0) return true;
        } else if (nKey >= kKeyCodeControl && nKey <= kKeyCodeWindows) {
            if (pKeyboard->GetModifiers() & ModifierMaskOf(nKey)) return true;
        }
    }
    return false;
}
