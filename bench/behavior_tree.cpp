// Behaviour-tree core speed: the tick cost per node of a flat Selector of 64
// leaves (one fallback per tick), of a Running path 8 deep (the resume cost)
// and of a ConditionDecorator of 8 conditions; instance creation and
// destruction; blackboard gets and sets over 8, 32 and 64 entries (a linear
// scan); and the pool allocator against glibc malloc and
// std::pmr::unsynchronized_pool_resource on the same allocation script.
// (No outside behaviour-tree library is compared: none is installed.)

#include "bench/BenchBehaviorTree.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/bt/BehaviorTreeInstance.h"

#include "AllocationScript.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <random>
#include <vector>

namespace {

using namespace vexa;

class CFixedLeaf final : public CBehaviorTreeLeafNode {
public:
    explicit CFixedLeaf(BehaviorTreeStatus nStatus) : m_nStatus(nStatus) {}
    BehaviorTreeStatus Execute(BehaviorTreeInstance*, void*) override { return m_nStatus; }

private:
    BehaviorTreeStatus m_nStatus;
};

void StartSystem()
{
    benchsupport::StartBehaviorTreeSystem();
}

// A tree built in code; nodes in the order they were added.
class CBenchTree {
public:
    CBenchTree() : m_pRoot(new CBehaviorTreeRootNode) { m_nodes.push_back(m_pRoot); }
    ~CBenchTree()
    {
        for (std::size_t i = m_nodes.size(); i-- > 0;) delete m_nodes[i];
    }
    CBehaviorTreeRootNode* Root() const { return m_pRoot; }
    template <class T> T* Add(CBehaviorTreeCompositeNode* pParent, T* pNode)
    {
        m_nodes.push_back(pNode);
        pParent->SetChildCapacity(pParent->GetChildCount() + 1);
        pParent->AttachChild(pNode);
        return pNode;
    }
    CBehaviorTreeCompositeNode* AddEngine(CBehaviorTreeCompositeNode* pParent, std::uint32_t nHash,
                                          const std::vector<std::int32_t>& words = {})
    {
        return Add(pParent, static_cast<CBehaviorTreeCompositeNode*>(CreateEngineBehaviorTreeNode(
                                nHash, words.data(), static_cast<std::int32_t>(words.size()))));
    }
    void Finish() { m_pRoot->SetNodeTable(m_nodes.data(), static_cast<std::int32_t>(m_nodes.size())); }
    std::size_t GetNodeCount() const { return m_nodes.size(); }

private:
    CBehaviorTreeRootNode* m_pRoot;
    std::vector<CBehaviorTreeNode*> m_nodes;
};

// Ticks as the AI does, resetting after every tick that did not run on.
void RunTicks(benchmark::State& state, CBenchTree& tree, int nTicksPerIteration, std::int64_t nNodesPerIteration)
{
    BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(tree.Root());
    if (!pInstance) std::abort();
    for (auto _ : state) {
        for (int n = 0; n < nTicksPerIteration; ++n) {
            const BehaviorTreeStatus nStatus = tree.Root()->Execute(pInstance, nullptr);
            if (nStatus != kBehaviorTreeRunning) pInstance->Reset();
            benchmark::DoNotOptimize(nStatus);
        }
    }
    state.SetItemsProcessed(state.iterations() * nNodesPerIteration);
    DestroyBehaviorTreeInstance(tree.Root(), pInstance);
}

void BM_TickFlatSelector64(benchmark::State& state)
{
    StartSystem();
    CBenchTree tree;
    auto* const pSelector = tree.AddEngine(tree.Root(), kBehaviorTreeSelectorHash);
    for (int i = 0; i < 63; ++i) tree.Add(pSelector, new CFixedLeaf(kBehaviorTreeFailure));
    tree.Add(pSelector, new CFixedLeaf(kBehaviorTreeSuccess));
    tree.Finish();
    // One pass falls back through all 64 leaves, one per tick; each tick
    // runs the root, the selector and one leaf.
    RunTicks(state, tree, 64, 64 * 3);
}
BENCHMARK(BM_TickFlatSelector64);

void BM_TickRunningPath8(benchmark::State& state)
{
    StartSystem();
    CBenchTree tree;
    CBehaviorTreeCompositeNode* pParent = tree.Root();
    const std::uint32_t kinds[] = {kBehaviorTreeSelectorHash, kBehaviorTreeSequentialHash, kBehaviorTreePriorityHash,
                                   kBehaviorTreeLoopDecoratorHash, kBehaviorTreeStaticLinkHash, kBehaviorTreeJointHash,
                                   kBehaviorTreeReverseDecoratorHash};
    for (const std::uint32_t nHash : kinds) pParent = tree.AddEngine(pParent, nHash);
    tree.Add(pParent, new CFixedLeaf(kBehaviorTreeRunning));
    tree.Finish();
    RunTicks(state, tree, 1, 9);
}
BENCHMARK(BM_TickRunningPath8);

void BM_TickConditionDecorator8(benchmark::State& state)
{
    StartSystem();
    CBenchTree tree;
    std::vector<std::int32_t> words = {0, 1, 0, 8};
    for (int i = 0; i < 8; ++i) words.insert(words.end(), {2, 0, i + 1, 0, 1, 100 + i});
    tree.Add(tree.AddEngine(tree.Root(), kBehaviorTreeConditionDecoratorHash, words),
             new CFixedLeaf(kBehaviorTreeSuccess));
    tree.Finish();
    RunTicks(state, tree, 1, 3 + 8);
}
BENCHMARK(BM_TickConditionDecorator8);

void BM_InstanceCreateDestroy(benchmark::State& state)
{
    StartSystem();
    CBenchTree tree;
    tree.Root()->GetBlackboardTemplate().Initialize(BlackboardSettings{});
    for (std::uint32_t k = 0; k < 8; ++k) tree.Root()->GetBlackboardTemplate().SetIntByHash(k, 0);
    auto* const pSequence = tree.AddEngine(tree.Root(), kBehaviorTreeSequentialHash);
    for (int i = 0; i < 4; ++i) {
        auto* const pSelector = tree.AddEngine(pSequence, kBehaviorTreeSelectorHash);
        tree.Add(tree.AddEngine(pSelector, kBehaviorTreeLoopDecoratorHash), new CFixedLeaf(kBehaviorTreeSuccess));
        tree.Add(tree.AddEngine(pSelector, kBehaviorTreeParallelHash), new CFixedLeaf(kBehaviorTreeSuccess));
    }
    tree.Finish();
    for (auto _ : state) {
        BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(tree.Root());
        benchmark::DoNotOptimize(pInstance);
        DestroyBehaviorTreeInstance(tree.Root(), pInstance);
    }
    state.counters["nodes"] = static_cast<double>(tree.GetNodeCount());
}
BENCHMARK(BM_InstanceCreateDestroy);

void BM_BlackboardGetSet(benchmark::State& state)
{
    StartSystem();
    const auto nEntries = static_cast<std::uint32_t>(state.range(0));
    BehaviorBlackboard blackboard;
    if (!blackboard.Initialize(BlackboardSettings{})) std::abort();
    for (std::uint32_t k = 0; k < nEntries; ++k) blackboard.SetIntByHash(0x1000 + k, static_cast<std::int32_t>(k));
    std::uint32_t nKey = 0;
    for (auto _ : state) {
        // The average lookup: keys spread over the whole array.
        const std::uint32_t nHash = 0x1000 + nKey;
        std::int32_t nValue = 0;
        blackboard.GetIntByHash(nHash, nValue);
        blackboard.SetIntByHash(nHash, nValue + 1);
        nKey = (nKey + 7) % nEntries;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_BlackboardGetSet)->Arg(8)->Arg(32)->Arg(64);

// One script of (slot, size) steps for every allocator: each step frees a
// live block and allocates one of 8 to 512 bytes in its place.
constexpr std::size_t kLiveBlocks = 512;
constexpr std::size_t kSteps = 4096;
using SScript = SAllocationScript<kLiveBlocks, kSteps>;
const SScript& Script()
{
    static const SScript s_script = SScript::Make(2026, 8, 505);
    return s_script;
}

template <class TAllocate, class TFree> void RunScript(benchmark::State& state, TAllocate allocate, TFree free)
{
    const SScript& script = Script();
    std::array<void*, kLiveBlocks> live{};
    std::array<std::size_t, kLiveBlocks> sizes{};
    for (auto _ : state) {
        for (std::size_t i = 0; i < kSteps; ++i) {
            const std::size_t nSlot = script.m_slots[i];
            if (live[nSlot]) free(live[nSlot], sizes[nSlot]);
            live[nSlot] = allocate(script.m_sizes[i]);
            sizes[nSlot] = script.m_sizes[i];
            benchmark::DoNotOptimize(live[nSlot]);
        }
    }
    for (std::size_t nSlot = 0; nSlot < kLiveBlocks; ++nSlot)
        if (live[nSlot]) free(live[nSlot], sizes[nSlot]);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSteps));
}

void BM_PoolAllocator(benchmark::State& state)
{
    StartSystem();
    RunScript(
        state, [](std::size_t n) { return AllocateBehaviorTreeMemory(n); },
        [](void* p, std::size_t) { FreeBehaviorTreeMemory(p); });
}
BENCHMARK(BM_PoolAllocator);

void BM_GlibcMalloc(benchmark::State& state)
{
    RunScript(
        state, [](std::size_t n) { return std::malloc(n); }, [](void* p, std::size_t) { std::free(p); });
}
BENCHMARK(BM_GlibcMalloc);

void BM_PmrUnsynchronizedPool(benchmark::State& state)
{
    std::pmr::unsynchronized_pool_resource pool;
    RunScript(
        state, [&pool](std::size_t n) { return pool.allocate(n, 4); },
        [&pool](void* p, std::size_t n) { pool.deallocate(p, n, 4); });
}
BENCHMARK(BM_PmrUnsynchronizedPool);

} // namespace
