#include "engine/framework/TaskGraphBuild.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeRegistry.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/NameDatabaseImage.h"
#include "tests/support/TaskGraphFileWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace pelk {
namespace {

using datawriters::STaskGraphNodeSpec;
using datawriters::STaskGraphParameter;

// A node type that records the parameter it was created with and refuses
// to be created when that parameter is 0.
class CRecordingNodeTypeInfo final : public ITaskNodeTypeInfo {
public:
    static constexpr std::uint32_t kHash = 0x5eed0001;
    static constexpr std::uint32_t kValueHash = 0x00000abc;
    std::string& GetTypeName(std::string& out) override { return out = "Recording"; }
    std::uint32_t GetTypeHash() override { return kHash; }
    ITaskNode* CreateNode(CTask* pTask, CFrameworkContext* pContext, const CreationParameterList& params) override
    {
        const CreationParameter* pValue = FindCreationParameter(params, kValueHash, kValueUInt32);
        std::uint32_t nValue = 0;
        if (pValue != nullptr)
            std::memcpy(&nValue, pValue->m_pValue, 4);
        m_values.push_back(nValue);
        m_parameterNames.push_back(pValue != nullptr && pValue->m_pszName != nullptr ? pValue->m_pszName : "");
        return nValue == 0 ? nullptr : m_empty.CreateNode(pTask, pContext, params);
    }
    void DestroyNode(CTask* pTask, CFrameworkContext* pContext, ITaskNode* pNode) override
    {
        m_empty.DestroyNode(pTask, pContext, pNode);
    }
    std::vector<std::uint32_t> m_values;
    std::vector<std::string> m_parameterNames;

private:
    CEmptyNodeTypeInfo m_empty{kEmptyNodeTypeHash, "Empty"};
};

STaskGraphParameter U32Parameter(std::uint32_t nHash, std::uint32_t nValue)
{
    return {5, 1, nHash, {static_cast<std::uint8_t>(nValue), static_cast<std::uint8_t>(nValue >> 8),
                          static_cast<std::uint8_t>(nValue >> 16), static_cast<std::uint8_t>(nValue >> 24)}};
}


class TaskGraphBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 16));
        ASSERT_TRUE(RegisterEmptyNodeTypes(&m_context));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, CRecordingNodeTypeInfo::kHash, &m_recording));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        m_nBaseline = m_allocator.GetLiveBlocks();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << "the build leaked or freed too much";
        ReleaseTypeRegistry(&m_context);
    }

    // entry (sync) -> Work (Recording, parameter 7) -> End (EndEmpty) -> entry
    static std::vector<STaskGraphNodeSpec> Sample()
    {
        return {
            {0, 0, 0, {1}, {}},
            {1, CRecordingNodeTypeInfo::kHash, 2, {2}, {U32Parameter(CRecordingNodeTypeInfo::kValueHash, 7)}},
            {2, kEndEmptyNodeTypeHash, 0, {0}, {}},
        };
    }
    bool Build(const std::vector<std::uint8_t>& file, std::uint32_t nEntry, bool& bFailed)
    {
        const auto items = testsupport::IndexTaskGraphFile(file);
        return BuildTaskGraphNodes(m_instance, nullptr, &m_context, items.data(),
                                   static_cast<std::uint32_t>(items.size()), nEntry, &m_names.m_database, bFailed);
    }
    static std::vector<TaskGraphNode*> InFileOrder(const TaskGraphInstance& instance)
    {
        std::vector<TaskGraphNode*> nodes;
        for (TaskGraphNode* p = instance.m_pFirstNode; p != nullptr; p = p->m_pNextNode)
            nodes.insert(nodes.begin(), p); // the list starts with the last record
        return nodes;
    }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    CRecordingNodeTypeInfo m_recording;
    // Names of the nodes; the second string of a record is not read, the
    // third names the node's first parameter.
    testsupport::SNameDatabaseImage m_names{{testsupport::WriteNameRecord(0, {"Begin"}),
                                             testsupport::WriteNameRecord(1, {"Work", "", "Value"}),
                                             testsupport::WriteNameRecord(2, {"End"})}};
    TaskGraphInstance m_instance;
    std::int64_t m_nBaseline = 0;
};

TEST_F(TaskGraphBuildTest, AFileBecomesLinkedNodesWithInstancesNamesAndAnEntry)
{
    bool bFailed = false;
    ASSERT_TRUE(Build(datawriters::WriteTaskGraphFile(Sample(), 0), 0, bFailed));
    EXPECT_FALSE(bFailed);
    const auto nodes = InFileOrder(m_instance);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(m_instance.m_pEntryNode, nodes[0]);
    EXPECT_EQ(nodes[0]->m_pInstance, nullptr) << "a type-0 node has no instance";
    EXPECT_NE(nodes[1]->m_pInstance, nullptr);
    EXPECT_NE(nodes[2]->m_pInstance, nullptr);
    EXPECT_STREQ(nodes[1]->m_pszName, "Work");
    EXPECT_EQ(nodes[1]->m_pRecord->m_nDepthWeight, 2);
    EXPECT_EQ(m_recording.m_values, (std::vector<std::uint32_t>{7})) << "the record's parameters reach the type";
    EXPECT_EQ(m_recording.m_parameterNames, (std::vector<std::string>{"Value"})) << "named by the name record";
    EXPECT_EQ(nodes[1]->m_pNameRecord, testsupport::AsNameRecord(m_names.m_records[1]));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(nodes[i]->m_pSuccessors, nullptr);
        EXPECT_EQ(nodes[i]->m_pSuccessors->m_pNode, nodes[(i + 1) % 3]);
        EXPECT_EQ(nodes[(i + 1) % 3]->m_pPredecessors->m_pNode, nodes[i]);
    }
    // End (depth 2) + 1, plus Work's weight 2.
    EXPECT_EQ(ComputeNodeDepth(nodes[1]), 5);
    EXPECT_TRUE(BuildTaskGraphNodeInstances(m_instance, nullptr, &m_context, bFailed));
    EXPECT_FALSE(bFailed);
    DestroyTaskGraphNodes(m_instance, nullptr, &m_context);
    EXPECT_EQ(m_instance.m_pFirstNode, nullptr);
    EXPECT_EQ(m_instance.m_pEntryNode, nullptr);
}

TEST_F(TaskGraphBuildTest, OnlyATypeZeroRecordInRangeBecomesTheEntry)
{
    for (std::uint32_t nEntry : {1u, 2u, 3u, 0xffffffffu}) {
        bool bFailed = false;
        ASSERT_TRUE(Build(datawriters::WriteTaskGraphFile(Sample(), nEntry), nEntry, bFailed));
        EXPECT_EQ(m_instance.m_pEntryNode, nullptr) << nEntry;
        DestroyTaskGraphNodes(m_instance, nullptr, &m_context);
    }
}

TEST_F(TaskGraphBuildTest, BadRecordsFailTheBuildAndLeaveNothing)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    auto with = [](auto edit) {
        auto nodes = Sample();
        edit(nodes);
        return datawriters::WriteTaskGraphFile(nodes, 0);
    };
    // A record whose size word claims fewer bytes than its successor list needs.
    std::vector<std::uint8_t> shortRecord = datawriters::WriteTaskGraphFile({}, 0);
    {
        auto record = datawriters::WriteTaskGraphNodeRecord({0, 0, 0, {0, 0, 0}, {}}, -8);
        shortRecord[16] = 1;
        shortRecord.insert(shortRecord.end(), record.begin(), record.end());
    }
    const Case cases[] = {
        {"successor index past the last record", with([](auto& n) { n[2].m_successors = {3}; })},
        {"type not registered", with([](auto& n) { n[2].m_nTypeHash = 0x0badf00d; })},
        {"type refuses the node", with([](auto& n) { n[1].m_parameters = {U32Parameter(CRecordingNodeTypeInfo::kValueHash, 0)}; })},
        {"parameter values missing", with([](auto& n) { n[1].m_parameters[0].m_nCount = 40; })},
        {"size word below the successor list", shortRecord},
    };
    for (const Case& c : cases) {
        bool bFailed = false;
        EXPECT_FALSE(Build(c.file, 0, bFailed)) << c.what;
        EXPECT_TRUE(bFailed) << c.what;
        EXPECT_EQ(m_instance.m_pFirstNode, nullptr) << c.what;
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << c.what;
    }
}

TEST_F(TaskGraphBuildTest, ARecordShorterThanItsStatedSizeIsRefused)
{
    const auto file = datawriters::WriteTaskGraphFile(Sample(), 0);
    auto items = testsupport::IndexTaskGraphFile(file);
    ASSERT_EQ(items.size(), 3u);
    items[2].m_nBytes = 0x1c; // cut inside the header
    bool bFailed = false;
    EXPECT_FALSE(BuildTaskGraphNodes(m_instance, nullptr, &m_context, items.data(), 3, 0, nullptr, bFailed));
    EXPECT_TRUE(bFailed);
    TaskGraphNodeRecord record;
    std::uint32_t nSuccessors = 0;
    std::uint32_t nParameters = 0;
    items[2].m_nBytes = 0x23; // the header, but not the size it states
    EXPECT_FALSE(ReadTaskGraphNodeRecord(items[2], record, nSuccessors, nParameters));
}

TEST_F(TaskGraphBuildTest, RunningOutOfMemoryAnywhereLeavesNothing)
{
    const auto file = datawriters::WriteTaskGraphFile(Sample(), 0);
    // Scratch array, three nodes, two instances, three pairs of links: 12.
    for (int nAllowed = 0; nAllowed <= 12; ++nAllowed) {
        m_allocator.FailAfter(nAllowed);
        bool bFailed = false;
        const bool bBuilt = Build(file, 0, bFailed);
        m_allocator.FailAfter(-1);
        EXPECT_EQ(bBuilt, nAllowed == 12) << nAllowed;
        if (bBuilt) {
            DestroyTaskGraphNodes(m_instance, nullptr, &m_context);
        }
        EXPECT_EQ(m_instance.m_pFirstNode, nullptr) << nAllowed;
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << nAllowed;
    }
}

TEST_F(TaskGraphBuildTest, AGraphBuiltFromAFileRunsAndRetires)
{
    bool bFailed = false;
    ASSERT_TRUE(Build(datawriters::WriteTaskGraphFile(Sample(), 0), 0, bFailed));
    ObjectRecord record;
    record.m_nReferenceWord.store(0x00010001u);
    record.m_nStateWord.store(kBuildStagesMask);
    record.m_pInstance = &m_instance;
    TaskGraphRunner runner;
    SchedulerParameters params;
    params.m_nWorkerCount = 2;
    ASSERT_TRUE(StartTaskGraphRunner(&runner, &m_context, &record, params));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_context.StateWord().fetch_or(kContextStateStopRequested);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((runner.m_nStateWord.load() & kRunnerRunning) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(runner.m_nStateWord.load() & kRunnerRunning, 0u);
    StopTaskGraphRunner(&runner);
    for (TaskGraphNode* p = m_instance.m_pFirstNode; p != nullptr; p = p->m_pNextNode)
        EXPECT_EQ(p->m_pTask, nullptr);
    EXPECT_EQ(record.m_nReferenceWord.load(), 0x00010001u);
    DestroyTaskGraphNodes(m_instance, nullptr, &m_context);
}

} // namespace
} // namespace pelk
