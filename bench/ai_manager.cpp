// The AI manager's registration and the list-loop composite, on a world of
// the rule tests' builder:
//
//   RegisterAll            UnregisterAll and RegisterAll on a full world: 51
//                          forces with their main districts, 500 troops of one army unit each, every
//                          troops with an instance of its own made from a
//                          troops tree of 16 nodes. Counters: the bytes of
//                          the behaviour-tree pool in use once every agent is
//                          registered (the high-water mark of a registration)
//                          against the 2,533,120 bytes of the game's twelve
//                          memory classes.
//   LoopHexes              one tick of CLoopListElementNode over every hex of
//                          the map (kind 6, 48,400 elements) with one child
//                          that does nothing.

#include "bench/BenchBehaviorTree.h"
#include "game/ai/AgentBlackboard.h"
#include "game/ai/AiManager.h"
#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/nodes/LoopListElementNode.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using worldbuild::HexIdAt;

class CNoOpLeaf final : public vexa::CBehaviorTreeLeafNode {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance*, void*) override
    {
        return vexa::kBehaviorTreeSuccess;
    }
};

// A tree in code: the nodes added under their parents, the root's table set
// by Finish; the nodes are deleted with the tree.
class CBenchTree {
public:
    CBenchTree() : m_pRoot(new vexa::CBehaviorTreeRootNode)
    {
        m_pRoot->SetTypeHash(vexa::kBehaviorTreeRootHash);
        m_nodes.push_back(m_pRoot);
    }
    ~CBenchTree()
    {
        for (std::size_t i = m_nodes.size(); i-- > 0;) delete m_nodes[i];
    }
    CBenchTree(const CBenchTree&) = delete;
    CBenchTree& operator=(const CBenchTree&) = delete;

    template <class T> T* Add(vexa::CBehaviorTreeCompositeNode* pParent, T* pNode)
    {
        if (!pNode || !pParent->SetChildCapacity(pParent->GetChildCount() + 1) ||
            !pParent->AttachChild(pNode))
            std::abort();
        m_nodes.push_back(pNode);
        return pNode;
    }
    vexa::CBehaviorTreeCompositeNode* AddSequential(vexa::CBehaviorTreeCompositeNode* pParent)
    {
        const std::int32_t words[] = {0, 0, 1};
        return Add(pParent, static_cast<vexa::CBehaviorTreeCompositeNode*>(vexa::CreateEngineBehaviorTreeNode(
                                vexa::kBehaviorTreeSequentialHash, words, 3)));
    }
    void Finish()
    {
        if (!m_pRoot->SetNodeTable(m_nodes.data(), static_cast<std::int32_t>(m_nodes.size())) ||
            !m_pRoot->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}))
            std::abort();
    }
    vexa::CBehaviorTreeRootNode* Root() const { return m_pRoot; }

private:
    vexa::CBehaviorTreeRootNode* m_pRoot;
    std::vector<vexa::CBehaviorTreeNode*> m_nodes;
};

// Five sequential nodes of two leaves each under one more: 16 nodes.
void BuildTroopsTree(CBenchTree& tree)
{
    vexa::CBehaviorTreeCompositeNode* const pTop = tree.AddSequential(tree.Root());
    for (int i = 0; i < 5; ++i) {
        vexa::CBehaviorTreeCompositeNode* const pStep = tree.AddSequential(pTop);
        tree.Add(pStep, new CNoOpLeaf);
        tree.Add(pStep, new CNoOpLeaf);
    }
    tree.Finish();
}

std::uint64_t PoolBytesInUse()
{
    const vexa::FixedSizeAllocator& pool = vexa::GetBehaviorTreeAllocator().GetFixedAllocator();
    std::uint64_t nBytes = 0;
    for (int i = 0; i < pool.GetClassCount(); ++i)
        nBytes += pool.GetClassUsedCount(i) * pool.GetClassBlockSize(i);
    return nBytes;
}

void BM_RegisterAll(benchmark::State& state)
{
    benchsupport::StartBehaviorTreeSystem();
    worldbuild::CWorldBuilder world;
    if (!world.Start()) std::abort();
    for (int nForce = 1; nForce <= 51; ++nForce) world.Force(nForce);
    for (int nUnit = 1; nUnit <= 500; ++nUnit) {
        CArmyUnitData& unit =
            world.ForceArmyUnit(nUnit, 1 + nUnit % 51, HexIdAt(nUnit % 200, 10 + nUnit / 200));
        unit.SetTroopsId(nUnit);
    }
    CBenchTree troopsTree;
    BuildTroopsTree(troopsTree);
    CBenchTree sharedTree;
    BuildTroopsTree(sharedTree);
    SAgentTrees trees;
    trees.m_pTroopsTree = troopsTree.Root();
    trees.m_pForceInstance = vexa::CreateBehaviorTreeInstance(sharedTree.Root());
    trees.m_pDistrictInstance = vexa::CreateBehaviorTreeInstance(sharedTree.Root());
    trees.m_pArmyUnitInstance = vexa::CreateBehaviorTreeInstance(sharedTree.Root());
    CAIManager manager;
    CAIManager* const pPrevious = ExchangeAIManager(&manager);
    manager.SetAgentTrees(trees);

    const std::uint64_t nBefore = PoolBytesInUse();
    std::uint64_t nHighWater = 0;
    for (auto _ : state) {
        manager.UnregisterAll();
        benchmark::DoNotOptimize(manager.RegisterAll(0));
        nHighWater = PoolBytesInUse() - nBefore;
    }
    state.counters["troops"] = static_cast<double>(manager.GetTroopsCount());
    state.counters["pool_bytes"] = static_cast<double>(nHighWater);
    state.counters["class_capacity"] = 2533120.0;

    manager.UnregisterAll();
    ExchangeAIManager(pPrevious);
    for (vexa::BehaviorTreeInstance* const pShared :
         {trees.m_pForceInstance, trees.m_pDistrictInstance, trees.m_pArmyUnitInstance})
        vexa::DestroyBehaviorTreeInstance(sharedTree.Root(), pShared);
    world.Stop();
}
BENCHMARK(BM_RegisterAll)->Name("RegisterAll")->Unit(benchmark::kMillisecond);

void BM_LoopHexes(benchmark::State& state)
{
    benchsupport::StartBehaviorTreeSystem();
    worldbuild::CWorldBuilder world;
    if (!world.Start()) std::abort();
    CBenchTree tree;
    const std::int32_t words[] = {CLoopListElementNode::kSourceWorld, 6, 0,
                                  static_cast<std::int32_t>(vexa::HashBlackboardKey("Hex"))};
    auto* const pLoop =
        tree.Add(tree.Root(), static_cast<CLoopListElementNode*>(CreateLoopListElementNode(words, 4)));
    tree.Add(pLoop, new CNoOpLeaf);
    tree.Finish();
    vexa::BehaviorTreeInstance* const pInstance = vexa::CreateBehaviorTreeInstance(tree.Root());
    if (!pInstance || !PrepareAgentBlackboard(*pInstance, 3)) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(tree.Root()->Execute(pInstance, nullptr));
    state.counters["elements"] = 48400.0;
    ReleaseHeapListEntries(*pInstance, 3);
    vexa::DestroyBehaviorTreeInstance(tree.Root(), pInstance);
    world.Stop();
}
BENCHMARK(BM_LoopHexes)->Name("LoopHexes")->Unit(benchmark::kMillisecond);

} // namespace
