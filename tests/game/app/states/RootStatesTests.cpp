#include "game/app/states/RootStates.h"

#include "game/map/PendingMapShutdown.h"
#include "game/screens/title/PendingTitle.h"
#include "game/services/states/StateThreads.h"
#include "game/ui/PendingControlLayer.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RootStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_contextAllocator.Init(std::size_t{16} << 20, 4));
        static constexpr vexa::SEngineContextParams kNoFileService{};
        m_pContext = vexa::AcquireEngineContext(&m_contextAllocator, &kNoFileService);
        ASSERT_NE(m_pContext, nullptr);
        GetGameStateManager().Initialize(nullptr);
        ASSERT_EQ(GetStateThreadManager().StartThreads(), 1);
        GetMapShutdownCalls().clear();
        SetGameStartInitializationComplete(false);
    }
    void TearDown() override
    {
        GetGameStateManager().Shutdown(nullptr, nullptr);
        GetStateThreadManager().StopThreads();
        SetGameStartInitializationComplete(false);
        if (m_pContext) vexa::ReleaseLocked(m_pContext);
    }

    static void Update() { GetGameStateManager().Update(nullptr, nullptr, nullptr); }
    static std::vector<std::string> StackNames()
    {
        std::vector<std::string> names;
        const GameStateManager& manager = GetGameStateManager();
        for (std::size_t i = 0; i < manager.GetStackCount(); ++i) names.emplace_back(manager.GetStackedState(i)->m_szName);
        return names;
    }

    vexa::CContextLockedMallocAllocator m_contextAllocator;
    vexa::EngineContext* m_pContext = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(RootStatesTest, TheRootStartsTheGameFlowAndStartsItAgainWhenEverythingAboveHasClosed)
{
    PushGameState<CRootState>("CRootState");
    Update(); // the root enters and, on top, asks for the game's top state
    EXPECT_EQ(StackNames(), (Names{"CRootState"}));
    EXPECT_TRUE(IsControlLayerInitialized());
    EXPECT_EQ(GetControlLayerEnabled(), 1);
    Update(); // that state enters and asks for the title
    Update();
    EXPECT_EQ(StackNames(), (Names{"CRootState", "CTivorGameState", "CTitleState"}));

    RequestCloseTopState();
    RequestCloseTopState();
    Update();
    EXPECT_EQ(StackNames(), (Names{"CRootState"}));
    Update();
    Update();
    EXPECT_EQ(StackNames(), (Names{"CRootState", "CTivorGameState", "CTitleState"}));
}

TEST_F(RootStatesTest, TheGamesTopStateEndsTheInGameManagersOnlyAfterAGameStart)
{
    PushGameState<CRootState>("CRootState");
    Update();
    Update();
    Update();
    const int nSteps = CPersonLineManager::GetInstance().GetStepCount();
    Update();
    EXPECT_EQ(CPersonLineManager::GetInstance().GetStepCount(), nSteps + 1);

    // Without a completed game start nothing is ended.
    RequestCloseTopState();
    RequestCloseTopState();
    Update();
    EXPECT_TRUE(GetMapShutdownCalls().empty());

    Update();
    Update();
    ASSERT_EQ(StackNames(), (Names{"CRootState", "CTivorGameState", "CTitleState"}));
    SetGameStartInitializationComplete(true);
    const int nTitleShutdowns = GetTitleObjectShutdownCount();
    RequestCloseTopState();
    RequestCloseTopState();
    Update();
    EXPECT_EQ(GetMapShutdownCalls(),
              (std::vector<std::string>{"map layout", "person lines", "3D sound", "overlays", "unit managers"}));
    EXPECT_EQ(GetTitleObjectShutdownCount(), nTitleShutdowns + 1);
}

} // namespace
