// A force's policy value of one row, as every evaluation asks it: one
// GetPolicyValueByCount call walks the ruler, the designated person and the
// 35 officer seats and reads each one's policy. Beside it, what a cached
// per-force table would cost: one MarkLeaderPolicies over all 101 rows,
// then plain reads (the build is counted once per sweep of the rows).
//
// The world: one force whose ruler, designated person and 35 officers each
// hold a policy of eight rows at some skill; every row has its ten values.

#include "bench/BenchWorld.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ForcePolicyData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRules.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

constexpr int kForce = 3;
constexpr int kRows = 101;
constexpr int kLeaders = 2 + CForceData::kGroupCount * CForceData::kGroupSlots;

CForceData* BuildWorld()
{
    benchsupport::EnsureWorldListPools();
    if (!GetGorvData() && !CreateWorldData()) return nullptr;
    CGorvData& root = *GetGorvData();
    root.ResetWorld();
    for (int nRow = 1; nRow < kRows; ++nRow) {
        for (int n = 0; n < CPolicyEffectData::kValueCount; ++n) root.GetPolicyEffect(nRow)->SetValueByCount(n, nRow + n);
    }
    for (int nPolicy = 1; nPolicy <= 20; ++nPolicy) {
        for (int n = 0; n < CPolicyData::kEffectSlots; ++n)
            root.GetPolicy(nPolicy)->SetEffect(n, 1 + (nPolicy * 7 + n * 13) % 100);
    }
    for (int n = 1; n <= kLeaders; ++n) {
        CPersonData& person = *root.GetPersonAt(n);
        person.SetPersonId(1000 + n);
        person.SetStatus(n == 1 ? person_status::kRuler : person_status::kLastServing);
        person.SetDistrictId(kForce);
        person.SetPolicyId(1 + n % 20);
        person.SetPolicyBonus(1 + n % 3);
    }
    root.BuildPersonIdTable();
    CForceData& force = *root.GetForce(kForce);
    force.SetRuler(1001);
    force.SetStrategist(1002);
    force.SetStrategistCounter(0);
    for (int n = 0; n < CForceData::kGroupCount * CForceData::kGroupSlots; ++n)
        force.SetGroupPerson(n / CForceData::kGroupSlots, n % CForceData::kGroupSlots, 1003 + n);
    return &force;
}

void BM_PolicyValue_PerCall(benchmark::State& state)
{
    const CForceData* const pForce = BuildWorld();
    if (!pForce) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        int nSum = 0;
        for (int nRow = 0; nRow < kRows; ++nRow) nSum += GetPolicyValueByCount(pForce, nRow);
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PolicyValue_PerCall)->Unit(benchmark::kMicrosecond);

void BM_PolicyValue_CachedTable(benchmark::State& state)
{
    const CForceData* const pForce = BuildWorld();
    if (!pForce) {
        state.SkipWithError("no world");
        return;
    }
    const CGorvData& root = *GetGorvData();
    std::vector<CForcePolicyData> entries(kRows);
    qlib::ptr_list<CForcePolicyData*> list;
    for (int nRow = 0; nRow < kRows; ++nRow) {
        entries[static_cast<std::size_t>(nRow)].SetFieldAtC(nRow);
        list.AppendToSharedList(&entries[static_cast<std::size_t>(nRow)]);
    }
    std::array<int, kRows> table{};
    for (auto _ : state) {
        MarkLeaderPolicies(pForce, list);
        for (int nRow = 0; nRow < kRows; ++nRow) {
            const int nLevel = entries[static_cast<std::size_t>(nRow)].GetLevel();
            const CPolicyEffectData* const pEffect = root.GetPolicyEffect(nRow);
            table[static_cast<std::size_t>(nRow)] =
                nLevel < 1 || !IsValidRecord(pEffect) ? 0 : pEffect->GetValueByCount(std::min(nLevel, 10) - 1);
        }
        int nSum = 0;
        for (int nRow = 0; nRow < kRows; ++nRow) nSum += table[static_cast<std::size_t>(nRow)];
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PolicyValue_CachedTable)->Unit(benchmark::kMicrosecond);

} // namespace
