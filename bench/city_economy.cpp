// The monthly economy of the whole map: the monthly rule of every city
// (its areas' incomes and recruits) and the area work of its governors, in
// the estimate mode the screens run for each city they show and in the
// apply mode of the month's turn step. The apply mode changes the cities,
// so it runs on a world rebuilt outside the timing.
//
// The world: 51 cities of 17 forces, each with ten areas (500 in all, the
// city's own hex first) of 20000 people, full control, base yields and a
// governor working one of the three values; every city has a first post
// holder and stocks enough to recruit and work everywhere.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/CityEconomy.h"
#include "tests/support/WorldBuilder.h"

#include <benchmark/benchmark.h>

namespace {

using worldbuild::HexIdAt;

constexpr int kCities = 51;
constexpr int kAreas = 500;
constexpr int kForces = 17;

class CEconomyWorld {
public:
    CEconomyWorld() { m_bReady = Build(); }
    bool IsReady() const { return m_bReady; }
    CGorvData& Root() const { return m_world.Root(); }
    bool Rebuild()
    {
        m_world.Stop();
        m_bReady = Build();
        return m_bReady;
    }

private:
    bool Build()
    {
        if (!m_world.Start()) return false;
        for (int nForce = 1; nForce <= kForces; ++nForce) m_world.Force(nForce);
        int nArea = 1;
        int nPerson = 1;
        for (int nCity = 1; nCity <= kCities; ++nCity) {
            const int nForce = 1 + (nCity - 1) % kForces;
            const int nColumn = 10 + (nCity - 1) % 10 * 20;
            const int nRow = 10 + (nCity - 1) / 10 * 30;
            CCityData& city = m_world.City(nCity, nForce, HexIdAt(nColumn, nRow));
            city.SetCitySize(4);
            city.SetGold(100000);
            city.SetFood(100000);
            city.SetSoldiers(10000);
            city.SetFirstPostCounter(2);
            for (int n = 0; n < 10 && nArea <= kAreas; ++n, ++nArea) {
                const int nHex = HexIdAt(nColumn + n, nRow + (n == 0 ? 0 : 2));
                CAreaData& area = m_world.Area(nArea, nCity, nHex);
                m_world.Hex(nHex).SetForceId(nForce);
                area.SetPopulation(20000);
                area.SetPublicOrder(60);
                area.SetControlValue(100);
                area.SetControlMax(100);
                for (int nKind = 0; nKind < 3; ++nKind) area.SetFixedWord(nKind, 50 + n * 10);
                const int nId = 100 + nPerson;
                CPersonData& governor = m_world.Person(nPerson++, nId, person_status::kOfficer, nForce);
                governor.SetHomeFoothold(worldbuild::kHomeCity, nCity);
                governor.SetLocation(worldbuild::kHomeCity, nCity);
                for (int nAbility = 0; nAbility < 5; ++nAbility) governor.SetAbility(nAbility, 40 + n * 5);
                area.SetPerson(nId);
                area.SetAssignment(1 + n % 3, n % 4);
                if (n == 0) city.SetFirstPostHolder(nId);
            }
        }
        return true;
    }

    worldbuild::CWorldBuilder m_world;
    bool m_bReady = false;
};

void BM_MonthlyEconomy_Estimate(benchmark::State& state)
{
    CEconomyWorld world;
    if (!world.IsReady()) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        int nSum = 0;
        for (CCityData* const pCity : world.Root().GetCityList()) {
            SMonthlyAmounts amounts;
            RunMonthlyRule(pCity, 8, true, true, amounts);
            int nCost = 0;
            RunAreaWork(pCity, true, nCost);
            nSum += amounts.m_nGold + amounts.m_nSoldiers + nCost;
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kCities);
}
BENCHMARK(BM_MonthlyEconomy_Estimate)->Unit(benchmark::kMicrosecond);

void BM_MonthlyEconomy_Apply(benchmark::State& state)
{
    CEconomyWorld world;
    if (!world.IsReady()) {
        state.SkipWithError("no world");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool bReady = world.Rebuild();
        state.ResumeTiming();
        if (!bReady) {
            state.SkipWithError("no world");
            return;
        }
        for (CCityData* const pCity : world.Root().GetCityList()) {
            SMonthlyAmounts amounts;
            RunMonthlyRule(pCity, 8, true, false, amounts);
            int nCost = 0;
            RunAreaWork(pCity, false, nCost);
        }
        AddMonthlyForceExperience();
    }
    state.SetItemsProcessed(state.iterations() * kCities);
}
BENCHMARK(BM_MonthlyEconomy_Apply)->Unit(benchmark::kMicrosecond);

} // namespace
