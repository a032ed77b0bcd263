// The troops lure's fall-back step on a world of the rule tests' builder:
//
//   LureFallBack/<e>        one tick of the lure in its fall-back phase, the
//                           lure's ten rings (330 hexes) the candidates. e 0:
//                           the enemy holds no hex, so the first candidate on
//                           the foothold's side is taken; e 1: the enemy
//                           holds the whole foothold side, every candidate is
//                           tested and the farthest hex taken.
//   FallBackRingTest/<c>    the "more than two rings from the enemy's nearest
//                           hex" test over the same 330 hexes, the enemy
//                           holding one hex 100 rings off: c 0 walks out to
//                           the nearest hex (the ring count), c 1 looks at
//                           the two rings alone (what the lure does).

#include "bench/BenchBehaviorTree.h"
#include "game/ai/AgentBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/nodes/troops/TroopsLureNode.h"
#include "game/ai/planning/ArmyHexPlanning.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kTroopsAgent = 2;
constexpr int kLureHex = HexIdAt(110, 110);
constexpr int kEnemyHex = HexIdAt(110, 130);
constexpr int kFootholdHex = HexIdAt(110, 90);

class CLureWorld {
public:
    explicit CLureWorld(bool bEnemyHoldsNorth)
    {
        benchsupport::StartBehaviorTreeSystem();
        if (!m_world.Start()) std::abort();
        m_world.City(2, 3, kFootholdHex);
        CArmyUnitData& lure = m_world.ForceArmyUnit(4, 3, kLureHex);
        lure.SetTroopsId(5);
        m_pTroops = m_world.Root().GetTroops(5);
        m_pTroops->SetLeaderId(lure.GetLeader());
        m_pEnemy = &m_world.ForceArmyUnit(10, 5, kEnemyHex);
        m_world.LeaderOf(10).SetLocation(static_cast<int>(ELocationType::ArmyUnit), 10);
        m_pEnemy->SetTarget(27, lure.GetId());
        CCautionTroopsData& entry = *m_world.Root().GetCautionTroops(3);
        entry.SetTroopsId(9);
        entry.SetWordA(2);
        entry.GetArmyUnits().AppendToSharedList(m_pEnemy);
        m_pTroops->SetPurpose(1);
        m_pTroops->SetTargetIndex(3);
        if (bEnemyHoldsNorth)
            for (int nRow = 90; nRow < 110; ++nRow)
                for (int nColumn = 95; nColumn <= 125; ++nColumn)
                    m_world.Hex(HexIdAt(nColumn, nRow)).SetForceId(5);

        m_pRoot = new vexa::CBehaviorTreeRootNode;
        m_pRoot->SetTypeHash(vexa::kBehaviorTreeRootHash);
        m_pNode = new CExecuteAttractNode;
        vexa::CBehaviorTreeNode* const table[] = {m_pRoot, m_pNode};
        if (!m_pRoot->SetNodeTable(table, 2) ||
            !m_pRoot->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}))
            std::abort();
        m_pInstance = vexa::CreateBehaviorTreeInstance(m_pRoot);
        if (!m_pInstance || !PrepareAgentBlackboard(*m_pInstance, kTroopsAgent)) std::abort();
        m_pInstance->GetBlackboard()->SetIntByName("AgentType", kTroopsAgent);
        m_pBlock = static_cast<SBTExecuteAttractRuntimeData*>(m_pInstance->PeekRuntimeData(m_pNode));
        if (!m_pBlock) std::abort();
    }
    ~CLureWorld()
    {
        m_world.Root().GetCautionTroops(3)->Reset();
        ReleaseHeapListEntries(*m_pInstance, kTroopsAgent);
        vexa::DestroyBehaviorTreeInstance(m_pRoot, m_pInstance);
        delete m_pRoot;
        delete m_pNode;
        m_world.Stop();
    }
    CLureWorld(const CLureWorld&) = delete;
    CLureWorld& operator=(const CLureWorld&) = delete;

    vexa::BehaviorTreeStatus TickFallBack()
    {
        m_pBlock->m_nStarted = 1;
        m_pBlock->m_nPhase = CExecuteAttractNode::kPhaseFallBack;
        m_pBlock->m_nLuredLeaderId = m_pEnemy->GetLeader();
        return m_pNode->Execute(m_pInstance, m_pTroops);
    }

private:
    worldbuild::CWorldBuilder m_world;
    CTroopsData* m_pTroops = nullptr;
    CArmyUnitData* m_pEnemy = nullptr;
    vexa::CBehaviorTreeRootNode* m_pRoot = nullptr;
    CExecuteAttractNode* m_pNode = nullptr;
    vexa::BehaviorTreeInstance* m_pInstance = nullptr;
    SBTExecuteAttractRuntimeData* m_pBlock = nullptr;
};

void LureFallBack(benchmark::State& state)
{
    CLureWorld world(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(world.TickFallBack());
}
BENCHMARK(LureFallBack)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void FallBackRingTest(benchmark::State& state)
{
    benchsupport::StartBehaviorTreeSystem();
    worldbuild::CWorldBuilder world;
    if (!world.Start()) std::abort();
    world.Force(5);
    int nFar = kLureHex;
    for (int i = 0; i < 100; ++i) nFar = GetNeighborHexId(nFar, 3);
    world.Hex(nFar).SetForceId(5);
    const CForceData* const pForce = world.Root().GetForce(5);
    std::vector<int> candidates;
    {
        qlib::ptr_list<CHexData*> hexes;
        CollectHexesInRange(kLureHex, 10, hexes);
        for (const CHexData* const pHex : hexes) candidates.push_back(pHex->GetId());
    }
    const bool bCapped = state.range(0) != 0;
    for (auto _ : state) {
        int nFarEnough = 0;
        for (const int nHex : candidates)
            nFarEnough +=
                bCapped ? !IsForceHexWithinRings(nHex, pForce, 2) : CountRingsToForceHex(nHex, pForce) > 2;
        benchmark::DoNotOptimize(nFarEnough);
    }
    state.counters["candidates"] = static_cast<double>(candidates.size());
    world.Stop();
}
BENCHMARK(FallBackRingTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
