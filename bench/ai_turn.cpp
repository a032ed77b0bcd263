// The AI's turn on a full-size world of the rule tests' builder: 51 forces
// (force 1 the player's), 61 footholds (a city per force, 10 gates), 500
// areas of 8 x 11 hexes covering the 48,400-hex map in a 25 x 20 grid
// (four neighbours each), and 500 army units, 10 for each computer force,
// in troops of five, each ordered to march on the next force's city. The AI
// runs the demo trees of the turn tests, read from "0000/bt.bin" at AI
// start-up, with the army-unit tree that first reads the move cost from the
// unit's home city to its target: both are area centres, so the cost goes
// through the area route-cost cache, and the ten units of a force share one
// pair.
//
//   ComputerTurn/<c>      every computer force's whole turn (force, its
//                         districts, their troops and units, and each
//                         unit's step planning, a hex route search), with
//                         the area route-cost cache on (c = 1) or switched
//                         off (c = 0); the counter per_force is the time of
//                         one force's turn, searches the hex searches of
//                         one whole turn, cache_hits and cache_lookups the
//                         cache's figures of one turn.
//   Level/<n>             one level for every agent of it: 0 forces, 1
//                         districts, 2 troops (with their steps), 3 army
//                         units (prepare, detour, tick, finish).
//   HexRoute              one BuildHexRouteThroughWaypoints corner to
//                         corner of the map, the unit the route-bound steps
//                         are counted in (each search walks the 48,400-node
//                         buffer).

#include "game/ai/AiManager.h"
#include "game/ai/AiStartup.h"
#include "game/ai/run/LevelRuns.h"
#include "game/ai/run/TurnEntryPoints.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexRouteSearch.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorldBuilder.h"
#include "tools/demodata/DemoBehaviorTrees.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kForces = 51;
constexpr int kGates = 10;
constexpr int kGridColumns = 25;
constexpr int kGridRows = 20;
constexpr int kBlockColumns = 8;
constexpr int kBlockRows = 11;
constexpr int kUnitsPerForce = 10;
constexpr int kUnitsPerTroops = 5;
constexpr int kMoveOrder = 1;
constexpr int kHexTargetKind = 9;

int AreaAt(int nColumn, int nRow)
{
    return nRow * kGridColumns + nColumn + 1;
}

int CentreOf(int nArea)
{
    const int nColumn = (nArea - 1) % kGridColumns;
    const int nRow = (nArea - 1) / kGridColumns;
    return HexIdAt(kBlockColumns * nColumn + kBlockColumns / 2, kBlockRows * nRow + kBlockRows / 2);
}

class CTurnWorldBench {
public:
    CTurnWorldBench()
    {
        if (!m_engine.IsReady()) std::abort();
        m_folder.WriteFile("0000/bt.bin", demodata::BuildDemoTreeFileReadingRouteCosts());
        m_folder.WriteFile("0000/param_s.bin", demodata::BuildDemoScriptFile());
        if (!m_world.Start()) std::abort();
        Build();
        if (StartAI() != 1 || !GetAIManager()) std::abort();
        GetAIManager()->UnregisterAll();
        if (GetAIManager()->RegisterAll(0) != 1) std::abort();
        PrepareAIForStrategyState();
    }
    ~CTurnWorldBench()
    {
        StopAI();
        m_world.Stop();
    }
    CTurnWorldBench(const CTurnWorldBench&) = delete;
    CTurnWorldBench& operator=(const CTurnWorldBench&) = delete;

    CGorvData& Root() const { return m_world.Root(); }

private:
    // City n (district n, force n) stands on the centre of area n, gate g
    // on the centre of area 51 + g; area a belongs to city (a - 1) % 51 + 1
    // and its hexes to that city's force.
    void Build()
    {
        for (int nForce = 1; nForce <= kForces; ++nForce) m_world.Force(nForce);
        m_world.SetPlayerForce(1);
        for (int nCity = 1; nCity <= kForces; ++nCity) m_world.City(nCity, nCity, CentreOf(nCity));
        for (int nGate = 1; nGate <= kGates; ++nGate) m_world.Gate(nGate, CentreOf(kForces + nGate));
        for (int nArea = 1; nArea <= kGridColumns * kGridRows; ++nArea) {
            const int nCity = (nArea - 1) % kForces + 1;
            m_world.Area(nArea, nCity, CentreOf(nArea));
            const int nColumn = (nArea - 1) % kGridColumns;
            const int nRow = (nArea - 1) / kGridColumns;
            for (int y = 0; y < kBlockRows; ++y) {
                for (int x = 0; x < kBlockColumns; ++x) {
                    CHexData& hex = m_world.Hex(HexIdAt(kBlockColumns * nColumn + x, kBlockRows * nRow + y));
                    hex.SetAreaId(nArea);
                    hex.SetForceId(nCity);
                }
            }
            CAreaData& area = *Root().GetArea(nArea);
            int nSlot = 0;
            if (nColumn > 0) area.SetNeighbour(nSlot++, AreaAt(nColumn - 1, nRow));
            if (nColumn + 1 < kGridColumns) area.SetNeighbour(nSlot++, AreaAt(nColumn + 1, nRow));
            if (nRow > 0) area.SetNeighbour(nSlot++, AreaAt(nColumn, nRow - 1));
            if (nRow + 1 < kGridRows) area.SetNeighbour(nSlot++, AreaAt(nColumn, nRow + 1));
        }
        // Ten units around each computer force's city, not on its hex.
        for (int nForce = 2; nForce <= kForces; ++nForce) {
            const int nCentre = CentreOf(nForce);
            const int nLeft = nCentre % worldbuild::kMapColumns - kBlockColumns / 2;
            const int nTop = nCentre / worldbuild::kMapColumns - kBlockRows / 2;
            for (int k = 0; k < kUnitsPerForce; ++k) {
                const int nUnit = (nForce - 2) * kUnitsPerForce + k + 1;
                const int nHex = k < kBlockColumns ? HexIdAt(nLeft + k, nTop + 1)
                                                   : HexIdAt(nLeft + k - kBlockColumns, nTop + kBlockRows - 2);
                CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, nHex, nForce);
                unit.SetSoldiers(1500);
                unit.SetTroopsId((nUnit - 1) / kUnitsPerTroops + 1);
                // Marching on the next force's city: the step planning
                // searches a route each turn.
                unit.SetOrderKind(kMoveOrder);
                unit.SetTarget(kHexTargetKind, CentreOf(nForce % kForces + 1));
            }
        }
    }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
    mutable worldbuild::CWorldBuilder m_world;
};

CTurnWorldBench& TurnWorld()
{
    static CTurnWorldBench s_bench;
    return s_bench;
}

void BM_ComputerTurn(benchmark::State& state)
{
    CTurnWorldBench& bench = TurnWorld();
    CAIManager& manager = *GetAIManager();
    manager.SetMoveCostCacheEnabled(state.range(0) != 0);
    const std::uint64_t nSearches = GetHexSearchCount();
    const std::uint64_t nHits = manager.GetMoveCostCacheHits();
    const std::uint64_t nLookups = manager.GetMoveCostCacheLookups();
    for (auto _ : state) {
        for (int nForce = 2; nForce <= kForces; ++nForce) RunComputerForceTurn(*bench.Root().GetForce(nForce));
    }
    const double fTurns = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["per_force"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kForces - 1),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["searches"] = static_cast<double>(GetHexSearchCount() - nSearches) / fTurns;
    state.counters["cache_hits"] = static_cast<double>(manager.GetMoveCostCacheHits() - nHits) / fTurns;
    state.counters["cache_lookups"] = static_cast<double>(manager.GetMoveCostCacheLookups() - nLookups) / fTurns;
    manager.SetMoveCostCacheEnabled(true);
}
BENCHMARK(BM_ComputerTurn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Level(benchmark::State& state)
{
    CTurnWorldBench& bench = TurnWorld();
    CAIManager& manager = *GetAIManager();
    CGorvData& root = bench.Root();
    std::vector<CForceData*> forces;
    std::vector<CDistrictData*> districts;
    std::vector<CTroopsData*> troops;
    std::vector<CArmyUnitData*> units;
    for (int nForce = 2; nForce <= kForces; ++nForce) {
        forces.push_back(root.GetForce(nForce));
        districts.push_back(root.GetDistrict(nForce));
    }
    for (int nTroops = 1; nTroops <= (kForces - 1) * kUnitsPerForce / kUnitsPerTroops; ++nTroops)
        troops.push_back(root.GetTroops(nTroops));
    for (int nUnit = 1; nUnit <= (kForces - 1) * kUnitsPerForce; ++nUnit) units.push_back(root.GetArmyUnit(nUnit));
    std::int64_t nAgents = 0;
    for (auto _ : state) {
        manager.ClearMoveCostCache();
        switch (state.range(0)) {
        case 0:
            for (CForceData* const pForce : forces) {
                manager.PrepareForceBlackboard(pForce);
                manager.RunForceTurn(*pForce);
                manager.FinishForceTurn(pForce);
            }
            nAgents += static_cast<std::int64_t>(forces.size());
            break;
        case 1:
            for (CDistrictData* const pDistrict : districts) {
                manager.PrepareDistrictBlackboard(pDistrict);
                manager.RunDistrictTurn(*pDistrict);
                manager.FinishDistrictTurn(pDistrict);
            }
            nAgents += static_cast<std::int64_t>(districts.size());
            break;
        case 2:
            for (CTroopsData* const pTroops : troops) manager.RunTroopsTurn(*pTroops);
            nAgents += static_cast<std::int64_t>(troops.size());
            break;
        default:
            for (CArmyUnitData* const pUnit : units) {
                manager.PrepareArmyUnitBlackboard(pUnit);
                manager.RunArmyUnitTurn(*pUnit);
                manager.FinishArmyUnitTurn(pUnit);
            }
            nAgents += static_cast<std::int64_t>(units.size());
            break;
        }
    }
    state.SetItemsProcessed(nAgents);
}
BENCHMARK(BM_Level)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_HexRoute(benchmark::State& state)
{
    TurnWorld();
    HexPathSearchContext context;
    const std::int32_t nGoal = HexIdAt(219, 219);
    for (auto _ : state) {
        HexRoute route;
        if (!BuildHexRouteThroughWaypoints(route, context, HexIdAt(0, 0), &nGoal, 1, hex_search::kTerrainCost, 2))
            std::abort();
        benchmark::DoNotOptimize(route.m_nTotalCost);
    }
}
BENCHMARK(BM_HexRoute)->Unit(benchmark::kMillisecond);

} // namespace
