// Hostility over a whole map: one IsForceHostileTo call per hex, asking
// whether the player's force treats the hex's owner as an enemy (48,400
// calls), as map drawing and the AI's hex scans do. Beside it, the floor:
// the same walk over the hex pool reading each owner and comparing it with
// a fixed id, with no rule behind it.
//
// The world: 51 ordinary and special forces, owners spread over the map in
// runs, a running coalition with members, some alliances and special-force
// relations, so that every rule of the hostility order is reached.

#include "bench/BenchWorld.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kHexCount = record_ids::kMaxHex + 1;
constexpr int kPlayerForce = 3;

CGorvData* BuildWorld()
{
    benchsupport::EnsureWorldListPools();
    if (!GetGorvData() && !CreateWorldData()) return nullptr;
    CGorvData& root = *GetGorvData();
    root.ResetWorld();
    for (int nForce = 1; nForce <= record_ids::kMaxForce; ++nForce) {
        CForceData& force = *root.GetForce(nForce);
        force.SetRuler(1000 + nForce);
        force.SetRelation(kPlayerForce, nForce * 3);
        root.GetForce(kPlayerForce)->SetRelation(nForce, nForce * 4);
        if (nForce % 4 == 0) {
            force.SetAlliance(kPlayerForce, 6);
            root.GetForce(kPlayerForce)->SetAlliance(nForce, 6);
        }
        if (nForce % 5 == 0) force.SetFlags(CForceData::kFlagCoalitionMember);
    }
    root.GetForce(kPlayerForce)->SetFlags(CForceData::kFlagCoalitionMember);
    root.GetWorldState()->SetCoalitionTargetForceId(7);
    root.GetWorldState()->SetCoalitionLeaderForceId(kPlayerForce);
    root.GetWorldState()->SetCoalitionMonths(12);
    for (int nHex = 0; nHex < kHexCount; ++nHex) root.GetHex(nHex)->SetForceId((nHex / 37) % 52);
    return &root;
}

void BM_HostilitySweep_IsForceHostileTo(benchmark::State& state)
{
    CGorvData* const pRoot = BuildWorld();
    if (!pRoot) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        int nHostile = 0;
        for (int nHex = 0; nHex < kHexCount; ++nHex)
            nHostile += IsForceHostileTo(kPlayerForce, pRoot->GetHex(nHex)->GetForceId()) ? 1 : 0;
        benchmark::DoNotOptimize(nHostile);
    }
    state.SetItemsProcessed(state.iterations() * kHexCount);
}
BENCHMARK(BM_HostilitySweep_IsForceHostileTo)->Unit(benchmark::kMicrosecond);

void BM_HostilitySweep_OwnerCompareFloor(benchmark::State& state)
{
    CGorvData* const pRoot = BuildWorld();
    if (!pRoot) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        int nOther = 0;
        for (int nHex = 0; nHex < kHexCount; ++nHex) {
            const int nOwner = pRoot->GetHex(nHex)->GetForceId();
            nOther += nOwner != kPlayerForce && nOwner != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(nOther);
    }
    state.SetItemsProcessed(state.iterations() * kHexCount);
}
BENCHMARK(BM_HostilitySweep_OwnerCompareFloor)->Unit(benchmark::kMicrosecond);

} // namespace
