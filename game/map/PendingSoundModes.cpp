#include "game/map/PendingSoundModes.h"

#include <mutex>

namespace {

// Switched from the game states' workers.
std::mutex g_lock;
bool g_bSuppressed = false;
bool g_bForcedOn = false;
bool g_bAmbience = true;
std::vector<SSoundModeSwitch> g_log;

void Switch(bool& bMode, ESoundMode eMode, bool bOn)
{
    const std::lock_guard lock(g_lock);
    bMode = bOn;
    g_log.push_back({eMode, bOn});
}

} // namespace

void SetSE3DSuppressed(CSE3DManager* pManager, bool bSuppressed)
{
    (void)pManager;
    Switch(g_bSuppressed, ESoundMode::Suppressed, bSuppressed);
}

void SetSE3DForcedOn(CSE3DManager* pManager, bool bForcedOn)
{
    (void)pManager;
    Switch(g_bForcedOn, ESoundMode::ForcedOn, bForcedOn);
}

void SetAmbienceActive(GameSoundPlayer* pPlayer, bool bActive)
{
    (void)pPlayer;
    Switch(g_bAmbience, ESoundMode::Ambience, bActive);
}

std::vector<SSoundModeSwitch> GetSoundModeLog()
{
    const std::lock_guard lock(g_lock);
    return g_log;
}

void ClearSoundModeLog()
{
    const std::lock_guard lock(g_lock);
    g_log.clear();
}

bool IsSE3DSuppressed()
{
    const std::lock_guard lock(g_lock);
    return g_bSuppressed;
}

bool IsSE3DForcedOn()
{
    const std::lock_guard lock(g_lock);
    return g_bForcedOn;
}

bool IsAmbienceActive()
{
    const std::lock_guard lock(g_lock);
    return g_bAmbience;
}
