// Small-block allocation speed: the region allocator on its own, the locked
// global heap, and glibc malloc/free, with sizes of 16 to 256 bytes and
// mixed lifetimes (each step frees a random live block and allocates a new
// one in its place). The threaded runs share one heap (or malloc's arenas)
// between 1, 4 and 8 threads. The shared memory allocator's small-block
// heap runs the same way with sizes of 16 to 128 bytes (all of them its
// own), beside malloc and mimalloc (when its package is installed) on the
// same sizes, on 1 and 8 threads.

#include "engine/platform/memory/RegionMemoryAllocator.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/memory/SharedMemoryAllocator.h"

#if defined(GORV_BENCH_MIMALLOC)
#include <mimalloc.h>
#endif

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

// The same for blocks of 16 to 128 bytes.
const SScript& SmallScript()
{
    static const SScript s_script = SScript::Make(2025, 16, 113);
    return s_script;
}

template <class TAllocate, class TFree>
void RunMixedLifetimes(benchmark::State& state, TAllocate allocate, TFree release, const SScript& script = Script())
{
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

vexa::IMemoryAllocator& SharedParent()
{
    static vexa::CRegionMemoryAllocator* s_pParent = [] {
        constexpr std::size_t kRegion = 64 << 20;
        auto* const pParent = new vexa::CRegionMemoryAllocator;
        pParent->Init(new std::byte[kRegion], kRegion, 4, 4, 16);
        return pParent;
    }();
    return *s_pParent;
}

pelk::CSharedMemoryAllocator256& SharedAllocator()
{
    static auto* const s_pAllocator = new pelk::CSharedMemoryAllocator256(&SharedParent());
    return *s_pAllocator;
}

void BM_SharedMemoryAllocatorSmall(benchmark::State& state)
{
    pelk::CSharedMemoryAllocator256& allocator = SharedAllocator();
    RunMixedLifetimes(
        state, [&](std::size_t nSize) { return allocator.Allocate(nSize, &vexa::kAllocationTagGameHeap); },
        [&](void* pBlock) { allocator.Free(pBlock); }, SmallScript());
}
BENCHMARK(BM_SharedMemoryAllocatorSmall)->Threads(1)->Threads(8)->UseRealTime();

void BM_MallocSmall(benchmark::State& state)
{
    RunMixedLifetimes(
        state, [](std::size_t nSize) { return std::malloc(nSize); }, [](void* pBlock) { std::free(pBlock); },
        SmallScript());
}
BENCHMARK(BM_MallocSmall)->Threads(1)->Threads(8)->UseRealTime();

#if defined(GORV_BENCH_MIMALLOC)
void BM_MimallocSmall(benchmark::State& state)
{
    RunMixedLifetimes(
        state, [](std::size_t nSize) { return mi_malloc(nSize); }, [](void* pBlock) { mi_free(pBlock); },
        SmallScript());
}
BENCHMARK(BM_MimallocSmall)->Threads(1)->Threads(8)->UseRealTime();
#endif

} // namespace
