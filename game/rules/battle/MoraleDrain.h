#pragma once
// The morale drain of army units in the field: every drain step a fighting
// unit (unit kind 1) that is not garrisoned loses the morale drain of the
// terrain under it, and 9 more while its road home is closed (condition
// flag 2 clear). The loss goes through ChangeArmyUnitMorale, which routs a
// unit at 0.

class CArmyUnitData;

namespace morale {
inline constexpr int kClosedRouteDrain = 9;
// The unit kind of a fighting unit (transports are 2).
inline constexpr int kFightingUnit = 1;
} // namespace morale

// The terrain's drain under the unit (0 for an invalid unit), plus 9 when
// routeOpen is 0.
int GetArmyUnitMoraleDrain(const CArmyUnitData* pUnit, int routeOpen);
// The drain of every fighting field unit of the world's list, in order,
// with the home-route state it has.
void MoraleDrainStep();
// For every unit of the world's list, in order: its home-route state is
// refreshed, then, when nApply is not 0, the drain is taken with the state
// just computed.
void HomeRouteAndMoraleDrainStep(int nApply);
