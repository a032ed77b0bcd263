// The hexes of an area: the new-game rebuild's hex owners (one walk per area
// in a city) and the per-turn refresh of the areas' held-hex counts (one walk
// per valid area) over 500 areas. Each pass is measured three ways:
//
//   _PoolWalk   CAreaHexIterator in its reference mode, testing all 48,400
//               hexes of the pool for each area (the walk before the index,
//               as a plain loop: somewhat faster than that walk's per-hex
//               filter call);
//   _Iterator   CAreaHexIterator reading the world's area-hex index;
//   _FlatIndex  the bench's own area -> hexes arrays built in one pool walk
//               (hexes of an area in ascending ids), the floor of a walk
//               that reads a list.
//
// The whole new-game rebuild is measured with the index and with the pool
// walk, and so are the index's own costs: following a whole map's areas
// being written, and the flat arrays' one-pass build.

#include "bench/BenchWorld.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kAreaCount = 500;
constexpr int kHexCount = record_ids::kMaxHex + 1;

// 51 cities on the map, 500 areas of 96 hexes each in runs of the pool (the
// last 400 hexes in no area), every tenth hex impassable, area n centred on
// its first hex and owned by force n % 51 + 1.
CGorvData* BuildWorld()
{
    benchsupport::EnsureWorldListPools();
    if (!GetGorvData() && !CreateWorldData()) return nullptr;
    CGorvData& root = *GetGorvData();
    root.ResetWorld();
    root.GetTerrain(1)->SetMoveCost(3);
    root.GetTerrain(2)->SetMoveCost(0);
    for (int nCity = 1; nCity <= record_ids::kMaxCity; ++nCity) {
        root.GetObject(nCity)->SetHexId(nCity * 900 + 5);
        root.GetObject(nCity)->SetFacilityId(1);
        root.GetCity(nCity)->SetFootholdId(nCity);
    }
    constexpr int kHexesPerArea = kHexCount / kAreaCount; // 96; the last 400 hexes lie in no area
    for (int nHex = 0; nHex < kHexCount; ++nHex) {
        CHexData& hex = *root.GetHex(nHex);
        const int nArea = nHex / kHexesPerArea + 1;
        hex.SetAreaId(nArea <= kAreaCount ? nArea : 0);
        hex.SetTerrainId(nHex % 10 == 0 ? 2 : 1);
        hex.SetForceId(nHex % 7 == 0 ? 2 : 0);
    }
    for (int nArea = 1; nArea <= kAreaCount; ++nArea) {
        CAreaData& area = *root.GetArea(nArea);
        area.SetHomeCity(nArea % 51 + 1);
        area.SetCityId(nArea % 51 + 1);
        area.SetCentreHex((nArea - 1) * kHexesPerArea + 1);
        root.GetHex(area.GetCentreHexId())->SetForceId(nArea % 51 + 1);
    }
    return &root;
}

// The bench's flat arrays: the hexes of every area in one array, area by
// area, ascending ids within an area.
struct SAreaHexIndex {
    std::vector<int> m_firsts; // area n's hexes: [m_firsts[n], m_firsts[n + 1])
    std::vector<CHexData*> m_hexes;
};

SAreaHexIndex BuildIndex(const CGorvData& root)
{
    SAreaHexIndex index;
    index.m_firsts.assign(record_ids::kMaxArea + 2, 0);
    const auto& table = root.GetPoolTable<CHexData>();
    for (const CHexData* const pHex : table) {
        const int nArea = pHex->GetAreaId();
        if (nArea >= 1 && nArea <= record_ids::kMaxArea)
            ++index.m_firsts[static_cast<std::size_t>(nArea) + 1];
    }
    for (std::size_t i = 1; i < index.m_firsts.size(); ++i) index.m_firsts[i] += index.m_firsts[i - 1];
    index.m_hexes.resize(static_cast<std::size_t>(index.m_firsts.back()));
    std::vector<int> next(index.m_firsts.begin(), index.m_firsts.end() - 1);
    for (CHexData* const pHex : table) {
        const int nArea = pHex->GetAreaId();
        if (nArea >= 1 && nArea <= record_ids::kMaxArea)
            index.m_hexes[static_cast<std::size_t>(next[static_cast<std::size_t>(nArea)]++)] = pHex;
    }
    return index;
}

template <class TVisit> void ForEachIndexedHex(const SAreaHexIndex& index, int nArea, TVisit&& visit)
{
    const auto nFirst = static_cast<std::size_t>(index.m_firsts[static_cast<std::size_t>(nArea)]);
    const auto nLast = static_cast<std::size_t>(index.m_firsts[static_cast<std::size_t>(nArea) + 1]);
    for (std::size_t i = nFirst; i < nLast; ++i) visit(*index.m_hexes[i]);
}

using CPoolWalkScope = CAreaHexIterator::CPoolWalkScope;

// Rebuild step 7's second half: every hex of an area in a valid city takes
// the area's force.
void SpreadForcesByIterator(CGorvData& root)
{
    for (int nArea = 1; nArea <= kAreaCount; ++nArea) {
        CAreaData& area = *root.GetArea(nArea);
        if (!IsValidRecord(&area) || !IsValidRecord(area.GetCity())) continue;
        const int nForce = area.GetForceId();
        for (CHexData* const pHex : CAreaHexIterator::RangeOf(area)) pHex->SetForceId(nForce);
    }
}

void SpreadForcesByIndex(CGorvData& root, const SAreaHexIndex& index)
{
    for (int nArea = 1; nArea <= kAreaCount; ++nArea) {
        CAreaData& area = *root.GetArea(nArea);
        if (!IsValidRecord(&area) || !IsValidRecord(area.GetCity())) continue;
        const int nForce = area.GetForceId();
        ForEachIndexedHex(index, nArea, [&](CHexData& hex) { hex.SetForceId(nForce); });
    }
}

// The per-turn holding refresh: each valid area's held-hex count.
int RefreshHoldingsByIterator(CGorvData& root)
{
    int nTotal = 0;
    for (int nArea = 1; nArea <= kAreaCount; ++nArea) {
        const CAreaData& area = *root.GetArea(nArea);
        if (!IsValidRecord(&area)) continue;
        const int nForce = area.GetForceId();
        int nHeld = 0;
        for (const CHexData* const pHex : CAreaHexIterator::RangeOf(area))
            nHeld += pHex->GetForceId() == nForce;
        nTotal += nHeld;
    }
    return nTotal;
}

int RefreshHoldingsByIndex(CGorvData& root, const SAreaHexIndex& index)
{
    int nTotal = 0;
    for (int nArea = 1; nArea <= kAreaCount; ++nArea) {
        const CAreaData& area = *root.GetArea(nArea);
        if (!IsValidRecord(&area)) continue;
        const int nForce = area.GetForceId();
        int nHeld = 0;
        ForEachIndexedHex(index, nArea, [&](const CHexData& hex) { nHeld += hex.GetForceId() == nForce; });
        nTotal += nHeld;
    }
    return nTotal;
}

CGorvData* WorldOrSkip(benchmark::State& state)
{
    CGorvData* const pRoot = BuildWorld();
    if (!pRoot) state.SkipWithError("the world root could not be built");
    return pRoot;
}

void BM_RebuildStep7_PoolWalk(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    const CPoolWalkScope poolWalk;
    for (auto _ : state) SpreadForcesByIterator(*pRoot);
}
BENCHMARK(BM_RebuildStep7_PoolWalk)->Unit(benchmark::kMillisecond);

void BM_RebuildStep7_Iterator(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    for (auto _ : state) SpreadForcesByIterator(*pRoot);
}
BENCHMARK(BM_RebuildStep7_Iterator)->Unit(benchmark::kMillisecond);

// The flat arrays are built within each pass, as a rebuild would build them.
void BM_RebuildStep7_FlatIndex(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    for (auto _ : state) {
        const SAreaHexIndex index = BuildIndex(*pRoot);
        SpreadForcesByIndex(*pRoot, index);
    }
}
BENCHMARK(BM_RebuildStep7_FlatIndex)->Unit(benchmark::kMillisecond);

void BM_HoldingRefresh_PoolWalk(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    const CPoolWalkScope poolWalk;
    for (auto _ : state) benchmark::DoNotOptimize(RefreshHoldingsByIterator(*pRoot));
}
BENCHMARK(BM_HoldingRefresh_PoolWalk)->Unit(benchmark::kMillisecond);

void BM_HoldingRefresh_Iterator(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    int nByPool = 0;
    {
        const CPoolWalkScope poolWalk;
        nByPool = RefreshHoldingsByIterator(*pRoot);
    }
    if (RefreshHoldingsByIterator(*pRoot) != nByPool) {
        state.SkipWithError("the index and the pool walk disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(RefreshHoldingsByIterator(*pRoot));
}
BENCHMARK(BM_HoldingRefresh_Iterator)->Unit(benchmark::kMillisecond);

// The flat arrays are kept from the rebuild; a turn only reads them.
void BM_HoldingRefresh_FlatIndex(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    const SAreaHexIndex index = BuildIndex(*pRoot);
    if (RefreshHoldingsByIndex(*pRoot, index) != RefreshHoldingsByIterator(*pRoot)) {
        state.SkipWithError("the flat arrays and the iterator disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(RefreshHoldingsByIndex(*pRoot, index));
}
BENCHMARK(BM_HoldingRefresh_FlatIndex)->Unit(benchmark::kMillisecond);

void BM_BuildFlatAreaHexIndex(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    for (auto _ : state) benchmark::DoNotOptimize(BuildIndex(*pRoot).m_hexes.data());
}
BENCHMARK(BM_BuildFlatAreaHexIndex)->Unit(benchmark::kMillisecond);

// What the world's index costs when a whole map is written over a loaded
// one: every hex, in id order, leaves its area and joins it again (the
// slow path; a load after the world reset only appends).
void BM_AreaHexIndexFollowsAMapWrite(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    std::vector<int> areas;
    for (const CHexData* const pHex : pRoot->GetPoolTable<CHexData>()) areas.push_back(pHex->GetAreaId());
    for (auto _ : state) {
        for (std::size_t i = 0; i < areas.size(); ++i) pRoot->GetHex(static_cast<int>(i))->SetAreaId(0);
        for (std::size_t i = 0; i < areas.size(); ++i)
            pRoot->GetHex(static_cast<int>(i))->SetAreaId(areas[i]);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * areas.size()));
}
BENCHMARK(BM_AreaHexIndexFollowsAMapWrite)->Unit(benchmark::kMillisecond);

// The whole new-game rebuild, whose step 8 walks each area twice more
// (passable and own hexes).
void BM_RebuildWorldNewGame_PoolWalk(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    const CPoolWalkScope poolWalk;
    for (auto _ : state) pRoot->RebuildWorld(true);
}
BENCHMARK(BM_RebuildWorldNewGame_PoolWalk)->Unit(benchmark::kMillisecond);

void BM_RebuildWorldNewGame(benchmark::State& state)
{
    CGorvData* const pRoot = WorldOrSkip(state);
    if (!pRoot) return;
    for (auto _ : state) pRoot->RebuildWorld(true);
}
BENCHMARK(BM_RebuildWorldNewGame)->Unit(benchmark::kMillisecond);

} // namespace
