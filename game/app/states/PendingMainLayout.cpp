#include "game/app/states/PendingMainLayout.h"

#include "game/services/states/GameStates.h"

namespace {

CMainLayoutRecord g_layout;
SStrategyMilestones g_milestones;

} // namespace

CMainLayoutRecord* FindMainLayoutRecord()
{
    return FindGameStateByName("CGameState") ? &g_layout : nullptr;
}

void ResetMainLayoutRecord()
{
    g_layout = CMainLayoutRecord{};
    g_milestones = SStrategyMilestones{};
}

SStrategyMilestones& GetStrategyMilestones()
{
    return g_milestones;
}
