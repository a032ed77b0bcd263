// The heaviest general nodes of an AI turn, one run each as a tree runs
// them, on a world of the rule tests' builder:
//
//   WallSearch/found       CGetEarthenStoneWallBuildHexNode where the enemy
//                          comes down a one-hex corridor: one route search to
//                          the area, the candidates sorted, the first narrow
//                          hex taken with one wall-line route search.
//   WallSearch/rejected    the same corridor along the map's edge: every
//                          candidate (25) is rejected on its wall hexes, so
//                          the run costs the route search and the candidate
//                          walk without a line search.
//   BattlePower/<limit>    CGetBattlePowerSoldierNumNode for a person of the
//                          command limit and a strength never reached: one
//                          rating of the temporary army unit per 500
//                          soldiers from 1000 up to the limit.
//   MoveCost/cached        CVariableGetMoveCostNode between the centre hexes
//                          of two areas <distance> columns apart: the first
//                          run searches the route, every later one reads the
//                          AI manager's move-cost cache.
//   MoveCost/uncached      the same between the hexes beside those centres:
//                          one route search every run.

#include "bench/BenchAgentInstance.h"
#include "game/ai/AgentBlackboard.h"
#include "game/ai/AiManager.h"
#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeNode.h"
#include "game/ai/nodes/EarthenStoneWallBuildHexNode.h"
#include "game/ai/nodes/GetterNodes.h"
#include "game/ai/nodes/PlaceInfoNodes.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <cstdlib>

namespace {

using worldbuild::HexIdAt;

constexpr int kOpen = CGetEarthenStoneWallBuildHexNode::kOpenGroundTerrain;
constexpr int kRough = 3;

std::uint32_t Key(const char* pszName)
{
    return vexa::HashBlackboardKey(pszName);
}

using CNodeBench = benchsupport::CAgentBench;

// A corridor of open ground down column nColumn from row 5 to row 34
// through area 7 (rows 20..34 around it); the enemy's city stands at its
// north end, linked to the area from the builder's home city.
void BuildCorridor(CNodeBench& bench, int nColumn)
{
    worldbuild::CWorldBuilder& world = bench.m_world;
    world.Terrain(kOpen, 10);
    world.Terrain(kRough, 1000);
    world.Force(3);
    world.Force(5);
    for (int nRow = 0; nRow <= 60; ++nRow) {
        for (int nX = 0; nX <= 80; ++nX) {
            world.Hex(HexIdAt(nX, nRow)).SetTerrainId(kRough);
            world.Hex(HexIdAt(nX, nRow)).SetAreaId(20);
        }
    }
    for (int nRow = 20; nRow <= 34; ++nRow)
        for (int nX = nColumn - 6; nX <= nColumn + 6; ++nX)
            if (nX >= 0) world.Hex(HexIdAt(nX, nRow)).SetAreaId(7);
    for (int nRow = 5; nRow <= 34; ++nRow) world.Hex(HexIdAt(nColumn, nRow)).SetTerrainId(kOpen);
    CCityData& home = world.City(1, 3, HexIdAt(40, 45));
    CCityData& north = world.City(2, 5, HexIdAt(nColumn, 4));
    CAreaData& area = world.Area(7, 1, HexIdAt(nColumn, 30));
    home.SetAiTarget(&north);
    home.SetAiReference(&area);
    world.Facility(9, 1);
    CPersonData& builder = world.Person(30, 30, person_status::kOfficer, 3);
    builder.SetHomeFoothold(worldbuild::kHomeCity, 1);
    bench.SetPointer("Area", &area);
    bench.SetPointer("Builder", &builder);
    bench.SetPointer("Wall", world.Root().GetFacility(9));
}

void WallSearch(benchmark::State& state, int nColumn, vexa::BehaviorTreeStatus nExpected)
{
    CNodeBench bench;
    BuildCorridor(bench, nColumn);
    CGetEarthenStoneWallBuildHexNode node;
    const std::int32_t words[] = {static_cast<std::int32_t>(Key("Area")), static_cast<std::int32_t>(Key("Builder")),
                                  static_cast<std::int32_t>(Key("Wall")),  static_cast<std::int32_t>(Key("Enemy")),
                                  static_cast<std::int32_t>(Key("G")),     static_cast<std::int32_t>(Key("K"))};
    node.Initialize(words, 6);
    if (bench.Run(node) != nExpected) {
        state.SkipWithError("the corridor does not give the expected answer");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(bench.Run(node));
}

void BM_WallSearchFound(benchmark::State& state)
{
    WallSearch(state, 40, vexa::kBehaviorTreeSuccess);
}
BENCHMARK(BM_WallSearchFound)->Name("WallSearch/found")->Unit(benchmark::kMicrosecond);

void BM_WallSearchRejected(benchmark::State& state)
{
    WallSearch(state, 0, vexa::kBehaviorTreeFailure);
}
BENCHMARK(BM_WallSearchRejected)->Name("WallSearch/rejected")->Unit(benchmark::kMicrosecond);

void BM_BattlePower(benchmark::State& state)
{
    CNodeBench bench;
    worldbuild::CWorldBuilder& world = bench.m_world;
    world.Force(3);
    world.City(1, 3, HexIdAt(60, 60)).SetLimitedValue(80);
    CPersonData& person = world.Person(20, 20, person_status::kOfficer, 3);
    person.SetHomeFoothold(worldbuild::kHomeCity, 1);
    person.SetAbility(0, 90);
    person.SetPostId(4);
    world.Root().GetPost(4)->SetCommandLimit(static_cast<int>(state.range(0)));
    bench.SetPointer("Person", &person);
    bench.SetInt("Target", INT32_MAX);
    CGetBattlePowerSoldierNumNode node;
    const std::int32_t words[] = {static_cast<std::int32_t>(Key("Person")), static_cast<std::int32_t>(Key("Target")),
                                  static_cast<std::int32_t>(Key("Soldiers"))};
    node.Initialize(words, 3);
    for (auto _ : state) benchmark::DoNotOptimize(bench.Run(node));
    state.counters["ratings"] = static_cast<double>((state.range(0) - 1000) / 500 + 1);
}
BENCHMARK(BM_BattlePower)->Name("BattlePower")->Arg(5000)->Arg(20000)->Arg(60000)->Unit(benchmark::kMicrosecond);

// Two areas whose centre hexes lie nDistance columns apart on row 60; the
// node runs between the centres (bCentres) or the hexes one row below them.
void MoveCost(benchmark::State& state, bool bCentres)
{
    CNodeBench bench;
    worldbuild::CWorldBuilder& world = bench.m_world;
    // The node keeps its costs in the AI manager's cache: a fresh manager
    // starts it empty.
    const auto pManager = std::make_unique<CAIManager>();
    CAIManager* const pPrevious = ExchangeAIManager(pManager.get());
    const int nDistance = static_cast<int>(state.range(0));
    world.Area(1, 1, HexIdAt(20, 60));
    world.Area(2, 1, HexIdAt(20 + nDistance, 60));
    const int nRow = bCentres ? 60 : 61;
    world.Hex(HexIdAt(20, 61)).SetAreaId(1);
    world.Hex(HexIdAt(20 + nDistance, 61)).SetAreaId(2);
    bench.SetPointer("A", &world.Hex(HexIdAt(20, nRow)));
    bench.SetPointer("B", &world.Hex(HexIdAt(20 + nDistance, nRow)));
    CVariableGetMoveCostNode node;
    const std::int32_t words[] = {kHeapListHexes, static_cast<std::int32_t>(Key("A")), kHeapListHexes,
                                  static_cast<std::int32_t>(Key("B")), static_cast<std::int32_t>(Key("Cost"))};
    node.Initialize(words, 5);
    if (bench.Run(node) != vexa::kBehaviorTreeSuccess) {
        state.SkipWithError("no move cost");
        ExchangeAIManager(pPrevious);
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(bench.Run(node));
    ExchangeAIManager(pPrevious);
}

void BM_MoveCostCached(benchmark::State& state)
{
    MoveCost(state, true);
}
BENCHMARK(BM_MoveCostCached)->Name("MoveCost/cached")->Arg(20)->Arg(120)->Unit(benchmark::kMicrosecond);

void BM_MoveCostUncached(benchmark::State& state)
{
    MoveCost(state, false);
}
BENCHMARK(BM_MoveCostUncached)->Name("MoveCost/uncached")->Arg(20)->Arg(120)->Unit(benchmark::kMicrosecond);

} // namespace
