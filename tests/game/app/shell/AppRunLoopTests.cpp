#include "engine/framework/FrameworkContext.h"
#include "engine/framework/RenderGraph.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/RunLoop.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/TaskGraphBuild.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "game/app/shell/AppLoopRenderer.h"
#include "game/app/shell/Application.h"
#include "game/app/shell/SceneRequest.h"
#include "game/services/scene/GameSceneObjects.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/NameDatabaseImage.h"
#include "tests/support/RenderNodeTestSupport.h"
#include "tests/support/TaskGraphFileWriter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr std::uint32_t kNames = 0x300;
constexpr std::uint32_t kNodeType = 0x6e0de;

// The application's run on a framework context holding the root task graph
// (a synchronisation entry -> Empty -> EndEmpty -> the entry) and a root
// render graph of one node, with the application's headless renderer.
class AppRunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace pelk;
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        m_context.SetRenderer(&m_renderer);
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
        ASSERT_TRUE(RegisterEmptyNodeTypes(&m_context));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kTaskGraphTypeHash, GetTaskGraphObjectTypeInfo()));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, 0x60985f9eu, GetRenderGraphObjectTypeInfo()));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kNodeType, &m_nodes));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        const std::uint32_t keys[] = {kRootTaskGraphHash, kRootRenderGraphHash, kNames};
        ASSERT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, nullptr, nullptr, 3));
        Slot(kRootTaskGraphHash)->m_pData = &m_taskGraph.m_index;
        Slot(kRootRenderGraphHash)->m_pData = &m_renderGraph.m_index;
        AddResourceReference(Slot(kNames), &m_context);
        Slot(kNames)->m_pData = &m_names.m_database;
        GetSceneRequestWord().store(kSceneRequestNone);
    }
    void TearDown() override
    {
        using namespace pelk;
        EXPECT_EQ(Slot(kRootTaskGraphHash)->GetUseCount(), 0u) << "the task graph was not released";
        EXPECT_EQ(m_context.Runner(), nullptr);
        Slot(kNames)->m_pData = nullptr;
        ReleaseResourceReference(Slot(kNames), &m_context);
        ReleaseResourceTableSlots(m_context.Resources(), &m_context);
        ReleaseTypeRegistry(&m_context);
        GetSceneRequestWord().store(kSceneRequestNone);
    }
    pelk::ResourceSlot* Slot(std::uint32_t nKey) { return pelk::FindResourceSlot(m_context.Resources(), nKey); }

    testsupport::CCountingAllocator m_allocator;
    pelk::CFrameworkContext m_context{nullptr};
    CAppLoopRenderer m_renderer;
    std::vector<std::string> m_nodeLog;
    testsupport::CLogRenderNodeType m_nodes{kNodeType, m_nodeLog};
    testsupport::SLoadedTaskGraphFile m_taskGraph{testsupport::WriteTaskGraphFile(
        {{1, 0, 0, {1}, {}}, {2, pelk::kEmptyNodeTypeHash, 0, {2}, {}}, {3, pelk::kEndEmptyNodeTypeHash, 0, {0}, {}}},
        0, kNames)};
    testsupport::SLoadedTaskGraphFile m_renderGraph{testsupport::WriteGraphFile(
        0x5047525fu, {{0, 0, 0, {1}, {}}, {1, kNodeType, 0, {}, {{5, 1, testsupport::kRenderNodeIdHash, {1, 0, 0, 0}}}}},
        kNames, 0)};
    testsupport::SNameDatabaseImage m_names{{testsupport::WriteNameRecord(1, {"Main"})}};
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
    std::thread requester([&app] {
        while (app.GetFrameTimes().Read().m_nCount < 3) std::this_thread::yield();
        app.SetExitRequestBit();
        app.SetExitRequestBit();
    });
    EXPECT_EQ(app.Run(), 1);
    requester.join();
    EXPECT_EQ(app.IsFinished(), 1);
    EXPECT_GE(app.GetFrameTimes().Read().m_nCount, 3u) << "one frame end per pass";
    EXPECT_EQ(app.GetStateWord(), kAppStateExitRequest) << "the first update cleared the camera reset";
    EXPECT_EQ(m_context.StateWord().load(), 0u) << "the loop ended and tore down";
    EXPECT_FALSE(pelk::RequestFrameworkStop(&m_context)) << "no loop runs any more";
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

} // namespace
