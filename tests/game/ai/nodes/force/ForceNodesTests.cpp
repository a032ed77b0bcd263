// The force tree's small leaves: the target and friend force bytes, the
// purpose clamp, the weighted relation and the force on the blackboard.

#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/force/ForceNodes.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

class ForceNodeTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        SetInt("AgentType", 4);
        m_pForce = &m_world.Force(3).Record();
    }

    vexa::BehaviorTreeStatus RunAsForce(vexa::CBehaviorTreeNode& node, void* pAgent)
    {
        return node.Execute(m_pInstance, pAgent);
    }

    void FillForceList(const char* pszList, const std::vector<CForceData*>& forces)
    {
        auto* const pList =
            static_cast<HeapPointerList*>(GetOrCreateHeapList(Key(pszList), HeapListKind{0}, m_pInstance));
        ASSERT_NE(pList, nullptr);
        for (CForceData* const pForce : forces) pList->AppendToSharedList(pForce);
    }

    std::array<int, 5> Targets() const
    {
        std::array<int, 5> ids{};
        for (int n = 0; n < 5; ++n) ids[n] = m_pForce->GetTargetForce(n);
        return ids;
    }
    std::array<int, 5> Friends() const
    {
        std::array<int, 5> ids{};
        for (int n = 0; n < 5; ++n) ids[n] = m_pForce->GetFriendForce(n);
        return ids;
    }

    CForceData* m_pForce = nullptr;
};

TEST_F(ForceNodeTest, ListSettersOverwriteOnlyAsManyBytesAsTheListHoldsAndClearsEmptyAllFive)
{
    for (int n = 0; n < 5; ++n) {
        m_pForce->SetTargetForce(n, 3 + n);
        m_pForce->SetFriendForce(n, 10 + n);
    }
    FillForceList("Two", {&m_world.Force(20).Record(), &m_world.Force(21).Record()});
    EXPECT_EQ(RunAsForce(MakeNode<CSetTargetForceListNode>({KeyWord("Two")}), m_pForce),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Targets(), (std::array<int, 5>{20, 21, 5, 6, 7}));
    EXPECT_EQ(Friends(), (std::array<int, 5>{10, 11, 12, 13, 14}));

    // A list longer than five gives its first five; a null element gives 0.
    std::vector<CForceData*> seven;
    for (const int nId : {30, 31, 32, 33, 34, 35}) seven.push_back(&m_world.Force(nId).Record());
    seven.insert(seven.begin() + 1, nullptr);
    FillForceList("Seven", seven);
    EXPECT_EQ(RunAsForce(MakeNode<CSetFriendForceListNode>({KeyWord("Seven")}), m_pForce),
              kBehaviorTreeSuccess);
    EXPECT_EQ(Friends(), (std::array<int, 5>{30, 0, 31, 32, 33}));

    EXPECT_EQ(RunAsForce(MakeNode<CClearTargetForceListNode>({}), m_pForce), kBehaviorTreeSuccess);
    EXPECT_EQ(Targets(), (std::array<int, 5>{}));
    EXPECT_EQ(Friends(), (std::array<int, 5>{30, 0, 31, 32, 33}));
    EXPECT_EQ(RunAsForce(MakeNode<CClearFriendForceListNode>({}), m_pForce), kBehaviorTreeSuccess);
    EXPECT_EQ(Friends(), (std::array<int, 5>{}));
}

TEST_F(ForceNodeTest, ListSettersFailWithoutAListOrAForceAndClearsStillSucceed)
{
    m_pForce->SetTargetForce(0, 9);
    SetPointer("Null", nullptr);
    FillForceList("One", {&m_world.Force(20).Record()});
    EXPECT_EQ(RunAsForce(MakeNode<CSetTargetForceListNode>({KeyWord("Absent")}), m_pForce),
              kBehaviorTreeFailure);
    EXPECT_EQ(RunAsForce(MakeNode<CSetTargetForceListNode>({KeyWord("Null")}), m_pForce),
              kBehaviorTreeFailure);
    EXPECT_EQ(RunAsForce(MakeNode<CSetTargetForceListNode>({KeyWord("One")}), nullptr), kBehaviorTreeFailure);
    EXPECT_EQ(m_pForce->GetTargetForce(0), 9);
    EXPECT_EQ(RunAsForce(MakeNode<CClearTargetForceListNode>({}), nullptr), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pForce->GetTargetForce(0), 9);
}

TEST_F(ForceNodeTest, PurposeIsClampedToASignedByte)
{
    const struct {
        std::int32_t m_nWord;
        int m_nPurpose;
    } cases[] = {{300, 127}, {-300, -128}, {127, 127}, {-5, -5}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_nWord);
        EXPECT_EQ(RunAsForce(MakeNode<CForceSetPurposeNode>({c.m_nWord}), m_pForce), kBehaviorTreeSuccess);
        EXPECT_EQ(m_pForce->GetPurpose(), c.m_nPurpose);
    }
    // Force 0 is not valid.
    EXPECT_EQ(RunAsForce(MakeNode<CForceSetPurposeNode>({9}), m_world.Root().GetForce(0)),
              kBehaviorTreeFailure);
    EXPECT_EQ(RunAsForce(MakeNode<CForceSetPurposeNode>({9}), nullptr), kBehaviorTreeFailure);
    EXPECT_EQ(m_pForce->GetPurpose(), 0);
}

TEST_F(ForceNodeTest, FriendshipWeightsTheRelationByTheRulersBonusWord)
{
    CForceData& other = m_world.Force(8).Record();
    SetPointer("Other", &other);
    CPersonData* const pRuler = m_pForce->GetRuler();
    ASSERT_NE(pRuler, nullptr);
    const struct {
        int m_nRelation;
        int m_nBonus;
        std::int32_t m_nExpected;
    } cases[] = {{200, 10, 30}, {200, -10, -30}, {100, 1, 1},        {99, -1, -1},
                 {66, -1, 0},   {0, 100, 0},     {200, 32767, 98301}};
    auto& node = MakeNode<CGetForceFriendshipNode>({KeyWord("Other"), KeyWord("Out")});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_nRelation << " x " << c.m_nBonus);
        m_world.Force(3).Relation(8, c.m_nRelation);
        pRuler->SetRuleCounter(1, c.m_nBonus);
        ASSERT_EQ(RunAsForce(node, m_pForce), kBehaviorTreeSuccess);
        std::int32_t nValue = 0;
        ASSERT_TRUE(GetInt("Out", nValue));
        EXPECT_EQ(nValue, c.m_nExpected);
    }

    SetPointer("Null", nullptr);
    EXPECT_EQ(RunAsForce(MakeNode<CGetForceFriendshipNode>({KeyWord("Absent"), KeyWord("Out")}), m_pForce),
              kBehaviorTreeFailure);
    EXPECT_EQ(RunAsForce(MakeNode<CGetForceFriendshipNode>({KeyWord("Null"), KeyWord("Out")}), m_pForce),
              kBehaviorTreeFailure);
    EXPECT_EQ(RunAsForce(node, m_world.Root().GetForce(0)), kBehaviorTreeFailure);
}

TEST_F(ForceNodeTest, MyselfAndEvaluationNodes)
{
    EXPECT_EQ(RunAsForce(MakeNode<CGetMyselfForceNode>({KeyWord("Me")}), m_pForce), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Me"), m_pForce);
    // Without a force the key still receives a null pointer.
    EXPECT_EQ(RunAsForce(MakeNode<CGetMyselfForceNode>({KeyWord("Me")}), nullptr), kBehaviorTreeSuccess);
    EXPECT_TRUE(HasPointer("Me"));
    EXPECT_EQ(GetPointer("Me"), nullptr);

    m_pForce->SetEvalValue(5);
    SetPointer("Force", m_pForce);
    auto& evaluation = MakeNode<CSetForceEvaluationNode>({KeyWord("Force"), KeyWord("Value")});
    EXPECT_EQ(Run(evaluation), kBehaviorTreeFailure); // no integer under the key
    EXPECT_EQ(m_pForce->GetEvalValue(), 5);
    SetInt("Value", -77);
    EXPECT_EQ(Run(evaluation), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pForce->GetEvalValue(), -77);
}

} // namespace
