#pragma once
// The advice screen "CStrategyAdviceState", which the progress phase pushes
// at the campaign's milestones (the tutorial's end, a captured castle, the
// player's loss).
//
// pending: the advice screen and its narrations. The real screen picks its
// narration from the milestones and, at a campaign's end, asks the main
// game state to return to the title when the narration is over. Until it is
// built the state does the same at once at its first turn on top: it
// clears the captured-castle milestone it answers, asks for the return to
// the title when the player lost, won or reached the deadline, and closes.

#include "game/app/states/FlowStates.h"

class CStrategyAdviceState final : public CPendingFlowState {
public:
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;
};

// Pushes "CStrategyAdviceState" without a parameter or callback.
void PushAdviceState();
