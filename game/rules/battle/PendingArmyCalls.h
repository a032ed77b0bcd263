#pragma once
// pending: the army evaluation and route rules the battle rules call,
// until those rules are built (their real homes are the army rules and the
// map's route search). Each stand-in keeps the caller's contract.

class CArmyUnitData;

// pending: EvaluateArmyUnitMobility (unit, formation id, includeTemporary):
// the unit's mobility in the formation. Stand-in: 0 for every unit, so the
// rout's victor search falls back on the order of the candidates.
float PendingEvaluateArmyUnitMobility(const CArmyUnitData* pUnit, int nFormationId, int nIncludeTemporary);

// pending: BuildHexRouteThroughWaypoints with the unit as mover, nToHex as
// the only waypoint and the route options given; only whether a route was
// found matters to the caller. Stand-in: a route exists whenever both ends
// are hexes of the map (below 48400).
bool PendingBuildHexRouteThroughWaypoints(const CArmyUnitData* pUnit, int nFromHex, int nToHex, int nOptions);
