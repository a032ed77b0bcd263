#pragma once
// The game's random source. Every chance the rules take comes from one
// global 32-bit seed that saves carry, so a loaded game goes on with the same
// draws; and a seeded variant mixes the identities of what is being decided
// with the world state, so the same situation on the same turn always gives
// the same answer. All arithmetic wraps on 32 bits.

#include <cstdint>

// One step of the generator: a pre-stir of (s & 15) + 1 rounds, then the main
// round; each round multiplies, adds and swaps the 16-bit halves.
std::int32_t RandomStep(std::int32_t nSeed);

// 0..n-1 from the global seed, which advances; for n < 2, 0 and the seed is
// left alone.
std::int32_t RandomBelow(std::int32_t n);

// True with a chance of nPercent in 100. The seed always advances, also for
// nPercent <= 0 (never true) and nPercent >= 100 (always true).
bool RollPercent(std::int32_t nPercent);

// 0..n-1 decided by the caller's values (a..d name the person, force, command
// and kind being decided) and, while a world exists, its seed value and its
// elapsed days divided by nDivisor (at least 1), so the draw changes only
// every nDivisor days. The global seed is not touched. For n < 2, 0.
std::int32_t RandomBelowSeeded(std::int32_t n, std::int32_t nDivisor, std::int32_t a, std::int32_t b,
                               std::int32_t c, std::int32_t d);

// 0..n-1 from the given seed; the global seed is not touched. For n < 2, 0.
std::int32_t RandomBelowWithSeed(std::int32_t n, std::int32_t nSeed);

// Whether a RandomBelowSeeded draw falls below a success rate.
inline bool IsRollBelowRate(std::int32_t nRoll, std::int32_t nRate)
{
    return nRoll < nRate;
}

// The global seed: 1 at start; saves store it and loads restore it. It has
// no lock: the rules draw from the game-state threads one at a time, and the
// order of the draws is part of the game.
std::int32_t GetRandomSeed();
void SetRandomSeed(std::int32_t nSeed);

// What RandomBelowSeeded reads of the world state record.
struct SRandomWorldState {
    std::int32_t m_nSeedValue = 0;   // the world's seed value
    std::int32_t m_nElapsedDays = 0; // days since the game started
};

// Installed by the world data while a world state exists: fills the record
// and yields true, or yields false when there is no world. Null (the start)
// means there is no world. Yields the previous query.
using RandomWorldStateQuery = bool (*)(SRandomWorldState* pState);
RandomWorldStateQuery SetRandomWorldStateQuery(RandomWorldStateQuery pQuery);

// Test hook: forced results. Each call that draws (RandomBelow and
// RandomBelowSeeded with n >= 2, RandomBelowWithSeed with n >= 2, every
// RollPercent) takes the oldest queued value, if any, in place of its draw:
// the draw-based functions return it clamped to 0..n-1, and RollPercent takes
// it as its draw of 0..99 (so 0 always succeeds for a positive chance and 99
// fails below 100). The global seed still advances as it would, so the draws
// after the queue runs dry are the ones an unforced run makes. Tests only;
// the queue has a lock of its own and holds at most kMaxForcedRandomResults
// values (a further one is refused: false).
inline constexpr int kMaxForcedRandomResults = 256;
bool QueueForcedRandomResult(std::int32_t nValue);
void ClearForcedRandomResults();
int CountForcedRandomResults();

// The largest r with r * r <= a for a > 0; 0 for 0; for a < 0, minus the
// root of -a (INT_MIN included).
std::int32_t IntegerSquareRoot(std::int32_t a);
