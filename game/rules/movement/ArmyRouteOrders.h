#pragma once
// The orders that keep an army unit's march current: its next route hex,
// the way home, standing down, holding its hex, the special forces' nearest
// target, and two friendly units passing each other.
//
// The next route hex. A unit steps onto nextHexId; the route planner renews
// it from the unit's hex to the head of its route (AdvanceRoute) with the
// map's route search in the work buffer the caller names: 0 the state
// thread, 1 the next-hex batch, 2 a re-plan. ComputeNextRouteHex only reads
// the world, so the batch may call it off the state thread; the Update form
// also drops a reached waypoint and stores the result.

#include <cstdint>

class CArmyUnitData;

namespace route_orders {
// Route buffer slots.
inline constexpr int kStateThreadSlot = 0;
inline constexpr int kWorkerSlot = 1;
inline constexpr int kReplanSlot = 2;
// Order kinds set here.
inline constexpr int kOrderMove = 1;
inline constexpr int kOrderAttackCity = 4;
inline constexpr int kOrderAttackGate = 5;
inline constexpr int kOrderAttackObject = 6;
inline constexpr int kOrderStandDown = 13;
} // namespace route_orders

// The next hex the planner would store, without writing anything: the
// route's second hex from the unit's hex to the head of its route, searched
// with the route options of the order (2 for order 15; 1 + 16 with bWith,
// else 33). -1 when the next hex is to stay as it is: an invalid unit or one
// marked for annihilation, no route head, a unit held in place (its
// holdPosition gauge), or no route of two hexes.
int ComputeNextRouteHex(const CArmyUnitData* pUnit, int nSlot, bool bWith);

// AdvanceRoute, then ComputeNextRouteHex stored as nextHexId. 0 after a
// search; the route head (48400 when there is none) when the unit is held
// or has no head; 0 for an invalid or marked unit.
std::int64_t UpdateNextRouteHex(CArmyUnitData* pUnit, int nSlot, bool bWith);

// Orders the unit to its leader's home city (order 11) or gate (order 12):
// route cleared, the home as target, no locked target, the next hex planned
// (slot 2 with bReplan, else 0). Without a next hex the unit stands down
// (and the player's ruler district hears of it, message 12164); with one,
// bAnnounce tells a player district why (message 12165).
void OrderReturnToHomeFoothold(CArmyUnitData* pUnit, bool bReplan, bool bAnnounce);

// Order 13 on the unit's own hex: route cleared, no locked target, no next
// hex; the unit speaks line 28.
void StandDown(CArmyUnitData* pUnit);

// The hold order: order 13 with the unit's own hex as its target (hex
// kind 9), the route and next hex kept.
void HoldOwnHex(CArmyUnitData* pUnit);

// For a unit of force 51 or 46..50: an order towards the nearest place worth
// taking from its hex (the nearest hex of its area holding a map object of a
// valid force, else the centre of the nearest area with an owner): order 1
// on a bare hex, 4 on a city, 5 on a gate, 6 on another object. True when an
// order was set.
bool TargetNearestAreaObject(CArmyUnitData* pUnit);

// A unit working a hex target (kind 9) takes the next hex of the target's
// area and the route to it; away from the target it goes on only for a
// city or gate terrain target (15..18), standing in the target's area with
// an empty route, when that area is its force's. A unit standing on its
// next hex plans that hex again.
void ContinueAreaHexWork(CArmyUnitData* pUnit);

// Two friendly units that want each other's hex pass each other: each steps
// onto its next hex paying the move cost of that hex's terrain.
void SwapArmyUnits(CArmyUnitData* pUnit, CArmyUnitData* pOther);
