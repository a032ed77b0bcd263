#pragma once
// Duels between army commanders: while armies stand next to each other, a
// bold commander may challenge the commander of a neighbouring hostile unit
// to a one-on-one duel. Progress sub-step 4, once a day (hour slot 5): at
// most one duel per call and three per month (the world's duel count,
// cleared by the monthly counters); none while a tutorial runs. The duel
// itself is decided and shown by the duel (StartDuel); the progress tick
// waits while the duel manager is busy.
//
// The unit tests are members of CArmyUnitData (CanDuel, FindDuelOpponent).
// The roll is seeded with both leaders, the challenger's hex and the hour:
// the same day replays the same duels.

struct DuelStartParam;

inline constexpr int kMaxDuelsPerMonth = 3;
inline constexpr int kDuelRollRange = 40000;

// Sub-step 4 of the progress tick.
void RunCommanderDuelStep();

// Where a started duel goes: StartDuel unless a test installs another
// receiver (null restores StartDuel); the previous one.
using DuelStarter = void (*)(const DuelStartParam& param);
DuelStarter SetDuelStarter(DuelStarter pStarter);

// The duel setting of the game's options that the duel receives.
// pending: the option's number among the environment's game options is not
// mapped yet; reads 0.
int GetDuelSetting();
