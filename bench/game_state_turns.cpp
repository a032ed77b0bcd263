// The cost of the game states' update pass: each stacked state's turn runs
// on a lent state worker (resume, the update, the done event), with 1 to 5
// states on the stack (the fifth has no worker left only when four are
// blocked, so here all are updated). For scale, the same updates called
// directly on the main thread.

#include "game/services/states/GameStates.h"
#include "game/services/states/StateThreads.h"

#include "bench/BenchEngineContext.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

vexa::EngineContext* Context()
{
    return benchsupport::BenchEngineContext();
}

class CCountingState final : public IGameState {
public:
    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override {}
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override { benchmark::DoNotOptimize(++m_nUpdates); }

    int m_nUpdates = 0;
};

void BM_GameStateUpdatePass(benchmark::State& state)
{
    if (!Context()) {
        state.SkipWithError("no engine context");
        return;
    }
    GameStateManager& manager = GetGameStateManager();
    manager.Initialize(nullptr);
    GetStateThreadManager().StartThreads();
    for (int i = 0; i < state.range(0); ++i) PushGameState<CCountingState>("CCountingState");
    manager.Update(nullptr, nullptr, nullptr);
    for (auto _ : state) manager.Update(nullptr, nullptr, nullptr);
    manager.Shutdown(nullptr, nullptr);
    GetStateThreadManager().StopThreads();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GameStateUpdatePass)->DenseRange(1, 5)->UseRealTime();

void BM_GameStateDirectUpdates(benchmark::State& state)
{
    std::vector<CCountingState> states(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (CCountingState& s : states) s.Update(nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GameStateDirectUpdates)->DenseRange(1, 5);

} // namespace
