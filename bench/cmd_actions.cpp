// The command action registry: a daily run over a full registry (1302
// actions, each a stay action whose kind step is still idle, so the figure
// is the walk, the current-action bookkeeping and the empty sweep), and the
// save and load of a full registry block.

#include "bench/BenchWorld.h"
#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/archive/ArchiveStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int32_t kSaveVersion = 26;

// A world with a full registry of search actions, at hour 8; false when it
// cannot be built.
bool BuildFullRegistry()
{
    benchsupport::EnsureWorldListPools();
    if (!CreateWorldData()) return false;
    CGorvData& root = *GetGorvData();
    root.ResetWorld();
    GameDate date{};
    MakeGameDate(date, 201, 5, 10, 8);
    root.GetWorldState()->SetCurrentDate(date);
    for (int i = 0; i < CCmdActionRegistry::kCapacity; ++i) {
        CCmdAction* const pAction = CreateAndRegisterCmdAction(3);
        if (!pAction) return false;
        pAction->AddMember(1000 + i % 400);
        pAction->SetSuccessRate(i % 100);
    }
    return true;
}

void BM_RunDailyStepFullRegistry(benchmark::State& state)
{
    if (!BuildFullRegistry()) {
        state.SkipWithError("the registry could not be filled");
        return;
    }
    CCmdActionRegistry& registry = *GetOrderRegistry();
    for (auto _ : state) {
        registry.RunDailyStep();
        benchmark::ClobberMemory();
    }
    DestroyWorldData();
}
BENCHMARK(BM_RunDailyStepFullRegistry)->Unit(benchmark::kMicrosecond);

void BM_SaveAndLoadFullRegistry(benchmark::State& state)
{
    if (!BuildFullRegistry()) {
        state.SkipWithError("the registry could not be filled");
        return;
    }
    CGorvData& root = *GetGorvData();
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    for (auto _ : state) {
        ArchiveStream writer(kSaveVersion);
        writer.OpenMemory(static_cast<void*>(buffer.data()), static_cast<std::uint32_t>(buffer.size()),
                          kArchiveModeWrite, false);
        SerializeCmdActions(*root.GetOrderRegistry(), writer);
        const std::uint32_t nBytes = writer.GetPosition();
        CCmdActionRegistry loaded;
        ArchiveStream reader(kSaveVersion);
        reader.OpenMemory(static_cast<const void*>(buffer.data()), nBytes, kArchiveModeRead, false);
        if (!SerializeCmdActions(loaded, reader)) {
            state.SkipWithError("the block did not load");
            break;
        }
        benchmark::DoNotOptimize(loaded.GetIdMap().size());
    }
    DestroyWorldData();
}
BENCHMARK(BM_SaveAndLoadFullRegistry)->Unit(benchmark::kMicrosecond);

} // namespace
