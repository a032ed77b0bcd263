// The area-holdings turn step: every valid area recounts the hexes its force
// holds. The area hex walk goes over the whole hex pool once per area, so a
// full map of 500 areas costs 500 x 48400 hex tests per turn.

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/RegionMemoryAllocator.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldMaintenance.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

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

// Every hex belongs to one of the 500 areas (bands of about 97 hexes) and to
// one of 51 forces; every area is valid.
CGorvData* BuildWorld()
{
    EnsurePools();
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
