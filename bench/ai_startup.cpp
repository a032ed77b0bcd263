// AI start-up data: the load time of 50 behaviour-tree definitions of 300
// nodes each (cold, into a fresh manager, and again with every family
// loaded, when the nodes are reused), and the evaluation of a 28-word AI
// script against the same formula written in C++.

#include "bench/BenchBehaviorTree.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/script/AiScript.h"
#include "tests/support/FakeGameNodes.h"
#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace vexa;

constexpr int kTrees = 50;

void StartSystem()
{
    benchsupport::StartBehaviorTreeSystem();
}

// Root -> {Sequential of 33 Selectors of 8 game leaves, one game leaf}: 300 nodes.
datawriters::BtBytes TreeContainer(std::uint32_t nTreeId)
{
    datawriters::CBtTreeWriter tree(nTreeId);
    tree.Root(2);
    const std::int32_t nSequence = tree.Engine(kBehaviorTreeSequentialHash, 0, 33, {0, 1, 0});
    for (int s = 0; s < 33; ++s) {
        const std::int32_t nSelector = tree.Engine(kBehaviorTreeSelectorHash, nSequence, 8);
        for (int l = 0; l < 8; ++l) tree.Game(testsupport::kFakeLeafHash, nSelector, {0, s, l});
    }
    tree.Game(testsupport::kFakeLeafHash, 0, {0}, "last");
    return datawriters::CBtContainerWriter().Tree(tree).Build();
}

const std::vector<datawriters::BtBytes>& Containers()
{
    static const std::vector<datawriters::BtBytes> containers = [] {
        std::vector<datawriters::BtBytes> all;
        for (int i = 0; i < kTrees; ++i) all.push_back(TreeContainer(static_cast<std::uint32_t>(i + 1)));
        return all;
    }();
    return containers;
}

CBehaviorTreeRootNode* Load(CQuarlBehaviorTreeManager& manager, const datawriters::BtBytes& bytes)
{
    CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    CBehaviorTreeRootNode* const pRoot = manager.LoadBehaviorTree(stream, kBehaviorTreeContainer);
    if (!pRoot) std::abort();
    return pRoot;
}

void BM_LoadContainersCold(benchmark::State& state)
{
    StartSystem();
    const auto& containers = Containers();
    for (auto _ : state) {
        CQuarlBehaviorTreeManager manager;
        if (!manager.Init()) std::abort();
        testsupport::RegisterFakeGameNodes(manager);
        for (const auto& bytes : containers) benchmark::DoNotOptimize(Load(manager, bytes));
        state.PauseTiming();
        manager.Shutdown();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTrees * 300);
}
BENCHMARK(BM_LoadContainersCold)->Unit(benchmark::kMillisecond);

void BM_LoadContainersReusingFamilies(benchmark::State& state)
{
    StartSystem();
    const auto& containers = Containers();
    CQuarlBehaviorTreeManager manager;
    if (!manager.Init()) std::abort();
    testsupport::RegisterFakeGameNodes(manager);
    for (const auto& bytes : containers) Load(manager, bytes);
    std::vector<CBehaviorTreeRootNode*> roots(containers.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < containers.size(); ++i) roots[i] = Load(manager, containers[i]);
        state.PauseTiming();
        for (CBehaviorTreeRootNode* pRoot : roots) manager.UnloadBehaviorTree(pRoot);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTrees * 300);
    manager.Shutdown();
}
BENCHMARK(BM_LoadContainersReusingFamilies)->Unit(benchmark::kMillisecond);

constexpr std::int32_t Op(std::int32_t k)
{
    return kAiScriptOperatorBit + k;
}

// max(min((a * 3 + b * 2 - c) / 4 + (a > b ? 10 : 5), 100), 0)
std::int32_t Formula(std::int32_t a, std::int32_t b, std::int32_t c)
{
    const std::int32_t nValue = (a * 3 + b * 2 - c) / 4 + (a > b ? 10 : 5);
    const std::int32_t nCapped = nValue < 100 ? nValue : 100;
    return nCapped > 0 ? nCapped : 0;
}

const CScriptManager& FormulaScript()
{
    static CContextLockedMallocAllocator allocator;
    static CScriptManager scripts;
    static const bool bLoaded = [] {
        if (!allocator.Init(std::size_t{16} << 20, 4)) return false;
        if (!scripts.Init(kAiScriptCount, kAiScriptElementCount, &allocator)) return false;
        const std::int32_t A = kAiScriptArgumentBit;
        const std::vector<std::int32_t> words = {
            Op(17), Op(18), Op(1), Op(4), Op(2), Op(1), Op(3), A, 0, 3, Op(3), A, 1, 2, A, 2, 4,
            Op(6), Op(13), A, 0, A, 1, 10, 5, 100, 0};
        const datawriters::BtBytes bytes = datawriters::AiScriptWords({{1, words}});
        return scripts.LoadWords(bytes.data(), bytes.size());
    }();
    if (!bLoaded) std::abort();
    return scripts;
}

void BM_ScriptFormula(benchmark::State& state)
{
    const CScriptManager& scripts = FormulaScript();
    ScriptThreadSlot& slot = GetScriptThreadSlot();
    std::int32_t i = 0;
    for (auto _ : state) {
        slot.m_cells[0].m_nValue = i % 61;
        slot.m_cells[1].m_nValue = i % 37;
        slot.m_cells[2].m_nValue = i % 23;
        const std::int32_t nValue = scripts.EvaluateScript(1, slot);
        if (nValue != Formula(i % 61, i % 37, i % 23)) std::abort();
        benchmark::DoNotOptimize(nValue);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptFormula);

void BM_CppFormula(benchmark::State& state)
{
    std::int32_t i = 0;
    for (auto _ : state) {
        std::int32_t a = i % 61, b = i % 37, c = i % 23;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(Formula(a, b, c));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CppFormula);

} // namespace
