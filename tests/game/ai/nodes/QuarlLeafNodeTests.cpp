#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/nodes/QuarlLeafNode.h"
#include "tests/support/BehaviorTreeTestSupport.h"
#include "tests/support/FakeGameNodes.h"
#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::CFakeGameLeaf;
using testsupport::kFakeLeafHash;

class QuarlLeafNodeTest : public testsupport::CBehaviorTreeFixture {
protected:
    void SetUp() override
    {
        CBehaviorTreeFixture::SetUp();
        ASSERT_TRUE(m_manager.Init());
        testsupport::RegisterFakeGameNodes(m_manager);
    }
    void TearDown() override
    {
        m_manager.Shutdown();
        CBehaviorTreeFixture::TearDown();
    }

    CFakeGameLeaf* Named(std::uint32_t nHash, const char* pszLabel)
    {
        static constexpr std::int32_t kWords[] = {0, 5};
        return static_cast<CFakeGameLeaf*>(m_manager.CreateNamedNode(nHash, kWords, 2, pszLabel));
    }

    CQuarlBehaviorTreeManager m_manager;
};

TEST_F(QuarlLeafNodeTest, LabelsAreCopiedAndNullOrEmptyLeaveThemEmpty)
{
    const std::string longLabel(200, 'L');
    struct Case {
        const char* what;
        std::uint32_t nHash;
        const char* pszLabel;
        const char* expected;
    };
    const Case cases[] = {
        {"no label", kFakeLeafHash, nullptr, ""},
        {"the empty label", kFakeLeafHash, "", ""},
        {"a short label", kFakeLeafHash, "watch", "watch"},
        {"a label past the inline room", kFakeLeafHash, longLabel.c_str(), longLabel.c_str()},
        {"the list-loop composite takes no label", kLoopListElementNodeHash, "loop", ""},
    };
    const std::uint64_t nBaseline = PoolUsed();
    for (const Case& c : cases) {
        vexa::CBehaviorTreeNode* pNode = Named(c.nHash, c.pszLabel);
        ASSERT_NE(pNode, nullptr) << c.what;
        const auto* const pLeaf = static_cast<const CFakeGameLeaf*>(pNode);
        EXPECT_STREQ(pLeaf->GetLabelText(), c.expected) << c.what;
        EXPECT_EQ(pLeaf->GetLabelLength(), static_cast<std::int32_t>(std::string(c.expected).size())) << c.what;
        EXPECT_STREQ(pLeaf->GetName(), "CFakeGameLeaf") << c.what << ": the name is the class name, not the label";
        EXPECT_STREQ(pLeaf->GetLabel(), "") << c.what;
        EXPECT_STREQ(pLeaf->GetClassName(), "CBehaviorTreeLeafNode") << c.what;
        EXPECT_EQ(pLeaf->GetField(1), 5) << c.what;
        m_manager.DestroyNode(&pNode);
        EXPECT_EQ(pNode, nullptr);
        EXPECT_EQ(PoolUsed(), nBaseline) << c.what << ": the node and its label went back to the pool";
    }

    CFakeGameLeaf* const pLeaf = Named(kFakeLeafHash, "first");
    pLeaf->SetLabel(nullptr);
    EXPECT_STREQ(pLeaf->GetLabelText(), "first") << "a null text changes nothing";
    pLeaf->SetLabel("");
    EXPECT_STREQ(pLeaf->GetLabelText(), "");
    vexa::CBehaviorTreeNode* pNode = pLeaf;
    m_manager.DestroyNode(&pNode);
}

TEST_F(QuarlLeafNodeTest, TheFactoryMakesRegisteredClassesAndTheLoaderMarksThem)
{
    EXPECT_EQ(m_manager.CreateNode(0x5eed5eed, nullptr, 0), nullptr) << "an unregistered type hash";
    vexa::CBehaviorTreeNode* pNode = m_manager.CreateNode(kFakeLeafHash, nullptr, 0);
    ASSERT_NE(pNode, nullptr);
    EXPECT_FALSE(pNode->IsExternal()) << "only the loader marks a node as made by the factory";
    EXPECT_TRUE(pNode->IsLeaf());
    EXPECT_FALSE(pNode->IsComposite() || pNode->IsDecorator() || pNode->IsRoot());
    EXPECT_TRUE(pNode->CanExecute(nullptr));
    EXPECT_EQ(pNode->GetPriority(nullptr), 0);
    EXPECT_EQ(pNode->GetRuntimeDataCreator(), nullptr);
    EXPECT_EQ(static_cast<CFakeGameLeaf*>(pNode)->GetField(0), 0) << "no words: every field 0";
    m_manager.DestroyNode(&pNode);

    datawriters::CBtTreeWriter tree(7);
    tree.Root(1);
    tree.Game(kFakeLeafHash, 0, {0}, "leaf");
    const datawriters::BtBytes bytes = datawriters::CBtContainerWriter().Tree(tree).Build();
    vexa::CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    vexa::CBehaviorTreeRootNode* const pRoot = m_manager.LoadBehaviorTree(stream, vexa::kBehaviorTreeContainer);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_TRUE(pRoot->GetNode(1)->IsExternal());
    EXPECT_FALSE(pRoot->IsExternal());

    EXPECT_FALSE(m_manager.RegisterNodeClass(1, nullptr));
    EXPECT_TRUE(m_manager.IsNodeClassRegistered(kFakeLeafHash));
}

} // namespace
