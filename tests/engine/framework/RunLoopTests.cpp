#include "engine/framework/RunLoop.h"

#include "engine/framework/FrameHandOff.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/RenderGraph.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/TaskGraphBuild.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/HeadlessRenderer.h"
#include "tests/support/NameDatabaseImage.h"
#include "tests/support/RenderNodeTestSupport.h"
#include "tests/support/TaskGraphFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

constexpr std::uint32_t kNames = 0x300;
constexpr std::uint32_t kNodeType = 0x6e0de;

class CountingHook final : public IFrameworkHook {
public:
    explicit CountingHook(const testsupport::CHeadlessRenderer& renderer) : m_renderer(renderer) {}
    void Run(CFrameworkContext*) override { m_passes.push_back(m_renderer.m_nPasses.load()); }
    const testsupport::CHeadlessRenderer& m_renderer;
    std::vector<int> m_passes;
};

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        m_context.SetRenderer(&m_renderer);
        m_context.SetRunLoopHooks(&m_periodic, &m_exit);
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
        ASSERT_TRUE(RegisterEmptyNodeTypes(&m_context));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kTaskGraphTypeHash, GetTaskGraphObjectTypeInfo()));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, 0x60985f9eu, GetRenderGraphObjectTypeInfo()));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kNodeType, &m_nodes));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        const std::uint32_t keys[] = {kRootTaskGraphHash, kRootRenderGraphHash, kNames};
        ASSERT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, nullptr, nullptr, 3));
        // The root task graph: a synchronisation entry -> Empty -> EndEmpty
        // -> the entry; the root render graph: its root -> one node.
        Slot(kRootTaskGraphHash)->m_pData = &m_taskGraph.m_index;
        Slot(kRootRenderGraphHash)->m_pData = &m_renderGraph.m_index;
        AddResourceReference(Slot(kNames), &m_context);
        Slot(kNames)->m_pData = &m_names.m_database;
        m_nBaseline = m_allocator.GetLiveBlocks();
    }
    void TearDown() override
    {
        EXPECT_EQ(Slot(kRootTaskGraphHash)->GetUseCount(), 0u) << "the task graph was not released";
        EXPECT_EQ(Slot(kRootRenderGraphHash)->GetUseCount(), 0u) << "the render graph was not released";
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline);
        EXPECT_EQ(m_nodes.m_nCreated, m_nodes.m_nDestroyed);
        Slot(kNames)->m_pData = nullptr;
        ReleaseResourceReference(Slot(kNames), &m_context);
        ReleaseResourceTableSlots(m_context.Resources(), &m_context);
        ReleaseTypeRegistry(&m_context);
    }
    ResourceSlot* Slot(std::uint32_t nKey) { return FindResourceSlot(m_context.Resources(), nKey); }
    void Run() { RunFramework(&m_context, kRootTaskGraphHash, kRootRenderGraphHash, 1, 0x40000, true, true); }
    void StopAtPass(int nPass)
    {
        m_renderer.m_onPass = [nPass](CFrameworkContext* pContext, int n) {
            if (n == nPass) {
                EXPECT_TRUE(RequestFrameworkStop(pContext));
            }
        };
    }
    // What a finished loop leaves: nothing running, nothing committed, the
    // mode word as it was, the exit path taken once.
    void ExpectTornDown(std::uint32_t nMode)
    {
        EXPECT_EQ(m_context.StateWord().load(), 0u);
        EXPECT_EQ(m_context.Runner(), nullptr);
        EXPECT_EQ(m_context.CommittedObject(), nullptr);
        EXPECT_EQ(m_context.ModeWord().load(), nMode);
        EXPECT_EQ(m_context.Frames().m_nCommitInterval, 1u);
        EXPECT_EQ(m_renderer.m_nFrameResourcesReleased, 1);
        EXPECT_EQ(m_exit.m_passes.size(), 1u);
    }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    testsupport::CHeadlessRenderer m_renderer;
    CountingHook m_periodic{m_renderer};
    CountingHook m_exit{m_renderer};
    std::vector<std::string> m_nodeLog;
    testsupport::CLogRenderNodeType m_nodes{kNodeType, m_nodeLog};
    testsupport::SLoadedTaskGraphFile m_taskGraph{datawriters::WriteTaskGraphFile(
        {{1, 0, 0, {1}, {}}, {2, kEmptyNodeTypeHash, 0, {2}, {}}, {3, kEndEmptyNodeTypeHash, 0, {0}, {}}}, 0, kNames)};
    testsupport::SLoadedTaskGraphFile m_renderGraph{datawriters::WriteGraphFile(
        0x5047525fu, {{0, 0, 0, {1}, {}}, {1, kNodeType, 0, {}, {{5, 1, testsupport::kRenderNodeIdHash, {1, 0, 0, 0}}}}},
        kNames, 0)};
    testsupport::SNameDatabaseImage m_names{{testsupport::WriteNameRecord(1, {"Main"})}};
    std::int64_t m_nBaseline = 0;
};

TEST_F(RunLoopTest, ALoopThatCannotStartReturnsAtOnce)
{
    struct Case {
        const char* m_pszWhat;
        std::uint32_t m_nState;
        bool m_bRenderer;
        std::uint32_t m_nStateAfter;
    };
    const Case cases[] = {
        {"already running: bit 19 stays", kContextStateRunLoopStarted, true,
         kContextStateRunLoopStarted | kContextStateRunLoopActive},
        {"type registration open", kContextStateTypeRegistrationOpen, true, kContextStateTypeRegistrationOpen},
        {"packages being registered", kContextStatePackagesRegistering, true, kContextStatePackagesRegistering},
        {"no renderer", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszWhat);
        m_context.StateWord().store(c.m_nState);
        m_context.SetRenderer(c.m_bRenderer ? &m_renderer : nullptr);
        Run();
        EXPECT_EQ(m_context.StateWord().load(), c.m_nStateAfter);
        EXPECT_EQ(Slot(kRootTaskGraphHash)->GetUseCount(), 0u) << "nothing was created";
    }
    m_context.StateWord().store(0);
    m_context.SetRenderer(&m_renderer);

    // A render graph that builds without instance ends the call before the
    // runner starts: no pass, no exit sequence.
    m_nodes.m_bRefuse = true;
    Run();
    EXPECT_EQ(m_renderer.m_nPasses.load(), 0);
    EXPECT_EQ(m_renderer.m_nFrameResourcesReleased, 0);
    EXPECT_EQ(m_context.StateWord().load(), 0u);
    m_nodes.m_bRefuse = false;
    RunFramework(&m_context, kRootTaskGraphHash, 0x999, 1, 0x40000, false, false);
    EXPECT_EQ(m_context.StateWord().load(), 0u) << "a render graph not in the table";
}

TEST_F(RunLoopTest, IdlePassesWakeTheSchedulerEverySixteenthPassUntilTheExplicitStop)
{
    const std::uint32_t nMode = m_context.ModeWord().load();
    StopAtPass(50);
    Run();
    EXPECT_GE(m_renderer.m_nPasses.load(), 50);
    ASSERT_GE(m_periodic.m_passes.size(), 3u);
    EXPECT_EQ(std::vector<int>(m_periodic.m_passes.begin(), m_periodic.m_passes.begin() + 3),
              (std::vector<int>{17, 33, 49}));
    EXPECT_TRUE(m_nodeLog.empty()) << "the renderer draws nothing on the main thread";
    ExpectTornDown(nMode);
    EXPECT_FALSE(RequestFrameworkStop(&m_context)) << "no loop runs any more";
}

TEST_F(RunLoopTest, AStopThroughTheStateWordEndsTheLoopWithoutHanging)
{
    const std::uint32_t nMode = m_context.ModeWord().load();
    m_renderer.m_onPass = [](CFrameworkContext* pContext, int n) {
        if (n == 5) pContext->StateWord().fetch_or(kContextStateStopRequested);
    };
    Run();
    ExpectTornDown(nMode);
}

TEST_F(RunLoopTest, FramesRenderedOnTheMainThreadEachWakeTheScheduler)
{
    m_renderer.m_bMainThreadRender = true;
    StopAtPass(10);
    Run();
    EXPECT_GE(m_renderer.m_nPresented, 10);
    EXPECT_EQ(static_cast<int>(m_periodic.m_passes.size()), m_renderer.m_nPresented)
        << "one wake-up per rendered frame";
    EXPECT_EQ(m_nodeLog.front(), "run 1");
}

} // namespace
} // namespace pelk
