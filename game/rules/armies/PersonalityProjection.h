#pragma once
// Personality conditions and the projection of a leader's personality onto
// the army units around him.
//
// A personality can act on army units for a while: it activates when its
// trigger condition holds for the leader's unit (mode 1), and while active
// it is handed to the units that meet its recipient condition (mode 2),
// where it fills one of their 36 received-personality slots and so enters
// their effect tables. Conditions are numbered 1..100; kinds 1..38 have a
// routine except 27, 29, 30, 33 and 35, and a kind without one never
// holds. In mode 1 a condition that holds also puts the units it accepted
// (the unit itself, or the nearby units that matched) into the caller's
// candidate list, each once; mode 2 never changes the list. The per-step
// update that counts the times down and withdraws what no longer holds
// calls into these.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CPersonalityData;

namespace personality {
inline constexpr int kModeActivation = 1;
inline constexpr int kModeReception = 2;
// Condition kinds run 0..100.
inline constexpr int kConditionKinds = 101;
// The nearby range of the conditions that look three rings around.
inline constexpr int kNearbyRings = 3;
// The longest a projected personality runs.
inline constexpr int kMaxProjectedTime = 720;
} // namespace personality

// 1 when the personality's trigger (mode 1) or recipient condition (any
// other mode) holds for the unit, else 0; always 0 for a unit marked for
// annihilation.
int EvaluatePersonalityCondition(CArmyUnitData* pUnit, const CPersonalityData* pPersonality, int nMode,
                                 qlib::ptr_list<CArmyUnitData*>& candidates);

// Appends the unit unless the list holds it already.
void AddArmyUnitToListOnce(qlib::ptr_list<CArmyUnitData*>& list, CArmyUnitData* pUnit);
