// The area-holdings turn step: every valid area recounts the hexes its force
// holds. The area hex walk goes over the whole hex pool once per area, so a
// full map of 500 areas costs 500 x 48400 hex tests per turn.

#include "bench/BenchWorld.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldMaintenance.h"

#include <benchmark/benchmark.h>


namespace {

// Every hex belongs to one of the 500 areas (bands of about 97 hexes) and to
// one of 51 forces; every area is valid.
CGorvData* BuildWorld()
{
    benchsupport::EnsureWorldListPools();
    if (!CreateWorldData()) return nullptr;
    CGorvData& root = *GetGorvData();
    for (int nHex = 0; nHex <= record_ids::kMaxHex; ++nHex) {
        CHexData& hex = *root.GetHex(nHex);
        hex.SetAreaId(nHex * record_ids::kMaxArea / (record_ids::kMaxHex + 1) + 1);
        hex.SetForceId(nHex % 7 == 0 ? 0 : nHex / 1000 % 51 + 1);
    }
    for (int nArea = 1; nArea <= record_ids::kMaxArea; ++nArea) {
        CAreaData& area = *root.GetArea(nArea);
        area.SetHomeCity(nArea % 51 + 1);
        area.SetCentreHex((nArea - 1) * (record_ids::kMaxHex + 1) / record_ids::kMaxArea);
    }
    return &root;
}

void BM_RefreshAreaHoldings(benchmark::State& state)
{
    if (!BuildWorld()) {
        state.SkipWithError("the world root could not be built");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(RefreshAreaHoldings());
    DestroyWorldData();
}
BENCHMARK(BM_RefreshAreaHoldings)->Unit(benchmark::kMillisecond);

} // namespace
