// Pointer lists on the shared node pool against std::list on a pool
// allocator (std::pmr::unsynchronized_pool_resource): append, remove and
// clear; and the pools' insertion sort on lists of 10, 100 and 1,000
// elements.
//
// The sort is quadratic by design (in place, no allocation, stable). On the
// development machine a random list of 10 sorts in about 0.1 us, one of 100
// in about 5 us and one of 1,000 in about 0.45 ms (fill time subtracted):
// fine for the short per-record lists it serves and for a sort now and then,
// not for lists of many hundreds sorted every frame, where a 16 ms frame
// would lose several percent to each such sort.

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/RegionMemoryAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <list>
#include <memory>
#include <memory_resource>
#include <random>
#include <vector>

namespace {

// Builds the shared pointer-list pool once, with the game's capacities.
void EnsurePools()
{
    static const bool s_bBuilt = [] {
        constexpr std::size_t kRegion = 32 << 20;
        static const std::unique_ptr<std::byte[]> s_region(new std::byte[kRegion]);
        static vexa::CRegionMemoryAllocator s_allocator;
        s_allocator.Init(s_region.get(), kRegion, 4, 4, 16);
        return qlib::InitializeSharedListPool(&s_allocator);
    }();
    if (!s_bBuilt) std::abort();
}

std::vector<int>& Values()
{
    static std::vector<int> s_values(1000);
    return s_values;
}

constexpr int kAppended = 64;

void BM_PtrListAppendRemoveClear(benchmark::State& state)
{
    EnsurePools();
    std::vector<int>& values = Values();
    qlib::ptr_list<int*> list;
    for (auto _ : state) {
        for (int i = 0; i < kAppended; ++i)
            list.AppendToSharedList(&values[static_cast<std::size_t>(i % 16)]);
        list.Remove(&values[3]);
        list.RemoveFirst();
        list.RemoveLast();
        benchmark::DoNotOptimize(list.Size());
        list.ClearSharedList();
    }
    state.SetItemsProcessed(state.iterations() * kAppended);
}
BENCHMARK(BM_PtrListAppendRemoveClear);

void BM_StdListPoolAppendRemoveClear(benchmark::State& state)
{
    std::vector<int>& values = Values();
    std::pmr::unsynchronized_pool_resource pool;
    std::pmr::list<int*> list(&pool);
    for (auto _ : state) {
        for (int i = 0; i < kAppended; ++i) list.push_back(&values[static_cast<std::size_t>(i % 16)]);
        list.remove(&values[3]);
        list.pop_front();
        list.pop_back();
        benchmark::DoNotOptimize(list.size());
        list.clear();
    }
    state.SetItemsProcessed(state.iterations() * kAppended);
}
BENCHMARK(BM_StdListPoolAppendRemoveClear);

// Each iteration refills the list in a fixed random order and sorts it;
// BM_PtrListFill measures the refill alone.
std::vector<int*> ShuffledPointers(std::size_t nCount)
{
    std::vector<int>& values = Values();
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i);
    std::vector<int*> pointers;
    for (std::size_t i = 0; i < nCount; ++i) pointers.push_back(&values[i]);
    std::shuffle(pointers.begin(), pointers.end(), std::mt19937(99));
    return pointers;
}

void BM_PtrListFill(benchmark::State& state)
{
    EnsurePools();
    const std::vector<int*> pointers = ShuffledPointers(static_cast<std::size_t>(state.range(0)));
    qlib::ptr_list<int*> list;
    for (auto _ : state) {
        list.ClearSharedList();
        for (int* p : pointers) list.AppendToSharedList(p);
        benchmark::DoNotOptimize(list.GetFirstNode());
    }
}
BENCHMARK(BM_PtrListFill)->Arg(10)->Arg(100)->Arg(1000);

void BM_PtrListFillAndSort(benchmark::State& state)
{
    EnsurePools();
    const std::vector<int*> pointers = ShuffledPointers(static_cast<std::size_t>(state.range(0)));
    qlib::ptr_list<int*> list;
    for (auto _ : state) {
        list.ClearSharedList();
        for (int* p : pointers) list.AppendToSharedList(p);
        list.Sort([](int* pA, int* pB) { return *pA < *pB; });
        benchmark::DoNotOptimize(list.GetFirstNode());
    }
}
BENCHMARK(BM_PtrListFillAndSort)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
