#include "engine/framework/RenderGraph.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/context/TimingStats.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/HeadlessRenderer.h"
#include "tests/support/NameDatabaseImage.h"
#include "tests/support/RenderNodeTestSupport.h"
#include "tests/support/TaskGraphFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pelk {
namespace {

using datawriters::STaskGraphNodeSpec;
using datawriters::STaskGraphParameter;

constexpr std::uint32_t kFileKey = 0x100;
constexpr std::uint32_t kNamesKey = 0x200;
constexpr std::uint32_t kNodeType = 0x6e0de;

STaskGraphParameter Id(std::uint32_t nId)
{
    return {5, 1, testsupport::kRenderNodeIdHash, {static_cast<std::uint8_t>(nId), 0, 0, 0}};
}
// A typed node with an id, named by name key nId when the names hold it.
STaskGraphNodeSpec Node(std::uint32_t nId, std::vector<std::uint32_t> successors)
{
    return {nId, kNodeType, 0, std::move(successors), {Id(nId)}};
}
STaskGraphNodeSpec Root(std::vector<std::uint32_t> successors)
{
    return {0, 0, 0, std::move(successors), {}};
}

class RenderGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_scratch, nullptr, nullptr);
        m_context.SetRenderer(&m_renderer);
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kRenderGraphTypeHash, GetRenderGraphObjectTypeInfo()));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kNodeType, &m_nodes));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        const std::uint32_t keys[] = {kFileKey, kNamesKey};
        ASSERT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, nullptr, nullptr, 2));
        m_pFile = FindResourceSlot(m_context.Resources(), kFileKey);
        m_pNames = FindResourceSlot(m_context.Resources(), kNamesKey);
        AddResourceReference(m_pNames, &m_context);
        m_pNames->m_pData = &m_names.m_database;
        m_nBaseline = m_allocator.GetLiveBlocks();
    }
    void TearDown() override
    {
        if (m_pGraph) ReleaseObjectReference(m_pGraph, nullptr, &m_context);
        EXPECT_EQ(m_nodes.m_nCreated, m_nodes.m_nDestroyed) << "node instances outlived their graph";
        EXPECT_EQ(m_pFile->GetUseCount(), 0u);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << "the graph leaked or freed too much";
        EXPECT_EQ(m_scratch.GetLiveBlocks(), 0);
        m_pFile->m_pData = nullptr;
        m_pNames->m_pData = nullptr;
        ReleaseResourceReference(m_pNames, &m_context);
        ReleaseResourceTableSlots(m_context.Resources(), &m_context);
        ReleaseTypeRegistry(&m_context);
    }

    // The graph of the nodes, built; null when its build failed.
    RenderGraphInstance* Build(const std::vector<STaskGraphNodeSpec>& nodes)
    {
        m_file = std::make_unique<testsupport::SLoadedTaskGraphFile>(
            datawriters::WriteGraphFile(0x5047525fu, nodes, kNamesKey, 0));
        m_pFile->m_pData = &m_file->m_index;
        m_pGraph = CreateRenderGraphObject(&m_context, nullptr, kFileKey);
        EXPECT_NE(m_pGraph, nullptr);
        if (!m_pGraph) return nullptr;
        for (int i = 0; i < 4 && !StepObjectBuild(m_pGraph, nullptr, &m_context); ++i) {
        }
        EXPECT_TRUE(m_pGraph->IsBuilt());
        return static_cast<RenderGraphInstance*>(m_pGraph->m_pInstance);
    }
    // The ids of the typed nodes in execution order.
    static std::vector<std::uint32_t> Order(const RenderGraphInstance* pInstance)
    {
        std::vector<std::uint32_t> ids;
        for (const RenderGraphNode* p = pInstance->m_pRoot->m_pNextInOrder; p; p = p->m_pNextInOrder)
            ids.push_back(p->m_nNameKey);
        return ids;
    }
    static RenderGraphNode* NodeById(RenderGraphInstance* pInstance, std::uint32_t nId)
    {
        for (RenderGraphNode* p = pInstance->m_pFirstNode; p; p = p->m_pNextNode)
            if (p->m_nTypeHash != 0 && p->m_nNameKey == nId) return p;
        return nullptr;
    }

    testsupport::CCountingAllocator m_allocator;
    testsupport::CCountingAllocator m_scratch;
    CFrameworkContext m_context{nullptr};
    std::vector<std::string> m_log;
    testsupport::CHeadlessRenderer m_renderer;
    testsupport::CLogRenderNodeType m_nodes{kNodeType, m_log};
    testsupport::SNameDatabaseImage m_names{{testsupport::WriteNameRecord(1, {"Shadow"}),
                                             testsupport::WriteNameRecord(2, {"Opaque"})}};
    ResourceSlot* m_pFile = nullptr;
    ResourceSlot* m_pNames = nullptr;
    std::unique_ptr<testsupport::SLoadedTaskGraphFile> m_file;
    ObjectRecord* m_pGraph = nullptr;
    std::int64_t m_nBaseline = 0;
};

TEST_F(RenderGraphTest, NodesRunAfterAllTheirPredecessorsWithTheirHeights)
{
    struct Case {
        const char* m_pszWhat;
        std::vector<STaskGraphNodeSpec> m_nodes;
        std::vector<std::uint32_t> m_order;
    };
    const Case cases[] = {
        {"root -> 1 -> 2", {Root({1}), Node(1, {2}), Node(2, {})}, {1, 2}},
        // Links made root->1 then root->2: the newest link is followed first.
        {"root -> 1, root -> 2", {Root({1, 2}), Node(1, {}), Node(2, {})}, {2, 1}},
        {"3 waits for both 1 and 2", {Root({1, 2}), Node(1, {3}), Node(2, {3}), Node(3, {})}, {2, 1, 3}},
        // Of two untyped records the later one is the root.
        {"4 is reachable only through an untyped node other than the root",
         {{9, 0, 0, {2}, {}}, Root({3}), Node(4, {}), Node(1, {})},
         {1}},
        {"a cycle 1 -> 2 -> 1 below the root never gets ready", {Root({1}), Node(1, {2}), Node(2, {1})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszWhat);
        RenderGraphInstance* const pInstance = Build(c.m_nodes);
        ASSERT_NE(pInstance, nullptr);
        ASSERT_TRUE(OrderRenderGraphNodes(pInstance, nullptr));
        EXPECT_EQ(Order(pInstance), c.m_order);
        ReleaseObjectReference(m_pGraph, nullptr, &m_context);
        m_pGraph = nullptr;
    }

    RenderGraphInstance* const pInstance = Build({Root({1}), Node(1, {2}), Node(2, {})});
    ASSERT_TRUE(OrderRenderGraphNodes(pInstance, nullptr));
    EXPECT_EQ(pInstance->m_pRoot->m_nHeight, 1u);
    EXPECT_EQ(NodeById(pInstance, 1)->m_nHeight, 3u);
    EXPECT_EQ(NodeById(pInstance, 2)->m_nHeight, 2u);
    EXPECT_EQ(ComputeRenderNodeHeight(NodeById(pInstance, 1)), 3u);

    BeginRenderGraphFrame(pInstance, &m_context);
    EXPECT_EQ(m_renderer.m_log, std::vector<std::string>{"prepare"});
    EXPECT_EQ(m_log, (std::vector<std::string>{"begin 1", "begin 2"})) << "every ordered node begins its frame";
}

TEST_F(RenderGraphTest, AGraphWithoutRootIsNotOrdered)
{
    RenderGraphInstance* const pInstance = Build({Node(1, {})});
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(GetRenderGraphRootNode(&m_context, pInstance), nullptr);
    EXPECT_FALSE(OrderRenderGraphNodes(pInstance, nullptr));
    EXPECT_EQ(NodeById(pInstance, 1)->m_pNextInOrder, nullptr);
}

TEST_F(RenderGraphTest, GraphsThatCannotBeBuiltEndWithoutInstance)
{
    struct Case {
        const char* m_pszWhat;
        std::vector<STaskGraphNodeSpec> m_nodes;
        bool m_bRefuse;
        bool m_bFailBuild;
    };
    const Case cases[] = {
        {"an unregistered node type", {Root({1}), {1, 0x0bad, 0, {}, {}}}, false, false},
        {"a successor out of range", {Root({5}), Node(1, {})}, false, false},
        {"a type that makes no instance", {Root({1}), Node(1, {})}, true, false},
        {"a node whose build fails", {Root({1}), Node(1, {})}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszWhat);
        m_nodes.m_bRefuse = c.m_bRefuse;
        m_nodes.m_bFailBuild = c.m_bFailBuild;
        EXPECT_EQ(Build(c.m_nodes), nullptr);
        EXPECT_EQ(m_pFile->GetUseCount(), 0u) << "the file is given back with the instance";
        ReleaseObjectReference(m_pGraph, nullptr, &m_context);
        m_pGraph = nullptr;
    }
    EXPECT_EQ(CreateRenderGraphObject(&m_context, nullptr, 0x999), nullptr) << "a file not in the table";
}

TEST_F(RenderGraphTest, NamedNodesBorrowProfilerEntriesFiveToFiftyFive)
{
    std::vector<TimingStats> entries(60);
    m_context.SetProfilerRecords(entries.data(), 60);
    std::vector<STaskGraphNodeSpec> nodes = {Root({})};
    for (std::uint32_t i = 1; i <= 60; ++i) nodes.push_back(Node(i % 3, {}));
    RenderGraphInstance* const pInstance = Build(nodes);
    ASSERT_NE(pInstance, nullptr);
    entries[56].Reset("stale", 1);
    EXPECT_EQ(AssignRenderNodeProfileEntries(pInstance, &m_context), 51u);
    std::uint32_t k = 0;
    for (const RenderGraphNode* p = pInstance->m_pFirstNode; p; p = p->m_pNextNode, ++k) {
        if (k <= 50) {
            EXPECT_EQ(p->m_pProfileEntry, &entries[5 + k]) << k;
        } else {
            EXPECT_EQ(p->m_pProfileEntry, nullptr) << k;
        }
        EXPECT_EQ((p->m_nFlags & kRenderNodeMarkerFlag) != 0, p->m_nTypeHash != 0) << "markers for typed nodes";
    }
    EXPECT_STREQ(entries[56].m_pszName, "stale") << "entry 56 is never the render nodes'";
    // List order runs newest first: node 60 (name key 0), 59 (2), 58 (1).
    EXPECT_STREQ(entries[5].m_pszName, "UnknownRenderNode");
    EXPECT_STREQ(entries[6].m_pszName, "Opaque");
    EXPECT_STREQ(entries[7].m_pszName, "Shadow");

    m_nodes.m_bSuppressMarker = true;
    ReleaseObjectReference(m_pGraph, nullptr, &m_context);
    m_pGraph = nullptr;
    EXPECT_EQ(entries[5].m_pszName, nullptr) << "destruction gives the entries back";
    RenderGraphInstance* const pQuiet = Build({Root({1}), Node(1, {}), Node(2, {})});
    entries[8].Reset("stale", 1);
    EXPECT_EQ(AssignRenderNodeProfileEntries(pQuiet, &m_context), 3u) << "the root is profiled too";
    EXPECT_EQ(entries[8].m_pszName, nullptr) << "the entry after the last one lent is cleared";
    m_context.SetProfilerRecords(entries.data(), 6);
    EXPECT_EQ(AssignRenderNodeProfileEntries(pQuiet, &m_context), 1u) << "only entry 5 exists";
    EXPECT_EQ(NodeById(pQuiet, 1)->m_nFlags & kRenderNodeMarkerFlag, 0u);
    ReleaseObjectReference(m_pGraph, nullptr, &m_context); // before the entries go
    m_pGraph = nullptr;
    m_context.SetProfilerRecords(nullptr, 0);
}

TEST_F(RenderGraphTest, ANodeWithSixHundredParametersBuildsItsListInScratchMemory)
{
    STaskGraphNodeSpec big = Node(1, {});
    for (std::uint32_t i = 0; i < 599; ++i) big.m_parameters.push_back({5, 1, 0x3000 + i, {1, 0, 0, 0}});
    const std::int64_t nRequests = m_scratch.GetRequests();
    RenderGraphInstance* const pInstance = Build({Root({1}), big});
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(m_nodes.m_nLastParameterCount, 600u);
    EXPECT_GE(m_scratch.GetRequests(), nRequests + 2) << "the node array and the parameter list";
}

} // namespace
} // namespace pelk
