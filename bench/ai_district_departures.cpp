// The heaviest district leaves of an AI turn, one run each as the district
// tree runs them, on a world of the rule tests' builder:
//
//   Transport/<n>     CCommandTransportDepatureNode with n supplier cities
//                     and n receiver cities of the district, spread over
//                     the map: each supplier tests the route to its nine
//                     nearest receivers (one hex route search each) and
//                     tries its leader on each. The suppliers offer only
//                     second stock and the receivers have room only for
//                     soldiers, so nothing departs and every run repeats
//                     the same planning.
//   AreaOccupy/<n>    CCommandAreaOccupyDepatureNode on n target areas
//                     round one neighbour of the source city, directive
//                     13: one tour of up to four areas, put in the
//                     cheapest of its orders (24 orders of four areas, up
//                     to four route searches each). The city's persons
//                     know no formation, so nobody departs.

#include "bench/BenchAgentInstance.h"
#include "game/ai/nodes/district/AreaOccupyDepartureNode.h"
#include "game/ai/nodes/district/DistrictTransportNodes.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/forces/FootholdValues.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kOwn = 3;

std::int32_t KeyWord(const char* pszName)
{
    return static_cast<std::int32_t>(vexa::HashBlackboardKey(pszName));
}

HeapPointerList& ListOf(benchsupport::CAgentBench& bench, const char* pszName, HeapListKind nKind)
{
    return *static_cast<HeapPointerList*>(
        GetOrCreateHeapList(vexa::HashBlackboardKey(pszName), nKind, bench.Instance()));
}

void Init(CQuarlLeafNode& node, std::initializer_list<std::int32_t> words)
{
    const std::vector<std::int32_t> block(words);
    node.Initialize(block.data(), static_cast<std::int32_t>(block.size()));
}

void BM_Transport(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    benchsupport::CAgentBench bench;
    worldbuild::CWorldBuilder& world = bench.m_world;
    world.Force(kOwn);
    CDistrictData* const pDistrict = world.Root().GetDistrict(kOwn);
    pDistrict->SetPoints(10);
    HeapPointerList& suppliers = ListOf(bench, "Suppliers", kHeapListFootholds);
    HeapPointerList& receivers = ListOf(bench, "Receivers", kHeapListFootholds);
    for (int n = 0; n < nCount; ++n) {
        CCityData& supplier = world.City(1 + n, kOwn, HexIdAt(20 + 8 * n, 40 + (n % 5) * 9));
        supplier.SetCitySize(4);
        supplier.SetFood(300000);
        supplier.SetFoodNeed(-1000000);
        suppliers.AppendToSharedList(&supplier);
        world.Officer(20 + n, 120 + n, kOwn, 1 + n);
        CCityData& receiver = world.City(1 + nCount + n, kOwn, HexIdAt(20 + 8 * n, 120 + (n % 5) * 9));
        receiver.SetCitySize(4);
        receiver.SetFood(receiver.GetFoodCap());
        receiver.SetGold(receiver.GetGoldCap());
        receiver.SetSoldiers(receiver.GetSoldierCap() - 10000);
        receivers.AppendToSharedList(&receiver);
    }
    CCommandTransportDepatureNode node;
    Init(node, {KeyWord("Suppliers"), KeyWord("Receivers"), KeyWord("A"), KeyWord("B"), KeyWord("C")});
    for (auto _ : state) benchmark::DoNotOptimize(node.Execute(bench.Instance(), pDistrict));
    qlib::ptr_list<CPersonData*> persons;
    state.counters["leaders"] = CollectFootholdPersons(world.Root().FindFoothold(1), persons);
    persons.ClearSharedList();
    state.counters["pairs"] = static_cast<double>(nCount) * std::min(nCount, 9);
}
BENCHMARK(BM_Transport)->Name("Transport")->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_AreaOccupy(benchmark::State& state)
{
    const int nAreas = static_cast<int>(state.range(0));
    benchsupport::CAgentBench bench;
    worldbuild::CWorldBuilder& world = bench.m_world;
    world.Force(kOwn);
    CDistrictData* const pDistrict = world.Root().GetDistrict(kOwn);
    pDistrict->SetPoints(10);
    CCityData& city = world.City(1, kOwn, HexIdAt(50, 50));
    city.SetCitySize(4);
    city.SetSoldiers(60000);
    city.SetFood(60000);
    world.Officer(20, 120, kOwn, 1);
    CAreaData& home = world.Area(1, 1, HexIdAt(50, 50));
    CAreaData& hub = world.Area(10, 1, HexIdAt(56, 50));
    home.SetNeighbour(0, 10);
    hub.SetNeighbour(0, 1);
    HeapPointerList& targets = ListOf(bench, "Areas", kHeapListAreas);
    targets.AppendToSharedList(&hub);
    for (int n = 1; n < nAreas; ++n) {
        CAreaData& area = world.Area(10 + n, 1, HexIdAt(56 + 4 * (n % 3), 44 + 4 * n));
        hub.SetNeighbour(n, 10 + n);
        area.SetNeighbour(0, 10);
        targets.AppendToSharedList(&area);
    }
    bench.SetInt("Force13", 1);
    CCommandAreaOccupyDepatureNode node;
    Init(node, {KeyWord("Areas"), KeyWord("Reserve"), 0, KeyWord("MinSecond"), KeyWord("Force13")});
    for (auto _ : state) benchmark::DoNotOptimize(node.Execute(bench.Instance(), pDistrict));
}
BENCHMARK(BM_AreaOccupy)->Name("AreaOccupy")->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
