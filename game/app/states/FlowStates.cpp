#include "game/app/states/FlowStates.h"

void CPendingFlowState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    if (m_completion) m_completion(this);
}

void CPendingClosingState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (IsTopGameState(this)) RequestCloseTopState();
}
