#include "engine/framework/PendingTaskNodes.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkObjectTypes.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/TaskGraphFileWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace pelk {
namespace {

// A Frame object and an Empty object under names in the object name tree.
class FrameSyncNodeTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kFrameName = 0xf7a3e;
    static constexpr std::uint32_t kEmptyName = 0xe3;

    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        ASSERT_TRUE(CreateObjectNameTree(&m_context, nullptr, &m_allocator, 32));
        m_owner.m_pDatabaseFile = &m_file;
        const std::uint32_t nFps = 200;
        const CreationParameter fps{0x05000001u, kFramePerSecondHash, nullptr, nullptr, &nFps};
        m_pFrame = Named(GetFrameObjectTypeInfo(), {1, &fps}, kFrameName);
        Named(GetEmptyObjectTypeInfo(), {}, kEmptyName);
    }
    void TearDown() override
    {
        while (m_owner.m_pFirstSlot != nullptr)
            DestroyObjectSlotLocked(m_owner.m_pFirstSlot, nullptr, &m_context);
        DestroyObjectNameTree(&m_context);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }
    ObjectRecord* Named(IObjectTypeInfo* pType, const CreationParameterList& params, std::uint32_t nName)
    {
        ObjectRecord* pRecord = CreateFrameworkObject(&m_context, nullptr, pType, params, nullptr);
        CreateObjectSlot(&m_owner, nullptr, &m_context, pRecord, nullptr, nName);
        return pRecord;
    }
    ITaskNode* CreateNode(std::uint32_t nFrameName, std::uint8_t nFlag)
    {
        const CreationParameter entries[] = {
            {0x01000001u, kFrameSyncFlagHash, nullptr, nullptr, &nFlag},
            {0x05000001u, kFrameParamObjectNameHashHash, nullptr, nullptr, &nFrameName},
        };
        return GetFrameSyncNodeTypeInfo()->CreateNode(nullptr, &m_context, {2, entries});
    }
    CFrameClock& Clock() { return *static_cast<CFrameClock*>(m_pFrame->m_pInstance); }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    SceneDatabaseState m_owner;
    ResourceSlot m_file;
    ObjectRecord* m_pFrame = nullptr;
};

TEST_F(FrameSyncNodeTest, TheTypeDescribesItselfByItsPathAndProperties)
{
    CFrameSyncNodeTypeInfo* pType = GetFrameSyncNodeTypeInfo();
    EXPECT_EQ(pType->GetTypeHash(), ComputeNameHash("TypeInfo::TaskNode::Util::FrameSync"));
    PropertyDescriptor properties[3];
    ASSERT_EQ(pType->EnumerateProperties(properties, 3, 0), 2u);
    for (const PropertyDescriptor& property : {properties[0], properties[1]})
        EXPECT_EQ(property.m_nNameHash, ComputeNameHash(property.m_pszName)) << property.m_pszName;
    EXPECT_EQ(properties[0].m_nFlags, 0x01000001u) << "Flag is one byte";
}

TEST_F(FrameSyncNodeTest, CreationNeedsAFrameObjectOfThatName)
{
    struct Case {
        const char* what;
        std::uint32_t nName;
    };
    const Case cases[] = {{"no object of that name", 0x999}, {"not a Frame object", kEmptyName}, {"no name", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CreateNode(c.nName, 0), nullptr) << c.what;
    const std::uint32_t nStrong = m_pFrame->GetStrongCount();
    ITaskNode* pNode = CreateNode(kFrameName, 0);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(m_pFrame->GetStrongCount(), nStrong + 1) << "the node holds its Frame object";
    m_allocator.FailAfter(0);
    EXPECT_EQ(CreateNode(kFrameName, 0), nullptr);
    m_allocator.FailAfter(-1);
    EXPECT_EQ(m_pFrame->GetStrongCount(), nStrong + 1) << "a refused node gave its reference back";
    GetFrameSyncNodeTypeInfo()->DestroyNode(nullptr, &m_context, pNode);
    EXPECT_EQ(m_pFrame->GetStrongCount(), nStrong);
}

TEST_F(FrameSyncNodeTest, EachRunWaitsOutTheFrameAndAdvancesTheClock)
{
    // Without an engine context the counter counts milliseconds: a frame at
    // 200 per second is 5 ticks.
    for (const std::uint32_t nFlagBits : {0u, kFrameSyncFixedStep}) {
        const auto nFlag = static_cast<std::uint8_t>(nFlagBits);
        SCOPED_TRACE(static_cast<int>(nFlag));
        ITaskNode* pNode = CreateNode(kFrameName, nFlag);
        ASSERT_NE(pNode, nullptr);
        pNode->Execute(nullptr); // a start to measure from
        for (int nRun = 0; nRun < 3; ++nRun) {
            const std::uint64_t nBefore = Clock().m_anClockCount[0];
            const float fStepBefore = Clock().m_afDeltaTime[0];
            pNode->Execute(nullptr);
            const CFrameClock& clock = Clock();
            EXPECT_EQ(clock.m_anClockCount[1], nBefore) << "the history moved on";
            EXPECT_EQ(clock.m_afDeltaTime[1], fStepBefore);
            const std::uint64_t nElapsed = clock.m_anClockCount[0] - clock.m_anClockCount[1];
            EXPECT_GE(nElapsed, 5u) << "the frame was paced";
            const float fStep = nFlag != 0 ? 1.0f / 200.0f : static_cast<float>(nElapsed) / 1000.0f;
            EXPECT_FLOAT_EQ(clock.m_afDeltaTime[0], fStep);
            EXPECT_LE(clock.m_afDeltaTimeReal[0], static_cast<float>(nElapsed) / 1000.0f)
                << "the real time is measured at the arrival, before the wait";
        }
        GetFrameSyncNodeTypeInfo()->DestroyNode(nullptr, &m_context, pNode);
    }
}

TEST_F(FrameSyncNodeTest, InAGraphOnTheRunnerItPacesEveryFrame)
{
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
    ASSERT_TRUE(RegisterTypeInfo(&m_context, kFrameSyncNodeTypeHash, GetFrameSyncNodeTypeInfo()));
    ASSERT_TRUE(RegisterTypeInfo(&m_context, kTaskGraphTypeHash, GetTaskGraphObjectTypeInfo()));
    ASSERT_TRUE(EndTypeRegistration(&m_context));
    const std::uint32_t keys[] = {0x100};
    ASSERT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, nullptr, nullptr, 1));
    ResourceSlot* pFileSlot = FindResourceSlot(m_context.Resources(), 0x100);

    // entry -> FrameSync (fixed steps, the Frame object at 200 per second) -> entry
    auto u32 = [](std::uint32_t n) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                         static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    };
    const std::vector<datawriters::STaskGraphNodeSpec> nodes = {
        {0, 0, 0, {1}, {}},
        {1, kFrameSyncNodeTypeHash, 0, {0},
         {{1, 1, kFrameSyncFlagHash, {1}}, {5, 1, kFrameParamObjectNameHashHash, u32(kFrameName)}}},
    };
    testsupport::SLoadedTaskGraphFile file(datawriters::WriteTaskGraphFile(nodes, 0));
    ObjectRecord* pGraph = CreateTaskGraphObject(&m_context, nullptr, 0x100);
    ASSERT_NE(pGraph, nullptr);
    pFileSlot->m_pData = &file.m_index;
    while (!StepObjectBuild(pGraph, nullptr, &m_context)) {
    }
    ASSERT_NE(pGraph->m_pInstance, nullptr);

    TaskGraphRunner runner;
    SchedulerParameters params;
    params.m_nWorkerCount = 2;
    ASSERT_TRUE(StartTaskGraphRunner(&runner, &m_context, pGraph, params));
    // The workers write the clock without a lock, so it is read only once
    // the runner has stopped; 300 ms is about 60 frames at 200 per second,
    // of which the checks below need three.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    m_context.StateWord().fetch_or(kContextStateStopRequested);
    while ((runner.m_nStateWord.load() & kRunnerRunning) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(runner.m_nStateWord.load() & kRunnerRunning, 0u);
    StopTaskGraphRunner(&runner);

    const CFrameClock& clock = Clock();
    EXPECT_GE(clock.m_anClockCount[0] - clock.m_anClockCount[1], 5u) << "each frame waited out 1/200 s";
    EXPECT_GE(clock.m_anClockCount[1] - clock.m_anClockCount[2], 5u);
    EXPECT_FLOAT_EQ(clock.m_afDeltaTime[0], 1.0f / 200.0f);
    EXPECT_FLOAT_EQ(clock.m_afDeltaTime[2], 1.0f / 200.0f) << "three frames or more ran";

    ReleaseObjectReference(pGraph, nullptr, &m_context);
    pFileSlot->m_pData = nullptr;
    EXPECT_EQ(pFileSlot->GetUseCount(), 0u);
    ReleaseResourceTableSlots(m_context.Resources(), &m_context);
    ReleaseTypeRegistry(&m_context);
    m_context.StateWord().store(0);
}

} // namespace
} // namespace pelk
