// The hex grid's hot operations, as the battle and encirclement rules call
// them, each beside an implementation over precomputed offsets that gives
// the same results in the same order:
//
//   HexDistance            the rule's column/row split per call, against
//                          _Table: one table of (column, doubled row) per
//                          hex read for both ends;
//   GetNeighborHexId       the split and parity step per call, against
//                          _Table: a per-hex table of the six neighbour ids;
//   CollectRingHexIds      the ring walk for radius 1..3 into an id buffer,
//                          against _Offsets: the walk's (column, row)
//                          offsets computed once per column parity, each
//                          tested against the map edges;
//   CollectHexesInRange    the same into a shared list of hex records (the
//                          form the rules use), against _Offsets.
//
// Centres and pairs are drawn once from a fixed seed over the whole map, so
// edges and corners take their share. Each pair of benchmarks checks first
// that both sides agree on every input, and fails the run when they do not.

#include "bench/BenchWorld.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kHexCount = record_ids::kMaxHex + 1;
constexpr int kNoHex = record_ids::kNoHex;
constexpr int kSamples = 4096;

const std::vector<int>& SampleHexes()
{
    static const std::vector<int> s_hexes = [] {
        std::mt19937 random(0x48400);
        std::uniform_int_distribution<int> anyHex(0, kHexCount - 1);
        std::vector<int> hexes(kSamples * 2);
        for (int& nHex : hexes) nHex = anyHex(random);
        return hexes;
    }();
    return s_hexes;
}

// --- Distance ---

struct SHexPlace {
    std::int16_t m_nColumn;
    std::int16_t m_nDoubledRow;
};

const std::vector<SHexPlace>& Places()
{
    static const std::vector<SHexPlace> s_places = [] {
        std::vector<SHexPlace> places(kHexCount);
        for (int nHex = 0; nHex < kHexCount; ++nHex) {
            const int nColumn = nHex % kMapColumns;
            const int nRow = nHex / kMapColumns;
            places[static_cast<std::size_t>(nHex)] = {static_cast<std::int16_t>(nColumn),
                                                      static_cast<std::int16_t>(2 * nRow + (nColumn % 2 == 0))};
        }
        return places;
    }();
    return s_places;
}

int TableDistance(int nHexA, int nHexB)
{
    const SHexPlace& a = Places()[static_cast<std::size_t>(nHexA)];
    const SHexPlace& b = Places()[static_cast<std::size_t>(nHexB)];
    const int nDx = std::abs(b.m_nColumn - a.m_nColumn);
    const int nDy = std::abs(b.m_nDoubledRow - a.m_nDoubledRow);
    return nDy < nDx ? nDx : nDx + (nDy - nDx) / 2;
}

void BM_HexDistance(benchmark::State& state)
{
    const std::vector<int>& hexes = SampleHexes();
    for (auto _ : state) {
        int nSum = 0;
        for (int n = 0; n < kSamples; ++n) nSum += HexDistance(hexes[2 * n], hexes[2 * n + 1]);
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_HexDistance);

void BM_HexDistance_Table(benchmark::State& state)
{
    const std::vector<int>& hexes = SampleHexes();
    for (int n = 0; n < kSamples; ++n) {
        if (TableDistance(hexes[2 * n], hexes[2 * n + 1]) != HexDistance(hexes[2 * n], hexes[2 * n + 1])) {
            state.SkipWithError("the table's distance differs from the rule's");
            return;
        }
    }
    for (auto _ : state) {
        int nSum = 0;
        for (int n = 0; n < kSamples; ++n) nSum += TableDistance(hexes[2 * n], hexes[2 * n + 1]);
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_HexDistance_Table);

// --- Neighbours ---

const std::vector<std::array<std::int32_t, 7>>& NeighbourTable()
{
    static const std::vector<std::array<std::int32_t, 7>> s_table = [] {
        std::vector<std::array<std::int32_t, 7>> table(kHexCount);
        for (int nHex = 0; nHex < kHexCount; ++nHex) {
            for (int nDirection = 0; nDirection <= 6; ++nDirection)
                table[static_cast<std::size_t>(nHex)][static_cast<std::size_t>(nDirection)] =
                    GetNeighborHexId(nHex, nDirection);
        }
        return table;
    }();
    return s_table;
}

void BM_GetNeighborHexId(benchmark::State& state)
{
    const std::vector<int>& hexes = SampleHexes();
    for (auto _ : state) {
        int nSum = 0;
        for (int n = 0; n < kSamples; ++n) {
            for (int nDirection = 1; nDirection <= 6; ++nDirection) nSum += GetNeighborHexId(hexes[n], nDirection);
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples * 6);
}
BENCHMARK(BM_GetNeighborHexId);

void BM_GetNeighborHexId_Table(benchmark::State& state)
{
    const std::vector<int>& hexes = SampleHexes();
    const auto& table = NeighbourTable();
    for (auto _ : state) {
        int nSum = 0;
        for (int n = 0; n < kSamples; ++n) {
            const auto& neighbours = table[static_cast<std::size_t>(hexes[n])];
            for (int nDirection = 1; nDirection <= 6; ++nDirection)
                nSum += neighbours[static_cast<std::size_t>(nDirection)];
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples * 6);
}
BENCHMARK(BM_GetNeighborHexId_Table);

// --- Ranges ---

struct SOffset {
    int m_nColumn;
    int m_nRow;
};

// The range walk's positions relative to a centre in an even (0) or odd (1)
// column, radius 1..3, in walk order: the walk's steps depend only on the
// parity of the column it stands on, so the offsets of one centre hold for
// every centre of the same parity.
const std::vector<SOffset>& RangeOffsets(int nParity, int nRadius)
{
    static const auto s_offsets = [] {
        std::array<std::array<std::vector<SOffset>, 4>, 2> offsets;
        // Centres far from the edges, where no position is skipped.
        const int centres[2] = {110 * kMapColumns + 110, 110 * kMapColumns + 111};
        for (int nParity = 0; nParity < 2; ++nParity) {
            for (int nRadius = 1; nRadius <= 3; ++nRadius) {
                std::vector<int> ids(static_cast<std::size_t>(GetHexRangeCapacity(nRadius)));
                const int nCount = CollectRingHexIds(ids.data(), centres[nParity], nRadius);
                for (int n = 0; n < nCount; ++n) {
                    const int nId = ids[static_cast<std::size_t>(n)];
                    offsets[static_cast<std::size_t>(nParity)][static_cast<std::size_t>(nRadius)].push_back(
                        {nId % kMapColumns - centres[nParity] % kMapColumns,
                         nId / kMapColumns - centres[nParity] / kMapColumns});
                }
            }
        }
        return offsets;
    }();
    return s_offsets[static_cast<std::size_t>(nParity)][static_cast<std::size_t>(nRadius)];
}

int OffsetRangeIds(int* pBuffer, int nCentre, int nRadius)
{
    const int nColumn = nCentre % kMapColumns;
    const int nRow = nCentre / kMapColumns;
    int nCount = 0;
    for (const SOffset& offset : RangeOffsets(nColumn % 2, nRadius)) {
        const int nX = nColumn + offset.m_nColumn;
        const int nY = nRow + offset.m_nRow;
        if (nX >= 0 && nX < kMapColumns && nY >= 0 && nY < kMapRows) pBuffer[nCount++] = nY * kMapColumns + nX;
    }
    return nCount;
}

bool SameRangeIds(int nRadius)
{
    std::array<int, 36> walk{};
    std::array<int, 36> offsets{};
    for (const int nCentre : SampleHexes()) {
        const int nCount = CollectRingHexIds(walk.data(), nCentre, nRadius);
        if (OffsetRangeIds(offsets.data(), nCentre, nRadius) != nCount) return false;
        for (int n = 0; n < nCount; ++n) {
            if (walk[static_cast<std::size_t>(n)] != offsets[static_cast<std::size_t>(n)]) return false;
        }
    }
    // Every corner and edge as well.
    for (const int nCentre : {0, 219, 48180, 48399, 220, 439, 110, 48290}) {
        const int nCount = CollectRingHexIds(walk.data(), nCentre, nRadius);
        if (OffsetRangeIds(offsets.data(), nCentre, nRadius) != nCount) return false;
        for (int n = 0; n < nCount; ++n) {
            if (walk[static_cast<std::size_t>(n)] != offsets[static_cast<std::size_t>(n)]) return false;
        }
    }
    return true;
}

void BM_CollectRingHexIds(benchmark::State& state)
{
    const int nRadius = static_cast<int>(state.range(0));
    const std::vector<int>& hexes = SampleHexes();
    std::array<int, 36> buffer{};
    for (auto _ : state) {
        int nSum = 0;
        for (int n = 0; n < kSamples; ++n) nSum += CollectRingHexIds(buffer.data(), hexes[n], nRadius);
        benchmark::DoNotOptimize(nSum);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CollectRingHexIds)->DenseRange(1, 3);

void BM_CollectRingHexIds_Offsets(benchmark::State& state)
{
    const int nRadius = static_cast<int>(state.range(0));
    if (!SameRangeIds(nRadius)) {
        state.SkipWithError("the offsets give another order than the walk");
        return;
    }
    const std::vector<int>& hexes = SampleHexes();
    std::array<int, 36> buffer{};
    for (auto _ : state) {
        int nSum = 0;
        for (int n = 0; n < kSamples; ++n) nSum += OffsetRangeIds(buffer.data(), hexes[n], nRadius);
        benchmark::DoNotOptimize(nSum);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CollectRingHexIds_Offsets)->DenseRange(1, 3);

CGorvData* World()
{
    benchsupport::EnsureWorldListPools();
    if (!GetGorvData() && !CreateWorldData()) return nullptr;
    return GetGorvData();
}

void BM_CollectHexesInRange(benchmark::State& state)
{
    CGorvData* const pRoot = World();
    if (!pRoot) {
        state.SkipWithError("no world");
        return;
    }
    const int nRadius = static_cast<int>(state.range(0));
    const std::vector<int>& hexes = SampleHexes();
    qlib::ptr_list<CHexData*> list;
    for (auto _ : state) {
        int nSum = 0;
        for (int n = 0; n < kSamples; ++n) nSum += CollectHexesInRange(pRoot->GetHex(hexes[n]), nRadius, list);
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CollectHexesInRange)->DenseRange(1, 3);

void BM_CollectHexesInRange_Offsets(benchmark::State& state)
{
    CGorvData* const pRoot = World();
    const int nRadius = static_cast<int>(state.range(0));
    if (!pRoot || !SameRangeIds(nRadius)) {
        state.SkipWithError("no world, or the offsets give another order than the walk");
        return;
    }
    const std::vector<int>& hexes = SampleHexes();
    qlib::ptr_list<CHexData*> list;
    std::array<int, 36> buffer{};
    for (auto _ : state) {
        int nSum = 0;
        for (int n = 0; n < kSamples; ++n) {
            list.ClearSharedList();
            const int nCount = OffsetRangeIds(buffer.data(), hexes[n], nRadius);
            for (int i = 0; i < nCount; ++i) list.AppendToSharedList(pRoot->GetHex(buffer[static_cast<std::size_t>(i)]));
            nSum += static_cast<int>(list.Size());
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CollectHexesInRange_Offsets)->DenseRange(1, 3);

} // namespace
