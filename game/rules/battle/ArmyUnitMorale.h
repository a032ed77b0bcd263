#pragma once
// Army unit morale, rout and engagement reach.
//
// Morale is an army unit's staying power. ChangeArmyUnitMorale is the one
// setter every rule uses: it clamps to 0..the force limit, sets the warning
// bit when morale falls to 40 or below, and routs a unit whose morale
// reaches 0 (annihilated, or queued for annihilation during the battle
// phase), crediting the location that routed it. CanEngageHex is the one
// test of whether what stands on one hex can attack what stands on another.
// CArmyUnitData::UpdateHomeRouteState rewards or punishes a unit whose road
// home opens or closes.

class CArmyUnitData;

namespace morale {
// Condition flag bits of an army unit.
inline constexpr int kHomeRouteOpenBit = 0x02;
inline constexpr int kMoraleWarningBit = 0x10;
// Morale at or below which a falling unit is warned.
inline constexpr int kWarningMorale = 40;
// Rings searched for the location that routed a unit.
inline constexpr int kRoutSearchRings = 3;
// Morale gained or lost when the home route opens or closes.
inline constexpr int kHomeRouteMorale = 5;
inline constexpr int kStatusChance = 80;
inline constexpr int kStatusMessage = 618;
inline constexpr int kRouteRestoredMessage = 24766;
} // namespace morale

// Changes a unit's morale by nChange (a negative change is scaled by the
// unit's effect 13, but moves by at least one point more or less when that
// effect is there). At 0 the unit is routed: the victor is the city, gate
// or army unit on the attacker's hex, or without one the nearest location
// within 3 rings that can engage the unit (army units before cities before
// gates, then by distance, then by mobility or id); the rout's cause is 0
// with bBattle, else 3. With bQueue the annihilation is queued, and carried
// out at once only when the queue is full. 1 when the unit was routed.
int ChangeArmyUnitMorale(CArmyUnitData* pUnit, int nChange, int nAttackerHex, bool bBattle, bool bQueue);

// Whether the occupant of hex A can engage the occupant of hex B: a city
// (range 3 from its object's hex), a gate (2) or an army unit (2 in a
// ranged formation, else 1) with soldiers, without its no-attack gauge, and
// bound by its locked-target gauge to that occupant only; against an army
// unit, a gate or an attackable object, or a city, which is reached one hex
// further; of a force hostile to the defender's.
bool CanEngageHex(int nFromHex, int nToHex);
