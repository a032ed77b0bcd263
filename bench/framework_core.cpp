// The framework core: a key search in the paged 16-ary table against a
// binary search of a sorted vector and two hash maps, at the registry's
// size and at the resource table's; and object references taken and
// dropped by eight threads on one record.

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/HashPagedTable.h"
#include "engine/framework/ObjectRecord.h"

#include <benchmark/benchmark.h>

#ifdef GORV_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

#include <algorithm>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

std::vector<std::uint32_t> MakeKeys(std::uint32_t nCount)
{
    std::mt19937 random(nCount);
    std::set<std::uint32_t> keys;
    while (keys.size() < nCount)
        keys.insert(random() & 0x7fffffffu);
    std::vector<std::uint32_t> shuffled(keys.begin(), keys.end());
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    return shuffled;
}

// Half the probes hit, half miss.
std::vector<std::uint32_t> MakeProbes(const std::vector<std::uint32_t>& keys)
{
    std::mt19937 random(7);
    std::vector<std::uint32_t> probes(4096);
    for (std::uint32_t& nProbe : probes)
        nProbe = (random() & 1) ? keys[random() % keys.size()] : (random() | 0x80000000u);
    return probes;
}

void BM_PagedTableFind(benchmark::State& state)
{
    const auto keys = MakeKeys(static_cast<std::uint32_t>(state.range(0)));
    const auto probes = MakeProbes(keys);
    pelk::HashPagedTable table = pelk::MakeHashPagedTable(8);
    std::vector<std::uint64_t> buffer(pelk::GetHashPagedTableSize(table, keys.size()) / 8 + 1);
    pelk::InitHashPagedTable(table, static_cast<std::uint32_t>(keys.size()), buffer.data(), buffer.size() * 8);
    for (const std::uint32_t nKey : keys)
        pelk::AddHashPagedTableKey(table, nKey);
    pelk::BuildHashPagedTableIndex(table);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelk::FindIndexByHash(table, probes[i++ & 4095]));
    }
}

void BM_SortedVectorLowerBound(benchmark::State& state)
{
    auto keys = MakeKeys(static_cast<std::uint32_t>(state.range(0)));
    const auto probes = MakeProbes(keys);
    std::sort(keys.begin(), keys.end());
    std::size_t i = 0;
    for (auto _ : state) {
        const std::uint32_t nProbe = probes[i++ & 4095];
        const auto it = std::lower_bound(keys.begin(), keys.end(), nProbe);
        benchmark::DoNotOptimize(it != keys.end() && *it == nProbe ? it - keys.begin() : -1);
    }
}

template <typename Map>
void BM_HashMapFind(benchmark::State& state)
{
    const auto keys = MakeKeys(static_cast<std::uint32_t>(state.range(0)));
    const auto probes = MakeProbes(keys);
    Map map;
    for (std::uint32_t i = 0; i < keys.size(); ++i)
        map[keys[i]] = i;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto it = map.find(probes[i++ & 4095]);
        benchmark::DoNotOptimize(it != map.end() ? it->second : 0xffffffffu);
    }
}

BENCHMARK(BM_PagedTableFind)->Arg(2048)->Arg(131072);
BENCHMARK(BM_SortedVectorLowerBound)->Arg(2048)->Arg(131072);
BENCHMARK_TEMPLATE(BM_HashMapFind, std::unordered_map<std::uint32_t, std::uint32_t>)->Arg(2048)->Arg(131072);
#ifdef GORV_BENCH_ABSL
BENCHMARK_TEMPLATE(BM_HashMapFind, absl::flat_hash_map<std::uint32_t, std::uint32_t>)->Arg(2048)->Arg(131072);
#endif

// One record shared by all threads; the creator's reference keeps it alive.
pelk::ObjectRecord g_record;

void BM_ObjectReferenceAddRelease(benchmark::State& state)
{
    if (state.thread_index() == 0)
        g_record.m_nReferenceWord = 0x00010001u;
    for (auto _ : state) {
        pelk::AddObjectReference(&g_record);
        benchmark::DoNotOptimize(pelk::ReleaseObjectReference(&g_record, nullptr, nullptr));
    }
}
BENCHMARK(BM_ObjectReferenceAddRelease)->Threads(1)->Threads(8);

} // namespace
