#include "game/app/states/TutorialState.h"

#include <vector>

namespace {

std::vector<std::int32_t>& EventStack()
{
    static std::vector<std::int32_t> s_events;
    return s_events;
}

} // namespace

STutorialState& GetTutorialState()
{
    static STutorialState s_state;
    return s_state;
}

bool IsTutorialRunning()
{
    return GetTutorialState().m_nRunning != 0;
}

bool IsTutorialKeepingMainLayout()
{
    constexpr std::uint8_t kKeepMainLayout = 0x40;
    return IsTutorialRunning() && (GetTutorialState().m_restrictions[3] & kKeepMainLayout) != 0;
}

void PushTutorialEvent(std::int32_t nEvent)
{
    EventStack().push_back(nEvent);
}

void PopTutorialEvent()
{
    if (!EventStack().empty()) EventStack().pop_back();
}

std::int32_t GetTopTutorialEvent()
{
    return EventStack().empty() ? -1 : EventStack().back();
}

std::size_t GetTutorialEventDepth()
{
    return EventStack().size();
}

void ResetTutorialState()
{
    GetTutorialState() = {};
    EventStack().clear();
}
