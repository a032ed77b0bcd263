#include "game/app/states/AdviceState.h"

#include "game/app/states/GameStateManager.h"
#include "game/data/world/CampaignMilestones.h"

void CStrategyAdviceState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (!IsTopGameState(this)) return;
    SCampaignMilestones& milestones = GetCampaignMilestones();
    milestones.m_nCastleCaptured = 0;
    const bool bCampaignEnd =
        milestones.m_nPlayerLost != 0 || milestones.m_nVictory != 0 || milestones.m_nDeadlineReached != 0;
    if (bCampaignEnd) {
        if (CGameState* const pMain = FindMainGameState()) pMain->SetReturnToTitle(1);
    }
    RequestCloseTopState();
}

void PushAdviceState()
{
    PushGameState<CStrategyAdviceState>("CStrategyAdviceState");
}
