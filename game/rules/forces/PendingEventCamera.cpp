// pending: see PendingEventCamera.h.

#include "game/rules/forces/PendingEventCamera.h"

#include "game/data/world/RuleHooks.h"

void FocusCameraForEvent(int /*nHexId*/, int nWait, SEventCamera& saved)
{
    saved.m_nWait = nWait;
    saved.m_bSaved = true;
    GetRuleDialogs().RunTimedWait(nWait);
}

void RestoreEventCamera(const SEventCamera& /*saved*/)
{
}
