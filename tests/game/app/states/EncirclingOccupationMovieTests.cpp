#include "game/app/states/EncirclingOccupationMovie.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The movie state made by its push request over a world of its own; the
// manager destroys it (still queued) at the end.
class EncirclingOccupationMovieTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldTest::SetUp());
        GetGameStateManager().Initialize(nullptr);
    }
    void TearDown() override
    {
        GetGameStateManager().Shutdown(nullptr, nullptr);
        CWorldTest::TearDown();
    }

    // Has no worker: releasing it does nothing.
    CTurnState m_waiter;

    template <class T> static std::vector<T> Items(const qlib::ptr_list<T>& list)
    {
        std::vector<T> items;
        for (T p : list) items.push_back(p);
        return items;
    }
};

TEST_F(EncirclingOccupationMovieTest, TheStateKeepsItsOwnCopiesGroupedByAreaOnceEach)
{
    CAreaData* const pA = Root().GetArea(10);
    CAreaData* const pB = Root().GetArea(11);
    CAreaData* const pC = Root().GetArea(12);
    CHexData* const pHexA1 = Root().GetHex(100);
    CHexData* const pHexA2 = Root().GetHex(101);
    CHexData* const pHexB = Root().GetHex(102);
    CHexData* const pOutside = Root().GetHex(103);
    ASSERT_TRUE(pA && pB && pC && pHexA1 && pHexA2 && pHexB && pOutside);
    pHexA1->SetAreaId(10);
    pHexA2->SetAreaId(10);
    pHexB->SetAreaId(11);
    pOutside->SetAreaId(13);

    IGameState* const pWaiter = &m_waiter;
    CEncirclingOccupationMovieState* pState = nullptr;
    {
        EncirclingOccupationParam param;
        param.force = 7;
        for (CAreaData* pArea : {pA, pB, pA, pC}) param.areas.AppendToSharedList(pArea);
        for (CHexData* pHex : {pHexA1, pHexB, pOutside, pHexA2}) param.hexes.AppendToSharedList(pHex);
        param.waiter = pWaiter;
        pState = PushGameStateRequest<CEncirclingOccupationMovieState>("CEncirclingOccupationMovieState", param, {});
        ASSERT_NE(pState, nullptr);
        // The pusher releases its lists at once, and its nodes go back to
        // the pool to be used again.
        DestroyEncirclingOccupationParam(param);
        EXPECT_TRUE(param.areas.IsEmpty());
        qlib::ptr_list<CHexData*> reused;
        for (int i = 0; i < 8; ++i) reused.AppendToSharedList(pOutside);
    }

    EXPECT_STREQ(pState->m_szName, "CEncirclingOccupationMovieState");
    EXPECT_EQ(pState->GetForce(), 7);
    EXPECT_EQ(pState->GetCity(), nullptr);
    EXPECT_EQ(pState->GetWaiter(), pWaiter);
    const auto& entries = pState->GetAreaHexes();
    ASSERT_EQ(entries.size(), 3u) << "area 10 listed twice keeps one entry";
    EXPECT_EQ(entries[0].first, pA);
    EXPECT_EQ(Items(entries[0].second), (std::vector<CHexData*>{pHexA1, pHexA2}));
    EXPECT_EQ(entries[1].first, pB);
    EXPECT_EQ(Items(entries[1].second), (std::vector<CHexData*>{pHexB}));
    EXPECT_EQ(entries[2].first, pC);
    EXPECT_TRUE(entries[2].second.IsEmpty());
}

} // namespace

// --- The presentation ---

namespace {

using worldbuild::HexIdAt;

// A stage whose map, layouts and effects the test drives: effects start
// unless told otherwise, and each handle shows the frame the test gives it.
class CScriptedStage final : public IEncirclingMovieStage {
public:
    CScriptedStage() : m_pPrevious(SetEncirclingMovieStage(this)) {}
    ~CScriptedStage() override { SetEncirclingMovieStage(m_pPrevious); }

    void Enter() override { Log("Enter"); }
    void Leave() override { Log("Leave"); }
    bool HasMapView() const override { return m_bMapView; }
    bool IsCameraEventRunning() const override { return m_bCameraRunning; }
    SCameraAttitude GetCameraAttitude() const override { return m_camera; }
    void FocusOnHex(int nHexId, int nTime) override { Log("Focus " + std::to_string(nHexId) + " " + std::to_string(nTime)); }
    void MoveCameraTo(const SCameraAttitude&, int nTime) override { Log("Back " + std::to_string(nTime)); }
    vexa::SVector4 GetHexPosition(int nHexId) const override
    {
        const auto found = m_positions.find(nHexId);
        return found != m_positions.end() ? found->second : vexa::SVector4{0.0f, 0.0f, 0.0f, 1.0f};
    }
    bool CreateStill(int nPersonId) override
    {
        Log("Still " + std::to_string(nPersonId));
        return true;
    }
    void PlayStillIn() override { Log("StillIn"); }
    bool IsStillPlayingIn() const override { return m_bStillPlaying; }
    void FlashStill() override { Log("Flash"); }
    void HideStill() override { Log("HideStill"); }
    void CreateCover() override { Log("Cover"); }
    void PlayCover(bool bIn) override { Log(bIn ? "WhiteOutIn" : "WhiteOutOut"); }
    bool IsCoverPlaying() const override { return m_bCoverPlaying; }
    void DestroyLayouts() override { Log("Destroy"); }
    void PlaySound(int nSoundId) override { Log("Sound " + std::to_string(nSoundId)); }
    void PlayVoice(int nPersonId, int nVoiceKind) override
    {
        Log("Voice " + std::to_string(nPersonId) + " " + std::to_string(nVoiceKind));
    }
    int StartScreenEffect(int nEffectId) override { return Start(nEffectId); }
    int StartEffectAt(int nEffectId, const vexa::SVector4&, float, std::uint32_t) override { return Start(nEffectId); }
    int GetEffectFrame(int nHandle) const override
    {
        const auto found = m_frames.find(nHandle);
        return found != m_frames.end() ? found->second : 0;
    }
    void KeepEffect(int, bool) override {}
    void ReleaseEffect(int nHandle) override { Log("Release " + std::to_string(nHandle)); }
    bool IsMovieAvailable(int) const override { return m_bMovie; }
    void PushMovie(int nMovie) override { Log("Movie " + std::to_string(nMovie)); }

    // Every started effect of the kind shows the frame.
    void SetFrame(int nEffectId, int nFrame)
    {
        for (const auto& [nHandle, nKind] : m_kinds) {
            if (nKind == nEffectId) m_frames[nHandle] = nFrame;
        }
    }
    bool Saw(const std::string& call) const
    {
        for (const std::string& entry : m_log) {
            if (entry == call) return true;
        }
        return false;
    }

    bool m_bMapView = true;
    bool m_bCameraRunning = false;
    bool m_bStillPlaying = false;
    bool m_bCoverPlaying = false;
    bool m_bMovie = false;
    bool m_bEffectsStart = true;
    SCameraAttitude m_camera;
    std::map<int, vexa::SVector4> m_positions;
    std::vector<std::string> m_log;

private:
    int Start(int nEffectId)
    {
        Log("Effect " + std::to_string(nEffectId));
        if (!m_bEffectsStart) return 0;
        m_kinds[++m_nLastHandle] = nEffectId;
        return m_nLastHandle;
    }
    void Log(const std::string& entry) { m_log.push_back(entry); }

    IEncirclingMovieStage* const m_pPrevious;
    int m_nLastHandle = 0;
    std::map<int, int> m_kinds;
    std::map<int, int> m_frames;
};

// Force 3 takes area 2 (force 5's) whose hexes lie at distances 0, 1 and 2
// from its centre; area 1 is already force 3's.
class EncirclingMoviePresentationTest : public worldbuild::CWorldBuilderTest {
protected:
    static constexpr int kForce = 3;
    static constexpr int kEnemy = 5;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        GetGameStateManager().Initialize(nullptr);
        m_world.Force(kForce);
        m_world.Force(kEnemy);
        m_world.City(1, kForce, HexIdAt(2, 2));
        m_world.Area(1, 1, HexIdAt(10, 10));
        m_world.Area(2, 1, kCentre);
        Hex(HexIdAt(10, 10)).SetForceId(kForce);
        for (const int nHex : {kCentre, kNear, kFar}) {
            Hex(nHex).SetAreaId(2);
            Hex(nHex).SetForceId(kEnemy);
        }
    }
    void TearDown() override
    {
        m_pState = nullptr;
        GetGameStateManager().Shutdown(nullptr, nullptr);
        CWorldBuilderTest::TearDown();
    }

    static constexpr int kCentre = HexIdAt(20, 20);
    static constexpr int kNear = HexIdAt(21, 20);
    static constexpr int kFar = HexIdAt(22, 20);

    CEncirclingOccupationMovieState& Push(std::initializer_list<int> areas)
    {
        EncirclingOccupationParam param;
        param.force = kForce;
        for (const int nArea : areas) param.areas.AppendToSharedList(Root().GetArea(nArea));
        for (const int nHex : {kFar, kCentre, kNear}) param.hexes.AppendToSharedList(&Hex(nHex));
        param.city = Root().GetCity(1);
        param.waiter = &m_waiter;
        m_pState =
            PushGameStateRequest<CEncirclingOccupationMovieState>("CEncirclingOccupationMovieState", param, {});
        DestroyEncirclingOccupationParam(param);
        EXPECT_NE(m_pState, nullptr);
        m_pState->OnEnter(nullptr, nullptr);
        return *m_pState;
    }
    // Steps until the phase changes (at most n steps); the steps taken.
    int StepUntilPhaseChanges(int n = 100)
    {
        const int nPhase = m_pState->GetPhase();
        for (int i = 1; i <= n; ++i) {
            m_pState->RunPhaseStep();
            if (m_pState->GetPhase() != nPhase) return i;
        }
        return n + 1;
    }
    std::vector<int> Owners() const
    {
        return {Hex(kCentre).GetForceId(), Hex(kNear).GetForceId(), Hex(kFar).GetForceId()};
    }

    CTurnState m_waiter;
    CScriptedStage m_stage;
    CEncirclingOccupationMovieState* m_pState = nullptr;
};

TEST(EncirclingMovieFlight, FlightTimeIsTheDistanceOver468Times20Within500To2000)
{
    const struct {
        float m_fDistance;
        int m_nTime;
    } cases[] = {{9360.0f, 500}, {23400.0f, 1000}, {100000.0f, 2000}, {0.0f, 500}};
    for (const auto& c : cases) EXPECT_EQ(encircling_movie::FlightTimeFor(c.m_fDistance), c.m_nTime) << c.m_fDistance;
}

TEST_F(EncirclingMoviePresentationTest, APocketAlreadyTakenGoesStraightToTheReturn)
{
    Hex(kCentre).SetForceId(kForce);
    CEncirclingOccupationMovieState& state = Push({1, 2});
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 9);
    const std::size_t nQueued = GetGameStateManager().GetQueueCount();
    for (int i = 0; i < 29; ++i) state.RunPhaseStep();
    EXPECT_FALSE(m_stage.Saw("Back 500"));
    state.RunPhaseStep(); // the 30th update of the return
    EXPECT_TRUE(m_stage.Saw("Back 500"));
    m_stage.m_bCameraRunning = true;
    state.RunPhaseStep();
    EXPECT_EQ(GetGameStateManager().GetQueueCount(), nQueued) << "waits for the camera to land";
    m_stage.m_bCameraRunning = false;
    state.RunPhaseStep();
    EXPECT_EQ(GetGameStateManager().GetQueueCount(), nQueued + 1) << "asks to close";
    state.RunPhaseStep();
    EXPECT_EQ(GetGameStateManager().GetQueueCount(), nQueued + 1) << "once";
}

TEST_F(EncirclingMoviePresentationTest, TheTimelineFromTheFlightToTheLastRing)
{
    m_stage.m_positions[kCentre] = {23400.0f, 0.0f, 0.0f, 1.0f};
    m_stage.m_bMovie = true;
    CEncirclingOccupationMovieState& state = Push({2, 1});
    ASSERT_EQ(state.GetAreaHexes().size(), 2u);
    EXPECT_EQ(state.GetAreaHexes()[0].first, Root().GetArea(1)) << "ascending area id";
    EXPECT_TRUE(m_stage.Saw("Still " + std::to_string(worldbuild::kRulerIdBase + kForce)));

    // 0: the camera flies to the first area not yet the force's.
    m_stage.m_bCameraRunning = true;
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 0) << "waits for a running camera event";
    m_stage.m_bCameraRunning = false;
    state.RunPhaseStep();
    EXPECT_TRUE(m_stage.Saw("Focus " + std::to_string(kCentre) + " 1000"));
    // 1 and 2: the still plays "in", then the voice and the screen effect.
    state.RunPhaseStep();
    EXPECT_TRUE(m_stage.Saw("StillIn"));
    m_stage.m_bStillPlaying = true;
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 2);
    m_stage.m_bStillPlaying = false;
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 3);
    EXPECT_TRUE(m_stage.Saw("Voice " + std::to_string(worldbuild::kRulerIdBase + kForce) + " 10"));
    // 3: sounds on the screen effect's frames; the cover from frame 71.
    m_stage.SetFrame(96, 5);
    state.RunPhaseStep();
    EXPECT_TRUE(m_stage.Saw("Sound 36"));
    m_stage.SetFrame(96, 33);
    state.RunPhaseStep();
    EXPECT_TRUE(m_stage.Saw("Sound 37"));
    EXPECT_TRUE(m_stage.Saw("Flash"));
    m_stage.SetFrame(96, 70);
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 3);
    m_stage.SetFrame(96, 71);
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 4);
    EXPECT_TRUE(m_stage.Saw("WhiteOutIn"));
    // 4: after the white-out the movie plays.
    m_stage.m_bCoverPlaying = true;
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 4);
    m_stage.m_bCoverPlaying = false;
    state.RunPhaseStep();
    EXPECT_TRUE(m_stage.Saw("Movie 9"));
    EXPECT_TRUE(m_stage.Saw("HideStill"));
    // 5 to 7: two waves of area effects.
    state.RunPhaseStep();
    EXPECT_TRUE(m_stage.Saw("WhiteOutOut"));
    EXPECT_EQ(state.GetPhase(), 6);
    m_stage.SetFrame(97, 25);
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 6);
    m_stage.SetFrame(97, 26);
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 7);
    EXPECT_TRUE(m_stage.Saw("Sound 34"));
    m_stage.SetFrame(98, 30);
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 7) << "waits until the wave has passed frame 30";
    EXPECT_EQ(Owners(), (std::vector<int>{kEnemy, kEnemy, kEnemy}));
    // The hexes at distance 0 change as phase 7 ends; then ring by ring.
    m_stage.SetFrame(98, 31);
    state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 8);
    EXPECT_EQ(Owners(), (std::vector<int>{kForce, kEnemy, kEnemy}));
    state.RunPhaseStep();
    EXPECT_EQ(Owners(), (std::vector<int>{kForce, kForce, kEnemy}));
    state.RunPhaseStep();
    EXPECT_EQ(Owners(), (std::vector<int>{kForce, kForce, kForce}));
    EXPECT_EQ(state.GetPhase(), 9);
}

TEST_F(EncirclingMoviePresentationTest, WithoutAValidForceThereIsNoStillAndNoVoice)
{
    // The occupying force's record is not valid: the state is pushed for a
    // force beyond the records.
    EncirclingOccupationParam param;
    param.force = 60;
    param.areas.AppendToSharedList(Root().GetArea(2));
    param.waiter = &m_waiter;
    CEncirclingOccupationMovieState* const pOther =
        PushGameStateRequest<CEncirclingOccupationMovieState>("CEncirclingOccupationMovieState", param, {});
    DestroyEncirclingOccupationParam(param);
    ASSERT_NE(pOther, nullptr);
    pOther->OnEnter(nullptr, nullptr);
    for (int i = 0; i < 3; ++i) pOther->RunPhaseStep();
    EXPECT_EQ(pOther->GetPhase(), 3) << "the flight, the still's turn and the screen effect";
    for (const std::string& call : m_stage.m_log) {
        EXPECT_NE(call.rfind("Still", 0), 0u) << call;
        EXPECT_NE(call.rfind("Voice", 0), 0u) << call;
    }
}

TEST_F(EncirclingMoviePresentationTest, EffectsThatDoNotStartStillLeadToTheReturnAndReleaseTheWorker)
{
    // No screen effect: from phase 2 straight to the return.
    m_stage.m_bEffectsStart = false;
    CEncirclingOccupationMovieState& state = Push({2});
    for (int i = 0; i < 3; ++i) state.RunPhaseStep();
    EXPECT_EQ(state.GetPhase(), 9);

    // Effect waves none of whose effects start end at once.
    CEncirclingOccupationMovieState& second = Push({2});
    m_pState = &second;
    while (second.GetPhase() < 5) {
        m_stage.m_bEffectsStart = second.GetPhase() == 2;
        m_stage.SetFrame(96, 71);
        second.RunPhaseStep();
    }
    m_stage.m_bEffectsStart = false;
    EXPECT_LE(StepUntilPhaseChanges(), 1); // 5 -> 6
    EXPECT_LE(StepUntilPhaseChanges(), 1); // 6 -> 7: nothing to wait for
    EXPECT_LE(StepUntilPhaseChanges(), 1); // 7 -> 8
    while (second.GetPhase() == 8) second.RunPhaseStep();
    EXPECT_EQ(Owners(), (std::vector<int>{kForce, kForce, kForce}));

    // Taken down before its end, it still leaves through its leaving.
    second.OnLeave(nullptr, nullptr);
    EXPECT_TRUE(m_stage.Saw("Destroy"));
    EXPECT_TRUE(m_stage.Saw("Leave"));
}

} // namespace
