#pragma once
// Who attacks whom in a daily battle step.
//
// Every army unit, city and gate that can fight becomes an attack source:
// army units first (world list order), then cities, then gates. A source
// looks at the hexes within its attack range (ring by ring, in the hex
// grid's range order) and takes every hostile army unit, city, gate or
// attackable map object there as a target. One BattleAttackPair is made per
// source and target and one BattleDamageTally per location involved; the
// pair list is then sorted into the order the attacks are resolved in, and
// the army units entering battle are marked, speak their lines and, for the
// player's ruler's district, write a log entry.
//
// A full pair or tally pool ends the search of the source that met it: the
// pairs made so far stand, and no null entry is ever used.

#include "game/rules/battle/BattleWorkPools.h"

class CArmyUnitData;
class CHexData;

// What fights on a hex: a city or gate object gives kind 5 or 6 with the
// city or gate id (when that foothold's record is valid); else an army unit
// (1..500, valid) gives 27 and its id unless it is marked for annihilation,
// in which case nothing (it hides the object below it); else a valid map
// object gives 11 and its id. Kind 255 and id 0 when nothing fights there
// or the hex is null.
void GetHexOccupant(const CHexData* pHex, int& nKind, int& nId);

// The attack range of a location on a hex: a city 3, a gate 2; an army unit
// 2 in a ranged formation, 1 in another, 0 without a formation (on water
// the water formation counts, else the land formation); 0 for any other
// kind or a hex off the map.
int GetAttackRange(int nHexId, int nKind, int nLandFormation, int nWaterFormation);

// Clears the arrows and the three pools, collects every source's pairs,
// sorts them and marks the army units entering battle; whether at least one
// pair was made.
bool CollectBattleAttacks(BattleWorkPools& pools);

// The targets of a source within the range around its hex (range above 3
// counts as 3): each makes a pair (and a tally when the location has none
// yet). The number of pairs made, 0..36.
int FindAttackTargets(BattleWorkPools& pools, SBattleAttackParam* pSource, int nHexId, int nRange);

// Whether pair x goes before pair y in the resolution order: pairs against
// weaker targets (morale, then soldiers) first, map objects before gates
// before cities before army units, then the stronger source first.
bool CompareAttackPairs(const BattleAttackPair& x, const BattleAttackPair& y);
// Sorts the pair pool by CompareAttackPairs, with the result of the stable
// insertion sort. The comparison is a strict weak order as long as every
// pair has a source and every map object target has a valid facility; then
// a stable merge sort gives that result in n log n (a dense front of 500
// units makes some 3,000 pairs, which the insertion sort orders in about
// half a frame). Otherwise the insertion sort itself runs.
void SortAttackPairs(BattleWorkPools& pools);

// The in-battle bit (condition flag bit 0) of every army unit of the world
// list: cleared for a unit in no pair; set, with the battle start lines and
// announcement, for a unit that attacks or is attacked and did not have it.
void MarkUnitsEnteringBattle(BattleWorkPools& pools);
// Line 7 toward each hostile unit target (not of forces 46..51, not the
// unit's own order target), for a unit not yet in battle whose engage mode
// is 2.
void SpeakBattleStartLines(BattleWorkPools& pools, CArmyUnitData* pUnit,
                           qlib::ptr_list<SBattleLocation*>& targets);
// The game log entry (message 24805) of a unit of the player's ruler's
// district entering battle, naming its first target in the log order, or
// its first attacker when it attacks nobody.
void AnnounceBattleStart(BattleWorkPools& pools, CArmyUnitData* pUnit, qlib::ptr_list<SBattleLocation*>& targets,
                         const SBattleAttackParam* pFirstAttacker);
// Whether target x goes before y in a unit's log: cities and gates first,
// then army units (rulers' first, then by leader ability 0, soldiers, id),
// then the rest by id.
bool CompareLogTargets(const SBattleLocation* x, const SBattleLocation* y);
void SortTargetsForLog(qlib::ptr_list<SBattleLocation*>& targets);

// The attack arrows of the battle presentation.
void ClearAttackArrows(BattleWorkPools& pools);
void ShowAttackArrows(BattleWorkPools& pools);
