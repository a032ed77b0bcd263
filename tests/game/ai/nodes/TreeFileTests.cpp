#include "game/ai/AgentBlackboard.h"
#include "game/ai/AiStartup.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/MiscNodes.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/nodes/QuarlLeafNode.h"
#include "game/services/data/DataScratch.h"
#include "tests/support/AiNodeTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FakeGameNodes.h"
#include "tests/support/TempFolder.h"
#include "tools/datawriters/BehaviorTreeContainerWriter.h"
#include "tools/datawriters/BehaviorTreeFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using datawriters::BtBytes;
using datawriters::CBtContainerWriter;
using datawriters::CBtFileWriter;
using datawriters::CBtTreeWriter;
using datawriters::SBtNodeRecord;

constexpr int kSlots = CQuarlBehaviorTreeManager::kTreeSlotCount;

// A game leaf that counts the objects alive, to see every factory node of a
// failed tree destroyed.
class CCountedLeaf final : public CQuarlLeafNode {
public:
    static constexpr std::uint32_t kTypeId = 0x0fa4e201;
    static inline int s_nAlive = 0;

    CCountedLeaf() { ++s_nAlive; }
    ~CCountedLeaf() override { --s_nAlive; }
    void OnEnter(vexa::BehaviorTreeInstance*, void*) override {}
    void OnExit(vexa::BehaviorTreeInstance*, void*) override {}
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance*, void*) override
    {
        return vexa::kBehaviorTreeSuccess;
    }
    void Initialize(const std::int32_t*, std::int32_t) override {}
};

// A root, a sequence and two counted leaves; tree id nTreeId.
CBtTreeWriter SmallTree(std::uint32_t nTreeId)
{
    CBtTreeWriter tree(nTreeId);
    tree.Root(1);
    const std::int32_t nSequence = tree.Engine(vexa::kBehaviorTreeSequentialHash, 0, 2);
    tree.Game(CCountedLeaf::kTypeId, nSequence, {}, "first");
    tree.Game(CCountedLeaf::kTypeId, nSequence);
    return tree;
}

// With a blackboard chunk, so that its instances have a blackboard.
BtBytes Container(const CBtTreeWriter& tree)
{
    return CBtContainerWriter().Blackboard({}).Tree(tree).Build();
}

// A file of four small trees, ids 0x100 + slot, stamps 0x51A0 + slot.
CBtFileWriter FourTrees(std::uint32_t nVersion = 2)
{
    CBtFileWriter file;
    file.Version(nVersion);
    for (int nSlot = 0; nSlot < kSlots; ++nSlot)
        file.Slot(static_cast<std::size_t>(nSlot), Container(SmallTree(0x100 + nSlot)), 0x51A0 + nSlot);
    return file;
}

class TreeFileTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        CCountedLeaf::s_nAlive = 0;
        ASSERT_TRUE(m_manager.Init());
        testsupport::RegisterFakeGameNodes(m_manager);
        m_manager.RegisterNodeClass(CCountedLeaf::kTypeId, &CreateQuarlLeafNode<CCountedLeaf>);
    }
    void TearDown() override
    {
        m_manager.Shutdown();
        EXPECT_EQ(CCountedLeaf::s_nAlive, 0) << "every factory node was destroyed";
        CAiNodeFixture::TearDown();
    }

    int Load(const BtBytes& bytes) { return m_manager.LoadTreeImage(bytes.data(), bytes.size()); }

    // Which slots hold a tree, as "0123" with '-' for an empty slot.
    std::string Slots() const
    {
        std::string slots;
        for (int nSlot = 0; nSlot < kSlots; ++nSlot)
            slots += m_manager.GetTree(nSlot) ? char('0' + nSlot) : '-';
        return slots;
    }

    CQuarlBehaviorTreeManager m_manager;
};

TEST_F(TreeFileTest, FourTreesLoadWithTheirStampsAndSharedInstances)
{
    struct Case {
        std::uint32_t nVersion;
        bool bStamped;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{7, true}}) {
        const BtBytes bytes = FourTrees(c.nVersion).Build();
        ASSERT_EQ(Load(bytes), 1) << c.nVersion;
        EXPECT_EQ(m_manager.GetFileVersion(), c.nVersion);
        EXPECT_EQ(Slots(), "0123") << c.nVersion;
        for (int nSlot = 0; nSlot < kSlots; ++nSlot) {
            EXPECT_EQ(m_manager.GetTree(nSlot)->GetTreeId(), 0x100u + nSlot);
            EXPECT_EQ(m_manager.GetTreeStamp(nSlot), c.bStamped ? 0x51A0u + nSlot : 0u) << c.nVersion;
        }
        EXPECT_EQ(CCountedLeaf::s_nAlive, 2 * kSlots);

        // Forces, districts and army units share one instance each; every
        // troops record gets its own.
        for (const int nSlot : {0, 1, 3}) {
            vexa::BehaviorTreeInstance* const pShared = m_manager.GetSharedInstance(nSlot);
            ASSERT_NE(pShared, nullptr) << nSlot;
            EXPECT_EQ(pShared->GetTreeId(), 0x100u + nSlot);
            EXPECT_NE(pShared->GetBlackboard(), nullptr);
        }
        EXPECT_EQ(m_manager.GetSharedInstance(2), nullptr);
        for (const int nSlot : {-1, 4, 1000}) {
            EXPECT_EQ(m_manager.GetTree(nSlot), nullptr);
            EXPECT_EQ(m_manager.GetSharedInstance(nSlot), nullptr);
            EXPECT_EQ(m_manager.GetTreeStamp(nSlot), 0u);
        }

        m_manager.ReleaseTrees();
        EXPECT_EQ(Slots(), "----");
        EXPECT_EQ(m_manager.GetSharedInstance(0), nullptr);
        EXPECT_EQ(m_manager.GetTreeStamp(0), 0u);
        EXPECT_EQ(m_manager.GetFamilyCount(), 0u) << "every tree went back to the engine";
        EXPECT_EQ(CCountedLeaf::s_nAlive, 0);
    }
}

TEST_F(TreeFileTest, AFileThatIsNotATreeFileLoadsNothing)
{
    const BtBytes good = FourTrees().Build();
    const auto cut = [&](std::size_t nBytes) { return BtBytes(good.begin(), good.begin() + nBytes); };
    struct Case {
        const char* what;
        BtBytes bytes;
    };
    const Case cases[] = {
        {"wrong magic", FourTrees().Magic("QBTX").Build()},
        {"empty", {}},
        {"header cut short", cut(15)},
        {"directory cut short (version 2)", cut(CBtFileWriter::DirectoryEnd(2) - 1)},
        {"directory cut short (version 1)",
         [] {
             BtBytes bytes = FourTrees(1).Build();
             bytes.resize(CBtFileWriter::DirectoryEnd(1) - 4);
             return bytes;
         }()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(good)) << "the load before releases what the one after fails to load";
        EXPECT_EQ(Load(c.bytes), 0) << c.what;
        EXPECT_EQ(Slots(), "----") << c.what;
        EXPECT_EQ(m_manager.GetSharedInstance(0), nullptr) << c.what;
        EXPECT_EQ(m_manager.GetFamilyCount(), 0u) << c.what;
    }
    EXPECT_EQ(m_manager.LoadTreeImage(nullptr, 100), 0);
}

// A slot whose entry or container is bad stays empty; the other slots load
// and the file still counts as read.
TEST_F(TreeFileTest, ABadSlotLeavesOnlyItsOwnSlotEmpty)
{
    const auto withTree = [](std::function<void(CBtTreeWriter&)> spoil) {
        CBtTreeWriter tree = SmallTree(0x101);
        spoil(tree);
        return FourTrees().Slot(1, Container(tree), 0x51A1);
    };
    const auto record = [](std::uint32_t nFlags, std::uint32_t nTypeId, std::int32_t nParent) {
        SBtNodeRecord r;
        r.m_nFlags = nFlags;
        r.m_nTypeHash = nTypeId;
        r.m_nParent = nParent;
        return r;
    };
    struct Case {
        const char* what;
        CBtFileWriter file;
    };
    const Case cases[] = {
        {"size 0", FourTrees().Slot(1, {}, 0x51A1)},
        {"offset past the end", FourTrees().OffsetField(1, 0x7fffffff)},
        {"size past the end", FourTrees().SizeField(1, 0x10000)},
        {"offset plus size wraps around", FourTrees().OffsetField(1, 0xfffffff0).SizeField(1, 0x20)},
        {"a container cut short", FourTrees().SizeField(1, 40)},
        {"a container that is not one",
         FourTrees().Slot(1, CBtContainerWriter().Magic("TB1W").Tree(SmallTree(0x101)).Build(), 0x51A1)},
        {"a container without a tree",
         FourTrees().Slot(1, CBtContainerWriter().Blackboard({}).Build(), 0x51A1)},
        {"a second blackboard",
         FourTrees().Slot(
             1, CBtContainerWriter().Blackboard({}).Blackboard({}).Tree(SmallTree(0x101)).Build(), 0x51A1)},
        {"an unknown engine kind", withTree([&](CBtTreeWriter& t) { t.Add(record(0, 0x12345678, 1)); })},
        {"an unknown game id", withTree([&](CBtTreeWriter& t) { t.Add(record(1, 0x12345678, 1)); })},
        {"a parent index of N",
         withTree([&](CBtTreeWriter& t) { t.Add(record(1, CCountedLeaf::kTypeId, 5)); })},
        {"a parent after its child", withTree([&](CBtTreeWriter& t) { t.Record(2).m_nParent = 3; })},
        {"a label of 256 bytes",
         withTree([&](CBtTreeWriter& t) { t.Record(3).m_label = std::string(256, 'x'); })},
        {"a negative child capacity", withTree([&](CBtTreeWriter& t) { t.Record(1).m_nChildCount = -1; })},
        {"a negative word count", withTree([&](CBtTreeWriter& t) { t.Record(2).m_nWordCountField = -1; })},
        {"tree magic not AWBT", withTree([&](CBtTreeWriter& t) { t.SetMagic("AWBX"); })},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.file.Build()), 1) << c.what;
        EXPECT_EQ(Slots(), "0-23") << c.what;
        EXPECT_NE(m_manager.GetSharedInstance(0), nullptr) << c.what;
        EXPECT_EQ(m_manager.GetSharedInstance(1), nullptr) << c.what << ": an empty slot gets no instance";
        EXPECT_NE(m_manager.GetSharedInstance(3), nullptr) << c.what;
        EXPECT_EQ(m_manager.GetTreeStamp(1), 0x51A1u) << c.what << ": the stamp is kept all the same";
        EXPECT_EQ(CCountedLeaf::s_nAlive, 2 * 3) << c.what << ": the failed tree's factory nodes are gone";
        m_manager.ReleaseTrees();
    }
}

TEST_F(TreeFileTest, TreesToleratedByTheReader)
{
    // A child beyond its parent's capacity is dropped; a record of more than
    // 128 words is read past its extra words; an empty label is a label;
    // chunks of other kinds are passed over.
    CBtTreeWriter tree(0x101);
    tree.Root(1);
    const std::int32_t nSequence = tree.Engine(vexa::kBehaviorTreeSequentialHash, 0, 1);
    std::vector<std::int32_t> words(140, 0);
    tree.Game(CCountedLeaf::kTypeId, nSequence, words, "");
    tree.Game(CCountedLeaf::kTypeId, nSequence, {}, "dropped");
    const BtBytes container =
        CBtContainerWriter().Blackboard({}).Other("XXXX").Tree(tree).Other("ZZZZ").Build();
    ASSERT_EQ(Load(FourTrees().Slot(1, container).Build()), 1);
    ASSERT_EQ(Slots(), "0123");
    vexa::CBehaviorTreeRootNode* const pRoot = m_manager.GetTree(1);
    ASSERT_EQ(pRoot->GetNodeCount(), 4);
    const auto* const pSequence = static_cast<const vexa::CBehaviorTreeCompositeNode*>(pRoot->GetNode(1));
    ASSERT_EQ(pSequence->GetChildCount(), 1);
    EXPECT_EQ(pSequence->GetChild(0), pRoot->GetNode(2));
    EXPECT_STREQ(static_cast<const CQuarlLeafNode*>(pRoot->GetNode(2))->GetLabelText(), "");
    EXPECT_STREQ(static_cast<const CQuarlLeafNode*>(pRoot->GetNode(3))->GetLabelText(), "dropped");
    EXPECT_TRUE(pRoot->GetNode(3)->IsExternal());
}

TEST_F(TreeFileTest, ARepeatedTreeIdReusesTheEarlierRoot)
{
    CBtFileWriter file = FourTrees();
    file.Slot(3, Container(SmallTree(0x100)), 9);
    ASSERT_EQ(Load(file.Build()), 1);
    EXPECT_EQ(m_manager.GetTree(3), m_manager.GetTree(0));
    EXPECT_EQ(m_manager.GetTreeStamp(3), 9u);
    EXPECT_EQ(CCountedLeaf::s_nAlive, 2 * 3) << "no nodes were built for the second definition";
    EXPECT_NE(m_manager.GetSharedInstance(3), m_manager.GetSharedInstance(0));
    m_manager.ReleaseTrees();
    EXPECT_EQ(m_manager.GetFamilyCount(), 0u) << "each slot gave its use back";
}

// The shared instances' lists are released by their agent types (force 4,
// district 3, army unit 1), so nothing the set-ups made is left.
TEST_F(TreeFileTest, ReleaseTreesReleasesTheListsOfTheSharedInstances)
{
    const std::uint64_t nHandles = qlib::GetSharedListPool().GetHandlesInUse();
    ASSERT_EQ(Load(FourTrees().Build()), 1);
    const std::pair<int, int> agents[] = {{0, 4}, {1, 3}, {3, 1}};
    for (const auto& [nSlot, nAgentType] : agents) {
        vexa::BehaviorTreeInstance* const pInstance = m_manager.GetSharedInstance(nSlot);
        ASSERT_TRUE(PrepareAgentBlackboard(*pInstance, nAgentType));
        void* pList = nullptr;
        CreateHeapList(Key("Work"), kHeapListHexes, pInstance, pList);
        ASSERT_NE(pList, nullptr);
    }
    EXPECT_EQ(qlib::GetSharedListPool().GetHandlesInUse(), nHandles + 1 + 4 + 3);
    m_manager.ReleaseTrees();
    EXPECT_EQ(qlib::GetSharedListPool().GetHandlesInUse(), nHandles);
}

// The manager's own shutdown releases the trees before the engine's tables.
TEST_F(TreeFileTest, ShutdownReleasesTheTreesFirst)
{
    ASSERT_EQ(Load(FourTrees().Build()), 1);
    m_manager.Shutdown();
    EXPECT_EQ(Slots(), "----");
    EXPECT_EQ(m_manager.GetSharedInstance(0), nullptr);
    EXPECT_EQ(CCountedLeaf::s_nAlive, 0);
}

class TreeFileOnDiskTest : public ::testing::Test {
protected:
    void TearDown() override { StopAI(); }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
};

TEST_F(TreeFileOnDiskTest, TheTreeFileIsReadFromTheDataFolder)
{
    ASSERT_TRUE(m_engine.IsReady());
    ASSERT_TRUE(StartAI());
    CQuarlBehaviorTreeManager* const pManager = GetAIBehaviorTreeManager();
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->LoadTreeFile("0000/bt.bin"), 0) << "no file";

    CBtFileWriter file;
    for (int nSlot = 0; nSlot < kSlots; ++nSlot) {
        CBtTreeWriter tree(0x200 + nSlot);
        tree.Root(1);
        tree.Game(CMiscDummyNode::kTypeHash, 0, {1});
        file.Slot(static_cast<std::size_t>(nSlot), Container(tree), 0xAB00 + nSlot);
    }
    m_folder.WriteFile("0000/bt.bin", file.Build());
    ASSERT_EQ(pManager->LoadTreeFile("0000/bt.bin"), 1);
    EXPECT_EQ(pManager->GetTree(2)->GetTreeId(), 0x202u);
    EXPECT_EQ(pManager->GetTreeStamp(2), 0xAB02u);
    vexa::BehaviorTreeInstance* const pForce = pManager->GetSharedInstance(0);
    ASSERT_NE(pForce, nullptr);
    EXPECT_EQ(pManager->GetTree(0)->Execute(pForce, nullptr), vexa::kBehaviorTreeSuccess);
    EXPECT_EQ(pManager->LoadTreeFile(""), 0);
    EXPECT_EQ(pManager->GetTree(0), nullptr) << "a failed load leaves no tree of the earlier one";
    // The file is read through the data-file scratch buffer: a larger file
    // does not load.
    EXPECT_GE(datafiles::kScratchBufferCapacity, std::size_t{16} << 20);
}

} // namespace
