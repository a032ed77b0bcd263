// The task scheduler under two loads, over 1 to 7 workers:
//   fork-join    a binary spawn tree of depth 20 (2^21 - 1 tasks) inside one
//                graph node (built twice per run: a stop takes two frame
//                boundaries): time per task;
//   layered DAG  a per-frame graph of 64 nodes in 8 layers of 8, every node
//                of a layer before every node of the next, with bodies of
//                0 and 10 us: time per frame and per node.
// With oneTBB installed (libtbb-dev, named by scripts/bench) the same loads
// run on tbb::task_group and on a tbb::flow::graph of continue_nodes.

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/TaskGraph.h"
#include "tests/support/InMemoryTaskGraph.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#ifdef GORV_BENCH_TBB
#include <oneapi/tbb/flow_graph.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>
#endif

namespace {

using namespace pelk;

constexpr int kForkLevels = 20;
constexpr int kLayers = 8;
constexpr int kWidth = 8;
constexpr int kFramesPerRun = 200;

// Task memory straight from malloc, which keeps per-thread arenas: the
// scheduler is measured, not a lock around the allocator.
class CPlainAllocator final : public vexa::IMemoryAllocator {
public:
    std::size_t GetLargestFreeSize() override { return 0; }
    std::int64_t GetUsedSizeByTag(std::uint16_t) override { return 0; }
    std::int64_t GetUsedSize() override { return 0; }
    std::size_t GetTotalSize() override { return 0; }
    void* Allocate(std::size_t nSize, const vexa::SAllocationTag*) override { return std::malloc(nSize); }
    void* AllocateAligned(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag*) override
    {
        return std::aligned_alloc(nAlignment, (nSize + nAlignment - 1) / nAlignment * nAlignment);
    }
    void* Reallocate(void* pBlock, std::size_t nSize, const vexa::SAllocationTag*) override
    {
        return std::realloc(pBlock, nSize);
    }
    void* ReallocateAligned(void*, std::size_t, std::size_t, const vexa::SAllocationTag*) override { return nullptr; }
    void Free(void* pBlock) override { std::free(pBlock); }
    std::int64_t GetUsedBlockCount() override { return 0; }
    std::int64_t GetPeakUsedSize() override { return 0; }
    std::int64_t ResetPeakUsedSize() override { return 0; }
    std::size_t GetBlockSize(const void*) override { return 0; }
    bool IsThreadSafe() override { return true; }
    const vexa::SAllocationTag* GetBlockTag(const void*) override { return nullptr; }
};

void Spin(std::chrono::microseconds duration)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// A graph held in memory (tests/support/InMemoryTaskGraph.h) and run by a
// runner until a node asks to stop.
class CBenchGraph {
public:
    CBenchGraph() { m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr); }
    TaskGraphNode* Add(testsupport::TaskNodeBody body) { return m_graph.AddNode(std::move(body)); }
    void Link(TaskGraphNode* pFrom, TaskGraphNode* pTo) { m_graph.Link(pFrom, pTo); }
    void SetEntry(TaskGraphNode* pEntry) { m_graph.SetEntry(pEntry); }
    void RequestStop() { m_context.StateWord().fetch_or(kContextStateStopRequested); }

    // Runs the graph until it stops; false when the runner cannot start.
    bool Run(std::uint32_t nWorkers)
    {
        m_context.StateWord().store(0);
        TaskGraphRunner runner;
        SchedulerParameters params;
        params.m_nWorkerCount = nWorkers;
        if (!StartTaskGraphRunner(&runner, &m_context, m_graph.GetRecord(), params))
            return false;
        while ((runner.m_nStateWord.load() & kRunnerRunning) != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        StopTaskGraphRunner(&runner);
        return true;
    }

private:
    CPlainAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    testsupport::CInMemoryTaskGraph m_graph{m_context};
};

class CForkTask final : public CTask {
public:
    explicit CForkTask(int nLevels) : m_nLevels(nLevels) {}
    CTask* Execute() override
    {
        Fork(this, m_nLevels);
        return nullptr;
    }
    static void Fork(CTask* pSelf, int nLevels)
    {
        if (nLevels == 0)
            return;
        pSelf->m_nPendingCount.store(3);
        SpawnRequest request;
        request.m_pSpawningTask = pSelf;
        request.m_pReferenceTask = pSelf;
        request.m_nKind = kSpawnChild;
        EnqueueTask(pSelf->m_pWorker, AllocateTask<CForkTask>(request, nLevels - 1));
        EnqueueTask(pSelf->m_pWorker, AllocateTask<CForkTask>(request, nLevels - 1));
        WaitForChildTasks(pSelf->m_pWorker, pSelf);
    }

private:
    int m_nLevels;
};

void BM_ForkJoin(benchmark::State& state)
{
    const auto nWorkers = static_cast<std::uint32_t>(state.range(0));
    CBenchGraph graph;
    TaskGraphNode* pEntry = graph.Add({});
    TaskGraphNode* pFork = graph.Add([&](TaskGraphNodeTask* pTask) {
        CForkTask::Fork(pTask, kForkLevels);
        graph.RequestStop();
    });
    graph.Link(pEntry, pFork);
    graph.Link(pFork, pEntry);
    graph.SetEntry(pEntry);
    for (auto _ : state) {
        // The stop takes two frame boundaries: the tree is built twice.
        if (!graph.Run(nWorkers))
            state.SkipWithError("runner did not start");
    }
    const double nTasks = 2.0 * ((1 << (kForkLevels + 1)) - 1);
    state.counters["per_task"] =
        benchmark::Counter(nTasks * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ForkJoin)->DenseRange(1, 7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayeredDag(benchmark::State& state)
{
    const auto nWorkers = static_cast<std::uint32_t>(state.range(0));
    const std::chrono::microseconds body(state.range(1));
    CBenchGraph graph;
    std::atomic<int> frames{0};
    TaskGraphNode* pEntry = graph.Add({});
    std::vector<TaskGraphNode*> previous{pEntry};
    for (int layer = 0; layer < kLayers; ++layer) {
        std::vector<TaskGraphNode*> current;
        for (int i = 0; i < kWidth; ++i) {
            const bool bCounts = layer == kLayers - 1 && i == 0;
            TaskGraphNode* pNode = graph.Add([&, body, bCounts](TaskGraphNodeTask*) {
                if (body.count() != 0)
                    Spin(body);
                if (bCounts && ++frames % kFramesPerRun == 0)
                    graph.RequestStop();
            });
            for (TaskGraphNode* pBefore : previous)
                graph.Link(pBefore, pNode);
            current.push_back(pNode);
        }
        previous = std::move(current);
    }
    for (TaskGraphNode* pLast : previous)
        graph.Link(pLast, pEntry);
    graph.SetEntry(pEntry);
    for (auto _ : state) {
        if (!graph.Run(nWorkers))
            state.SkipWithError("runner did not start");
    }
    const double nFrames = static_cast<double>(frames.load());
    state.counters["per_frame"] = benchmark::Counter(nFrames, benchmark::Counter::kIsRate |
                                                                            benchmark::Counter::kInvert);
    state.counters["per_node"] = benchmark::Counter(nFrames * kLayers * kWidth,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayeredDag)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 7, 1), {0, 10}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef GORV_BENCH_TBB
int TbbFork(int nLevels)
{
    if (nLevels == 0)
        return 1;
    int a = 0;
    int b = 0;
    tbb::task_group group;
    group.run([&] { a = TbbFork(nLevels - 1); });
    group.run([&] { b = TbbFork(nLevels - 1); });
    group.wait();
    return a + b;
}

void BM_TbbForkJoin(benchmark::State& state)
{
    tbb::task_arena arena(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        arena.execute([] {
            benchmark::DoNotOptimize(TbbFork(kForkLevels));
            benchmark::DoNotOptimize(TbbFork(kForkLevels));
        });
    }
    const double nTasks = 2.0 * ((1 << (kForkLevels + 1)) - 1);
    state.counters["per_task"] =
        benchmark::Counter(nTasks * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TbbForkJoin)->DenseRange(1, 7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TbbLayeredDag(benchmark::State& state)
{
    using namespace tbb::flow;
    const std::chrono::microseconds body(state.range(1));
    tbb::task_arena arena(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        arena.execute([&] {
            graph g;
            broadcast_node<continue_msg> start(g);
            std::deque<continue_node<continue_msg>> nodes;
            std::vector<sender<continue_msg>*> previous{&start};
            for (int layer = 0; layer < kLayers; ++layer) {
                std::vector<sender<continue_msg>*> current;
                for (int i = 0; i < kWidth; ++i) {
                    auto& node = nodes.emplace_back(g, [body](const continue_msg&) {
                        if (body.count() != 0)
                            Spin(body);
                        return continue_msg();
                    });
                    for (sender<continue_msg>* pBefore : previous)
                        make_edge(*pBefore, node);
                    current.push_back(&node);
                }
                previous = std::move(current);
            }
            for (int frame = 0; frame < kFramesPerRun; ++frame) {
                start.try_put(continue_msg());
                g.wait_for_all();
            }
        });
    }
    const double nFrames = static_cast<double>(state.iterations()) * kFramesPerRun;
    state.counters["per_frame"] = benchmark::Counter(nFrames, benchmark::Counter::kIsRate |
                                                                            benchmark::Counter::kInvert);
    state.counters["per_node"] = benchmark::Counter(nFrames * kLayers * kWidth,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TbbLayeredDag)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 7, 1), {0, 10}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace
