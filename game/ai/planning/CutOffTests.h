#pragma once
// Cut-off tests and the march simulation: whether army units could still
// route home if a set of hexes belonged to a force (the hexes' owners are
// changed for the test and given back on every path), how far a unit gets
// along a planned path in the simulated time, and the cut-logistics march
// of an army unit that cuts an enemy unit off from home while keeping the
// greatest distance from it. Runs on the AI thread; no other code touches
// the map while an AI turn runs, so the temporary owners are seen by
// nothing else. Route searches use work buffer 2.

#include "engine/platform/memory/PtrList.h"

#include <vector>

class CArmyUnitData;
class CHexData;

// Ticks of the march simulation.
inline constexpr int kMarchTicks = 120;

// 1 when some listed army unit (with a hex and a home hex on the map) finds
// no hex route home while the listed hexes belong to the force, else 0
// (also for an empty hex list, which leaves the map untouched). The hexes'
// owners are given back before the answer.
int TestRouteHomeBlockedByHexes(int nForceId, const qlib::ptr_list<CHexData*>& hexes,
                                const qlib::ptr_list<CArmyUnitData*>& units);
// The same, and the first such unit in pCutOff (left as it is when none).
int FindArmyUnitCutOffByHexes(int nForceId, const qlib::ptr_list<CHexData*>& hexes,
                              const qlib::ptr_list<CArmyUnitData*>& units, CArmyUnitData*& pCutOff);

// Simulates the unit's march through the waypoints to the target hex: the
// path is built from hex routes (no longer than the unit's mobility allows,
// the unit's own hex left out), and for at most 120 ticks the unit gains
// its mobility (slowed by encirclement) and enters the next hex when its
// points exceed the hex's move cost. The reached hexes in order, and the
// last one in nLastHex (left as it is when none); 1 when the end of the
// path was reached. The waypoint list is not changed.
int SimulateMarch(const CArmyUnitData& unit, const qlib::ptr_list<CHexData*>& waypoints, int nTargetHex,
                  int& nLastHex, qlib::ptr_list<CHexData*>& reached);

// The cut-logistics march of the unit: among the hexes of the ring at a
// quarter of its reach, the straight march whose reached hexes would cut a
// hostile supply unit within its reach off from home while keeping the
// greatest distance from that unit (more than 2 hexes), passing no hostile
// unit; its hexes (empty when none) and, when one is found, the unit's
// relay hexes set along it. 1 when the relay hexes were set. 0 when the
// move cost of terrain 2 is 0 (nothing to measure the reach by).
int EvaluateCutLogistics(CArmyUnitData& unit, qlib::ptr_list<CHexData*>& hexes);

// The hexes of the list at positions n x k / 5 (counting from 1) for k = 1
// to 5 when it holds more than five, else all of them.
std::vector<CHexData*> SpreadOverFive(const std::vector<CHexData*>& hexes);
// The straight line from one hex towards another, in that direction,
// without the first hex itself.
std::vector<CHexData*> CollectLineFromHex(int nFrom, int nTo);
// The unit is out in the field (not at its home foothold, not marked for
// annihilation) and its force may act against the force.
bool IsActiveHostileArmyUnit(const CArmyUnitData& other, int nForceId);
// The march simulation of the unit along a straight line (its hexes spread
// over five waypoints) to the goal hex.
void SimulateLineMarch(const CArmyUnitData& unit, const std::vector<CHexData*>& line, int nGoalHex, int& nLastHex,
                       qlib::ptr_list<CHexData*>& reached);
// Some active hostile unit of the force stands within one ring of a
// reached hex.
bool MarchPassesActiveHostile(const qlib::ptr_list<CHexData*>& reached, int nForceId);
