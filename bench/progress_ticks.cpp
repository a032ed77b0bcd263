// The progress phase's framework overhead: updates of the game-state
// manager with the progress state on top, over the rule tests' empty world,
// so that the rules find nothing to do. The speed option 2 gives a tick
// every 4 updates; items are ticks. No frame pacer runs.

#include "game/app/states/FlowStates.h"
#include "game/data/archive/WorldData.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/services/environment/Environment.h"
#include "game/services/states/StateThreads.h"
#include "tests/support/WorldBuilder.h"

#include "bench/BenchEngineContext.h"

#include <benchmark/benchmark.h>

namespace {

vexa::EngineContext* Context()
{
    return benchsupport::BenchEngineContext();
}

void BM_ProgressUpdates(benchmark::State& state)
{
    worldbuild::CWorldBuilder world;
    if (!Context() || !world.Start()) {
        state.SkipWithError("no engine context or world");
        return;
    }
    GetEnvironment().GetSettings().m_nOption4 = 2;
    GameStateManager& manager = GetGameStateManager();
    manager.Initialize(nullptr);
    GetStateThreadManager().StartThreads();
    std::int64_t nTicks = 0;
    CProgressState* pProgress = nullptr;
    for (auto _ : state) {
        if (!pProgress) {
            state.PauseTiming();
            world.Date(200, 3, 1);
            PushGameState<CProgressState>("CProgressState");
            manager.Update(nullptr, nullptr, nullptr);
            pProgress = dynamic_cast<CProgressState*>(FindGameStateByName("CProgressState"));
            state.ResumeTiming();
            if (!pProgress) break;
        }
        const std::int64_t nBefore = pProgress->GetTicksRun();
        manager.Update(nullptr, nullptr, nullptr);
        if (FindGameStateByName("CProgressState") != pProgress) {
            nTicks += 1;
            pProgress = nullptr;
        } else {
            nTicks += pProgress->GetTicksRun() - nBefore;
        }
    }
    manager.Shutdown(nullptr, nullptr);
    GetStateThreadManager().StopThreads();
    // The work lists hold nodes of the world's list pool.
    GetArmyUnitWorkLists().Shutdown();
    world.Stop();
    state.SetItemsProcessed(nTicks);
    state.counters["updates_per_tick"] = 4;
}
BENCHMARK(BM_ProgressUpdates)->UseRealTime();

} // namespace
