// Small-block allocation speed: the region allocator on its own, the locked
// global heap, and glibc malloc/free, with sizes of 16 to 256 bytes and
// mixed lifetimes (each step frees a random live block and allocates a new
// one in its place). The threaded runs share one heap (or malloc's arenas)
// between 1, 4 and 8 threads.

#include "engine/platform/memory/RegionMemoryAllocator.h"
#include "game/services/baselib/GlobalHeap.h"

#include "AllocationScript.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kLiveBlocks = 1024;
constexpr std::size_t kSteps = 4096;

// One fixed script of (slot, size) steps, the same for every allocator.
using SScript = SAllocationScript<kLiveBlocks, kSteps>;
const SScript& Script()
{
    static const SScript s_script = SScript::Make(2024, 16, 241);
    return s_script;
}

template <class TAllocate, class TFree>
void RunMixedLifetimes(benchmark::State& state, TAllocate allocate, TFree release)
{
    const SScript& script = Script();
    std::vector<void*> live(kLiveBlocks, nullptr);
    for (std::size_t i = 0; i < kLiveBlocks; ++i) live[i] = allocate(script.m_sizes[i % kSteps]);
    std::size_t nStep = 0;
    for (auto _ : state) {
        void*& pSlot = live[script.m_slots[nStep]];
        release(pSlot);
        pSlot = allocate(script.m_sizes[nStep]);
        benchmark::DoNotOptimize(pSlot);
        nStep = (nStep + 1) % kSteps;
    }
    for (void* pBlock : live) release(pBlock);
    state.SetItemsProcessed(state.iterations());
}

void BM_RegionAllocator(benchmark::State& state)
{
    constexpr std::size_t kRegion = 16 << 20;
    const std::unique_ptr<std::byte[]> region(new std::byte[kRegion]);
    vexa::CRegionMemoryAllocator allocator;
    allocator.Init(region.get(), kRegion, 4, 4, 16);
    RunMixedLifetimes(
        state, [&](std::size_t nSize) { return allocator.Allocate(nSize, &vexa::kAllocationTagGameHeap); },
        [&](void* pBlock) { allocator.Free(pBlock); });
}
BENCHMARK(BM_RegionAllocator);

GlobalHeap& SharedHeap()
{
    static GlobalHeap s_heap(GlobalHeap::kRegionSize, GlobalHeap::EBacking::kRegion);
    return s_heap;
}

void BM_GlobalHeap(benchmark::State& state)
{
    GlobalHeap& heap = SharedHeap();
    RunMixedLifetimes(
        state, [&](std::size_t nSize) { return heap.Allocate(nSize); },
        [&](void* pBlock) { heap.Free(pBlock); });
}
BENCHMARK(BM_GlobalHeap)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void BM_Malloc(benchmark::State& state)
{
    RunMixedLifetimes(
        state, [](std::size_t nSize) { return std::malloc(nSize); }, [](void* pBlock) { std::free(pBlock); });
}
BENCHMARK(BM_Malloc)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

} // namespace
