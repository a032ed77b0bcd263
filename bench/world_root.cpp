// The world root: building it (the world state and the 35 pools, the 48,400
// hexes among them, each record constructed in place) and tearing it down,
// and the world reset that runs before every load. Neither is a hot path,
// but they bound the game's start-up and every load.

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/RegionMemoryAllocator.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/world/GorvData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Builds the list pools the application builds at start, once.
void EnsurePools()
{
    static const bool s_bBuilt = [] {
        constexpr std::size_t kRegion = 64 << 20;
        static const std::unique_ptr<std::byte[]> s_region(new std::byte[kRegion]);
        static vexa::CRegionMemoryAllocator s_allocator;
        s_allocator.Init(s_region.get(), kRegion, 4, 4, 16);
        return qlib::InitializeSharedListPool(&s_allocator) &&
               qlib::list<int>::GetPool().Initialize(qlib::kIntListNodeCount, qlib::kIntListHandleCount,
                                                     &s_allocator, true) &&
               InitializeDataListPools(&s_allocator);
    }();
    if (!s_bBuilt) std::abort();
}

void BM_CreateAndDestroyWorldData(benchmark::State& state)
{
    EnsurePools();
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
    EnsurePools();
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
    EnsurePools();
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
