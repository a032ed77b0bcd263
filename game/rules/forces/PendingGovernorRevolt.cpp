// pending: the governor's revolt rule; see PendingGovernorRevolt.h.

#include "game/rules/forces/PendingGovernorRevolt.h"

bool RollGovernorRevolt(CForceData* /*pForce*/, CPersonData* /*pGovernor*/)
{
    return false;
}
