#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeManager.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "tests/support/BehaviorTreeTestSupport.h"
#include "tests/support/FakeGameNodes.h"
#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using datawriters::BtBytes;
using datawriters::CBtContainerWriter;
using datawriters::CBtTreeWriter;
using testsupport::CFakeGameLeaf;
using testsupport::kFakeLeafHash;
using testsupport::kFakeNullHash;
using datawriters::SBtBlackboard;
using datawriters::SBtBlackboardEntry;

constexpr std::uint32_t kTreeId = 0x00c0ffee;

class BehaviorTreeLoaderTest : public testsupport::CBehaviorTreeFixture {
protected:
    void SetUp() override
    {
        CBehaviorTreeFixture::SetUp();
        ASSERT_TRUE(m_manager.Init());
        testsupport::RegisterFakeGameNodes(m_manager);
        m_nPoolBaseline = PoolUsed();
        m_nParentBaseline = m_parent.GetLiveBlocks();
    }
    void TearDown() override
    {
        m_manager.Shutdown();
        CBehaviorTreeFixture::TearDown();
    }

    CBehaviorTreeRootNode* Load(const BtBytes& bytes, std::int32_t nKind = kBehaviorTreeContainer)
    {
        CMemoryInputStream stream;
        stream.Open(bytes.data(), 0, bytes.size());
        return m_manager.LoadBehaviorTree(stream, nKind);
    }
    // Nothing of a failed load is left: no family, no pool block, no block
    // of the parent.
    void ExpectNothingLeft(const std::string& what)
    {
        EXPECT_EQ(PoolUsed(), m_nPoolBaseline) << what;
        EXPECT_EQ(m_parent.GetLiveBlocks(), m_nParentBaseline) << what;
        EXPECT_EQ(m_manager.GetFamilyCount(), 0u) << what;
    }

    // Root -> Sequential -> {game leaf "first" labelled, game leaf}, and a
    // game leaf under the root.
    static CBtTreeWriter SmallTree(std::uint32_t nTreeId = kTreeId)
    {
        CBtTreeWriter tree(nTreeId);
        const std::int32_t nRoot = tree.Root(1);
        const std::int32_t nSequence = tree.Engine(kBehaviorTreeSequentialHash, nRoot, 2, {0, 1, 1});
        tree.Game(kFakeLeafHash, nSequence, {0, 7, 8}, "first");
        tree.Game(kFakeLeafHash, nSequence, {0, 9});
        return tree;
    }

    CQuarlBehaviorTreeManager m_manager;
    std::uint64_t m_nPoolBaseline = 0;
    std::int64_t m_nParentBaseline = 0;
};

TEST_F(BehaviorTreeLoaderTest, AContainerBecomesARunnableGraphWithItsBlackboard)
{
    SBtBlackboard blackboard;
    blackboard.m_entries.push_back(SBtBlackboardEntry::Int(HashBlackboardKey("AgentType"), 3));
    const BtBytes bytes = CBtContainerWriter().Blackboard(blackboard).Tree(SmallTree()).Build();
    CBehaviorTreeRootNode* const pRoot = Load(bytes);
    ASSERT_NE(pRoot, nullptr);

    EXPECT_EQ(pRoot->GetTreeId(), kTreeId);
    ASSERT_EQ(pRoot->GetNodeCount(), 4);
    ASSERT_EQ(pRoot->GetChildCount(), 1);
    auto* const pSequence = static_cast<CBehaviorTreeCompositeNode*>(pRoot->GetChild(0));
    EXPECT_EQ(pSequence, pRoot->GetNode(1));
    EXPECT_EQ(pSequence->GetTypeHash(), kBehaviorTreeSequentialHash);
    EXPECT_FALSE(pSequence->IsExternal());
    ASSERT_EQ(pSequence->GetChildCount(), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        const auto* const pLeaf = static_cast<const CFakeGameLeaf*>(pSequence->GetChild(i));
        EXPECT_EQ(pLeaf, pRoot->GetNode(2 + i));
        EXPECT_TRUE(pLeaf->IsExternal()) << "the loader marks every node the factory made";
        EXPECT_EQ(pLeaf->GetTypeHash(), kFakeLeafHash);
        EXPECT_EQ(pRoot->FindNodeNumber(pLeaf), 2 + i);
    }
    const auto* const pFirst = static_cast<const CFakeGameLeaf*>(pSequence->GetChild(0));
    EXPECT_EQ(pFirst->GetField(1), 7);
    EXPECT_EQ(pFirst->GetField(2), 8);
    EXPECT_STREQ(pFirst->GetLabelText(), "first");
    const auto* const pSecond = static_cast<const CFakeGameLeaf*>(pSequence->GetChild(1));
    EXPECT_EQ(pSecond->GetField(2), 0) << "a word the record does not have reads 0";
    EXPECT_EQ(pSecond->GetLabelLength(), 0);

    std::int32_t nAgent = 0;
    EXPECT_TRUE(pRoot->GetBlackboardTemplate().GetIntByName("AgentType", nAgent));
    EXPECT_EQ(nAgent, 3);

    BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(pRoot);
    ASSERT_NE(pInstance, nullptr);
    ASSERT_NE(pInstance->GetBlackboard(), nullptr);
    EXPECT_EQ(pRoot->Execute(pInstance, nullptr), kBehaviorTreeSuccess) << "the sequence runs both leaves in one tick";
    DestroyBehaviorTreeInstance(pRoot, pInstance);
}

TEST_F(BehaviorTreeLoaderTest, ATreeBodyAloneIsKindOne)
{
    const BtBytes body = SmallTree().Body();
    EXPECT_EQ(Load(body, 2), nullptr) << "no third kind";
    EXPECT_EQ(Load(body, kBehaviorTreeContainer), nullptr) << "a body is no container";
    CBehaviorTreeRootNode* const pRoot = Load(body, kBehaviorTreeBody);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->GetNodeCount(), 4);
    EXPECT_FALSE(pRoot->GetBlackboardTemplate().IsInitialized());
    m_manager.UnloadBehaviorTree(pRoot);
    ExpectNothingLeft("after the unload");
}

struct FailureCase {
    const char* what;
    std::function<BtBytes()> build;
};

CBtTreeWriter DeepTree(int nComposites)
{
    CBtTreeWriter tree(kTreeId);
    std::int32_t nParent = tree.Root(1);
    for (int i = 1; i < nComposites; ++i) nParent = tree.Engine(kBehaviorTreeSelectorHash, nParent, 1);
    tree.Game(kFakeLeafHash, nParent);
    return tree;
}

CBtTreeWriter RootWithOneRecord(datawriters::SBtNodeRecord record)
{
    CBtTreeWriter tree(kTreeId);
    tree.Root(2);
    tree.Game(kFakeLeafHash, 0);
    tree.Add(std::move(record));
    return tree;
}

TEST_F(BehaviorTreeLoaderTest, FailedContainersAnswerNullAndLeaveNothingBehind)
{
    const auto tree = [] { return SmallTree(); };
    const auto container = [](const CBtTreeWriter& t) { return CBtContainerWriter().Tree(t).Build(); };
    const auto record = [](std::uint32_t nFlags, std::uint32_t nHash, std::int32_t nParent, std::int32_t nChildren) {
        datawriters::SBtNodeRecord r;
        r.m_nFlags = nFlags;
        r.m_nTypeHash = nHash;
        r.m_nParent = nParent;
        r.m_nChildCount = nChildren;
        return r;
    };
    const std::vector<FailureCase> cases = {
        {"bad magic", [&] { return CBtContainerWriter().Magic("TB1X").Tree(tree()).Build(); }},
        {"bad format magic", [&] { return CBtContainerWriter().FormatMagic("IZSH").Tree(tree()).Build(); }},
        {"version below 0000", [&] { return CBtContainerWriter().Version("000/").Tree(tree()).Build(); }},
        {"section count 1", [&] { return CBtContainerWriter().Tree(tree()).SectionCountField(1).Build(); }},
        {"section count 0", [&] { return CBtContainerWriter().Tree(tree()).SectionCountField(0).Build(); }},
        {"no tree section", [&] { return CBtContainerWriter().Blackboard({}).Other("XXXX").Build(); }},
        {"second blackboard", [&] { return CBtContainerWriter().Blackboard({}).Blackboard({}).Tree(tree()).Build(); }},
        {"tree magic not AWBT",
         [&] {
             CBtTreeWriter t = tree();
             t.SetMagic("AWBX");
             return container(t);
         }},
        {"blackboard version 2",
         [&] {
             SBtBlackboard blackboard;
             blackboard.m_nVersion = 2;
             return CBtContainerWriter().Blackboard(blackboard).Tree(tree()).Build();
         }},
        {"label of 256 bytes",
         [&] {
             CBtTreeWriter t = tree();
             t.Record(2).m_label = std::string(256, 'x');
             return container(t);
         }},
        {"label length above the bytes",
         [&] {
             CBtTreeWriter t = tree();
             t.Record(2).m_nLabelLengthField = 0x80000000u;
             return container(t);
         }},
        {"unknown engine kind", [&] { return container(RootWithOneRecord(record(0, 0x12345678, 0, 0))); }},
        {"unknown game kind", [&] { return container(RootWithOneRecord(record(1, 0x12345678, 0, 0))); }},
        {"factory answers null", [&] { return container(RootWithOneRecord(record(1, kFakeNullHash, 0, 0))); }},
        {"node count 0",
         [&] {
             CBtTreeWriter t(kTreeId);
             return container(t);
         }},
        {"negative node count",
         [&] {
             CBtTreeWriter t = tree();
             t.SetNodeCountField(-4);
             return container(t);
         }},
        {"node count above the records",
         [&] {
             CBtTreeWriter t = tree();
             t.SetNodeCountField(0x7fffffff);
             return container(t);
         }},
        {"negative word count",
         [&] {
             CBtTreeWriter t = tree();
             t.Record(3).m_nWordCountField = -1;
             return container(t);
         }},
        {"word count above the data",
         [&] {
             CBtTreeWriter t = tree();
             t.Record(3).m_nWordCountField = 0x7fffffff;
             return container(t);
         }},
        {"negative child count",
         [&] {
             CBtTreeWriter t = tree();
             t.Record(1).m_nChildCount = -1;
             return container(t);
         }},
        {"child count above the node count",
         [&] {
             CBtTreeWriter t = tree();
             t.Record(1).m_nChildCount = 0x40000000;
             return container(t);
         }},
        {"node 0 is not the root",
         [&] {
             CBtTreeWriter t(kTreeId);
             t.Engine(kBehaviorTreeSelectorHash, -1, 1);
             t.Game(kFakeLeafHash, 0);
             return container(t);
         }},
        {"node 0 made by the factory",
         [&] {
             CBtTreeWriter t = tree();
             t.Record(0).m_nFlags = datawriters::kBtNodeGame;
             return container(t);
         }},
        {"a second root", [&] { return container(RootWithOneRecord(record(0, kBehaviorTreeRootHash, 0, 1))); }},
        {"a parent after its child", [&] { return container(RootWithOneRecord(record(0, kBehaviorTreeSelectorHash, 3, 1))); }},
        {"a node its own parent", [&] { return container(RootWithOneRecord(record(0, kBehaviorTreeSelectorHash, 2, 1))); }},
        {"a root with a parent",
         [&] {
             CBtTreeWriter t = tree();
             t.Record(0).m_nParent = 0;
             return container(t);
         }},
        {"a leaf parent", [&] { return container(RootWithOneRecord(record(1, kFakeLeafHash, 1, 0))); }},
        {"a condition list past the words",
         [&] {
             CBtTreeWriter t(kTreeId);
             t.Root(1);
             // Two elements declared, one given.
             const std::int32_t n = t.Engine(kBehaviorTreeConditionDecoratorHash, 0, 1, {0, 1, 0, 2, 2, 0, 5, 0, 0});
             t.Game(kFakeLeafHash, n);
             return container(t);
         }},
        {"a condition element of 65 words",
         [&] {
             CBtTreeWriter t(kTreeId);
             t.Root(1);
             std::vector<std::int32_t> words = {0, 1, 0, 1, 2, 0, 5, 0, 65};
             words.resize(words.size() + 65, 1);
             const std::int32_t n = t.Engine(kBehaviorTreeConditionDecoratorHash, 0, 1, words);
             t.Game(kFakeLeafHash, n);
             return container(t);
         }},
        {"a condition list past the 128 kept words",
         [&] {
             CBtTreeWriter t(kTreeId);
             t.Root(1);
             std::vector<std::int32_t> words = {0, 1, 0, 1, 2, 0, 5, 0, 60};
             words.resize(words.size() + 60, 1);
             words.resize(140, 0); // a second element that starts past word 127
             words[3] = 2;
             words[69] = 2;
             words[73] = 60;
             const std::int32_t n = t.Engine(kBehaviorTreeConditionDecoratorHash, 0, 1, words);
             t.Game(kFakeLeafHash, n);
             return container(t);
         }},
        {"a path of 65 composites", [&] { return container(DeepTree(65)); }},
        {"a second tree that fails",
         [&] {
             CBtTreeWriter bad(kTreeId + 1);
             bad.Root(1);
             bad.Engine(0x12345678, 0, 0);
             return CBtContainerWriter().Tree(tree()).Tree(bad).Build();
         }},
        {"a blackboard after the tree that fails",
         [&] {
             SBtBlackboard blackboard;
             blackboard.m_nVersion = 0;
             return CBtContainerWriter().Tree(tree()).Blackboard(blackboard).Build();
         }},
    };
    for (const FailureCase& c : cases) {
        EXPECT_EQ(Load(c.build()), nullptr) << c.what;
        ExpectNothingLeft(c.what);
    }
    EXPECT_NE(Load(container(DeepTree(64))), nullptr) << "64 composites fit the resume stack";
}

TEST_F(BehaviorTreeLoaderTest, AShortReadAtAnyByteFails)
{
    SBtBlackboard blackboard;
    blackboard.m_entries.push_back(SBtBlackboardEntry::Int(1, 2));
    const BtBytes bytes = CBtContainerWriter().Blackboard(blackboard).Other("NOTE").Tree(SmallTree()).Build();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const BtBytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(Load(cut), nullptr) << n << " bytes";
        ExpectNothingLeft(std::to_string(n) + " bytes");
    }
    EXPECT_NE(Load(bytes), nullptr);
}

TEST_F(BehaviorTreeLoaderTest, SectionsOfOtherKindsAreHeadersAlone)
{
    const BtBytes bytes = CBtContainerWriter().Other("ABCD").Blackboard({}).Other("\x01\x02\x03\x04").Tree(SmallTree()).Other("ZZZZ").Build();
    CBehaviorTreeRootNode* const pRoot = Load(bytes);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_TRUE(pRoot->GetBlackboardTemplate().IsInitialized());
}

TEST_F(BehaviorTreeLoaderTest, ANegativeInitialCapacityStartsTheBlackboardEmpty)
{
    SBtBlackboard blackboard;
    blackboard.m_nInitialCapacity = -1;
    blackboard.m_entries.push_back(SBtBlackboardEntry::Int(5, 6));
    CBehaviorTreeRootNode* const pRoot = Load(CBtContainerWriter().Blackboard(blackboard).Tree(SmallTree()).Build());
    ASSERT_NE(pRoot, nullptr);
    std::int32_t nValue = 0;
    EXPECT_TRUE(pRoot->GetBlackboardTemplate().GetIntByHash(5, nValue));
    EXPECT_EQ(nValue, 6);
    EXPECT_EQ(pRoot->GetBlackboardTemplate().GetSettings().m_nInitialCapacity, 0);
}

TEST_F(BehaviorTreeLoaderTest, OnlyTheFirst128WordsAreKept)
{
    CBtTreeWriter tree(kTreeId);
    tree.Root(2);
    std::vector<std::int32_t> words(130);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::int32_t>(i + 1000);
    words[0] = 0;
    tree.Game(kFakeLeafHash, 0, words);
    tree.Game(kFakeLeafHash, 0, {0, 42, 43}, "after");
    CBehaviorTreeRootNode* const pRoot = Load(CBtContainerWriter().Tree(tree).Build());
    ASSERT_NE(pRoot, nullptr);
    const auto* const pLong = static_cast<const CFakeGameLeaf*>(pRoot->GetNode(1));
    EXPECT_EQ(pLong->GetGivenCount(), 128);
    EXPECT_EQ(pLong->GetLastWord(), 1127);
    const auto* const pNext = static_cast<const CFakeGameLeaf*>(pRoot->GetNode(2));
    EXPECT_EQ(pNext->GetField(1), 42) << "the record after the long one is read from its own start";
    EXPECT_STREQ(pNext->GetLabelText(), "after");
}

TEST_F(BehaviorTreeLoaderTest, AFullChildArrayDropsTheExtraChild)
{
    CBtTreeWriter tree(kTreeId);
    tree.Root(1);
    const std::int32_t nSelector = tree.Engine(kBehaviorTreeSelectorHash, 0, 2);
    for (int i = 0; i < 3; ++i) tree.Game(kFakeLeafHash, nSelector, {0, i});
    CBehaviorTreeRootNode* const pRoot = Load(CBtContainerWriter().Tree(tree).Build());
    ASSERT_NE(pRoot, nullptr);
    const auto* const pSelector = static_cast<const CBehaviorTreeCompositeNode*>(pRoot->GetNode(1));
    ASSERT_EQ(pSelector->GetChildCount(), 2);
    EXPECT_EQ(pSelector->GetChild(0), pRoot->GetNode(2));
    EXPECT_EQ(pSelector->GetChild(1), pRoot->GetNode(3));
    EXPECT_EQ(pRoot->GetNodeCount(), 5) << "the dropped child stays in the node table";
    m_manager.UnloadBehaviorTree(pRoot);
    ExpectNothingLeft("the dropped child is destroyed with the tree");
}

TEST_F(BehaviorTreeLoaderTest, ADefinitionLoadedAgainSharesItsNodesAndCountsUses)
{
    const BtBytes bytes = CBtContainerWriter().Tree(SmallTree()).Build();
    CBehaviorTreeRootNode* const pFirst = Load(bytes);
    ASSERT_NE(pFirst, nullptr);
    const std::uint64_t nAfterFirst = PoolUsed();
    CBehaviorTreeRootNode* const pSecond = Load(bytes);
    EXPECT_EQ(pSecond, pFirst);
    ASSERT_NE(m_manager.FindFamily(kTreeId), nullptr);
    EXPECT_EQ(m_manager.FindFamily(kTreeId)->GetTreeCount(), 2u);
    EXPECT_EQ(PoolUsed(), nAfterFirst) << "a reused family makes no node";

    // A definition of the same tree id with other nodes cannot share them.
    CBtTreeWriter longer = SmallTree();
    longer.Game(kFakeLeafHash, 0);
    CBtTreeWriter otherKind = SmallTree();
    otherKind.Record(1).m_nTypeHash = kBehaviorTreeSelectorHash;
    CBtTreeWriter otherOrigin = SmallTree();
    otherOrigin.Record(3).m_nFlags = 0;
    otherOrigin.Record(3).m_nTypeHash = kBehaviorTreeSelectorHash;
    for (const CBtTreeWriter* pTree : {&longer, &otherKind, &otherOrigin}) {
        EXPECT_EQ(Load(CBtContainerWriter().Tree(*pTree).Build()), nullptr);
        EXPECT_EQ(m_manager.FindFamily(kTreeId)->GetTreeCount(), 2u) << "a failed load counts no use";
    }

    m_manager.UnloadBehaviorTree(pFirst);
    EXPECT_EQ(PoolUsed(), nAfterFirst) << "one use left keeps every node";
    BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(pFirst);
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pFirst->Execute(pInstance, nullptr), kBehaviorTreeSuccess);
    DestroyBehaviorTreeInstance(pFirst, pInstance);
    m_manager.UnloadBehaviorTree(pFirst);
    ExpectNothingLeft("the last use destroys the nodes and the family");
}

TEST_F(BehaviorTreeLoaderTest, TheFamilyListGrowsAndShutdownUnloadsWhatIsLeft)
{
    for (std::uint32_t i = 0; i < 130; ++i)
        ASSERT_NE(Load(CBtContainerWriter().Tree(SmallTree(i + 1)).Build()), nullptr) << i;
    EXPECT_EQ(m_manager.GetFamilyCount(), 130u);
    EXPECT_EQ(m_manager.GetFamilyCapacity(), kBehaviorTreeFamilyRoom + kBehaviorTreeFamilyGrowth);
    m_manager.Shutdown();
    EXPECT_FALSE(m_manager.IsInitialized());
    EXPECT_EQ(PoolUsed(), 0u) << "every node, family and the list went back";
    EXPECT_EQ(m_manager.LoadBehaviorTree(*std::make_unique<CMemoryInputStream>(), kBehaviorTreeContainer), nullptr)
        << "a manager that is shut down loads nothing";
}

TEST_F(BehaviorTreeLoaderTest, ManyUsesOfOneTreeAndAManagerWithoutRoom)
{
    const BtBytes bytes = CBtContainerWriter().Tree(SmallTree()).Build();
    CBehaviorTreeRootNode* const pRoot = Load(bytes);
    ASSERT_NE(pRoot, nullptr);
    for (int i = 1; i < 20; ++i) ASSERT_EQ(Load(bytes), pRoot) << "use " << i;
    EXPECT_EQ(m_manager.FindFamily(kTreeId)->GetTreeCount(), 20u) << "the tree list grows past its room of 8";
    for (int i = 0; i < 20; ++i) m_manager.UnloadBehaviorTree(pRoot);
    ExpectNothingLeft("twenty uses given back");

    CQuarlBehaviorTreeManager other;
    m_parent.FailAfter(0);
    EXPECT_FALSE(other.Init()) << "no room for the family list";
    m_parent.FailAfter(-1);
    EXPECT_FALSE(other.IsInitialized());
    EXPECT_EQ(PoolUsed(), m_nPoolBaseline) << "the list header went back";
}

TEST_F(BehaviorTreeLoaderTest, ForeignRootsAreNotUnloaded)
{
    CBehaviorTreeRootNode* const pRoot = Load(CBtContainerWriter().Tree(SmallTree()).Build());
    ASSERT_NE(pRoot, nullptr);
    CQuarlBehaviorTreeManager other;
    ASSERT_TRUE(other.Init());
    other.UnloadBehaviorTree(pRoot);
    m_manager.UnloadBehaviorTree(nullptr);
    EXPECT_EQ(m_manager.FindFamily(kTreeId)->GetTreeCount(), 1u);
    other.Shutdown();
}

} // namespace
