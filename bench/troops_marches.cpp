// The troops' marches through areas, on a world of the rule tests' builder
// with forces 3 (the troops') and 5 (the enemy's):
//
//   AreaAttackOrders   IssueAreaAttackOrders for a troops of 10 army units
//                      against an enemy area of 225 hexes (every unit
//                      plans its relay hexes through the shared pool).
//   AreaSweepOrders    IssueAreaSweepOrders for the same troops and area.
//   FootholdRelayTick  one run of the foothold attack node for the same
//                      troops, standing a few hexes from the first of five
//                      enemy relay areas before force 5's city, on a plan
//                      already under way.

#include "bench/BenchBehaviorTree.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/nodes/troops/TroopsMarchNodes.h"
#include "game/ai/planning/TroopsAreaAttackOrders.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using worldbuild::HexIdAt;

constexpr int kOwn = 3;
constexpr int kEnemy = 5;
constexpr int kTroopsId = 5;
constexpr int kUnits = 10;
constexpr int kBigArea = 100;
constexpr int kNoHex = record_ids::kNoHex;

class CMarchWorld {
public:
    CMarchWorld()
    {
        benchsupport::StartBehaviorTreeSystem();
        if (!m_world.Start()) std::abort();
        m_world.Force(kOwn);
        m_world.Force(kEnemy);
        m_world.City(1, kEnemy, HexIdAt(60, 50));
        // A 15 x 15 enemy area centred on (110, 110).
        m_world.Area(kBigArea, 1, HexIdAt(110, 110));
        for (int c = 103; c <= 117; ++c)
            for (int r = 103; r <= 117; ++r) Own(HexIdAt(c, r), kBigArea, kEnemy);
        // Relay areas 2, 4, 6, 8 and 10 and the city's area 15, 3 x 5 blocks on row 50.
        for (const int n : {2, 4, 6, 8, 10, 15}) {
            m_world.Area(n, 1, HexIdAt(4 * n, 50));
            for (int c = 4 * n - 1; c <= 4 * n + 1; ++c)
                for (int r = 48; r <= 52; ++r) Own(HexIdAt(c, r), n, kEnemy);
        }
        PlaceUnits(95);
        Troops().SetPurpose(2);
        Troops().SetTargetIndex(1);
        int nRelay = 0;
        for (const int n : {2, 4, 6, 8, 10}) Troops().SetWaypoint(nRelay++, HexIdAt(4 * n, 50));
        for (; nRelay < 10; ++nRelay) Troops().SetWaypoint(nRelay, kNoHex);
    }
    ~CMarchWorld()
    {
        if (m_pInstance) DestroyTroopsInstance(m_pInstance);
        delete m_pRoot;
        delete m_pNode;
        m_world.Stop();
    }
    CMarchWorld(const CMarchWorld&) = delete;
    CMarchWorld& operator=(const CMarchWorld&) = delete;

    // The troops' ten army units in a line on row nRow from column 96 on.
    void PlaceUnits(int nRow, int nFirstColumn = 96)
    {
        for (int n = 1; n <= kUnits; ++n) {
            CArmyUnitData& unit = m_world.ForceArmyUnit(n, kOwn, HexIdAt(nFirstColumn + n - 1, nRow));
            unit.SetTroopsId(kTroopsId);
            unit.SetSoldiers(1000);
        }
    }
    CTroopsData& Troops() const { return *m_world.Root().GetTroops(kTroopsId); }
    CAreaData* BigArea() const { return m_world.Root().GetArea(kBigArea); }

    // The foothold attack node in a troops tree of its own, its plan set up
    // by a first run.
    CAttackFootholdRelayAreaAttackNode& PlantRelayAttack()
    {
        m_pRoot = new vexa::CBehaviorTreeRootNode;
        m_pRoot->SetTypeHash(vexa::kBehaviorTreeRootHash);
        m_pNode = new CAttackFootholdRelayAreaAttackNode;
        const std::int32_t words[] = {0, 50, 0, 0};
        m_pNode->Initialize(words, 4);
        vexa::CBehaviorTreeNode* table[] = {m_pRoot, m_pNode};
        if (!m_pRoot->SetNodeTable(table, 2) ||
            !m_pRoot->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}))
            std::abort();
        m_pInstance = CreateTroopsInstance(m_pRoot);
        if (!m_pInstance || m_pNode->Execute(m_pInstance, &Troops()) != vexa::kBehaviorTreeRunning)
            std::abort();
        return *m_pNode;
    }
    vexa::BehaviorTreeInstance* Instance() const { return m_pInstance; }

private:
    void Own(int nHex, int nArea, int nForce)
    {
        m_world.Hex(nHex).SetAreaId(nArea);
        m_world.Hex(nHex).SetForceId(nForce);
    }

    worldbuild::CWorldBuilder m_world;
    vexa::CBehaviorTreeRootNode* m_pRoot = nullptr;
    CAttackFootholdRelayAreaAttackNode* m_pNode = nullptr;
    vexa::BehaviorTreeInstance* m_pInstance = nullptr;
};

void AreaAttackOrders(benchmark::State& state)
{
    const CMarchWorld world;
    for (auto _ : state) IssueAreaAttackOrders(world.Troops(), world.BigArea());
}
BENCHMARK(AreaAttackOrders)->Unit(benchmark::kMicrosecond);

void AreaSweepOrders(benchmark::State& state)
{
    const CMarchWorld world;
    for (auto _ : state) IssueAreaSweepOrders(world.Troops(), world.BigArea(), nullptr);
}
BENCHMARK(AreaSweepOrders)->Unit(benchmark::kMicrosecond);

void FootholdRelayTick(benchmark::State& state)
{
    CMarchWorld world;
    world.PlaceUnits(57, 1);
    CAttackFootholdRelayAreaAttackNode& node = world.PlantRelayAttack();
    for (auto _ : state) benchmark::DoNotOptimize(node.Execute(world.Instance(), &world.Troops()));
}
BENCHMARK(FootholdRelayTick)->Unit(benchmark::kMicrosecond);

} // namespace
