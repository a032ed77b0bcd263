#include "game/app/window/Config.h"

#include "game/services/environment/Environment.h"
#include "game/services/environment/UserFolder.h"

#include <new>

namespace {

CConfig* g_pConfig = nullptr;

} // namespace

std::int32_t CConfig::GetFullScreenModeSize(std::int32_t& nWidth, std::int32_t& nHeight, std::int32_t& nBits) const
{
    if (m_nCurrentWidth == 0 || m_nCurrentHeight == 0) return 0;
    nWidth = m_nCurrentWidth;
    nHeight = m_nCurrentHeight;
    nBits = 32;
    return 1;
}

std::int32_t CreateConfig()
{
    if (g_pConfig) return 0;
    g_pConfig = new (std::nothrow) CConfig();
    return g_pConfig ? 1 : 0;
}

void DestroyConfig()
{
    delete g_pConfig;
    g_pConfig = nullptr;
}

CConfig* GetConfig()
{
    return g_pConfig;
}

void InitConfigFromEnvironment(CConfig* pConfig, const CEnvironment* pEnvironment)
{
    if (!pConfig || !pEnvironment) return;
    const GameSettings& current = pEnvironment->GetSettings();
    pConfig->SetConfiguredSize(current.m_nWidth, current.m_nHeight);
    pConfig->SetCurrentSize(current.m_nWidth, current.m_nHeight);
    const GameSettings copy = current;
    pConfig->SetExclusiveFullScreen(GetEnvironmentValue(copy, kOptionWindowMode) == 0);
}

void CreateUserDataFolder(std::string& path)
{
    // The environment's user folder is built by the same steps.
    GetUserFolder(path);
}
