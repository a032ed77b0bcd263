#include "game/ai/AiManager.h"

void CAIManager::Reset()
{
    ++m_nResetCount;
}

void CAIManager::OnWorldReplaced(bool bLoadedGame)
{
    ++m_nWorldReplacedCount;
    m_bLastWorldLoaded = bLoadedGame;
}

CAIManager& GetAIManager()
{
    static CAIManager s_manager;
    return s_manager;
}
