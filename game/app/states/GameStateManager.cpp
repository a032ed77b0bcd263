#include "game/app/states/GameStateManager.h"

#include "game/events/EventCatalog.h"

#include <algorithm>
#include <utility>

// pending: the main game state's log display.
void CGameState::AddLogEntry(const CLogData&) {}

bool CGameState::SetUp(bool bTutorial)
{
    CreateEventCatalog();
    return LoadEventScriptFile(bTutorial ? kTutorialEventScriptFileIndex : kEventScriptFileIndex);
}

void CGameState::Leave()
{
    DestroyEventCatalog();
}

CGameState* FindMainGameState()
{
    return dynamic_cast<CGameState*>(FindGameStateByName("CGameState"));
}

CGameState* CGameStateManager::find(std::string_view className) const
{
    const auto it = std::find_if(m_states.begin(), m_states.end(),
                                 [&](const SEntry& entry) { return entry.m_name == className; });
    return it != m_states.end() ? it->m_pState : nullptr;
}

void CGameStateManager::Register(std::string_view className, CGameState* pState)
{
    std::erase_if(m_states, [&](const SEntry& entry) { return entry.m_name == className; });
    if (pState) m_states.push_back({std::string(className), pState});
}

void CGameStateManager::AppendPending(std::unique_ptr<CGameState> pState)
{
    constexpr std::size_t kGrowth = 64;
    if (!pState) return;
    if (m_pending.size() == m_pending.capacity()) m_pending.reserve(m_pending.capacity() + kGrowth);
    m_pending.push_back(std::move(pState));
}

CGameStateManager& GetGameStateRegistry()
{
    static CGameStateManager s_manager;
    return s_manager;
}
