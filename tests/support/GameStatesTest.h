#pragma once
// A test fixture for code that runs game states: an engine context of its
// own (the state workers are engine threads), the game-state manager
// initialised and the four state workers started; at the end every state
// is shut down, the workers stopped and the stand-in screens' answers
// reset. Update runs one update pass on the test's thread, which plays
// the main thread.

#include "game/services/states/GameStates.h"
#include "game/services/states/PendingScreenState.h"
#include "game/services/states/StateThreads.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A state whose first update runs the script (on its worker, as game code
// runs), then does nothing more; Done tells the script has returned.
class CScriptedState final : public IGameState {
public:
    explicit CScriptedState(const std::function<void()>& script) : m_script(script) {}

    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override {}
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override
    {
        if (m_bStarted) return;
        m_bStarted = true;
        if (m_script) m_script();
        m_bDone = true;
    }
    bool IsDone() const { return m_bDone; }

private:
    std::function<void()> m_script;
    bool m_bStarted = false;
    bool m_bDone = false;
};

class CGameStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_contextAllocator.Init(std::size_t{16} << 20, 4));
        static constexpr vexa::SEngineContextParams kNoFileService{};
        m_pContext = vexa::AcquireEngineContext(&m_contextAllocator, &kNoFileService);
        ASSERT_NE(m_pContext, nullptr);
        GetGameStateManager().Initialize(nullptr);
        ASSERT_EQ(GetStateThreadManager().StartThreads(), 1);
        TakePendingCloseBlockAdjustments();
    }
    void TearDown() override
    {
        GetGameStateManager().Shutdown(nullptr, nullptr);
        GetStateThreadManager().StopThreads();
        TakePendingCloseBlockAdjustments();
        ResetPendingScreenAnswers();
        if (m_pContext) vexa::ReleaseLocked(m_pContext);
    }

    static void Update() { GetGameStateManager().Update(nullptr, nullptr, nullptr); }
    // Pushes a CScriptedState and runs updates until its script has
    // returned and nothing stands above it or waits in the queue (at most
    // nMaxUpdates), calling afterUpdate after each; then empties the
    // manager.
    static void RunScriptedState(const std::function<void()>& script, const std::function<void()>& afterUpdate = {},
                                 int nMaxUpdates = 100)
    {
        PushGameState<CScriptedState>("CScriptedState", script, {});
        GameStateManager& manager = GetGameStateManager();
        for (int n = 0; n < nMaxUpdates; ++n) {
            Update();
            if (afterUpdate) afterUpdate();
            const auto* const pCaller = dynamic_cast<const CScriptedState*>(manager.GetTopState());
            if (pCaller && pCaller->IsDone() && !manager.HasPendingRequests()) break;
        }
        manager.Shutdown(nullptr, nullptr);
    }
    // The stacked states' names, bottom first.
    static std::vector<std::string> StackNames()
    {
        std::vector<std::string> names;
        const GameStateManager& manager = GetGameStateManager();
        for (std::size_t i = 0; i < manager.GetStackCount(); ++i) names.emplace_back(manager.GetStackedState(i)->m_szName);
        return names;
    }

private:
    vexa::CContextLockedMallocAllocator m_contextAllocator;
    vexa::EngineContext* m_pContext = nullptr;
};

} // namespace testsupport
