#include "game/ai/AiManager.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/app/startup/AppHooks.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/TutorialState.h"
#include "game/app/window/Config.h"
#include "game/app/window/WindowManager.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/events/EventCatalog.h"
#include "game/map/GameSoundPlayer.h"
#include "game/map/StrategyMapView.h"
#include "game/screens/info/InfoDialogs.h"
#include "game/services/environment/GameStateRequests.h"
#include "game/services/environment/ShellHooks.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/support/AiManagerTestSupport.h"
#include "tests/support/WorldBuilder.h"
#include "tests/support/StackedMainGameState.h"

#include <gtest/gtest.h>

namespace {

// Every record the hooks read is the process's; the fixture puts each back.
class CAppHooksTest : public ::testing::Test {
protected:
    void SetUp() override { InstallAppHooks(); }
    void TearDown() override
    {
        RemoveAppHooks();
        GetWindowManager() = CWindowManager();
        DestroyConfig();
        GetTutorialState() = STutorialState{};
        DestroyEventCatalog();
        SetGameSoundPlayer(nullptr);
        GetGameStateManager().Shutdown(nullptr, nullptr);
        SetStrategyMapView(nullptr);
    }
};

TEST_F(CAppHooksTest, TheServicesSeeTheApplicationsWindowAndTutorial)
{
    GetWindowManager().OnActivate(0);
    EXPECT_FALSE(IsWindowActive());
    ASSERT_EQ(CreateConfig(), 1);
    GetConfig()->SetCurrentSize(1280, 720);
    GetConfig()->SetExclusiveFullScreen(true);
    EXPECT_EQ(GetClientWidth(), 1280);
    EXPECT_EQ(GetClientHeight(), 720);
    EXPECT_TRUE(IsMousePositionUnscaled());
    GetTutorialState() = {1, 1};
    GetTutorialState().m_restrictions[4] = 0x40;
    GetTutorialState().m_restrictions[5] = 0x02;
    EXPECT_TRUE(GetTutorialStatus().m_bRunning);
    EXPECT_TRUE(GetTutorialStatus().m_bInputAllowed);
    EXPECT_EQ(GetTutorialRestrictions(), (std::array<std::uint8_t, 6>{0, 0, 0, 0, 0x40, 0x02}));
    GetWindowManager().RequestDisplayMode(2);
    ApplyPendingWindowChanges();
    EXPECT_EQ(GetWindowManager().m_nDisplayMode, 2);
    EXPECT_EQ(GetWindowManager().m_operations.size(), 3u) << "window mode, display mode, cursor";

    RemoveAppHooks();
    EXPECT_TRUE(IsWindowActive()) << "without the application the window counts as active";
    EXPECT_EQ(GetClientWidth(), 1920);
    EXPECT_FALSE(GetTutorialStatus().m_bRunning);
    EXPECT_EQ(GetTutorialRestrictions(), (std::array<std::uint8_t, 6>{})) << "no tutorial, no restriction";
}

TEST_F(CAppHooksTest, TheWorldSeesTheAiTheScreensTheSoundAndTheScripts)
{
    const testsupport::CBehaviorTreeSystemScope system;
    auto pAi = std::make_unique<testsupport::CTestAiManager>();
    EXPECT_EQ(GetWorldAi().GetBehaviorDefinitionStamp(), testsupport::kTestTroopsTreeStamp);
    vexa::BehaviorTreeInstance* const pInstance = GetWorldAi().CreateTroopsBehavior();
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pInstance->GetRoot(), pAi->TroopsTree());
    EXPECT_EQ(GetWorldAi().GetRuntimeStateSize(*pInstance), GetTroopsStateSize(*pInstance));
    DestroyTroopsInstance(pInstance);
    pAi.reset();
    EXPECT_EQ(GetWorldAi().GetBehaviorDefinitionStamp(), 0u) << "no AI running";
    EXPECT_EQ(GetWorldAi().CreateTroopsBehavior(), nullptr);

    EXPECT_EQ(GetWorldPresentation().GetAreaHoldingTable().data(), AreaHoldingTable().data());
    EXPECT_EQ(GetWorldPresentation().GetAreaHoldingTable().size(), AreaHoldingTable().size());

    CreateEventCatalog();
    GetEventCatalog()->SetSuppressionFlag(true);
    EXPECT_TRUE(GetWorldPresentation().IsEventScriptRunning());

    GameSoundPlayer player;
    SetGameSoundPlayer(&player);
    {
        worldtest::CSoundCallRecorder sounds;
        sounds.m_nPersonSoundAnswer = 1;
        EXPECT_EQ(GetWorldPresentation().PlayPersonVoice(12, 40, 0), 1);
        EXPECT_EQ(sounds.m_calls, (std::vector<SSoundCall>{{ESoundCall::PersonVoice, 12, 40, 0, 0}}));
    }

    RemoveAppHooks();
    EXPECT_EQ(GetWorldAi().GetBehaviorDefinitionStamp(), 0u);
    EXPECT_FALSE(GetWorldPresentation().IsEventScriptRunning());
    EXPECT_EQ(GetWorldPresentation().PlayPersonVoice(12, 40, 0), 0);
}

TEST_F(CAppHooksTest, TheScreensGetStatesAndTheScriptsSeeTheMap)
{
    SGameStateRequest request;
    request.m_pszClassName = "CCutsceneState";
    request.m_params = {3, 1, 0, 0};
    GameStateManager& manager = GetGameStateManager();
    manager.Initialize(nullptr);
    EXPECT_TRUE(RequestGameState(request));
    ASSERT_EQ(manager.GetQueueCount(), 1u);
    // Brought onto the stack under the requested name (no state worker runs,
    // so it is not updated).
    manager.Update(nullptr, nullptr, nullptr);
    ASSERT_EQ(manager.GetStackCount(), 1u);
    const auto* const pState = dynamic_cast<const CRequestedGameState*>(manager.GetStackedState(0));
    ASSERT_NE(pState, nullptr);
    EXPECT_STREQ(pState->m_szName, "CCutsceneState");
    EXPECT_EQ(pState->GetParams(), (std::array<std::int32_t, 4>{3, 1, 0, 0}));
    // A request without a class name makes nothing.
    request.m_pszClassName = "";
    EXPECT_FALSE(RequestGameState(request));
    request.m_pszClassName = nullptr;
    EXPECT_FALSE(RequestGameState(request));
    EXPECT_EQ(manager.GetQueueCount(), 0u);
    request.m_pszClassName = "CCutsceneState";

    testsupport::CStackedMainGameState<> mainState;
    ASSERT_NE(mainState.Get(), nullptr);
    EXPECT_FALSE(IsMainGameStateModeOne());
    mainState->SetMode(1);
    EXPECT_TRUE(IsMainGameStateModeOne());

    CStrategyMapView view;
    SetStrategyMapView(&view);
    SEventCameraRequest camera;
    SaveEventCamera(camera);
    EXPECT_TRUE(camera.m_bValid) << "the events see the map view's camera";

    RemoveAppHooks();
    EXPECT_FALSE(RequestGameState(request));
    EXPECT_FALSE(IsMainGameStateModeOne());
    SaveEventCamera(camera);
    EXPECT_FALSE(camera.m_bValid);
    EXPECT_EQ(manager.GetQueueCount(), 0u);
}

} // namespace

namespace {

// The world's creation and removal rules register and unregister records
// with the AI manager through the hook, by record id.
TEST_F(CAppHooksTest, TheWorldsRulesRegisterAndUnregisterTheirRecordsWithTheAi)
{
    worldbuild::CWorldBuilder world;
    ASSERT_TRUE(world.Start());
    {
        const testsupport::CBehaviorTreeSystemScope system;
        testsupport::CTestAiManager ai;
        CGorvData& root = world.Root();
        world.ForceArmyUnit(1, 3, worldbuild::HexIdAt(10, 10));
        IWorldAi& hook = GetWorldAi();
        hook.OnForceCreated(3);
        hook.OnDistrictCreated(3);
        hook.RegisterArmyUnit(1);
        EXPECT_EQ(ai.Get().FindForceEntry(root.GetForce(3)), ai.Trees().m_pForceInstance);
        EXPECT_EQ(ai.Get().FindDistrictEntry(root.GetDistrict(3)), ai.Trees().m_pDistrictInstance);
        EXPECT_EQ(ai.Get().FindEntry(root.GetArmyUnit(1)), ai.Trees().m_pArmyUnitInstance);
        hook.UnregisterArmyUnit(1);
        hook.OnDistrictHandedOver(3);
        hook.OnForceEliminated(3);
        EXPECT_EQ(ai.Get().FindForceEntry(root.GetForce(3)), nullptr);
        EXPECT_EQ(ai.Get().FindDistrictEntry(root.GetDistrict(3)), nullptr);
        EXPECT_EQ(ai.Get().FindEntry(root.GetArmyUnit(1)), nullptr);
    }
    world.Stop();
}

} // namespace
