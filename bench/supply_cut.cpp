// The supply-cut search of computer army units on a full-size world of the
// rule tests' builder (220 x 220 hexes, open land): unit 1 of force 3
// stands in the middle of the map, an enemy supply unit of force 5 four
// hexes east of it. No path within reach closes the enemy's way home, so
// every search walks all of its paths to the depth, with a hex route
// search home for the enemy at each step.
//
//   PlanCutSupplyRoute/<d>/<h>  the whole plan at range 6 and depth d, the
//                               enemy's home h hexes behind it: depths 1..6
//                               (the largest the planner accepts) with the
//                               home 5 hexes away, 1..4 with it 100 hexes
//                               away (each route search home walks much of
//                               the map; depth 6 takes most of a minute).
//   FindSupplyCutPath/<d>       the search alone past the planner's cap
//                               (depths 7 and 8), home 5 hexes away: how
//                               each further step of depth multiplies the
//                               time.
// The counter "searches" is the number of hex route searches of one call,
// one for each path hex tried.

#include "game/ai/planning/ArmyRetargeting.h"
#include "game/ai/planning/RelayPlanners.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using worldbuild::HexIdAt;

constexpr int kOwn = 3;
constexpr int kEnemy = 5;
constexpr int kRange = 6;
constexpr int kColumn = 110;
constexpr int kRow = 110;
constexpr int kEnemyOffset = 4;

class CSupplyCutWorld {
public:
    explicit CSupplyCutWorld(int nHomeDistance)
    {
        if (!m_world.Start()) std::abort();
        m_world.Force(kOwn);
        m_world.Force(kEnemy);
        m_world.City(1, kOwn, HexIdAt(kColumn - 20, kRow));
        m_world.City(2, kEnemy, HexIdAt(kColumn + kEnemyOffset + nHomeDistance, kRow));
        m_pUnit = &m_world.ForceArmyUnit(1, kOwn, HexIdAt(kColumn, kRow), 1);
        m_pEnemy = &m_world.ForceArmyUnit(2, kEnemy, HexIdAt(kColumn + kEnemyOffset, kRow), 2);
        m_pEnemy->SetStateFlag(1, true);
    }
    ~CSupplyCutWorld() { m_world.Stop(); }
    CSupplyCutWorld(const CSupplyCutWorld&) = delete;
    CSupplyCutWorld& operator=(const CSupplyCutWorld&) = delete;

    CArmyUnitData& Unit() const { return *m_pUnit; }
    CArmyUnitData& Enemy() const { return *m_pEnemy; }
private:
    mutable worldbuild::CWorldBuilder m_world;
    CArmyUnitData* m_pUnit = nullptr;
    CArmyUnitData* m_pEnemy = nullptr;
};

void SearchesPerCall(benchmark::State& state, std::uint64_t nBefore)
{
    const double fSearches = static_cast<double>(GetHexSearchCount() - nBefore);
    state.counters["searches"] = fSearches / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_PlanCutSupplyRoute(benchmark::State& state)
{
    const int nDepth = static_cast<int>(state.range(0));
    const CSupplyCutWorld world(static_cast<int>(state.range(1)));
    const std::uint64_t nSearches = GetHexSearchCount();
    for (auto _ : state) {
        qlib::ptr_list<CHexData*> result;
        if (PlanCutSupplyRoute(world.Unit(), kRange, nDepth, result)) std::abort();
        benchmark::DoNotOptimize(result.Size());
    }
    SearchesPerCall(state, nSearches);
}
BENCHMARK(BM_PlanCutSupplyRoute)
    ->ArgsProduct({benchmark::CreateDenseRange(1, kMaxSupplyCutDepth, 1), {5}})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 4, 1), {100}})
    ->Unit(benchmark::kMillisecond);

void BM_FindSupplyCutPath(benchmark::State& state)
{
    const int nDepth = static_cast<int>(state.range(0));
    const CSupplyCutWorld world(5);
    qlib::ptr_list<CHexData*> allowed;
    CollectHexesInRange(world.Unit().GetHex(), kRange, allowed);
    qlib::ptr_list<CArmyUnitData*> enemies;
    enemies.AppendToSharedList(&world.Enemy());
    const std::uint64_t nSearches = GetHexSearchCount();
    for (auto _ : state) {
        qlib::ptr_list<CHexData*> path;
        path.AppendToSharedList(world.Unit().GetHex());
        qlib::ptr_list<CHexData*> result;
        if (FindSupplyCutPath(kOwn, nDepth, path, allowed, enemies, result)) std::abort();
        benchmark::DoNotOptimize(result.Size());
    }
    SearchesPerCall(state, nSearches);
}
BENCHMARK(BM_FindSupplyCutPath)->DenseRange(kMaxSupplyCutDepth + 1, kMaxSupplyCutDepth + 2)->Unit(benchmark::kMillisecond);

} // namespace
