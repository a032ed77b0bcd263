// The hex route search and the encirclement value over the whole map.
//
//   RouteSearch        BuildHexRouteThroughWaypoints from one corner of the
//                      220 x 220 map to the other with terrain costs (flags
//                      1), on an open map and on a maze of walls with a few
//                      gaps each, against _Dijkstra: a plain Dijkstra with a
//                      binary heap over the same cost model (entering a hex
//                      costs its move cost; walls cannot be entered). The
//                      counters give both costs: the search orders by cost
//                      with the heuristic only breaking ties, so they match
//                      where the search is exact.
//   EncirclementSweep  CArmyUnitData::EvaluateEncirclement for every hex of
//                      the map, as the move-cost worker prices them (four
//                      walks of up to three rings each, nothing cached),
//                      with hostile units and hexes spread over the map. A
//                      60 Hz frame is 16.7 ms.

#include "bench/BenchWorld.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "tests/support/CheapestHexCost.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kHexCount = record_ids::kMaxHex + 1;
constexpr int kPlainTerrain = 1;
constexpr int kWallTerrain = 9;
constexpr int kForce = 3;
constexpr int kEnemy = 4;
constexpr int kCornerA = 0;
constexpr int kCornerB = kHexCount - 1;

int HexAt(int nColumn, int nRow)
{
    return nRow * kMapColumns + nColumn;
}

// A force with its ruler heading its main district of the same id.
void MakeForce(CGorvData& root, int nForce)
{
    const int nRuler = 1000 + nForce;
    root.GetForce(nForce)->SetRuler(nRuler);
    CDistrictData& district = *root.GetDistrict(nForce);
    district.SetForceId(nForce);
    district.SetKind(1);
    district.SetHead(nRuler);
    CPersonData& person = *root.GetPersonAt(nRuler);
    person.SetPersonId(nRuler);
    person.SetStatus(1);
    person.SetDistrictId(nForce);
    root.AddToPersonList(&person);
}

// Army unit n of a force on a hex, led by person 2000 + n.
CArmyUnitData& MakeUnit(CGorvData& root, int nUnit, int nForce, int nHex)
{
    CPersonData& leader = *root.GetPersonAt(nUnit);
    leader.SetPersonId(2000 + nUnit);
    leader.SetStatus(1);
    leader.SetDistrictId(nForce);
    root.AddToPersonList(&leader);
    CArmyUnitData& unit = *root.GetArmyUnit(nUnit);
    unit.SetLeader(2000 + nUnit);
    unit.SetUnitKind(1);
    unit.SetHexId(nHex);
    root.GetHex(nHex)->SetArmyUnitIndex(nUnit);
    root.GetArmyUnitList().AppendToSharedList(&unit);
    return unit;
}

// An open map of plain terrain; with bMaze, a wall on every eighth column
// with three gaps drawn from a fixed seed.
CGorvData* BuildWorld(bool bMaze)
{
    benchsupport::EnsureWorldListPools();
    if (!GetGorvData() && !CreateWorldData()) return nullptr;
    CGorvData& root = *GetGorvData();
    root.ResetWorld();
    root.GetTerrain(kPlainTerrain)->SetMoveCost(100);
    root.GetTerrain(kWallTerrain)->SetMoveCost(0);
    for (int nHex = 0; nHex < kHexCount; ++nHex) {
        CHexData& hex = *root.GetHex(nHex);
        hex.SetTerrainId(kPlainTerrain);
        hex.SetForceId(0);
        hex.SetArmyUnitIndex(0);
    }
    if (bMaze) {
        std::mt19937 random(220);
        std::uniform_int_distribution<int> anyRow(0, kMapRows - 1);
        for (int nColumn = 4; nColumn < kMapColumns - 4; nColumn += 8) {
            const int nGaps[3] = {anyRow(random), anyRow(random), anyRow(random)};
            for (int nRow = 0; nRow < kMapRows; ++nRow) {
                if (nRow != nGaps[0] && nRow != nGaps[1] && nRow != nGaps[2]) {
                    root.GetHex(HexAt(nColumn, nRow))->SetTerrainId(kWallTerrain);
                }
            }
        }
    }
    return &root;
}

void BM_RouteSearch(benchmark::State& state)
{
    CGorvData* const pRoot = BuildWorld(state.range(0) != 0);
    if (!pRoot) {
        state.SkipWithError("no world");
        return;
    }
    const std::int32_t nWaypoint = kCornerB;
    HexRoute route;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BuildHexRouteThroughWaypoints(route, {}, kCornerA, &nWaypoint, 1, hex_search::kTerrainCost, 0));
    }
    state.counters["cost"] = route.m_nTotalCost;
    state.counters["hexes"] = route.m_nCount;
    state.SetLabel(state.range(0) != 0 ? "maze" : "open");
}
BENCHMARK(BM_RouteSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RouteSearch_Dijkstra(benchmark::State& state)
{
    CGorvData* const pRoot = BuildWorld(state.range(0) != 0);
    if (!pRoot) {
        state.SkipWithError("no world");
        return;
    }
    long long nCost = 0;
    // The route search runs backwards from the waypoint; so does this one.
    for (auto _ : state)
        benchmark::DoNotOptimize(nCost = hexcost::CheapestFrom(*pRoot, kCornerB, kCornerA)[kCornerA]);
    state.counters["cost"] = static_cast<double>(nCost);
    state.SetLabel(state.range(0) != 0 ? "maze" : "open");
}
BENCHMARK(BM_RouteSearch_Dijkstra)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncirclementSweep(benchmark::State& state)
{
    CGorvData* const pRoot = BuildWorld(false);
    if (!pRoot) {
        state.SkipWithError("no world");
        return;
    }
    MakeForce(*pRoot, kForce);
    MakeForce(*pRoot, kEnemy);
    std::mt19937 random(51);
    std::uniform_int_distribution<int> anyHex(0, kHexCount - 1);
    // 300 hostile units and a tenth of the hexes hostile-owned.
    for (int nUnit = 2; nUnit <= 301; ++nUnit) MakeUnit(*pRoot, nUnit, kEnemy, anyHex(random));
    for (int n = 0; n < kHexCount / 10; ++n) pRoot->GetHex(anyHex(random))->SetForceId(kEnemy);
    pRoot->BuildPersonIdTable();
    const CArmyUnitData& unit = MakeUnit(*pRoot, 1, kForce, HexAt(110, 110));
    pRoot->BuildPersonIdTable();
    long long nSum = 0;
    for (auto _ : state) {
        nSum = 0;
        for (int nHex = 0; nHex < kHexCount; ++nHex) nSum += unit.EvaluateEncirclement(pRoot->GetHex(nHex));
        benchmark::DoNotOptimize(nSum);
    }
    state.counters["sum"] = static_cast<double>(nSum);
}
BENCHMARK(BM_EncirclementSweep)->Unit(benchmark::kMillisecond);

} // namespace
