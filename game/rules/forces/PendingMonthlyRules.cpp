// pending: the monthly rules; see PendingMonthlyRules.h.

#include "game/rules/forces/PendingMonthlyRules.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/world/GorvData.h"

namespace pending_monthly {

void ClearTurnRecord(CFootholdData* pFoothold)
{
    (void)pFoothold;
}

void ApplyResidentEffects(CFootholdData* pFoothold, int nMode)
{
    (void)pFoothold;
    (void)nMode;
}

void RunMonthlyCheck(CFootholdData* pFoothold, int nMode)
{
    (void)pFoothold;
    (void)nMode;
}

void DecaySeasonAreaValues(CCityData* pCity)
{
    (void)pCity;
}

void ConcludeDeclaredTarget(CForceData* pForce, CFootholdData* pFoothold, int nOutcome)
{
    (void)pFoothold;
    (void)nOutcome;
    if (!pForce) return;
    pForce->SetHostilityTarget(0, 0);
    pForce->SetEnmityMonths(0);
    pForce->SetHostilityValue(0);
}

void ResolveFlaggedForceOccupation(int nMode)
{
    (void)nMode;
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (pForce)
            pForce->SetFlags(pForce->GetFlags() & ~(CForceData::kFlagCoalitionMember | CForceData::kFlagActedAgainstTarget));
    }
}

} // namespace pending_monthly
