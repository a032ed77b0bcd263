#pragma once
// A tree of one test leaf of class TLeaf under the root, with an instance
// whose blackboard is prepared for an agent type, for the level-run and
// turn tests. An instance handed to the AI manager as a troops' own is
// destroyed by the manager: set m_pInstance to null after unregistering.

#include "game/ai/AgentBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "tests/support/BehaviorTreeTestSupport.h"

#include <gtest/gtest.h>

namespace testsupport {

template <class TLeaf> struct SAgentTestTree {
    explicit SAgentTestTree(int nAgentType) : m_nAgentType(nAgentType)
    {
        m_pLeaf = m_tree.Add(m_tree.Root(), new TLeaf);
        m_tree.Finish();
        EXPECT_TRUE(m_tree.Root()->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}));
        m_pInstance = vexa::CreateBehaviorTreeInstance(m_tree.Root());
        EXPECT_TRUE(m_pInstance && PrepareAgentBlackboard(*m_pInstance, nAgentType));
    }
    ~SAgentTestTree()
    {
        if (!m_pInstance) return;
        ReleaseHeapListEntries(*m_pInstance, m_nAgentType);
        vexa::DestroyBehaviorTreeInstance(m_tree.Root(), m_pInstance);
    }
    SAgentTestTree(const SAgentTestTree&) = delete;
    SAgentTestTree& operator=(const SAgentTestTree&) = delete;

    int m_nAgentType;
    CTestTree m_tree;
    TLeaf* m_pLeaf = nullptr;
    vexa::BehaviorTreeInstance* m_pInstance = nullptr;
};

} // namespace testsupport
