#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/nodes/GameNodeClassTable.h"
#include "game/ai/nodes/MiscNodes.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/nodes/QuarlLeafNode.h"
#include "tests/support/BehaviorTreeTestSupport.h"
#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace {

// Keeps every one of the 128 words it was handed, to see the block the
// factory gives a class.
class CWordProbe final : public CQuarlLeafNode {
public:
    static constexpr std::uint32_t kTypeId = 0x0fa4e101;

    void OnEnter(vexa::BehaviorTreeInstance*, void*) override {}
    void OnExit(vexa::BehaviorTreeInstance*, void*) override {}
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance*, void*) override
    {
        return vexa::kBehaviorTreeSuccess;
    }
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override
    {
        ++s_nInitialized;
        m_nCount = nCount;
        for (std::size_t i = 0; i < m_words.size(); ++i) m_words[i] = pWords[i];
    }

    std::array<std::int32_t, vexa::kMaxBehaviorTreeNodeWords> m_words{};
    std::int32_t m_nCount = -1;
    static inline int s_nInitialized = 0;
};

// A node answers its class name; some classes answer it with a trailing
// space (the info readers) or one more leading "C" (four force commands).
bool AnswersNameOf(std::string name, const std::string& className)
{
    if (!name.empty() && name.back() == ' ') name.pop_back();
    return name == className || name == "C" + className;
}

class GameNodeFactoryTest : public testsupport::CBehaviorTreeFixture {
protected:
    void SetUp() override
    {
        CBehaviorTreeFixture::SetUp();
        ASSERT_TRUE(m_manager.Init());
        RegisterGameNodeClasses(m_manager);
        m_manager.RegisterNodeClass(CWordProbe::kTypeId, &CreateQuarlLeafNode<CWordProbe>);
    }
    void TearDown() override
    {
        m_manager.Shutdown();
        CBehaviorTreeFixture::TearDown();
    }

    CQuarlBehaviorTreeManager m_manager;
};

// The number of each level's ids, in table order.
TEST(GameNodeClassTable, HoldsEveryIdOnceInLevelOrder)
{
    const auto classes = GetGameNodeClasses();
    ASSERT_EQ(classes.size(), 239u);
    EXPECT_EQ(2u + 16 + 25 + 44 + 27 + 125, classes.size());
    std::set<std::uint32_t> ids;
    std::set<std::string> names;
    for (const SGameNodeClass& entry : classes) {
        EXPECT_NE(entry.m_nTypeId, 0u) << entry.m_pszName;
        EXPECT_NE(entry.m_pCreate, nullptr) << entry.m_pszName;
        ids.insert(entry.m_nTypeId);
        names.insert(entry.m_pszName);
        EXPECT_EQ(FindGameNodeClass(entry.m_nTypeId), &entry);
    }
    EXPECT_EQ(ids.size(), 239u) << "ids are unique";
    EXPECT_EQ(names.size(), 239u) << "classes are unique";

    // The list-loop and script-call ids are name hashes; the level nodes'
    // ids are fixed numbers, not hashes of their names.
    EXPECT_EQ(classes[0].m_nTypeId, vexa::HashBlackboardKey("CLoopListElementNode"));
    EXPECT_STREQ(classes[0].m_pszName, "CLoopListElementNode");
    EXPECT_EQ(classes[1].m_nTypeId, vexa::HashBlackboardKey("CallScript"));
    EXPECT_EQ(classes[2].m_nTypeId, 0xddc7f4d7u);
    EXPECT_EQ(vexa::HashBlackboardKey("CAvoidPoisonNode"), 0xc25deabcu);
    EXPECT_STREQ(classes[2 + 16].m_pszName, "CArmySetArmyActionNode")
        << "the troops nodes follow the army-unit nodes";
    EXPECT_STREQ(classes[2 + 16 + 25].m_pszName, "CCautionArmyAddUniqueNode");
    EXPECT_STREQ(classes[2 + 16 + 25 + 44].m_pszName, "CAllianceSuccessConditionNode");
    EXPECT_STREQ(classes[2 + 16 + 25 + 44 + 27].m_pszName, "CAttackRequestSuccessConditionNode");
    EXPECT_STREQ(classes.back().m_pszName, "CVariableSqrtNode");

    // The engine makes its own kinds; none of them is a factory id.
    for (const std::uint32_t nEngineId :
         {vexa::kBehaviorTreeRootHash, vexa::kBehaviorTreeConditionDecoratorHash})
        EXPECT_EQ(FindGameNodeClass(nEngineId), nullptr);
    EXPECT_EQ(FindGameNodeClass(0), nullptr);
}

TEST_F(GameNodeFactoryTest, EveryTableIdMakesANodeOfItsClass)
{
    const std::uint64_t nBaseline = PoolUsed();
    for (const SGameNodeClass& entry : GetGameNodeClasses()) {
        vexa::CBehaviorTreeNode* pNode = m_manager.CreateNamedNode(entry.m_nTypeId, nullptr, 0, "label");
        ASSERT_NE(pNode, nullptr) << entry.m_pszName;
        EXPECT_EQ(pNode->GetTypeHash(), entry.m_nTypeId) << entry.m_pszName;
        if (pNode->IsLeaf()) {
            EXPECT_TRUE(AnswersNameOf(pNode->GetName(), entry.m_pszName))
                << pNode->GetName() << " on the line of " << entry.m_pszName;
            if (entry.m_nTypeId != kLoopListElementNodeHash) {
                EXPECT_STREQ(static_cast<CQuarlLeafNode*>(pNode)->GetLabelText(), "label") << entry.m_pszName;
            }
        }
        m_manager.DestroyNode(&pNode);
        EXPECT_EQ(pNode, nullptr);
    }
    EXPECT_EQ(PoolUsed(), nBaseline) << "every node went back to the pool";

    EXPECT_EQ(m_manager.CreateNode(0, nullptr, 0), nullptr) << "id 0";
    EXPECT_EQ(m_manager.CreateNamedNode(vexa::kBehaviorTreeSelectorHash, nullptr, 0, "x"), nullptr)
        << "an engine kind is not the factory's";
    vexa::CBehaviorTreeNode* pNull = nullptr;
    m_manager.DestroyNode(&pNull);
    EXPECT_EQ(pNull, nullptr);
}

// A class may read all 128 words: the words past the given count are 0, and
// never those of the node made before it.
TEST_F(GameNodeFactoryTest, TheParameterBlockIs128WordsZeroPastTheCount)
{
    std::array<std::int32_t, 200> source{};
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::int32_t>(1000 + i);

    struct Case {
        const char* what;
        const std::int32_t* pWords;
        std::int32_t nCount;
        std::int32_t nExpectedCount;
    };
    const Case cases[] = {
        {"all 128 words", source.data(), 128, 128}, {"a short count after a long one", source.data(), 3, 3},
        {"no words", source.data(), 0, 0},          {"a null block", nullptr, 5, 0},
        {"a negative count", source.data(), -4, 0}, {"more than 128 words", source.data(), 200, 128},
    };
    for (const Case& c : cases) {
        vexa::CBehaviorTreeNode* pNode = m_manager.CreateNode(CWordProbe::kTypeId, c.pWords, c.nCount);
        ASSERT_NE(pNode, nullptr) << c.what;
        const auto& probe = static_cast<const CWordProbe&>(*pNode);
        EXPECT_EQ(probe.m_nCount, c.nExpectedCount) << c.what;
        for (std::int32_t i = 0; i < vexa::kMaxBehaviorTreeNodeWords; ++i)
            ASSERT_EQ(probe.m_words[static_cast<std::size_t>(i)], i < c.nExpectedCount ? 1000 + i : 0)
                << c.what << ", word " << i;
        m_manager.DestroyNode(&pNode);
    }
}

// The list-loop node is the one game composite: it takes the children of
// its record, and the tree loads with them.
TEST_F(GameNodeFactoryTest, AListLoopTakesTheChildrenOfItsRecord)
{
    datawriters::CBtTreeWriter tree(0x77);
    tree.Root(1);
    const std::int32_t nLoop = tree.Game(kLoopListElementNodeHash, 0, {1, 4, 0, 0}, "loop");
    tree.Record(nLoop).m_nChildCount = 2;
    tree.Game(CMiscDummyNode::kTypeHash, nLoop, {1});
    tree.Game(CMiscDummyNode::kTypeHash, nLoop, {1});
    const datawriters::BtBytes bytes = datawriters::CBtContainerWriter().Tree(tree).Build();
    vexa::CMemoryInputStream stream;
    ASSERT_TRUE(stream.Open(bytes.data(), 0, bytes.size()));
    vexa::CBehaviorTreeRootNode* const pRoot =
        m_manager.LoadBehaviorTree(stream, vexa::kBehaviorTreeContainer);
    ASSERT_NE(pRoot, nullptr);
    const vexa::CBehaviorTreeNode* const pLoop = pRoot->GetNode(1);
    EXPECT_TRUE(pLoop->IsComposite() && pLoop->IsExternal());
    EXPECT_EQ(static_cast<const vexa::CBehaviorTreeCompositeNode*>(pLoop)->GetChildCount(), 2);
    vexa::BehaviorTreeInstance* const pInstance = vexa::CreateBehaviorTreeInstance(pRoot);
    ASSERT_NE(pInstance, nullptr);
    vexa::DestroyBehaviorTreeInstance(pRoot, pInstance);
}

class GameNodeFactoryMemoryTest : public testsupport::CBehaviorTreeFixture {};

// A node the pool cannot hold is not made, and its class never sees the
// words.
TEST_F(GameNodeFactoryMemoryTest, NoMemoryMakesNoNodeAndNoInitialisation)
{
    CQuarlBehaviorTreeManager manager; // no Init: the factory needs no table of trees
    manager.RegisterNodeClass(CWordProbe::kTypeId, &CreateQuarlLeafNode<CWordProbe>);
    // A pool whose one class is too small for the probe, so that it comes
    // from the parent, and a parent that refuses every request.
    System().Shutdown();
    vexa::BehaviorTreeSystemSettings settings = GameSettings();
    settings.m_classes[0] = {64, 64, 4};
    settings.m_nClassCount = 1;
    settings.m_bOverflow = true;
    ASSERT_TRUE(InitSystem(settings));
    m_parent.FailAfter(0);
    CWordProbe::s_nInitialized = 0;
    static constexpr std::int32_t kWords[] = {1, 2, 3};
    EXPECT_EQ(manager.CreateNode(CWordProbe::kTypeId, kWords, 3), nullptr);
    EXPECT_EQ(manager.CreateNamedNode(CWordProbe::kTypeId, kWords, 3, "label"), nullptr);
    EXPECT_EQ(CWordProbe::s_nInitialized, 0);
    m_parent.FailAfter(-1);
    vexa::CBehaviorTreeNode* pNode = manager.CreateNode(CWordProbe::kTypeId, kWords, 3);
    ASSERT_NE(pNode, nullptr) << "with memory the same call makes the node";
    EXPECT_EQ(CWordProbe::s_nInitialized, 1);
    manager.DestroyNode(&pNode);
}

} // namespace
