#pragma once
// Fire on the hex map. A hex's condition time is its remaining burning time
// (0 = not burning, at most 720). Army units ordered to set a target on fire
// (order 16) attack with fire once they stand at reach; the attack succeeds
// by the leaders' intelligence, the terrain and the target's state, and a
// failure can set the attacker's own hex on fire. Burning hexes spread fire
// to their neighbours; a leader or governor with the unconditional fire-
// immunity personality (effect kind 25) keeps his hex from catching fire.
// The members are CPersonData::ComputeHexActionSuccessRate,
// CArmyUnitData::FireAttack and CHexData::Ignite.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CHexData;

inline constexpr int kMaxBurningTime = 720;
inline constexpr int kFireImmunityEffect = 25;

// The rate at which a failed fire attack of the unit on the hex sets the
// unit's own hex on fire: terrain term / 5 + 35 % of the defender's
// intelligence - half the leader's + 25, at least 1.
int ComputeBackfireRate(const CArmyUnitData* pUnit, const CHexData* pTarget);

// The burning time of a successful fire of a leader with the intelligence
// under the row-19 policy value p: truncation of (p + 40) x (a / 150 + 1).
int ComputeBurningTime(int nIntelligence, int nPolicyValue);

// The battle phase step: every army unit in play on a fire order that
// stands at reach of its unburnt, hostile target attacks it with fire.
void FireAttackStep();

// The chance in per cent that a fire spreads to a hex from the hottest of
// its neighbours (burning time m): factor x m / 800 rounded, at most 5;
// the factor is 9 for condition-prone terrain 1, 3 for 3, else 18.
int ComputeSpreadChance(int nConditionProne, int nHottestNeighbour);

// The battle phase step of the burning hexes: each neighbour that can burn
// (condition-prone terrain or an army unit on it) may catch fire from its
// hottest neighbour, for 30..79 per cent of that neighbour's time.
void SpreadFires(const qlib::ptr_list<CHexData*>& burning);
