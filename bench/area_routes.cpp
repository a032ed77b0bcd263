// The AI's area route planning on a world of the rule tests' builder:
//
//   AreaRouteCost/one       FindAreaRouteCost corner to corner of a grid of
//                           500 areas (25 x 20, four neighbours each).
//   AreaRouteCost/pairs     the cost between every pair of 20 footholds'
//                           areas spread over the grid (190 searches).
//   AreaRouteCost/cached    the same pairs read from the AI manager's
//                           route-cost cache once filled (190 lookups), the
//                           figure the searches compare with.
//   CandidateRoutes/<d>     CollectCandidateAreaRoutes between footholds d
//                           steps apart on a grid whose areas have eight
//                           neighbours (the dense worst case of the path
//                           enumeration); the paths counter is the number of
//                           routes enumerated before the pruning.
//   CutLogistics            EvaluateCutLogistics of one unit with one hostile
//                           supply unit in its reach: per ring hex a march
//                           simulation and a cut-off test.

#include "game/ai/AiManager.h"
#include "game/ai/planning/AreaRouteCost.h"
#include "game/ai/planning/AreaRouteSearch.h"
#include "game/ai/planning/AreaSiteFunctions.h"
#include "game/ai/planning/CutOffTests.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PolicyData.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kGridColumns = 25;
constexpr int kGridRows = 20;

int AreaAt(int nColumn, int nRow)
{
    return nRow * kGridColumns + nColumn + 1;
}

// A world whose 500 areas form a grid; with bDense each area also
// neighbours its diagonal areas.
class CAreaGridBench {
public:
    explicit CAreaGridBench(bool bDense)
    {
        if (!m_world.Start()) std::abort();
        for (int nRow = 0; nRow < kGridRows; ++nRow)
            for (int nColumn = 0; nColumn < kGridColumns; ++nColumn)
                m_world.Area(AreaAt(nColumn, nRow), 1, HexIdAt(8 * nColumn + 4, 8 * nRow + 4));
        for (int nRow = 0; nRow < kGridRows; ++nRow) {
            for (int nColumn = 0; nColumn < kGridColumns; ++nColumn) {
                CAreaData& area = *m_world.Root().GetArea(AreaAt(nColumn, nRow));
                int nSlot = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!bDense && dx != 0 && dy != 0)) continue;
                        const int x = nColumn + dx;
                        const int y = nRow + dy;
                        if (x < 0 || y < 0 || x >= kGridColumns || y >= kGridRows) continue;
                        area.SetNeighbour(nSlot++, AreaAt(x, y));
                    }
                }
            }
        }
    }
    ~CAreaGridBench() { m_world.Stop(); }

    worldbuild::CWorldBuilder m_world;
};

void BM_AreaRouteCostOne(benchmark::State& state)
{
    CAreaGridBench bench(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindAreaRouteCost(AreaAt(0, 0), AreaAt(kGridColumns - 1, kGridRows - 1)));
}
BENCHMARK(BM_AreaRouteCostOne)->Name("AreaRouteCost/one");

std::vector<int> FootholdAreas()
{
    std::vector<int> areas;
    for (int n = 0; n < 20; ++n) areas.push_back(AreaAt((n * 7) % kGridColumns, (n * 3) % kGridRows));
    return areas;
}

void BM_AreaRouteCostPairs(benchmark::State& state)
{
    CAreaGridBench bench(false);
    const std::vector<int> areas = FootholdAreas();
    for (auto _ : state) {
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j)
                benchmark::DoNotOptimize(FindAreaRouteCost(areas[i], areas[j]));
    }
}
BENCHMARK(BM_AreaRouteCostPairs)->Name("AreaRouteCost/pairs");

void BM_AreaRouteCostCached(benchmark::State& state)
{
    CAreaGridBench bench(false);
    const std::vector<int> areas = FootholdAreas();
    const auto pManager = std::make_unique<CAIManager>();
    CAIManager* const pPrevious = ExchangeAIManager(pManager.get());
    CAIManager& manager = *pManager;
    for (std::size_t i = 0; i < areas.size(); ++i)
        for (std::size_t j = i + 1; j < areas.size(); ++j)
            manager.SetCachedMoveCost(areas[i], areas[j], FindAreaRouteCost(areas[i], areas[j]));
    for (auto _ : state) {
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j)
                benchmark::DoNotOptimize(manager.GetCachedMoveCost(areas[i], areas[j]));
    }
    ExchangeAIManager(pPrevious);
}
BENCHMARK(BM_AreaRouteCostCached)->Name("AreaRouteCost/cached");

void BM_CandidateRoutes(benchmark::State& state)
{
    CAreaGridBench bench(true);
    worldbuild::CWorldBuilder& world = bench.m_world;
    world.Force(3);
    world.Force(5);
    const int nSteps = static_cast<int>(state.range(0));
    CCityData& source = world.City(1, 3, world.Root().GetArea(AreaAt(5, 5))->GetCentreHexId());
    CCityData& target = world.City(2, 5, world.Root().GetArea(AreaAt(5 + nSteps, 5))->GetCentreHexId());
    std::size_t nPaths = 0;
    for (auto _ : state) {
        std::vector<AreaPath> routes;
        // The enumeration alone, as the route collection runs it.
        qlib::ptr_list<CAreaData*> neighbours;
        source.GetArea()->GetNeighborAreas(neighbours);
        for (CAreaData* const pNeighbour : neighbours) {
            AreaPath path;
            path.AppendToSharedList(pNeighbour);
            CollectAreaPaths(source.GetArea(), pNeighbour, &target, source.GetForce(), path, routes, 0, nSteps + 1);
        }
        nPaths = routes.size();
        std::vector<AreaPath> candidates;
        CollectCandidateAreaRoutes(&source, &target, candidates);
        benchmark::DoNotOptimize(candidates.size());
    }
    state.counters["paths"] = static_cast<double>(nPaths);
}
BENCHMARK(BM_CandidateRoutes)->Name("CandidateRoutes")->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

void BM_CutLogistics(benchmark::State& state)
{
    worldbuild::CWorldBuilder world;
    if (!world.Start()) std::abort();
    world.Force(3);
    world.Force(5);
    world.Terrain(2, 100);
    world.Formation(3, false);
    world.Root().GetFormation(3)->SetParam(CFormationData::kParamMobility, 20);
    world.City(1, 3, HexIdAt(60, 100));
    world.City(2, 5, HexIdAt(140, 100));
    CArmyUnitData& unit = world.ForceArmyUnit(1, 3, HexIdAt(100, 100), 1);
    unit.SetLandFormation(3);
    CArmyUnitData& enemy = world.ForceArmyUnit(2, 5, HexIdAt(110, 100), 2);
    enemy.SetStateFlag(1, true);
    qlib::ptr_list<CHexData*> hexes;
    for (auto _ : state) benchmark::DoNotOptimize(EvaluateCutLogistics(unit, hexes));
    hexes.ClearSharedList();
    world.Stop();
}
BENCHMARK(BM_CutLogistics)->Name("CutLogistics")->Unit(benchmark::kMillisecond);

} // namespace
