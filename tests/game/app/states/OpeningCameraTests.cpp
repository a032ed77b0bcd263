// The opening camera flight: its phases and hold flag, the eased glide, pan,
// heading and return, and what it does without a camera or an animation.

#include "game/app/states/OpeningCamera.h"
#include "game/app/states/StrategyFirstExplain.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/TypeInfo.h"
#include "engine/objects/camera/PendingSceneCamera.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/app/shell/PendingAppMainCamera.h"
#include "game/data/records/FootholdData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/WorldQueries.h"
#include "game/map/PendingMapPresentation.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <cmath>

namespace {

using vexa::SQuaternion;
using vexa::SVector4;

// Hex heights that differ per hex, so the pan's height term shows.
class CSlopedOverlay final : public IMapOverlay {
public:
    vexa::SVector4 GetHexPositionWithHeight(int nHexId) const override
    {
        vexa::SVector4 p = IMapOverlay::GetHexPositionWithHeight(nHexId);
        p.y = static_cast<float>(nHexId % 1000);
        return p;
    }
};

void SetPoints(SOpeningCameraTable& table, int nCity, float ax, float az, float bx, float bz)
{
    auto& words = table.m_entries[static_cast<std::size_t>(nCity)].m_words;
    words = {std::bit_cast<std::int32_t>(ax), 0, std::bit_cast<std::int32_t>(az),
             std::bit_cast<std::int32_t>(bx), 0, std::bit_cast<std::int32_t>(bz)};
}

// A camera animation object of the framework: built in one step, its
// instance an int.
class CAnimationType final : public pelk::IObjectTypeInfo {
public:
    std::uint32_t EnumerateProperties(pelk::PropertyDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    std::string& GetTypeName(std::string& out) override { return out = "Animation"; }
    std::uint32_t GetTypeHash() override { return 0x2222; }
    std::uint32_t GetBaseTypeCount() override { return 0; }
    std::uint32_t GetBaseTypeHash(std::uint32_t) override { return 0; }
    bool CreateInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord,
                        const pelk::CreationParameterList*) override
    {
        pRecord->m_pInstance = new int(1);
        return true;
    }
    void DestroyInstance(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord* pRecord) override
    {
        ++m_nDestroyed;
        delete static_cast<int*>(pRecord->m_pInstance);
        pRecord->m_pInstance = nullptr;
    }
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(pelk::ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    bool BuildStep(pelk::CTask*, pelk::CFrameworkContext*, pelk::ObjectRecord*, std::uint32_t& nStage, bool&) override
    {
        ++m_nBuildSteps;
        nStage = 8;
        return true;
    }
    bool ExportParameters(void*, pelk::ObjectRecord*, std::uint32_t, pelk::CreationParameterList**) override
    {
        return false;
    }
    int m_nDestroyed = 0;
    int m_nBuildSteps = 0;
};

// A framework context whose name tree holds one built animation object
// under a name hash, as the scene's object database provides it.
class CFrameworkAnimation {
public:
    explicit CFrameworkAnimation(std::uint32_t nNameHash) : m_context(nullptr)
    {
        static constexpr vexa::SAllocationTag kTag{vexa::kTagFramework, 0, 0};
        EXPECT_TRUE(m_allocator.Init(1 << 22, 4));
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        EXPECT_TRUE(pelk::CreateObjectNameTree(&m_context, nullptr, &m_allocator, 16));
        m_pObject = new (m_allocator.AllocateZeroed(sizeof(pelk::ObjectRecord), &kTag)) pelk::ObjectRecord;
        m_pObject->m_pTypeInfo = &m_type;
        m_type.CreateInstance(nullptr, &m_context, m_pObject, nullptr);
        pelk::AddObjectReference(m_pObject); // ours
        pelk::AddObjectReference(m_pObject); // the slot's
        m_owner.m_pDatabaseFile = &m_file;
        m_pSlot = pelk::CreateObjectSlot(&m_owner, nullptr, &m_context, m_pObject, nullptr, nNameHash);
        EXPECT_NE(m_pSlot, nullptr);
    }
    ~CFrameworkAnimation()
    {
        if (m_pSlot) pelk::DestroyObjectSlotLocked(m_pSlot, nullptr, &m_context);
        pelk::ReleaseObjectReference(m_pObject, nullptr, &m_context);
        EXPECT_EQ(m_type.m_nDestroyed, 1);
    }
    pelk::CFrameworkContext* Context() { return &m_context; }
    pelk::ObjectRecord* Object() const { return m_pObject; }
    const CAnimationType& Type() const { return m_type; }

private:
    vexa::CMallocMemoryAllocator m_allocator;
    pelk::CFrameworkContext m_context;
    CAnimationType m_type;
    pelk::ObjectRecord* m_pObject = nullptr;
    pelk::ResourceSlot m_file;
    pelk::SceneDatabaseState m_owner;
    pelk::ObjectSlot* m_pSlot = nullptr;
};

class OpeningCameraTest : public worldbuild::CWorldBuilderTest {
protected:
    static constexpr int kHex1 = worldbuild::HexIdAt(10, 10);
    static constexpr int kHex2 = worldbuild::HexIdAt(20, 12);

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_pCity1 = &m_world.City(4, 3, kHex1);
        m_pCity2 = &m_world.City(9, 3, kHex2);
        ClearOpeningCameraTable(m_table);
        SetPoints(m_table, 4, 100000.0f, 80000.0f, 100000.0f, 70000.0f); // heading north
        SetPoints(m_table, 9, 150000.0f, 120000.0f, 160000.0f, 120000.0f); // heading east
        m_camera.SetWorldPosition({1000.0f, 2000.0f, 3000.0f, 1.0f});
        m_camera.SetWorldRotation({0.0f, 0.0f, 0.6f, 0.8f});
        m_camera.SetFieldOfView(0.7f);
        m_pOldCamera = SetAppMainCamera(&m_camera);
        m_pOldView = SetStrategyMapView(&m_view);
        m_pOldOverlay = SetMapOverlay(&m_overlay);
    }
    void TearDown() override
    {
        SetMapOverlay(m_pOldOverlay);
        SetStrategyMapView(m_pOldView);
        SetAppMainCamera(m_pOldCamera);
        CWorldBuilderTest::TearDown();
    }
    // Start as far as the camera goes (no framework: no animation object),
    // then the setup Start does once the animation is found.
    void Begin(CStrategyFirstCameraMotion& motion, const CCityData* pTarget2, float fSeconds = 1.0f)
    {
        EXPECT_FALSE(motion.Start(m_pCity1, pTarget2, nullptr));
        motion.Setup(m_pCity1, pTarget2, fSeconds, m_table);
        m_camera.SetFieldOfView(1.2f); // the animation's own lens
    }
    // Updates until the phase changes (at most nLimit); the updates run.
    static int RunPhase(CStrategyFirstCameraMotion& motion, int nLimit = 1000)
    {
        const int nPhase = motion.GetPhase();
        motion.ClearHold();
        int n = 0;
        while (motion.GetPhase() == nPhase && n < nLimit) {
            motion.Update(nullptr);
            ++n;
        }
        return n;
    }

    CCityData* m_pCity1 = nullptr;
    CCityData* m_pCity2 = nullptr;
    SOpeningCameraTable m_table;
    vexa::CSceneCamera m_camera;
    CStrategyMapView m_view;
    CSlopedOverlay m_overlay;
    vexa::CSceneCamera* m_pOldCamera = nullptr;
    CStrategyMapView* m_pOldView = nullptr;
    IMapOverlay* m_pOldOverlay = nullptr;
};

TEST_F(OpeningCameraTest, WithoutAnimationStartFailsAndUpdateWritesNothing)
{
    CStrategyFirstCameraMotion motion;
    EXPECT_FALSE(motion.Start(m_pCity1, m_pCity2, nullptr));
    EXPECT_EQ(motion.GetPhase(), 0);
    EXPECT_TRUE(motion.IsHeld());
    EXPECT_FALSE(motion.IsReady());
    for (int i = 0; i < CStrategyFirstCameraMotion::kFrameCountCount; ++i) EXPECT_EQ(motion.GetFrameCount(i), 0);
    ASSERT_NE(motion.GetCameraCtrl(), nullptr);
    EXPECT_EQ(m_view.GetOverrideCameraCtrl(), motion.GetCameraCtrl());
    EXPECT_TRUE(motion.GetCameraCtrl()->IsSynchronised());

    motion.ClearHold();
    for (int i = 0; i < 5; ++i) motion.Update(nullptr);
    EXPECT_EQ(m_camera.GetCommitCount(), 0u);
    EXPECT_EQ(motion.GetFrame(), 0);

    motion.Release(nullptr);
    EXPECT_EQ(m_view.GetOverrideCameraCtrl(), nullptr) << "the view keeps no deleted controller";
}

TEST_F(OpeningCameraTest, StartTakesTheAnimationByItsNameAndReleaseGivesItBack)
{
    // Another name only: not found, Start fails.
    CFrameworkAnimation other(0x1234);
    CStrategyFirstCameraMotion missing;
    EXPECT_FALSE(missing.Start(m_pCity1, m_pCity2, other.Context()));
    missing.Release(other.Context());

    CFrameworkAnimation animation(CStrategyFirstCameraMotion::kAnimationNameHash);
    const std::uint32_t nStrong = animation.Object()->GetStrongCount();
    CStrategyFirstCameraMotion motion;
    ASSERT_TRUE(motion.Start(m_pCity1, m_pCity2, animation.Context()));
    EXPECT_TRUE(motion.IsReady());
    EXPECT_GE(animation.Type().m_nBuildSteps, 1);
    EXPECT_EQ(animation.Object()->GetStrongCount(), nStrong + 1) << "one reference held, the acquisition given back";
    EXPECT_EQ(motion.GetFrameCount(1), 75);
    EXPECT_EQ(motion.GetTarget2(), m_pCity2);
    motion.Release(animation.Context());
    EXPECT_EQ(animation.Object()->GetStrongCount(), nStrong);
    EXPECT_EQ(m_view.GetOverrideCameraCtrl(), nullptr);
}

TEST_F(OpeningCameraTest, FirstTurnExplanationFliesToTheRulersHomeCity)
{
    CFrameworkAnimation animation(CStrategyFirstCameraMotion::kAnimationNameHash);
    m_world.SetPlayerForce(3);
    m_view.SetFlags(CStrategyMapView::kFlagExplained);

    // The ruler's home is city 9; without a valid home the flight goes to city 1.
    CCityData& city1 = m_world.City(1, 3, worldbuild::HexIdAt(30, 30));
    m_world.Area(20, 9, kHex2);
    CPersonData* const pRuler = m_world.Force(3).Record().GetRuler();
    ASSERT_NE(pRuler, nullptr);
    pRuler->SetHomeFootholdId(9);
    std::unique_ptr<CStrategyFirstExplain> pExplain(StartFirstExplain(animation.Context()));
    ASSERT_NE(pExplain, nullptr);
    ASSERT_NE(pExplain->GetMotion(), nullptr);
    EXPECT_EQ(pExplain->GetMotion()->GetTarget1(), m_pCity2);
    EXPECT_EQ(pExplain->GetStep(), 0);
    EXPECT_EQ(StrategyMapScene::GetPendingMode(), 0);
    EXPECT_EQ(GetMapInfoBaseManager()->GetDisplayFlags() & 2u, 2u);
    EXPECT_EQ(m_view.GetFlags() & CStrategyMapView::kFlagExplained, 0);
    pExplain->ReleaseMotion(animation.Context());

    pRuler->SetHomeFootholdId(0);
    pExplain.reset(StartFirstExplain(animation.Context()));
    ASSERT_NE(pExplain->GetMotion(), nullptr);
    EXPECT_EQ(pExplain->GetMotion()->GetTarget1(), &city1);
    pExplain->ReleaseMotion(animation.Context());

    // Headless: the same start without a camera drops the flight.
    SetAppMainCamera(nullptr);
    pExplain.reset(StartFirstExplain(animation.Context()));
    EXPECT_EQ(pExplain->GetMotion(), nullptr);
    EXPECT_TRUE(pExplain->QueryStep(1));
}

TEST_F(OpeningCameraTest, SetupFrameCountsTargetsAndCentre)
{
    CStrategyFirstCameraMotion motion;
    Begin(motion, m_pCity1, 5.01f);
    const int kExpected[] = {300, 75, 30, 60, 75, 30, 60, 75, 30};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(motion.GetFrameCount(i), kExpected[i]) << "D" << i;
    EXPECT_EQ(motion.GetTarget2(), nullptr) << "a second target equal to the first is dropped";
    EXPECT_EQ(motion.GetCentre(), (SVector4{117500.0f, static_cast<float>(kHex1 % 1000), 101500.0f, 0.0f}));

    CStrategyFirstCameraMotion two;
    Begin(two, m_pCity2);
    EXPECT_EQ(two.GetTarget2(), m_pCity2);
    EXPECT_EQ(two.GetCentre().y, static_cast<float>(kHex2 % 1000)) << "the height of target 2";
}

TEST_F(OpeningCameraTest, PhasesWithTwoTargetsAndWithOne)
{
    CStrategyFirstCameraMotion motion;
    Begin(motion, m_pCity2, 5.01f);
    for (int i = 0; i < 3; ++i) motion.Update(nullptr);
    EXPECT_EQ(motion.GetFrame(), 0) << "held after Start";
    EXPECT_EQ(m_camera.GetAnimationTime(), 0.0f);

    EXPECT_EQ(RunPhase(motion), 150) << "300 frames at 2 per update";
    EXPECT_EQ(motion.GetPhase(), 1);
    EXPECT_TRUE(motion.IsHeld());
    motion.Update(nullptr);
    EXPECT_EQ(motion.GetFrame(), 300);
    EXPECT_FLOAT_EQ(m_camera.GetAnimationTime(), 5.01f) << "from phase 1 on the animation stays at its end";

    EXPECT_EQ(RunPhase(motion), 75);
    EXPECT_EQ(motion.GetPhase(), 2);
    EXPECT_EQ(RunPhase(motion), 30);
    EXPECT_EQ(motion.GetPhase(), 3);
    const int nFrame = motion.GetFrame();
    motion.ClearHold();
    for (int i = 0; i < 10; ++i) motion.Update(nullptr);
    EXPECT_EQ(motion.GetFrame(), nFrame) << "the frame counter stands still in phase 3";
    EXPECT_EQ(motion.GetPhase(), 3);

    CStrategyFirstCameraMotion one;
    Begin(one, nullptr, 1.0f);
    EXPECT_EQ(RunPhase(one), 30);
    EXPECT_EQ(one.GetPhase(), 2) << "no second target: phase 1 is skipped";
    EXPECT_EQ(RunPhase(one), 30);
    EXPECT_EQ(one.GetPhase(), 3);
    one.Release(nullptr);
    motion.Release(nullptr);
}

TEST_F(OpeningCameraTest, GlideAndPanAreEasedThenFull)
{
    CStrategyFirstCameraMotion motion;
    Begin(motion, m_pCity2, 1.0f); // D0 = 60
    const SVector4 centre = motion.GetCentre();
    const float dx = 150000.0f - centre.x;
    const float dz = 120000.0f - centre.z;
    motion.ClearHold();
    for (int i = 0; i < 15; ++i) motion.Update(nullptr); // frame 30
    ASSERT_EQ(motion.GetFrame(), 30);
    const float fHalf = vexa::ComputeSin(0.5f * 1.5707964f);
    SVector4 t = motion.GetTranslation();
    EXPECT_FLOAT_EQ(t.x, dx * fHalf);
    EXPECT_FLOAT_EQ(t.z, dz * fHalf);
    EXPECT_EQ(t.y, 0.0f);
    // The camera stood at centre + translation of the frame it was drawn at.
    motion.Update(nullptr);
    EXPECT_NEAR(m_camera.GetWorldPosition().x, centre.x + dx * fHalf, 0.02f);

    while (motion.GetPhase() == 0) motion.Update(nullptr);
    ASSERT_EQ(motion.GetFrame(), 60);
    t = motion.GetTranslation();
    EXPECT_NEAR(t.x, dx, 0.5f) << "at frame 60 the ease is sin(pi/2)";

    motion.ClearHold();
    for (int i = 0; i < 10; ++i) motion.Update(nullptr); // frame 70, 10 pan frames
    const float fPan = CStrategyFirstCameraMotion::Ease(10, 75);
    t = motion.GetTranslation();
    EXPECT_FLOAT_EQ(t.x, dx + (100000.0f - 150000.0f) * fPan);
    EXPECT_FLOAT_EQ(t.y, static_cast<float>(kHex1 % 1000 - kHex2 % 1000) * fPan);
    EXPECT_FLOAT_EQ(t.z, dz + (80000.0f - 120000.0f) * fPan);
    motion.Release(nullptr);
}

TEST_F(OpeningCameraTest, HeadingTurnsTowardsTheTarget)
{
    // One target heading north (B - A = (0, -10000)): no turn. The second
    // target heads east (d = (10000, 0)): h = -acos(0) = -pi/2 once eased in.
    CStrategyFirstCameraMotion north;
    Begin(north, nullptr);
    north.ClearHold();
    for (int i = 0; i < 30; ++i) north.Update(nullptr);
    EXPECT_NEAR(north.GetYaw().y, 0.0f, 1e-6f);
    EXPECT_NEAR(north.GetYaw().w, 1.0f, 1e-6f);

    CStrategyFirstCameraMotion east;
    Begin(east, m_pCity2);
    east.ClearHold();
    for (int i = 0; i < 30; ++i) east.Update(nullptr); // frame 60: ease complete
    const SQuaternion yaw = east.GetYaw();
    EXPECT_NEAR(yaw.y, -std::sqrt(0.5f), 2e-5f);
    EXPECT_NEAR(yaw.w, std::sqrt(0.5f), 2e-5f);
    EXPECT_EQ(yaw.x, 0.0f);

    // Through the pan the heading turns to target 1's (north, h = 0).
    while (east.GetPhase() != 2) {
        if (east.IsHeld()) east.ClearHold();
        east.Update(nullptr);
    }
    EXPECT_NEAR(east.GetYaw().y, 0.0f, 2e-5f);
    east.Release(nullptr);
    north.Release(nullptr);
}

TEST_F(OpeningCameraTest, CityWithoutCameraPointsKeepsAFiniteHeading)
{
    ClearOpeningCameraTable(m_table); // A = B = 0 for every city
    CStrategyFirstCameraMotion motion;
    Begin(motion, m_pCity2);
    motion.ClearHold();
    for (int i = 0; i < 60; ++i) motion.Update(nullptr);
    const SQuaternion yaw = motion.GetYaw();
    EXPECT_EQ(yaw, SQuaternion::Identity());
    EXPECT_TRUE(std::isfinite(m_camera.GetWorldRotation().w));
    motion.Release(nullptr);
}

TEST_F(OpeningCameraTest, ReturnEndsOnTheSavedPose)
{
    CStrategyFirstCameraMotion motion;
    Begin(motion, m_pCity2, 1.0f);
    RunPhase(motion);
    RunPhase(motion);
    ASSERT_EQ(motion.GetPhase(), 2);
    EXPECT_NEAR(m_view.GetFieldOfViewOverride(), 1.2f, 1e-6f) << "the view renders with the camera's lens";
    motion.Update(nullptr); // held: no return blend yet
    EXPECT_GT(std::fabs(m_camera.GetWorldPosition().x - 1000.0f), 1000.0f);

    RunPhase(motion);
    ASSERT_EQ(motion.GetPhase(), 3);
    motion.Update(nullptr);
    EXPECT_NEAR(m_camera.GetWorldPosition().x, 1000.0f, 0.05f);
    EXPECT_NEAR(m_camera.GetWorldPosition().y, 2000.0f, 0.05f);
    EXPECT_NEAR(m_camera.GetWorldPosition().z, 3000.0f, 0.05f);
    const SQuaternion r = m_camera.GetWorldRotation();
    EXPECT_NEAR(r.z, 0.6f, 1e-4f);
    EXPECT_NEAR(r.w, 0.8f, 1e-4f);
    EXPECT_NEAR(m_camera.GetFieldOfView(), 0.7f, 1e-5f);
    EXPECT_NEAR(m_view.GetFieldOfViewOverride(), 0.7f, 1e-5f);
    EXPECT_TRUE(motion.GetCameraCtrl()->IsSynchronised());

    EXPECT_EQ(RestoreMapCameraAfterMotion(), &m_view);
    EXPECT_EQ(m_view.GetOverrideCameraCtrl(), nullptr);
    EXPECT_EQ(m_view.GetFieldOfViewOverride(), -1.0f);
    EXPECT_EQ(m_view.GetCameraCtrl().GetEventResetCount(), 1u);
    EXPECT_EQ(m_view.GetCameraCtrl().GetSyncedPosition()[0], m_camera.GetWorldPosition().x);
    motion.Release(nullptr);
}

TEST_F(OpeningCameraTest, NothingIsWrittenWhileAnotherControllerIsActiveOrWithoutCamera)
{
    CStrategyFirstCameraMotion motion;
    Begin(motion, m_pCity2);
    motion.ClearHold();
    CFirstExplainCameraCtrl other;
    m_view.SetOverrideCameraCtrl(&other);
    motion.Update(nullptr);
    EXPECT_EQ(m_camera.GetCommitCount(), 0u);
    EXPECT_EQ(motion.GetFrame(), 0);

    m_view.SetOverrideCameraCtrl(motion.GetCameraCtrl());
    SetAppMainCamera(nullptr);
    motion.Update(nullptr);
    EXPECT_EQ(motion.GetFrame(), 0);
    SetAppMainCamera(&m_camera);
    motion.Update(nullptr);
    EXPECT_EQ(motion.GetFrame(), 2);
    motion.Release(nullptr);
}

} // namespace
