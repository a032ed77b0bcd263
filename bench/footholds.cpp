// Foothold queries the AI and the turn run for every foothold: the cities
// reachable across gates, and whether a hostile army unit stands near, the
// latter walking the whole army-unit list (500 units) against two hex rings.

#include "bench/BenchWorld.h"
#include "engine/platform/memory/PtrList.h"
#include "game/data/world/GorvData.h"

#include <benchmark/benchmark.h>


namespace {

// A world of 51 cities and 10 gates in a chain (city n next to gate and
// city n + 1), with 500 army units spread over the map, none near city 1.
CGorvData* BuildWorld()
{
    benchsupport::EnsureWorldListPools();
    if (!CreateWorldData()) return nullptr;
    CGorvData& root = *GetGorvData();
    for (int nId = 1; nId <= record_ids::kMaxFootholdId; ++nId) {
        CObjectData& object = *root.GetObject(nId);
        object.SetHexId(100 * 220 + nId * 3);
        object.SetFacilityId(1);
    }
    for (int nCity = 1; nCity <= record_ids::kMaxCity; ++nCity) {
        CCityData& city = *root.GetCity(nCity);
        city.SetFootholdId(nCity);
        city.SetNeighbour(0, nCity > 1 ? nCity - 1 : 0);
        city.SetNeighbour(1, nCity < 51 ? nCity + 1 : 0);
        city.SetNeighbour(2, 52 + nCity % 10);
    }
    for (int nGate = 1; nGate <= record_ids::kMaxGate; ++nGate) {
        CGateData& gate = *root.GetGate(nGate);
        gate.SetFootholdId(nGate + 51);
        for (int nSlot = 0; nSlot < 5; ++nSlot) gate.SetNeighbour(nSlot, (nGate * 5 + nSlot) % 51 + 1);
        gate.SetNeighbour(5, 52 + (nGate + 1) % 10);
    }
    root.BuildFootholdList();
    for (int nUnit = 1; nUnit <= record_ids::kMaxArmyUnit; ++nUnit) {
        CArmyUnitData& unit = *root.GetArmyUnit(nUnit);
        unit.SetLeader(nUnit);
        unit.SetUnitKind(1);
        unit.SetHexId((nUnit * 97) % 48000);
        root.GetArmyUnitList().AppendToSharedList(&unit);
    }
    return &root;
}

void BM_GetReachableFootholds(benchmark::State& state)
{
    CGorvData* const pRoot = BuildWorld();
    if (!pRoot) {
        state.SkipWithError("the world root could not be built");
        return;
    }
    qlib::ptr_list<CFootholdData*> list;
    for (auto _ : state) {
        for (int nCity = 1; nCity <= record_ids::kMaxCity; ++nCity) {
            benchmark::DoNotOptimize(pRoot->GetCity(nCity)->GetReachableFootholds(list));
        }
    }
    list.ReleaseSharedList();
    DestroyWorldData();
}
BENCHMARK(BM_GetReachableFootholds)->Unit(benchmark::kMicrosecond);

void BM_IsEnemyNear(benchmark::State& state)
{
    CGorvData* const pRoot = BuildWorld();
    if (!pRoot) {
        state.SkipWithError("the world root could not be built");
        return;
    }
    const CCityData& city = *pRoot->GetCity(1);
    for (auto _ : state) benchmark::DoNotOptimize(city.IsEnemyNear());
    DestroyWorldData();
}
BENCHMARK(BM_IsEnemyNear)->Unit(benchmark::kMicrosecond);

} // namespace
