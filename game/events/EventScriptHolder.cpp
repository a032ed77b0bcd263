#include "game/events/EventScriptHolder.h"

namespace {
// pending: the event scripts make their holder at start-up.
EventScriptHolder* s_pHolder = nullptr;
} // namespace

EventScriptHolder* GetEventScriptHolder()
{
    return s_pHolder;
}

void SetEventScriptHolder(EventScriptHolder* pHolder)
{
    s_pHolder = pHolder;
}

bool IsEventScriptRunning()
{
    const EventScriptHolder* const pHolder = GetEventScriptHolder();
    return pHolder != nullptr && pHolder->IsRunning();
}
