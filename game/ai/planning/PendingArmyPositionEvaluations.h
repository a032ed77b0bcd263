#pragma once
// pending: the army unit position evaluations and the route prepend of the
// army level are being built in ArmyPositionEvaluations.h; until they land,
// these stand-ins keep the army leaves linkable. The evaluations choose
// nothing (0); the prepend already does its whole job.

class CArmyUnitData;

// Puts the hex in front of the unit's five route entries: nothing when it
// already is the first entry; otherwise the hex followed by the entries
// that are map hexes, the first five written back.
void PrependRouteHex(CArmyUnitData& unit, int nHexId);

// pending: each evaluation decides whether the unit should step elsewhere
// and answers 1 when it changed the unit's route or order; the stand-ins
// answer 0.
int EvaluateAdvantagePosition(CArmyUnitData& unit);
int EvaluateObjectAttackingArmyPosition(CArmyUnitData& unit);
int EvaluateOccupyNeighborCapital(CArmyUnitData& unit);
int EvaluateRecoverLogistics(CArmyUnitData& unit);
