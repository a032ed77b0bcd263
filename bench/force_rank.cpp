// The periodic promotion test of every force: TryRankUp counts the force's
// share of the land with one walk of the 48,400 hexes per force. Beside it,
// the same shares from one shared walk that counts every owner at once,
// which a promotion step over all forces could use instead; the benchmark
// checks that both give the same shares before it measures.
//
// The world: 51 forces of rank 9 with two cities each, the map painted in
// 51 bands of owners with a strip of hexes that cannot be entered; no
// force reaches 2 %, so every test walks the whole map and none promotes.

#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRank.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using worldbuild::HexIdAt;

constexpr int kForces = 51;
constexpr int kHexes = 220 * 220;

bool BuildWorld(worldbuild::CWorldBuilder& world)
{
    if (!world.Start()) return false;
    world.Terrain(9, 0);
    for (int nForce = 1; nForce <= kForces; ++nForce) {
        world.Force(nForce).Record().SetRankId(9);
        world.City(nForce, nForce, HexIdAt(2 + nForce * 4, 2));
    }
    for (int nHex = 0; nHex < kHexes; ++nHex) {
        CHexData& hex = world.Hex(nHex);
        // Owners in bands of 4 columns; a quarter of the bands is no one's.
        const int nBand = nHex % 220 / 4;
        hex.SetForceId(nBand % 4 == 3 ? 0 : 1 + nBand % kForces);
        if (nHex / 220 == 100) hex.SetTerrainId(9);
    }
    return true;
}

// Every owner's hexes of the land in one walk.
std::array<int, 52> CountAllOwners(const CGorvData& root, int& nLand)
{
    std::array<int, 52> owned{};
    nLand = 0;
    for (int nHex = 0; nHex < kHexes; ++nHex) {
        const CHexData* const pHex = root.GetHex(nHex);
        if (!IsValidRecord(pHex) || pHex->GetTerrainMoveCost() == 0) continue;
        ++nLand;
        const int nOwner = pHex->GetForceId();
        if (nOwner >= 0 && nOwner < 52) ++owned[static_cast<std::size_t>(nOwner)];
    }
    return owned;
}

void BM_ForceRank_TryRankUpAll(benchmark::State& state)
{
    worldbuild::CWorldBuilder world;
    if (!BuildWorld(world)) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        int nPromoted = 0;
        for (int nForce = 1; nForce <= kForces; ++nForce) nPromoted += world.Root().GetForce(nForce)->TryRankUp();
        benchmark::DoNotOptimize(nPromoted);
    }
    state.SetItemsProcessed(state.iterations() * kForces);
}
BENCHMARK(BM_ForceRank_TryRankUpAll)->Unit(benchmark::kMillisecond);

void BM_ForceRank_SharedOwnerPass(benchmark::State& state)
{
    worldbuild::CWorldBuilder world;
    if (!BuildWorld(world)) {
        state.SkipWithError("no world");
        return;
    }
    int nLand = 0;
    const std::array<int, 52> owned = CountAllOwners(world.Root(), nLand);
    for (int nForce = 1; nForce <= kForces; ++nForce) {
        const STerritoryCount single = CountTerritory(nForce);
        if (single.m_nLand != nLand || single.m_nOwned != owned[static_cast<std::size_t>(nForce)]) {
            state.SkipWithError("the shared pass counts differently");
            return;
        }
    }
    for (auto _ : state) {
        int nLandNow = 0;
        const std::array<int, 52> counts = CountAllOwners(world.Root(), nLandNow);
        float fSum = 0.0f;
        for (int nForce = 1; nForce <= kForces; ++nForce)
            fSum += STerritoryCount{nLandNow, counts[static_cast<std::size_t>(nForce)]}.Share();
        benchmark::DoNotOptimize(fSum);
    }
    state.SetItemsProcessed(state.iterations() * kForces);
}
BENCHMARK(BM_ForceRank_SharedOwnerPass)->Unit(benchmark::kMillisecond);

} // namespace
