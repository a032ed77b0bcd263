#pragma once
// The movement step of the field army units. Each step every unit that
// still has a way to go earns movement points from its mobility; the units
// then move, most points first (equal points in world-list order), and
// each one that can pay the move cost of its next hex steps onto it. On the
// way a unit side-steps a unit that blocks it, passes a gate of its own
// force in one step, swaps places with a friendly unit that wants its hex,
// lays waste to hostile areas, carries the fire of a burning water hex and
// merges into its target city or gate on arrival.
//
// A unit blocked on its way keeps waiting: it pays its step amount while
// it could have paid the hex. A side-step that finds no hex better than the
// unit's own leaves the unit where it stands as such a blocked unit (it
// never swaps with itself), and its next step plans again from its hex.

class CArmyUnitData;

namespace movement {
// Movement points are capped at this; the step amount's tuning value.
inline constexpr int kMaxMovePoints = 1000;
inline constexpr float kStepScale = 100.0f;
// Terrain never chosen as the far side of a gate.
inline constexpr int kNoGateExitTerrain = 17;
// The policy row whose value lays waste to hostile areas, and its factor.
inline constexpr int kDevastationPolicyRow = 22;
inline constexpr int kDevastationFactor = 1;
} // namespace movement

// The game-flow step: points, order, one step each.
void MoveArmyUnitsStep();

// Whether the unit still has a way to go under its order (or towards its
// locked target).
bool NeedsToMove(CArmyUnitData* pUnit);
// The movement points one step earns: 100 x mobility / (encirclement +
// 100), truncated; 0 without a route head.
int GetStepMovePoints(CArmyUnitData* pUnit);
// Adds the step amount to the movement points, capped at 1000; nothing
// without a route head.
void GainMovePoints(CArmyUnitData* pUnit);
// One movement step of the unit.
void MoveStep(CArmyUnitData* pUnit);
// The unit steps onto its next hex paying nCost (a fire on water goes
// along or out), and waits in the next-hex list for a new next hex.
void EnterNextHex(CArmyUnitData* pUnit, int nCost);
// Lowers the development of a hostile area under the unit by the force's
// devastation policy; 1 when done or nothing to do, 0 for a unit, hex or
// area that is not valid.
int DevastateArea(CArmyUnitData* pUnit);
