#include "engine/framework/TaskGraphObject.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TaskGraphBuild.h"
#include "engine/framework/TypeRegistry.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/NameDatabaseImage.h"
#include "tests/support/TaskGraphFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pelk {
namespace {

using datawriters::STaskGraphNodeSpec;

constexpr std::uint32_t kFileKey = 0x100;
constexpr std::uint32_t kNamesKey = 0x200;
constexpr std::uint32_t kOtherKey = 0x300;

// Nodes that count their runs in a shared counter (stopping the context at
// a given count) and whose BuildNode is not ready a given number of times,
// or fails.
class CCountingNodeTypeInfo final : public ITaskNodeTypeInfo {
public:
    static constexpr std::uint32_t kHash = 0x5eed0002;
    std::string& GetTypeName(std::string& out) override { return out = "Counting"; }
    std::uint32_t GetTypeHash() override { return kHash; }
    ITaskNode* CreateNode(CTask*, CFrameworkContext*, const CreationParameterList&) override
    {
        ++m_nCreated;
        return new CNode(*this);
    }
    void DestroyNode(CTask*, CFrameworkContext*, ITaskNode* pNode) override
    {
        ++m_nDestroyed;
        delete pNode;
    }

    std::atomic<int> m_nRuns{0};
    int m_nStopAt = 0;
    CFrameworkContext* m_pContext = nullptr;
    int m_nNotReady = 0;
    bool m_bFailBuild = false;
    int m_nBuildCalls = 0;
    int m_nCreated = 0;
    int m_nDestroyed = 0;

private:
    class CNode final : public ITaskNode {
    public:
        explicit CNode(CCountingNodeTypeInfo& type) : m_type(type) {}
        void Execute(TaskGraphNodeTask*) override
        {
            if (++m_type.m_nRuns == m_type.m_nStopAt)
                m_type.m_pContext->StateWord().fetch_or(kContextStateStopRequested);
        }
        bool BuildNode(CTask*, CFrameworkContext*, bool& bFailed) override
        {
            ++m_type.m_nBuildCalls;
            if (m_type.m_bFailBuild)
                bFailed = true;
            return m_type.m_nNotReady-- <= 0;
        }

    private:
        CCountingNodeTypeInfo& m_type;
    };
};

class TaskGraphObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        m_counting.m_pContext = &m_context;
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 16));
        ASSERT_TRUE(RegisterEmptyNodeTypes(&m_context));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, CCountingNodeTypeInfo::kHash, &m_counting));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kTaskGraphTypeHash, GetTaskGraphObjectTypeInfo()));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        const std::uint32_t keys[] = {kFileKey, kNamesKey, kOtherKey};
        ASSERT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, nullptr, nullptr, 3));
        m_pFile = FindResourceSlot(m_context.Resources(), kFileKey);
        m_pNames = FindResourceSlot(m_context.Resources(), kNamesKey);
        m_nBaseline = m_allocator.GetLiveBlocks();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << "the graph object leaked or freed too much";
        EXPECT_EQ(m_counting.m_nCreated, m_counting.m_nDestroyed) << "node instances outlived their graph";
        ReleaseResourceTableSlots(m_context.Resources(), &m_context);
        ReleaseTypeRegistry(&m_context);
    }

    // entry (sync, "Begin") -> Work (Counting) -> End (EndEmpty) -> entry,
    // named through the name database.
    static std::vector<STaskGraphNodeSpec> Sample()
    {
        return {
            {1, 0, 0, {1}, {}},
            {2, CCountingNodeTypeInfo::kHash, 0, {2}, {}},
            {3, kEndEmptyNodeTypeHash, 0, {0}, {}},
        };
    }
    // Makes the file (and the name database) loaded.
    void Load(testsupport::SLoadedTaskGraphFile& file)
    {
        m_pFile->m_pData = &file.m_index;
        AddResourceReference(m_pNames, &m_context);
        m_pNames->m_pData = &m_names.m_database;
    }
    void Unload()
    {
        m_pFile->m_pData = nullptr;
        m_pNames->m_pData = nullptr;
        ReleaseResourceReference(m_pNames, &m_context);
    }
    static std::vector<TaskGraphNode*> InFileOrder(const TaskGraphInstance& instance)
    {
        std::vector<TaskGraphNode*> nodes;
        for (TaskGraphNode* p = instance.m_pFirstNode; p != nullptr; p = p->m_pNextNode)
            nodes.insert(nodes.begin(), p);
        return nodes;
    }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    CCountingNodeTypeInfo m_counting;
    testsupport::SNameDatabaseImage m_names{{testsupport::WriteNameRecord(1, {"Begin"}),
                                             testsupport::WriteNameRecord(2, {"Work"}),
                                             testsupport::WriteNameRecord(3, {"End"})}};
    ResourceSlot* m_pFile = nullptr;
    ResourceSlot* m_pNames = nullptr;
    std::int64_t m_nBaseline = 0;
};

TEST_F(TaskGraphObjectTest, TheTypeDescribesItselfByItsPathAndProperty)
{
    CTaskGraphTypeInfo* pType = GetTaskGraphObjectTypeInfo();
    std::string name;
    EXPECT_EQ(pType->GetTypeName(name), "TaskGraph");
    EXPECT_EQ(pType->GetTypeHash(), ComputeNameHash("TypeInfo::Object::System::TaskGraph"));
    EXPECT_EQ(pType->GetBaseTypeHash(0), ComputeNameHash("TypeInfo::Object::System"));
    EXPECT_EQ(pType->GetBaseTypeHash(1), 0u);
    PropertyDescriptor descriptor;
    ASSERT_TRUE(pType->FindProperty(ComputeNameHash("TaskGraphFileResourceHash"), descriptor));
    EXPECT_STREQ(descriptor.m_pszName, "TaskGraphFileResourceHash");
    EXPECT_EQ(descriptor.m_nFlags, 0x05000001u);
    PropertyDescriptor more[2];
    EXPECT_EQ(pType->EnumerateProperties(more, 2, 1), 0u);
    EXPECT_EQ(pType->EnumerateInstanceProperties(nullptr, 4, 0), 0u);
    EXPECT_EQ(pType->CopyObject(), nullptr);
}

TEST_F(TaskGraphObjectTest, AGraphHoldsItsFileAndBuildsOnceTheFileAndEveryNodeAreReady)
{
    testsupport::SLoadedTaskGraphFile file(datawriters::WriteTaskGraphFile(Sample(), 0, kNamesKey));
    m_counting.m_nNotReady = 1;
    ObjectRecord* pGraph = CreateTaskGraphObject(&m_context, nullptr, kFileKey);
    ASSERT_NE(pGraph, nullptr);
    auto* pInstance = static_cast<TaskGraphInstance*>(pGraph->m_pInstance);
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(m_pFile->GetUseCount(), 1u) << "the graph holds its file";
    EXPECT_EQ(GetFirstDependency(RecordDependencies(pGraph)), m_pFile);
    EXPECT_EQ(pGraph->GetBuildStages(), 0x0fc00000u) << "two stages to go while the file is not loaded";
    EXPECT_FALSE(StepObjectBuild(pGraph, nullptr, &m_context));
    EXPECT_EQ(pInstance->m_pFirstNode, nullptr);

    Load(file);
    EXPECT_FALSE(StepObjectBuild(pGraph, nullptr, &m_context)) << "Work is not ready yet";
    const auto nodes = InFileOrder(*pInstance);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(pInstance->m_pEntryNode, nodes[0]);
    EXPECT_STREQ(nodes[0]->m_pszName, "Begin");
    EXPECT_STREQ(nodes[1]->m_pszName, "Work");
    EXPECT_STREQ(nodes[2]->m_pszName, "End");
    EXPECT_EQ(nodes[0]->m_pSuccessors->m_pNode, nodes[1]);
    EXPECT_EQ(nodes[2]->m_pSuccessors->m_pNode, nodes[0]);
    EXPECT_TRUE(StepObjectBuild(pGraph, nullptr, &m_context));
    EXPECT_TRUE(pGraph->IsBuilt());
    EXPECT_EQ(m_counting.m_nCreated, 1) << "the second step only asked the nodes again";
    EXPECT_EQ(m_counting.m_nBuildCalls, 2);
    EXPECT_EQ(InFileOrder(*pInstance), nodes);

    ReleaseObjectReference(pGraph, nullptr, &m_context);
    EXPECT_EQ(m_pFile->GetUseCount(), 0u) << "the use went with the graph";
    Unload();
}

TEST_F(TaskGraphObjectTest, NodesAreUnnamedWhileTheGraphsNameDatabaseIsNotLoaded)
{
    testsupport::SLoadedTaskGraphFile file(datawriters::WriteTaskGraphFile(Sample(), 0, kNamesKey));
    m_pFile->m_pData = &file.m_index;
    ObjectRecord* pGraph = CreateTaskGraphObject(&m_context, nullptr, kFileKey);
    ASSERT_NE(pGraph, nullptr);
    EXPECT_TRUE(pGraph->IsBuilt()) << "creation's own step built it";
    for (TaskGraphNode* pNode : InFileOrder(*static_cast<TaskGraphInstance*>(pGraph->m_pInstance)))
        EXPECT_EQ(pNode->m_pszName, nullptr);
    ReleaseObjectReference(pGraph, nullptr, &m_context);
    m_pFile->m_pData = nullptr;
}

TEST_F(TaskGraphObjectTest, AGraphWhoseFileIsNotInTheTableIsNotCreated)
{
    for (std::uint32_t nKey : {0u, 0x999u}) {
        EXPECT_EQ(CreateTaskGraphObject(&m_context, nullptr, nKey), nullptr) << nKey;
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << nKey;
    }
}

TEST_F(TaskGraphObjectTest, AFileThatCannotMakeAGraphFailsTheBuildAndGivesTheFileBack)
{
    struct Case {
        const char* what;
        std::vector<STaskGraphNodeSpec> nodes;
        bool bFailBuild;
    };
    auto with = [](auto edit) {
        auto nodes = Sample();
        edit(nodes);
        return nodes;
    };
    const Case cases[] = {
        {"node type not registered", with([](auto& n) { n[2].m_nTypeHash = 0x0badf00d; }), false},
        {"successor past the last node", with([](auto& n) { n[1].m_successors = {7}; }), false},
        {"a node fails its build", Sample(), true},
    };
    for (const Case& c : cases) {
        testsupport::SLoadedTaskGraphFile file(datawriters::WriteTaskGraphFile(c.nodes, 0, kNamesKey));
        Load(file);
        m_counting.m_bFailBuild = c.bFailBuild;
        ObjectRecord* pGraph = CreateTaskGraphObject(&m_context, nullptr, kFileKey);
        ASSERT_NE(pGraph, nullptr) << c.what;
        EXPECT_TRUE(pGraph->IsBuilt()) << c.what;
        EXPECT_EQ(pGraph->m_pInstance, nullptr) << c.what;
        EXPECT_EQ(m_pFile->GetUseCount(), 0u) << c.what;
        ReleaseObjectReference(pGraph, nullptr, &m_context);
        Unload();
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << c.what;
    }
}

TEST_F(TaskGraphObjectTest, AGraphBuiltFromItsFileRunsOnTheRunnerUntilStopped)
{
    constexpr int kStopAt = 40;
    testsupport::SLoadedTaskGraphFile file(datawriters::WriteTaskGraphFile(Sample(), 0, kNamesKey));
    Load(file);
    m_counting.m_nStopAt = kStopAt;
    ObjectRecord* pGraph = CreateTaskGraphObject(&m_context, nullptr, kFileKey);
    ASSERT_NE(pGraph, nullptr);
    ASSERT_TRUE(pGraph->IsBuilt());

    TaskGraphRunner runner;
    SchedulerParameters params;
    params.m_nWorkerCount = 3;
    ASSERT_TRUE(StartTaskGraphRunner(&runner, &m_context, pGraph, params));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((runner.m_nStateWord.load() & kRunnerRunning) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(runner.m_nStateWord.load() & kRunnerRunning, 0u) << "the graph did not stop";
    StopTaskGraphRunner(&runner);
    // The stop is seen at the boundary after run 40; one more frame runs.
    EXPECT_EQ(m_counting.m_nRuns.load(), kStopAt + 1);

    ReleaseObjectReference(pGraph, nullptr, &m_context);
    EXPECT_EQ(m_pFile->GetUseCount(), 0u);
    Unload();
    m_context.StateWord().store(0);
}

} // namespace
} // namespace pelk
