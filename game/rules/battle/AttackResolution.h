#pragma once
// Attack resolution and battle damage of the daily battle step.
//
// BattleWorkPools::ResolveAttacks plays the sorted pairs head to tail. A
// pair whose two sides still stand and are hostile runs a fixed chain of
// stages:
//   1 siege: an army unit within reach strikes the map object of its
//     target (a map object target ends the chain here);
//   2..4 the combat base, attack and defence of both sides;
//   5 the damage formula (ComputeBattleDamage);
//   6 a tactics of the source, when one can be used;
//   7 the damage is applied (ApplyAttackOnLocation), at least one soldier;
//   8 the area of the target's hex is worn down and the source's force
//     grows hostile to the target's force.
// ApplyAttackOnLocation is the one operation that takes soldiers from a
// location (battle, tactics effects, the game flow). A location it brings
// down goes to the world's annihilation queue (AnnihilateLocation); only
// when that queue is full is the result applied at once.
//
// Every roll is RandomBelowSeeded, keyed by the ids, hexes and counts of
// what is decided, so the same world on the same day fights the same way.
//
// Location kinds are those of BattleWorkPools.h: 5 city, 6 gate, 11 map
// object, 27 army unit, 255 none.

#include "game/rules/battle/BattleWorkPools.h"

class IGameData;
class CPersonData;

namespace attack {
// The transport's cargo limits.
inline constexpr int kMaxTransportStock = 100000;
inline constexpr int kMaxTransportSecondStock = 5000000;
// Damage against a transport unit counts this many times.
inline constexpr int kTransportDamageFactor = 10;
// The formation whose losses turn 80 % (else 50 %) into wounded.
inline constexpr int kHeavyWoundFormation = 4;
// Relations an attack leaves between the forces: at most this, then one
// step lower.
inline constexpr int kAfterAttackRelation = 15;
// The sound of an army unit's victory over a location.
inline constexpr int kVictorySound = 163;
// Personality effects: one split only (55), damage taken halved (56), the
// city's attack bonus of a person present (68).
inline constexpr int kEffectSingleSplit = 55;
inline constexpr int kEffectHalvedDamage = 56;
inline constexpr int kEffectCityAttackBonus = 68;
// The policy row that raises a city's damage.
inline constexpr int kPolicyRowCityDamage = 21;
// The personality trigger of a unit under attack.
inline constexpr int kTriggerWhenHit = 30;
} // namespace attack

// What the three evaluations and the damage stage find for one pair.
struct AttackSides {
    float combatPower[2] = {0.0f, 0.0f}; // [0] the source, [1] the target
    float attack[2] = {0.0f, 0.0f};
    float defence[2] = {0.0f, 0.0f};
    std::uint16_t plainDamage = 0;   // the damage formula's
    std::uint16_t tacticsDamage = 0; // what a tactics did to the pair's own target
    std::int32_t tacticsUsed = 0;
};

// The damage source deals to target (each an army unit, a city, a gate or
// a bare foothold; the source may also be a map object, counted by its
// durability): a = max(1, 600 + sA - tD), f = max(1, a^2 / 1000),
// damage = trunc(m ((S + T) / 200 + 400) f / 1350) in floats, m 10 against
// a transport unit, else 1; at most the target's soldiers T. A city source
// then adds its policy-raised damage and the best bonus of its persons
// present (effect 68); a target whose leader always has effect 56 takes
// half. 0 unless both records are valid and have soldiers to count. Also
// the preview of the map overlays, the information dialogs and the target
// selection screen.
int ComputeBattleDamage(const IGameData* pSource, float fSourceAttack, float fSourceDefence,
                        const IGameData* pTarget, float fTargetAttack, float fTargetDefence);

// Takes up to nDamage soldiers from an army unit (27), city (5) or gate (6)
// target: a transport loses its cargo in the same share, which goes to the
// attacker's home foothold (or the attacking foothold); a part of the
// losses becomes wounded; morale may fall; an attacking unit's leader
// gains experience and its force enmity. Attacker kind 255 and id -1: no
// attacker. 1 when the target was brought down (and queued for
// annihilation or capture), else 0; 0 for any other or invalid target.
int ApplyAttackOnLocation(int nTargetKind, int nTargetId, int nDamage, int nAttackerKind, int nAttackerId);

// Queues the annihilation of a downed army unit or the capture of a fallen
// city or gate, naming the attacker; a full queue has it carried out at
// once. An invalid target is left alone.
void AnnihilateLocation(int nTargetKind, int nTargetId, int nAttackerKind, int nAttackerId);

// The morale a location loses after losses: 0..3, from the share of its
// men that are wounded (w wounded, s soldiers), its leader's ability c and
// the losses d. 0 when it has no men at all (w + s = 0).
int RollMoraleLoss(int nWounded, int nSoldiers, int nAbility, int nLosses);

// Whether the source of a pair may use a tactics against its target: an
// army unit that CanUseTactics, that is not kept for its own target (bound
// to it, or ordered to attack it: orders 4, 5 and 7) and that the
// player does not command himself (a unit of the player's force whose
// listed leader has commanded long enough and has not refused
// intervention); a city or gate that CanUseTactics. Any other source may
// not.
bool CanUseTacticsAgainst(const SBattleLocation& source, const SBattleLocation& target);

// Whether one of the person's nine personalities has the effect kind in
// either effect pair and is active: always (permanent duration) or
// triggered (its enable bit). False for an invalid person.
bool HasActivePersonalityEffect(const CPersonData* pPerson, int nKind);
// The same for the leader of a valid army unit.
bool HasLeaderPersonalityEffect(const CArmyUnitData* pUnit, int nKind);
