// The AI's tree file: the load of a large synthetic "0000/bt.bin" (four
// trees of 4,002 nodes each, a fifth of them condition decorators) from
// memory into the tree manager's slots, against a plain copy of the same
// bytes (what reading the image costs without building anything). The load
// reports the blocks each memory class of the behaviour-tree pool holds
// once the trees are built.

#include "bench/BenchBehaviorTree.h"
#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "tests/support/FakeGameNodes.h"
#include "tools/datawriters/BehaviorTreeContainerWriter.h"
#include "tools/datawriters/BehaviorTreeFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vexa;

constexpr int kSelectors = 400;
constexpr int kNodesPerTree = 2 + kSelectors * 10;

// Root -> Sequential of 400 Selectors, each with two condition decorators
// (one game leaf under each) and five game leaves.
datawriters::BtBytes TreeContainer(std::uint32_t nTreeId)
{
    datawriters::CBtTreeWriter tree(nTreeId);
    tree.Root(1);
    const std::int32_t nSequence = tree.Engine(kBehaviorTreeSequentialHash, 0, kSelectors, {0, 1, 0});
    for (int s = 0; s < kSelectors; ++s) {
        const std::int32_t nSelector = tree.Engine(kBehaviorTreeSelectorHash, nSequence, 7);
        for (int d = 0; d < 2; ++d) {
            // One single condition with two arguments.
            const std::int32_t nDecorator = tree.Engine(kBehaviorTreeConditionDecoratorHash, nSelector, 1,
                                                        {1, 0, 0, 1, 2, 0, 40 + d, 0, 2, s, d});
            tree.Game(testsupport::kFakeLeafHash, nDecorator, {0, s, d});
        }
        for (int l = 0; l < 5; ++l) tree.Game(testsupport::kFakeLeafHash, nSelector, {0, s, l}, "leaf");
    }
    datawriters::SBtBlackboard blackboard;
    for (std::uint32_t k = 1; k <= 16; ++k)
        blackboard.m_entries.push_back(datawriters::SBtBlackboardEntry::Int(k, 0));
    return datawriters::CBtContainerWriter().Blackboard(blackboard).Tree(tree).Build();
}

const datawriters::BtBytes& TreeFile()
{
    static const datawriters::BtBytes bytes = [] {
        datawriters::CBtFileWriter file;
        for (std::size_t nSlot = 0; nSlot < datawriters::kBtFileSlotCount; ++nSlot)
            file.Slot(nSlot, TreeContainer(static_cast<std::uint32_t>(0x100 + nSlot)), 1);
        return file.Build();
    }();
    return bytes;
}

void BM_LoadTreeFile(benchmark::State& state)
{
    benchsupport::StartBehaviorTreeSystem();
    const datawriters::BtBytes& bytes = TreeFile();
    CQuarlBehaviorTreeManager manager;
    if (!manager.Init()) std::abort();
    testsupport::RegisterFakeGameNodes(manager);
    for (auto _ : state) {
        if (manager.LoadTreeImage(bytes.data(), bytes.size()) != 1) std::abort();
        benchmark::DoNotOptimize(manager.GetTree(3));
        state.PauseTiming();
        for (int nSlot = 0; nSlot < CQuarlBehaviorTreeManager::kTreeSlotCount; ++nSlot)
            if (!manager.GetTree(nSlot)) std::abort();
        manager.ReleaseTrees();
        state.ResumeTiming();
    }
    // The pool's use with the four trees and their three shared instances.
    if (manager.LoadTreeImage(bytes.data(), bytes.size()) != 1) std::abort();
    const FixedSizeAllocator& pool = GetBehaviorTreeAllocator().GetFixedAllocator();
    for (int nClass = 0; nClass < pool.GetClassCount(); ++nClass) {
        state.counters["class" + std::to_string(pool.GetClassBlockSize(nClass))] =
            static_cast<double>(pool.GetClassUsedCount(nClass));
    }
    manager.ReleaseTrees();
    manager.Shutdown();
    state.SetItemsProcessed(state.iterations() * 4 * kNodesPerTree);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadTreeFile)->Unit(benchmark::kMillisecond);

// The same bytes copied once, as reading the image into the scratch buffer
// does: the floor under the load.
void BM_CopyTreeFileBytes(benchmark::State& state)
{
    const datawriters::BtBytes& bytes = TreeFile();
    std::vector<std::uint8_t> scratch(bytes.size());
    for (auto _ : state) {
        std::memcpy(scratch.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(scratch.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyTreeFileBytes)->Unit(benchmark::kMillisecond);

} // namespace
