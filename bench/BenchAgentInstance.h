#pragma once
// A world of the rule tests' builder and one behaviour-tree instance whose
// blackboard is set up for a district agent, for the benchmarks of the AI's
// nodes and conditions. Link tests/support/WorldBuilder.cpp.

#include "bench/BenchBehaviorTree.h"
#include "game/ai/AgentBlackboard.h"
#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeNode.h"
#include "tests/support/WorldBuilder.h"

#include <cstdint>
#include <cstdlib>

namespace benchsupport {

class CAgentBench {
public:
    static constexpr int kAgentDistrict = 3;

    CAgentBench()
    {
        StartBehaviorTreeSystem();
        if (!m_world.Start()) std::abort();
        m_pRoot = new vexa::CBehaviorTreeRootNode;
        m_pRoot->SetTypeHash(vexa::kBehaviorTreeRootHash);
        vexa::CBehaviorTreeNode* const table[] = {m_pRoot};
        if (!m_pRoot->SetNodeTable(table, 1) ||
            !m_pRoot->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}))
            std::abort();
        m_pInstance = vexa::CreateBehaviorTreeInstance(m_pRoot);
        if (!m_pInstance || !PrepareAgentBlackboard(*m_pInstance, kAgentDistrict)) std::abort();
    }
    ~CAgentBench()
    {
        ReleaseHeapListEntries(*m_pInstance, kAgentDistrict);
        vexa::DestroyBehaviorTreeInstance(m_pRoot, m_pInstance);
        delete m_pRoot;
        m_world.Stop();
    }
    CAgentBench(const CAgentBench&) = delete;
    CAgentBench& operator=(const CAgentBench&) = delete;

    void SetPointer(const char* pszName, const void* pValue)
    {
        m_pInstance->GetBlackboard()->SetPointerByName(pszName, const_cast<void*>(pValue));
    }
    void SetInt(const char* pszName, std::int32_t nValue)
    {
        m_pInstance->GetBlackboard()->SetIntByName(pszName, nValue);
    }
    vexa::BehaviorTreeStatus Run(vexa::CBehaviorTreeNode& node) { return node.Execute(m_pInstance, nullptr); }
    vexa::BehaviorTreeInstance* Instance() const { return m_pInstance; }

    worldbuild::CWorldBuilder m_world;

private:
    vexa::CBehaviorTreeRootNode* m_pRoot = nullptr;
    vexa::BehaviorTreeInstance* m_pInstance = nullptr;
};

} // namespace benchsupport
