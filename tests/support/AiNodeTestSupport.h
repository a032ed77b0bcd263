#pragma once
// Test aids for the AI's list and variable nodes: a running behaviour-tree
// system, an in-memory world with the list pools, and one tree instance
// whose blackboard is prepared the way the AI prepares an agent's (the
// "HeapListInfo" registry and "AgentType"), released again in TearDown.
//
//   class MyTest : public testsupport::CAiNodeFixture {};
//   auto pNode = MakeNode<CListAddPersonNode>({Key("Person"), Key("List")});
//   EXPECT_EQ(Run(*pNode), vexa::kBehaviorTreeSuccess);

#include "game/ai/AgentBlackboard.h"
#include "game/ai/lists/HeapList.h"
#include "tests/support/BehaviorTreeTestSupport.h"
#include "tests/support/WorldBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace testsupport {

// Sorts a shared pointer list holding the elements and gives them back in
// list order.
inline std::vector<void*> SortedElements(const std::vector<void*>& elements,
                                         const std::function<void(qlib::ptr_list<void*>&)>& sort)
{
    qlib::ptr_list<void*> list;
    for (void* const pElement : elements) list.AppendToSharedList(pElement);
    sort(list);
    std::vector<void*> result(list.begin(), list.end());
    list.ClearSharedList();
    return result;
}

class CAiNodeFixture : public CBehaviorTreeFixture {
protected:
    // The agent type the blackboard is set up for (3: a district, with the
    // AI's own district lists).
    static constexpr int kAgentType = 3;

    void SetUp() override
    {
        CBehaviorTreeFixture::SetUp();
        ASSERT_TRUE(m_world.Start());
        m_pTree = std::make_unique<CTestTree>();
        m_pTree->Finish();
        ASSERT_TRUE(m_pTree->Root()->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}));
        m_pInstance = vexa::CreateBehaviorTreeInstance(m_pTree->Root());
        ASSERT_NE(m_pInstance, nullptr);
        ASSERT_NE(m_pInstance->GetBlackboard(), nullptr);
        ASSERT_TRUE(PrepareAgentBlackboard(*m_pInstance, kAgentType));
    }

    void TearDown() override
    {
        if (m_pInstance) {
            ReleaseHeapListEntries(*m_pInstance, kAgentType);
            vexa::DestroyBehaviorTreeInstance(m_pTree->Root(), m_pInstance);
        }
        m_pInstance = nullptr;
        m_nodes.clear();
        m_pTree.reset();
        m_world.Stop();
        CBehaviorTreeFixture::TearDown();
    }

    static std::uint32_t Key(const char* pszName) { return vexa::HashBlackboardKey(pszName); }
    static std::int32_t KeyWord(const char* pszName) { return static_cast<std::int32_t>(Key(pszName)); }

    // A node of class T initialised with the words; kept until TearDown.
    template <class T> T& MakeNode(std::initializer_list<std::int32_t> words)
    {
        auto pNode = std::make_unique<T>();
        const std::vector<std::int32_t> block(words);
        pNode->Initialize(block.data(), static_cast<std::int32_t>(block.size()));
        T& node = *pNode;
        m_nodes.push_back(std::move(pNode));
        return node;
    }

    vexa::BehaviorTreeStatus Run(vexa::CBehaviorTreeNode& node) { return node.Execute(m_pInstance, nullptr); }

    vexa::BehaviorBlackboard& Board() const { return *m_pInstance->GetBlackboard(); }
    CHeapListRegistry* Registry() const { return GetHeapListRegistry(m_pInstance); }

    void SetPointer(const char* pszName, const void* pValue)
    {
        ASSERT_TRUE(Board().SetPointerByName(pszName, const_cast<void*>(pValue)));
    }
    void SetInt(const char* pszName, std::int32_t nValue) { ASSERT_TRUE(Board().SetIntByName(pszName, nValue)); }
    void* GetPointer(const char* pszName) const
    {
        void* pValue = nullptr;
        return Board().GetPointerByName(pszName, pValue) ? pValue : nullptr;
    }
    bool HasPointer(const char* pszName) const
    {
        void* pValue = nullptr;
        return Board().GetPointerByName(pszName, pValue);
    }
    bool GetInt(const char* pszName, std::int32_t& nValue) const { return Board().GetIntByName(pszName, nValue); }

    // The elements of the pointer list under the key, head first.
    std::vector<void*> Elements(const char* pszName) const
    {
        std::vector<void*> elements;
        if (const auto* const pList = static_cast<const HeapPointerList*>(GetPointer(pszName)))
            elements.assign(pList->begin(), pList->end());
        return elements;
    }
    std::vector<int> Integers(const char* pszName) const
    {
        std::vector<int> values;
        if (const auto* const pList = static_cast<const HeapIntList*>(GetPointer(pszName)))
            values.assign(pList->begin(), pList->end());
        return values;
    }

    worldbuild::CWorldBuilder m_world;
    std::unique_ptr<CTestTree> m_pTree;
    vexa::BehaviorTreeInstance* m_pInstance = nullptr;

private:
    std::vector<std::unique_ptr<vexa::CBehaviorTreeNode>> m_nodes;
};

} // namespace testsupport
