#pragma once
// The hex grid of the strategy map and the map questions the movement and
// battle rules build on.
//
// Hex ids: row x 220 + column on the 220 x 220 map, 0..48399; 48400 is no
// hex. Even columns lie half a hex towards higher rows than the odd columns
// beside them, so the neighbour steps depend on the column's parity.
// Directions 0..6: 0 is the hex itself, 1..6 the neighbours:
//
//   direction          1     2     3     4     5     6
//   even column step  -1  -220    +1  +219  +220  +221
//   odd column step -221  -220  -219    -1  +220    +1
//   facing (degrees)  240   180   120   300     0    60
//
// Range order: ring by ring outwards; ring i starts i steps from the centre
// in direction 4 and walks six legs of i steps in the directions 2, 3, 6, 5,
// 4, 1, writing each position on the map after every step (ring 1 is thus
// the neighbours in the directions 1, 2, 3, 6, 5, 4). Positions off the map
// are skipped without ending the walk. Rules that take the first entry of a
// range rely on this order.
//
// Collecting operations clear the list they are given (except
// CollectHexesOnLine, which appends), append in the stated order and return
// the list's count. Nothing here keeps state; world records are read without
// a lock, the shared lists take the global list lock per operation.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CHexData;
class CObjectData;

// Ids of rings 1..n: at most 3n(n+1); the range walk keeps up to this many
// ids in a buffer on the stack (radius 17 and below) and takes a heap block
// above.
inline constexpr int kHexRangeStackIds = 1024;
// No hex lies more than 329 steps from another, so rings beyond this radius
// hold no hex of the map: larger radii are walked as this one.
inline constexpr int kMaxHexRangeRings = 330;

// The number of ids rings 1..n can hold (3n(n+1)); 0 for n <= 0.
int GetHexRangeCapacity(int nRings);

// --- Geometry ---

// column = hex mod 220, row = hex div 220.
void SplitHexId(int nHexId, int& nColumn, int& nRow);
// The neighbour of the hex in direction 0..6; 48400 when it lies off the
// map, when the direction is outside 0..6 or the hex outside 0..48399.
int GetNeighborHexId(int nHexId, int nDirection);
// The record of that neighbour; null when there is none.
CHexData* GetNeighborHex(int nHexId, int nDirection);
// The first direction 0..6 whose neighbour of a is b: 0 when b is a or not
// adjacent; for b = 48400 the first direction leading off the map.
int GetNeighborDirection(int nHexA, int nHexB);
// b is the neighbour of a in one of the directions 1..6.
bool IsAdjacentHex(int nHexA, int nHexB);
// Hex steps between two valid hex ids.
int HexDistance(int nHexA, int nHexB);
// The facing angle of the direction in radians (single precision); 0 for
// direction 0, 5 and any value outside 1..6.
float GetDirectionYaw(int nDirection);
// The heading from a's centre to b's in [0, 2 pi), over the map scene's
// positions with terrain height.
float GetHeadingBetweenHexes(int nHexA, int nHexB);

// --- Rings and ranges ---

// Writes the ids of rings 1..n around the centre into the buffer (room for
// 3n(n+1) ids) in range order and returns how many it wrote; entries after
// the count keep what the caller put there. 0 for n <= 0 or a centre off
// the map.
int CollectRingHexIds(int* pBuffer, int nCentreHex, int nRings);
// The same for ring n alone (room for 6n ids).
int CollectOneRingHexIds(int* pBuffer, int nCentreHex, int nRing);
// The hex records of rings 1..n around the centre (never the centre
// itself); empty for n <= 0 or no centre.
int CollectHexesInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CHexData*>& list);
// The same around a hex id; an id off the map gives an empty list.
int CollectHexesInRange(int nCentreHex, int nRings, qlib::ptr_list<CHexData*>& list);
// The hex records of ring n around the centre hex id.
int CollectHexRing(int nCentreHex, int nRing, qlib::ptr_list<CHexData*>& list);
// The hex is among the ids CollectRingHexIds writes for (centre, n); the
// buffer is the caller's scratch space of 3n(n+1) ids. Only the entries the
// walk wrote are compared.
bool IsHexIdInRange(int* pBuffer, int nCentreHex, int nRings, int nHexId);
// Appends (without clearing) the hexes on the straight line between a and
// b, from the left end to the right end, drawn in (column, row) space
// without the column offset: one column runs from the smaller to the larger
// row; otherwise row = m x column + c in single precision, the first column
// rounded (halves away from zero), each further column truncated, with the
// rows between the previous row and the new one filled in (the previous
// row itself left out when the new one lies two or more rows away), and a
// column whose row turns back against the slope adding nothing. Nothing for
// an end off the map. The list's count.
int CollectHexesOnLine(int nHexA, int nHexB, qlib::ptr_list<CHexData*>& list);

// --- Map queries ---

// The hex names an army unit 1..500.
bool IsHexOccupiedByArmyUnit(const CHexData* pHex);
// The unit the hex names; unit 0 (the none record) for no hex or an id
// outside 1..500.
CArmyUnitData* GetArmyUnitOnHex(const CHexData* pHex);
// Whether an army of the force may enter the hex, in this order: the hex
// and its terrain (ids above 30: terrain 0) must exist with a non-zero move
// cost; with bBlockOccupied an army unit on it closes it; no valid map
// object: open; a gate object: open only on the gate's anchor hex and for a
// force not hostile to the hex's owner; any other object: open with
// bIgnoreFacility, else only when its facility (ids above 30: facility 0)
// is not valid or of kind 4.
bool IsHexPassable(const CHexData* pHex, bool bBlockOccupied, int nForceId, bool bIgnoreFacility);
// The hex's terrain has a non-zero move cost and, for a force other than
// 0, the force is not hostile to the hex's owner; objects and units are not
// looked at.
bool IsHexPassableForForce(const CHexData* pHex, int nForceId);
// The terrain's move cost plus, while the hex burns, conditionTime x 250 /
// 100 (truncated); 0 without a hex.
int GetHexMoveCost(const CHexData* pHex);
// The distinct map objects (ids 1..3000) on the hexes within n rings of the
// centre, in range order.
int CollectObjectsInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CObjectData*>& list);
// The field army units within n rings of the centre, in range order: units
// marked for annihilation and garrisoned units are left out, and so is a
// unit on the centre hex.
int CollectArmyUnitsInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CArmyUnitData*>& list);
// The unit is kept inside its leader's home city or gate: not marked for
// annihilation, of no special force (46..51), with a valid home foothold
// on the map, and standing on that foothold's hex. Such a unit is no field
// unit for the range searches, the movement step or the battle rules.
bool IsArmyUnitGarrisoned(const CArmyUnitData* pUnit);
// The same test under the name the AI's nodes use: a unit at its home
// foothold cannot act in the field.
inline bool IsArmyUnitAtHomeFoothold(const CArmyUnitData* pUnit)
{
    return IsArmyUnitGarrisoned(pUnit);
}
