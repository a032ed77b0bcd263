// The troops instances' saved state: writing and reading the state of 500
// troops instances of a tree that holds one node of each of the seven
// kinds of plan runtime data (the relay-area block with ten off-route
// areas), as a save and a load of a full world do.

#include "bench/BenchBehaviorTree.h"
#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeNode.h"
#include "game/ai/nodes/troops/TroopsRuntimeData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kTroopsCount = 500;

template <class TData> class CPlanLeaf final : public vexa::CBehaviorTreeLeafNode {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance*, void*) override
    {
        return vexa::kBehaviorTreeRunning;
    }
    vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override
    {
        return &CreateTroopsRuntimeData<TData>;
    }
};

class CTroopsStates {
public:
    CTroopsStates()
    {
        benchsupport::StartBehaviorTreeSystem();
        if (!m_world.Start()) std::abort();
        m_pRoot = new vexa::CBehaviorTreeRootNode;
        m_pRoot->SetTypeHash(vexa::kBehaviorTreeRootHash);
        m_leaves = {new CPlanLeaf<SBTAttackFootholdRelayAreaAttack>,
                    new CPlanLeaf<SBTExecuteAreaAttackNodeRuntimeData>,
                    new CPlanLeaf<SBTExecuteAreaOccupyRuntimeData>,
                    new CPlanLeaf<SBTExecuteAttackAreaBuildingRuntimeData>,
                    new CPlanLeaf<SBTExecuteAttractRuntimeData>,
                    new CPlanLeaf<SBTExecuteFacilityAttackRuntimeData>,
                    new CPlanLeaf<SBTExecuteInterceptRuntimeData>};
        std::vector<vexa::CBehaviorTreeNode*> table = {m_pRoot};
        table.insert(table.end(), m_leaves.begin(), m_leaves.end());
        if (!m_pRoot->SetNodeTable(table.data(), static_cast<std::int32_t>(table.size())) ||
            !m_pRoot->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}))
            std::abort();
        for (int i = 0; i < kTroopsCount; ++i) {
            vexa::BehaviorTreeInstance* const pInstance = CreateTroopsInstance(m_pRoot);
            if (!pInstance) std::abort();
            auto* const pRelay =
                static_cast<SBTAttackFootholdRelayAreaAttack*>(pInstance->TakeRuntimeData(m_leaves[0]));
            pRelay->m_pCurrentArea = GetGorvData()->GetArea(1 + i % 500);
            for (int n = 0; n < 10; ++n)
                pRelay->m_offRouteAreas.AppendToSharedList(GetGorvData()->GetArea(1 + n));
            m_instances.push_back(pInstance);
        }
        m_buffer.resize(std::size_t{GetTroopsStateSize(*m_instances[0])} * kTroopsCount);
    }
    ~CTroopsStates()
    {
        for (vexa::BehaviorTreeInstance* const pInstance : m_instances) DestroyTroopsInstance(pInstance);
        delete m_pRoot;
        for (vexa::CBehaviorTreeNode* const pLeaf : m_leaves) delete pLeaf;
        m_world.Stop();
    }
    CTroopsStates(const CTroopsStates&) = delete;
    CTroopsStates& operator=(const CTroopsStates&) = delete;

    bool SaveAll()
    {
        vexa::CMemoryOutputStream output;
        if (!output.Open(m_buffer.data(), 0, m_buffer.size())) return false;
        bool bSaved = true;
        for (const vexa::BehaviorTreeInstance* const pInstance : m_instances)
            bSaved = SaveTroopsState(*pInstance, output) && bSaved;
        m_nUsed = output.GetPosition();
        return bSaved;
    }
    bool LoadAll()
    {
        vexa::CMemoryInputStream input;
        if (!input.Open(m_buffer.data(), 0, m_nUsed)) return false;
        bool bLoaded = true;
        for (vexa::BehaviorTreeInstance* const pInstance : m_instances)
            bLoaded = LoadTroopsState(*pInstance, input) && bLoaded;
        return bLoaded;
    }

private:
    worldbuild::CWorldBuilder m_world;
    vexa::CBehaviorTreeRootNode* m_pRoot = nullptr;
    std::vector<vexa::CBehaviorTreeNode*> m_leaves;
    std::vector<vexa::BehaviorTreeInstance*> m_instances;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_nUsed = 0;
};

void BM_SaveTroopsStates(benchmark::State& state)
{
    CTroopsStates states;
    for (auto _ : state) {
        const bool bSaved = states.SaveAll();
        benchmark::DoNotOptimize(bSaved);
    }
    state.SetItemsProcessed(state.iterations() * kTroopsCount);
}
BENCHMARK(BM_SaveTroopsStates)->Unit(benchmark::kMicrosecond);

void BM_LoadTroopsStates(benchmark::State& state)
{
    CTroopsStates states;
    if (!states.SaveAll()) state.SkipWithError("save failed");
    for (auto _ : state) {
        const bool bLoaded = states.LoadAll();
        benchmark::DoNotOptimize(bLoaded);
    }
    state.SetItemsProcessed(state.iterations() * kTroopsCount);
}
BENCHMARK(BM_LoadTroopsStates)->Unit(benchmark::kMicrosecond);

} // namespace
