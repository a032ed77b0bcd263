#include "game/app/states/FlowStates.h"

void CPendingFlowState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    if (m_completion) m_completion(this);
}
