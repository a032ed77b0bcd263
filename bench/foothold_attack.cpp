// The district's foothold attack departure with ten source cities of force
// 3 spread over the map and one enemy city of force 4:
//
//   Screening/ColdCache   every run starts with an empty area route-cost
//                         cache: ten hex route searches rank the sources
//   Screening/WarmCache   the costs are cached from the run before: no
//                         search at all
//   DepartAndRecall       every source sends its officer, the direct routes
//                         and relay trimming are searched, and the troops,
//                         too weak for the requirement, are called back
//                         (the world is as before after each run)

#include "bench/BenchAgentInstance.h"
#include "game/ai/AiManager.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/district/FootholdAttackDepartureNode.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using worldbuild::HexIdAt;

constexpr int kOwnForce = 3;
constexpr int kEnemyForce = 4;
constexpr int kSources = 10;
constexpr int kTargetCity = 11;

class CAttackBench {
public:
    explicit CAttackBench(bool bOfficersCanLead)
    {
        CAIManager* const pPrevious = ExchangeAIManager(&m_manager);
        if (pPrevious) std::abort();
        worldbuild::CWorldBuilder& world = m_bench.m_world;
        world.Force(kOwnForce);
        world.Force(kEnemyForce);
        CGorvData& root = world.Root();
        root.GetPost(7)->SetCommandLimit(3000);
        for (int f = 1; f <= 20; ++f) world.Formation(f, false).SetRankByte(f);
        for (int n = 1; n <= kSources; ++n) {
            const int nHex = HexIdAt(20 + 15 * (n % 5), 30 + 40 * (n / 5));
            CCityData& city = world.City(n, kOwnForce, nHex);
            world.Area(n, n, nHex);
            world.Hex(nHex).SetAreaId(n);
            city.SetSoldiers(9000);
            city.SetFood(5000);
            CPersonData& officer = world.Officer(100 + n, 100 + n, kOwnForce, n);
            officer.SetPostId(7);
            officer.SetFormationMask(bOfficersCanLead ? 1u << 1 : 0u);
        }
        const int nTargetHex = HexIdAt(180, 170);
        world.City(kTargetCity, kEnemyForce, nTargetHex);
        world.Area(kTargetCity, kTargetCity, nTargetHex);
        world.Hex(nTargetHex).SetAreaId(kTargetCity);
        root.BuildPersonIdTable();
        m_pDistrict = root.GetDistrict(kOwnForce);
        m_pDistrict->SetPoints(50);

        auto* const pSources = static_cast<HeapPointerList*>(
            GetOrCreateHeapList(vexa::HashBlackboardKey("SOURCES"), kHeapListFootholds, m_bench.Instance()));
        if (!pSources) std::abort();
        for (int n = 1; n <= kSources; ++n) pSources->AppendToSharedList(root.GetCity(n));
        m_bench.SetPointer("TARGET", root.GetCity(kTargetCity));
        m_bench.SetInt("REQ", 1000000);
        const auto Word = [](const char* pszKey) { return static_cast<std::int32_t>(vexa::HashBlackboardKey(pszKey)); };
        const std::int32_t words[] = {Word("TARGET"), Word("SOURCES"), 0, 0, 0, foothold_attack::kModeAttack,
                                      Word("REQ"), 0};
        m_node.Initialize(words, 8);
    }
    ~CAttackBench() { ExchangeAIManager(nullptr); }
    CAttackBench(const CAttackBench&) = delete;
    CAttackBench& operator=(const CAttackBench&) = delete;

    vexa::BehaviorTreeStatus Run() { return m_node.Execute(m_bench.Instance(), m_pDistrict); }
    CAIManager& Manager() { return m_manager; }

private:
    CAIManager m_manager;
    benchsupport::CAgentBench m_bench;
    CCommandFootholdAttackDepatureNode m_node;
    CDistrictData* m_pDistrict = nullptr;
};

void ScreeningColdCache(benchmark::State& state)
{
    CAttackBench bench(false);
    for (auto _ : state) {
        state.PauseTiming();
        bench.Manager().ClearMoveCostCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(bench.Run());
    }
}
BENCHMARK(ScreeningColdCache)->Name("Screening/ColdCache")->Unit(benchmark::kMillisecond);

void ScreeningWarmCache(benchmark::State& state)
{
    CAttackBench bench(false);
    bench.Run();
    for (auto _ : state) benchmark::DoNotOptimize(bench.Run());
}
BENCHMARK(ScreeningWarmCache)->Name("Screening/WarmCache")->Unit(benchmark::kMicrosecond);

void DepartAndRecall(benchmark::State& state)
{
    CAttackBench bench(true);
    for (auto _ : state) benchmark::DoNotOptimize(bench.Run());
}
BENCHMARK(DepartAndRecall)->Unit(benchmark::kMillisecond);

} // namespace
