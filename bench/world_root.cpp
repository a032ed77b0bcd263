// The world root: building it (the world state and the 35 pools, the 48,400
// hexes among them, each record constructed in place) and tearing it down,
// and the world reset that runs before every load. Neither is a hot path,
// but they bound the game's start-up and every load.

#include "bench/BenchWorld.h"
#include "game/data/world/GorvData.h"

#include <benchmark/benchmark.h>


namespace {

void BM_CreateAndDestroyWorldData(benchmark::State& state)
{
    benchsupport::EnsureWorldListPools();
    for (auto _ : state) {
        if (!CreateWorldData()) {
            state.SkipWithError("the world root could not be built");
            return;
        }
        benchmark::DoNotOptimize(GetGorvData());
        DestroyWorldData();
    }
}
BENCHMARK(BM_CreateAndDestroyWorldData)->Unit(benchmark::kMillisecond);

void BM_ResetWorld(benchmark::State& state)
{
    benchsupport::EnsureWorldListPools();
    if (!CreateWorldData()) {
        state.SkipWithError("the world root could not be built");
        return;
    }
    CGorvData& root = *GetGorvData();
    for (auto _ : state) {
        root.ResetWorld();
        benchmark::ClobberMemory();
    }
    DestroyWorldData();
}
BENCHMARK(BM_ResetWorld)->Unit(benchmark::kMicrosecond);

void BM_RebuildIdTableAndFootholdList(benchmark::State& state)
{
    benchsupport::EnsureWorldListPools();
    if (!CreateWorldData()) {
        state.SkipWithError("the world root could not be built");
        return;
    }
    CGorvData& root = *GetGorvData();
    for (auto _ : state) {
        root.BuildPersonIdTable();
        root.BuildFootholdList();
        benchmark::DoNotOptimize(root.FindFoothold(61));
    }
    DestroyWorldData();
}
BENCHMARK(BM_RebuildIdTableAndFootholdList)->Unit(benchmark::kMicrosecond);

} // namespace
