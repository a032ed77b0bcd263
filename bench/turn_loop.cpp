// The headless calendar on the tests' mini-scenario: one full turn phase
// (the 52 turn steps of a new-year turn, where every calendar class holds),
// and the throughput of the whole loop in game days per second over one
// game year (36 turns, 4,320 progress ticks). The second is the regression
// baseline of the loop: compare it with the same run at the previous commit.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/data/archive/WorldData.h"
#include "game/rules/turn/GameLoop.h"
#include "game/services/random/Random.h"
#include "tests/support/MiniScenario.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kTurnsPerYear = 36;
constexpr int kDaysPerYear = 360;

void BM_TurnPhase(benchmark::State& state)
{
    worldbuild::CWorldBuilder world;
    if (!world.Start()) {
        state.SkipWithError("no world");
        return;
    }
    worldbuild::BuildMiniScenario(world);
    for (auto _ : state) {
        state.PauseTiming();
        world.Date(worldbuild::SMiniScenario::kYear + 1, 1, 1);
        state.ResumeTiming();
        TurnStepRunner runner;
        runner.Run();
        runner.Finish();
        benchmark::DoNotOptimize(runner.GetStep());
    }
}
BENCHMARK(BM_TurnPhase)->Unit(benchmark::kMicrosecond);

void BM_HeadlessYear(benchmark::State& state)
{
    vexa::CMallocMemoryAllocator allocator;
    if (!allocator.Init(16u << 20, 4)) {
        state.SkipWithError("no allocator");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        worldbuild::CWorldBuilder world;
        if (!world.Start()) {
            state.SkipWithError("no world");
            return;
        }
        SetRandomSeed(1);
        worldbuild::BuildMiniScenario(world);
        CHeadlessGameLoop loop;
        loop.Start(&allocator);
        state.ResumeTiming();
        benchmark::DoNotOptimize(loop.RunTurns(kTurnsPerYear));
        state.PauseTiming();
        loop.Stop();
        world.Stop();
        state.ResumeTiming();
    }
    state.counters["game_days_per_s"] =
        benchmark::Counter(static_cast<double>(kDaysPerYear), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeadlessYear)->Unit(benchmark::kMillisecond);

} // namespace
