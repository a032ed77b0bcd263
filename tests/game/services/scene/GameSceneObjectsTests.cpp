#include "game/app/shell/SceneRequest.h"
#include "game/services/scene/GameSceneObjects.h"
#include "tests/game/services/scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace scenetest;
using Hashes = std::vector<std::uint32_t>;

TEST(SceneNameHash, SumsEachByteTimesThirtyOneToItsPositionPlusOne)
{
    EXPECT_EQ(SceneNameHash(""), 0u);
    EXPECT_EQ(SceneNameHash("A"), 65u * 31);
    EXPECT_EQ(SceneNameHash("AB"), 65u * 31 + 66u * 961);
    // The rule does not give the quoted object hashes: those are used as given.
    EXPECT_EQ(SceneNameHash("common setting"), 0x72D9B45Bu);
    EXPECT_NE(SceneNameHash("common setting"), scenehash::kCommonSetting);
    // Bytes count unsigned (CP932 lead bytes).
    EXPECT_EQ(SceneNameHash("\x82"), 0x82u * 31);
}

class GameSceneObjectsTest : public SceneFixture {};

TEST_F(GameSceneObjectsTest, AcquirePushesTheListedDatabasesAndTakesTheFixedObjects)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    EXPECT_EQ(Database().GetPushLog(), (Hashes{kSystemDatabaseA, kSystemDatabaseB}));
    EXPECT_EQ(m_pScene->GetCommonSetting(), m_pCommonSettingObject);
    EXPECT_EQ(m_pCommonSettingObject->GetObjectRefCount(), 1);
    for (std::size_t n = 0; n < GameSceneObjects::kObjectCount; ++n) {
        const bool bHeld = (n >= 5 && n <= 16) || n == 18;
        EXPECT_EQ(m_pScene->GetObject(n) != nullptr, bHeld) << n;
    }
    EXPECT_EQ(m_pScene->GetObject(14), m_pCullingObject);
    // The second and third script folders go into the script list.
    const auto* const pScripts = m_pScriptListObject->GetInstanceAs<pelk::CListContainer>();
    EXPECT_EQ(pScripts->GetObjects(), (std::vector<pelk::CFrameworkObject*>{m_pScene->GetScriptFolder(1),
                                                                            m_pScene->GetScriptFolder(2)}));

    m_pScene->ReleaseAll(*m_pContext);
    EXPECT_EQ(m_pCommonSettingObject->GetObjectRefCount(), 0);
    EXPECT_EQ(m_pCullingObject->GetObjectRefCount(), 0);
    EXPECT_EQ(m_pScene->GetObject(14), nullptr);
    EXPECT_EQ(m_pScene->GetScriptList(), nullptr);
}

TEST_F(GameSceneObjectsTest, AcquireFailsWhenAListedDatabaseIsRefused)
{
    Database().RefusePush(kSystemDatabaseB);
    EXPECT_FALSE(m_pScene->Acquire(*m_pContext));
}

TEST_F(GameSceneObjectsTest, StageLoadPushesPartsAndMapStageThenUnloadPopsThemAll)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    m_pScene->RequestStageLoad(SceneNameHash(kStageName), SceneNameHash(kMapStageName));
    EXPECT_EQ(m_request.load(), kSceneRequestStageLoad);

    bool bSuccess = false;
    ASSERT_TRUE(
        PollUntilDone([&] { return PollSceneRequest(*m_pScene, *m_pContext, m_request, &bSuccess); }));
    EXPECT_TRUE(bSuccess);
    EXPECT_EQ(m_request.load(), kSceneRequestNone);
    EXPECT_EQ(m_pScene->GetStageLoadState(), kStageLoadFinished);
    EXPECT_EQ(m_pScene->GetMapStageState(), kMapStageFinished);
    EXPECT_FALSE(m_pScene->HasWorker());
    EXPECT_EQ(EngineBlocks(), 0);
    EXPECT_EQ(Database().GetPushLog(), (Hashes{kSystemDatabaseA, kSystemDatabaseB, kPartA, kPartB,
                                               kMapStageDatabase, scenehash::kStageFinishDatabase}));
    EXPECT_EQ(Database().GetPendingBuildSteps(), 0u);
    EXPECT_TRUE(m_pScene->IsStageReady());
    EXPECT_TRUE(m_pScene->IsMapStageReady());
    EXPECT_EQ(m_pScene->GetPartCount(), 2u);

    // The stage is held through its slot, not by an object reference.
    EXPECT_EQ(m_pScene->GetObject(GameSceneObjects::kEntryStage), m_pStageObject);
    EXPECT_EQ(m_pStageObject->GetSlotRefCount(), 1);
    EXPECT_EQ(m_pStageObject->GetObjectRefCount(), 0);
    EXPECT_EQ(m_pScene->GetFirstObjectInstance(*m_pContext, 0), m_pStage);
    EXPECT_EQ(m_pScene->GetFirstObjectInstance(*m_pContext, 1), nullptr);
    ASSERT_NE(m_pScene->GetStageInstance(*m_pContext), nullptr);

    // The culling object was registered, the camera setting copied, and the
    // first script folder added to the script list.
    const auto* const pCulling = m_pCullingObject->GetInstanceAs<vexa::COcclusionCullingManager>();
    ASSERT_EQ(pCulling->GetObjects().size(), 1u);
    EXPECT_EQ(pCulling->GetObjects()[0]->GetNameHash(), kCullingObject);
    EXPECT_EQ(m_pSettings->m_afValues, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m_pSettings->m_anValues, (std::array<std::int32_t, 2>{7, 8}));
    EXPECT_TRUE(
        m_pScriptListObject->GetInstanceAs<pelk::CListContainer>()->Contains(m_pScene->GetScriptFolder(0)));

    // Request 3: the map stage, then the stage and everything it pushed.
    m_pScene->RequestUnload();
    ASSERT_TRUE(PollSceneRequest(*m_pScene, *m_pContext, m_request));
    EXPECT_EQ(Database().GetSceneStack(), (Hashes{kSystemDatabaseA, kSystemDatabaseB}));
    EXPECT_EQ(Database().GetPopCount(), 4u);
    EXPECT_FALSE(m_pScene->IsStageReady());
    EXPECT_FALSE(m_pScene->IsMapStageReady());
    EXPECT_EQ(m_pScene->GetObject(GameSceneObjects::kEntryStage), nullptr);
    EXPECT_EQ(m_pStageObject->GetSlotRefCount(), 0);
    EXPECT_TRUE(pCulling->GetObjects().empty());
    EXPECT_NE(m_pContext->GetFlags() & pelk::kContextFlagMapStagePopped, 0u);
    EXPECT_FALSE(
        m_pScriptListObject->GetInstanceAs<pelk::CListContainer>()->Contains(m_pScene->GetScriptFolder(0)));
}

TEST_F(GameSceneObjectsTest, ASecondPollWhileTheWorkerRunsStartsNoThread)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    Database().HoldBuilds(true);
    m_pScene->RequestStageLoad(SceneNameHash(kStageName), SceneNameHash(kMapStageName));
    bool bSuccess = false;
    EXPECT_FALSE(m_pScene->PollStageLoad(*m_pContext, false, bSuccess));
    ASSERT_TRUE(m_pScene->HasWorker());
    // The worker waits for the first part's build.
    ASSERT_TRUE(WaitFor([&] { return m_pScene->GetStageLoadState() == 4; }));
    EXPECT_EQ(EngineBlocks(), 1);
    EXPECT_FALSE(m_pScene->PollStageLoad(*m_pContext, false, bSuccess));
    EXPECT_FALSE(m_pScene->PollMapStage(*m_pContext, false, bSuccess));
    EXPECT_EQ(EngineBlocks(), 1);
    EXPECT_EQ(m_pScene->GetStageLoadState(), 4);

    Database().HoldBuilds(false);
    ASSERT_TRUE(RunStageLoad(bSuccess));
    EXPECT_TRUE(bSuccess);
    EXPECT_EQ(EngineBlocks(), 0);
}

TEST_F(GameSceneObjectsTest, ARefusedPartPushEndsTheLoadAsFailed)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    Database().RefusePush(kPartB);
    m_pScene->RequestStageLoad(SceneNameHash(kStageName), SceneNameHash(kMapStageName));
    bool bSuccess = true;
    ASSERT_TRUE(RunStageLoad(bSuccess));
    EXPECT_FALSE(bSuccess);
    EXPECT_FALSE(m_pScene->HasWorker());
    EXPECT_EQ(EngineBlocks(), 0);
    EXPECT_FALSE(m_pScene->IsStageReady());

    // The part that was pushed is popped by the unload all the same.
    EXPECT_TRUE(m_pScene->UnloadStage(*m_pContext));
    EXPECT_EQ(Database().GetSceneStack(), (Hashes{kSystemDatabaseA, kSystemDatabaseB}));
}

TEST_F(GameSceneObjectsTest, AStageWithoutPartsFinishesWithoutReadyFlagOrMapStage)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    m_pStage->m_partHashes.clear();
    m_pScene->RequestStageLoad(SceneNameHash(kStageName), SceneNameHash(kMapStageName));
    bool bSuccess = false;
    ASSERT_TRUE(RunStageLoad(bSuccess));
    EXPECT_TRUE(bSuccess);
    EXPECT_FALSE(m_pScene->IsStageReady());
    EXPECT_FALSE(m_pScene->IsMapStageReady());
    EXPECT_EQ(Database().GetPushLog(),
              (Hashes{kSystemDatabaseA, kSystemDatabaseB, scenehash::kStageFinishDatabase}));
}

TEST_F(GameSceneObjectsTest, UnloadWithNoStageReturnsAtOnce)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    Database().RefuseNextPops(1);
    EXPECT_TRUE(m_pScene->UnloadStage(*m_pContext));
    EXPECT_TRUE(m_pScene->PopMapStage(*m_pContext));
    EXPECT_EQ(Database().GetPopCount(), 0u);
}

TEST_F(GameSceneObjectsTest, ARefusedPopIsResumedWithoutPoppingTwice)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    m_pScene->RequestStageLoad(SceneNameHash(kStageName), SceneNameHash(kMapStageName));
    bool bSuccess = false;
    ASSERT_TRUE(RunStageLoad(bSuccess));
    ASSERT_TRUE(bSuccess);

    Database().RefuseNextPops(1);
    EXPECT_FALSE(m_pScene->PopMapStage(*m_pContext));
    EXPECT_TRUE(m_pScene->IsMapStageReady());
    EXPECT_TRUE(m_pScene->PopMapStage(*m_pContext));
    EXPECT_FALSE(m_pScene->IsMapStageReady());

    // The second of the stage's three pops is refused once.
    Database().RefuseNextPops(1, 1);
    EXPECT_FALSE(m_pScene->UnloadStage(*m_pContext));
    EXPECT_TRUE(m_pScene->IsStageReady());
    EXPECT_TRUE(m_pScene->UnloadStage(*m_pContext));
    EXPECT_EQ(Database().GetPopCount(), 4u);
    EXPECT_EQ(Database().GetSceneStack(), (Hashes{kSystemDatabaseA, kSystemDatabaseB}));
}

TEST_F(GameSceneObjectsTest, MapStageSwitchPopsThePreviousOneFirst)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    m_pScene->RequestMapStage(SceneNameHash(kMapStageName));
    bool bSuccess = false;
    ASSERT_TRUE(PollUntilDone([&] { return m_pScene->PollMapStage(*m_pContext, false, bSuccess); }));
    EXPECT_TRUE(bSuccess);
    EXPECT_TRUE(m_pScene->IsMapStageReady());
    EXPECT_EQ(Database().GetPopCount(), 0u);

    m_pScene->RequestMapStage(SceneNameHash(kMapStageName));
    ASSERT_TRUE(
        PollUntilDone([&] { return PollSceneRequest(*m_pScene, *m_pContext, m_request, &bSuccess); }));
    EXPECT_TRUE(bSuccess);
    EXPECT_EQ(Database().GetPopCount(), 1u);
    EXPECT_EQ(Database().GetSceneStack(), (Hashes{kSystemDatabaseA, kSystemDatabaseB, kMapStageDatabase}));
    EXPECT_EQ(EngineBlocks(), 0);
}

TEST_F(GameSceneObjectsTest, AMapStageWhosePushIsRefusedFinishesAsFailedInsteadOfWaitingForever)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    struct SCase {
        const char* m_pszWhat;
        std::uint32_t m_nMapStage;
        bool m_bRefuse;
    };
    const SCase cases[] = {
        {"a name the common setting does not know", SceneNameHash("no such stage"), false},
        {"a push the framework refuses", SceneNameHash(kMapStageName), true},
    };
    for (const SCase& c : cases) {
        if (c.m_bRefuse) Database().RefusePush(kMapStageDatabase);
        m_pScene->RequestMapStage(c.m_nMapStage);
        bool bSuccess = true;
        ASSERT_TRUE(PollUntilDone([&] { return m_pScene->PollMapStage(*m_pContext, false, bSuccess); }))
            << c.m_pszWhat;
        EXPECT_FALSE(bSuccess) << c.m_pszWhat;
        EXPECT_FALSE(m_pScene->HasWorker()) << c.m_pszWhat;
        EXPECT_FALSE(m_pScene->IsMapStageReady()) << c.m_pszWhat;
        EXPECT_EQ(EngineBlocks(), 0) << c.m_pszWhat;
    }
}

TEST_F(GameSceneObjectsTest, FirstStageIsTheFirstListedNameWhenItsStageNamesAMapStage)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    const std::string longName(80, 'x');
    struct SCase {
        const char* m_pszWhat;
        std::string m_name; // empty: no name listed
        bool m_bMapStages;
        std::uint32_t m_nStage;
        std::uint32_t m_nMapStage;
    };
    const SCase cases[] = {
        {"a stage with map stages", kStageName, true, SceneNameHash(kStageName),
         SceneNameHash(kMapStageName)},
        {"a stage without map stages", kStageName, false, 0, 0},
        {"a long name is hashed cut to 63 bytes", longName, true,
         SceneNameHash(longName.substr(0, 63).c_str()), SceneNameHash(kMapStageName)},
        {"no name", "", true, 0, 0},
    };
    for (const SCase& c : cases) {
        vexa::CommonSettingObject setting;
        if (!c.m_name.empty()) {
            setting.AddName(0, c.m_name);
            setting.SetObjectHash(SceneNameHash(c.m_name.c_str()), kStageObject);
        }
        *m_pSetting = setting;
        m_pStage->m_mapStageHashes = c.m_bMapStages ? Hashes{SceneNameHash(kMapStageName), 0x1234} : Hashes{};
        m_request = 0;
        m_pScene->RequestFirstStage(*m_pContext);
        EXPECT_EQ(m_request.load(), kSceneRequestStageLoad) << c.m_pszWhat;
        EXPECT_EQ(m_pScene->GetStageHash(), c.m_nStage) << c.m_pszWhat;
        EXPECT_EQ(m_pScene->GetMapStageHash(), c.m_nMapStage) << c.m_pszWhat;
        EXPECT_EQ(m_pStageObject->GetObjectRefCount(), 0) << c.m_pszWhat;
    }
}

TEST_F(GameSceneObjectsTest, EventSceneLoadsFromItsResourceAndFitsItsCamera)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    m_pSetting->SetEventSceneEntry("duel", 12);
    std::uint32_t nEntrySeen = 0;
    pelk::CResourceEntry* const pResource =
        Database().AddResource(scenehash::kEventSceneResource, 2, 3, [&](std::uint32_t nEntry) {
            nEntrySeen = nEntry;
            auto pScene = std::make_unique<vexa::CEventSceneObject>();
            pScene->GetCamera().SetView({0, 0, -500, 1}, {0, 0, 0, 1});
            return pScene;
        });
    vexa::CPELKCamera& appCamera = m_pCameras->m_cameraA;
    appCamera.SetLens(50.0f, 10.0f, 0.0f);
    appCamera.SetNear(8.0f);
    appCamera.SetFar(10000.0f);

    m_pScene->RequestEventScene("duel");
    EXPECT_EQ(m_request.load(), kSceneRequestEventScene);
    bool bSuccess = false;
    int nPolls = 0;
    // Two polls while the data loads, then three build steps.
    while (!m_pScene->PollEventScene(*m_pContext, bSuccess)) {
        ++nPolls;
        EXPECT_EQ(pResource->GetUseRefCount(), 0);
        ASSERT_LT(nPolls, 10);
    }
    EXPECT_EQ(nPolls, 4);
    EXPECT_TRUE(bSuccess);
    EXPECT_EQ(nEntrySeen, 12u);
    EXPECT_EQ(m_pScene->GetEventSceneState(), 2);
    pelk::CFrameworkObject* const pObject = m_pScene->GetObject(GameSceneObjects::kEntryEventScene);
    ASSERT_NE(pObject, nullptr);
    const vexa::SVector4 position =
        pObject->GetInstanceAs<vexa::CEventSceneObject>()->GetCamera().GetPosition();
    EXPECT_NEAR(position.z, -500.0f / (8.654f * 50.0f / 1600.0f), 1e-2f);

    // An empty name ends the request at once and lets the scene go.
    m_pScene->RequestEventScene("");
    EXPECT_TRUE(m_pScene->PollEventScene(*m_pContext, bSuccess));
    EXPECT_TRUE(bSuccess);
    EXPECT_EQ(m_pScene->GetEventSceneState(), 0);
    EXPECT_EQ(m_pScene->GetObject(GameSceneObjects::kEntryEventScene), nullptr);
}

TEST_F(GameSceneObjectsTest, EventSceneFailuresFinishAtOnce)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    bool bSuccess = true;
    // A name the common setting has no entry for: finished, nothing loaded.
    m_pScene->RequestEventScene("unknown");
    EXPECT_TRUE(m_pScene->PollEventScene(*m_pContext, bSuccess));
    EXPECT_TRUE(bSuccess);
    EXPECT_EQ(m_pScene->GetObject(GameSceneObjects::kEntryEventScene), nullptr);
    // No event scene resource.
    m_pSetting->SetEventSceneEntry("duel", 12);
    m_pScene->RequestEventScene("duel");
    EXPECT_TRUE(m_pScene->PollEventScene(*m_pContext, bSuccess));
    EXPECT_FALSE(bSuccess);
    // A resource that makes no object.
    Database().AddResource(scenehash::kEventSceneResource, 0, 0, [](std::uint32_t) { return nullptr; });
    bSuccess = true;
    EXPECT_TRUE(m_pScene->PollEventScene(*m_pContext, bSuccess));
    EXPECT_FALSE(bSuccess);
}

TEST_F(GameSceneObjectsTest, EffectObjectWaitsForItsDataAndJoinsTheDrawList)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    vexa::CEffectObject* pEffect = nullptr;
    Database().AddResource(scenehash::kEffectResource, 3, 4, [&](std::uint32_t) {
        auto pObject = std::make_unique<vexa::CEffectObject>();
        pEffect = pObject.get();
        return pObject;
    });
    m_pCameras->m_cameraA.SetPosition({1, 2, 3, 1});
    m_pScene->RequestEffectObject(5);
    bool bSuccess = false;
    EXPECT_TRUE(m_pScene->PollEffectObject(*m_pContext, bSuccess));
    EXPECT_TRUE(bSuccess);
    pelk::CFrameworkObject* const pObject = m_pScene->GetObject(GameSceneObjects::kEntryEffect);
    ASSERT_NE(pObject, nullptr);
    EXPECT_TRUE(pObject->IsBuilt());
    // The effect's camera has no view: it takes the application camera's place.
    EXPECT_EQ(pEffect->GetCamera().GetPosition(), (vexa::SVector4{1, 2, 3, 1}));

    m_pScene->UpdateScene(nullptr, *m_pContext);
    m_pScene->UpdateScene(nullptr, *m_pContext);
    const auto* const pDrawList = m_pDrawListObject->GetInstanceAs<pelk::CListContainer>();
    EXPECT_EQ(pDrawList->GetObjects(),
              (std::vector<pelk::CFrameworkObject*>{m_pScene->GetObject(GameSceneObjects::kEntryDebugFigure),
                                                    pObject}));
    EXPECT_EQ(pEffect->m_nAdvanceCount, 2u);
    EXPECT_EQ(pEffect->m_nLastRate, 60u);
    EXPECT_EQ(pEffect->m_nLastFrame, m_pScene->GetFrameCounter());
    EXPECT_EQ(pEffect->m_nInstanceUpdates, 0u);
    pEffect->m_bAdvanceResult = false;
    m_pScene->UpdateEventScene(nullptr, *m_pContext);
    EXPECT_EQ(pEffect->m_nInstanceUpdates, 1u);
    EXPECT_EQ(pEffect->m_fLastElapsed, 0.0f);

    // Request 7 without an entry releases the effect and finishes.
    m_pDrawListObject->GetInstanceAs<pelk::CListContainer>()->Clear();
    m_pScene->RequestEffectObject(0);
    EXPECT_TRUE(m_pScene->PollEffectObject(*m_pContext, bSuccess));
    EXPECT_EQ(m_pScene->GetObject(GameSceneObjects::kEntryEffect), nullptr);
}

TEST_F(GameSceneObjectsTest, EventScenePlaysItsActionScaledByTime)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    m_pSetting->SetEventSceneEntry("speech", 3);
    vexa::CEventSceneObject* pScene = nullptr;
    Database().AddResource(scenehash::kEventSceneResource, 0, 0, [&](std::uint32_t) {
        auto pObject = std::make_unique<vexa::CEventSceneObject>();
        pObject->m_nActionIndex = 1;
        pObject->m_fTimeScale = 1.5f;
        pObject->m_model.m_afActionFrames = {0.0f, 7.0f};
        pScene = pObject.get();
        return pObject;
    });
    m_pScene->RequestEventScene("speech");
    bool bSuccess = false;
    ASSERT_TRUE(m_pScene->PollEventScene(*m_pContext, bSuccess));
    ASSERT_NE(pScene, nullptr);
    m_pScene->UpdateEventScene(nullptr, *m_pContext);
    EXPECT_TRUE(pScene->m_bPlaying);
    EXPECT_EQ(pScene->m_nFrame, 11); // 7 x 1.5 = 10.5, rounded
    EXPECT_EQ(pScene->m_model.m_nRigApplications, 1u);
    EXPECT_EQ(pScene->m_model.m_lastRequest.m_pViewer, m_pScene->GetObject(GameSceneObjects::kEntryCamera));

    // An action the model does not have plays nothing, the rig follows anyway.
    pScene->m_bPlaying = false;
    pScene->m_nActionIndex = 9;
    m_pScene->UpdateEventScene(nullptr, *m_pContext);
    EXPECT_FALSE(pScene->m_bPlaying);
    EXPECT_EQ(pScene->m_model.m_nRigApplications, 2u);
}

TEST_F(GameSceneObjectsTest, CameraResetsGiveTheDefaultView)
{
    m_pScene->ResetFirstCameraDefaults(*m_pContext);
    m_pScene->ResetCameraDefaults(*m_pContext);
    for (const vexa::CPELKCamera* pCamera : {&m_pCameras->m_cameraA, &m_pCameras->m_cameraB}) {
        EXPECT_EQ(pCamera->GetPosition(), (vexa::SVector4{0, 100, 1000, 1}));
        EXPECT_FLOAT_EQ(pCamera->GetFieldOfView(), 0.2618f);
        EXPECT_FLOAT_EQ(pCamera->GetNear(), 8.0f);
        EXPECT_FLOAT_EQ(pCamera->GetFar(), 10000.0f);
        EXPECT_EQ(pCamera->GetReinitializeCount(), 1u);
    }
    EXPECT_EQ(GetSceneCameraA(*m_pContext), &m_pCameras->m_cameraA);
    EXPECT_EQ(GetSceneCameraB(*m_pContext), &m_pCameras->m_cameraB);
}

TEST(CameraFit, DistanceComesFromTheLensAndIsClampedToTheClipRange)
{
    vexa::CPELKCamera camera;
    camera.SetViewAxis({0, 0, 1, 0});
    camera.SetLens(50.0f, 10.0f, 0.0f);
    camera.SetNear(8.0f);
    camera.SetFar(10000.0f);
    const vexa::SVector4 eye{0, 300, -400, 1};
    const vexa::SVector4 lookAt{0, 0, 0, 1};
    vexa::SVector4 out{};
    ASSERT_TRUE(ComputeCameraFitPosition(camera, eye, lookAt, out));
    // d = max(|V.E|, |V.L|) = 400; tan(theta) = 8.654 F / (F^2 - (F - 2S)^2).
    const float fDistance = 400.0f / (8.654f * 50.0f / 1600.0f);
    EXPECT_NEAR(out.x, 0.0f, 1e-3f);
    EXPECT_NEAR(out.y, fDistance * 0.6f, 1e-2f);
    EXPECT_NEAR(out.z, -fDistance * 0.8f, 1e-2f);
    EXPECT_EQ(out.w, 1.0f);

    camera.SetFar(1000.0f);
    ASSERT_TRUE(ComputeCameraFitPosition(camera, eye, lookAt, out));
    EXPECT_NEAR(out.z, -800.0f, 1e-3f);
    // A slope k widens the angle's denominator by sqrt(k^2 + 1).
    camera.SetFar(0.0f);
    camera.SetNear(0.0f);
    camera.SetLens(50.0f, 10.0f, std::sqrt(3.0f));
    ASSERT_TRUE(ComputeCameraFitPosition(camera, eye, lookAt, out));
    EXPECT_NEAR(out.z, -2.0f * fDistance * 0.8f, 0.05f);
}

TEST(CameraFit, LensesAndViewsWithoutAnAngleKeepThePosition)
{
    struct SCase {
        const char* m_pszWhat;
        float F, S;
        vexa::SVector4 m_eye;
    };
    const SCase cases[] = {
        {"no shift", 50.0f, 0.0f, {0, 0, -100, 1}},
        {"shift equal to the focal value", 50.0f, 50.0f, {0, 0, -100, 1}},
        {"no focal value", 0.0f, 10.0f, {0, 0, -100, 1}},
        {"eye on the look-at point", 50.0f, 10.0f, {0, 0, 0, 1}},
    };
    for (const SCase& c : cases) {
        vexa::CPELKCamera camera;
        camera.SetLens(c.F, c.S, 0.0f);
        vexa::SVector4 out{9, 9, 9, 9};
        EXPECT_FALSE(ComputeCameraFitPosition(camera, c.m_eye, {0, 0, 0, 1}, out)) << c.m_pszWhat;
        EXPECT_EQ(out, (vexa::SVector4{9, 9, 9, 9})) << c.m_pszWhat;
    }
}

TEST_F(GameSceneObjectsTest, ReleasingEverythingWaitsForARunningWorker)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    m_pScene->RequestStageLoad(SceneNameHash(kStageName), SceneNameHash(kMapStageName));
    bool bSuccess = false;
    EXPECT_FALSE(m_pScene->PollStageLoad(*m_pContext, false, bSuccess));
    ASSERT_TRUE(m_pScene->HasWorker());
    m_pScene->ReleaseAll(*m_pContext);
    EXPECT_FALSE(m_pScene->HasWorker());
    EXPECT_EQ(EngineBlocks(), 0);
    EXPECT_EQ(m_pStageObject->GetSlotRefCount(), 0);
}

} // namespace
