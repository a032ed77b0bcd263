#include "game/data/world/MapOverlayHooks.h"
#include "game/events/EventCatalog.h"
#include "game/map/EffectManager.h"
#include "game/map/EventMapPresentation.h"
#include "game/map/GameSoundPlayer.h"
#include "game/map/StrategyMapView.h"
#include "game/services/scene/MapSoundObjects.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/support/RuleRecorders.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Records what the effect manager was asked and answers handles 10, 11, ...
class CEffectRecorder final : public IEffectCallObserver {
public:
    CEffectRecorder() : m_pPrevious(SetEffectCallObserver(this)) {}
    ~CEffectRecorder() { SetEffectCallObserver(m_pPrevious); }
    CEffectRecorder(const CEffectRecorder&) = delete;
    CEffectRecorder& operator=(const CEffectRecorder&) = delete;

    EffectHandle OnPlayEffect(const SEffectCall& call) override
    {
        m_played.push_back(call);
        return m_nNext++;
    }
    void OnStopEffect(EffectHandle hEffect) override { m_stopped.push_back(hEffect); }

    std::vector<SEffectCall> m_played;
    std::vector<EffectHandle> m_stopped;

private:
    EffectHandle m_nNext = 10;
    IEffectCallObserver* const m_pPrevious;
};

// The event scripts see the map through the presentation under test.
class EventMapPresentationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetStrategyMapView(nullptr);
        DestroyEventCatalog();
    }

    CEventMapPresentation m_presentation;
    worldbuild::CHookInstallation<IEventPresentation, &SetEventPresentation> m_installation{&m_presentation};
};

TEST_F(EventMapPresentationTest, EventEffectsReachTheEffectManager)
{
    {
        CEffectRecorder effects;
        CEventWorkState work;
        work.Init();
        EXPECT_EQ(PlayEventEffect(work, 135, 2), 10u);
        EXPECT_EQ(PlayEventEffect(work, 142, 1), 11u);
        ASSERT_EQ(effects.m_played.size(), 2u);
        // At the origin, unrotated, at unit scale, owned by the map.
        const SEffectCall& call = effects.m_played[0];
        EXPECT_EQ(call.m_nEffectId, 135);
        EXPECT_EQ(call.m_nParameter, 2);
        EXPECT_EQ(call.m_position, (vexa::SVector4{0.0F, 0.0F, 0.0F, 1.0F}));
        EXPECT_EQ(call.m_rotation, vexa::SQuaternion::Identity());
        EXPECT_EQ(call.m_scale, (vexa::SVector4{1.0F, 1.0F, 1.0F, 0.0F}));
        EXPECT_EQ(call.m_pOwner, nullptr);
        work.Release();
        EXPECT_EQ(effects.m_stopped, (std::vector<EffectHandle>{10, 11}));
        CEffectManager::GetInstance().StopEffect(0);
        EXPECT_EQ(effects.m_stopped.size(), 2u) << "handle 0 is no effect";
    }
    // Nothing plays effects yet: none starts and no slot is taken.
    CEventWorkState work;
    work.Init();
    EXPECT_EQ(PlayEventEffect(work, 135, 2), 0u);
    EXPECT_EQ(work.GetEffect(0), 0u);
}

TEST_F(EventMapPresentationTest, TheEventCameraIsTheMapViewsMainCamera)
{
    SEventCameraRequest none;
    SaveEventCamera(none);
    EXPECT_FALSE(none.m_bValid) << "no map view";
    m_presentation.MoveCameraToHex(5, 100); // nothing to move

    CStrategyMapView view;
    SetStrategyMapView(&view);
    view.GetCameraCtrl().RequestMove({{1.0F, 2.0F, 3.0F, 40.0F}, {5, 6, 7}});
    SEventCameraRequest saved;
    SaveEventCamera(saved);
    ASSERT_TRUE(saved.m_bValid);
    EXPECT_EQ(saved.m_position[3], 40.0F);
    EXPECT_EQ(saved.m_settings[1], 6);

    // A move over a hex goes to the hex centre, keeping distance and settings.
    const int nHex = 3 * 220 + 4;
    m_presentation.MoveCameraToHex(nHex, 1500);
    const vexa::SVector4 centre = GetMapOverlay().GetHexPositionWithHeight(nHex);
    EXPECT_EQ(view.GetCameraCtrl().GetPosition(), (std::array<float, 4>{centre.x, centre.y, centre.z, 40.0F}));
    EXPECT_EQ(view.GetCameraCtrl().GetSettings(), (std::array<std::int32_t, 3>{5, 6, 7}));

    RestoreEventCamera(saved);
    EXPECT_EQ(view.GetCameraCtrl().GetPosition(), (std::array<float, 4>{1.0F, 2.0F, 3.0F, 40.0F}));

    // Unmoved: the request is not handed on, so settings changed meanwhile stay.
    view.GetCameraCtrl().RequestMove({{1.0F, 2.0F, 3.0F, 40.0F}, {9, 9, 9}});
    RestoreEventCamera(saved);
    EXPECT_EQ(view.GetCameraCtrl().GetSettings(), (std::array<std::int32_t, 3>{9, 9, 9}));
}

TEST_F(EventMapPresentationTest, SuppressionSilencesThePositionalSounds)
{
    worldtest::CSoundCallRecorder sounds;
    CSE3DManager manager;
    const auto PlayAll = [](CSE3DManager* pManager) {
        PlaySoundEffectAtHex(pManager, 162, 1000);
        PlaySoundEffectAtPosition(pManager, 20, 10.4F, -3.6F);
        PlayLoopSoundAtHex(pManager, 21, 2000);
    };
    PlayAll(nullptr);
    EXPECT_TRUE(sounds.m_calls.empty()) << "no manager, no sound";

    PlayAll(&manager); // no catalogue: the flag reads as clear
    CreateEventCatalog();
    PlayAll(&manager);
    GetEventCatalog()->SetSuppressionFlag(true);
    PlayAll(&manager);
    GetEventCatalog()->SetSuppressionFlag(false);
    PlayAll(&manager);

    const std::vector<SSoundCall> once = {{ESoundCall::PositionalAtHex, 162, 1000, 0, 0},
                                          {ESoundCall::PositionalAtPosition, 20, 10, -4, 0},
                                          {ESoundCall::PositionalLoopAtHex, 21, 2000, 0, 0}};
    std::vector<SSoundCall> expected;
    for (int n = 0; n < 3; ++n) expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(sounds.m_calls, expected);
}

TEST_F(EventMapPresentationTest, MusicAndSoundEffectsGoToTheGameSoundPlayer)
{
    worldtest::CSoundCallRecorder sounds;
    m_presentation.PlayMusic(14);
    m_presentation.PlaySoundEffect(56);
    EXPECT_TRUE(sounds.m_calls.empty()) << "no sound player";

    GameSoundPlayer player;
    SetGameSoundPlayer(&player);
    m_presentation.PlayMusic(14);
    m_presentation.PlaySoundEffect(56);
    m_presentation.PlaySoundEffect(-1); // plays nothing
    m_presentation.StopSoundEffects();
    SetGameSoundPlayer(nullptr);
    EXPECT_EQ(sounds.m_calls, (std::vector<SSoundCall>{{ESoundCall::Bgm, 14, 1, 1000, 1},
                                                       {ESoundCall::SoundEffect, 56, 0, 0, 0},
                                                       {ESoundCall::StopChannelSounds, 0, 0, 0, 0}}));
    EXPECT_EQ(player.m_nCurrentTrack, 14);
}

} // namespace
