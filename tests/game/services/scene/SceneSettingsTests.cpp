#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/app/shell/SceneRequest.h"
#include "game/services/scene/SceneRenderSettings.h"
#include "game/services/scene/WaitStates.h"
#include "tests/game/services/scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace scenetest;

TEST(SceneRenderSettings, StartsWithSwitchesOnAndTakesDefaultsWithoutACameraSetting)
{
    SceneRenderSettings* const pSettings = CreateSceneRenderSettings();
    ASSERT_NE(pSettings, nullptr);
    EXPECT_EQ(pSettings->m_anSwitches, (std::array<std::int32_t, 6>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(pSettings->m_afValues, (std::array<float, 6>{}));
    pSettings->LoadFrom(nullptr);
    EXPECT_EQ(pSettings->m_afValues, (std::array<float, 6>{3.0f, 0.62f, 180.0f, 0.4f, 20.0f, 0.5f}));
    EXPECT_EQ(pSettings->m_anValues, (std::array<std::int32_t, 2>{0, 0}));

    SceneRenderSettings other;
    other.m_anSwitches = {0, 1, 0, 1, 0, 1};
    other.m_afValues[0] = 9.0f;
    CopySceneSwitches(*pSettings, other);
    EXPECT_EQ(pSettings->m_anSwitches, other.m_anSwitches);
    EXPECT_EQ(pSettings->m_afValues[0], 3.0f);
    DestroySceneRenderSettings(pSettings);
}

TEST(SceneRenderSettings, EachSwitchSetsItsRenderFlag)
{
    struct SCase {
        std::array<std::int32_t, 6> m_switches;
        std::uint32_t m_nFlags;
    };
    const SCase cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0x8000}, {{1, 0, 0, 0, 0, 0}, 0x8001},  {{0, 1, 0, 0, 0, 0}, 0x8008},
        {{0, 0, 1, 0, 0, 0}, 0x8100}, {{0, 0, 0, 1, 0, 0}, 0x8000}, // switch 4 goes to other objects
        {{0, 0, 0, 0, 5, 0}, 0x8004}, {{0, 0, 0, 0, 0, -1}, 0xC000}, {{1, 1, 1, 1, 1, 1}, 0xC10D},
    };
    for (const SCase& c : cases) {
        SceneRenderSettings settings;
        settings.m_anSwitches = c.m_switches;
        EXPECT_EQ(settings.ComputeRenderFlags(), c.m_nFlags);
    }
}

class SceneSettingsTest : public SceneFixture {};

TEST_F(SceneSettingsTest, ApplyWritesTheStagesRenderFlagsAndSwitchFourToTheListedObjects)
{
    pelk::CObjectDatabase& db = Database();
    pelk::CFrameworkObject* const pTargets =
        db.AddObject(scenehash::kSwitchTargets, std::make_unique<CPlainObject>());
    pelk::CFrameworkObject* const pFirst = db.AddObject(0xA1, std::make_unique<CPlainObject>());
    pelk::CFrameworkObject* const pSecond = db.AddObject(0xA2, std::make_unique<CPlainObject>());
    pelk::CFrameworkObject* const pUnlisted = db.AddObject(0xA3, std::make_unique<CPlainObject>());
    // The count claims one entry more than the list has.
    pTargets->SetProperty(scenehash::kSwitchTargetCount, 4);
    pTargets->SetHashListProperty(scenehash::kSwitchTargetHashes, {0xA1, 0xDEAD, 0xA2});

    // Without a loaded stage nothing happens.
    m_pSettings->ApplyToObjects(nullptr, *m_pContext, *m_pScene);
    std::uint32_t nValue = 0;
    EXPECT_FALSE(pFirst->GetProperty(scenehash::kSwitchTargetProperty, nValue));

    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    m_pScene->RequestStageLoad(SceneNameHash(kStageName), SceneNameHash(kMapStageName));
    bool bSuccess = false;
    ASSERT_TRUE(RunStageLoad(bSuccess));
    ASSERT_TRUE(bSuccess);

    m_pSettings->m_anSwitches = {0, 0, 0, 0, 0, 0};
    m_pSettings->ApplyToObjects(nullptr, *m_pContext, *m_pScene);
    pelk::CFrameworkObject* const pRenderSetting = db.AcquireObject(kRenderSetting);
    ASSERT_NE(pRenderSetting, nullptr);
    EXPECT_EQ(pRenderSetting->GetInstanceAs<vexa::CRenderSettingObject>()->m_nRenderFlags, 0x8000u);
    for (pelk::CFrameworkObject* const pObject : {pFirst, pSecond}) {
        ASSERT_TRUE(pObject->GetProperty(scenehash::kSwitchTargetProperty, nValue));
        EXPECT_EQ(nValue, 0u);
    }
    m_pSettings->m_anSwitches = {1, 0, 0, 7, 0, 0};
    m_pSettings->ApplyToObjects(nullptr, *m_pContext, *m_pScene);
    EXPECT_EQ(pRenderSetting->GetInstanceAs<vexa::CRenderSettingObject>()->m_nRenderFlags, 0x8001u);
    ASSERT_TRUE(pSecond->GetProperty(scenehash::kSwitchTargetProperty, nValue));
    EXPECT_EQ(nValue, 1u);
    EXPECT_FALSE(pUnlisted->GetProperty(scenehash::kSwitchTargetProperty, nValue));
    db.ReleaseObject(pRenderSetting);
    EXPECT_EQ(pTargets->GetObjectRefCount(), 0);
    EXPECT_EQ(pFirst->GetObjectRefCount(), 0);
}

TEST_F(SceneSettingsTest, TheApplicationClearsTheRequestWhenItsPollFinishes)
{
    ASSERT_TRUE(m_pScene->Acquire(*m_pContext));
    // Request 4 with no map stage pushed finishes at once.
    m_request = kSceneRequestPopMapStage;
    EXPECT_TRUE(PollSceneRequest(*m_pScene, *m_pContext, m_request));
    EXPECT_EQ(m_request.load(), kSceneRequestNone);
    // No request: nothing to do.
    EXPECT_FALSE(PollSceneRequest(*m_pScene, *m_pContext, m_request));
    // An effect request whose resource is missing finishes with failure.
    m_pScene->RequestEffectObject(3);
    bool bSuccess = true;
    EXPECT_TRUE(PollSceneRequest(*m_pScene, *m_pContext, m_request, &bSuccess));
    EXPECT_FALSE(bSuccess);
    EXPECT_EQ(m_request.load(), kSceneRequestNone);
}

class WaitStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_states.Init(1 << 20, 4));
        ASSERT_TRUE(m_arrays.Init(1 << 20, 4));
        m_list.m_pAllocator = &m_states;
        m_list.m_pArrayAllocator = &m_arrays;
    }
    void TearDown() override
    {
        ClearWaitStateList(m_list);
        EXPECT_EQ(m_states.GetUsedBlockCount(), 0);
        EXPECT_EQ(m_arrays.GetUsedBlockCount(), 0);
    }

    vexa::CMallocMemoryAllocator m_states;
    vexa::CMallocMemoryAllocator m_arrays;
    SWaitStateList m_list;
};

TEST_F(WaitStateTest, EntriesGrowInStepsOfSixtyFour)
{
    int nCompleted = 0;
    for (int i = 0; i < 65; ++i) {
        const std::string name = "wait" + std::to_string(i);
        ASSERT_TRUE(PushWaitState(m_list, name.c_str(), 0.5f * static_cast<float>(i),
                                  [&nCompleted] { ++nCompleted; }));
        EXPECT_EQ(m_list.m_nCapacity, i < 64 ? 64u : 128u);
    }
    EXPECT_EQ(m_list.m_nCount, 65u);
    EXPECT_EQ(m_arrays.GetUsedBlockCount(), 1);
    const CWaitState& last = *m_list.m_pEntries[64].m_pState;
    EXPECT_STREQ(last.GetName(), "wait64");
    EXPECT_EQ(last.GetWaitTime(), 32.0f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&last) % 16, 0u);
    EXPECT_EQ(m_states.GetUsedSizeByTag(vexa::kTagGameHeap), m_states.GetUsedSize());
    m_list.m_pEntries[3].m_pState->Complete();
    m_list.m_pEntries[3].m_pState->Complete();
    EXPECT_EQ(nCompleted, 1);
}

TEST_F(WaitStateTest, TheCallbackIsConsumedEvenWhenThePushFails)
{
    auto pToken = std::make_shared<int>(0);
    vexa::CMallocMemoryAllocator tiny;
    ASSERT_TRUE(tiny.Init(40, 4));
    m_list.m_pAllocator = &tiny;
    std::function<void()> callback = [pToken] {};
    EXPECT_EQ(pToken.use_count(), 2);
    EXPECT_FALSE(PushWaitState(m_list, "long wait", 1.0f, std::move(callback)));
    EXPECT_EQ(pToken.use_count(), 1);
    EXPECT_EQ(m_list.m_nCount, 0u);
    EXPECT_EQ(m_list.m_nCapacity, 0u);
    m_list.m_pAllocator = &m_states;

    // A name longer than the state keeps is cut.
    const std::string longName(100, 'n');
    ASSERT_TRUE(PushWaitState(m_list, longName.c_str(), 1.0f, [pToken] {}));
    EXPECT_EQ(std::string(m_list.m_pEntries[0].m_pState->GetName()), longName.substr(0, 63));
    EXPECT_EQ(pToken.use_count(), 2);
}

} // namespace
