#pragma once
// Captives brought into a foothold and captured rulers: each captive of an
// army unit that enters a foothold of its force is employed, executed,
// released or kept in prison (the player decides on the treatment screen
// for his own footholds; the rules below decide for the computer's), and a
// captured ruler is judged at once by the capturing force. The CPersonData
// operations are declared in PersonData.h.
//
// Chances that a preview could show are seeded by the ids involved
// (RandomBelowSeeded), so the same captive before the same ruler in the same
// period meets the same fate.

class CArmyUnitData;
class CFootholdData;

namespace captives {

// The person values (rule counters, signed 16-bit) that the captive rules
// and the emperor's rules compare.
// The ruler's readiness to keep a strong captive in prison.
inline constexpr int kKeepingCounter = 2;
// A captured ruler's wish to be let go in peace: at 0 or more his release
// raises the captor's friendship.
inline constexpr int kReleaseCounter = 3;
// Regard for the emperor (10 or more is high regard); a ruler who is
// regarded above 0 is also executed by a force of rank 1.
inline constexpr int kRegardCounter = 8;

// Rule constants.
inline constexpr int kKeepCostPerCaptive = 100;
inline constexpr int kKeepCostPerPostPoint = 2;
inline constexpr int kCityKeepMargin = 100;
inline constexpr int kFriendshipLimit = 80;
inline constexpr int kKeepingThreshold = 90;
inline constexpr int kExecutionBase = 90;
inline constexpr int kExecutionBonusOption2 = 15;
inline constexpr int kExecutionBonusOther = 5;
inline constexpr int kGenderReduction = 8;
inline constexpr int kReleaseFriendshipGain = 7;
inline constexpr int kRulerExecutionBase = 60;
inline constexpr int kRulerStrongAbility = 85;
inline constexpr int kRulerFriendshipDivisor = 5;
inline constexpr int kRulerGenderReduction = 5;
inline constexpr int kRulerOption3Bonus = 10;
inline constexpr int kRulerReleaseGain = 10;
inline constexpr int kRulerExecutionPenalty = 0;

// The treatment option under which the computer executes nobody, and the
// one that makes it readier to.
inline constexpr int kOptionNoExecution = 3;
inline constexpr int kOptionHarsh = 2;

// Whether the foothold can afford to keep one more captive: a city when its
// first stock plus its month's income covers its month's spending plus
// 100; a gate when its (city's) first stock covers 100 for each captive it
// holds and one more, plus 2 for each salary point of the persons in it.
bool CanKeepCaptives(const CFootholdData& foothold);

} // namespace captives

// The unit's captives are brought into the foothold: their items go to the
// district head, and each is treated (by the player on the treatment
// screen when the foothold is his). False, with nothing done, when the unit
// carries no captive.
bool ProcessArmyUnitCaptives(CArmyUnitData* pUnit, CFootholdData* pFoothold);
