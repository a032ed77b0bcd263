#pragma once
// pending: the monthly rules of footholds and forces that the turn rule
// steps call (the residents' effects, the month's closing check, the seasonal decay of area values, the end of
// a declared target and the settling of a dissolved coalition's
// occupations). The real rules replace these with the same declarations.

class CCityData;
class CFootholdData;
class CForceData;

namespace pending_monthly {

// pending: the foothold's record of this turn's events is cleared.
// Stand-in: nothing to clear yet.
void ClearTurnRecord(CFootholdData* pFoothold);
// pending: what the persons living at the foothold do to it this month.
// Stand-in: nothing.
void ApplyResidentEffects(CFootholdData* pFoothold, int nMode);
// pending: the month's closing check of the foothold (shortages, unrest).
// Stand-in: nothing.
void RunMonthlyCheck(CFootholdData* pFoothold, int nMode);
// pending: at a season's start the development values of the city's areas
// fall back. Stand-in: nothing.
void DecaySeasonAreaValues(CCityData* pCity);
// pending: a declared target ends (outcome 1..4; 2: its time ran out), with
// its messages and the declaring force's reward or loss. Stand-in: the
// force's target record is cleared (force, foothold, months and points 0).
void ConcludeDeclaredTarget(CForceData* pForce, CFootholdData* pFoothold, int nOutcome);
// pending: the hexes the dissolved coalition's members hold of each other
// are settled. Stand-in: every force leaves the coalition (its member and
// acted marks are cleared).
void ResolveFlaggedForceOccupation(int nMode);

} // namespace pending_monthly
