#pragma once
// The three status gauges that tactics try to fill on army units and
// footholds (0 no attack, 1 hold position, 2 bound to the locked target),
// and the six timed condition modifiers of an army unit. The operations are
// members of CArmyUnitData and CFootholdData; this header holds what their
// callers and tests share.

#include <cstdint>

namespace unit_status {
// Personality effect kinds of the statuses.
inline constexpr int kEffectResistAll = 9;
inline constexpr int kEffectResistFirst = 10; // 10, 11, 12 for statuses 0, 1, 2
inline constexpr int kEffectImmuneAll = 21;
inline constexpr int kEffectImmuneFirst = 22; // 22, 23, 24 for statuses 0, 1, 2
inline constexpr int kEffectStrongInfliction = 98;
// The weights of the resistance formula: general, per status, attacker.
inline constexpr int kWeightGeneral = 1;
inline constexpr int kWeightStatus[3] = {1, 1, 1};
inline constexpr int kWeightAttacker = 1;
// A reduction smaller than this (25 x 2^-21) is no reduction at all.
inline constexpr float kReductionThreshold = 25.0f / 2097152.0f;
// Condition modifier limits.
inline constexpr int kMinModifier = -10;
inline constexpr int kMaxModifier = 10;
inline constexpr int kMaxModifierDuration = 240;
// Causes a modifier announcement can name.
inline constexpr int kCauseMapObject = 11;
inline constexpr int kCauseTactics = 16;
} // namespace unit_status

// What stands at a hex as an order target: a city (5, its id), a gate (6,
// its number 1..10) or an army unit (27, its id), tested in that order;
// kind 255 and id 0 when nothing does or the hex is not on the map.
void GetArmyUnitOrderTarget(int& nKind, int& nId, int nHexId);
