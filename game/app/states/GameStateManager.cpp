#include "game/app/states/GameStateManager.h"

#include "game/events/EventCatalog.h"

#include <utility>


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

bool PushRequestedGameState(const SGameStateRequest& request, std::function<void(IGameState*)> callback)
{
    if (!request.m_pszClassName || request.m_pszClassName[0] == '\0') return false;
    return PushGameStateRequest<CRequestedGameState>(request.m_pszClassName, request, std::move(callback)) != nullptr;
}
