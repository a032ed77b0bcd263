#include "game/screens/tutorial/TutorialEvents.h"

#include "game/events/EventCatalog.h"
#include "game/services/environment/GameStateRequests.h"

bool PlayTutorialEvent(std::int32_t nEventId)
{
    if (IsMainGameStateModeOne()) return false;
    // The tutorial marks the event before it plays it.
    MarkEventPlayed(nEventId, false);
    // pending: the tutorial paragraph's thread waits for the playback to
    // end; until the state threads are built the request is only queued.
    SGameStateRequest request;
    request.m_pszClassName = "CEventPlaybackState";
    request.m_params = {nEventId, 0, 0, 0};
    return RequestGameState(request);
}
