#include "engine/framework/FrameworkContext.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/framework/RunLoop.h"
#include "game/app/shell/AppLoopRenderer.h"
#include "host/gpu/HeadlessGpu.h"
#include "game/app/shell/Application.h"
#include "game/app/shell/SceneRequest.h"
#include "game/services/scene/GameSceneObjects.h"
#include "game/ui/PendingControlManager.h"
#include "tests/engine/platform/context/ContextTestSupport.h"
#include "tests/support/AppRunUntilExit.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/InMemoryRootGraphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The application's run on a framework context holding the in-memory root
// graphs, with the application's headless renderer.
class AppRunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        m_context.SetRenderer(&m_renderer);
        ASSERT_TRUE(m_graphs.Install(m_context));
        GetSceneRequestWord().store(kSceneRequestNone);
    }
    void TearDown() override
    {
        EXPECT_EQ(m_graphs.Slot(m_context, pelk::kRootTaskGraphHash)->GetUseCount(), 0u)
            << "the task graph was not released";
        EXPECT_EQ(m_context.Runner(), nullptr);
        m_graphs.Remove(m_context);
        GetSceneRequestWord().store(kSceneRequestNone);
    }

    testsupport::CCountingAllocator m_allocator;
    pelk::CFrameworkContext m_context{nullptr};
    CAppLoopRenderer m_renderer;
    testsupport::SInMemoryRootGraphs m_graphs;
};

// The run loop's passes run the application's update and frame end; the
// first one answers the camera-reset request; exit requests from another
// thread (two of them) end the loop once, and Run returns with the finished
// flag set.
TEST_F(AppRunLoopTest, UpdatesRunEachPassUntilTheExitRequestStopsTheLoop)
{
    CApp app;
    EXPECT_EQ(app.Run(), 0) << "no framework context yet";
    EXPECT_EQ(app.IsFinished(), 0);
    app.SetFrameworkContext(&m_context);
    EXPECT_EQ(testsupport::RunAppUntilExitRequested(app, 3), 1);
    EXPECT_EQ(app.IsFinished(), 1);
    EXPECT_GE(app.GetFrameTimes().Read().m_nCount, 3u) << "one frame end per pass";
    EXPECT_EQ(app.GetStateWord(), kAppStateExitRequest) << "the first update cleared the camera reset";
    EXPECT_EQ(m_context.StateWord().load(), 0u) << "the loop ended and tore down";
    EXPECT_FALSE(pelk::RequestFrameworkStop(&m_context)) << "no loop runs any more";
}

// With an initialised graphics device every pass is a frame on it: the
// bracket clears the back buffer and ends the frame (no render-target set
// left open), the frame's segment goes to the render thread, its side
// queue runs, and the back buffer is presented once a pass.
TEST_F(AppRunLoopTest, EachPassPresentsAFrameOnTheGraphicsDevice)
{
    contexttest::CTestAllocator contextAllocator;
    vexa::EngineContext* const pEngine = vexa::AcquireEngineContext(&contextAllocator, &contexttest::kNoFileService);
    ASSERT_NE(pEngine, nullptr);
    vexa::GraphicsDeviceSettings settings;
    vexa::CGraphicsDevice* const pDevice = vexa::CreateGraphicsDevice(&settings, nullptr);
    ASSERT_NE(pDevice, nullptr);
    vexa::DisplayMode mode;
    mode.m_nWidth = mode.m_nRequestedWidth = 320;
    mode.m_nHeight = mode.m_nRequestedHeight = 180;
    ASSERT_TRUE(vexa::InitializeGraphicsDevice(pDevice, &mode, nullptr));
    ASSERT_NE(pDevice->GetSegments(), nullptr);
    const std::uint64_t nPresents = pDevice->GetSwapChain()->PresentCount();
    const auto clears = [pDevice] {
        const std::vector<host::gpu::GpuCallRecord>& calls = *host::gpu::HeadlessCallRecord(pDevice->GetGpu());
        return std::count_if(calls.begin(), calls.end(), [](const host::gpu::GpuCallRecord& r) {
            return r.call == host::gpu::GpuCall::ClearRenderTargetView && r.result == host::gpu::Result::Ok;
        });
    };
    const auto nClears = clears();

    CApp app;
    app.SetFrameworkContext(&m_context);
    EXPECT_EQ(testsupport::RunAppUntilExitRequested(app, 3), 1);
    const std::uint64_t nFrames = app.GetFrameTimes().Read().m_nCount;
    EXPECT_GE(nFrames, 3u);
    EXPECT_EQ(pDevice->GetSwapChain()->PresentCount() - nPresents, nFrames) << "one present per pass";
    EXPECT_EQ(static_cast<std::uint64_t>(clears() - nClears), nFrames) << "one cleared frame per pass";
    EXPECT_EQ(pDevice->GetCurrentColorTargetCount(), 0u) << "every frame was ended";
    EXPECT_EQ(pDevice->GetSegments()->GetSideQueueDone(), pDevice->GetSegments()->GetSideQueueCount());
    vexa::ReleaseLocked(pDevice);
    EXPECT_EQ(vexa::GetGraphicsDevice(), nullptr);
    vexa::ReleaseLocked(pEngine);
}

// Without an application the renderer's pass does nothing; an update with
// an exit request and no running loop only notes it.
TEST_F(AppRunLoopTest, AnExitRequestedBeforeTheRunEndsTheFirstPass)
{
    m_renderer.BeginRunLoopPass(&m_context);
    CApp app;
    app.SetFrameworkContext(&m_context);
    app.SetExitRequestBit();
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(app.IsFinished(), 1);
    EXPECT_GE(app.GetFrameTimes().Read().m_nCount, 1u);
}

// Scene requests: none pending lets the game side run (0); a pending one
// without a scene to step it on stays posted (1) and the scene stays not
// ready.
TEST_F(AppRunLoopTest, ASceneRequestWithoutASceneStaysPosted)
{
    CApp app;
    EXPECT_EQ(app.ProcessSceneRequest(nullptr, &m_context, kSceneRequestNone), 0);
    for (std::int32_t nRequest : {kSceneRequestStageLoad, kSceneRequestMapStage, kSceneRequestUnload, 99}) {
        GetSceneRequestWord().store(nRequest);
        EXPECT_EQ(app.ProcessSceneRequest(nullptr, &m_context, nRequest), 1) << nRequest;
        EXPECT_EQ(GetSceneRequestWord().load(), nRequest) << "kept";
    }
    GetSceneRequestWord().store(kSceneRequestStageLoad);
    app.Update(nullptr, &m_context);
    EXPECT_EQ(GetSceneRequestWord().load(), kSceneRequestStageLoad);
    EXPECT_FALSE(app.IsSceneReady());
    EXPECT_EQ(app.GetStateWord(), 0u) << "the camera reset was taken even without a scene";
}

class CSteppingControl final : public IUiControl {
public:
    CSteppingControl(std::vector<int>& log, int nId) : m_log(log), m_nId(nId) {}
    void Draw() override {}
    void Update() override
    {
        m_log.push_back(m_nId);
        if (m_pRemove) GetControlManager().Remove(std::exchange(m_pRemove, nullptr));
    }
    IUiControl* m_pRemove = nullptr;

private:
    std::vector<int>& m_log;
    int m_nId;
};

// The UI's per-frame work runs on every pass, also while a scene request
// holds the game side back: each step once, the controls stepped layer by
// layer in registration order (one removed by an earlier control's step is
// skipped).
TEST_F(AppRunLoopTest, TheUiIsSteppedOnEveryPass)
{
    CControlManager& controls = GetControlManager();
    controls.Clear();
    controls.ResetFrameStepCounts();
    std::vector<int> stepped;
    CSteppingControl a(stepped, 1), b(stepped, 2), c(stepped, 3);
    ASSERT_TRUE(controls.Add(&a, 4));
    ASSERT_TRUE(controls.Add(&b, 1));
    ASSERT_TRUE(controls.Add(&c, 4));

    CApp app;
    app.Update(nullptr, &m_context);
    EXPECT_EQ(stepped, (std::vector<int>{2, 1, 3}));

    // A pending scene request: the states wait, the UI does not.
    GetSceneRequestWord().store(kSceneRequestStageLoad);
    stepped.clear();
    b.m_pRemove = &a;
    app.Update(nullptr, &m_context);
    EXPECT_EQ(stepped, (std::vector<int>{2, 3}));
    EXPECT_FALSE(controls.Contains(&a));
    using EStep = CControlManager::EFrameStep;
    for (const EStep step : {EStep::kHousekeeping, EStep::kHousekeeping2, EStep::kUpdate, EStep::kUpdateLayers,
                             EStep::kPostUpdate})
        EXPECT_EQ(controls.GetFrameStepCount(step), 2u) << static_cast<int>(step);

    controls.Clear();
    controls.ResetFrameStepCounts();
}

} // namespace
