#include "game/ui/Cutscene.h"

#include "game/events/EventCatalog.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/GameStateRequests.h"

bool IsCutsceneAvailable(std::int32_t nMovie)
{
    return nMovie >= 0 && GetEnvironment().IsMoviePlayOn();
}

bool PlayCutscene(std::int32_t nMovie, std::int32_t nValue)
{
    if (IsMainGameStateModeOne() || !IsCutsceneAvailable(nMovie) || IsEventSuppressionOn()) return false;
    // pending: the cut-scene state plays the movie to its end and the
    // caller's thread waits for it; until the video playback exists the
    // request is only queued.
    SGameStateRequest request;
    request.m_pszClassName = "CCutsceneState";
    request.m_params = {nMovie, nValue, 0, 0};
    return RequestGameState(request);
}
