#pragma once
// Test aids for the AI manager without the whole AI start-up:
//   CBehaviorTreeSystemScope  a running behaviour-tree system (an engine
//                             context of its own and the game's memory
//                             classes on a counting parent), for tests that
//                             are not behaviour-tree fixtures; nothing when
//                             a system runs already
//   CTestAiManager            an AI manager installed as GetAIManager's,
//                             with four small trees built in memory: the
//                             troops tree (root -> sequential -> leaf, so
//                             an instance has runtime data) and the shared
//                             instances of the force, district and army-unit
//                             levels. Without trees it stands for a missing
//                             tree file. At the end every registration is
//                             released and the previous manager put back.

#include "game/ai/AiManager.h"
#include "tests/support/BehaviorTreeTestSupport.h"

#include <array>
#include <cstdint>
#include <memory>

namespace testsupport {

inline constexpr std::uint32_t kTestTroopsTreeStamp = 0x5EED0001;

class CBehaviorTreeSystemScope {
public:
    CBehaviorTreeSystemScope();
    ~CBehaviorTreeSystemScope();
    CBehaviorTreeSystemScope(const CBehaviorTreeSystemScope&) = delete;
    CBehaviorTreeSystemScope& operator=(const CBehaviorTreeSystemScope&) = delete;

private:
    bool m_bOwnSystem = false;
    CCountingAllocator m_parent;
    vexa::CContextLockedMallocAllocator m_contextAllocator;
    vexa::EngineContext* m_pContext = nullptr;
};

class CTestAiManager {
public:
    explicit CTestAiManager(bool bWithTrees = true);
    ~CTestAiManager();
    CTestAiManager(const CTestAiManager&) = delete;
    CTestAiManager& operator=(const CTestAiManager&) = delete;

    CAIManager& Get() { return *m_pManager; }
    vexa::CBehaviorTreeRootNode* TroopsTree() const { return m_pTrees[2] ? m_pTrees[2]->Root() : nullptr; }
    const SAgentTrees& Trees() const { return m_trees; }

private:
    std::unique_ptr<CAIManager> m_pManager;
    CAIManager* m_pPrevious = nullptr;
    std::array<std::unique_ptr<CTestTree>, 4> m_pTrees;
    SAgentTrees m_trees;
};

} // namespace testsupport
