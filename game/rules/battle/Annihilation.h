#pragma once
// The annihilation of an army unit and the fate of a defeated leader.
//
// AnnihilateArmyUnit is the one rule that removes a unit from play: it
// decides its leader's fate (killed, captured or sent home), hands the
// spoils to the victor, swings the morale of the units around a fallen
// commander, frees the captives the unit held, releases the units locked on
// it, lets nearby leaders' personalities react, and takes the unit off the
// map. The order of its steps is fixed (see Annihilation.cpp); callers
// rely on it. A unit already annihilated is never annihilated again.
//
// The leader's rolls (RollBattleInjury, RollCapture, TakeCaptive) are
// CPersonData members (LeaderFate.cpp); they draw with RandomBelowSeeded,
// so the same fight in the same period ends the same way.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CFootholdData;
class CPersonData;

namespace annihilation {
// Why a unit is annihilated.
inline constexpr int kCauseBattle = 0;      // routed or destroyed in battle
inline constexpr int kCauseLeaderSlain = 1; // its leader was slain in a duel
inline constexpr int kCauseLeaderTaken = 2; // its leader was taken in a duel
inline constexpr int kCauseRouted = 3;      // routed outside a battle
inline constexpr int kCauseSilent = 4;      // removed without presentation or rolls
// Effect kinds: never wounded or killed; never captured; raises the
// capture chance against the holder; raises the wounds the holder's unit
// inflicts; adds force experience for the victor.
inline constexpr int kEffectUnharmed = 53;
inline constexpr int kEffectNeverCaptured = 54;
inline constexpr int kEffectCaptureChance = 57;
inline constexpr int kEffectWounding = 82;
inline constexpr int kEffectVictorExperience = 76;
// Personality trigger kinds: an own-force unit annihilated nearby, a
// hostile unit annihilated by the holder's force nearby.
inline constexpr int kTriggerOwnUnitLost = 39;
inline constexpr int kTriggerHostileUnitLost = 40;
// The map sound of an annihilation and the effects of the morale swing
// (a gain, a loss).
inline constexpr int kAnnihilationSound = 162;
inline constexpr int kSwingGainEffect = 83;
inline constexpr int kSwingLossEffect = 84;
// Person lines of the victor unit and of a leader who survives.
inline constexpr int kLineVictor = 6;
inline constexpr int kLineLeaderSurvived = 9;
inline constexpr int kLineWounded = 18;
} // namespace annihilation

// Annihilates the unit; the victor unit, else the victor foothold (a city
// or gate; gates take no soldiers or morale), is credited; either may be
// null. The announce flag allows the log entries; the cause is one of
// annihilation::kCause*.
void AnnihilateArmyUnit(CArmyUnitData* pUnit, CArmyUnitData* pVictorUnit, CFootholdData* pVictorFoothold,
                        int nAnnounce, int nCause);

// Removes from the list and returns the person with the lowest effective
// ability total (the earliest of equal ones); null for an empty list.
CPersonData* TakeWeakestPerson(qlib::ptr_list<CPersonData*>& persons);
