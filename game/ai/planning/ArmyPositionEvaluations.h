#pragma once
// The position evaluations the army-level leaves hand a computer army unit
// to: each decides whether the unit should step somewhere else and, when
// it does, puts the chosen hex in front of the unit's route (or rewrites
// its order) and answers 1, so that the node reports Success. Runs on the
// AI thread; route searches use work buffer 2.

class CArmyUnitData;
class CHexData;

// Puts the hex in front of the unit's five route entries: nothing when it
// already is the first entry; otherwise the hex followed by the entries
// that are map hexes, the first five written back (clamped to the map),
// entries past that list keeping their values.
void PrependRouteHex(CArmyUnitData& unit, int nHexId);

// 1 when a hostile facility object (facility 5 or 6 of a valid force that
// is hostile to nForceId) within 3 rings of the hex stands on the hex.
int IsHexCoveredByHostileFacility(const CHexData* pHex, int nForceId);

// A fighting unit engaged by an adjacent enemy unit steps to better ground:
// the terrain its leader's personalities favour, the flank of a nearby own
// facility, or out of a hostile facility's reach. 1 when a hex was put in
// front of the route.
int EvaluateAdvantagePosition(CArmyUnitData& unit);
// A fighting unit attacking a city, gate or map object steps to the hex of
// a resting unit of its force on the same target that rates higher (its
// attack on footholds, or its siege power for an object). 1 when it did.
int EvaluateObjectAttackingArmyPosition(CArmyUnitData& unit);
// The first free area centre within the formation's mobility / 10 rings
// whose owner the unit's force may attack goes in front of the route;
// nothing while the unit's troops already hold a hex target whose area the
// force claims. 1 when a hex was put in front of the route.
int EvaluateOccupyNeighborCapital(CArmyUnitData& unit);
// A unit that its home does not supply and that is cut off from home opens the escape
// hex within a radius taken from its leader's ability 2: a step when it is
// adjacent, else a move order to it. The unit's behaviour after the order
// becomes "return home". 1 when the unit was sent.
int EvaluateRecoverLogistics(CArmyUnitData& unit);
