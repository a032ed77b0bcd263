// The district's caution-list pruning as a district run meets it:
//
//   CautionPrune/<units>   CCautionTroopsListRemoveNullUnit over the full
//                          pool of 500 caution troops entries in the
//                          district's "CAUTION_TROOPS_LIST", each watching
//                          <units> enemy army units that are all still
//                          coming: every entry's units are copied out and
//                          appended again and every entry is listed again,
//                          the most work the node ever does.

#include "bench/BenchAgentInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/district/DistrictCautionNodes.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using worldbuild::HexIdAt;

constexpr int kEntries = 500;
constexpr int kEnemyForce = 5;

void BM_CautionPrune(benchmark::State& state)
{
    const int nUnitsPerEntry = static_cast<int>(state.range(0));
    auto pBench = std::make_unique<benchsupport::CAgentBench>();
    worldbuild::CWorldBuilder& world = pBench->m_world;
    CGorvData& root = world.Root();
    for (int nUnit = 1; nUnit <= record_ids::kMaxArmyUnit; ++nUnit)
        world.ForceArmyUnit(nUnit, kEnemyForce, HexIdAt(nUnit % 200, 10 + nUnit / 200));
    void* pList = nullptr;
    vexa::BehaviorTreeInstance* const pInstance = pBench->Instance();
    if (!pInstance->GetBlackboard()->GetPointerByName(kCautionTroopsListKey, pList) || !pList) std::abort();
    auto& list = *static_cast<HeapPointerList*>(pList);
    for (int n = 1; n <= kEntries; ++n) {
        CCautionTroopsData& entry = *root.GetCautionTroops(n);
        entry.SetNumber(n);
        entry.SetWatchingDistrictId(benchsupport::CAgentBench::kAgentDistrict);
        for (int k = 0; k < nUnitsPerEntry; ++k)
            entry.GetArmyUnits().AppendToSharedList(root.GetArmyUnit(1 + (n + k) % record_ids::kMaxArmyUnit));
        root.AddCautionTroops(&entry);
        list.AppendToSharedList(&entry);
    }
    CCautionTroopsListRemoveNullUnit node;
    const std::int32_t nKey = static_cast<std::int32_t>(vexa::HashBlackboardKey(kCautionTroopsListKey));
    node.Initialize(&nKey, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(node.Execute(pInstance, nullptr));
    }
    if (list.Size() != kEntries) state.SkipWithError("an entry was pruned");
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CautionPrune)->Name("CautionPrune")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
