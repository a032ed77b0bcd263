#include "engine/framework/FrameHandOff.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/LockWords.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/RenderGraph.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TaskGraph.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/Tasks.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/context/TimingStats.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/HeadlessRenderer.h"
#include "tests/support/NameDatabaseImage.h"
#include "tests/support/RenderNodeTestSupport.h"
#include "tests/support/TaskGraphFileWriter.h"
#include "tests/support/TestObjectType.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelk {
namespace {

constexpr std::uint32_t kFramedHash = 0x7301;

// Objects whose type makes frame packets that log what happens to them.
class CFramedType final : public testsupport::CTestObjectType, public IFramePacketSource {
public:
    CFramedType() : CTestObjectType(kFramedHash, "Framed") {}

    IFramePacket* CreateFramePacket(void*, CTask*, CFrameworkContext*, std::uint8_t nFrame) override
    {
        return new CPacket(*this, nFrame);
    }

    // Packets are disposed on the building thread and displayed on the
    // display thread.
    void Log(std::string entry)
    {
        const std::lock_guard lock(m_logLock);
        m_log.push_back(std::move(entry));
    }
    std::vector<std::string> m_log;
    std::mutex m_logLock;
    std::atomic<bool> m_bCommitsWait{false};

private:
    class CPacket final : public IFramePacket {
    public:
        CPacket(CFramedType& type, std::uint8_t nFrame) : m_type(type), m_nFrame(nFrame) {}
        void Dispose(CTask*, CFrameworkContext*) override
        {
            m_type.Log("dispose " + std::to_string(m_nFrame));
            delete this;
        }
        std::uint8_t GetFrameNumber() override { return m_nFrame; }
        void StartDisplay(void*&, std::uint8_t&, IFramePacket*&) override
        {
            m_type.Log("display " + std::to_string(m_nFrame));
        }
        void Finish() override { m_type.Log("finish " + std::to_string(m_nFrame)); }
        bool MustCommitWait(std::uint8_t, bool) override { return m_type.m_bCommitsWait; }

    private:
        CFramedType& m_type;
        std::uint8_t m_nFrame;
    };
};

class FrameHandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        m_context.SetRenderer(&m_renderer);
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 4));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kFramedHash, &m_type));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        m_pObject = CreateFrameworkObject(&m_context, nullptr, &m_type, {}, nullptr);
        ASSERT_NE(m_pObject, nullptr);
    }
    void TearDown() override
    {
        ReleaseCommittedFrameState(&m_context);
        for (IFramePacket** pp : {&m_context.PacketUnderConstruction(), &m_context.QueuedPacket()})
            if (*pp) (*pp)->Dispose(nullptr, &m_context);
        if (ObjectRecord* pCommitted = m_context.CommittedObject()) ReleaseObjectReference(pCommitted, nullptr, &m_context);
        ReleaseObjectReference(m_pObject, nullptr, &m_context);
        ReleaseTypeRegistry(&m_context);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }
    // One frame built and committed; the log of what happened to packets.
    void Frame(ObjectRecord* pObject)
    {
        BeginFramePacket(&m_context, nullptr, m_pObject);
        CommitToNextRender(&m_context, nullptr, pObject);
    }
    std::vector<std::string> TakeLog() { return std::exchange(m_type.m_log, {}); }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    testsupport::CHeadlessRenderer m_renderer;
    CFramedType m_type;
    ObjectRecord* m_pObject = nullptr;
};

TEST_F(FrameHandOffTest, EveryCommitIntervalthCommitQueuesItsPacket)
{
    EXPECT_EQ(m_context.Frames().m_nFrame, 2u);
    Frame(m_pObject);
    EXPECT_EQ(m_context.CommittedObject(), m_pObject);
    EXPECT_EQ(m_pObject->GetStrongCount(), 2u) << "the commitment holds its own reference";
    ASSERT_NE(m_context.QueuedPacket(), nullptr);
    EXPECT_EQ(m_context.QueuedPacket()->GetFrameNumber(), 2u);
    Frame(nullptr);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"dispose 2"}) << "interval 1: the older queued packet goes";
    EXPECT_EQ(m_context.Frames().m_nLastCommitted, 3u);

    m_context.Frames().m_nCommitInterval = 3;
    m_context.Frames().m_nCommitCounter = 0;
    Frame(nullptr);
    Frame(nullptr);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dispose 4", "dispose 5"})) << "skipped commits drop their packets";
    Frame(nullptr);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"dispose 3"}) << "the third queues, replacing frame 3";
    EXPECT_EQ(m_context.QueuedPacket()->GetFrameNumber(), 6u);
    EXPECT_EQ(m_context.Frames().m_nLastCommitted, 6u);

    const std::uint32_t nWord = m_pObject->m_nReferenceWord.load();
    m_context.Frames().m_nCommitInterval = 1;
    m_context.Frames().m_nFrame = 255;
    CommitToNextRender(&m_context, nullptr, m_pObject);
    EXPECT_EQ(m_pObject->m_nReferenceWord.load(), nWord) << "committing the committed object changes no count";
    EXPECT_EQ(m_context.Frames().m_nFrame, 1u) << "255 wraps to 1, never 0";
    EXPECT_EQ(m_context.Frames().m_nLastCommitted, 255u);
    EXPECT_EQ(m_context.QueuedPacket(), nullptr) << "a commit without a packet queues none";
}

TEST_F(FrameHandOffTest, ANewCommittedObjectReleasesTheOldOneAndTheRequestWordIsServed)
{
    ObjectRecord* const pOther = CreateFrameworkObject(&m_context, nullptr, &m_type, {}, nullptr);
    Frame(m_pObject);
    m_context.RenderRequestWord().store(3); // a renderer request and finish-first
    Frame(pOther);
    EXPECT_EQ(m_pObject->GetStrongCount(), 1u) << "the old commitment's reference is released";
    EXPECT_EQ(pOther->GetStrongCount(), 2u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"finish 3", "dispose 2"}));
    EXPECT_EQ(m_context.RenderRequestWord().load(), 0u);
    ReleaseObjectReference(pOther, nullptr, &m_context);
}

TEST_F(FrameHandOffTest, TakingTheQueuedPacketForDisplay)
{
    void* pInstance = &m_type;
    std::uint8_t nFrame = 9;
    IFramePacket* pPacket = reinterpret_cast<IFramePacket*>(&m_type);
    EXPECT_FALSE(TakeQueuedFramePacket(&m_context, &pInstance, &nFrame, &pPacket, 0)) << "nothing committed";
    EXPECT_EQ(pInstance, nullptr);
    EXPECT_EQ(nFrame, 0u);
    EXPECT_EQ(pPacket, nullptr);

    Frame(m_pObject); // frame 2 queued
    EXPECT_TRUE(TakeQueuedFramePacket(&m_context, &pInstance, &nFrame, &pPacket, 0));
    EXPECT_EQ(pInstance, m_pObject->m_pInstance);
    EXPECT_EQ(nFrame, 2u);
    ASSERT_NE(pPacket, nullptr);
    EXPECT_EQ(pPacket->GetFrameNumber(), 2u);
    EXPECT_EQ(m_context.Frames().m_nDisplayed, 2u);
    EXPECT_FALSE(TakeQueuedFramePacket(&m_context, &pInstance, &nFrame, &pPacket, 0)) << "the current frame stays";
    EXPECT_EQ(pPacket, m_context.DisplayedPacket());

    CommitToNextRender(&m_context, nullptr, nullptr); // frame 3 committed without a packet
    EXPECT_TRUE(TakeQueuedFramePacket(&m_context, &pInstance, &nFrame, &pPacket, 0)) << "the stale one goes";
    EXPECT_EQ(pPacket, nullptr);
    EXPECT_TRUE(TakeQueuedFramePacket(&m_context, &pInstance, &nFrame, &pPacket, 0)) << "nothing displayed";
    Frame(nullptr);
    EXPECT_TRUE(TakeQueuedFramePacket(&m_context, &pInstance, &nFrame, &pPacket, 0));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"display 2", "dispose 2", "display 4"}));
}

TEST_F(FrameHandOffTest, ACommitWaitsForTheDisplaySideToTakeTheQueuedPacket)
{
    Frame(m_pObject);
    m_type.m_bCommitsWait = true;
    std::atomic<bool> bCommitted{false};
    std::thread builder([&] {
        Frame(nullptr);
        bCommitted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(bCommitted) << "frame 2 is still queued";
    std::uint8_t nFrame = 0;
    EXPECT_TRUE(TakeQueuedFramePacket(&m_context, nullptr, &nFrame, nullptr, kContextStateFramePacketLock));
    builder.join();
    EXPECT_EQ(nFrame, 3u) << "the display side took frame 2, then the waiting commit went on";
    EXPECT_EQ(m_context.QueuedPacket()->GetFrameNumber(), 3u);
}

TEST_F(FrameHandOffTest, ParkingAsksTheRunnerAndResumingWaitsForItsWorkers)
{
    EXPECT_FALSE(IsTaskGraphParked(&m_context));
    RequestTaskGraphPark(&m_context);
    EXPECT_NE(m_context.StateWord().load() & kContextStateParkRequested, 0u);
    EXPECT_FALSE(IsTaskGraphParked(&m_context)) << "no runner";
    TaskGraphRunner runner;
    m_context.Runner() = &runner;
    EXPECT_FALSE(IsTaskGraphParked(&m_context));
    runner.m_nStateWord.store(kRunnerAllParked);
    EXPECT_TRUE(IsTaskGraphParked(&m_context));
    std::thread workers([&] {
        while (m_context.StateWord().load() & kContextStateParkRequested) std::this_thread::yield();
        runner.m_nStateWord.store(0);
    });
    ResumeTaskGraph(&m_context);
    EXPECT_EQ(runner.m_nStateWord.load(), 0u) << "resumed only once the workers went on";
    workers.join();
    m_context.Runner() = nullptr;

    EXPECT_TRUE(EndRunLoopState(&m_context));
    m_context.StateWord().fetch_or(kContextStateRunLoopStarted | kContextStateRunLoopActive);
    EXPECT_FALSE(EndRunLoopState(&m_context));
    EXPECT_NE(m_context.StateWord().load() & kContextStateRunLoopActive, 0u);
    m_context.StateWord().store(0);

    FlushRenderer(&m_context, 1);
    m_renderer.m_bLockable = false;
    FlushRenderer(&m_context, 0);
    EXPECT_EQ(m_renderer.m_log, std::vector<std::string>{"flush 1"}) << "no flush without the rendering lock";
}

// The object that hears of a resynchronisation.
class CResyncType final : public testsupport::CTestObjectType, public IFrameResyncTarget {
public:
    CResyncType() : CTestObjectType(0x7302, "Resync") {}
    void OnFramesResynchronised(void*, CFrameworkContext*) override { ++m_nCalls; }
    std::atomic<int> m_nCalls{0};
};

TEST_F(FrameHandOffTest, AResynchronisationParksTheGraphAndWaitsForAFreshFrame)
{
    ASSERT_TRUE(CreateObjectNameTree(&m_context, nullptr, &m_allocator, 8));
    CResyncType resync;
    ObjectRecord* const pListener = CreateFrameworkObject(&m_context, nullptr, &resync, {}, nullptr);
    SceneDatabaseState owner;
    ObjectSlot* const pSlot = CreateObjectSlot(&owner, nullptr, &m_context, pListener, nullptr, kFrameResyncObjectHash);
    ASSERT_NE(pSlot, nullptr);

    // A graph that builds a frame per pass and parks when asked, as the
    // runner does at its frame boundary.
    TaskGraphRunner runner;
    runner.m_nStateWord.store(kRunnerRunning);
    m_context.Runner() = &runner;
    m_renderer.m_bMainThreadRender = true;
    Frame(m_pObject);
    std::atomic<bool> bStop{false};
    std::atomic<int> nParks{0};
    std::thread graph([&] {
        while (!bStop) {
            if (m_context.StateWord().load() & kContextStateParkRequested) {
                ++nParks;
                runner.m_nStateWord.fetch_or(kRunnerAllParked);
                while ((m_context.StateWord().load() & kContextStateParkRequested) && !bStop) std::this_thread::yield();
                runner.m_nStateWord.fetch_and(~kRunnerAllParked);
            }
            Frame(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ResynchroniseRenderFrames(&m_context);
    EXPECT_EQ(nParks.load(), 1) << "the commit after the request parked the graph once";
    EXPECT_EQ(resync.m_nCalls.load(), 1);
    EXPECT_EQ(m_context.StateWord().load() & (kContextStateResyncRequested | kContextStateParkAtCommit |
                                              kContextStateParkRequested),
              0u);
    {
        AcquireBitLock(m_context.StateWord(), kContextStateFramePacketLock);
        ASSERT_NE(m_context.DisplayedPacket(), nullptr) << "it returned with a frame on display";
        EXPECT_EQ(m_context.Frames().m_nDisplayed, m_context.DisplayedPacket()->GetFrameNumber());
        ReleaseBitLock(m_context.StateWord(), kContextStateFramePacketLock);
    }
    bStop = true;
    graph.join();
    m_context.Runner() = nullptr;
    DestroyObjectSlotLocked(pSlot, nullptr, &m_context);
    EXPECT_EQ(resync.Live(), 0);
    DestroyObjectNameTree(&m_context);
}

// ---- Rendering a committed render graph ---------------------------------------

constexpr std::uint32_t kNodeType = 0x6e0de;
constexpr std::uint32_t kGraphFile = 0x100;
constexpr std::uint32_t kNames = 0x200;

class RenderPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        m_context.SetRenderer(&m_renderer);
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 4));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kRenderGraphTypeHash, GetRenderGraphObjectTypeInfo()));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kNodeType, &m_nodes));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        const std::uint32_t keys[] = {kGraphFile, kNames};
        ASSERT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, nullptr, nullptr, 2));
        ResourceSlot* const pNames = FindResourceSlot(m_context.Resources(), kNames);
        AddResourceReference(pNames, &m_context);
        pNames->m_pData = &m_names.m_database;
        m_context.SetProfilerRecords(m_records.data(), static_cast<std::uint32_t>(m_records.size()));
    }
    void TearDown() override
    {
        CommitToNextRender(&m_context, nullptr, nullptr);
        ReleaseCommittedFrameState(&m_context);
        if (ObjectRecord* pCommitted = std::exchange(m_context.CommittedObject(), nullptr))
            ReleaseObjectReference(pCommitted, nullptr, &m_context);
        ResourceSlot* const pNames = FindResourceSlot(m_context.Resources(), kNames);
        pNames->m_pData = nullptr;
        ReleaseResourceReference(pNames, &m_context);
        ReleaseResourceTableSlots(m_context.Resources(), &m_context);
        ReleaseTypeRegistry(&m_context);
        EXPECT_EQ(m_nodes.m_nCreated, m_nodes.m_nDestroyed);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }
    // Commits a render graph over the nodes: root -> node 1 -> ... -> node n.
    void CommitChain(std::uint32_t nNodes)
    {
        std::vector<datawriters::STaskGraphNodeSpec> specs = {{0, 0, 0, {1}, {}}};
        for (std::uint32_t i = 1; i <= nNodes; ++i) {
            std::vector<std::uint32_t> next;
            if (i < nNodes) next.push_back(i + 1);
            specs.push_back({i, kNodeType, 0, next, {{5, 1, testsupport::kRenderNodeIdHash,
                                                      {static_cast<std::uint8_t>(i), 0, 0, 0}}}});
        }
        m_file = std::make_unique<testsupport::SLoadedTaskGraphFile>(
            datawriters::WriteGraphFile(0x5047525fu, specs, kNames, 0));
        FindResourceSlot(m_context.Resources(), kGraphFile)->m_pData = &m_file->m_index;
        ObjectRecord* const pGraph = CreateRenderGraphObject(&m_context, nullptr, kGraphFile);
        ASSERT_NE(pGraph, nullptr);
        CommitToNextRender(&m_context, nullptr, pGraph); // built and ordered here
        ReleaseObjectReference(pGraph, nullptr, &m_context);
    }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    testsupport::CHeadlessRenderer m_renderer;
    std::vector<std::string> m_nodeLog;
    testsupport::CLogRenderNodeType m_nodes{kNodeType, m_nodeLog};
    testsupport::SNameDatabaseImage m_names{{testsupport::WriteNameRecord(2, {"Sky"})}};
    std::vector<TimingStats> m_records = std::vector<TimingStats>(60);
    std::unique_ptr<testsupport::SLoadedTaskGraphFile> m_file;
};

TEST_F(RenderPassTest, EveryFourthRenderedNodeEndsABatchAndEveryNodeIsFollowedUp)
{
    m_nodes.m_notRendering = {3};
    CommitChain(9);
    m_renderer.m_log.clear();
    EXPECT_TRUE(RenderCommittedFrame(&m_context, nullptr, 1));
    EXPECT_EQ(m_nodeLog, (std::vector<std::string>{"run 1", "run 2", "run 3", "run 4", "run 5", "run 6", "run 7",
                                                   "run 8", "run 9"}));
    std::vector<std::string> expected = {"flush 0", "after -"}; // the root
    for (std::uint32_t i = 1; i <= 9; ++i) {
        // Node 3 did not render: the 4th rendered node is node 5, the 8th node 9.
        if (i == 5 || i == 9) expected.push_back("batch");
        expected.push_back(i == 2 ? "after Sky" : "after -");
    }
    expected.push_back("finish frame 2 with 8");
    EXPECT_EQ(m_renderer.m_log, expected);
    EXPECT_EQ(m_renderer.m_nPresented, 1);
    EXPECT_EQ(m_records[1].m_nCount, 1u) << "the render time is recorded";
    EXPECT_EQ(m_records[2].m_nCount, 1u) << "with the present";

}

TEST_F(RenderPassTest, ProfiledNodesRunInsideMarkersNamedByNameOrTypeHash)
{
    m_context.ModeWord().fetch_or(kContextModeAssignRenderProfiles);
    CommitChain(2);
    m_renderer.m_log.clear();
    EXPECT_TRUE(RenderCommittedFrame(&m_context, nullptr, 1));
    EXPECT_EQ(m_renderer.m_log, (std::vector<std::string>{"flush 0", "after -", "marker 0x0006e0de", "end marker", "after -",
                                                          "marker Sky", "end marker", "after Sky",
                                                          "finish frame 2 with 2"}));
    EXPECT_STREQ(m_records[5].m_pszName, "Sky") << "list order: the last record first";
    EXPECT_EQ(m_records[5].m_nCount, 1u) << "each node's run is timed";
    m_context.ModeWord().fetch_and(~kContextModeAssignRenderProfiles);
}

} // namespace
} // namespace pelk
