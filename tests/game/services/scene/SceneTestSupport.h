#pragma once
// A small world of framework objects for the scene tests: an engine context
// (for the loading thread), a framework context whose object database holds
// the common setting, the scene's fixed objects, a stage of two parts that
// names a map stage, and the databases they push.

#include "engine/framework/FrameworkContext.h"
#include "engine/objects/camera/Camera.h"
#include "engine/objects/scene/SceneObjects.h"
#include "engine/objects/settings/SettingObjects.h"
#include "game/services/scene/GameSceneObjects.h"
#include "game/services/scene/SceneRenderSettings.h"
#include "host/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>

namespace scenetest {

// An object with no data of interest.
class CPlainObject final : public pelk::IObjectInstance {};

inline constexpr const char* kStageName = "strategy_stage";
inline constexpr const char* kMapStageName = "season_spring";
inline constexpr const char* kSystemNameA = "system_a";
inline constexpr const char* kSystemNameB = "system_b";
inline constexpr std::uint32_t kSystemDatabaseA = 0x9001;
inline constexpr std::uint32_t kSystemDatabaseB = 0x9002;
inline constexpr std::uint32_t kStageObject = 0x5000;
inline constexpr std::uint32_t kPartA = 0x6001;
inline constexpr std::uint32_t kPartB = 0x6002;
inline constexpr std::uint32_t kMapStageDatabase = 0x8800;
inline constexpr std::uint32_t kCullingObject = 0x7000;
inline constexpr std::uint32_t kStageSceneObject = 0x7100;
inline constexpr std::uint32_t kRenderSetting = 0x7200;

// Polls until done, yielding between polls; false when it never finishes.
template <class TPoll> bool PollUntilDone(TPoll poll)
{
    for (int i = 0; i < 2'000'000; ++i) {
        if (poll()) return true;
        host::YieldThread();
    }
    return false;
}

// Waits until cond holds (the worker reached a state).
template <class TCondition> bool WaitFor(TCondition cond)
{
    return PollUntilDone(cond);
}

class SceneFixture : public ::testing::Test {
protected:
    static constexpr std::size_t kBlockBytes = 1 << 20;

    void SetUp() override
    {
        m_pBlock = std::make_unique<std::byte[]>(kBlockBytes);
        const vexa::SEngineContextParams params{};
        m_pEngine = vexa::AcquireEngineContextInBlock(m_pBlock.get(), kBlockBytes, &params);
        ASSERT_NE(m_pEngine, nullptr);
        m_pContext = std::make_unique<pelk::CFrameworkContext>(m_pEngine);
        pelk::CObjectDatabase& db = Database();

        auto pSetting = std::make_unique<vexa::CommonSettingObject>();
        m_pSetting = pSetting.get();
        m_pSetting->AddName(0, kSystemNameA);
        m_pSetting->AddName(1, kSystemNameB);
        m_pSetting->SetObjectHash(SceneNameHash(kSystemNameA), kSystemDatabaseA);
        m_pSetting->SetObjectHash(SceneNameHash(kSystemNameB), kSystemDatabaseB);
        m_pSetting->SetObjectHash(SceneNameHash(kStageName), kStageObject);
        m_pSetting->SetObjectHash(SceneNameHash(kMapStageName), kMapStageDatabase);
        m_pCommonSettingObject = db.AddObject(scenehash::kCommonSetting, std::move(pSetting));
        db.DefineDatabase(kSystemDatabaseA, 1);
        db.DefineDatabase(kSystemDatabaseB, 1);

        for (const std::uint32_t nHash :
             {scenehash::kUserInterfaceManager, scenehash::kCamera, scenehash::kCameraId1, 0x43035CADu,
              0x3F1332C4u, 0x07A37D0Fu, 0xF0792D7Du, 0x0DF449AEu, 0x3E3E42CDu, 0x012AAC2Cu,
              scenehash::kDebugFigureObject, scenehash::kScriptFolders[0], scenehash::kScriptFolders[1],
              scenehash::kScriptFolders[2]}) {
            db.AddObject(nHash, std::make_unique<CPlainObject>());
        }
        m_pDrawListObject = db.AddObject(0xE65D70AE, std::make_unique<pelk::CListContainer>());
        m_pScriptListObject = db.AddObject(scenehash::kScriptList, std::make_unique<pelk::CListContainer>());
        m_pCullingObject = db.AddObject(scenehash::kOcclusionCullingManager,
                                        std::make_unique<vexa::COcclusionCullingManager>());
        auto pCameras = std::make_unique<vexa::CCameraObject>();
        m_pCameras = pCameras.get();
        db.AddObject(scenehash::kSceneCameras, std::move(pCameras));

        auto pStage = std::make_unique<vexa::CStageObject>();
        m_pStage = pStage.get();
        m_pStage->m_partHashes = {kPartA, kPartB};
        m_pStage->m_mapStageHashes = {SceneNameHash(kMapStageName)};
        m_pStage->m_nCullingObjectHash = kCullingObject;
        m_pStage->m_nSceneObjectHash = kStageSceneObject;
        m_pStage->m_nRenderSettingHash = kRenderSetting;
        m_pStageObject = db.AddObject(kStageObject, std::move(pStage));
        db.DefineDatabase(kPartA, 2);
        db.DefineDatabase(kPartB, 3);
        db.AddDatabaseObject(kPartB, kCullingObject, std::make_unique<CPlainObject>());
        db.AddDatabaseObject(kPartB, kStageSceneObject, std::make_unique<CPlainObject>());
        db.AddDatabaseObject(kPartB, kRenderSetting, std::make_unique<vexa::CRenderSettingObject>());
        db.DefineDatabase(scenehash::kStageFinishDatabase, 1);

        auto pCameraSetting = std::make_unique<vexa::CameraSettingObject>();
        pCameraSetting->m_afValues = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
        pCameraSetting->m_anValues = {7, 8};
        db.AddDatabaseObject(kMapStageDatabase, scenehash::kCameraSetting, std::move(pCameraSetting));
        db.DefineDatabase(kMapStageDatabase, 2);

        m_pSettings = CreateSceneRenderSettings();
        ASSERT_NE(m_pSettings, nullptr);
        m_pScene = CreateGameSceneObjects(m_request, m_pSettings);
        ASSERT_NE(m_pScene, nullptr);
    }

    void TearDown() override
    {
        if (m_pScene) {
            m_pScene->ReleaseAll(*m_pContext);
            DestroyGameSceneObjects(m_pScene);
        }
        DestroySceneRenderSettings(m_pSettings);
        // Everything the scene held is given back.
        EXPECT_EQ(m_pCommonSettingObject->GetObjectRefCount(), 0);
        EXPECT_EQ(m_pStageObject->GetSlotRefCount(), 0);
        EXPECT_EQ(m_pStageObject->GetObjectRefCount(), 0);
        EXPECT_EQ(m_pCullingObject->GetObjectRefCount(), 0);
        m_pContext.reset();
        if (m_pEngine) {
            EXPECT_EQ(vexa::ReleaseLocked(m_pEngine), 0);
        }
    }

    pelk::CObjectDatabase& Database() { return m_pContext->GetObjectDatabase(); }

    // Engine objects alive in the context's allocator (the loading thread).
    std::int64_t EngineBlocks() const { return m_pEngine->GetAllocator()->GetUsedBlockCount(); }

    bool RunStageLoad(bool& bSuccess, bool bUnloadFirst = false)
    {
        return PollUntilDone([&] { return m_pScene->PollStageLoad(*m_pContext, bUnloadFirst, bSuccess); });
    }

    std::unique_ptr<std::byte[]> m_pBlock;
    vexa::EngineContext* m_pEngine = nullptr;
    std::unique_ptr<pelk::CFrameworkContext> m_pContext;
    std::atomic<std::int32_t> m_request{0};
    SceneRenderSettings* m_pSettings = nullptr;
    GameSceneObjects* m_pScene = nullptr;

    vexa::CommonSettingObject* m_pSetting = nullptr;
    vexa::CStageObject* m_pStage = nullptr;
    vexa::CCameraObject* m_pCameras = nullptr;
    pelk::CFrameworkObject* m_pCommonSettingObject = nullptr;
    pelk::CFrameworkObject* m_pStageObject = nullptr;
    pelk::CFrameworkObject* m_pDrawListObject = nullptr;
    pelk::CFrameworkObject* m_pScriptListObject = nullptr;
    pelk::CFrameworkObject* m_pCullingObject = nullptr;
};

} // namespace scenetest
