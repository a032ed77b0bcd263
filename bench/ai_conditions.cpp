// The AI's condition dispatch and its list sort orders, on a world of the
// rule tests' builder:
//
//   Dispatch/<id>         one DispatchAICondition call as the condition
//                         decorator makes it: 0 an undefined id (the table
//                         look-up alone), 18 an integer comparison (two
//                         blackboard reads), 23 the variable comparison
//                         (integer reads that fail, then pointer reads), 24
//                         membership in a blackboard list of 100 persons
//                         (the element is the last), 108 a district switch,
//                         116 the aim-at-player test over 51 footholds
//                         (step 3 reached), 15 a force bordering the agent
//                         force (every city's reachable list built, none
//                         matching).
//   RouteTurn/<cache>     a turn's worth of id 43 and 55 queries: 20 pairs
//                         of area main hexes asked 10 times each, with the
//                         AI manager's area route-cost cache (1, cleared at
//                         the start of every turn as a force's turn does)
//                         or without a manager (0: every query searches).
//   Sort/<order>/100      one sort order on a list of 100 elements in a
//                         fixed shuffled order (list rebuilt every run):
//                         3 persons by abilities, 9 the x-only district-head
//                         order, 16 evaluation entries, 17 hexes by distance.
//   Baseline/<order>/100  the same elements copied out, std::stable_sort on
//                         the same keys and the list rebuilt in that order:
//                         what a copy-and-sort would cost instead of the
//                         quadratic in-place insertion sort.

#include "bench/BenchAgentInstance.h"
#include "game/ai/AiManager.h"
#include "game/ai/conditions/ConditionDispatch.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/map/HexGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kElements = 100;

std::int32_t Word(const char* pszName)
{
    return static_cast<std::int32_t>(vexa::HashBlackboardKey(pszName));
}

// A world and one district agent's tree instance, with the dispatch call
// a condition decorator makes.
class CConditionBench : public benchsupport::CAgentBench {
public:
    vexa::BehaviorBlackboard& Board() const { return *Instance()->GetBlackboard(); }
    bool Dispatch(std::int32_t nId, const std::vector<std::int32_t>& words, void* pAgent = nullptr) const
    {
        return DispatchAICondition(nId, 0, Instance(), pAgent, words.data(),
                                   static_cast<std::int32_t>(words.size()));
    }
};

void BM_Dispatch(benchmark::State& state)
{
    CConditionBench bench;
    worldbuild::CWorldBuilder& world = bench.m_world;
    for (int nForce = 1; nForce <= 6; ++nForce) world.Force(nForce);
    for (int nCity = 1; nCity <= 51; ++nCity) world.City(nCity, 1 + nCity % 6, HexIdAt(4 * nCity, 30));
    world.SetPlayerForce(1);
    bench.Board().SetIntByName("A", 7);
    bench.Board().SetIntByName("B", 5);
    bench.Board().SetPointerByName("District", world.Root().GetDistrict(4));
    void* const pList =
        GetOrCreateHeapList(vexa::HashBlackboardKey("Persons"), kHeapListPersons, bench.Instance());
    if (!pList) std::abort();
    for (int i = 1; i <= kElements; ++i)
        static_cast<HeapPointerList*>(pList)->AppendToSharedList(world.Root().GetPersonAt(i));
    bench.Board().SetPointerByName("Person", world.Root().GetPersonAt(kElements));

    const auto nId = static_cast<std::int32_t>(state.range(0));
    std::vector<std::int32_t> words;
    switch (nId) {
    case 18:
        words = {Word("A"), Word("B")};
        break;
    case 23:
        words = {Word("District"), Word("District")};
        break;
    case 24:
        words = {kHeapListPersons, Word("Person"), Word("Persons")};
        break;
    case 108:
        words = {Word("District"), 13};
        break;
    case 116:
        words = {Word("District"), 101};
        break;
    case 15:
        // Force 2 against agent force 1 (whose cities stand apart): false.
        bench.Board().SetPointerByName("Force", world.Root().GetForce(2));
        bench.Board().SetIntByName("AgentType", 4);
        words = {Word("Force")};
        if (bench.Dispatch(nId, words, world.Root().GetForce(1))) {
            state.SkipWithError("the forces border each other on the bench world");
            return;
        }
        for (auto _ : state) benchmark::DoNotOptimize(bench.Dispatch(nId, words, world.Root().GetForce(1)));
        return;
    default:
        break;
    }
    if (!bench.Dispatch(nId, words)) {
        state.SkipWithError("the condition does not hold on the bench world");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(bench.Dispatch(nId, words));
}
BENCHMARK(BM_Dispatch)->Name("Dispatch")->Arg(0)->Arg(18)->Arg(23)->Arg(24)->Arg(108)->Arg(116)->Arg(15);

void BM_RouteTurn(benchmark::State& state)
{
    constexpr int kPairs = 20;
    constexpr int kAsks = 10;
    CConditionBench bench;
    worldbuild::CWorldBuilder& world = bench.m_world;
    CForceData& force = world.Force(1);
    world.City(1, 1, HexIdAt(20, 20));
    for (int nArea = 1; nArea <= kPairs + 1; ++nArea)
        world.Area(nArea, 1, HexIdAt(20 + 6 * (nArea % 5), 20 + 6 * (nArea / 5)));
    bench.Board().SetIntByName("AgentType", 4);
    bench.Board().SetIntByName("Limit", 1 << 30);
    std::vector<std::vector<std::int32_t>> queries;
    for (int nPair = 1; nPair <= kPairs; ++nPair) {
        const std::string from = "From" + std::to_string(nPair);
        const std::string to = "To" + std::to_string(nPair);
        bench.Board().SetPointerByName(from.c_str(), world.Root().GetArea(nPair));
        bench.Board().SetPointerByName(to.c_str(), world.Root().GetArea(nPair + 1));
        queries.push_back({6, Word(from.c_str()), 6, Word(to.c_str()), 1 << 30});
    }
    const bool bCache = state.range(0) != 0;
    const auto pManager = std::make_unique<CAIManager>();
    CAIManager* const pPrevious = ExchangeAIManager(bCache ? pManager.get() : nullptr);
    for (auto _ : state) {
        if (bCache) pManager->ClearMoveCostCache();
        for (int nAsk = 0; nAsk < kAsks; ++nAsk) {
            for (std::vector<std::int32_t>& words : queries) {
                const bool bVariable = nAsk % 2 != 0;
                words[4] = bVariable ? Word("Limit") : 1 << 30;
                if (!bench.Dispatch(bVariable ? 55 : 43, words, &force)) {
                    ExchangeAIManager(pPrevious);
                    state.SkipWithError("no route on the bench world");
                    return;
                }
            }
        }
    }
    ExchangeAIManager(pPrevious);
}
BENCHMARK(BM_RouteTurn)->Name("RouteTurn")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

using ListSort = std::function<void(qlib::ptr_list<void*>&)>;
using Less = std::function<bool(const void*, const void*)>;

// The elements of an order, in a fixed shuffled order, with the sort and
// the baseline's strict key order.
struct SSortCase {
    std::vector<void*> elements;
    ListSort sort;
    Less less;
};

std::vector<SAiEvaluationEntry>& EvaluationEntries()
{
    static std::vector<SAiEvaluationEntry> entries(kElements);
    return entries;
}

SSortCase MakeCase(CConditionBench& bench, int nOrder)
{
    worldbuild::CWorldBuilder& world = bench.m_world;
    std::mt19937 random(1234);
    SSortCase sortCase;
    switch (nOrder) {
    case 3:
        for (int i = 1; i <= kElements; ++i) {
            CPersonData& person = world.Person(i, 3000 + i, 4, 3);
            person.SetAbility(0, static_cast<int>(random() % 100));
            person.SetAbility(1, static_cast<int>(random() % 100));
            sortCase.elements.push_back(&person);
        }
        sortCase.sort = [](auto& list) { SortPersonsByAbility01Desc(list); };
        sortCase.less = [](const void* x, const void* y) { return ai_sort::PersonsByAbility01Desc(x, y); };
        break;
    case 9:
        for (int i = 1; i <= kElements; ++i) {
            CArmyUnitData& unit = world.ForceArmyUnit(i, 1 + i % 40, HexIdAt(i, 80));
            if (random() % 4 == 0) world.Root().GetDistrict(1 + i % 40)->SetHead(unit.GetLeader());
            sortCase.elements.push_back(&unit);
        }
        sortCase.sort = [](auto& list) { SortArmyUnitsDistrictHeadFirst(list); };
        // Not a strict order: the baseline partitions by the same test.
        sortCase.less = [](const void* x, const void* y) {
            return ai_sort::ArmyUnitsDistrictHeadFirst(x) && !ai_sort::ArmyUnitsDistrictHeadFirst(y);
        };
        break;
    case 16:
        for (SAiEvaluationEntry& entry : EvaluationEntries()) {
            entry.m_nScore = static_cast<std::int32_t>(random() % 1000);
            sortCase.elements.push_back(&entry);
        }
        sortCase.sort = [](auto& list) { SortEvaluationList(list, 0); };
        sortCase.less = [](const void* x, const void* y) { return ai_sort::EvaluationList(x, y, 0); };
        break;
    default:
        for (int i = 0; i < kElements; ++i)
            sortCase.elements.push_back(world.Root().GetHex(static_cast<int>(random() % 48400)));
        sortCase.sort = [](auto& list) { SortHexesByDistance(list, HexIdAt(110, 110)); };
        sortCase.less = [](const void* x, const void* y) {
            return ai_sort::HexesByDistance(x, y, HexIdAt(110, 110));
        };
        break;
    }
    return sortCase;
}

void Rebuild(qlib::ptr_list<void*>& list, const std::vector<void*>& elements)
{
    list.ClearSharedList();
    for (void* const pElement : elements) list.AppendToSharedList(pElement);
}

void BM_Sort(benchmark::State& state)
{
    CConditionBench bench;
    const SSortCase sortCase = MakeCase(bench, static_cast<int>(state.range(0)));
    qlib::ptr_list<void*> list;
    for (auto _ : state) {
        Rebuild(list, sortCase.elements);
        sortCase.sort(list);
        benchmark::DoNotOptimize(list.GetFirstNode());
    }
    list.ClearSharedList();
}
BENCHMARK(BM_Sort)->Name("Sort")->ArgsProduct({{3, 9, 16, 17}, {kElements}});

void BM_Baseline(benchmark::State& state)
{
    CConditionBench bench;
    const SSortCase sortCase = MakeCase(bench, static_cast<int>(state.range(0)));
    qlib::ptr_list<void*> list;
    std::vector<void*> copy;
    for (auto _ : state) {
        copy = sortCase.elements;
        std::stable_sort(copy.begin(), copy.end(), sortCase.less);
        Rebuild(list, copy);
        benchmark::DoNotOptimize(list.GetFirstNode());
    }
    list.ClearSharedList();
}
BENCHMARK(BM_Baseline)->Name("Baseline")->ArgsProduct({{3, 9, 16, 17}, {kElements}});

} // namespace
