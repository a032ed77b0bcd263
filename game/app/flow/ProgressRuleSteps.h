#pragma once
// The progress phase's own rule steps, and the game flow's answer to the
// progress tick's flow sub-steps (ITurnFlow::RunFlowSubStep).
//
// Both damage steps draw with RandomBelowSeeded keyed by the hex and the
// world's seed byte, so the same world on the same day gives the same
// results; the order of the units and hexes is part of the rule. State
// thread only.

// Sub-step 20: every hex with a condition (its condition time is not 0)
// damages what stands on it: the soldiers of an army unit, city or gate
// (a city or gate keeps at least one soldier), the wounded, the map object
// of the foothold or the hex, and the three development values of the
// hex's area (each down by 10, kept in 0..1000). The damage each unit and
// foothold took in the step is shown once on its action mark.
void ApplyHexConditionDamage();

// Sub-step 21: army units on terrain 7 (valid, not marked for annihilation,
// whose leader does not have personality 77) lose wounded and soldiers.
// The loss of wounded is skipped for a unit when the attack on the unit
// before it brought that one down: the game's rule couples consecutive
// units, and replays and saves rely on it.
void ApplyTerrainAttrition();

// Sub-step 1 (the first tick of days 1, 11 and 21): the music of the
// situation plays as the force music, faded in over 1000 ms.
void PlaySituationMusic();

// Runs the game flow's progress sub-step (1, 20 and 21 above; 3 is the
// rules' status decay, the others are the rules' own) in tick slot nSlot.
void RunProgressFlowSubStep(int nSubStep, int nSlot);
