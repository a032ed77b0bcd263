#include "game/events/EventScriptHolder.h"

EventScriptHolder* GetEventScriptHolder()
{
    // pending: the event scripts make their holder at start-up.
    return nullptr;
}

bool IsEventScriptRunning()
{
    const EventScriptHolder* const pHolder = GetEventScriptHolder();
    return pHolder != nullptr && pHolder->IsRunning();
}
