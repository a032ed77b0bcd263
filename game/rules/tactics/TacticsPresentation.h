#pragma once
// What the player sees of the battle step: the queue of executed tactics
// and the attack arrows.
//
// The rules change the world at once; the presentation follows over the
// next frames. A queued tactics execution starts its launch effects from
// the user toward each linked user, the user's action mark and the users'
// voices; after a countdown of 30 frames the hits are shown on every
// location touched (effects by effect kind, damage and heal numbers), and
// the set leaves the queue once its launch effects have ended. A unique
// tactics of a unit in view plays its cut-in scene instead. The attack
// arrows connect every attack source with its targets while the map is
// zoomed in: army units turn to their attack pose, cities and gates show an
// arrow effect that follows the two locations.
//
// Everything goes through the rule presentation (RuleHooks.h); headless,
// every position is the origin, so no effect starts, nothing is in view,
// and a queued set leaves the queue after its countdown.

#include "engine/platform/math/EngineMath.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/BattleWorkPools.h"

class CTacticsData;

namespace tactics {
// Effect ids of the presentation.
inline constexpr int kLaunchEffect = 11;
inline constexpr int kFootholdArrowEffect = 3;
// Mark styles: a heal tactics, a number mark, the player's user, another
// force's user.
inline constexpr int kMarkStyleHeal = 46;
inline constexpr int kMarkStyleNumber = 52;
inline constexpr int kMarkStylePlayer = 47;
inline constexpr int kMarkStyleOther = 48;
// Zoom levels above this show no arrows.
inline constexpr int kFarthestArrowZoom = 3;
} // namespace tactics

// The world position of a city (5), gate (6), map object (11) or army unit
// (27) of a valid record; the origin (0, 0, 0, 1) otherwise.
vexa::SVector4 GetLocationWorldPosition(int nKind, int nId);
// Whether the city (id <= 51), gate (<= 10), map object (<= 3000) or army
// unit (<= 500) is valid; out-of-range ids test record 0.
bool LocationStillExists(int nKind, int nId);
bool IsAtOrigin(const vexa::SVector4& position);
// Level below 4: the arrows are shown.
bool IsNearZoomLevel(int nLevel);

// The mark style of a tactics shown over a user (bNumber: a number mark).
int GetTacticsMarkStyle(const CTacticsData* pTactics, int nKind, int nId, bool bNumber);
// The voice of a tactics (14..27), 0 for none.
int GetTacticsVoice(const CTacticsData* pTactics);

// The point an effect of an id starts from, going from one point to
// another, and its scale over a distance toward a target of a kind.
vexa::SVector4 ArrowAnchor(int nEffectId, const vexa::SVector4& from, const vexa::SVector4& to);
float ArrowScale(int nEffectId, float fDistance, int nTargetKind);
// The transform of an attack effect from a point toward a location: a look
// rotation along the direction (the x axis when there is none), scaled,
// with the anchor as translation (the identity rotation at an anchor at
// the origin); false without a target.
bool ComputeAttackEffectTransform(int nEffectId, const vexa::SVector4& from, int nTargetKind, int nTargetId,
                                  vexa::SMatrix44& out);
// The launch effect's transform from the user's position toward a slot's
// user; false when there is nothing to launch.
bool LaunchEffectTransform(const TacticsEffectSlot& slot, const vexa::SVector4& userPosition,
                           vexa::SMatrix44& out);

// The steps of a queued set's presentation.
void StartLaunchEffects(TacticsEffectSet& set);
void ShowUserMarks(const TacticsEffectSet& set);
void PlayTacticsVoices(const TacticsEffectSet& set);
void PlayHitEffects(const TacticsEffectSlot& record);

// Re-places the arrows of the pairs as their locations move; an arrow
// whose source or target is gone or off the map stops. (ShowAttackArrows
// and ClearAttackArrows: AttackPairing.h.)
void FollowAttackArrows(BattleWorkPools& pools);
