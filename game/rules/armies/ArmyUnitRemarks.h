#pragma once
// Army unit remarks by the hour: during the progress phase the leaders of
// army units remark on their situation in speech lines on the map (few
// soldiers, low morale, their order, a comrade nearby). Progress sub-step
// 7 runs every tick with the tick's hour slot (hour / 2, 0..11); each
// remark has its slot, and the person line manager (through the rule
// presentation's QueueArmyUnitRemark) decides how often it shows one.

// The person line manager's remark kinds.
namespace army_remark {
inline constexpr int kNotInBattle = 22;
inline constexpr int kFewSoldiers = 26;
inline constexpr int kLowMorale = 27;
inline constexpr int kFormationTarget = 29;
inline constexpr int kMarching = 33;
inline constexpr int kOrder11Or12 = 34;
inline constexpr int kOrder4Or5 = 35;
inline constexpr int kOrder7 = 36;
inline constexpr int kOrder14 = 37;
inline constexpr int kAwayFromMain = 38;
inline constexpr int kBuilding = 39;
inline constexpr int kWorkingOnObject = 40;
inline constexpr int kDisappearing = 42;
inline constexpr int kAlone = 43;
inline constexpr int kComradeNear = 45;
} // namespace army_remark

// Sub-step 7 of the progress tick for hour slot nSlot.
void RunArmyUnitRemarkStep(int nSlot);
