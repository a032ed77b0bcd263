#pragma once
// A test fixture for code that runs game states: an engine context of its
// own (the state workers are engine threads), the game-state manager
// initialised and the four state workers started; at the end every state
// is shut down and the workers stopped. Update runs one update pass on the
// test's thread, which plays the main thread.

#include "game/services/states/GameStates.h"
#include "game/services/states/StateThreads.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// A state that only stands on the stack (in place of a screen or of the
// main game state a test does not run).
class CIdleGameState final : public IGameState {
public:
    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override {}
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override {}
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
        if (m_pContext) vexa::ReleaseLocked(m_pContext);
    }

    static void Update() { GetGameStateManager().Update(nullptr, nullptr, nullptr); }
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
