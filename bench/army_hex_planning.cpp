// Hex planning of computer army units on a world of the rule tests' builder:
//
//   RingsToForceHex/<r>  CountRingsToForceHex from the map's middle to a
//                        force whose only hex lies r rings away; 441 stands
//                        for a force with no hex at all (all 440 rings
//                        walked, about 580,000 hex visits).
//   OneHexRoute/<r>      one hex route search over the same r hexes, the
//                        figure the ring walk compares with.

#include "game/ai/planning/ArmyHexPlanning.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using worldbuild::HexIdAt;

constexpr int kCentre = HexIdAt(110, 110);

// Force 3 exists and, unless nRings is above 440, owns the single hex
// nRings hexes east of the middle of the map.
class CRingWorld {
public:
    explicit CRingWorld(int nRings)
    {
        if (!m_world.Start()) std::abort();
        m_world.Force(3);
        m_nTarget = kCentre;
        for (int i = 0; i < nRings && i < 100; ++i) m_nTarget = GetNeighborHexId(m_nTarget, 3);
        if (nRings <= 100) m_world.Hex(m_nTarget).SetForceId(3);
    }
    ~CRingWorld() { m_world.Stop(); }
    CForceData* Force() const { return m_world.Root().GetForce(3); }
    int Target() const { return m_nTarget; }

private:
    worldbuild::CWorldBuilder m_world;
    int m_nTarget = kCentre;
};

void RingsToForceHex(benchmark::State& state)
{
    const CRingWorld world(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CountRingsToForceHex(kCentre, world.Force()));
}
BENCHMARK(RingsToForceHex)->Arg(4)->Arg(40)->Arg(100)->Arg(441)->Unit(benchmark::kMicrosecond);

void OneHexRoute(benchmark::State& state)
{
    const CRingWorld world(static_cast<int>(state.range(0)));
    const HexPathSearchContext context;
    const std::int32_t nWaypoint = world.Target();
    for (auto _ : state) {
        HexRoute route;
        benchmark::DoNotOptimize(
            BuildHexRouteThroughWaypoints(route, context, kCentre, &nWaypoint, 1, hex_search::kTerrainCost, 2));
    }
}
BENCHMARK(OneHexRoute)->Arg(4)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
