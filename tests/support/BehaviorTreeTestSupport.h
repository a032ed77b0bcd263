#pragma once
// Test aids for the behaviour-tree core and the nodes built on it:
//   CCountingAllocator   (CountingAllocator.h) the counting malloc parent
//   CBehaviorTreeFixture an engine context and an initialised
//                        behaviour-tree system on a counting parent
//   CScriptedLeaf        a leaf that answers a programmed status sequence
//                        and logs "<name>+" on OnEnter, "<name>" on Execute
//                        and "<name>-" on OnExit
//   ScriptRandom / ScriptConditions  a scripted random source and a
//                        scripted condition evaluator for the system
//   CTestTree            builds a tree in code: nodes are added under their
//                        parent in order, Finish gives the root its table

#include "engine/platform/context/EngineContext.h"
#include "tests/support/CountingAllocator.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/bt/BehaviorTreeInstance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// The scripted random source answers these values in turn, the last one
// from then on (0 when none are given); installed by the fixture.
void ScriptRandom(std::vector<std::uint32_t> values);
std::uint32_t ScriptedRandom(vexa::BehaviorTreeSystem* pSystem);
// The scripted evaluator answers the value set for a condition id (false
// for others) and records every id asked, with its parameter words.
void ScriptConditions(std::map<std::int32_t, bool> values);
struct SConditionCall {
    std::int32_t m_nId;
    std::vector<std::int32_t> m_words;
};
const std::vector<SConditionCall>& GetConditionCalls();
bool ScriptedCondition(std::int32_t nId, std::uint8_t nNegate, vexa::BehaviorTreeInstance* pInstance, void* pContext,
                       const std::int32_t* pWords, std::int32_t nCount);

class CBehaviorTreeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Re-initialises the system with these settings (the scripted callbacks
    // and the counting parent are filled in when left null).
    bool InitSystem(vexa::BehaviorTreeSystemSettings settings);
    // The game's twelve classes with the overflow flag on.
    static vexa::BehaviorTreeSystemSettings GameSettings();

    vexa::BehaviorTreeSystem& System() { return vexa::GetBehaviorTreeAllocator(); }
    vexa::FixedSizeAllocator& Pool() { return System().GetFixedAllocator(); }
    // Used blocks over every class of the pool.
    std::uint64_t PoolUsed();

    CCountingAllocator m_parent;
    CCountingAllocator m_text;

private:
    vexa::CContextLockedMallocAllocator m_contextAllocator;
    vexa::EngineContext* m_pContext = nullptr;
};

class CScriptedLeaf final : public vexa::CBehaviorTreeLeafNode {
public:
    CScriptedLeaf(std::string name, std::vector<std::string>* pLog, std::vector<vexa::BehaviorTreeStatus> statuses)
        : m_name(std::move(name)), m_pLog(pLog), m_statuses(std::move(statuses))
    {
    }

    void OnEnter(vexa::BehaviorTreeInstance*, void*) override { Log("+"); }
    void OnExit(vexa::BehaviorTreeInstance*, void*) override { Log("-"); }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void*) override;
    bool CanExecute(void*) const override { return m_bCanExecute; }
    std::int32_t GetPriority(void*) const override { return m_nPriority; }
    const char* GetName() const override { return m_name.c_str(); }

    void SetCanExecute(bool bCan) { m_bCanExecute = bCan; }
    void SetPriority(std::int32_t nPriority) { m_nPriority = nPriority; }
    // Text put into the instance's pending text on every Execute.
    void SetPendingText(std::string text) { m_pending = std::move(text); }
    int GetExecuteCount() const { return m_nCalls; }

private:
    void Log(const char* pszMark)
    {
        if (m_pLog) m_pLog->push_back(m_name + pszMark);
    }

    std::string m_name;
    std::vector<std::string>* m_pLog;
    std::vector<vexa::BehaviorTreeStatus> m_statuses;
    std::string m_pending;
    bool m_bCanExecute = true;
    std::int32_t m_nPriority = 0;
    int m_nCalls = 0;
};

class CTestTree {
public:
    explicit CTestTree(std::uint32_t nTreeId = 0x1234);
    ~CTestTree();
    CTestTree(const CTestTree&) = delete;
    CTestTree& operator=(const CTestTree&) = delete;

    vexa::CBehaviorTreeRootNode* Root() const { return m_pRoot; }
    // Adds a node under pParent (after its earlier children) and answers it.
    template <class T> T* Add(vexa::CBehaviorTreeCompositeNode* pParent, T* pNode)
    {
        AddNode(pParent, pNode);
        return pNode;
    }
    // An engine node of the kind under pParent.
    vexa::CBehaviorTreeCompositeNode* AddEngine(vexa::CBehaviorTreeCompositeNode* pParent, std::uint32_t nHash,
                                                std::vector<std::int32_t> words = {});
    CScriptedLeaf* AddLeaf(vexa::CBehaviorTreeCompositeNode* pParent, std::string name,
                           std::vector<vexa::BehaviorTreeStatus> statuses);
    // Gives the root its node table (nodes in the order they were added).
    void Finish();

    std::vector<std::string> m_log;

private:
    void AddNode(vexa::CBehaviorTreeCompositeNode* pParent, vexa::CBehaviorTreeNode* pNode);

    vexa::CBehaviorTreeRootNode* m_pRoot;
    std::vector<vexa::CBehaviorTreeNode*> m_nodes;
};

} // namespace testsupport
