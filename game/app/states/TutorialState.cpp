#include "game/app/states/TutorialState.h"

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

void ResetTutorialState()
{
    GetTutorialState() = {};
    ResetTutorialRecords();
}
